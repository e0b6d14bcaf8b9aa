// Two players in one room, the way two users listen together: the real
// PlaylistManager and WebSocketClient of the program, audio into the sound
// server's sink, songs fetched over HTTP, a room server process. Over the run
// a second member joins late, the room changes song and pauses; every 100 ms
// the positions of both players are compared with each other and with the
// room's position (from the room's own messages, on its clock).
#include "core/servicesettings.h"
#include "mp3fixture.h"
#include "player/playlistmanager.h"
#include "playertest.h"
#include "roomtestsupport.h"
#include "streaminghttpserver.h"
#include "testsupport.h"
#include "together/roomactions.h"
#include "together/websocketclient.h"

#include <algorithm>
#include <cstdio>
#include <QCommandLineParser>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTimer>
#include <vector>

namespace {

// A generated test song: its hash, title, length in seconds and the tone frequency of its audio.
struct Song
{
    QString hash;
    QString title;
    int seconds;
    int frequency;
};

const Song songs[] = { { QStringLiteral("sync1"), QStringLiteral("第一首"), 100, 440 },
                       { QStringLiteral("sync2"), QStringLiteral("第二首"), 200, 660 } };

// Minutes and zero-padded seconds: 100 gives 1:40 and 200 gives 3:20.
QString durationText(int seconds)
{
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// The room's position as its messages tell it, carried forward on the clock.
class RoomClock
{
public:
    // Song state is read from data, or from song_info when data is absent or empty. Messages
    // without a song hash or played_percent leave the clock as it was.
    void take(const QJsonObject &message)
    {
        QJsonObject info = message.value(QLatin1String("data")).toObject();
        if (info.isEmpty())
            info = message.value(QLatin1String("song_info")).toObject();
        const QString hash = info.value(QLatin1String("songhash")).toString();
        if (hash.isEmpty() || !info.contains(QLatin1String("played_percent")))
            return;
        if (hash != m_hash) {
            m_hash = hash;
            // The length comes from the songs table; a hash that is not listed leaves it at 0, so
            // the stored position is 0.
            m_lengthMs = 0;
            for (const Song &song : songs) {
                if (song.hash == hash)
                    m_lengthMs = song.seconds * 1000;
            }
        }
        m_playing = info.value(QLatin1String("is_playing")).toInt() == 1;
        // The position is played_percent times the length: 0.25 for the first song gives 25000 ms.
        m_positionMs = info.value(QLatin1String("played_percent")).toDouble() * m_lengthMs;
        // One machine: the room server's clock is this one.
        const qint64 sent = info.value(QLatin1String("server_time")).toInteger();
        m_at = sent > 0 ? sent : QDateTime::currentMSecsSinceEpoch();
    }
    QString hash() const { return m_hash; }
    bool playing() const { return m_playing; }
    double positionMs() const
    {
        // While playing, the time since the message is added: 25000 ms taken 400 ms ago reads
        // 25400.
        return m_positionMs + (m_playing ? QDateTime::currentMSecsSinceEpoch() - m_at : 0);
    }

private:
    QString m_hash;
    qint64 m_lengthMs = 0;
    bool m_playing = false;
    double m_positionMs = 0;
    qint64 m_at = 0;
};

bool isPlaying(const PlaylistManager &player)
{
    return player.mediaPlayer()->playbackState() == QMediaPlayer::PlayingState;
}

// Sorts a copy and picks index floor(p * n), capped at the last index. With 20 values, p 0.5 picks
// index 10, p 0.95 picks index 19 and p 1.0 the largest; no values give 0.
double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, static_cast<size_t>(p * values.size()));
    return values[index];
}

void report(const char *what, const std::vector<double> &values)
{
    std::printf("%-34s p50 %7.1f ms   p95 %7.1f ms   max %7.1f ms   (%zu samples)\n", what,
                percentile(values, 0.5), percentile(values, 0.95), percentile(values, 1.0),
                values.size());
}

} // namespace

int main(int argc, char **argv)
{
    PlayerTest::prepareProcess();
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption secondsOption(QStringLiteral("seconds"),
                                           QStringLiteral("Length of the run (default 180)."),
                                           QStringLiteral("n"), QStringLiteral("180"));
    parser.addOption(secondsOption);
    parser.process(app);
    // At least 40 s, so the second song is added (at seconds / 3 - 5) no earlier than the second
    // member joins at 8 s.
    const int seconds = std::max(40, parser.value(secondsOption).toInt());

    if (qEnvironmentVariableIsEmpty("MIRELO_BUILD_DIR"))
        qputenv("MIRELO_BUILD_DIR", MIRELO_BUILD_ROOT);
    const auto cache = TestSupport::useFreshCacheDir();
    StreamingHttpServer music;
    PlayerTest::useService(music);
    // Each song gets its MP3 at /audio/<hash>.mp3 and a JSON answer at /api/song/url?hash=<hash>
    // listing that address under url.
    for (const Song &song : songs) {
        const QString path = QStringLiteral("/audio/%1.mp3").arg(song.hash);
        StreamingHttpServer::Route audio;
        audio.body = Mp3Fixture::tone(song.seconds, 128, song.frequency);
        music.setRoute(path, audio);
        StreamingHttpServer::Route answer;
        answer.contentType = "application/json";
        answer.body = QJsonDocument(QJsonObject { { "url", QJsonArray { music.url(path) } } })
                          .toJson(QJsonDocument::Compact);
        music.setRoute(QStringLiteral("/api/song/url?hash=") + song.hash, answer);
    }

    RoomServerProcess room;
    if (!room.start()) {
        std::fprintf(stderr, "The room server did not start (%s)\n",
                     qPrintable(RoomServerProcess::executable()));
        return 1;
    }
    // The address goes into the environment before the settings are reloaded and before either
    // client is made.
    qputenv("MIRELO_ROOM_SERVER", room.address().toUtf8());
    ServiceSettings::reload();

    RoomClock roomClock;
    // A third member, id 99, only listens; every message it receives updates the room clock,
    // giving the room's own view of the song.
    RoomPeer observer;
    QObject::connect(&observer.socket(), &QWebSocket::textMessageReceived, &app,
                     [&roomClock](const QString &text) {
                         roomClock.take(QJsonDocument::fromJson(text.toUtf8()).object());
                     });
    if (!observer.open(room.memberUrl(QStringLiteral("sync"), QStringLiteral("99")))) {
        std::fprintf(stderr, "The observer could not join the room\n");
        return 1;
    }

    PlaylistManager playerA;
    PlaylistManager playerB;
    WebSocketClient a(&playerA, nullptr);
    WebSocketClient b(&playerB, nullptr);
    const auto add = [&a](const Song &song) {
        a.addSongToTogether(song.title, song.hash, QStringLiteral("歌手"), QStringLiteral("专辑"),
                            durationText(song.seconds), QString());
    };
    a.setUrl(QStringLiteral("sync"), QStringLiteral("1"));
    // Player A adds the first song when it connects; the empty-playlist check keeps a reconnect
    // from adding it again.
    QObject::connect(&a, &WebSocketClient::connectionStatusChanged, &app, [&](bool connected) {
        if (connected && playerA.togetherplaylist().isEmpty())
            add(songs[0]);
    });

    // What happens in the room, in seconds from the start.
    const int change = seconds / 3;
    const int pause = seconds * 2 / 3;
    QTimer::singleShot(8000, &app, [&] { b.setUrl(QStringLiteral("sync"), QStringLiteral("2")); });
    QTimer::singleShot((change - 5) * 1000, &app, [&] { add(songs[1]); });
    QTimer::singleShot(change * 1000, &app, [&] { b.playNextTogether(); });
    QTimer::singleShot(pause * 1000, &app, [&] { a.pauseTogether(); });
    QTimer::singleShot((pause + 6) * 1000, &app, [&] { b.resumeTogether(); });
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);

    std::vector<double> apart;
    std::vector<double> fromRoom;
    int outOfStep = 0;
    QTimer sampler;
    // A precise timer keeps the samples close to 100 ms apart.
    sampler.setTimerType(Qt::PreciseTimer);
    QObject::connect(&sampler, &QTimer::timeout, &app, [&] {
        // Nothing is sampled while the room is paused or before B is connected.
        if (!roomClock.playing() || b.connectionState() != WebSocketClient::Connected)
            return;
        // Both players must be on the room's song and playing; otherwise the sample counts as out
        // of step, as it does while a player is loading.
        const bool following = playerA.currentSonghash() == roomClock.hash()
            && playerB.currentSonghash() == roomClock.hash() && isPlaying(playerA)
            && isPlaying(playerB);
        if (!following) {
            ++outOfStep;
            return;
        }
        const double positionA = static_cast<double>(playerA.mediaPlayer()->position());
        const double positionB = static_cast<double>(playerB.mediaPlayer()->position());
        const double roomPosition = roomClock.positionMs();
        // Each sample adds one gap between the two players and two gaps from the room, one for
        // each player.
        apart.push_back(std::abs(positionA - positionB));
        fromRoom.push_back(std::abs(positionA - roomPosition));
        fromRoom.push_back(std::abs(positionB - roomPosition));
    });
    sampler.start(100);

    std::printf("Two players in one room for %d s (second member joins at 8 s, song change at "
                "%d s, pause at %d s for 6 s)\n",
                seconds, change, pause);
    app.exec();

    report("between the two players", apart);
    report("each player from the room", fromRoom);
    std::printf("%-34s %d (a player loading or not on the room's song while the room plays)\n",
                "samples out of step", outOfStep);
    // Exit code 1 when not a single sample was in step.
    return apart.empty() ? 1 : 0;
}
