/*
 * Gives every room client test a fresh scripted server, player, account and client, plus a helper
 * that connects and waits for the initial sync.
 */
#include "roomclienttestcase.h"

#include "core/servicesettings.h"

#include <QTest>

void RoomClientTestCase::init()
{
    m_server = std::make_unique<ScriptedRoomServer>();
    // The address goes into the environment and settings are reloaded before the client is made,
    // so the client targets this test's server.
    qputenv("MIRELO_ROOM_SERVER", m_server->address().toUtf8());
    ServiceSettings::reload();
    m_player = RecordingPlayer();
    m_account = FakeAccount();
    m_client = std::make_unique<RoomClientTestPeer>(nullptr, nullptr);
    m_client->setTogetherPlayer(&m_player);
    m_client->setTogetherAccount(&m_account);
}

void RoomClientTestCase::cleanup()
{
    // The client goes first, so it is torn down before its server.
    m_client.reset();
    m_server.reset();
}

void RoomClientTestCase::connectClient(const QString &room, const QString &user)
{
    m_client->setUrl(room, user);
    QTRY_COMPARE(m_client->connectionState(), WebSocketClient::Connected);
    // The sync after connecting: playlist, members, current song, a heartbeat.
    QTRY_VERIFY(m_server->countAction(200) == 1 && m_server->countHeartbeats() == 1);
    // Cleared so that tests see only what follows the sync.
    m_server->clearReceived();
    m_player.calls.clear();
}

void RoomClientTestCase::expectSent(const QString &text)
{
    QTRY_VERIFY2(m_server->received().contains(text),
                 qPrintable(m_server->received().join(QLatin1Char('\n'))));
}
