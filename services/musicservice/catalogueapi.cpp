/*
 * Turns Catalogue data into JSON replies for the catalogue endpoints. Each public handler
 * validates its request parameters and returns a missing() or invalid() reply early, then queries
 * the Catalogue. It shapes songs and playlists through the private item builders, which embed
 * addresses that coverUrl, playlistCoverUrl and streamUrl build from m_base. Paged handlers read
 * page and size with Paging::read and serve paging.slice of the full result while reporting the
 * full total. The song address and lyric replies build their JSON envelope directly with status
 * and error code fields instead of going through ok(). The lyric ids and access keys that
 * lyricSearch hands out are what lyric later checks.
 */
#include "catalogueapi.h"

#include "apireplies.h"
#include "demodata.h"
#include "paging.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRegularExpression>
#include <QtEndian>

namespace MusicService {

using namespace ApiReplies;

namespace {

// Singers joined by the catalogue separator, then " - " and the title.
QString fileName(const CatalogueSong &s)
{
    return s.singerText() + QStringLiteral(" - ") + s.title;
}

// A stable number for a name (singer ids).
int stableId(const QString &text)
{
    // Reads the first four digest bytes as a big-endian number and folds it into 100000..999999,
    // so each name maps to the same six-digit id every time and in every reply.
    const QByteArray d = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5);
    return 100000 + int(qFromBigEndian<quint32>(d.constData()) % 900000);
}

QJsonObject coverParam(const QString &url)
{
    return QJsonObject { { QStringLiteral("union_cover"), url } };
}

// "[mm:ss.xx]text" lines made from the KRC lines.
QString lrcFromKrc(const QString &krc)
{
    // A KRC line is "[start,duration]text" with per-word "<a,b,c>" tags inside the text. Only the
    // start time and the text with its tags removed are kept, and lines that do not match are
    // dropped.
    static const QRegularExpression line(QStringLiteral("^\\[(\\d+),(\\d+)\\](.*)$"));
    static const QRegularExpression word(QStringLiteral("<\\d+,\\d+,\\d+>"));
    QString out;
    for (const QString &raw : krc.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = line.match(raw.trimmed());
        if (!m.hasMatch())
            continue;
        const qint64 ms = m.captured(1).toLongLong();
        QString text = m.captured(3);
        text.remove(word);
        // E.g. a start of 83456 ms gives minutes 1, seconds 23 and hundredths 45, written
        // "[01:23.45]"; each line ends in CRLF.
        out += QStringLiteral("[%1:%2.%3]%4\r\n")
                   .arg(ms / 60000, 2, 10, QLatin1Char('0'))
                   .arg((ms / 1000) % 60, 2, 10, QLatin1Char('0'))
                   .arg((ms % 1000) / 10, 2, 10, QLatin1Char('0'))
                   .arg(text);
    }
    return out;
}

} // namespace

QString CatalogueApi::coverUrl(const CatalogueSong &song) const
{
    // The "{size}" part is left literally in the address.
    return m_base + QStringLiteral("/image/song/") + song.hash + QStringLiteral("/{size}.jpg");
}

QString CatalogueApi::playlistCoverUrl(const QString &globalId) const
{
    return m_base + QStringLiteral("/image/playlist/") + globalId + QStringLiteral("/{size}.jpg");
}

QString CatalogueApi::streamUrl(const CatalogueSong &song) const
{
    return m_base + QStringLiteral("/stream/") + song.hash + QStringLiteral(".mp3");
}

QJsonObject CatalogueApi::searchItem(const CatalogueSong &s) const
{
    // duration is in whole seconds here (215499 ms gives 215), while topSongItem and trackItem
    // send milliseconds.
    return QJsonObject {
        { QStringLiteral("hash"), s.hash },
        { QStringLiteral("songname"), s.title },
        { QStringLiteral("singername"), s.singerText() },
        { QStringLiteral("album_name"), s.album },
        { QStringLiteral("album_id"), QString::number(s.albumId) },
        { QStringLiteral("duration"), s.durationMs / 1000 },
        { QStringLiteral("filename"), fileName(s) },
        { QStringLiteral("filesize"), s.fileSize },
        { QStringLiteral("bitrate"), 128 },
        { QStringLiteral("extname"), QStringLiteral("mp3") },
        { QStringLiteral("audio_id"), 70000000 + s.index },
        { QStringLiteral("trans_param"), coverParam(coverUrl(s)) },
    };
}

QJsonObject CatalogueApi::topSongItem(const CatalogueSong &s, int rank) const
{
    // Each singer gets an id from stableId, sent as a string here but as a number in trackItem.
    QJsonArray authors;
    for (const QString &singer : s.singers) {
        authors.append(
            QJsonObject { { QStringLiteral("author_name"), singer },
                          { QStringLiteral("author_id"), QString::number(stableId(singer)) } });
    }
    return QJsonObject {
        { QStringLiteral("hash"), s.hash },
        { QStringLiteral("songname"), s.title },
        { QStringLiteral("album_name"), s.album },
        { QStringLiteral("album_id"), QString::number(s.albumId) },
        { QStringLiteral("authors"), authors },
        { QStringLiteral("filename"), fileName(s) },
        { QStringLiteral("timelength_128"), s.durationMs },
        { QStringLiteral("filesize_128"), s.fileSize },
        { QStringLiteral("audio_id"), 70000000 + s.index },
        { QStringLiteral("rank"), rank },
        { QStringLiteral("trans_param"), coverParam(coverUrl(s)) },
    };
}

QJsonObject CatalogueApi::trackItem(const CatalogueSong &s) const
{
    QJsonArray singers;
    for (const QString &singer : s.singers) {
        singers.append(QJsonObject { { QStringLiteral("name"), singer },
                                     { QStringLiteral("id"), stableId(singer) } });
    }
    return QJsonObject {
        { QStringLiteral("hash"), s.hash },
        { QStringLiteral("name"), fileName(s) },
        { QStringLiteral("timelen"), s.durationMs },
        { QStringLiteral("size"), s.fileSize },
        { QStringLiteral("bitrate"), 128 },
        { QStringLiteral("audio_id"), 70000000 + s.index },
        { QStringLiteral("cover"), coverUrl(s) },
        { QStringLiteral("singerinfo"), singers },
        { QStringLiteral("albuminfo"),
          QJsonObject { { QStringLiteral("name"), s.album },
                        { QStringLiteral("id"), s.albumId } } },
        { QStringLiteral("trans_param"), coverParam(coverUrl(s)) },
    };
}

QJsonObject CatalogueApi::playlistItem(const CataloguePlaylist &p) const
{
    QJsonArray tags;
    // Tag ids come from DemoData in the same order as the playlist's tags.
    for (const QString &tag : p.tags) {
        tags.append(QJsonObject { { QStringLiteral("tag_name"), tag },
                                  { QStringLiteral("tag_id"), DemoData::tagIdForTag(tag) } });
    }
    // songcount is the size of the whole track list. The day in publishtime is specialId % 28 + 1,
    // so it always falls in 1..28; specialId 100 gives day 17.
    return QJsonObject {
        { QStringLiteral("specialid"), p.specialId },
        { QStringLiteral("specialname"), p.name },
        { QStringLiteral("global_collection_id"), p.globalId },
        { QStringLiteral("imgurl"), playlistCoverUrl(p.globalId) },
        { QStringLiteral("intro"), p.intro },
        { QStringLiteral("play_count"), p.playCount },
        { QStringLiteral("songcount"), int(p.tracks.size()) },
        { QStringLiteral("nickname"), QStringLiteral("Mirelo 编辑部") },
        { QStringLiteral("publishtime"),
          QStringLiteral("2024-05-%1 10:00:00")
              .arg(p.specialId % 28 + 1, 2, 10, QLatin1Char('0')) },
        { QStringLiteral("tags"), tags },
    };
}

HttpReply CatalogueApi::hotSearch(const ApiRequest &) const
{
    QJsonArray keywords;
    for (const QString &k : DemoData::hotKeywords()) {
        keywords.append(QJsonObject { { QStringLiteral("keyword"), k },
                                      { QStringLiteral("reason"), QString() },
                                      { QStringLiteral("type"), 0 } });
    }
    const QJsonObject group { { QStringLiteral("name"), QStringLiteral("热门搜索") },
                              { QStringLiteral("keywords"), keywords } };
    // The timestamp is the current time in seconds, so this reply changes between calls even
    // though the keywords do not.
    return ok(QJsonObject { { QStringLiteral("timestamp"), QDateTime::currentSecsSinceEpoch() },
                            { QStringLiteral("list"), QJsonArray { group } } });
}

HttpReply CatalogueApi::suggest(const ApiRequest &request) const
{
    const QString keyword = request.param(QStringLiteral("keywords"));
    // A keyword of only blanks is refused as missing, unlike search, which checks only for an
    // empty string.
    if (keyword.trimmed().isEmpty())
        return missing(QStringLiteral("keywords"));
    auto records = [](const QStringList &texts) {
        QJsonArray out;
        // Hot counts down by 1000 from 1000 times the list size, so three hints get 3000, 2000 and
        // 1000 and keep the catalogue's ranking order.
        int hot = 1000 * int(texts.size());
        for (const QString &t : texts) {
            out.append(QJsonObject { { QStringLiteral("HintInfo"), t },
                                     { QStringLiteral("HintInfo2"), QString() },
                                     { QStringLiteral("Hot"), hot } });
            hot -= 1000;
        }
        return out;
    };
    // Up to ten title or singer hints and up to five album names go into two labelled groups, and
    // either group may be empty.
    const QStringList songs = m_catalogue.suggestions(keyword, 10);
    const QStringList albums = m_catalogue.albumSuggestions(keyword, 5);
    const QJsonArray data {
        QJsonObject { { QStringLiteral("LableName"), QString() },
                      { QStringLiteral("RecordCount"), int(songs.size()) },
                      { QStringLiteral("RecordDatas"), records(songs) } },
        QJsonObject { { QStringLiteral("LableName"), QStringLiteral("专辑") },
                      { QStringLiteral("RecordCount"), int(albums.size()) },
                      { QStringLiteral("RecordDatas"), records(albums) } },
    };
    return ok(data);
}

HttpReply CatalogueApi::search(const ApiRequest &request) const
{
    const QString keyword = request.param(QStringLiteral("keywords"));
    if (keyword.isEmpty())
        return missing(QStringLiteral("keywords"));
    Paging paging;
    // Paging::read hands back a reply when it refuses the paging parameters, and that reply is
    // returned as it is.
    if (auto refused = Paging::read(request, 20, 100, &paging))
        return *refused;
    // The whole result is computed and total reports all of it, while info carries only the
    // requested page; a blank-only keyword passes the check above and gives total 0.
    const QList<const CatalogueSong *> hits = m_catalogue.search(keyword);
    QJsonArray info;
    for (const CatalogueSong *s : paging.slice(hits))
        info.append(searchItem(*s));
    return ok(QJsonObject { { QStringLiteral("keyword"), keyword },
                            { QStringLiteral("page"), paging.page },
                            { QStringLiteral("pagesize"), paging.size },
                            { QStringLiteral("total"), int(hits.size()) },
                            { QStringLiteral("info"), info } });
}

HttpReply CatalogueApi::topSongs(const ApiRequest &) const
{
    QJsonArray data;
    int rank = 1;
    // Ranks start at 1 and follow Catalogue::topSongs order, most played first.
    for (const CatalogueSong *s : m_catalogue.topSongs())
        data.append(topSongItem(*s, rank++));
    return ok(data);
}

HttpReply CatalogueApi::topPlaylists(const ApiRequest &request) const
{
    // Without category_id every playlist is listed, since "0" takes all in
    // Catalogue::featuredInCategory.
    QString category = QStringLiteral("0");
    if (request.has(QStringLiteral("category_id"))) {
        category = request.param(QStringLiteral("category_id")).trimmed();
        bool numeric = false;
        // Only checks that the trimmed value parses as an integer; the trimmed text itself, not
        // the parsed number, is what gets compared and echoed back.
        category.toInt(&numeric);
        if (!numeric)
            return invalid(QStringLiteral("category_id"));
    }
    Paging paging;
    if (auto refused = Paging::read(request, 30, 100, &paging))
        return *refused;
    const QList<const CataloguePlaylist *> all = m_catalogue.featuredInCategory(category);
    QJsonArray list;
    for (const CataloguePlaylist *p : paging.slice(all))
        list.append(playlistItem(*p));
    return ok(QJsonObject { { QStringLiteral("total"), int(all.size()) },
                            { QStringLiteral("category_id"), category },
                            { QStringLiteral("special_list"), list } });
}

HttpReply CatalogueApi::trackPage(const QList<int> &tracks, const Paging &paging) const
{
    QJsonArray songs;
    // tracks holds positions into Catalogue::songs(), so each one must be in range. count reports
    // the whole list and begin_idx gives the page's starting offset.
    for (int i : paging.slice(tracks))
        songs.append(trackItem(m_catalogue.songs()[i]));
    return ok(QJsonObject { { QStringLiteral("count"), int(tracks.size()) },
                            { QStringLiteral("begin_idx"), paging.offset() },
                            { QStringLiteral("pagesize"), paging.size },
                            { QStringLiteral("songs"), songs } });
}

HttpReply CatalogueApi::songUrl(const ApiRequest &request) const
{
    const QString hash = request.param(QStringLiteral("hash")).trimmed();
    if (hash.isEmpty())
        return missing(QStringLiteral("hash"));
    // songByHash uppercases the hash before lookup, and the reply carries the stored hash rather
    // than the one the request sent.
    const CatalogueSong *s = m_catalogue.songByHash(hash);
    if (!s)
        return failure(NotFound, QStringLiteral("歌曲不存在"));
    const QString url = streamUrl(*s);
    // The same stream address fills both url and backupUrl.
    return HttpReply::json(QJsonObject { { QStringLiteral("status"), 1 },
                                         { QStringLiteral("errcode"), 0 },
                                         { QStringLiteral("error_code"), 0 },
                                         { QStringLiteral("hash"), s->hash },
                                         { QStringLiteral("url"), QJsonArray { url } },
                                         { QStringLiteral("backupUrl"), QJsonArray { url } },
                                         { QStringLiteral("fileName"), fileName(*s) },
                                         { QStringLiteral("fileSize"), s->fileSize },
                                         { QStringLiteral("timeLength"), s->durationMs / 1000 },
                                         { QStringLiteral("bitRate"), 128 },
                                         { QStringLiteral("extName"), QStringLiteral("mp3") } });
}

HttpReply CatalogueApi::lyricSearch(const ApiRequest &request) const
{
    const QString hash = request.param(QStringLiteral("hash")).trimmed();
    if (hash.isEmpty())
        return missing(QStringLiteral("hash"));
    QJsonArray candidates;
    const CatalogueSong *s = m_catalogue.songByHash(hash);
    // An unknown hash or an instrumental song still gets status 1, just with no candidates, and
    // keyword is empty when the hash is unknown.
    if (s && !s->lyric.isEmpty()) {
        // id and accesskey are the pair that lyric() later requires.
        candidates.append(QJsonObject { { QStringLiteral("id"), s->lyricId },
                                        { QStringLiteral("accesskey"), s->accessKey },
                                        { QStringLiteral("song"), s->title },
                                        { QStringLiteral("singer"), s->singerText() },
                                        { QStringLiteral("duration"), s->durationMs },
                                        { QStringLiteral("language"), QStringLiteral("国语") },
                                        { QStringLiteral("krctype"), 1 },
                                        { QStringLiteral("score"), 60 } });
    }
    QJsonObject reply { { QStringLiteral("status"), 1 },
                        { QStringLiteral("errcode"), 0 },
                        { QStringLiteral("error_code"), 0 },
                        { QStringLiteral("keyword"), s ? s->title : QString() },
                        { QStringLiteral("candidates"), candidates } };
    return HttpReply::json(reply);
}

HttpReply CatalogueApi::lyric(const ApiRequest &request) const
{
    const QString id = request.param(QStringLiteral("id")).trimmed();
    const QString key = request.param(QStringLiteral("accesskey")).trimmed();
    // id is checked before accesskey, so a request lacking both reports id.
    if (id.isEmpty())
        return missing(QStringLiteral("id"));
    if (key.isEmpty())
        return missing(QStringLiteral("accesskey"));
    // fmt defaults to "krc", and any value other than "krc" or "lrc", including an empty one, is
    // refused.
    const QString format = request.has(QStringLiteral("fmt")) ? request.param(QStringLiteral("fmt"))
                                                              : QStringLiteral("krc");
    if (format != QLatin1String("krc") && format != QLatin1String("lrc"))
        return invalid(QStringLiteral("fmt"));
    const CatalogueSong *s = m_catalogue.songByLyricId(id);
    // An unknown id, a song with no lyric text and a wrong key all get the same not-found reply;
    // the key comparison ignores case.
    if (!s || s->lyric.isEmpty() || s->accessKey.compare(key, Qt::CaseInsensitive) != 0)
        return failure(NotFound, QStringLiteral("歌词不存在"));
    // The lrc form is derived from the KRC text through lrcFromKrc on every request.
    const QString text = format == QLatin1String("krc") ? s->lyric : lrcFromKrc(s->lyric);
    // content is the UTF-8 text encoded as Base64.
    QJsonObject reply { { QStringLiteral("status"), 1 },
                        { QStringLiteral("errcode"), 0 },
                        { QStringLiteral("error_code"), 0 },
                        { QStringLiteral("info"), QStringLiteral("OK") },
                        { QStringLiteral("fmt"), format },
                        { QStringLiteral("charset"), QStringLiteral("utf8") },
                        { QStringLiteral("contenttype"), 0 },
                        { QStringLiteral("id"), s->lyricId },
                        { QStringLiteral("content"),
                          QString::fromLatin1(text.toUtf8().toBase64()) } };
    // Only the exact value "true" adds decodeContent, which holds the plain text.
    if (request.param(QStringLiteral("decode")) == QLatin1String("true"))
        reply.insert(QStringLiteral("decodeContent"), text);
    return HttpReply::json(reply);
}

} // namespace MusicService
