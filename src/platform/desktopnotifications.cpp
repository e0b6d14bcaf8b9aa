/*
 * Sends notifications over D-Bus one at a time. The id the desktop returns is passed as
 * replaces_id on the next call, so each notification replaces the previous one. While a call waits
 * for its id, only the newest request is kept. It is sent once the reply arrives, so it carries
 * the fresh id.
 */
#include "desktopnotifications.h"

#include "core/logging.h"

#include <QUrl>
#include <QVariantMap>

#ifdef Q_OS_LINUX
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif

DesktopNotifications::DesktopNotifications(const QString &appName, const QString &appId,
                                           QObject *parent)
    : QObject(parent)
    , m_appName(appName)
    , m_appId(appId)
{
}

void DesktopNotifications::show(const QString &title, const QString &body, const QString &imageFile)
{
    const Request request { title, body, imageFile };
    // A second request during the wait overwrites the first one queued, so only the latest text is
    // shown.
    if (m_waiting) {
        m_next = request;
        return;
    }
    send(request);
}

void DesktopNotifications::send(const Request &request)
{
#ifdef Q_OS_LINUX
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus the request is dropped and m_waiting stays false, so later calls try
    // again.
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), m_appId);
    if (!request.imageFile.isEmpty())
        hints.insert(QStringLiteral("image-path"),
                     QUrl::fromLocalFile(request.imageFile).toString());
    // Notify's arguments in order: app name, replaces_id, icon name, summary, body, no actions,
    // hints, and -1 for the server's default timeout.
    call << m_appName << m_id << m_appId << request.title << request.body << QStringList() << hints
         << -1;
    // Set before the asynchronous call, so a show arriving before the reply is queued instead of
    // sent without the new id.
    m_waiting = true;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *finished) {
                finished->deleteLater();
                m_waiting = false;
                const QDBusPendingReply<quint32> reply = *finished;
                if (reply.isError()) {
                    // Only the first failure in a row is logged; a success clears the flag.
                    if (!m_failureLogged)
                        qCInfo(lcPlatform) << "无法显示桌面通知:" << reply.error().message();
                    m_failureLogged = true;
                } else {
                    m_failureLogged = false;
                    m_id = reply.value();
                    emit shown(m_id);
                }
                // The queued request goes out after m_id is updated, so it replaces the
                // notification just shown.
                if (m_next) {
                    const Request next = *m_next;
                    m_next.reset();
                    send(next);
                }
            });
#else
    Q_UNUSED(request)
#endif
}
