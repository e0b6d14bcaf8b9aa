/*
 * Builds the in-memory catalogue. open() first has CatalogueBuilder generate the files under a
 * directory if they are missing, then reads the JSON manifest and joins each DemoData song to its
 * manifest entry by hash to fill in duration, size, file paths and lyric text. It then derives the
 * featured playlists from the demo list, and each one gets a shuffled track list from pickSongs.
 * The lookups and searches only read m_songs and m_playlists. The pointers they return point into
 * those lists and are destroyed when open() runs again, because open() clears them.
 */
#include "catalogue.h"

#include "cataloguebuilder.h"
#include "demodata.h"
#include "prng.h"

#include <algorithm>
#include <cstdio>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace MusicService {

namespace {

// Returns an empty string when the file cannot be opened, so a missing lyric file leaves the song
// looking instrumental.
QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

bool Catalogue::open(const QString &dir, QString *error)
{
    // Progress lines from the builder go straight to stderr and are flushed at once, so they show
    // up while generation is still running.
    const auto log = [](const QString &line) {
        std::fprintf(stderr, "%s\n", line.toUtf8().constData());
        std::fflush(stderr);
    };
    if (!CatalogueBuilder::ensure(dir, log, error))
        return false;

    QFile file(dir + QLatin1Char('/') + QLatin1String(CatalogueBuilder::manifestName));
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the catalogue manifest in %1").arg(dir);
        return false;
    }
    QHash<QString, QJsonObject> manifest;
    // A manifest that is not valid JSON or lacks "songs" yields an empty array, and every song
    // lookup below then fails with the "lacks" error rather than a parse error.
    const QJsonArray list
        = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("songs")).toArray();
    // Keyed by the entry's "hash" field; if two entries share a hash, the later one wins.
    for (const QJsonValue &v : list)
        manifest.insert(v.toObject().value(QStringLiteral("hash")).toString(), v.toObject());

    // The three containers are rebuilt together, because the positions in m_songs are what
    // m_byHash, m_byLyricId and the playlist tracks store.
    m_songs.clear();
    m_byHash.clear();
    m_byLyricId.clear();
    for (const DemoData::Song &demo : DemoData::songs()) {
        CatalogueSong s;
        s.index = demo.index;
        s.hash = CatalogueBuilder::songHash(demo);
        // A missing hash comes back as an empty object, which is how an absent manifest entry is
        // detected.
        const QJsonObject entry = manifest.value(s.hash);
        if (entry.isEmpty()) {
            *error = QStringLiteral("the catalogue manifest lacks %1").arg(demo.title);
            return false;
        }
        s.title = demo.title;
        s.singers = demo.singers;
        s.album = demo.album;
        s.albumId = demo.albumId;
        s.durationMs = entry.value(QStringLiteral("duration_ms")).toInteger();
        s.fileSize = entry.value(QStringLiteral("size")).toInteger();
        s.filePath = CatalogueBuilder::audioPath(dir, s.hash);
        // The lyric file is read only when the manifest flags one; otherwise lyric stays empty and
        // the song counts as instrumental everywhere.
        if (entry.value(QStringLiteral("lyric")).toBool())
            s.lyric = readText(CatalogueBuilder::lyricPath(dir, s.hash));
        // Derived from the demo index, e.g. index 5 gives 41000000 + 185 = "41000185".
        s.lyricId = QString::number(41000000 + demo.index * 37);
        // Uppercase hex MD5 of the hash followed by "/lyric", so it is fixed for each hash; the
        // lyric endpoint compares it case-insensitively.
        s.accessKey = QString::fromLatin1(
            QCryptographicHash::hash((s.hash + QStringLiteral("/lyric")).toUtf8(),
                                     QCryptographicHash::Md5)
                .toHex()
                .toUpper());
        s.plays = demo.plays;
        // Stored before the append, so the value equals the song's position in m_songs.
        m_byHash.insert(s.hash, int(m_songs.size()));
        m_byLyricId.insert(s.lyricId, int(m_songs.size()));
        m_songs.append(s);
    }

    m_playlists.clear();
    for (const DemoData::Playlist &demo : DemoData::featuredPlaylists()) {
        CataloguePlaylist p;
        p.specialId = demo.specialId;
        // E.g. specialId 100 gives "collection_3_100_3_0", as 100 % 97 is 3.
        p.globalId
            = QStringLiteral("collection_3_%1_%2_0").arg(demo.specialId).arg(demo.specialId % 97);
        p.name = demo.name;
        p.intro = demo.intro;
        p.tags = demo.tags;
        p.playCount = demo.playCount;
        // Between 12 and 28 tracks, e.g. specialId 100 gives 12 + 15 = 27; pickSongs caps it at
        // the number of songs.
        const int count = 12 + demo.specialId % 17;
        p.tracks = pickSongs(quint64(demo.specialId), count);
        if (demo.calm) {
            // Quiet lists lead with the instrumental pieces.
            QList<int> calmFirst;
            for (int i = 0; i < m_songs.size(); ++i) {
                if (m_songs[i].lyric.isEmpty())
                    calmFirst.append(i);
            }
            for (int t : std::as_const(p.tracks)) {
                if (!calmFirst.contains(t))
                    calmFirst.append(t);
            }
            p.tracks = calmFirst.mid(0, count);
        }
        m_playlists.append(p);
    }
    return true;
}

const CatalogueSong *Catalogue::songByHash(const QString &hash) const
{
    // Uppercases the argument before lookup, whereas songByLyricId matches the id exactly.
    const auto it = m_byHash.constFind(hash.toUpper());
    return it == m_byHash.constEnd() ? nullptr : &m_songs[*it];
}

const CatalogueSong *Catalogue::songByLyricId(const QString &id) const
{
    const auto it = m_byLyricId.constFind(id);
    return it == m_byLyricId.constEnd() ? nullptr : &m_songs[*it];
}

QList<const CatalogueSong *> Catalogue::search(const QString &keyword) const
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Splitting on runs of whitespace and dropping empty parts means a blank keyword yields no
    // terms and an empty result.
    const QStringList terms = keyword.split(blanks, Qt::SkipEmptyParts);
    QList<const CatalogueSong *> titleHits, otherHits;
    if (terms.isEmpty())
        return titleHits;
    for (const CatalogueSong &s : m_songs) {
        const QString haystack
            = s.title + QLatin1Char('\n') + s.singerText() + QLatin1Char('\n') + s.album;
        // Every term must appear somewhere in the title, singers or album; a term cannot contain
        // whitespace, so the newline joins keep it from matching across two fields.
        const bool all = std::all_of(terms.begin(), terms.end(), [&](const QString &t) {
            return haystack.contains(t, Qt::CaseInsensitive);
        });
        if (!all)
            continue;
        // Only the first term decides the ordering: for "night rain", a song with "night" in its
        // title ranks before one that matches "night" only through its singer.
        if (s.title.contains(terms.first(), Qt::CaseInsensitive))
            titleHits.append(&s);
        else
            otherHits.append(&s);
    }
    return titleHits + otherHits;
}

QStringList Catalogue::suggestions(const QString &keyword, int max) const
{
    const QString k = keyword.trimmed();
    QStringList prefix, inner;
    if (k.isEmpty())
        return prefix;
    // Texts already taken are skipped, so a singer on many songs appears once; prefix matches come
    // before inner matches, each group in catalogue order.
    auto consider = [&](const QString &text) {
        if (prefix.contains(text) || inner.contains(text))
            return;
        if (text.startsWith(k, Qt::CaseInsensitive))
            prefix.append(text);
        else if (text.contains(k, Qt::CaseInsensitive))
            inner.append(text);
    };
    for (const CatalogueSong &s : m_songs) {
        consider(s.title);
        for (const QString &singer : s.singers)
            consider(singer);
    }
    // max caps the combined list, and fewer are returned when fewer matched.
    return (prefix + inner).mid(0, max);
}

QStringList Catalogue::albumSuggestions(const QString &keyword, int max) const
{
    const QString k = keyword.trimmed();
    QStringList out;
    if (k.isEmpty())
        return out;
    for (const CatalogueSong &s : m_songs) {
        // Album names are deduplicated and kept in first-seen order.
        if (s.album.contains(k, Qt::CaseInsensitive) && !out.contains(s.album))
            out.append(s.album);
    }
    return out.mid(0, max);
}

QList<const CatalogueSong *> Catalogue::topSongs() const
{
    QList<const CatalogueSong *> out;
    for (const CatalogueSong &s : m_songs)
        out.append(&s);
    // stable_sort keeps catalogue order among songs with equal plays, and only the top 30 are
    // returned.
    std::stable_sort(out.begin(), out.end(), [](const CatalogueSong *a, const CatalogueSong *b) {
        return a->plays > b->plays;
    });
    return out.mid(0, 30);
}

QList<const CataloguePlaylist *> Catalogue::featuredInCategory(const QString &categoryId) const
{
    QList<const CataloguePlaylist *> out;
    for (const CataloguePlaylist &p : m_playlists) {
        // Category "0" takes every playlist; otherwise a playlist qualifies when any of its tags
        // maps to the category through DemoData.
        if (categoryId == QLatin1String("0"))
            out.append(&p);
        else if (std::any_of(p.tags.begin(), p.tags.end(), [&](const QString &tag) {
                     return DemoData::categoryIdForTag(tag) == categoryId;
                 }))
            out.append(&p);
    }
    return out;
}

const CataloguePlaylist *Catalogue::featuredById(const QString &globalId) const
{
    for (const CataloguePlaylist &p : m_playlists) {
        if (p.globalId == globalId)
            return &p;
    }
    return nullptr;
}

QList<int> Catalogue::pickSongs(quint64 seed, int count) const
{
    QList<int> order;
    for (int i = 0; i < m_songs.size(); ++i)
        order.append(i);
    // Fisher-Yates shuffle over all positions that draws only from a Prng built from the seed, so
    // a given seed and song count give the same order on each call.
    Prng rng(seed * 7919 + 3);
    for (int i = int(order.size()) - 1; i > 0; --i)
        std::swap(order[i], order[rng.range(0, i)]);
    // A count larger than the catalogue returns every position.
    return order.mid(0, std::min(count, int(order.size())));
}

} // namespace MusicService
