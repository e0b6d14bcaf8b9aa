#include "player/audiocache.h"
#include "player/growingfiledevice.h"
#include "player/playlistmanager.h"
#include "player/streamdownload.h"
#include "playertest.h"
#include "streaminghttpserver.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QThread>
#include <QTime>

#include <atomic>

// Cache file naming, time text, and the download-to-temporary-then-rename
// path with its growing-file reader.
class TestAudioCache : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_cache = TestSupport::useFreshCacheDir(); }

    void cacheFileName_data();
    void cacheFileName();
    void formatTime_data();
    void formatTime();
    void downloadLeavesOnlyCompleteFiles_data();
    void downloadLeavesOnlyCompleteFiles();
    void abandonedDownloadLeavesNothing();
    void readerWaitsForBytesOfGrowingFile();
    void readerStopsAtEndOfFailedFile();
    void interruptWakesWaitingReader();

private:
    QStringList cacheEntries() const
    {
        return QDir(m_cache->path()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    }

    std::unique_ptr<QTemporaryDir> m_cache;
};

void TestAudioCache::cacheFileName_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("singer");
    QTest::addColumn<QString>("fileName");
    QTest::addRow("plain") << "晴天"
                           << "周杰伦"
                           << "晴天-周杰伦.mp3";
    QTest::addRow("slash and colon") << "AC/DC: Live"
                                     << "a:b"
                                     << "AC_DC_ Live-a_b.mp3";
    QTest::addRow("backslash") << "x\\y"
                               << "z"
                               << "x_y-z.mp3";
    QTest::addRow("dots stay") << "../up"
                               << ".."
                               << ".._up-...mp3";
}

void TestAudioCache::cacheFileName()
{
    QFETCH(QString, title);
    QFETCH(QString, singer);
    QFETCH(QString, fileName);
    const QString path = PlaylistManager::cacheFilePath(PlayerTest::song(title, "h", singer));
    QCOMPARE(QFileInfo(path).fileName(), fileName);
    QCOMPARE(QFileInfo(path).absolutePath(), QDir(m_cache->path()).absolutePath());
}

void TestAudioCache::formatTime_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::addRow("zero") << qint64(0) << "00:00";
    QTest::addRow("negative") << qint64(-5) << "00:00";
    QTest::addRow("below a second") << qint64(999) << "00:00";
    QTest::addRow("61 s") << qint64(61000) << "01:01";
    QTest::addRow("1 h 2 min 5 s") << qint64(3725000) << "02:05";
    QTest::addRow("61 min") << qint64(61 * 60000) << "01:00";
    QTest::addRow("59:59.999") << qint64(3599999) << "59:59";
}

void TestAudioCache::formatTime()
{
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(PlaylistManager::formatTime(ms), text);
    if (ms > 0)
        QCOMPARE(text, QTime(0, 0).addMSecs(int(ms)).toString(QStringLiteral("mm:ss")));
}

void TestAudioCache::downloadLeavesOnlyCompleteFiles_data()
{
    QTest::addColumn<bool>("sendLength");
    QTest::addColumn<qint64>("cutAt");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("complete");
    QTest::addRow("with length") << true << qint64(-1) << 200 << true;
    QTest::addRow("without length") << false << qint64(-1) << 200 << true;
    QTest::addRow("cut off") << true << qint64(100000) << 200 << false;
    QTest::addRow("not found") << true << qint64(-1) << 404 << false;
}

void TestAudioCache::downloadLeavesOnlyCompleteFiles()
{
    QFETCH(bool, sendLength);
    QFETCH(qint64, cutAt);
    QFETCH(int, status);
    QFETCH(bool, complete);

    StreamingHttpServer server;
    StreamingHttpServer::Route route;
    route.body = QByteArray(300000, 'x');
    route.sendLength = sendLength;
    route.cutAt = cutAt;
    route.status = status;
    route.chunkSize = 50000;
    route.intervalMs = 10;
    route.holdAt = 150000;
    server.setRoute("/song.mp3", route);

    const QString path = AudioCache::filePath(PlayerTest::song("歌", "h"));
    StreamDownload download(QUrl(server.url("/song.mp3")), path);
    QSignalSpy written(&download, &StreamDownload::dataWritten);
    QSignalSpy finished(&download, &StreamDownload::finished);
    QVERIFY(download.start());
    QVERIFY(QFile::exists(download.temporaryPath()));
    if (status == 200 && cutAt < 0) {
        // Held half-way: the bytes so far are only in the temporary file.
        QTRY_VERIFY(!written.isEmpty() && written.last().first().toLongLong() == 150000);
        QVERIFY(!QFile::exists(path));
        QCOMPARE(QFileInfo(download.temporaryPath()).size(), qint64(150000));
    }
    server.release("/song.mp3");

    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toBool(), complete);
    QCOMPARE(QFile::exists(path), complete);
    QCOMPARE(cacheEntries(), complete ? QStringList { QFileInfo(path).fileName() } : QStringList());
    if (complete) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), route.body);
    }
}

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
    QTRY_VERIFY(!written.isEmpty() && written.last().first().toLongLong() == 100000);
    download.reset(); // as when the program quits
    QVERIFY(cacheEntries().isEmpty());
}

void TestAudioCache::readerWaitsForBytesOfGrowingFile()
{
    const QString part = m_cache->filePath("song.part");
    QFile writer(part);
    QVERIFY(writer.open(QIODevice::WriteOnly));
    auto file = std::make_shared<GrowingFile>(part, m_cache->filePath("song.mp3"));
    file->setExpectedSize(3000);
    writer.write(QByteArray(1000, 'a'));
    writer.flush();
    file->setWritten(1000);

    GrowingFileDevice device(file);
    QVERIFY(device.open(QIODevice::ReadOnly));
    QCOMPARE(device.size(), qint64(3000));
    QVERIFY(device.seek(2500));
    QVERIFY(!device.atEnd());

    QByteArray got;
    std::atomic<bool> done { false };
    QThread *reader = QThread::create([&] {
        got = device.read(500);
        done = true;
    });
    reader->start();
    QTRY_VERIFY(device.isReaderWaiting());
    QTest::qWait(50);
    QVERIFY2(!done, "a read beyond the written part must wait, not report the end");

    writer.write(QByteArray(1000, 'b') + QByteArray(1000, 'c'));
    writer.flush();
    file->setWritten(3000);
    QVERIFY(reader->wait(5000));
    delete reader;
    QCOMPARE(got, QByteArray(500, 'c'));
    QVERIFY(!device.isReaderWaiting());

    file->finish(true);
    QVERIFY(device.atEnd());
    writer.close();
    QVERIFY(file->settle());
    QVERIFY(QFile::exists(m_cache->filePath("song.mp3")));
    QVERIFY(!QFile::exists(part));
}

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
    device.interrupt();
    QVERIFY(reader->wait(5000));
    delete reader;
    QCOMPARE(result, qint64(-1));
    QVERIFY(device.atEnd());
}

MIRELO_PLAYER_TEST_MAIN(TestAudioCache)
#include "tst_audiocache.moc"
