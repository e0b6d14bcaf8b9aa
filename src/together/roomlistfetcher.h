#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>
#include <QVariantList>

// The room server's list of active rooms (GET "/rooms"), kept until a later
// fetch succeeds. Failures are silent: the previous list stays.
class RoomListFetcher : public QObject
{
    Q_OBJECT

public:
    static constexpr int transferTimeoutMs = 5000;

    explicit RoomListFetcher(QObject *parent = nullptr);

    QVariantList roomList() const { return m_roomList; }
    void fetch(const QUrl &url);

signals:
    void roomListUpdated();

private:
    QNetworkAccessManager m_networkManager;
    QVariantList m_roomList;
};
