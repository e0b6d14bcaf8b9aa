/*
 * Loads the home page's three lists, each through its own HttpGetRequester, so a request for one
 * list never cancels another. The fetch methods build service addresses and hand them to their
 * requester; its dataReceived reaches an on...Data slot, which parses the body with the matching
 * static function, stores the list and notifies. Only dataReceived is connected, so a failed or
 * timed-out request leaves the list as it was.
 */
#include "recommendation.h"

#include "core/logging.h"
#include "core/servicereply.h"
#include "core/servicerequest.h"
#include "httpgetrequester.h"
#include "songmaps.h"

#include <optional>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>

namespace {

// Fully encoded, since fetchData parses the text back into a QUrl.
QString serviceAddress(const QString &path, const ServiceRequest::QueryItems &query = {})
{
    return ServiceRequest::endpoint(path, query).toString(QUrl::FullyEncoded);
}

// Parses a reply body; logs and gives nothing when it is not a JSON object.
std::optional<QJsonObject> rootObject(const QByteArray &data, const char *what)
{
    const ServiceReply result = ServiceReply::parseObject(data);
    if (!result.isOk()) {
        qCWarning(lcCatalogue).noquote() << what << result.errorText();
        return std::nullopt;
    }
    return result.object();
}

// Non-object elements become empty objects, so each still yields a map of empty fields; the result
// keeps the array's length and order.
QVariantList mapped(const QJsonArray &array, QVariantMap (*convert)(const QJsonObject &))
{
    QVariantList list;
    list.reserve(array.size());
    for (const QJsonValue &value : array)
        list.append(convert(value.toObject()));
    return list;
}

} // namespace

// Each requester is a child of this object and uses the 10000 ms requestTimeout.
Recommendation::Recommendation(QObject *parent)
    : QObject(parent)
    , m_topSongsRequester(new HttpGetRequester(requestTimeout, this))
    , m_playlistsRequester(new HttpGetRequester(requestTimeout, this))
    , m_tracksRequester(new HttpGetRequester(requestTimeout, this))
{
    connect(m_topSongsRequester, &HttpGetRequester::dataReceived, this,
            &Recommendation::onTopSongsData);
    connect(m_playlistsRequester, &HttpGetRequester::dataReceived, this,
            &Recommendation::onTopPlaylistsData);
    connect(m_tracksRequester, &HttpGetRequester::dataReceived, this,
            &Recommendation::onPlaylistTracksData);
}

// Seven category ids; refreshTopPlaylists draws one at random each time.
QStringList Recommendation::refreshCategories()
{
    return { QStringLiteral("0"),  QStringLiteral("587"), QStringLiteral("583"),
             QStringLiteral("20"), QStringLiteral("577"), QStringLiteral("12"),
             QStringLiteral("35") };
}

void Recommendation::fetchTopSongs()
{
    m_topSongsRequester->fetchData(serviceAddress(QStringLiteral("/top/song")));
}

void Recommendation::fetchTopPlaylists()
{
    const ServiceRequest::QueryItems query { { QStringLiteral("pagesize"), QStringLiteral("6") } };
    // Shares the requester with refreshTopPlaylists, so whichever call came last supplies the
    // list.
    m_playlistsRequester->fetchData(serviceAddress(QStringLiteral("/top/playlist"), query));
}

void Recommendation::refreshTopPlaylists()
{
    const QStringList categories = refreshCategories();
    // bounded(7) gives 0 to 6, a valid index into the seven ids; a draw of 1, for example, picks
    // "587".
    const QString category = categories.at(static_cast<int>(
        QRandomGenerator::global()->bounded(static_cast<quint32>(categories.size()))));
    const ServiceRequest::QueryItems query { { QStringLiteral("pagesize"), QStringLiteral("6") },
                                             { QStringLiteral("category_id"), category } };
    m_playlistsRequester->fetchData(serviceAddress(QStringLiteral("/top/playlist"), query));
    qCDebug(lcCatalogue).noquote() << "刷新歌单，分类 ID:" << category;
}

void Recommendation::fetchPlaylistTracks(const QString &globalCollectionId)
{
    const ServiceRequest::QueryItems query { { QStringLiteral("id"), globalCollectionId },
                                             { QStringLiteral("pagesize"), QStringLiteral("50") } };
    // Asks for one page of up to 50 tracks.
    m_tracksRequester->fetchData(serviceAddress(QStringLiteral("/playlist/track/all"), query));
}

std::optional<QVariantList> Recommendation::topSongs(const QByteArray &body)
{
    const auto root = rootObject(body, "Top songs JSON parse error:");
    if (!root)
        return std::nullopt;
    // A missing or non-array "data" gives an empty list, not nothing, so the stored list is
    // cleared.
    return mapped(root->value(QLatin1String("data")).toArray(), SongMaps::fromTopSong);
}

std::optional<QVariantList> Recommendation::topPlaylists(const QByteArray &body)
{
    const auto root = rootObject(body, "Top playlists JSON parse error:");
    if (!root)
        return std::nullopt;
    // The playlists sit under data.special_list; a missing level at any depth yields an empty
    // list.
    const QJsonArray list = root->value(QLatin1String("data"))
                                .toObject()
                                .value(QLatin1String("special_list"))
                                .toArray();
    return mapped(list, SongMaps::fromFeaturedPlaylist);
}

std::optional<QVariantList> Recommendation::playlistTracks(const QByteArray &body)
{
    const auto root = rootObject(body, "Playlist tracks JSON parse error:");
    if (!root)
        return std::nullopt;
    // Tracks come from data.songs; like the other parsers this fails only when the body itself is
    // not an object.
    const QJsonArray songs
        = root->value(QLatin1String("data")).toObject().value(QLatin1String("songs")).toArray();
    return mapped(songs, SongMaps::fromPlaylistTrack);
}

// A nullopt result has already logged the parse error; the old list stays and no signal fires.
void Recommendation::onTopSongsData(const QByteArray &data)
{
    std::optional<QVariantList> songs = topSongs(data);
    if (!songs)
        return;
    m_topSongs = std::move(*songs);
    emit topSongsChanged();
    qCDebug(lcCatalogue).noquote() << "热门推荐加载完成，共" << m_topSongs.size() << "首";
}

void Recommendation::onTopPlaylistsData(const QByteArray &data)
{
    std::optional<QVariantList> playlists = topPlaylists(data);
    if (!playlists)
        return;
    m_topPlaylists = std::move(*playlists);
    emit topPlaylistsChanged();
    qCDebug(lcCatalogue).noquote() << "精选歌单加载完成，共" << m_topPlaylists.size() << "个";
}

void Recommendation::onPlaylistTracksData(const QByteArray &data)
{
    std::optional<QVariantList> tracks = playlistTracks(data);
    if (!tracks)
        return;
    m_playlistTracks = std::move(*tracks);
    emit playlistTracksChanged();
    qCDebug(lcCatalogue).noquote() << "歌单曲目加载完成，共" << m_playlistTracks.size() << "首";
}
