#include "playeruitest.h"

#include "app/application.h"
#include "platform/appsettings.h"
#include "player/cachemanager.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QtTest>

// The song cache of the running program: a finished download past the
// limit removes the songs played longest ago, never the one playing.
class TestSongCache : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void downloadPastTheLimitRemovesOldSongs();

private:
    PlayerUi m_app;
};

void TestSongCache::initTestCase()
{
    QVERIFY(m_app.start());
}

void TestSongCache::downloadPastTheLimitRemovesOldSongs()
{
    const QDir cache(m_app.ui().cacheDir());
    const QDateTime now = QDateTime::currentDateTime();
    const QStringList old { QStringLiteral("0aaa"), QStringLiteral("0bbb") };
    for (int i = 0; i < old.size(); ++i) {
        QFile file(cache.filePath(old.at(i) + QStringLiteral(".mp3")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(64 * 1024, 'x'));
        QVERIFY(file.setFileTime(now.addDays(-1 - i), QFileDevice::FileModificationTime));
    }
    // Smaller than any song: everything but the playing one has to go.
    m_app.ui().application()->settings()->setCacheLimit(1024);

    const QList<CatalogueSong> songs = m_app.search();
    QVERIFY(!songs.isEmpty());
    const CatalogueSong song = songs.first();
    const QString path = cache.filePath(song.hash + QStringLiteral(".mp3"));
    QVERIFY(!QFile::exists(path));
    QVERIFY(m_app.playAndWait(song));

    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), 30000);
    for (const QString &hash : old)
        QTRY_VERIFY(!cache.exists(hash + QStringLiteral(".mp3")));
    QVERIFY(QFile::exists(path));
    CacheManager *manager = m_app.ui().application()->cache();
    QVERIFY(manager->lastPlayed(song.hash) >= now.toMSecsSinceEpoch());
    QCOMPARE(manager->lastPlayed(old.first()), 0);
}

QTEST_MAIN(TestSongCache)
#include "tst_songcache.moc"
