#pragma once

#include "recordingplayer.h"
#include "roomclienttestpeer.h"
#include "scriptedroomserver.h"
#include "together/websocketclient.h"

#include <memory>
#include <QObject>

// The room client against a scripted server on 127.0.0.1, with a recording
// player and a fake account; every test starts from a fresh pair.
class RoomClientTestCase : public QObject
{
    Q_OBJECT

protected:
    void connectClient(const QString &room = QStringLiteral("8"),
                       const QString &user = QStringLiteral("1001"));
    void expectSent(const QString &text);

    // For tests of timing: the client's periods (heartbeat, silence limit,
    // back-off) counted in this many ms instead of seconds, so that a 5 s
    // heartbeat beats every 100 ms.
    static constexpr int fastUnitMs = 20;

    std::unique_ptr<ScriptedRoomServer> m_server;
    std::unique_ptr<RoomClientTestPeer> m_client;
    RecordingPlayer m_player;
    FakeAccount m_account;

private slots:
    void init();
    void cleanup();
};
