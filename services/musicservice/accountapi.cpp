/*
 * Turns HTTP requests into JSON replies for password and SMS-code login, code sending, token
 * renewal, the user profile, the user's playlists and playlist tracks. Each handler reads its
 * parameters from the ApiRequest and returns a missing() or failure() reply at the first problem.
 * Otherwise it works through AccountStore for credentials and sessions, UserLibrary for the user's
 * own data, and CatalogueApi for URLs and track pages. Both logins and renewal end in
 * sessionReply, so clients get the same session object from any path. Handlers that need a
 * signed-in user call sessionAccount, which hands its refusal back through an out parameter.
 */
#include "accountapi.h"

#include "apireplies.h"
#include "paging.h"

#include <QDateTime>

namespace MusicService {

using namespace ApiReplies;

// store, catalogue and catalogueApi are held by reference, so they must outlive this object.
// m_library is built from the same catalogue.
AccountApi::AccountApi(AccountStore &store, const Catalogue &catalogue,
                       const CatalogueApi &catalogueApi, Log log)
    : m_store(store)
    , m_catalogue(catalogue)
    , m_catalogueApi(catalogueApi)
    , m_library(catalogue)
    , m_log(std::move(log))
{
}

QString AccountApi::avatarUrl(qint64 userid) const
{
    // The URL always points at a fixed 200.jpg under the catalogue base. For example, userid
    // 10000001 gives base() + "/image/avatar/10000001/200.jpg".
    return m_catalogueApi.base() + QStringLiteral("/image/avatar/%1/200.jpg").arg(userid);
}

HttpReply AccountApi::sessionReply(const Account &a, const Session &s) const
{
    // Only the first three and last four digits of the mobile number leave the service, so
    // "13812345678" is sent as "138****5678". Accounts made without a mobile get an empty string.
    const QString mobile = a.mobile.isEmpty()
        ? QString()
        : a.mobile.left(3) + QStringLiteral("****") + a.mobile.right(4);
    // This is the only place the raw token is handed out. is_vip is sent as 1 or 0, and the
    // session expiry as an ISO date string.
    return ok(QJsonObject {
        { QStringLiteral("userid"), a.userid },
        { QStringLiteral("token"), s.token },
        { QStringLiteral("nickname"), a.nickname },
        { QStringLiteral("username"), a.username },
        { QStringLiteral("mobile"), mobile },
        { QStringLiteral("pic"), avatarUrl(a.userid) },
        { QStringLiteral("is_vip"), a.vip ? 1 : 0 },
        { QStringLiteral("vip_type"), a.vipType },
        { QStringLiteral("vip_token"), s.vipToken },
        { QStringLiteral("expire_time"),
          QDateTime::fromSecsSinceEpoch(s.expiresAt).toString(Qt::ISODate) },
    });
}

// refusal is written only when nullopt is returned, so callers must test the optional before
// returning refusal. The token is checked before userid, so a request lacking both reports the
// token.
std::optional<Account> AccountApi::sessionAccount(const ApiRequest &request, HttpReply *refusal)
{
    const QString token = request.param(QStringLiteral("token"));
    const QString userid = request.param(QStringLiteral("userid"));
    if (token.isEmpty()) {
        *refusal = missing(QStringLiteral("token"));
        return std::nullopt;
    }
    if (userid.isEmpty()) {
        *refusal = missing(QStringLiteral("userid"));
        return std::nullopt;
    }
    std::optional<Account> account = m_store.accountForToken(token, userid);
    // Unknown, expired and userid-mismatched tokens all get the same BadToken reply.
    if (!account)
        *refusal = failure(BadToken, QStringLiteral("登录已过期，请重新登录"));
    return account;
}

HttpReply AccountApi::login(const ApiRequest &request)
{
    const QString username = request.param(QStringLiteral("username"));
    const QString password = request.param(QStringLiteral("password"));
    if (username.isEmpty())
        return missing(QStringLiteral("username"));
    if (password.isEmpty())
        return missing(QStringLiteral("password"));
    // checkPassword returns nothing both for an unknown username and for a wrong password, so one
    // message covers both cases.
    const std::optional<Account> account = m_store.checkPassword(username, password);
    if (!account)
        return failure(WrongPassword, QStringLiteral("用户名或密码错误"));
    // Each successful login opens a new session, and earlier sessions for the account stay valid
    // until they expire.
    return sessionReply(*account, m_store.openSession(account->userid));
}

HttpReply AccountApi::sendCode(const ApiRequest &request)
{
    // The number is trimmed so surrounding spaces don't fail the pattern check.
    const QString mobile = request.param(QStringLiteral("mobile")).trimmed();
    if (mobile.isEmpty())
        return missing(QStringLiteral("mobile"));
    if (!AccountStore::isMobileNumber(mobile))
        return failure(BadMobile, QStringLiteral("手机号格式不正确"));
    // issueCode replaces any code already issued for this number, which also resets its attempt
    // count.
    const QString code = m_store.issueCode(mobile);
    // Stands in for the text message: the person testing reads it here.
    m_log(QStringLiteral("SMS code for %1: %2 (valid for %3 s)")
              .arg(mobile, code)
              .arg(m_store.codeTtlSeconds()));
    // The reply reports a count of 1 whenever a code was issued.
    return ok(QJsonObject { { QStringLiteral("count"), 1 } });
}

HttpReply AccountApi::loginByCode(const ApiRequest &request)
{
    const QString mobile = request.param(QStringLiteral("mobile")).trimmed();
    const QString code = request.param(QStringLiteral("code")).trimmed();
    if (mobile.isEmpty())
        return missing(QStringLiteral("mobile"));
    if (code.isEmpty())
        return missing(QStringLiteral("code"));
    if (!AccountStore::isMobileNumber(mobile))
        return failure(BadMobile, QStringLiteral("手机号格式不正确"));
    // Expired and NotRequested share one reply, so the client learns only that it must request a
    // new code.
    switch (m_store.checkCode(mobile, code)) {
    case AccountStore::CodeCheck::Ok:
        break;
    case AccountStore::CodeCheck::Wrong:
        return failure(WrongCode, QStringLiteral("验证码错误"));
    case AccountStore::CodeCheck::TooManyAttempts:
        return failure(TooManyAttempts, QStringLiteral("验证码错误次数过多，请重新获取"));
    case AccountStore::CodeCheck::Expired:
    case AccountStore::CodeCheck::NotRequested:
        return failure(CodeExpired, QStringLiteral("验证码已过期，请重新获取"));
    }
    // accountForMobile creates an account the first time a number logs in, so code login also
    // signs new users up.
    const std::optional<Account> account = m_store.accountForMobile(mobile);
    return sessionReply(*account, m_store.openSession(account->userid));
}

HttpReply AccountApi::renewToken(const ApiRequest &request)
{
    const QString token = request.param(QStringLiteral("token"));
    const QString userid = request.param(QStringLiteral("userid"));
    if (token.isEmpty())
        return missing(QStringLiteral("token"));
    if (userid.isEmpty())
        return missing(QStringLiteral("userid"));
    Session session;
    // renew drops the old token's digest and opens a new session, so the old token stops working
    // here.
    if (!m_store.renew(token, userid, &session))
        return failure(BadToken, QStringLiteral("登录已过期，请重新登录"));
    // The account is looked up again through the new token so the reply is built from the stored
    // account.
    return sessionReply(*m_store.accountForToken(session.token, userid), session);
}

HttpReply AccountApi::userDetail(const ApiRequest &request)
{
    HttpReply refusal;
    const std::optional<Account> account = sessionAccount(request, &refusal);
    if (!account)
        return refusal;
    // The library's profile is extended with the avatar URL that sessionReply also sends.
    QJsonObject detail = m_library.profile(*account);
    detail.insert(QStringLiteral("pic"), avatarUrl(account->userid));
    return ok(detail);
}

HttpReply AccountApi::userPlaylists(const ApiRequest &request)
{
    HttpReply refusal;
    const std::optional<Account> account = sessionAccount(request, &refusal);
    if (!account)
        return refusal;
    Paging paging;
    // When the paging parameters are rejected, read returns a reply and it is passed back
    // unchanged.
    if (auto refused = Paging::read(request, 30, 100, &paging))
        return *refused;
    const QList<UserPlaylist> all = m_library.playlists(account->userid);
    QJsonArray info;
    for (const UserPlaylist &p : paging.slice(all)) {
        info.append(
            QJsonObject { { QStringLiteral("name"), p.name },
                          { QStringLiteral("global_collection_id"), p.globalId },
                          { QStringLiteral("listid"), p.listId },
                          { QStringLiteral("count"), int(p.tracks.size()) },
                          { QStringLiteral("pic"), m_catalogueApi.playlistCoverUrl(p.globalId) },
                          { QStringLiteral("list_create_userid"), account->userid },
                          { QStringLiteral("is_mine"), 1 } });
    }
    // list_count and total both count every playlist of the user, while info holds only the
    // requested page.
    return ok(QJsonObject { { QStringLiteral("userid"), account->userid },
                            { QStringLiteral("list_count"), int(all.size()) },
                            { QStringLiteral("total"), int(all.size()) },
                            { QStringLiteral("info"), info } });
}

// Featured playlists are served to anyone. A user playlist requires a valid session whose account
// owns it.
HttpReply AccountApi::playlistTracks(const ApiRequest &request)
{
    const QString id = request.param(QStringLiteral("id")).trimmed();
    if (id.isEmpty())
        return missing(QStringLiteral("id"));
    Paging paging;
    if (auto refused = Paging::read(request, 30, 300, &paging))
        return *refused;

    // Account requests always carry a session, and it must be valid.
    const bool needsSession = request.method == "POST" || request.has(QStringLiteral("token"))
        || UserLibrary::ownerOf(id) != 0;
    std::optional<Account> account;
    if (needsSession) {
        HttpReply refusal;
        account = sessionAccount(request, &refusal);
        if (!account)
            return refusal;
    }
    // Featured ids are resolved before ownership is looked at.
    if (const CataloguePlaylist *featured = m_catalogue.featuredById(id))
        return m_catalogueApi.trackPage(featured->tracks, paging);
    const qint64 owner = UserLibrary::ownerOf(id);
    if (owner == 0)
        return failure(NotFound, QStringLiteral("歌单不存在"));
    // account is always set here: a nonzero owner forced needsSession above. Any other user's
    // playlist is refused.
    if (owner != account->userid)
        return failure(NoAccess, QStringLiteral("没有权限查看该歌单"));
    // An id can name an owner yet match no stored playlist, which gives NotFound.
    const std::optional<UserPlaylist> own = m_library.playlist(owner, id);
    if (!own)
        return failure(NotFound, QStringLiteral("歌单不存在"));
    return m_catalogueApi.trackPage(own->tracks, paging);
}

} // namespace MusicService
