#include "usermanager.h"

#include "accountcache.h"
#include "accountreply.h"
#include "app/logging.h"
#include "app/servicerequest.h"

#include <QJsonObject>
#include <QNetworkReply>
#include <QUrlQuery>

UserManager::UserManager(QObject *parent)
    : QObject(parent)
{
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
}

QString UserManager::nickname() const
{
    return m_nickname.isEmpty() ? QStringLiteral("未登录") : m_nickname;
}

void UserManager::onStoredTokens(const QString &token, const QString &vipToken)
{
    // A login, renewal or logout since the start decides instead.
    if (m_awaitingStoredTokens) {
        m_awaitingStoredTokens = false;
        m_token = token;
        m_vipToken = vipToken;
        if (isLoggedIn())
            emit loginStatusChanged();
    }
    emit storedLoginLoaded();
}

void UserManager::send(const QString &path, const QueryItems &items, Handler handler)
{
    QNetworkReply *reply = m_network.post(
        ServiceRequest::post(path, items, ServiceRequest::Agent::Account), QByteArray());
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
    return { m_token, m_userid, m_nickname, m_avatarUrl, m_isVip, m_vipType, m_vipToken };
}

void UserManager::login(const QString &username, const QString &password)
{
    if (username.isEmpty() || password.isEmpty()) {
        emit loginFailed(QStringLiteral("用户名或密码不能为空"));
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
        emit captchaSent(false, QStringLiteral("手机号不能为空"));
        return;
    }
    send(QStringLiteral("/captcha/sent"), { { QStringLiteral("mobile"), mobile } },
         &UserManager::handleCaptchaReply);
}

void UserManager::loginByPhone(const QString &mobile, const QString &code)
{
    if (mobile.isEmpty() || code.isEmpty()) {
        emit loginFailed(QStringLiteral("手机号或验证码不能为空"));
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
    m_awaitingStoredTokens = false;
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

void UserManager::takeOverLogin(const QJsonObject &data)
{
    m_awaitingStoredTokens = false;
    m_token = data.value(QLatin1String("token")).toString();
    // Read wide: ids beyond the 32-bit range must not collapse to 0.
    m_userid = QString::number(data.value(QLatin1String("userid")).toInteger());
    m_nickname = data.value(QLatin1String("nickname")).toString();
    m_avatarUrl = data.value(QLatin1String("pic")).toString();
    m_isVip = data.value(QLatin1String("is_vip")).toInt() == 1;
    m_vipType = data.value(QLatin1String("vip_type")).toInt();
    m_vipToken = data.value(QLatin1String("vip_token")).toString();
    m_stored.save(record());
}

void UserManager::invalidateLogin()
{
    m_awaitingStoredTokens = false;
    m_stored.remove();
    m_token.clear();
    m_userid.clear();
    emit loginStatusChanged();
}

void UserManager::handleLoginReply(QNetworkReply *reply)
{
    setLoading(false);
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        emit loginFailed(QStringLiteral("网络错误: ") + AccountReply::errorText(reply));
        return;
    }
    const auto root = AccountReply::object(reply->readAll());
    if (!root) {
        emit loginFailed(QStringLiteral("服务器返回数据格式错误"));
        return;
    }
    if (root->value(QLatin1String("status")).toInt() == 1) {
        takeOverLogin(root->value(QLatin1String("data")).toObject());
        emit loginStatusChanged();
        emit userInfoUpdated();
        emit loginSuccess();
        return;
    }
    const int code = root->value(QLatin1String("error_code")).toInt();
    QString message = root->value(QLatin1String("message")).toString();
    if (message.isEmpty())
        message = QStringLiteral("登录失败 (错误码: %1)").arg(code);
    emit loginFailed(message);
}

void UserManager::handlePhoneLoginReply(QNetworkReply *reply)
{
    handleLoginReply(reply);
}

void UserManager::handleCaptchaReply(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        emit captchaSent(false, QStringLiteral("网络错误: ") + AccountReply::errorText(reply));
        return;
    }
    const auto root = AccountReply::object(reply->readAll());
    if (!root) {
        emit captchaSent(false, QStringLiteral("服务器返回数据格式错误"));
        return;
    }
    const int code = root->value(QLatin1String("error_code")).toInt();
    if (root->value(QLatin1String("status")).toInt() == 1 || code == 0) {
        emit captchaSent(true, QStringLiteral("验证码已发送"));
        return;
    }
    QString message = root->value(QLatin1String("message")).toString();
    if (message.isEmpty())
        message = QStringLiteral("发送失败 (错误码: %1)").arg(code);
    emit captchaSent(false, message);
}

void UserManager::handleRefreshReply(QNetworkReply *reply)
{
    setLoading(false);
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        invalidateLogin();
        emit tokenRefreshResult(false);
        return;
    }
    const auto root = AccountReply::object(reply->readAll());
    if (!root) {
        emit tokenRefreshResult(false);
        return;
    }
    if (root->value(QLatin1String("status")).toInt() == 1) {
        takeOverLogin(root->value(QLatin1String("data")).toObject());
        emit loginStatusChanged();
        emit userInfoUpdated();
        emit tokenRefreshResult(true);
        return;
    }
    invalidateLogin();
    emit tokenRefreshResult(false);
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

// The reply's object, or nothing after a network or HTTP error or a body
// that is not a JSON object; `error` then says which.
std::optional<QJsonObject> accountData(QNetworkReply *reply, QString *error = nullptr)
{
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        if (error)
            *error = QStringLiteral("网络错误: ") + AccountReply::errorText(reply);
        return std::nullopt;
    }
    auto root = AccountReply::object(reply->readAll());
    if (!root && error)
        *error = QStringLiteral("服务器返回数据格式错误");
    return root;
}

// A query value of the request the reply answers, as it was given.
QString requestValue(const QNetworkReply *reply, const QString &key)
{
    return QUrlQuery(reply->request().url()).queryItemValue(key, QUrl::FullyDecoded);
}

} // namespace

void UserManager::handleUserDetailReply(QNetworkReply *reply)
{
    const auto root = accountData(reply);
    if (!root)
        return;
    AccountCache::write(QString::fromLatin1(AccountCache::userDetailFile), *root);
    emit userDetailReceived(root->toVariantMap());
}

void UserManager::handleUserPlaylistReply(QNetworkReply *reply)
{
    const int page = requestValue(reply, QStringLiteral("page")).toInt();
    QString error;
    const auto root = accountData(reply, &error);
    if (!root) {
        emit userPlaylistFailed(page, error);
        return;
    }
    AccountCache::write(QString::fromLatin1(AccountCache::playlistsFile), *root);
    emit userPlaylistReceived(root->toVariantMap(), page);
}

void UserManager::handlePlaylistDetailReply(QNetworkReply *reply)
{
    const QString id = requestValue(reply, QStringLiteral("id"));
    const int page = requestValue(reply, QStringLiteral("page")).toInt();
    QString error;
    const auto root = accountData(reply, &error);
    if (!root) {
        emit playlistDetailFailed(id, page, error);
        return;
    }
    AccountCache::write(AccountCache::playlistFile(id), *root);
    emit playlistDetailReceived(root->toVariantMap(), id, page);
}

QVariantMap UserManager::loadCachedPlaylists()
{
    return AccountCache::read(QString::fromLatin1(AccountCache::playlistsFile));
}

QVariantMap UserManager::loadCachedPlaylistDetail(const QString &globalCollectionId)
{
    return AccountCache::read(AccountCache::playlistFile(globalCollectionId));
}

void UserManager::cacheUserDetail(const QVariantMap &data)
{
    AccountCache::write(QString::fromLatin1(AccountCache::userDetailFile),
                        QJsonObject::fromVariantMap(data));
}

QVariantMap UserManager::loadCachedUserDetail()
{
    return AccountCache::read(QString::fromLatin1(AccountCache::userDetailFile));
}
