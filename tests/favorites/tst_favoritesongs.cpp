/*
 * Tests how liked songs are marked, unmarked and toggled by hash, the order they are listed in,
 * and how that list is written to and read back from its JSON file. Each test gets a fresh cache
 * directory from init. A restart is modelled by destroying one FavoriteSongs and building another,
 * which must list what the first one stored. Data rows describe steps and file contents as short
 * strings or raw bytes. The writeFile helper plants hand-made files so that broken or odd content
 * can be checked.
 */
#include "favorites/favoritesongs.h"
#include "logcapture.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

// The liked songs, their order and their file "favorites.json".
class TestFavoriteSongs : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_cache = TestSupport::useFreshCacheDir(); }

    void changes_data();
    void changes();
    void fileHoldsTheRecentListsFields();
    void storedFile_data();
    void storedFile();
    void unwritableFileKeepsTheList();

private:
    // Reduces songs to their hashes in list order, for comparison with the expected rows.
    static QStringList hashesOf(const QList<SongInfo> &songs)
    {
        QStringList hashes;
        for (const SongInfo &song : songs)
            hashes.append(song.songhash);
        return hashes;
    }
    static void writeFile(const QByteArray &content)
    {
        // The parent folder is created first, since a fresh cache directory may not contain it
        // yet.
        QVERIFY(QDir().mkpath(QFileInfo(FavoriteSongs::filePath()).path()));
        QFile file(FavoriteSongs::filePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        // Returns an empty array when the file cannot be opened, so a missing file compares as
        // empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::unique_ptr<QTemporaryDir> m_cache;
};

// Steps: "+h" marks, "-h" unmarks, "~h" toggles song h ("_" stands for an
// empty hash). The list must read the same after a restart.
void TestFavoriteSongs::changes_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("changes");

    // changes counts songsChanged signals. A repeated mark or an unmark of an absent hash emits
    // nothing and moves nothing. Example: in "unmark", three marks and one unmark give 4. In
    // "marked again keeps its place", the second +a adds no signal and leaves a behind b.
    QTest::addRow("newest first") << "+a +b +c" << QStringList { "c", "b", "a" } << 3;
    QTest::addRow("marked again keeps its place") << "+a +b +a" << QStringList { "b", "a" } << 2;
    QTest::addRow("unmark") << "+a +b +c -b" << QStringList { "c", "a" } << 4;
    QTest::addRow("unmark unknown") << "-x +a -x" << QStringList { "a" } << 1;
    QTest::addRow("unmark then mark is newest") << "+a +b -a +a" << QStringList { "a", "b" } << 4;
    QTest::addRow("toggle") << "~a ~b ~a" << QStringList { "b" } << 3;
    QTest::addRow("toggle back and forth") << "~a ~a ~a" << QStringList { "a" } << 3;
    QTest::addRow("empty hash refused") << "+_ ~_ +a" << QStringList { "a" } << 1;
}

void TestFavoriteSongs::changes()
{
    QFETCH(QString, steps);
    QFETCH(QStringList, expected);
    QFETCH(int, changes);

    {
        FavoriteSongs favorites;
        QSignalSpy changed(&favorites, &FavoriteSongs::songsChanged);
        const QStringList list = steps.split(QLatin1Char(' '));
        for (const QString &step : list) {
            // "_" stands for an empty hash, because an empty token cannot be written between
            // spaces in the steps string.
            const QString hash = step.mid(1) == QLatin1String("_") ? QString() : step.mid(1);
            // The title is derived from the hash so the restarted list can be checked field by
            // field.
            const QString title = QStringLiteral("歌") + hash;
            switch (step.at(0).toLatin1()) {
            case '+':
                favorites.mark(title, hash, "歌手", "http://c/" + hash, "专辑", "245");
                break;
            case '-':
                favorites.unmark(hash);
                break;
            case '~': {
                const bool before = favorites.contains(hash);
                const bool after
                    = favorites.toggle(title, hash, "歌手", "http://c/" + hash, "专辑", "245");
                // toggle returns whether the song is marked afterwards. With an empty hash it
                // stays false and nothing changes.
                QCOMPARE(after, !before && !hash.isEmpty());
                break;
            }
            }
        }
        QCOMPARE(hashesOf(favorites.songs()), expected);
        QCOMPARE(favorites.hashes(), expected);
        QCOMPARE(favorites.count(), expected.size());
        QCOMPARE(changed.count(), changes);
        for (const QString &hash : expected)
            QVERIFY(favorites.contains(hash));
        // No row ever marks "x"; it is only unmarked in "unmark unknown".
        QVERIFY(!favorites.contains(QStringLiteral("x")));
    }

    FavoriteSongs restarted;
    QCOMPARE(hashesOf(restarted.songs()), expected);
    for (const SongInfo &song : restarted.songs()) {
        QCOMPARE(song.title, QStringLiteral("歌") + song.songhash);
        // Cover and duration must survive the reload; duration is stored and read back as the
        // string "245".
        QCOMPARE(song.union_cover, QStringLiteral("http://c/") + song.songhash);
        QCOMPARE(song.duration, QStringLiteral("245"));
    }
}

void TestFavoriteSongs::fileHoldsTheRecentListsFields()
{
    FavoriteSongs favorites;
    SongInfo song;
    song.title = "晴\"天";
    song.songhash = "h1";
    song.url = "http://stream/h1.mp3";
    song.singername = "周杰伦";
    song.union_cover = "http://c/1.jpg";
    song.album_name = "叶惠美";
    song.duration = "04:29";
    song.lyric = "[0,1]歌词";
    QVERIFY(favorites.mark(song));
    // The file is compact JSON with keys in a fixed order. The quote in the title is escaped as
    // \". url and lyric are not written at all.
    QCOMPARE(readFile(FavoriteSongs::filePath()),
             QByteArray(R"([{"title":"晴\"天","songhash":"h1","singername":"周杰伦",)"
                        R"("union_cover":"http://c/1.jpg","album_name":"叶惠美",)"
                        R"("duration":"04:29"}])"));
    // url and lyric are dropped from the in-memory copy too, so the list matches what a restart
    // would read.
    QVERIFY(favorites.songs().first().url.isEmpty());
    QVERIFY(favorites.songs().first().lyric.isEmpty());
}

void TestFavoriteSongs::storedFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("setAside");

    QTest::addRow("no file") << QByteArray() << QStringList() << false;
    QTest::addRow("list") << QByteArray(R"([{"songhash":"b"},{"songhash":"a"}])")
                          << QStringList { "b", "a" } << false;
    // Entries with an empty or missing songhash, the non-object 7 and the second "b" are skipped.
    // The first occurrences keep their order, giving b, a.
    QTest::addRow("repeats and blanks dropped")
        << QByteArray(R"([{"songhash":"b"},{"songhash":""},{"title":"x"},{"songhash":"b"},)"
                      R"(7,{"songhash":"a"}])")
        << QStringList { "b", "a" } << false;
    // In these three rows the content cannot be read as a list. setAside means the file is renamed
    // to filePath plus ".broken" and the list starts empty.
    QTest::addRow("not JSON") << QByteArray("[{\"songhash\":") << QStringList() << true;
    QTest::addRow("object") << QByteArray(R"({"songhash":"a"})") << QStringList() << true;
    QTest::addRow("binary") << QByteArray("\x00\xff\xfe", 3) << QStringList() << true;
}

void TestFavoriteSongs::storedFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, expected);
    QFETCH(bool, setAside);

    // Empty content stands for the "no file" row, so nothing is written.
    if (!content.isEmpty())
        writeFile(content);
    const QString broken = FavoriteSongs::filePath() + QStringLiteral(".broken");
    {
        FavoriteSongs favorites;
        QCOMPARE(hashesOf(favorites.songs()), expected);
        QCOMPARE(QFileInfo::exists(broken), setAside);
        if (setAside) {
            QCOMPARE(readFile(broken), content);
            // Setting aside is a move, not a copy: nothing is left at the original path.
            QVERIFY(!QFileInfo::exists(FavoriteSongs::filePath()));
        }
        // Marking "n" forces a new write. After the restart it is listed first (newest first),
        // ahead of the songs that were loaded.
        favorites.mark("新", "n", "", "", "", "");
    }
    // The next change writes a file that reads back, and leaves the set-aside one alone.
    FavoriteSongs restarted;
    QCOMPARE(hashesOf(restarted.songs()), QStringList { "n" } + expected);
    // The set-aside file keeps its original bytes even after the new write.
    if (setAside)
        QCOMPARE(readFile(broken), content);
}

void TestFavoriteSongs::unwritableFileKeepsTheList()
{
    // A folder in the file's place cannot be replaced by a file.
    QVERIFY(QDir().mkpath(FavoriteSongs::filePath()));
    // Created before the list so that warnings from both construction and mark are caught.
    LogCapture log;
    FavoriteSongs favorites;
    // The write fails, yet mark still reports success and the song stays in the in-memory list.
    QVERIFY(favorites.mark("歌", "a", "", "", "", ""));
    QCOMPARE(favorites.hashes(), QStringList { "a" });
    QVERIFY(favorites.contains("a"));
    // Exactly one write-failure warning is logged for the failed write.
    QCOMPARE(log.matching(QStringLiteral("无法写入我喜欢的歌曲")).size(), 1);
}

QTEST_GUILESS_MAIN(TestFavoriteSongs)
#include "tst_favoritesongs.moc"
