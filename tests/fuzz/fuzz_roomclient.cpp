// Frames from a room server, one per line, handled by the room client's
// dispatcher and what it drives: the sync of the room's song, the chat
// timeline and the room's queue in the player. After each frame the state
// must still make sense: the current song inside the queue, positions inside
// the song, only web addresses to play, a bounded timeline.
#include "fuzzsupport.h"
#include "player/playqueue.h"
#include "player/roomsong.h"
#include "together/chattimeline.h"
#include "together/roomprotocol.h"
#include "together/togetherplayer.h"
#include "together/togethersync.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QUrl>

#include <cmath>

namespace {

bool isFraction(double value)
{
    return std::isfinite(value) && value >= 0.0 && value <= 1.0;
}

// The player's side as the program has it: the room's queue in a PlayQueue.
class QueuePlayer : public TogetherPlayer
{
public:
    QueuePlayer() { m_queue.enterRoom(); }

    const PlayQueue &queue() const { return m_queue; }

    void setPlaylistType(int) override { }
    void pauseOrResume(bool) override { }
    void seekToFraction(double fraction) override { FUZZ_CHECK(isFraction(fraction)); }
    void setPendingSeekFraction(double fraction) override { FUZZ_CHECK(isFraction(fraction)); }
    void setTogetherPlaylist(const QJsonArray &items) override
    {
        QList<SongInfo> room;
        for (const QJsonValue &value : items) {
            if (value.isObject())
                room.append(RoomSong::fromJson(value.toObject()));
        }
        m_queue.replaceRoom(room);
    }
    void playTogetherSongFromServer(const SongInfo &song) override
    {
        if (!song.url.isEmpty()) {
            const QString scheme = QUrl(song.url).scheme();
            FUZZ_CHECK(scheme == QLatin1String("http") || scheme == QLatin1String("https"));
        }
        m_queue.setCurrent(m_queue.appendRoom(song));
    }
    void clearLastTogetherHash() override { }
    double percent() const override { return 0.95; }
    qint64 durationMs() const override { return 200000; }
    qint64 positionMs() const override { return 190000; }

private:
    PlayQueue m_queue;
};

void checkState(const QueuePlayer &player, const ChatTimeline &chat)
{
    const PlayQueue &queue = player.queue();
    FUZZ_CHECK(queue.mode() == PlayQueue::Together);
    FUZZ_CHECK(queue.current() == -1 || queue.hasCurrent());
    FUZZ_CHECK(chat.messages().size() <= ChatTimeline::hardCap);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::start("fuzz_roomclient");
    // The player's queue writes the recent list and the user's queue here.
    static QTemporaryDir cache;
    qputenv("MIRELO_CACHE_DIR", cache.path().toUtf8());
    return 0;
}

namespace {

void play(const uint8_t *data, size_t size)
{
    QueuePlayer player;
    RoomDispatcher dispatcher;
    TogetherSync sync;
    sync.setPlayer(&player);
    ChatTimeline chat([](const QString &) {});

    QObject::connect(&dispatcher, &RoomDispatcher::songInfoReceived, &sync,
                     &TogetherSync::applySongInfo);
    QObject::connect(
        &dispatcher, &RoomDispatcher::playlistReceived, &sync,
        [&player, &sync](const QJsonObject &message) {
            const QJsonValue playlist = message.value(QLatin1String("playlist"));
            if (playlist.isArray())
                player.setTogetherPlaylist(playlist.toArray());
            const QJsonObject song = message.value(QLatin1String("song_info")).toObject();
            const QString hash = song.value(QLatin1String("songhash")).toString();
            if (!song.isEmpty()
                && (sync.currentSongHash().isEmpty() || sync.currentSongHash() == hash))
                sync.applySongInfo(song);
        });
    QObject::connect(&dispatcher, &RoomDispatcher::progressReceived, &sync,
                     &TogetherSync::applyProgressSync);
    QObject::connect(&dispatcher, &RoomDispatcher::chatReceived, &chat,
                     &ChatTimeline::handleChatMessage);
    QObject::connect(&dispatcher, &RoomDispatcher::actionsReceived, &chat,
                     &ChatTimeline::mergeRoomActions);

    // An own line still waiting for the room's echo.
    chat.sendChatMessage(QStringLiteral("大家好"),
                         { QStringLiteral("10000001"), QStringLiteral("我"), QString() });

    const QList<QByteArray> frames = FuzzSupport::bytes(data, size).split('\n');
    for (const QByteArray &frame : frames) {
        // As the socket hands it over: text, then the bytes of its UTF-8 form.
        const QJsonDocument document = QJsonDocument::fromJson(QString::fromUtf8(frame).toUtf8());
        if (!document.isObject() || document.object().isEmpty())
            continue;
        dispatcher.dispatch(document.object());
        checkState(player, chat);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    play(data, size);
    FuzzSupport::settle();
    return 0;
}
