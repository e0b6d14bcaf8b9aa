/*
 * Checks CacheManager on real files in a scratch cache folder. Enforcing the limit removes
 * least-recently-played songs together with their lyrics, while keeping the current song and
 * downloads still being written. The JSON last-played index is rebuilt from file modification
 * times when it is missing or unreadable. Clearing spares the current song, and moving the cache
 * runs in the background and keeps the old folder on failure. Size text is formatted in 1024-based
 * units. init gives each test a fresh folder, new settings and a fixed "now" from which writeFile
 * and the expected times are computed.
 */
#include "platform/appsettings.h"
#include "platform/cachedirectory.h"
#include "player/cachemanager.h"
#include "testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

// The song cache's limit, last-played index, clearing and moving, on real
// files in a scratch cache folder.
class TestCacheManager : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void limitRemovesLeastRecentlyPlayed_data();
    void limitRemovesLeastRecentlyPlayed();
    void playingASongKeepsItLongest();
    void indexRebuiltFromFileTimes_data();
    void indexRebuiltFromFileTimes();
    void clearKeepsTheCurrentSong();
    void moveCache_data();
    void moveCache();
    void downloadFinishedInOldFolderFollows();
    void sizeText_data();
    void sizeText();

private:
    QString cachePath(const QString &name) const { return QDir(m_cache->path()).filePath(name); }
    // A file of kib KiB whose modification time is minutesAgo in the past.
    void writeFile(const QString &path, int kib, int minutesAgo = 0) const;
    // Hashes of the songs in folder: the .mp3 names with the extension chopped off.
    QStringList songsOnDisk(const QString &folder) const;

    std::unique_ptr<QTemporaryDir> m_cache;
    std::unique_ptr<AppSettings> m_settings;
    QDateTime m_now;
};

void TestCacheManager::init()
{
    m_cache = TestSupport::useFreshCacheDir();
    // An empty media path makes the manager use the default cache folder unless a test sets its
    // own; moveCache changes it, so cleanup resets it too.
    CacheDirectory::setMediaPath(QString());
    m_settings = std::make_unique<AppSettings>();
    // Taken once per test, so file times and index times share one base and can be compared to the
    // millisecond.
    m_now = QDateTime::currentDateTime();
}

void TestCacheManager::cleanup()
{
    m_settings.reset();
    CacheDirectory::setMediaPath(QString());
}

void TestCacheManager::writeFile(const QString &path, int kib, int minutesAgo) const
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(QByteArray(kib * 1024, 'x')) == kib * 1024);
    // The modification time is set to m_now minus minutesAgo, the value the rebuilt index is
    // expected to hold.
    QVERIFY(file.setFileTime(m_now.addSecs(-60 * minutesAgo), QFileDevice::FileModificationTime));
}

QStringList TestCacheManager::songsOnDisk(const QString &folder) const
{
    QStringList names = QDir(folder).entryList({ QStringLiteral("*.mp3") }, QDir::Files);
    for (QString &name : names)
        name.chop(4);
    return names;
}

void TestCacheManager::limitRemovesLeastRecentlyPlayed_data()
{
    // songs: "hash:KiB:minutes since last played"; each has a 1 KiB lyric.
    // parts: unfinished downloads, "name:KiB".
    QTest::addColumn<QStringList>("songs");
    QTest::addColumn<QStringList>("parts");
    QTest::addColumn<QString>("current");
    QTest::addColumn<int>("limitKib");
    QTest::addColumn<QStringList>("removed");

    const QStringList three { "aaa:100:30", "bbb:100:20", "ccc:100:10" };
    // A part file carrying this process's id, so it reads as a download still being written.
    const QString running
        = QStringLiteral("ddd.mp3.%1-1.part").arg(QCoreApplication::applicationPid());
    // Three songs of 100 KiB plus a 1 KiB lyric each make 303 KiB, within 400.
    QTest::addRow("within the limit") << three << QStringList() << "" << 400 << QStringList();
    // A limit of 0 means no limit at all.
    QTest::addRow("no limit") << three << QStringList() << "" << 0 << QStringList();
    // 303 KiB against 160: dropping aaa leaves 202, still over; dropping bbb leaves 101.
    QTest::addRow("oldest first until within")
        << three << QStringList() << "" << 160 << QStringList { "aaa", "bbb" };
    // 303 is over 302 by one KiB of lyrics; dropping aaa alone leaves 202.
    QTest::addRow("one song over by its lyric")
        << three << QStringList() << "" << 302 << QStringList { "aaa" };
    // Index times, not row order, decide: aaa (50 min ago) goes first and leaves 202 of 210.
    QTest::addRow("played order, not file order")
        << QStringList { "ccc:100:5", "aaa:100:50", "bbb:100:40" } << QStringList() << "" << 210
        << QStringList { "aaa" };
    // aaa is oldest but current, so bbb and ccc go instead, leaving aaa's 101 KiB.
    QTest::addRow("current song kept though oldest")
        << three << QStringList() << "aaa" << 160 << QStringList { "bbb", "ccc" };
    // 303 KiB of songs plus 200 KiB of parts is 503 against 400. Dropping aaa gives 402 and bbb
    // gives 301, while neither part is removed.
    QTest::addRow("downloads count but stay")
        << three << QStringList { running + ":150", "eee.mp3.1-1.part:50" } << "" << 400
        << QStringList { "aaa", "bbb" };
    // 401 KiB against 100, but the only song is current and the part belongs to a running writer,
    // so nothing is removed even though the total stays over.
    QTest::addRow("only protected files left")
        << QStringList { "aaa:100:30" } << QStringList { running + ":300" } << "aaa" << 100
        << QStringList();
}

void TestCacheManager::limitRemovesLeastRecentlyPlayed()
{
    QFETCH(QStringList, songs);
    QFETCH(QStringList, parts);
    QFETCH(QString, current);
    QFETCH(int, limitKib);
    QFETCH(QStringList, removed);

    // The index says when each song was played; the files' own times say the
    // opposite, so that only the index can give the expected order.
    QJsonObject played;
    for (const QString &song : songs) {
        const QStringList fields = song.split(QLatin1Char(':'));
        const int minutes = fields.at(2).toInt();
        // For example "aaa:100:30" gets a file time 970 minutes ago but an index time 30 minutes
        // ago.
        writeFile(cachePath(fields.at(0) + ".mp3"), fields.at(1).toInt(), 1000 - minutes);
        writeFile(cachePath("lyrics_" + fields.at(0) + ".json"), 1);
        played.insert(fields.at(0), m_now.addSecs(-60 * minutes).toMSecsSinceEpoch());
    }
    for (const QString &part : parts)
        writeFile(cachePath(part.section(QLatin1Char(':'), 0, 0)),
                  part.section(QLatin1Char(':'), 1).toInt());
    // The index maps each hash under "lastPlayed" to a time in milliseconds since the epoch.
    QFile index(cachePath(CacheManager::indexFileName));
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write(QJsonDocument(QJsonObject { { "lastPlayed", played } }).toJson());
    index.close();
    m_settings->setCacheLimit(qint64(limitKib) * 1024);

    CacheManager manager(m_settings.get());
    manager.setCurrentSong(current);
    // QStringList comparison checks order too, so removals must come oldest first.
    QCOMPARE(manager.enforceLimit(), removed);

    for (const QString &song : songs) {
        const QString hash = song.section(QLatin1Char(':'), 0, 0);
        const bool kept = !removed.contains(hash);
        QCOMPARE(QFile::exists(cachePath(hash + ".mp3")), kept);
        QCOMPARE(QFile::exists(cachePath("lyrics_" + hash + ".json")), kept);
        // A removed song also loses its last-played time, which reads as 0.
        QCOMPARE(manager.lastPlayed(hash) > 0, kept);
    }
    for (const QString &part : parts)
        QVERIFY(QFile::exists(cachePath(part.section(QLatin1Char(':'), 0, 0))));
    // Only songs and lyrics are checked against the limit; in the download row they total 102 KiB.
    if (limitKib > 0 && !removed.isEmpty())
        QVERIFY(manager.songBytes() + manager.lyricBytes() <= qint64(limitKib) * 1024);
    // The index on disk forgets the removed songs too.
    CacheManager again(m_settings.get());
    for (const QString &hash : removed)
        QCOMPARE(again.lastPlayed(hash), 0);
}

void TestCacheManager::playingASongKeepsItLongest()
{
    writeFile(cachePath("aaa.mp3"), 100, 30);
    writeFile(cachePath("bbb.mp3"), 100, 20);
    writeFile(cachePath("ccc.mp3"), 100, 10);
    m_settings->setCacheLimit(250 * 1024);
    {
        CacheManager manager(m_settings.get());
        // Setting a current song stamps it as played now, so aaa and then ccc become newer than
        // bbb, whose time comes only from its file.
        manager.setCurrentSong("aaa");
        manager.setCurrentSong("ccc");
    }
    // A later run knows that "aaa" was played after "bbb".
    CacheManager manager(m_settings.get());
    // 300 KiB against 250: bbb, the oldest, is enough to remove.
    QCOMPARE(manager.enforceLimit(), QStringList { "bbb" });
}

void TestCacheManager::indexRebuiltFromFileTimes_data()
{
    QTest::addColumn<QByteArray>("index");
    // A null array means no index file is written, unlike an empty file.
    QTest::addRow("missing") << QByteArray();
    QTest::addRow("damaged") << QByteArray("{\"lastPlayed\": {\"aaa\": 12");
    QTest::addRow("not an object") << QByteArray("[1, 2]");
}

void TestCacheManager::indexRebuiltFromFileTimes()
{
    QFETCH(QByteArray, index);
    writeFile(cachePath("aaa.mp3"), 100, 30);
    writeFile(cachePath("bbb.mp3"), 100, 10);
    writeFile(cachePath("ccc.mp3"), 100, 20);
    if (!index.isNull()) {
        QFile file(cachePath(CacheManager::indexFileName));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(index);
    }
    m_settings->setCacheLimit(150 * 1024);
    CacheManager manager(m_settings.get());
    // Without a usable index, the last-played time equals the file's modification time exactly.
    QCOMPARE(manager.lastPlayed("aaa"), m_now.addSecs(-60 * 30).toMSecsSinceEpoch());

    QFile file(cachePath(CacheManager::indexFileName));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject written
        = QJsonDocument::fromJson(file.readAll()).object().value("lastPlayed").toObject();
    // The rebuilt index is written back at construction and holds every song found.
    QCOMPARE(written.keys(), QStringList({ "aaa", "bbb", "ccc" }));
    QCOMPARE(written.value("ccc").toInteger(), m_now.addSecs(-60 * 20).toMSecsSinceEpoch());
    // 300 KiB against 150, in file-time order aaa (30 min), ccc (20), bbb (10): dropping aaa then
    // ccc leaves 100.
    QCOMPARE(manager.enforceLimit(), QStringList({ "aaa", "ccc" }));
}

void TestCacheManager::clearKeepsTheCurrentSong()
{
    const QString running
        = QStringLiteral("ddd.mp3.%1-1.part").arg(QCoreApplication::applicationPid());
    for (const char *hash : { "aaa", "bbb", "ccc" }) {
        writeFile(cachePath(QString(hash) + ".mp3"), 10);
        writeFile(cachePath("lyrics_" + QString(hash) + ".json"), 1);
    }
    writeFile(cachePath(running), 5);
    // Left by a writer that has ended.
    writeFile(cachePath("eee.mp3.999999999-1.part"), 5);
    // Settings files in the cache folder are not cache content and must survive clear.
    writeFile(cachePath("player_settings.json"), 1);
    writeFile(cachePath("lyrics_config.json"), 1);
    // Cover folders hold 3+3 KiB of nested files and 2+2 KiB of per-song pictures, 10 KiB in all.
    QTemporaryDir covers;
    QVERIFY(QDir(covers.path()).mkpath("data8/a"));
    writeFile(QDir(covers.path()).filePath("data8/a/cover.d"), 3);
    writeFile(QDir(covers.path()).filePath("data8/b.d"), 3);
    QTemporaryDir copies;
    writeFile(QDir(copies.path()).filePath("aaa.png"), 2);
    writeFile(QDir(copies.path()).filePath("bbb.png"), 2);

    CacheManager manager(m_settings.get());
    manager.setCoverFolders({ covers.path(), copies.path() });
    manager.setCurrentSong("bbb");
    // refresh recomputes the sizes before coverBytes is checked.
    manager.refresh();
    QCOMPARE(manager.coverBytes(), 10 * 1024);
    // The 8 removed files are aaa.mp3, ccc.mp3, their two lyrics, the ended part, cover.d, b.d and
    // aaa.png.
    QCOMPARE(manager.clear(), 8);

    QCOMPARE(songsOnDisk(m_cache->path()), QStringList { "bbb" });
    QVERIFY(QFile::exists(cachePath("lyrics_bbb.json")));
    QVERIFY(!QFile::exists(cachePath("lyrics_aaa.json")));
    QVERIFY(QFile::exists(cachePath(running)));
    QVERIFY(!QFile::exists(cachePath("eee.mp3.999999999-1.part")));
    QVERIFY(QFile::exists(cachePath("player_settings.json")));
    QVERIFY(QFile::exists(cachePath("lyrics_config.json")));
    // Only bbb.png, named after the current song, is left of the covers.
    QCOMPARE(manager.coverBytes(), 2 * 1024);
    QVERIFY(QFile::exists(QDir(copies.path()).filePath("bbb.png")));
    // 15 KiB is bbb.mp3 (10) plus the running part (5), so parts count as song bytes.
    QCOMPARE(manager.songBytes(), 15 * 1024);
    QCOMPARE(manager.lyricBytes(), 1024);
    QVERIFY(manager.lastPlayed("bbb") > 0);
    QCOMPARE(manager.lastPlayed("aaa"), 0);
}

void TestCacheManager::moveCache_data()
{
    // target: a folder inside the scratch folder; blocker: something put
    // in the way beforehand ("file" at the target, or "dir" named like a song
    // inside it).
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("blocker");
    QTest::addColumn<bool>("ok");
    QTest::addRow("into a new folder") << "elsewhere/cache"
                                       << "" << true;
    QTest::addRow("into an existing folder") << "existing"
                                             << "" << true;
    QTest::addRow("a file where the folder goes") << "taken"
                                                  << "file" << false;
    QTest::addRow("a song that cannot be copied") << "partly"
                                                  << "dir" << false;
}

void TestCacheManager::moveCache()
{
    QFETCH(QString, target);
    QFETCH(QString, blocker);
    QFETCH(bool, ok);
    QTemporaryDir scratch;
    const QString destination = QDir(scratch.path()).filePath(target);
    // Every row except "file" creates the target folder beforehand.
    if (blocker == "file")
        writeFile(destination, 1);
    else
        QVERIFY(QDir().mkpath(destination));
    if (blocker == "dir")
        QVERIFY(QDir(destination).mkpath("ccc.mp3"));
    // The first cache folder is one of the listener's, not the default one.
    const QString first = QDir(m_cache->path()).filePath("songs");
    QVERIFY(QDir().mkpath(first));
    // Makes the manager start from a listener-chosen folder, checked on the next lines.
    m_settings->setCacheFolder(first);
    for (const char *hash : { "aaa", "bbb", "ccc" }) {
        writeFile(QDir(first).filePath(QString(hash) + ".mp3"), 10);
        writeFile(QDir(first).filePath("lyrics_" + QString(hash) + ".json"), 1);
    }

    CacheManager manager(m_settings.get());
    manager.setCurrentSong("aaa");
    QCOMPARE(QDir::fromNativeSeparators(manager.folder()), first);
    QSignalSpy finished(&manager, &CacheManager::moveFinished);
    // moveTo returns at once; isMoving stays true until moveFinished arrives.
    manager.moveTo(destination);
    QVERIFY(manager.isMoving());
    QVERIFY(finished.wait(10000));
    // The first argument tells success; the second, a text, is never empty, whether the move
    // worked or not.
    QCOMPARE(finished.first().at(0).toBool(), ok);
    QVERIFY(!finished.first().at(1).toString().isEmpty());
    QVERIFY(!manager.isMoving());

    // On failure everything points back to the first folder: the media path, the manager's folder
    // and the saved setting.
    const QString inUse = ok ? destination : first;
    QCOMPARE(CacheDirectory::mediaPath(), inUse);
    QCOMPARE(QDir::fromNativeSeparators(manager.folder()), inUse);
    QCOMPARE(songsOnDisk(inUse), QStringList({ "aaa", "bbb", "ccc" }));
    QVERIFY(QFile::exists(QDir(inUse).filePath("lyrics_bbb.json")));
    QVERIFY(QFile::exists(QDir(inUse).filePath(CacheManager::indexFileName)));
    if (ok) {
        QVERIFY(!QFileInfo::exists(first));
    } else if (blocker == "dir") {
        // Nothing copied is left behind in the folder that was refused.
        QCOMPARE(QDir(destination).entryList(QDir::Files), QStringList());
    }
    // A fresh AppSettings reads the stored value, so the outcome is persisted.
    QCOMPARE(AppSettings().cacheFolder(), inUse);
    QVERIFY(manager.lastPlayed("aaa") > 0);
}

// Moving away from the default folder keeps the folder itself but takes its songs. A download that
// later finishes there is moved by downloadCompleted into the new folder.
void TestCacheManager::downloadFinishedInOldFolderFollows()
{
    QTemporaryDir scratch;
    writeFile(cachePath("aaa.mp3"), 10);
    CacheManager manager(m_settings.get());
    QSignalSpy finished(&manager, &CacheManager::moveFinished);
    manager.moveTo(scratch.path());
    QVERIFY(finished.wait(10000));
    QVERIFY(finished.first().at(0).toBool());
    // The default folder holds the program's own files and is kept.
    QVERIFY(QFileInfo(m_cache->path()).isDir());
    QVERIFY(!QFile::exists(cachePath("aaa.mp3")));

    writeFile(cachePath("bbb.mp3"), 10);
    manager.downloadCompleted(cachePath("bbb.mp3"));
    QVERIFY(!QFile::exists(cachePath("bbb.mp3")));
    QCOMPARE(songsOnDisk(scratch.path()), QStringList({ "aaa", "bbb" }));
}

// Units are 1024-based: 1536 B rounds to "2 KB". Gigabytes keep one decimal only when it is not
// zero, so 10239 MiB (about 9.999 GiB) shows as "10 GB".
void TestCacheManager::sizeText_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    const qint64 mib = 1024 * 1024;
    QTest::addRow("nothing") << qint64(0) << "0 B";
    QTest::addRow("bytes") << qint64(1023) << "1023 B";
    QTest::addRow("kibibytes") << qint64(1536) << "2 KB";
    QTest::addRow("mebibytes") << 500 * mib << "500 MB";
    QTest::addRow("whole gibibytes") << 2048 * mib << "2 GB";
    QTest::addRow("gibibyte and a half") << 1536 * mib << "1.5 GB";
    QTest::addRow("just under a whole") << 10239 * mib << "10 GB";
}

void TestCacheManager::sizeText()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(CacheManager::sizeText(bytes), text);
}

QTEST_GUILESS_MAIN(TestCacheManager)
#include "tst_cachemanager.moc"
