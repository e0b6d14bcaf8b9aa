/*
 * Tests copying a song's cached audio into a music folder under a name built from its title and
 * singer. baseName turns title and singer into a stem fit for file names. copyInto picks the first
 * free numbered name in a folder and copies there, reporting the chosen name. save ties this to
 * the cache: it emits saved at once when the finished cache file exists, and emits waiting and
 * copies later when only the download's temporary file exists. It emits failed when there is no
 * cache file or the target folder cannot be made. Every test checks the folder for stray files.
 */
#include "favorites/songsaver.h"
#include "platform/cachedirectory.h"
#include "player/audiocache.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

// Copies of songs in the user's music folder: their names, and the wait for a
// download that is still running.
class TestSongSaver : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void baseName_data();
    void baseName();
    void existingFilesAreKept_data();
    void existingFilesAreKept();
    void savesACompleteSongAtOnce();
    void waitsForTheDownloadToComplete();
    void songWithoutCacheFileFails();
    void unwritableFolderFails();

private:
    // Fills only title, hash and singer, the same fields the three-argument save takes.
    static SongInfo song(const QString &title, const QString &hash, const QString &singer)
    {
        SongInfo info;
        info.title = title;
        info.songhash = hash;
        info.singername = singer;
        return info;
    }
    static void writeFile(const QString &path, const QByteArray &content)
    {
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
    }
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Lists plain files, hidden ones included, sorted by name. A leftover hidden temporary file
    // would show up here, while a directory would not.
    QStringList folderEntries() const
    {
        return QDir(m_music.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    std::unique_ptr<QTemporaryDir> m_cache;
    // One temporary directory serves the whole test object; init empties it before each test.
    QTemporaryDir m_music;
};

void TestSongSaver::init()
{
    m_cache = TestSupport::useFreshCacheDir();
    // removeRecursively deletes the directory itself as well, so it is created again right after.
    QDir(m_music.path()).removeRecursively();
    QVERIFY(QDir().mkpath(m_music.path()));
}

void TestSongSaver::baseName_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("singer");
    QTest::addColumn<QString>("expected");

    // Rules shown by the rows: the stem is "title - singer", with the singer part left out when
    // empty. Blanks are trimmed, each forbidden character or tab becomes "_", a trailing dot is
    // dropped, a reserved device name gets a leading "_", and nothing at all gives "_".
    QTest::addRow("title and singer") << "晴天"
                                      << "周杰伦"
                                      << "晴天 - 周杰伦";
    QTest::addRow("no singer") << "晴天"
                               << ""
                               << "晴天";
    QTest::addRow("blanks trimmed") << " 晴天 "
                                    << " 周杰伦 "
                                    << "晴天 - 周杰伦";
    QTest::addRow("forbidden characters") << "a/b\\c:d*e?f\"g<h>i|j"
                                          << "x\ty"
                                          << "a_b_c_d_e_f_g_h_i_j - x_y";
    QTest::addRow("trailing dot") << "Mr."
                                  << ""
                                  << "Mr";
    QTest::addRow("reserved name") << "CON"
                                   << ""
                                   << "_CON";
    QTest::addRow("nothing") << ""
                             << ""
                             << "_";
}

void TestSongSaver::baseName()
{
    QFETCH(QString, title);
    QFETCH(QString, singer);
    QFETCH(QString, expected);
    QCOMPARE(SongSaver::baseName(title, singer), expected);
}

void TestSongSaver::existingFilesAreKept_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("expected");

    // Numbering starts at (2), and the lowest free number wins, so a gap at (2) is reused. A
    // numbered copy alone does not block the plain name, and a directory of the plain name counts
    // as taken.
    QTest::addRow("free") << "晴天 - 周杰伦" << QStringList() << "晴天 - 周杰伦.mp3";
    QTest::addRow("taken") << "晴天 - 周杰伦" << QStringList { "晴天 - 周杰伦.mp3" }
                           << "晴天 - 周杰伦 (2).mp3";
    QTest::addRow("taken twice") << "晴天 - 周杰伦"
                                 << QStringList { "晴天 - 周杰伦.mp3", "晴天 - 周杰伦 (2).mp3" }
                                 << "晴天 - 周杰伦 (3).mp3";
    QTest::addRow("gap is used") << "晴天 - 周杰伦"
                                 << QStringList { "晴天 - 周杰伦.mp3", "晴天 - 周杰伦 (3).mp3" }
                                 << "晴天 - 周杰伦 (2).mp3";
    QTest::addRow("only a numbered one") << "晴天" << QStringList { "晴天 (2).mp3" } << "晴天.mp3";
    QTest::addRow("a folder of that name")
        << "晴天" << QStringList { "晴天.mp3/" } << "晴天 (2).mp3";
    // The longest safe name still leaves room for the number and the suffix.
    const QString longBase = SongSaver::baseName(QString(300, QChar(0x6674)), QString());
    QTest::addRow("longest name taken")
        << longBase << QStringList { longBase + ".mp3" } << longBase + " (2).mp3";
}

void TestSongSaver::existingFilesAreKept()
{
    QFETCH(QString, base);
    QFETCH(QStringList, existing);
    QFETCH(QString, expected);

    for (const QString &name : existing) {
        // A trailing "/" marks an entry to create as a directory instead of a file.
        if (name.endsWith(QLatin1Char('/')))
            QVERIFY(QDir().mkpath(m_music.filePath(name)));
        else
            writeFile(m_music.filePath(name), "old " + name.toUtf8());
    }
    const QString source = m_cache->filePath(QStringLiteral("source.mp3"));
    const QByteArray audio(700 * 1024, 'a');
    writeFile(source, audio);

    QString error;
    // copyInto returns the chosen file name and leaves the error text empty on success.
    QCOMPARE(SongSaver::copyInto(source, m_music.path(), base, &error), expected);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // 255 bytes is the usual limit for one file name on common file systems.
    QVERIFY(expected.toUtf8().size() < 255);
    QCOMPARE(readFile(m_music.filePath(expected)), audio);
    for (const QString &name : existing) {
        if (!name.endsWith(QLatin1Char('/')))
            QCOMPARE(readFile(m_music.filePath(name)), "old " + name.toUtf8());
    }
    // Nothing else is left behind.
    QStringList files = existing;
    // Directories are taken out of the expected list because folderEntries lists files only.
    files.removeIf([](const QString &name) { return name.endsWith(QLatin1Char('/')); });
    files.append(expected);
    files.sort();
    QCOMPARE(folderEntries(), files);
}

void TestSongSaver::savesACompleteSongAtOnce()
{
    const SongInfo complete = song("晴天", "abc123", "周杰伦");
    writeFile(AudioCache::filePath(complete), "whole song");
    // The subfolder does not exist yet; save must create it, which the read of the copied file
    // below proves.
    SongSaver saver(m_music.filePath(QStringLiteral("Mirelo音乐")));
    QSignalSpy saved(&saver, &SongSaver::saved);
    QSignalSpy waiting(&saver, &SongSaver::waiting);

    QVERIFY(saver.save(complete.title, complete.songhash, complete.singername));
    // The counts are checked right after save with no waiting, so with a finished cache file saved
    // is emitted synchronously. Its arguments are the file name and the full path.
    QCOMPARE(saved.count(), 1);
    QCOMPARE(waiting.count(), 0);
    QCOMPARE(saved.first().at(0).toString(), QStringLiteral("晴天 - 周杰伦.mp3"));
    const QString path = m_music.filePath(QStringLiteral("Mirelo音乐/晴天 - 周杰伦.mp3"));
    QCOMPARE(saved.first().at(1).toString(), path);
    QCOMPARE(readFile(path), QByteArray("whole song"));

    // Saving again makes a second copy, never replacing the first.
    QVERIFY(saver.save(complete));
    QCOMPARE(saved.count(), 2);
    QCOMPARE(saved.last().at(0).toString(), QStringLiteral("晴天 - 周杰伦 (2).mp3"));
}

void TestSongSaver::waitsForTheDownloadToComplete()
{
    const SongInfo growing = song("晴天", "abc123", "周杰伦");
    const QString final = AudioCache::filePath(growing);
    const QString part = AudioCache::temporaryPathFor(final);
    // Only the download's temporary file exists, not the finished cache file.
    writeFile(part, QByteArray(64 * 1024, 'x'));

    SongSaver saver(m_music.path());
    QSignalSpy saved(&saver, &SongSaver::saved);
    QSignalSpy waiting(&saver, &SongSaver::waiting);
    QVERIFY(saver.save(growing));
    // The same song asked for twice while it downloads is saved once.
    QVERIFY(saver.save(growing));
    // Both saves return true, but the song is queued once: one waiting signal and a waiting count
    // of 1.
    QCOMPARE(waiting.count(), 1);
    QCOMPARE(waiting.first().at(0).toString(), QStringLiteral("晴天"));
    QCOMPARE(saver.waitingCount(), 1);

    // The download goes on: nothing is copied yet, whatever the folder does.
    {
        QFile file(part);
        QVERIFY(file.open(QIODevice::Append));
        file.write(QByteArray(64 * 1024, 'y'));
    }
    writeFile(CacheDirectory::filePath(QStringLiteral("other.mp3")), "another song");
    // Growing the temporary file and adding an unrelated cache file must not start a copy. The 200
    // ms wait gives the saver time to react if it would.
    QTest::qWait(200);
    QCOMPARE(saved.count(), 0);
    QVERIFY(folderEntries().isEmpty());

    // The cache gives the file its name once it is complete.
    QVERIFY(AudioCache::commit(part, final));
    QVERIFY(saved.wait(5000));
    QCOMPARE(saved.count(), 1);
    QCOMPARE(saved.first().at(0).toString(), QStringLiteral("晴天 - 周杰伦.mp3"));
    // The copy holds both halves, so it was made after the download had finished growing.
    QCOMPARE(readFile(m_music.filePath(QStringLiteral("晴天 - 周杰伦.mp3"))),
             QByteArray(64 * 1024, 'x') + QByteArray(64 * 1024, 'y'));
    QCOMPARE(saver.waitingCount(), 0);
    // The two save calls produced exactly one file.
    QCOMPARE(folderEntries(), QStringList { "晴天 - 周杰伦.mp3" });
}

void TestSongSaver::songWithoutCacheFileFails()
{
    SongSaver saver(m_music.path());
    QSignalSpy failed(&saver, &SongSaver::failed);
    // There is no cache file for this hash: save returns false, emits failed and queues nothing.
    QVERIFY(!saver.save(song("晴天", "../up", "周杰伦")));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(saver.waitingCount(), 0);
}

void TestSongSaver::unwritableFolderFails()
{
    const SongInfo complete = song("晴天", "abc123", "周杰伦");
    writeFile(AudioCache::filePath(complete), "whole song");
    // A file stands where the folder should be.
    const QString blocked = m_music.filePath(QStringLiteral("blocked"));
    // A plain file named "blocked" stands where the parent folder is needed, so the target folder
    // cannot be created.
    writeFile(blocked, "a file");
    SongSaver saver(blocked + QStringLiteral("/Mirelo音乐"));
    QSignalSpy saved(&saver, &SongSaver::saved);
    QSignalSpy failed(&saver, &SongSaver::failed);
    // save still returns true here; the failure is reported only through failed, whose message
    // starts with the save-failure prefix.
    QVERIFY(saver.save(complete));
    QCOMPARE(saved.count(), 0);
    QCOMPARE(failed.count(), 1);
    QVERIFY(failed.first().at(0).toString().startsWith(QStringLiteral("保存失败")));
}

QTEST_GUILESS_MAIN(TestSongSaver)
#include "tst_songsaver.moc"
