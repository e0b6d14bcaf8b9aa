#pragma once

#include "audiocache.h"
#include "cachestreamer.h"
#include "core/lyricline.h"
#include "core/songinfo.h"
#include "covercolor.h"
#include "lyrics/lyricscontroller.h"
#include "playbackoutput.h"
#include "playbackrecovery.h"
#include "playbacksettings.h"
#include "playbackstate.h"
#include "playerengine.h"
#include "playorder.h"
#include "playqueue.h"
#include "sleeptimer.h"
#include "songloader.h"

#include <QImage>
#include <QJsonArray>
#include <QList>
#include <QMediaPlayer>
#include <QNetworkAccessManager>
#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>
#include <QVariantList>

#include <functional>

class TogetherPlayback;

// The player controller: the user's queue, the room's queue and the recently
// played list, the one media player of the program, and everything the pages
// bind to (published as "playlistmanager"). Queue operations act on the user's
// queue in Normal mode and on the room's queue in Together mode.
class PlaylistManager : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(QString currentSonghash READ currentSonghash NOTIFY currentSongChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(QString currentTitle READ currentTitle NOTIFY currentSongChanged)
    Q_PROPERTY(QString currentsingername READ currentsingername NOTIFY currentSongChanged)
    Q_PROPERTY(bool isPaused READ isPaused NOTIFY isPausedChanged)
    Q_PROPERTY(QString union_cover READ union_cover NOTIFY currentSongChanged)
    Q_PROPERTY(QString dominantColor READ dominantColor NOTIFY dominantColorChanged)
    Q_PROPERTY(float percent READ percent NOTIFY percentChanged)
    Q_PROPERTY(QString percentstr READ percentstr NOTIFY percentChanged)
    Q_PROPERTY(QString duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(QList<SongInfo> playlist READ playlist NOTIFY playlistUpdated)
    Q_PROPERTY(int playlistcount READ playlistcount NOTIFY playlistUpdated)
    Q_PROPERTY(QString currlyric READ currlyric NOTIFY currlyricChanged)
    Q_PROPERTY(playlist_type type READ type NOTIFY playlist_typeChanged)
    Q_PROPERTY(
        QList<SongInfo> togetherplaylist READ togetherplaylist NOTIFY togetherplaylistUpdated)
    Q_PROPERTY(QList<SongInfo> recentPlaylist READ recentPlaylist NOTIFY recentPlaylistUpdated)
    Q_PROPERTY(QList<LyricLine> m_lyrics READ lyricLines NOTIFY parlyricsuc)
    // An int for the documents: the QML tools do not know qint64.
    Q_PROPERTY(int lyricsindex READ lyricsindex NOTIFY currlyricChanged)
    Q_PROPERTY(int lyricCharIndex READ lyricCharIndex NOTIFY currlyricChanged)
    Q_PROPERTY(float lyricCharProgress READ lyricCharProgress NOTIFY currlyricChanged)
    Q_PROPERTY(QVariantList lyricChars READ lyricChars NOTIFY currlyricChanged)
    Q_PROPERTY(int lyricCharCount READ lyricCharCount NOTIFY currlyricChanged)
    Q_PROPERTY(double downloadProgress READ downloadProgress NOTIFY downloadProgressChanged)
    Q_PROPERTY(bool isBuffering READ isBuffering NOTIFY isBufferingChanged)
    Q_PROPERTY(int volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(bool muted READ muted WRITE setMuted NOTIFY mutedChanged)
    Q_PROPERTY(double speed READ speed NOTIFY speedChanged)
    Q_PROPERTY(int playMode READ playMode WRITE setPlayMode NOTIFY playModeChanged)
    Q_PROPERTY(SleepTimer *sleepTimer READ sleepTimer CONSTANT)

public:
    enum playlist_type { Normal = 0, Together = 1 };
    Q_ENUM(playlist_type)

    explicit PlaylistManager(QObject *parent = nullptr);
    ~PlaylistManager() override;

    QString currentSonghash() const { return currentSong().songhash; }
    int currentIndex() const { return m_queue->current(); }
    QString currentTitle() const { return currentSong().title; }
    QString currentsingername() const { return currentSong().singername; }
    bool isPaused() const { return m_state->isPaused(); }
    QString union_cover() const { return currentSong().union_cover; }
    QString dominantColor() const { return m_dominantColor; }
    float percent() const { return m_percent; }
    QString percentstr() const { return m_percentstr; }
    QString duration() const { return m_duration; }
    QList<SongInfo> playlist() const { return m_queue->user(); }
    int playlistcount() const { return int(activeList().size()); }
    QString currlyric() const { return m_lyrics->currentLine(); }
    playlist_type type() const
    {
        return m_queue->mode() == PlayQueue::Together ? Together : Normal;
    }
    QList<SongInfo> togetherplaylist() const { return m_queue->room(); }
    QList<SongInfo> recentPlaylist() const { return m_queue->recent(); }
    QList<LyricLine> lyricLines() const { return m_lyrics->lines(); }
    qlonglong lyricsindex() const { return m_lyrics->lineIndex(); }
    int lyricCharIndex() const { return m_lyrics->charIndex(); }
    float lyricCharProgress() const { return m_lyrics->charProgress(); }
    QVariantList lyricChars() const { return m_lyrics->chars(); }
    int lyricCharCount() const { return m_lyrics->charCount(); }
    double downloadProgress() const { return m_streamer->progress(); }
    bool isBuffering() const { return m_streamer->isBuffering(); }
    int volume() const { return m_settings->volume(); }
    bool muted() const { return m_settings->muted(); }
    // The speed in effect: the listener's choice, 1.0 in together mode.
    double speed() const { return m_output->speed(); }
    int playMode() const { return m_settings->playMode(); }
    SleepTimer *sleepTimer() const { return m_sleep; }

    // 0 to 100, on a perceptual scale.
    Q_INVOKABLE void setVolume(int volume) { m_settings->setVolume(volume); }
    Q_INVOKABLE void setMuted(bool muted) { m_settings->setMuted(muted); }
    // One of 0.5, 0.75, 1.0, 1.25, 1.5 and 2.0; kept for the songs that
    // follow. Ignored in together mode, where the room's time rules.
    Q_INVOKABLE void setSpeed(double speed);
    // PlayOrder::Mode; the user's queue only (the room decides its order).
    Q_INVOKABLE void setPlayMode(int mode);
    Q_INVOKABLE void cyclePlayMode() { setPlayMode((playMode() + 1) % PlayOrder::modeCount); }

    // False when the song is already in the active list.
    Q_INVOKABLE bool addSong(const QString &title, const QString &songhash,
                             const QString &singername, const QString &union_cover,
                             const QString &album_name, const QString &duration);
    Q_INVOKABLE void addSongNext(const QString &title, const QString &songhash,
                                 const QString &singername, const QString &union_cover,
                                 const QString &album_name, const QString &duration);
    // The second argument is the song hash, whatever its name.
    Q_INVOKABLE void addandplay(const QString &title, const QString &url, const QString &singername,
                                const QString &union_cover, const QString &album_name,
                                const QString &duration);
    Q_INVOKABLE void removeSong(int index) { m_queue->remove(index); }
    Q_INVOKABLE void clearPlaylist() { m_queue->clear(); }
    Q_INVOKABLE void playSongbyindex(int index)
    {
        playIndex(index, LyricLookup::Entry::PlayByIndex);
    }
    Q_INVOKABLE void playSongbyhasg(const QString &songhash);
    Q_INVOKABLE void playNext();
    Q_INVOKABLE void playPrevious();
    Q_INVOKABLE void playstop();
    Q_INVOKABLE void setposistion(float positionvalue);
    // Seeks to a place in the current song, in milliseconds from its start.
    Q_INVOKABLE void seekTo(qint64 positionMs);
    Q_INVOKABLE void seekBy(qint64 offsetMs);
    Q_INVOKABLE void loadPlaylistFromCache();
    Q_INVOKABLE void restoreLastPlayback();

    // Used by the room client and the other playback paths.
    void loadSongPaused(int index);
    void setPlaylistType(int newType);
    void pauseOrResume(bool pause);
    void seekToFraction(double fraction);
    void setPendingSeekFraction(double fraction) { m_state->setPendingSeek(fraction); }
    // The room's queue and song.
    void setTogetherPlaylist(const QJsonArray &items);
    void playTogetherSongFromServer(const SongInfo &song);
    void clearLastTogetherHash() { m_state->setLastRoomSong(QString()); }

    void addToRecent(const SongInfo &song) { m_queue->addRecent(song); }
    void savePlaylistCache() { m_queue->save(); }

    // Made with the first song; the engine answers for it before that.
    QMediaPlayer *mediaPlayer() const { return m_engine->player(); }
    const PlayerEngine *playerEngine() const { return m_engine; }

protected:
    // Reached by the tests through a peer class.
    void handleMediaError(QMediaPlayer::Error error, const QString &errorString);
    int repairCount() const { return m_recovery.retryCount(); }
    // A download without any byte for this long counts as broken off.
    void setStallTimeout(int ms) { m_loader->setStallTimeout(ms); }
    qint64 bytesReceived() const { return m_streamer->bytesReceived(); }
    void updateDominantColor(const QString &cover) { m_cover->request(cover); }
    void setSleepClock(SleepTimer::Clock clock, int tickInterval)
    {
        m_sleep->setClock(std::move(clock), tickInterval);
    }

signals:
    void currentIndexChanged(int index);
    void playlistUpdated();
    void isPausedChanged();
    void currentSongChanged();
    void percentChanged();
    void durationChanged();
    void currlyricChanged();
    void playlist_typeChanged();
    void togetherplaylistUpdated();
    void recentPlaylistUpdated();
    void parlyricsuc();
    void dominantColorChanged();
    void downloadProgressChanged();
    void isBufferingChanged();
    void volumeChanged();
    void mutedChanged();
    void speedChanged();
    void playModeChanged();
    // A song could not be played; message says why, for the user.
    void playbackError(const QString &message);
    // A song's download completed its cache file at path.
    void cacheFileCompleted(const QString &path);
    // A song's download ended without completing its cache file at path.
    void cacheFileFailed(const QString &path);

private:
    const QList<SongInfo> &activeList() const { return m_queue->active(); }
    SongInfo currentSong() const { return m_queue->currentSong(); }
    bool hasCurrent() const { return m_queue->hasCurrent(); }
    static SongInfo makeSong(const QString &title, const QString &songhash,
                             const QString &singername, const QString &union_cover,
                             const QString &album_name, const QString &duration);
    void setPausedAndNotify(bool paused) { m_state->setPaused(paused); }
    bool playFromCache(const SongInfo &song, int index);
    void startPlayback(const SongInfo &song);
    void handlePosition(qint64 position);
    // The real time left of the current song, for the sleep timer.
    void followSongForSleep();
    void handleMediaStatus(QMediaPlayer::MediaStatus status);
    void playIndex(int index, LyricLookup::Entry entry);
    void repairAt(const SongInfo &song, qint64 position);
    // Playback failed on the current song's stored address: asks for a fresh
    // one once per chosen song and plays it (resume) or loads it paused.
    // False when that was done already or there is nothing to refresh.
    bool refreshAddress(bool resume);
    void giveUp();
    // Stops and forgets the loaded song, leaving no current song.
    void unloadSong();
    void onStreamStarted(const SongInfo &song, bool playing);
    // A local file the player rejected in Together mode, checked once it has
    // had time to finish growing.
    void checkDamagedCache(const QString &path, qint64 size);
    // The song ended by itself in the user's queue: the next one by the
    // play mode, unless the sleep timer or the mode stops here.
    void advanceAfterEnd();
    void syncOrder();

    QNetworkAccessManager m_network;
    PlayQueue *m_queue = nullptr;
    PlaybackState *m_state = nullptr;
    SongLoader *m_loader = nullptr;
    // Read here; only the loader drives them.
    const PlayerEngine *m_engine = nullptr;
    const CacheStreamer *m_streamer = nullptr;
    CoverColor *m_cover = nullptr;
    // Behind the lyric properties, which forward to it.
    LyricsController *m_lyrics = nullptr;
    TogetherPlayback *m_together = nullptr;
    PlaybackRecovery m_recovery;
    PlaybackSettings *m_settings = nullptr;
    PlayOrder m_order;
    SleepTimer *m_sleep = nullptr;
    PlaybackOutput *m_output = nullptr;

    float m_percent = 0;
    QString m_percentstr = QStringLiteral("00:00");
    QString m_duration = QStringLiteral("00:00");
    float m_restorePercent = -1.0f;
    QString m_dominantColor = QStringLiteral("#FF6B6B");
    int m_giveUpsInARow = 0;
    bool m_addressRefreshed = false;
};
