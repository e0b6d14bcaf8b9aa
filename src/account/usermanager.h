#pragma once

#include "storedlogin.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPair>
#include <QTimer>
#include <QtQmlIntegration/qqmlintegration.h>
#include <QVariantMap>

class QNetworkReply;

// The user's session with the music service: the two logins, the SMS code,
// renewal and logout, the login kept across runs, and the user's detail,
// playlists and playlist tracks with their cache files.
Q_MOC_INCLUDE(<QNetworkReply>)

class UserManager : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(bool isLoggedIn READ isLoggedIn NOTIFY loginStatusChanged)
    Q_PROPERTY(QString nickname READ nickname NOTIFY userInfoUpdated)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY userInfoUpdated)
    Q_PROPERTY(QString userid READ userid NOTIFY userInfoUpdated)
    Q_PROPERTY(bool isVip READ isVip NOTIFY userInfoUpdated)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)

public:
    // A renewal that could not reach the service is tried again after this
    // delay, doubled after each further failure up to the last one.
    static constexpr int firstRenewalRetryMs = 30 * 1000;
    static constexpr int lastRenewalRetryMs = 10 * 60 * 1000;

    explicit UserManager(QObject *parent = nullptr);

    bool isLoggedIn() const { return !m_token.isEmpty() && !m_userid.isEmpty(); }
    QString nickname() const;
    QString avatarUrl() const { return m_avatarUrl; }
    QString userid() const { return m_userid; }
    bool isVip() const { return m_isVip; }
    bool isLoading() const { return m_isLoading; }
    int vipType() const { return m_vipType; }
    void setRenewalRetryDelay(int firstMs) { m_firstRetryMs = m_renewalRetryMs = firstMs; }
    bool renewalPending() const { return m_renewalRetry.isActive(); }

    Q_INVOKABLE void login(const QString &username, const QString &password);
    Q_INVOKABLE void sendCaptcha(const QString &mobile);
    Q_INVOKABLE void loginByPhone(const QString &mobile, const QString &code);
    Q_INVOKABLE void refreshToken();
    Q_INVOKABLE void logout();

    Q_INVOKABLE void fetchUserDetail();
    Q_INVOKABLE void fetchUserPlaylist(int page = 1, int pagesize = 30);
    Q_INVOKABLE void fetchPlaylistDetail(const QString &globalCollectionId, int page = 1,
                                         int pagesize = 30);
    Q_INVOKABLE QVariantMap loadCachedPlaylists();
    Q_INVOKABLE QVariantMap loadCachedPlaylistDetail(const QString &globalCollectionId);
    Q_INVOKABLE void cacheUserDetail(const QVariantMap &data);
    Q_INVOKABLE QVariantMap loadCachedUserDetail();

signals:
    void loginStatusChanged();
    void userInfoUpdated();
    void isLoadingChanged();
    void loginSuccess();
    void loginFailed(const QString &error);
    void captchaSent(bool success, const QString &msg);
    void tokenRefreshResult(bool success);
    void userDetailReceived(const QVariantMap &data);
    // Each reply names the request it answers: the page, and the playlist.
    void userPlaylistReceived(const QVariantMap &data, int page);
    void playlistDetailReceived(const QVariantMap &data, const QString &globalCollectionId,
                                int page);
    // The request got no usable reply (network or HTTP error, not JSON).
    void userPlaylistFailed(int page, const QString &error);
    void playlistDetailFailed(const QString &globalCollectionId, int page, const QString &error);
    // The stored tokens have been looked up (found or not) after start.
    void storedLoginLoaded();

private slots:
    void handleLoginReply(QNetworkReply *reply);
    void handleCaptchaReply(QNetworkReply *reply);
    void handlePhoneLoginReply(QNetworkReply *reply);
    void handleRefreshReply(QNetworkReply *reply);
    void handleUserDetailReply(QNetworkReply *reply);
    void handleUserPlaylistReply(QNetworkReply *reply);
    void handlePlaylistDetailReply(QNetworkReply *reply);

private:
    using QueryItems = QList<QPair<QString, QString>>;
    using Handler = void (UserManager::*)(QNetworkReply *);

    void send(const QString &path, const QueryItems &items, Handler handler);
    void setLoading(bool loading);
    bool takeOverLogin(const QJsonObject &data);
    void invalidateLogin();
    void postponeRenewal();
    bool isForCurrentUser(const QNetworkReply *reply) const;
    void onStoredTokens(const QString &token, const QString &vipToken);
    LoginRecord record() const;

    QNetworkAccessManager m_network;
    StoredLogin m_stored;
    QString m_token;
    QString m_userid;
    QString m_nickname;
    QString m_avatarUrl;
    bool m_isVip = false;
    bool m_isLoading = false;
    int m_vipType = 0;
    QString m_vipToken;
    // The tokens of the stored login are still being read and may be applied.
    bool m_awaitingStoredTokens = false;
    QTimer m_renewalRetry;
    int m_firstRetryMs = firstRenewalRetryMs;
    int m_renewalRetryMs = firstRenewalRetryMs;
};
