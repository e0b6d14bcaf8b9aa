/*
 * Checks the song cache on real files in a fresh scratch folder. File names come only from a
 * song's hash, and unsafe hashes are refused. A StreamDownload writes into a temporary file and
 * leaves a file at the final path only when the body is judged whole. Stale temporary files whose
 * writer process has ended are swept when a PlaylistManager is built. A GrowingFileDevice reader
 * blocks until bytes are written, stops at the end of a failed file, and wakes on interrupt.
 * Downloads come from a local StreamingHttpServer that can hold a reply part-way and release it
 * later.
 */
#include "mp3fixture.h"
#include "player/audiocache.h"
#include "player/growingfiledevice.h"
#include "player/playlistmanager.h"
#include "player/streamdownload.h"
#include "playertest.h"
#include "streaminghttpserver.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>

#include <atomic>

// Cache file naming, time text, and the download-to-temporary-then-rename
// path with its growing-file reader.
class TestAudioCache : public QObject
{
    Q_OBJECT

private slots:
    // Qt runs init before every test function, so each test starts with a cache folder holding
    // nothing from an earlier test.
    void init() { m_cache = TestSupport::useFreshCacheDir(); }

    void cacheFileName_data();
    void cacheFileName();
    void downloadLeavesOnlyCompleteFiles_data();
    void downloadLeavesOnlyCompleteFiles();
    void abandonedDownloadLeavesNothing();
    void partsOfEndedWritersAreRemovedAtStart();
    void readerWaitsForBytesOfGrowingFile();
    void readerStopsAtEndOfFailedFile();
    void interruptWakesWaitingReader();

private:
    QStringList cacheEntries() const
    {
        // Only plain files are listed, so leftover .part files show up here too; tests compare
        // this list to prove nothing stray stays behind.
        return QDir(m_cache->path()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    }

    // Scratch folder of the current test; cacheEntries and the file paths built in the tests all
    // point into it.
    std::unique_ptr<QTemporaryDir> m_cache;
};

// Each row pairs a hash with the file name expected in the cache folder. An empty expected name
// means filePath must return an empty string. Only ASCII letters and digits pass; separators,
// "..", a drive colon, blanks, non-ASCII text and dots are all refused.
void TestAudioCache::cacheFileName_data()
{
    QTest::addColumn<QString>("hash");
    QTest::addColumn<QString>("fileName");
    QTest::addRow("hex hash") << "5D1E3C0A9F"
                              << "5D1E3C0A9F.mp3";
    QTest::addRow("letters and digits") << "abcXYZ019"
                                        << "abcXYZ019.mp3";
    QTest::addRow("empty") << ""
                           << "";
    QTest::addRow("parent folder") << "../5D1E"
                                   << "";
    QTest::addRow("separator") << "a/b"
                               << "";
    QTest::addRow("drive colon") << "C:abc"
                                 << "";
    QTest::addRow("blank") << "ab cd"
                           << "";
    QTest::addRow("not ascii") << "晴天"
                               << "";
    QTest::addRow("dot") << "abc.def"
                         << "";
}

void TestAudioCache::cacheFileName()
{
    QFETCH(QString, hash);
    QFETCH(QString, fileName);
    // Title and singer play no part: two songs sharing them keep two files.
    const QString path = AudioCache::filePath(PlayerTest::song("AC/DC: 晴天", hash));
    // Same title and singer, hash differing by a trailing "1": the two paths must differ, which
    // shows the title takes no part.
    const QString twin = AudioCache::filePath(PlayerTest::song("AC/DC: 晴天", hash + "1"));
    // For refused hashes only path is checked; twin is refused too (for example "a/b1"), so it is
    // not compared.
    if (fileName.isEmpty()) {
        QCOMPARE(path, QString());
        return;
    }
    QCOMPARE(QFileInfo(path).fileName(), fileName);
    // The file must sit directly in the cache folder, not in a subfolder derived from the hash.
    QCOMPARE(QFileInfo(path).absolutePath(), QDir(m_cache->path()).absolutePath());
    QVERIFY(twin != path);
}

// body is what the server sends. sendLength says whether a Content-Length is announced. cutAt is
// the byte where the server drops the connection (-1 for none). status is the HTTP status. songMs
// is the song length handed to StreamDownload (-1 if unknown). complete is the value finished must
// carry, and cached says whether the final file must exist.
void TestAudioCache::downloadLeavesOnlyCompleteFiles_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("sendLength");
    QTest::addColumn<qint64>("cutAt");
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("songMs");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<bool>("cached");
    // 300000 bytes that are not audio, so only an announced length can prove them whole.
    const QByteArray noise(300000, 'x');
    // 20 s, about 320 kB; the Info tag gives its size in bytes.
    const QByteArray tagged = Mp3Fixture::tone(20);
    // Guards the fixture: the rows below rely on the tag marker sitting at byte 21.
    QVERIFY(tagged.mid(21, 4) == "Info");
    // The same frames without a tag: only their count tells the length.
    QByteArray untagged = tagged;
    // Zeroing the four marker bytes removes the tag but keeps every frame and the total size
    // unchanged.
    untagged.replace(21, 4, QByteArray(4, '\0'));
    const qint64 none = -1;
    // With a Content-Length, receiving every byte is enough, even for bytes that are not audio.
    QTest::addRow("with length") << noise << true << none << 200 << none << true << true;
    QTest::addRow("no length, tag matches")
        << tagged << false << none << 200 << none << true << true;
    // The reply ends without error, so finished carries true, yet 200000 bytes fall short of the
    // size in the tag and nothing is kept.
    QTest::addRow("no length, cut short of the tag")
        << tagged << false << qint64(200000) << 200 << qint64(20000) << true << false;
    // Without a tag, the frames' total duration (20 s) must match songMs (20000 ms) for the file
    // to be kept.
    QTest::addRow("no length, frames last as long as the song")
        << untagged << false << none << 200 << qint64(20000) << true << true;
    // 20 s of frames against a 40 s song: the download is taken as cut short and dropped.
    QTest::addRow("no length, song is longer")
        << untagged << false << none << 200 << qint64(40000) << true << false;
    // No tag and no song length leave nothing to check the frames against, so the file is not
    // kept.
    QTest::addRow("no length, song length unknown")
        << untagged << false << none << 200 << none << true << false;
    QTest::addRow("no length, frames cut short")
        << untagged << false << qint64(200000) << 200 << qint64(20000) << true << false;
    // The song length is known, but noise holds no frames to count, so the file is dropped.
    QTest::addRow("no length, not audio")
        << noise << false << none << 200 << qint64(20000) << true << false;
    // An announced length that is never reached makes finished carry false.
    QTest::addRow("cut off") << noise << true << qint64(100000) << 200 << none << false << false;
    QTest::addRow("not found") << noise << true << none << 404 << none << false << false;
    // Qt follows no redirect without a Location: the reply ends without an error.
    QTest::addRow("unfollowed 300") << noise << true << none << 300 << none << false << false;
}

void TestAudioCache::downloadLeavesOnlyCompleteFiles()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, sendLength);
    QFETCH(qint64, cutAt);
    QFETCH(int, status);
    QFETCH(qint64, songMs);
    QFETCH(bool, complete);
    QFETCH(bool, cached);

    StreamingHttpServer server;
    StreamingHttpServer::Route route;
    route.body = body;
    route.sendLength = sendLength;
    route.cutAt = cutAt;
    route.status = status;
    // The server sends 50000-byte chunks every 10 ms and stops at 150000 bytes until released, so
    // three chunks arrive before the hold.
    route.chunkSize = 50000;
    route.intervalMs = 10;
    route.holdAt = 150000;
    server.setRoute("/song.mp3", route);

    const QString path = AudioCache::filePath(PlayerTest::song("歌", "h"));
    StreamDownload download(QUrl(server.url("/song.mp3")), path, songMs);
    QSignalSpy written(&download, &StreamDownload::dataWritten);
    QSignalSpy finished(&download, &StreamDownload::finished);
    QVERIFY(download.start());
    // The temporary file exists as soon as start returns true, before any bytes arrive.
    QVERIFY(QFile::exists(download.temporaryPath()));
    // Rows with an error status or a cut skip this check. For the others, dataWritten's first
    // argument must reach exactly the 150000 held bytes.
    if (status == 200 && cutAt < 0) {
        // Held half-way: the bytes so far are only in the temporary file.
        QTRY_VERIFY(!written.isEmpty() && written.last().first().toLongLong() == 150000);
        QVERIFY(!QFile::exists(path));
        QCOMPARE(QFileInfo(download.temporaryPath()).size(), qint64(150000));
    }
    // Without the release, the held reply would never end and finished would not come.
    server.release("/song.mp3");

    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toBool(), complete);
    QCOMPARE(QFile::exists(path), cached);
    // In every row the temporary file is gone, renamed or removed, so the folder holds at most the
    // final file.
    QCOMPARE(cacheEntries(), cached ? QStringList { QFileInfo(path).fileName() } : QStringList());
    if (cached) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Compared against the served body, so the cached file matches the reply byte for byte.
        QCOMPARE(file.readAll(), route.body);
    }
}

// The download is held at 100000 of 400000 bytes and then destroyed. Neither its temporary file
// nor a final file may remain.
void TestAudioCache::abandonedDownloadLeavesNothing()
{
    StreamingHttpServer server;
    StreamingHttpServer::Route route;
    route.body = QByteArray(400000, 'y');
    route.holdAt = 100000;
    server.setRoute("/song.mp3", route);

    const QString path = AudioCache::filePath(PlayerTest::song("歌", "h"));
    auto download = std::make_unique<StreamDownload>(QUrl(server.url("/song.mp3")), path);
    QSignalSpy written(download.get(), &StreamDownload::dataWritten);
    QVERIFY(download->start());
    // Waiting for the held total ensures the object is destroyed mid-file, not before any write.
    QTRY_VERIFY(!written.isEmpty() && written.last().first().toLongLong() == 100000);
    download.reset(); // as when the program quits
    QVERIFY(cacheEntries().isEmpty());
}

void TestAudioCache::partsOfEndedWritersAreRemovedAtStart()
{
    // The id of a process that has surely ended: one started and waited for.
    QProcess ended;
    // A process that exits at once, so its id surely belongs to no running writer afterwards.
    ended.start(QStringLiteral("true"));
    QVERIFY(ended.waitForStarted(5000));
    // Read before waiting for the finish, because QProcess reports 0 once no process is running.
    const qint64 endedPid = ended.processId();
    QVERIFY(ended.waitForFinished(5000));

    const QString final = AudioCache::filePath(PlayerTest::song("歌", "abc"));
    // Same name pattern as a temporary file, "<final>.<pid>-1.part", but carrying the ended
    // process's id.
    const QString orphan = final + QStringLiteral(".%1-1.part").arg(endedPid);
    // A temporary name for this running test process; it must survive the sweep.
    const QString live = AudioCache::temporaryPathFor(final);
    // The name carries no writer id to check, and the test expects it kept.
    const QString unknownWriter = m_cache->filePath("other.part");
    for (const QString &path : { orphan, live, unknownWriter, final }) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("data");
    }

    // Building the manager alone triggers the sweep; only the orphan may disappear.
    PlaylistManager player;
    QStringList kept { QFileInfo(final).fileName(), QFileInfo(live).fileName(),
                       QFileInfo(unknownWriter).fileName() };
    // Both lists are sorted, so the comparison ignores directory listing order.
    kept.sort();
    QStringList left = cacheEntries();
    left.sort();
    QCOMPARE(left, kept);
}

void TestAudioCache::readerWaitsForBytesOfGrowingFile()
{
    const QString part = m_cache->filePath("song.part");
    QFile writer(part);
    QVERIFY(writer.open(QIODevice::WriteOnly));
    auto file = std::make_shared<GrowingFile>(part, m_cache->filePath("song.mp3"));
    // With 3000 bytes expected, the device reports size 3000 although only 1000 are written
    // (checked below).
    file->setExpectedSize(3000);
    writer.write(QByteArray(1000, 'a'));
    // Flushed before setWritten, so the bytes declared written are on disk when the reader reaches
    // them.
    writer.flush();
    file->setWritten(1000);

    GrowingFileDevice device(file);
    QVERIFY(device.open(QIODevice::ReadOnly));
    QCOMPARE(device.size(), qint64(3000));
    // Seeking past the written part succeeds, and atEnd stays false because the expected size is
    // not reached.
    QVERIFY(device.seek(2500));
    QVERIFY(!device.atEnd());

    QByteArray got;
    std::atomic<bool> done { false };
    // The read blocks, so it runs on its own thread; the test thread must stay free to write the
    // missing bytes.
    QThread *reader = QThread::create([&] {
        got = device.read(500);
        done = true;
    });
    reader->start();
    // Waits until the read is really blocked; otherwise the pause below could pass before the read
    // even started.
    QTRY_VERIFY(device.isReaderWaiting());
    // The reader waits: only time shows it does not return early.
    QTest::qWait(50);
    QVERIFY2(!done, "a read beyond the written part must wait, not report the end");

    // Bytes 1000..1999 are 'b' and 2000..2999 are 'c', so 500 bytes read from 2500 must be all
    // 'c'.
    writer.write(QByteArray(1000, 'b') + QByteArray(1000, 'c'));
    writer.flush();
    file->setWritten(3000);
    QVERIFY(reader->wait(5000));
    delete reader;
    QCOMPARE(got, QByteArray(500, 'c'));
    QVERIFY(!device.isReaderWaiting());

    // After finish(true), position 3000 equals the final size, so the device is at its end.
    file->finish(true);
    QVERIFY(device.atEnd());
    writer.close();
    // settle runs only after the writer closed; it must move the part file to its final name.
    QVERIFY(file->settle());
    QVERIFY(QFile::exists(m_cache->filePath("song.mp3")));
    QVERIFY(!QFile::exists(part));
}

// The download fails after 1000 of 5000 bytes. The device size shrinks to the 1000 written,
// readAll returns them without waiting, and settle leaves no file.
void TestAudioCache::readerStopsAtEndOfFailedFile()
{
    const QString part = m_cache->filePath("song.part");
    QFile writer(part);
    QVERIFY(writer.open(QIODevice::WriteOnly));
    writer.write(QByteArray(1000, 'a'));
    writer.close();
    auto file = std::make_shared<GrowingFile>(part, m_cache->filePath("song.mp3"));
    file->setExpectedSize(5000);
    file->setWritten(1000);
    file->finish(false);

    GrowingFileDevice device(file);
    QVERIFY(device.open(QIODevice::ReadOnly));
    QCOMPARE(device.size(), qint64(1000));
    QCOMPARE(device.readAll(), QByteArray(1000, 'a'));
    QVERIFY(device.atEnd());
    // The device is closed before settle, which then removes the part and creates no final file.
    device.close();
    QVERIFY(file->settle());
    QVERIFY(cacheEntries().isEmpty());
}

void TestAudioCache::interruptWakesWaitingReader()
{
    const QString part = m_cache->filePath("song.part");
    QFile writer(part);
    QVERIFY(writer.open(QIODevice::WriteOnly));
    auto file = std::make_shared<GrowingFile>(part, m_cache->filePath("song.mp3"));
    // Nothing is ever marked written, so a read at position 0 blocks.
    file->setExpectedSize(5000);

    GrowingFileDevice device(file);
    QVERIFY(device.open(QIODevice::ReadOnly));
    qint64 result = 0;
    QThread *reader = QThread::create([&] {
        char buffer[100];
        result = device.read(buffer, sizeof buffer);
    });
    reader->start();
    QTRY_VERIFY(device.isReaderWaiting());
    // interrupt is called from the test thread while the reader waits; the read returns -1 and the
    // device then reports its end.
    device.interrupt();
    QVERIFY(reader->wait(5000));
    delete reader;
    QCOMPARE(result, qint64(-1));
    QVERIFY(device.atEnd());
}

MIRELO_PLAYER_TEST_MAIN(TestAudioCache)
#include "tst_audiocache.moc"
