#pragma once

#include <functional>
#include <memory>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>

class QWebSocket;
class ScreenshotRunner;

// The project's room server as a child process on a free port; start() also
// points the program at it (MIRELO_ROOM_SERVER), so call it before the
// application is created.
class RoomServerChild
{
public:
    ~RoomServerChild();
    bool start();
    quint16 port() const { return m_port; }
    // Holds the server still (SIGSTOP) or lets it run again (SIGCONT).
    void freeze(bool frozen);

private:
    QProcess m_process;
    quint16 m_port = 0;
};

// Pictures of the listen-together pages in both themes: the join page logged
// out, logged in with an empty room list and with active rooms, and the room
// page with members, a queue and a chat in progress that holds a failed line
// and one still being sent. Other members are raw connections of this tool.
class TogetherShots
{
public:
    TogetherShots(ScreenshotRunner &runner, RoomServerChild &rooms);
    ~TogetherShots();

    // Returns the number of pictures that could not be taken.
    int run();

private:
    int shoot(const QString &name);
    bool waitUntil(const std::function<bool()> &condition, int timeoutMs);
    bool logIn();
    void showJoinPage();
    bool refreshRoomList();
    QWebSocket *addMember(const QString &room, const QString &userid, const QString &nickname);
    void send(QWebSocket *member, int action, const QString &userid, const QJsonObject &params);
    QList<QJsonObject> catalogueSongs(const QString &keyword, int count);
    QString avatarFor(const QString &userid) const;
    void buildRooms();
    bool joinRoom(const QString &room);

    ScreenshotRunner &m_runner;
    RoomServerChild &m_rooms;
    QList<std::shared_ptr<QWebSocket>> m_members;
};
