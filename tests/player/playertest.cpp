/*
 * Set-up helpers shared by the player tests. They set the process environment before the
 * application exists, point the service settings at a local server, build song records, store
 * audio under a song's cache path and queue such songs.
 */
#include "playertest.h"

#include "core/servicesettings.h"
#include "mp3fixture.h"
#include "player/audiocache.h"
#include "player/playlistmanager.h"
#include "streaminghttpserver.h"

#include <QFile>

namespace PlayerTest {

void prepareProcess()
{
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    // An existing platform choice is kept; otherwise the offscreen platform lets the tests run
    // without a display.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
}

void useService(const StreamingHttpServer &server)
{
    qputenv("MIRELO_SERVICE_BASE", server.url(QStringLiteral("/api")).toUtf8());
    ServiceSettings::reload();
}

SongInfo song(const QString &title, const QString &hash, const QString &singer)
{
    SongInfo s;
    s.title = title;
    s.songhash = hash;
    s.singername = singer;
    s.album_name = QStringLiteral("专辑");
    s.duration = QStringLiteral("00:05");
    return s;
}

void writeCacheFile(const SongInfo &song, const QByteArray &bytes)
{
    AudioCache::ensureDirectory();
    QFile file(AudioCache::filePath(song));
    // A failing QVERIFY or QCOMPARE here returns from this helper only; the test records the
    // failure and goes on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

void fillQueue(PlaylistManager &player, int count, double seconds)
{
    for (int i = 0; i < count; ++i) {
        const SongInfo queued = song(QStringLiteral("歌%1").arg(i), QStringLiteral("h%1").arg(i));
        writeCacheFile(queued, Mp3Fixture::tone(seconds));
        player.addSong(queued.title, queued.songhash, queued.singername, "", "", "");
    }
}

bool isPlaying(const PlaylistManager &player)
{
    return player.mediaPlayer()->playbackState() == QMediaPlayer::PlayingState;
}

} // namespace PlayerTest
