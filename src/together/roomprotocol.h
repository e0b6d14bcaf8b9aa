#pragma once

#include "roomactions.h"

#include <optional>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QVariantMap>

// The request envelope of the room protocol.
namespace RoomProtocol {

// {"action", ["params",] "userid"}; serialised compactly its keys read in that order.
QJsonObject request(int action, const QString &userid,
                    const std::optional<QJsonObject> &params = std::nullopt);

// The "params" of an add-song request.
QJsonObject songParams(const QString &songname, const QString &songhash, const QString &singername,
                       const QString &albumname, const QString &duration, const QString &coverurl);
// The same for a song map ("songname", "songhash", "singername", "album_name", "duration",
// "union_cover").
QJsonObject songParams(const QVariantMap &song);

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
