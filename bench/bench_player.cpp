// The player's position handler, run at the media player's update rate:
// progress text, buffering checks and the lyric step.
#include "lyrics/lyriccache.h"
#include "player/audiocache.h"
#include "player/playlistmanager.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMediaPlayer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Constant-rate MP3 of silent frames (MPEG-1 layer III, 128 kbit/s, 44.1 kHz).
QByteArray silentMp3(int seconds)
{
    const QByteArray header("\xFF\xFB\x90\x00", 4);
    // Each frame is the 4 header bytes followed by zeros up to 417 bytes.
    QByteArray frame = header + QByteArray(417 - header.size(), '\0');
    QByteArray mp3;
    // A layer III frame holds 1152 samples, so 300 s at 44100 Hz gives 300 * 44100 / 1152 = 11484
    // frames after truncation.
    const int frames = seconds * 44100 / 1152;
    for (int i = 0; i < frames; ++i)
        mp3 += frame;
    return mp3;
}

// 200 lines of 6 to 10 timed words.
QString songKrc(int lineCount)
{
    QString krc = QStringLiteral("[ti:歌名]\n[ar:歌手]\n");
    qint64 start = 1000;
    for (int i = 0; i < lineCount; ++i) {
        const int words = 6 + i % 5;
        krc += QStringLiteral("[%1,%2]").arg(start).arg(words * 300);
        for (int w = 0; w < words; ++w)
            krc += QStringLiteral("<%1,300,0>字%2").arg(w * 300).arg(w);
        krc += QStringLiteral("\r\n");
        start += words * 300 + 200;
    }
    return krc;
}

PlaylistManager *loadedPlayer()
{
    // Both statics make the setup run once per process. Every repetition of the benchmark gets the
    // same player, and the folder lives until exit.
    static QTemporaryDir cache;
    static PlaylistManager *player = nullptr;
    if (player)
        return player;
    // The cache folder is chosen before the audio file and lyric are written and before the player
    // exists.
    qputenv("MIRELO_CACHE_DIR", cache.path().toUtf8());
    SongInfo song;
    song.title = QStringLiteral("基准");
    song.songhash = QStringLiteral("benchhash");
    song.singername = QStringLiteral("歌手");
    AudioCache::ensureDirectory();
    QFile file(AudioCache::filePath(song));
    // When the file cannot be written, the duration stays 0 and the benchmark skips with an error.
    if (file.open(QIODevice::WriteOnly))
        file.write(silentMp3(300));
    file.close();
    LyricCache::save(song.songhash, songKrc(200));

    player = new PlaylistManager;
    player->addSong(song.title, song.songhash, song.singername, QString(), QString(), QString());
    player->loadSongPaused(0);
    QElapsedTimer clock;
    clock.start();
    // Events are pumped in slices of up to 50 ms until the media player knows the song's length,
    // for at most 10 s.
    while (player->mediaPlayer()->duration() <= 0 && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents();
    return player;
}

void BM_PositionHandler(benchmark::State &state)
{
    PlaylistManager *player = loadedPlayer();
    const qint64 length = player->mediaPlayer()->duration();
    if (length <= 0 || player->lyricLines().isEmpty()) {
        state.SkipWithError("song or lyric not loaded");
        return;
    }
    // The media player's position signal is what drives the lyrics while playing.
    QMediaPlayer *media = player->mediaPlayer();
    qint64 position = 0;
    for (auto _ : state) {
        // Emitting the signal by hand drives the handler with chosen positions instead of real
        // playback.
        emit media->positionChanged(position);
        // Positions step by 50 ms, as the player reports them, and wrap at the song's length, so
        // the handler also meets the jump back to 0.
        position = (position + 50) % length;
    }
    state.counters["lines"] = double(player->lyricLines().size());
}
BENCHMARK(BM_PositionHandler)->Unit(benchmark::kNanosecond);

} // namespace

int main(int argc, char **argv)
{
    // The backend is chosen before the application and any media player are created.
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QGuiApplication app(argc, argv);
    // Debug output of every mirelo category is off so that logging is not timed with the handler.
    QLoggingCategory::setFilterRules(QStringLiteral("mirelo.*.debug=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
