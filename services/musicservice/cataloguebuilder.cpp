/*
 * Builds the demo catalogue on disk. For each song in DemoData it derives a deterministic spec,
 * composes and renders it, and writes MP3 audio plus, unless the song is instrumental, a KRC lyric
 * file, both named by a hash of the song. ensure checks the manifest, takes a lock file and calls
 * generate only while the folder is still incomplete. generate spreads makeSong over up to four
 * threads and writes the manifest last, so a manifest with matching file sizes is what isComplete
 * accepts as finished. Files go through QSaveFile, so a target is only ever replaced by a fully
 * written file.
 */
#include "cataloguebuilder.h"

#include "audiorenderer.h"
#include "krcwriter.h"
#include "melodycomposer.h"
#include "mp3encoder.h"
#include "prng.h"

#include <atomic>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSaveFile>
#include <QThread>
#include <thread>
#include <vector>

namespace MusicService {

namespace {

// Outcome of one makeSong call: ok stays false until every step has succeeded, and error holds the
// reason otherwise.
struct Result
{
    bool ok = false;
    QString error;
    qint64 durationMs = 0;
    qint64 size = 0;
    bool lyric = false;
    double bpm = 0;
};

// QSaveFile writes to a temporary file and commit renames it over path. A failed or short write,
// where write returns fewer bytes than data.size(), leaves any earlier file in place and reports
// the Qt error text.
bool writeFile(const QString &path, const QByteArray &data, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// Runs the whole pipeline for one song. generate's workers call it concurrently, and each call
// touches only this song's two files.
Result makeSong(const QString &dir, const DemoData::Song &song)
{
    Result r;
    const QString hash = CatalogueBuilder::songHash(song);
    const SongSpec spec = CatalogueBuilder::specFor(song);
    const Score score = MelodyComposer::compose(spec);
    const std::vector<std::int16_t> pcm = AudioRenderer::render(score, spec.seed);
    const QByteArray mp3 = Mp3Encoder::encode(pcm, AudioRenderer::sampleRate);
    // An empty encoder result counts as failure before anything is written for this song.
    if (mp3.isEmpty()) {
        r.error = QStringLiteral("MP3 encoding failed for %1").arg(song.title);
        return r;
    }
    if (!writeFile(CatalogueBuilder::audioPath(dir, hash), mp3, &r.error))
        return r;
    const QString lyricFile = CatalogueBuilder::lyricPath(dir, hash);
    if (!song.instrumental) {
        const KrcWriter::Meta meta { song.title, song.singers.join(QStringLiteral("、")),
                                     song.album, hash };
        if (!writeFile(lyricFile, KrcWriter::write(score, meta).toUtf8(), &r.error))
            return r;
        r.lyric = true;
    } else {
        // For an instrumental, a lyric file left under the same hash by an earlier catalogue is
        // deleted, so lyric files exist only where the manifest says so.
        QFile::remove(lyricFile);
    }
    // Multiplying before dividing keeps millisecond precision in integer math; the result rounds
    // down.
    r.durationMs = qint64(pcm.size()) * 1000 / AudioRenderer::sampleRate;
    r.size = mp3.size();
    r.bpm = score.bpm;
    r.ok = true;
    return r;
}

} // namespace

// The key combines the 1-based index and the title, so changing either renames the song's files.
// The MD5 digest is returned as 32 upper-case hex characters.
QString CatalogueBuilder::songHash(const DemoData::Song &song)
{
    const QByteArray key
        = QStringLiteral("mirelo-demo-song/%1/%2").arg(song.index).arg(song.title).toUtf8();
    return QString::fromLatin1(
        QCryptographicHash::hash(key, QCryptographicHash::Md5).toHex().toUpper());
}

SongSpec CatalogueBuilder::specFor(const DemoData::Song &song)
{
    SongSpec spec;
    // The seed depends only on the index, so a song always gets the same melody and lines; index 1
    // gives 1 * 1000003 + 17 = 1000020.
    spec.seed = quint64(song.index) * 1000003ULL + 17;
    spec.targetSeconds = song.seconds;
    spec.instrumental = song.instrumental;
    spec.duet = song.duet;
    spec.rap = song.rap;

    Prng rng(spec.seed);
    const QStringList &pool = DemoData::lyricPool();
    const QStringList &tails = DemoData::chorusTails();
    QList<int> used;
    // Picks a pool line not yet used in this song. On a collision it walks forward and wraps: in a
    // 72-line pool a used 71 moves on to 0, then 1, until it finds a free index.
    auto draw = [&]() {
        int i = rng.range(0, int(pool.size()) - 1);
        while (used.contains(i))
            i = (i + 1) % int(pool.size());
        used.append(i);
        return pool[i];
    };
    // The first chorus line is the title plus a random ending. Three drawn lines follow, then
    // twelve verses, so each song uses 15 distinct pool lines.
    spec.chorus.append(song.title + tails[rng.range(0, int(tails.size()) - 1)]);
    for (int i = 0; i < 3; ++i)
        spec.chorus.append(draw());
    for (int i = 0; i < 12; ++i)
        spec.verses.append(draw());
    return spec;
}

QString CatalogueBuilder::audioPath(const QString &dir, const QString &hash)
{
    return dir + QStringLiteral("/songs/") + hash + QStringLiteral(".mp3");
}

QString CatalogueBuilder::lyricPath(const QString &dir, const QString &hash)
{
    return dir + QStringLiteral("/lyrics/") + hash + QStringLiteral(".krc");
}

// Returns false when the manifest is missing, unreadable or not a JSON object, because the
// resulting empty object yields format 0, which differs from formatVersion.
bool CatalogueBuilder::isComplete(const QString &dir)
{
    QFile file(dir + QLatin1Char('/') + QLatin1String(manifestName));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    if (root.value(QStringLiteral("format")).toInt() != formatVersion)
        return false;
    const QJsonArray songs = root.value(QStringLiteral("songs")).toArray();
    // A changed song list in DemoData makes an existing catalogue count as incomplete.
    if (songs.size() != DemoData::songs().size())
        return false;
    for (const QJsonValue &v : songs) {
        const QJsonObject s = v.toObject();
        const QString hash = s.value(QStringLiteral("hash")).toString();
        // A missing audio file reports size 0, so it fails unless the manifest recorded 0; any
        // other size mismatch also fails.
        if (QFileInfo(audioPath(dir, hash)).size() != s.value(QStringLiteral("size")).toInteger())
            return false;
        // Lyric files are checked only for songs whose entry says they have one.
        if (s.value(QStringLiteral("lyric")).toBool() && !QFileInfo::exists(lyricPath(dir, hash)))
            return false;
    }
    return true;
}

bool CatalogueBuilder::ensure(const QString &dir, const Log &log, QString *error)
{
    if (!QDir().mkpath(dir)) {
        *error = QStringLiteral("cannot create %1").arg(dir);
        return false;
    }
    // Checked before locking so that an existing catalogue costs no lock wait.
    if (isComplete(dir))
        return true;
    QLockFile lock(dir + QStringLiteral("/generate.lock"));
    lock.setStaleLockTime(0); // only a dead owner makes the lock stale
    // Waits up to 15 * 60 * 1000 = 900000 ms for another holder. The lock is released when lock
    // goes out of scope after generate returns.
    if (!lock.tryLock(15 * 60 * 1000)) {
        *error = QStringLiteral("cannot lock %1 for generation").arg(dir);
        return false;
    }
    if (isComplete(dir)) // another service finished it while we waited
        return true;
    return generate(dir, log, error);
}

bool CatalogueBuilder::generate(const QString &dir, const Log &log, QString *error)
{
    // Removing the manifest first means an interrupted run leaves the folder incomplete, because a
    // new manifest is written only after every song succeeds.
    QFile::remove(dir + QLatin1Char('/') + QLatin1String(manifestName));
    if (!QDir().mkpath(dir + QStringLiteral("/songs"))
        || !QDir().mkpath(dir + QStringLiteral("/lyrics"))) {
        *error = QStringLiteral("cannot create folders in %1").arg(dir);
        return false;
    }
    const QList<DemoData::Song> &songs = DemoData::songs();
    log(QStringLiteral("Generating the demo catalogue in %1 (%2 songs)...")
            .arg(dir)
            .arg(songs.size()));
    QElapsedTimer timer;
    timer.start();

    // Each slot is filled by exactly one worker, indexed by song position, and is read only after
    // all threads are joined.
    std::vector<Result> results(std::size_t(songs.size()));
    // Shared counter: each next++ hands out one position of order, so every song is made exactly
    // once across the threads.
    std::atomic<int> next { 0 };
    // Longest songs first so the workers finish together.
    QList<int> order;
    for (int i = 0; i < songs.size(); ++i)
        order.append(i);
    // Sorted by target length, longest first; for example, a 263 s song is handed out before a 28
    // s one.
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return songs[a].seconds > songs[b].seconds; });
    auto worker = [&]() {
        for (int k = next++; k < order.size(); k = next++)
            results[std::size_t(order[k])] = makeSong(dir, songs[order[k]]);
    };
    // The count includes the calling thread, which runs worker itself. For example, 8 ideal
    // threads are clamped to 4, so 3 are spawned.
    const int threads = std::clamp(QThread::idealThreadCount(), 1, 4);
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(worker);
    worker();
    for (std::thread &t : pool)
        t.join();

    QJsonArray list;
    qint64 totalBytes = 0, totalMs = 0;
    for (int i = 0; i < songs.size(); ++i) {
        const Result &r = results[std::size_t(i)];
        // The first failed song in catalogue order supplies the error, and no manifest is written,
        // so the next ensure generates again.
        if (!r.ok) {
            *error = r.error;
            return false;
        }
        totalBytes += r.size;
        totalMs += r.durationMs;
        // Entries follow the songs() order, whichever thread finished first.
        list.append(QJsonObject { { QStringLiteral("hash"), songHash(songs[i]) },
                                  { QStringLiteral("title"), songs[i].title },
                                  { QStringLiteral("duration_ms"), r.durationMs },
                                  { QStringLiteral("size"), r.size },
                                  { QStringLiteral("lyric"), r.lyric },
                                  { QStringLiteral("bpm"), r.bpm } });
    }
    const QJsonObject manifest { { QStringLiteral("format"), formatVersion },
                                 { QStringLiteral("songs"), list } };
    if (!writeFile(dir + QLatin1Char('/') + QLatin1String(manifestName),
                   QJsonDocument(manifest).toJson(QJsonDocument::Indented), error))
        return false;
    // Minutes are whole (integer division by 60000), and megabytes use 10^6 bytes with one
    // decimal.
    log(QStringLiteral("Demo catalogue ready: %1 songs, %2 min of audio, %3 MB, in %4 s")
            .arg(songs.size())
            .arg(totalMs / 60000)
            .arg(double(totalBytes) / 1e6, 0, 'f', 1)
            .arg(double(timer.elapsed()) / 1000.0, 0, 'f', 1));
    return true;
}

} // namespace MusicService
