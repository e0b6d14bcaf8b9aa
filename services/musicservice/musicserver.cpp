/*
 * Routes loopback HTTP requests for the music service. handleRequest snapshots each request into
 * an ApiRequest and answers /admin/ paths, unknown paths and wrong methods at once. Everything
 * else goes to answer, possibly after a delay set by the fault settings. answer asks FaultSettings
 * for a failure to apply, then dispatches to streaming, downloads, cover images or the JSON
 * endpoints of the catalogue, account and update objects. Each answered request is logged with its
 * status and the time measured by m_clock.
 */
#include "musicserver.h"

#include "accountstore.h"
#include "apireplies.h"
#include "catalogue.h"
#include "coverart.h"
#include "garbagereply.h"
#include "servicelog.h"
#include "streamsender.h"
#include "userlibrary.h"

#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>

namespace MusicService {

// Keeps references to the shared stores, which must outlive the server; the image cache limit is
// 64 MiB in bytes, because entries are inserted with their size as cost.
MusicServer::MusicServer(Catalogue &catalogue, AccountStore &accounts, UpdateOffer &update,
                         FaultSettings &faults, QString workDir, bool quiet)
    : m_catalogue(catalogue)
    , m_accounts(accounts)
    , m_update(update)
    , m_faults(faults)
    , m_workDir(std::move(workDir))
    , m_quiet(quiet)
    , m_catalogueApi(catalogue)
    , m_accountApi(accounts, catalogue, m_catalogueApi, serviceLog)
    , m_images(64 * 1024 * 1024)
{
    m_clock.start();
}

quint16 MusicServer::start(quint16 port)
{
    // m_port is stored before base() is built, so URLs from the catalogue API carry the port
    // returned by listen.
    m_port = listen(QHostAddress::LocalHost, port);
    m_catalogueApi.setBase(base());
    return m_port;
}

QString MusicServer::base() const
{
    return QStringLiteral("http://127.0.0.1:%1/api").arg(m_port);
}

std::optional<MusicServer::Route> MusicServer::findRoute(const QString &path)
{
    // Each entry holds an endpoint and whether GET/HEAD and POST are allowed; exact matches are
    // checked before prefixes.
    static const QList<Route> routes = {
        { QStringLiteral("search/hot"), true, false },
        { QStringLiteral("search/suggest"), true, false },
        { QStringLiteral("search"), true, false },
        { QStringLiteral("top/song"), true, false },
        { QStringLiteral("top/playlist"), true, false },
        { QStringLiteral("playlist/track/all"), true, true },
        { QStringLiteral("song/url"), true, false },
        { QStringLiteral("search/lyric"), true, false },
        { QStringLiteral("lyric"), true, false },
        { QStringLiteral("login"), false, true },
        { QStringLiteral("captcha/sent"), false, true },
        { QStringLiteral("login/cellphone"), false, true },
        { QStringLiteral("login/token"), false, true },
        { QStringLiteral("user/detail"), false, true },
        { QStringLiteral("user/playlist"), false, true },
        { QStringLiteral("app/checkupdate"), true, false },
    };
    for (const Route &r : routes) {
        if (r.endpoint == path)
            return r;
    }
    // Prefixed endpoints carry a file name after the slash: "stream/x.mp3" maps to the "stream"
    // route, and a bare "stream" matches nothing.
    for (const char *prefix : { "stream", "image", "app/download" }) {
        if (path.startsWith(QLatin1String(prefix) + QLatin1Char('/')))
            return Route { QString::fromLatin1(prefix), true, false };
    }
    return std::nullopt;
}

bool MusicServer::handleRequest(const QHttpServerRequest &httpRequest, QTcpSocket *socket)
{
    const qint64 started = m_clock.elapsed();
    const ApiRequest request = ApiRequest::from(httpRequest);
    const bool head = request.method == "HEAD";

    // Admin paths skip routing, delays and faults, and only loopback peers reach admin().
    if (request.path.startsWith(QLatin1String("/admin/"))) {
        const HttpReply reply = request.remote.isLoopback()
            ? admin(request)
            : HttpReply::json(
                QJsonObject { { QStringLiteral("error"), QStringLiteral("forbidden") } }, 403);
        HttpWriter::send(socket, reply, request.keepAlive, head);
        logRequest(request, reply.status, started);
        return true;
    }

    // Paths outside /api/ are treated like unknown endpoints.
    const std::optional<Route> route = request.path.startsWith(QLatin1String("/api/"))
        ? findRoute(request.endpoint)
        : std::nullopt;
    if (!route) {
        const HttpReply reply = HttpReply::json(
            QJsonObject { { QStringLiteral("status"), 0 },
                          { QStringLiteral("errcode"), 404 },
                          { QStringLiteral("error_code"), 404 },
                          { QStringLiteral("message"), QStringLiteral("Not Found") } },
            404);
        HttpWriter::send(socket, reply, request.keepAlive, head);
        logRequest(request, reply.status, started);
        return true;
    }
    // HEAD is accepted wherever GET is.
    const bool allowed = (route->get && (request.method == "GET" || head))
        || (route->post && request.method == "POST");
    if (!allowed) {
        HttpReply reply = HttpReply::json(
            QJsonObject { { QStringLiteral("status"), 0 },
                          { QStringLiteral("errcode"), 405 },
                          { QStringLiteral("error_code"), 405 },
                          { QStringLiteral("message"), QStringLiteral("Method Not Allowed") } },
            405);
        // The Allow header lists exactly the methods the route accepts.
        const QByteArray allow
            = route->get ? (route->post ? "GET, HEAD, POST" : "GET, HEAD") : "POST";
        reply.headers.append({ QByteArray("Allow"), allow });
        HttpWriter::send(socket, reply, request.keepAlive, head);
        logRequest(request, reply.status, started);
        return true;
    }

    // A delay postpones the whole answer, including any failure it ends up sending.
    const int delay = m_faults.delayFor(route->endpoint);
    if (delay <= 0) {
        answer(request, route->endpoint, socket, started);
        return true;
    }
    // With the socket as the timer's context, the callback is skipped if the socket is destroyed
    // first; the guard also checks this before answering.
    QPointer<QTcpSocket> guard(socket);
    const QString endpoint = route->endpoint;
    QTimer::singleShot(delay, socket, [this, request, endpoint, guard, started] {
        if (guard)
            answer(request, endpoint, guard, started);
    });
    return true;
}

void MusicServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // Fallback for requests that no handler took; it always keeps the connection alive.
    HttpWriter::send(socket, HttpReply::text(404, "Not Found"), true,
                     request.method() == QHttpServerRequest::Method::Head);
}

void MusicServer::answer(const ApiRequest &request, const QString &endpoint, QTcpSocket *socket,
                         qint64 started)
{
    int status = 200;
    // The failure is fetched only when the request is actually answered, after any delay.
    const FailureRule failure = m_faults.takeFailure(endpoint);
    // Garbage mode is handled apart from the other modes because it needs the real reply, or a
    // binary size, to produce its body.
    if (failure.active() && failure.mode == FailureRule::Garbage) {
        sendGarbage(request, endpoint, socket);
    } else if (failure.active()) {
        sendFailure(failure, request, socket, &status);
    } else if (endpoint == QLatin1String("stream")) {
        serveStream(request, socket, &status);
    } else if (endpoint == QLatin1String("app/download")) {
        serveDownload(request, socket, &status);
    } else {
        const HttpReply reply
            = endpoint == QLatin1String("image") ? image(request) : apiReply(request, endpoint);
        HttpWriter::send(socket, reply, request.keepAlive, request.method == "HEAD");
        status = reply.status;
    }
    logRequest(request, status, started);
}

HttpReply MusicServer::apiReply(const ApiRequest &r, const QString &endpoint)
{
    if (endpoint == QLatin1String("search/hot"))
        return m_catalogueApi.hotSearch(r);
    if (endpoint == QLatin1String("search/suggest"))
        return m_catalogueApi.suggest(r);
    if (endpoint == QLatin1String("search"))
        return m_catalogueApi.search(r);
    if (endpoint == QLatin1String("top/song"))
        return m_catalogueApi.topSongs(r);
    if (endpoint == QLatin1String("top/playlist"))
        return m_catalogueApi.topPlaylists(r);
    if (endpoint == QLatin1String("playlist/track/all"))
        return m_accountApi.playlistTracks(r);
    if (endpoint == QLatin1String("song/url"))
        return m_catalogueApi.songUrl(r);
    if (endpoint == QLatin1String("search/lyric"))
        return m_catalogueApi.lyricSearch(r);
    if (endpoint == QLatin1String("lyric"))
        return m_catalogueApi.lyric(r);
    if (endpoint == QLatin1String("login"))
        return m_accountApi.login(r);
    if (endpoint == QLatin1String("captcha/sent"))
        return m_accountApi.sendCode(r);
    if (endpoint == QLatin1String("login/cellphone"))
        return m_accountApi.loginByCode(r);
    if (endpoint == QLatin1String("login/token"))
        return m_accountApi.renewToken(r);
    if (endpoint == QLatin1String("user/detail"))
        return m_accountApi.userDetail(r);
    if (endpoint == QLatin1String("user/playlist"))
        return m_accountApi.userPlaylists(r);
    if (endpoint == QLatin1String("app/checkupdate"))
        return m_update.check(r, base());
    return ApiReplies::failure(ApiReplies::NotFound, QStringLiteral("Not Found"));
}

void MusicServer::sendGarbage(const ApiRequest &request, const QString &endpoint,
                              QTcpSocket *socket)
{
    // A running counter seeds the scrambler, so each garbage reply gets its own seed.
    const quint64 seed = ++m_garbageCount;
    HttpReply reply;
    if (endpoint == QLatin1String("stream") || endpoint == QLatin1String("app/download")
        || endpoint == QLatin1String("image")) {
        // Binary endpoints get 700,000 random bytes with status 200 instead of their content.
        reply = HttpReply::text(200, GarbageReply::noise(700000, seed), "application/octet-stream");
    } else {
        // JSON endpoints are computed for real and then scrambled; any error status from apiReply
        // is replaced by 200.
        reply = apiReply(request, endpoint);
        reply.status = 200;
        reply.body = GarbageReply::scrambleJson(reply.body, seed);
    }
    HttpWriter::send(socket, reply, request.keepAlive, request.method == "HEAD");
}

void MusicServer::sendFailure(const FailureRule &rule, const ApiRequest &request,
                              QTcpSocket *socket, int *status)
{
    const bool head = request.method == "HEAD";
    switch (rule.mode) {
    case FailureRule::Status: {
        // An API-style error built from the rule's code and message; status is left alone, so the
        // log shows 200.
        const HttpReply reply = ApiReplies::failure(rule.code, rule.message);
        HttpWriter::send(socket, reply, request.keepAlive, head);
        break;
    }
    // An HTML page with status 200, for clients that expect JSON.
    case FailureRule::NotJson:
        HttpWriter::send(socket,
                         HttpReply::text(200, "<html><body><h1>服务维护中</h1></body></html>",
                                         "text/html; charset=utf-8"),
                         request.keepAlive, head);
        break;
    // Http500 and Http404 set the logged status to match the HTTP status they send.
    case FailureRule::Http500:
        *status = 500;
        HttpWriter::send(socket, HttpReply::text(500, "Internal Server Error"), request.keepAlive,
                         head);
        break;
    case FailureRule::Http404:
        *status = 404;
        HttpWriter::send(socket, HttpReply::text(404, "Not Found"), request.keepAlive, head);
        break;
    // An empty body with status 200 and a JSON content type.
    case FailureRule::Empty:
        HttpWriter::send(socket, HttpReply::text(200, QByteArray(), "application/json"),
                         request.keepAlive, head);
        break;
    case FailureRule::Drop:
        *status = 0;
        // abort closes the connection at once and drops unsent data; nothing is written.
        socket->abort();
        break;
    // Nothing is written and the socket stays open; status 0 logs as "no reply".
    case FailureRule::Hang:
        *status = 0; // the client waits until it gives up
        break;
    case FailureRule::Garbage: // answered by sendGarbage
    case FailureRule::None:
        break;
    }
}

bool MusicServer::serveStream(const ApiRequest &request, QTcpSocket *socket, int *status)
{
    // Only 32 hex digits followed by ".mp3" name a song; any other name, or an unknown hash, gets
    // a 404.
    static const QRegularExpression name(QStringLiteral("^stream/([0-9A-Fa-f]{32})\\.mp3$"));
    const QRegularExpressionMatch m = name.match(request.endpoint);
    const CatalogueSong *song = m.hasMatch() ? m_catalogue.songByHash(m.captured(1)) : nullptr;
    if (!song) {
        *status = 404;
        HttpWriter::send(socket, HttpReply::text(404, "Not Found"), request.keepAlive,
                         request.method == "HEAD");
        return false;
    }
    return serveFile(request, socket, song->filePath, song->fileSize, "audio/mpeg", status);
}

bool MusicServer::serveDownload(const ApiRequest &request, QTcpSocket *socket, int *status)
{
    const QString name = request.endpoint.mid(QStringLiteral("app/download/").size());
    // The signature is served only when one exists, under the update file's name plus ".sig", as
    // the signature text followed by a newline.
    if (m_update.available() && !m_update.signature().isEmpty()
        && name == m_update.fileName() + QStringLiteral(".sig")) {
        HttpWriter::send(socket, HttpReply::text(200, m_update.signature() + '\n'),
                         request.keepAlive, request.method == "HEAD");
        return true;
    }
    // Any other name, or no update on offer, gets a 404.
    if (!m_update.available() || name != m_update.fileName()) {
        *status = 404;
        HttpWriter::send(socket, HttpReply::text(404, "Not Found"), request.keepAlive,
                         request.method == "HEAD");
        return false;
    }
    return serveFile(request, socket, m_update.filePath(), m_update.fileSize(),
                     "application/octet-stream", status);
}

bool MusicServer::serveFile(const ApiRequest &request, QTcpSocket *socket, const QString &path,
                            qint64 size, const QByteArray &type, int *status)
{
    StreamPlan plan;
    plan.path = path;
    plan.contentType = type;
    plan.fileSize = size;
    // By default the whole file is planned; a valid Range header narrows from and to below.
    plan.to = size - 1;
    plan.keepAlive = request.keepAlive;
    plan.headOnly = request.method == "HEAD";
    // The stream rate, no-length and cut-off fault settings are copied into the plan for
    // StreamSender.
    plan.rate = m_faults.streamRate();
    plan.sendLength = !m_faults.streamNoLength();
    plan.cutAfter = m_faults.streamCutAfter();

    // One "bytes=first-last", "bytes=first-" or "bytes=-suffix" range.
    static const QRegularExpression rangePattern(QStringLiteral("^bytes=(\\d*)-(\\d*)$"));
    const QString range = QString::fromLatin1(request.header("range")).trimmed();
    const QRegularExpressionMatch m = rangePattern.match(range);
    // "bytes=-" matches the pattern but holds no number, so it counts as no range and the whole
    // file is sent.
    if (m.hasMatch() && (!m.captured(1).isEmpty() || !m.captured(2).isEmpty())) {
        qint64 first = 0, last = size - 1;
        if (m.captured(1).isEmpty()) {
            // Suffix form: "bytes=-500" on a 2000-byte file gives bytes 1500-1999; a suffix larger
            // than the file starts at 0.
            first = std::max<qint64>(0, size - m.captured(2).toLongLong());
        } else {
            first = m.captured(1).toLongLong();
            // A last byte beyond the end is clipped: "bytes=100-99999" on 2000 bytes gives
            // 100-1999.
            if (!m.captured(2).isEmpty())
                last = std::min(size - 1, m.captured(2).toLongLong());
        }
        if (first >= size || first > last) {
            HttpReply refused = HttpReply::text(416, QByteArray());
            refused.headers.append({ "Content-Range", "bytes */" + QByteArray::number(size) });
            HttpWriter::send(socket, refused, request.keepAlive, plan.headOnly);
            *status = 416;
            return false;
        }
        plan.from = first;
        plan.to = last;
        plan.partial = true;
    }
    // If streaming cannot start, a 500 is sent and the connection is closed even when keep-alive
    // was asked for.
    if (!StreamSender::start(socket, plan)) {
        *status = 500;
        HttpWriter::send(socket, HttpReply::text(500, "Cannot read the file"), false,
                         plan.headOnly);
        return false;
    }
    *status = plan.partial ? 206 : 200;
    // The 200 or 206 that gets logged only means streaming started, because StreamSender sends the
    // body.
    return true;
}

HttpReply MusicServer::image(const ApiRequest &request)
{
    // The size has one to four digits and must also lie within CoverArt's limits.
    static const QRegularExpression pattern(
        QStringLiteral("^image/(song|playlist|avatar)/([A-Za-z0-9_]+)/(\\d{1,4})\\.jpg$"));
    const QRegularExpressionMatch m = pattern.match(request.endpoint);
    const HttpReply notFound = HttpReply::text(404, "Not Found");
    if (!m.hasMatch())
        return notFound;
    const QString kind = m.captured(1), key = m.captured(2);
    const int size = m.captured(3).toInt();
    if (size < CoverArt::minSize || size > CoverArt::maxSize)
        return notFound;

    QString glyph;
    if (kind == QLatin1String("song")) {
        const CatalogueSong *song = m_catalogue.songByHash(key);
        if (!song)
            return notFound;
        // The glyph is the first UTF-16 unit of the title; an empty title gives an empty glyph.
        glyph = song->title.left(1);
    } else if (kind == QLatin1String("playlist")) {
        // Featured playlists are looked up first; failing that, the id must yield a nonzero owner
        // whose own playlist exists.
        if (const CataloguePlaylist *p = m_catalogue.featuredById(key)) {
            glyph = p->name.left(1);
        } else if (const qint64 owner = UserLibrary::ownerOf(key)) {
            const std::optional<UserPlaylist> own = UserLibrary(m_catalogue).playlist(owner, key);
            if (!own)
                return notFound;
            glyph = own->name.left(1);
        } else {
            return notFound;
        }
    } else {
        bool numeric = false;
        // Avatar keys must be numeric user ids; an unknown user still gets an image, drawn with a
        // default glyph.
        const qint64 userid = key.toLongLong(&numeric);
        if (!numeric)
            return notFound;
        const std::optional<Account> account = m_accounts.account(userid);
        glyph = account ? account->nickname.left(1) : QStringLiteral("乐");
    }

    // The key is the whole endpoint, so each kind, key and size combination is drawn only once
    // while it stays cached.
    const QString cacheKey = request.endpoint;
    QByteArray bytes;
    if (const QByteArray *cached = m_images.object(cacheKey)) {
        bytes = *cached;
    } else {
        bytes = CoverArt::jpeg(kind + QLatin1Char('/') + key, glyph, size);
        // The cache takes ownership of the heap copy, with its byte size as cost.
        m_images.insert(cacheKey, new QByteArray(bytes), int(bytes.size()));
    }
    HttpReply reply = HttpReply::text(200, bytes, "image/jpeg");
    // Clients may keep covers for a day.
    reply.headers.append({ QByteArray("Cache-Control"), QByteArray("max-age=86400") });
    return reply;
}

HttpReply MusicServer::admin(const ApiRequest &request)
{
    const QString what = request.path.mid(QStringLiteral("/admin/").size());
    auto badRequest = [](const QString &error) {
        return HttpReply::json(QJsonObject { { QStringLiteral("error"), error } }, 400);
    };
    if (what == QLatin1String("faults")) {
        if (request.method == "POST") {
            // Items apply in query order, so "reset" clears only the switches before it. The first
            // rejected switch returns 400, and the switches applied before it stay in effect.
            for (const auto &item : request.query.queryItems(QUrl::FullyDecoded)) {
                if (item.first == QLatin1String("reset")) {
                    m_faults.reset();
                    continue;
                }
                QString error;
                if (!m_faults.apply(item.first, item.second, &error))
                    return badRequest(error);
            }
            serviceLog(QStringLiteral("Fault switches now: %1")
                           .arg(QString::fromUtf8(
                               QJsonDocument(m_faults.toJson()).toJson(QJsonDocument::Compact))));
        } else if (request.method != "GET") {
            // Other methods get 400 rather than 405.
            return badRequest(QStringLiteral("use GET or POST"));
        }
        return HttpReply::json(m_faults.toJson());
    }
    if (what == QLatin1String("update")) {
        if (request.method == "POST") {
            // "clear" takes precedence over every other parameter.
            if (request.has(QStringLiteral("clear"))) {
                m_update.clear();
            } else {
                QString error;
                SigningKey otherKey;
                // A "key" parameter loads a different signing key from that path for this update;
                // otherwise a default-constructed key is passed.
                if (request.has(QStringLiteral("key"))) {
                    otherKey = SigningKey::fromFile(request.param(QStringLiteral("key")), &error);
                    if (otherKey.isNull())
                        return badRequest(error);
                }
                if (!m_update.set(request.param(QStringLiteral("version")),
                                  request.param(QStringLiteral("file")),
                                  request.param(QStringLiteral("notes")), m_workDir, &error,
                                  otherKey))
                    return badRequest(error);
            }
        }
        // Every method gets the current update state back, but only POST changes it.
        return HttpReply::json(m_update.toJson());
    }
    if (what == QLatin1String("status")) {
        return HttpReply::json(
            QJsonObject { { QStringLiteral("port"), m_port },
                          { QStringLiteral("songs"), int(m_catalogue.songs().size()) },
                          { QStringLiteral("faults"), m_faults.toJson() },
                          { QStringLiteral("update"), m_update.toJson() } });
    }
    // Unknown admin paths get 404.
    return HttpReply::json(
        QJsonObject { { QStringLiteral("error"), QStringLiteral("unknown admin path") } }, 404);
}

void MusicServer::logRequest(const ApiRequest &request, int status, qint64 started) const
{
    // Quiet mode suppresses every request log line; status 0, from a drop or a hang, is logged as
    // "no reply".
    if (m_quiet)
        return;
    // Only the path: queries may carry tokens, passwords and codes.
    serviceLog(QStringLiteral("%1 %2 -> %3 (%4 ms)")
                   .arg(QString::fromLatin1(request.method), request.path,
                        status ? QString::number(status) : QStringLiteral("no reply"))
                   .arg(m_clock.elapsed() - started));
}

} // namespace MusicService
