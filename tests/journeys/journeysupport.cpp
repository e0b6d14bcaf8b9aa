/*
 * Picks songs for the journeys by querying the music service directly through
 * ProgramDriver::httpGet, and gathers driver steps that several journeys repeat. albumSongs builds
 * Song records from one search reply plus one lyric request per song, then sorts them so
 * songOfAtLeast can take the first that is long enough. searchAndPlay and searchAndQueue both go
 * through searchAndHover, which leaves the wanted result row hovered before a row button is
 * pressed. The waiting helpers poll player or list properties through the driver until a condition
 * holds or the timeout passes.
 */
#include "journeysupport.h"

#include <algorithm>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace Journey {

QList<Song> albumSongs(const QString &serviceBase)
{
    QList<Song> songs;
    // A missing key anywhere along data/info yields an empty array, so an unreachable service or
    // an unparsable reply gives an empty list rather than an error.
    const QJsonArray info
        = QJsonDocument::fromJson(
              ProgramDriver::httpGet(serviceBase
                                     + QStringLiteral("/search?keywords=%E9%9B%86&pagesize=100")))
              .object()
              .value(QLatin1String("data"))
              .toObject()
              .value(QLatin1String("info"))
              .toArray();
    for (const QJsonValue &value : info) {
        const QJsonObject o = value.toObject();
        // Missing fields become empty strings and 0 seconds; hasLyric is filled in from the lyric
        // request below.
        Song song { o.value(QLatin1String("hash")).toString(),
                    o.value(QLatin1String("songname")).toString(),
                    o.value(QLatin1String("singername")).toString(),
                    o.value(QLatin1String("duration")).toInt(), false };
        const QJsonObject lyric
            = QJsonDocument::fromJson(ProgramDriver::httpGet(serviceBase
                                                             + QStringLiteral("/search/lyric?hash=")
                                                             + song.hash))
                  .object();
        // A song has a lyric when the candidates array is non-empty; a failed lyric request also
        // reads as no lyric.
        song.hasLyric = !lyric.value(QLatin1String("candidates")).toArray().isEmpty();
        songs.append(song);
    }
    // The stable sort keeps the service's order among equal lengths, so two 90-second songs stay
    // as the search listed them and picks repeat from run to run.
    std::stable_sort(songs.begin(), songs.end(),
                     [](const Song &a, const Song &b) { return a.seconds < b.seconds; });
    return songs;
}

Song songOfAtLeast(const QList<Song> &songs, int seconds)
{
    for (const Song &song : songs) {
        // Relies on the shortest-first order: with lengths 60, 85 and 120 and seconds 80, the
        // 85-second song is returned.
        if (song.seconds >= seconds)
            return song;
    }
    // A default Song, whose empty hash tells callers that no song was long enough.
    return {};
}

QByteArray streamBytes(const QString &serviceBase, const QString &hash)
{
    return ProgramDriver::httpGet(serviceBase + QStringLiteral("/stream/") + hash
                                  + QStringLiteral(".mp3"));
}

namespace {

// Searches the title and hovers the result row with the song's hash.
bool searchAndHover(ProgramDriver &d, const Song &song)
{
    // Clicking gives the field focus, clearing it makes the typing start from an empty field, and
    // waiting for resultKeyword to show the title makes sure the result page belongs to this
    // search.
    if (!d.click(QStringLiteral("searchField"))
        || !d.set(QStringLiteral("searchField"), QStringLiteral("text"), QString())
        || !d.type(QStringLiteral("searchField"), song.title, true)
        || !d.waitFor(QStringLiteral("resultKeyword"), QStringLiteral("text"), song.title))
        return false;
    // Matching by hash rather than title means a row with the same title but another hash is not
    // picked; indexWhere also waits for the list to create the row.
    const int row
        = d.indexWhere(QStringLiteral("resultRow"), QStringLiteral("songhash"), song.hash);
    return row >= 0 && d.hover(QStringLiteral("resultRow"), row);
}

} // namespace

bool searchAndPlay(ProgramDriver &d, const Song &song)
{
    // Success means the player's current hash became this song's, not only that the click was
    // delivered.
    return searchAndHover(d, song) && d.waitShown(QStringLiteral("playNowButton"))
        && d.click(QStringLiteral("playNowButton"))
        && d.waitFor(player, QStringLiteral("currentSonghash"), song.hash);
}

bool searchAndQueue(ProgramDriver &d, const Song &song)
{
    // Read before the search, so the wait below for before + 1 shows that this press added one
    // entry.
    const int before = d.value(player, QStringLiteral("playlistcount")).toInt();
    return searchAndHover(d, song) && d.waitShown(QStringLiteral("addToQueueButton"))
        && d.click(QStringLiteral("addToQueueButton"))
        && d.waitFor(player, QStringLiteral("playlistcount"), before + 1);
}

void scrollToEnd(ProgramDriver &d, const QString &list)
{
    const QJsonObject view = d.get(list,
                                   { QStringLiteral("contentHeight"), QStringLiteral("height"),
                                     QStringLiteral("originY") })
                                 .value(QLatin1String("props"))
                                 .toObject();
    // The largest scroll position: for originY 0, contentHeight 2000 and height 600, end is 1400.
    const double end = view.value(QLatin1String("originY")).toDouble()
        + view.value(QLatin1String("contentHeight")).toDouble()
        - view.value(QLatin1String("height")).toDouble();
    // Setting end - 1 first makes the final set a real change, so the view sees a move even when
    // it already sat at its end.
    d.set(list, QStringLiteral("contentY"), end - 1);
    d.set(list, QStringLiteral("contentY"), end);
}

bool loadMoreRows(ProgramDriver &d, const QString &list, int count, int timeoutMs)
{
    return d.waitFor(
        list, QStringLiteral("count"),
        [&](const QJsonValue &v) {
            // The predicate also acts: each poll that still sees count rows or fewer scrolls to
            // the end again, so more rows can be requested until they arrive or timeoutMs passes.
            if (v.toInt() > count)
                return true;
            scrollToEnd(d, list);
            return false;
        },
        timeoutMs);
}

bool waitPlaying(ProgramDriver &d, int timeoutMs)
{
    if (!d.waitFor(player, QStringLiteral("isPaused"), false, timeoutMs))
        return false;
    // Waiting for percent to exceed the value read once unpaused proves the position really
    // advances, not only that the pause flag dropped.
    const double at = d.value(player, QStringLiteral("percent")).toDouble();
    return d.waitFor(
        player, QStringLiteral("percent"), [at](const QJsonValue &v) { return v.toDouble() > at; },
        timeoutMs);
}

} // namespace Journey
