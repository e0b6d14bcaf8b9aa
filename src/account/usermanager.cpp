/*
 * Holds the session state and drives every account request. send posts the query items and routes
 * the finished reply to a member handler, which checks it, updates state and emits signals. At
 * start the profile comes from StoredLogin, and the tokens arrive later through onStoredTokens
 * unless a login or logout comes first. Login and renewal replies pass through takeOverLogin,
 * which stores the new login; a refused renewal ends the session, and any other failed one is
 * retried with a growing delay. Data replies are cached and shown only when they were asked for
 * the account still logged in.
 */
#include "usermanager.h"

#include "accountcache.h"
#include "accountreplies.h"
#include "core/logging.h"
#include "core/servicereply.h"
#include "core/servicerequest.h"

#include <optional>
#include <QJsonObject>
#include <QNetworkReply>
#include <QUrlQuery>

UserManager::UserManager(QObject *parent)
    : QObject(parent)
{
    // load runs before the connect below; a token moved from the settings is announced through a
    // queued call, so it still reaches onStoredTokens.
    const LoginRecord stored = m_stored.load();
    m_token = stored.token;
    m_userid = stored.userid;
    m_nickname = stored.nickname;
    m_avatarUrl = stored.avatarUrl;
    m_isVip = stored.isVip;
    m_vipType = stored.vipType;
    m_vipToken = stored.vipToken;
    // Tokens in the secret store arrive a moment later.
    m_awaitingStoredTokens = m_token.isEmpty();
    connect(&m_stored, &StoredLogin::tokensLoaded, this, &UserManager::onStoredTokens);
    m_renewalRetry.setSingleShot(true);
    // The retry only renews if the session survived the wait.
    connect(&m_renewalRetry, &QTimer::timeout, this, [this] {
        if (isLoggedIn())
            refreshToken();
    });
}

QString UserManager::nickname() const
{
    return m_nickname.isEmpty() ? tr("未登录") : m_nickname;
}

void UserManager::onStoredTokens(const QString &token, const QString &vipToken)
{
    // A login, renewal or logout since the start decides instead.
    if (m_awaitingStoredTokens) {
        m_awaitingStoredTokens = false;
        m_token = token;
        m_vipToken = vipToken;
        // With no stored token or no userid nothing changes, so a start without a saved login
        // stays logged out without a signal.
        if (isLoggedIn())
            emit loginStatusChanged();
    }
    emit storedLoginLoaded();
}

void UserManager::send(const QString &path, const QueryItems &items, Handler handler)
{
    // The items travel in the request address with an empty body; requestValue reads them back
    // from reply->request().
    QNetworkReply *reply = m_network.post(
        ServiceRequest::post(path, items, ServiceRequest::Agent::Account), QByteArray());
    // With this as context the connection ends if the manager is destroyed first, so the handler
    // never runs on a destroyed object.
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, handler] { (this->*handler)(reply); });
}

void UserManager::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

LoginRecord UserManager::record() const
{
    // The brace order must follow the field order of LoginRecord.
    return { m_token, m_userid, m_nickname, m_avatarUrl, m_isVip, m_vipType, m_vipToken };
}

void UserManager::login(const QString &username, const QString &password)
{
    // Empty input fails at once, without a request or a change of isLoading.
    if (username.isEmpty() || password.isEmpty()) {
        emit loginFailed(tr("用户名或密码不能为空"));
        return;
    }
    setLoading(true);
    send(QStringLiteral("/login"),
         { { QStringLiteral("username"), username }, { QStringLiteral("password"), password } },
         &UserManager::handleLoginReply);
}

void UserManager::sendCaptcha(const QString &mobile)
{
    if (mobile.isEmpty()) {
        emit captchaSent(false, tr("手机号不能为空"));
        return;
    }
    send(QStringLiteral("/captcha/sent"), { { QStringLiteral("mobile"), mobile } },
         &UserManager::handleCaptchaReply);
}

void UserManager::loginByPhone(const QString &mobile, const QString &code)
{
    if (mobile.isEmpty() || code.isEmpty()) {
        emit loginFailed(tr("手机号或验证码不能为空"));
        return;
    }
    setLoading(true);
    send(QStringLiteral("/login/cellphone"),
         { { QStringLiteral("mobile"), mobile }, { QStringLiteral("code"), code } },
         &UserManager::handlePhoneLoginReply);
}

void UserManager::refreshToken()
{
    if (!isLoggedIn()) {
        emit tokenRefreshResult(false);
        return;
    }
    setLoading(true);
    send(QStringLiteral("/login/token"),
         { { QStringLiteral("token"), m_token }, { QStringLiteral("userid"), m_userid } },
         &UserManager::handleRefreshReply);
}

void UserManager::logout()
{
    // Clearing the flag keeps stored tokens that are still being read from logging the user back
    // in.
    m_awaitingStoredTokens = false;
    m_renewalRetry.stop();
    // The cache goes first, while m_userid still names the account folder.
    AccountCache::removeAll(m_userid);
    m_token.clear();
    m_userid.clear();
    m_nickname.clear();
    m_avatarUrl.clear();
    m_vipToken.clear();
    m_isVip = false;
    m_vipType = 0;
    m_stored.remove();
    emit loginStatusChanged();
    emit userInfoUpdated();
}

bool UserManager::takeOverLogin(const QJsonObject &data)
{
    const std::optional<LoginRecord> login = AccountReplies::login(data);
    if (!login)
        return false;
    m_awaitingStoredTokens = false;
    m_renewalRetry.stop();
    // A successful login or renewal resets the retry delay to its first value.
    m_renewalRetryMs = m_firstRetryMs;
    m_token = login->token;
    m_userid = login->userid;
    m_nickname = login->nickname;
    m_avatarUrl = login->avatarUrl;
    m_isVip = login->isVip;
    m_vipType = login->vipType;
    m_vipToken = login->vipToken;
    m_stored.save(record());
    return true;
}

void UserManager::invalidateLogin()
{
    m_awaitingStoredTokens = false;
    m_renewalRetry.stop();
    m_stored.remove();
    // Only the token and userid are cleared, which is enough for isLoggedIn to turn false; the
    // profile fields stay and userInfoUpdated is not emitted.
    m_token.clear();
    m_userid.clear();
    emit loginStatusChanged();
}

void UserManager::handleLoginReply(QNetworkReply *reply)
{
    setLoading(false);
    reply->deleteLater();
    const ServiceReply result = ServiceReply::readObject(reply, ServiceReply::Failure::Status);
    if (result.kind() == ServiceReply::Kind::ServiceError) {
        const QString message = result.errorText();
        // Without a service message the code is shown instead, so code 5 fills %1 with 5.
        emit loginFailed(message.isEmpty() ? tr("登录失败 (错误码: %1)").arg(result.code())
                                           : message);
        return;
    }
    if (!result.isOk()) {
        emit loginFailed(AccountReplies::failureText(result));
        return;
    }
    // Rejected when the data lacks the token or a positive userid.
    if (!takeOverLogin(result.object().value(QLatin1String("data")).toObject())) {
        emit loginFailed(tr("登录失败: 服务器未返回完整的登录信息"));
        return;
    }
    emit loginStatusChanged();
    emit userInfoUpdated();
    emit loginSuccess();
}

void UserManager::handlePhoneLoginReply(QNetworkReply *reply)
{
    // Handled exactly like a password login reply.
    handleLoginReply(reply);
}

void UserManager::handleCaptchaReply(QNetworkReply *reply)
{
    reply->deleteLater();
    const AccountReplies::CaptchaAnswer answer
        = AccountReplies::captcha(ServiceReply::readObject(reply, ServiceReply::Failure::Status));
    emit captchaSent(answer.sent, answer.message);
}

void UserManager::handleRefreshReply(QNetworkReply *reply)
{
    // isLoading is cleared before the userid check, so it also clears for replies that are
    // dropped.
    setLoading(false);
    reply->deleteLater();
    if (!isForCurrentUser(reply)) // logged out meanwhile
        return;
    const ServiceReply result = ServiceReply::readObject(reply, ServiceReply::Failure::Status);
    if (result.kind() == ServiceReply::Kind::ServiceError) {
        // A refusal by the service ends the session and deletes the stored login.
        invalidateLogin();
        emit tokenRefreshResult(false);
        return;
    }
    // Offline, an HTTP error or an unreadable answer says nothing about the
    // session: it is kept and renewed later. Only a refusal ends it.
    if (!result.isOk() || !takeOverLogin(result.object().value(QLatin1String("data")).toObject())) {
        // Also reached when the reply is OK but lacks the token or a positive userid.
        postponeRenewal();
        emit tokenRefreshResult(false);
        return;
    }
    emit loginStatusChanged();
    emit userInfoUpdated();
    emit tokenRefreshResult(true);
}

void UserManager::postponeRenewal()
{
    // After a logout or a refusal, no retry is scheduled.
    if (!isLoggedIn())
        return;
    qCInfo(lcAccount) << "登录续期失败，稍后重试:" << m_renewalRetryMs / 1000 << "s";
    // The delay doubles up to the cap: with the defaults the waits are 30, 60, 120, 240 and 480 s,
    // then 600 s for every further failure.
    m_renewalRetry.start(m_renewalRetryMs);
    m_renewalRetryMs = qMin(m_renewalRetryMs * 2, lastRenewalRetryMs);
}

void UserManager::fetchUserDetail()
{
    if (!isLoggedIn())
        return;
    send(QStringLiteral("/user/detail"),
         { { QStringLiteral("token"), m_token }, { QStringLiteral("userid"), m_userid } },
         &UserManager::handleUserDetailReply);
}

void UserManager::fetchUserPlaylist(int page, int pagesize)
{
    if (!isLoggedIn())
        return;
    qCDebug(lcAccount).noquote() << "[UserManager] fetchUserPlaylist called"
                                 << "userid:" << m_userid;
    send(QStringLiteral("/user/playlist"),
         { { QStringLiteral("token"), m_token },
           { QStringLiteral("userid"), m_userid },
           { QStringLiteral("page"), QString::number(page) },
           { QStringLiteral("pagesize"), QString::number(pagesize) } },
         &UserManager::handleUserPlaylistReply);
}

void UserManager::fetchPlaylistDetail(const QString &globalCollectionId, int page, int pagesize)
{
    if (!isLoggedIn())
        return;
    send(QStringLiteral("/playlist/track/all"),
         { { QStringLiteral("id"), globalCollectionId },
           { QStringLiteral("token"), m_token },
           { QStringLiteral("userid"), m_userid },
           { QStringLiteral("page"), QString::number(page) },
           { QStringLiteral("pagesize"), QString::number(pagesize) } },
         &UserManager::handlePlaylistDetailReply);
}

namespace {

// The reply's object, also when the service refused the request, or nothing
// after a network or HTTP error or a body that is not a JSON object; `error`
// then says which.
std::optional<QJsonObject> accountData(QNetworkReply *reply, QString *error = nullptr)
{
    // deleteLater only takes effect in the event loop, so the handlers may still read the request
    // after this call.
    reply->deleteLater();
    const ServiceReply result = ServiceReply::readObject(reply);
    if (!result.isOk()) {
        if (error)
            *error = AccountReplies::failureText(result);
        return std::nullopt;
    }
    return result.object();
}

// A query value of the request the reply answers, as it was given.
QString requestValue(const QNetworkReply *reply, const QString &key)
{
    // Decoded fully so the value compares equal to the one passed to send.
    return QUrlQuery(reply->request().url()).queryItemValue(key, QUrl::FullyDecoded);
}

} // namespace

// Replies asked for an account that is no longer the logged-in one are
// neither cached nor shown.
bool UserManager::isForCurrentUser(const QNetworkReply *reply) const
{
    // An empty m_userid never matches, so every reply arriving after logout is dropped.
    return !m_userid.isEmpty() && requestValue(reply, QStringLiteral("userid")) == m_userid;
}

void UserManager::handleUserDetailReply(QNetworkReply *reply)
{
    const auto root = accountData(reply);
    if (!root || !isForCurrentUser(reply))
        return;
    AccountCache::write(m_userid, QString::fromLatin1(AccountCache::userDetailFile), *root);
    emit userDetailReceived(root->toVariantMap());
}

void UserManager::handleUserPlaylistReply(QNetworkReply *reply)
{
    // A missing or non-numeric page gives 0.
    const int page = requestValue(reply, QStringLiteral("page")).toInt();
    QString error;
    const auto root = accountData(reply, &error);
    // Failures for an account that is no longer logged in are dropped, not reported.
    if (!isForCurrentUser(reply))
        return;
    if (!root) {
        emit userPlaylistFailed(page, error);
        return;
    }
    AccountCache::write(m_userid, QString::fromLatin1(AccountCache::playlistsFile), *root);
    emit userPlaylistReceived(root->toVariantMap(), page);
}

void UserManager::handlePlaylistDetailReply(QNetworkReply *reply)
{
    const QString id = requestValue(reply, QStringLiteral("id"));
    const int page = requestValue(reply, QStringLiteral("page")).toInt();
    QString error;
    const auto root = accountData(reply, &error);
    if (!isForCurrentUser(reply))
        return;
    if (!root) {
        emit playlistDetailFailed(id, page, error);
        return;
    }
    // An id that cannot name a file makes playlistFile empty, so nothing is cached but the reply
    // is still shown.
    AccountCache::write(m_userid, AccountCache::playlistFile(id), *root);
    emit playlistDetailReceived(root->toVariantMap(), id, page);
}

QVariantMap UserManager::loadCachedPlaylists()
{
    // When logged out m_userid is empty, so the read yields an empty map.
    return AccountCache::read(m_userid, QString::fromLatin1(AccountCache::playlistsFile));
}

QVariantMap UserManager::loadCachedPlaylistDetail(const QString &globalCollectionId)
{
    return AccountCache::read(m_userid, AccountCache::playlistFile(globalCollectionId));
}

void UserManager::cacheUserDetail(const QVariantMap &data)
{
    // Writes the same file that handleUserDetailReply fills, so the next loadCachedUserDetail
    // returns this map.
    AccountCache::write(m_userid, QString::fromLatin1(AccountCache::userDetailFile),
                        QJsonObject::fromVariantMap(data));
}

QVariantMap UserManager::loadCachedUserDetail()
{
    return AccountCache::read(m_userid, QString::fromLatin1(AccountCache::userDetailFile));
}
