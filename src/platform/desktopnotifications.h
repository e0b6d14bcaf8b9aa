#pragma once

#include <optional>
#include <QObject>
#include <QString>

// Desktop notifications: org.freedesktop.Notifications on the session bus
// (nothing is shown elsewhere). Each notification replaces the one before,
// so that they never pile up.
class DesktopNotifications : public QObject
{
    Q_OBJECT

public:
    // appId names the desktop entry and the icon.
    DesktopNotifications(const QString &appName, const QString &appId, QObject *parent = nullptr);

    // imageFile is a local picture shown with the text; it may be empty.
    void show(const QString &title, const QString &body, const QString &imageFile);
    // The id the desktop gave the newest notification; 0 before the first.
    quint32 currentId() const { return m_id; }

signals:
    void shown(quint32 id);

private:
    struct Request
    {
        QString title;
        QString body;
        QString imageFile;
    };
    void send(const Request &request);

    QString m_appName;
    QString m_appId;
    quint32 m_id = 0;
    // Sent while the previous one had no id yet: waits for it.
    bool m_waiting = false;
    std::optional<Request> m_next;
    bool m_failureLogged = false;
};
