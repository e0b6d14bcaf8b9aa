#pragma once

#include <optional>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>

// Action codes and the request envelope of the room protocol.
namespace RoomProtocol {

enum Action {
    CurrentSong = 200,
    Next = 201,
    PlayByHash = 202,
    Pause = 203,
    Resume = 204,
    AddSong = 205,
    RemoveSong = 206,
    MoveUp = 207,
    Playlist = 208,
    SongChanged = 209,
    PlaylistChanged = 210,
    Members = 211,
    MemberList = 212,
    Progress = 213,
    Chat = 300,
    ChatEcho = 301,
    Activity = 302,
};

// {"action", ["params",] "userid"}; serialised compactly its keys read in that order.
QJsonObject request(int action, const QString &userid,
                    const std::optional<QJsonObject> &params = std::nullopt);

// The "action" member as an integer; missing, fractional or not a number gives -1.
int actionOf(const QJsonObject &message);

} // namespace RoomProtocol

// Routes every object the room server sends to the handler of its code.
class RoomDispatcher : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void dispatch(const QJsonObject &message);

signals:
    void songInfoReceived(const QJsonObject &data); // 200, 209
    void playlistReceived(const QJsonObject &message); // 208, 210
    void clientListReceived(const QJsonObject &message); // 211, 212
    void progressReceived(const QJsonObject &data); // 213
    void chatReceived(const QJsonObject &data); // 301
    void actionsReceived(const QJsonArray &actions); // 302, or "actions" of any message
    void errorAnswerReceived(const QString &message);
};
