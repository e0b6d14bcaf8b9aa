/*
 * Builds request objects for the room server and routes its messages. actionOf reads the action
 * code strictly. dispatch emits the signal for each recognised code, then the message's "actions"
 * array if there is one. Unknown codes only raise errorAnswerReceived, and only when the status is
 * "error".
 */
#include "roomprotocol.h"

#include <cmath>
#include <limits>

namespace RoomProtocol {

QJsonObject request(int action, const QString &userid, const std::optional<QJsonObject> &params)
{
    QJsonObject object { { QStringLiteral("action"), action },
                         { QStringLiteral("userid"), userid } };
    // With nullopt the "params" key is left out entirely; an empty object still gives "params":
    // {}.
    if (params)
        object.insert(QStringLiteral("params"), *params);
    return object;
}

QJsonObject songParams(const QString &songname, const QString &songhash, const QString &singername,
                       const QString &albumname, const QString &duration, const QString &coverurl)
{
    return {
        { QStringLiteral("songname"), songname },     { QStringLiteral("songhash"), songhash },
        { QStringLiteral("singername"), singername }, { QStringLiteral("albumname"), albumname },
        { QStringLiteral("duration"), duration },     { QStringLiteral("coverurl"), coverurl }
    };
}

QJsonObject songParams(const QVariantMap &song)
{
    // The map's keys differ from the wire's: "album_name" is sent as albumname and "union_cover"
    // as coverurl; missing keys give empty strings.
    const auto field
        = [&song](const char *key) { return song.value(QLatin1String(key)).toString(); };
    return songParams(field("songname"), field("songhash"), field("singername"),
                      field("album_name"), field("duration"), field("union_cover"));
}

int actionOf(const QJsonObject &message)
{
    const QJsonValue value = message.value(QLatin1String("action"));
    // Numbers in JSON are doubles here; a code sent as a string such as "200" yields -1.
    if (!value.isDouble())
        return -1;
    const double number = value.toDouble();
    // 200.0 gives 200, while 200.5 and 1e12 give -1. The range is checked before the cast because
    // converting an out-of-range double to int is undefined.
    if (std::floor(number) != number || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max())
        return -1;
    return static_cast<int>(number);
}

} // namespace RoomProtocol

void RoomDispatcher::dispatch(const QJsonObject &message)
{
    using namespace RoomProtocol;
    const int action = actionOf(message);
    const QJsonValue data = message.value(QLatin1String("data"));
    const QJsonValue actions = message.value(QLatin1String("actions"));
    switch (action) {
    case CurrentSong:
    case SongChanged:
        // A song or progress message without object data raises no signal of its own; only its
        // "actions" can still go out.
        if (data.isObject())
            emit songInfoReceived(data.toObject());
        break;
    case Playlist:
    case PlaylistChanged:
        emit playlistReceived(message);
        break;
    case Members:
    case MemberList:
        emit clientListReceived(message);
        break;
    case Progress:
        if (data.isObject())
            emit progressReceived(data.toObject());
        break;
    case ChatEcho:
        if (data.isObject())
            emit chatReceived(data.toObject());
        break;
    case Activity:
        if (actions.isArray())
            emit actionsReceived(actions.toArray());
        // return rather than break, so the activity array is not emitted a second time below.
        return;
    default:
        // Codes that only the client sends, such as Next or Pause, and the -1 of an unreadable
        // action also land here.
        if (message.value(QLatin1String("status")).toString() == QLatin1String("error"))
            emit errorAnswerReceived(message.value(QLatin1String("message")).toString());
        break;
    }
    // Any other message's "actions" follow after its own signal, so handlers see the state first.
    if (actions.isArray())
        emit actionsReceived(actions.toArray());
}
