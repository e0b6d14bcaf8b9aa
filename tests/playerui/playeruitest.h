#pragma once

#include "serviceprocess.h"
#include "together/websocketclient.h"
#include "uiharness.h"

#include <memory>
#include <QList>
#include <QPointF>
#include <QString>

class QQuickItem;

// A song of the local music service's catalogue, as the pages add it.
struct CatalogueSong
{
    QString title;
    QString hash;
    QString singer;
    QString cover;
    QString album;
    QString duration;
};

// The real application against a fresh local music service, with the
// helpers the player UI tests share.
class PlayerUi
{
public:
    // Starts the service (with extra arguments) and the application.
    bool start(const QStringList &serviceArguments = {});

    UiHarness &ui() { return m_ui; }
    const UiHarness &ui() const { return m_ui; }
    ServiceProcess &service() { return *m_service; }

    // Songs of the catalogue found by a keyword ("集" finds 45).
    QList<CatalogueSong> search(const QString &keyword = QStringLiteral("集"), int count = 50);
    QString addSongScript(const CatalogueSong &song, const char *method = "addSong") const;
    void addSong(const CatalogueSong &song);
    void clearQueue();
    // Publishes `recorder` as the room client "websocket".
    void useRoomClient(WebSocketClient *recorder);

    // Plays the song and waits until the position moves.
    bool playAndWait(const CatalogueSong &song, int timeoutMs = 20000);

    // Searches the scene (popups included) for an item by object name.
    QQuickItem *item(const QString &objectName) const;
    QPointF centreOf(QQuickItem *item) const;
    void hover(const QPointF &windowPos);
    void press(const QPointF &windowPos);
    void move(const QPointF &windowPos);
    void release(const QPointF &windowPos);

    // Warnings the QML engine printed since the last call.
    QStringList takeQmlWarnings();

private:
    std::unique_ptr<ServiceProcess> m_service;
    UiHarness m_ui { UiHarness::Program };
};

// Replaces the room client seen by the pages with one that records the
// calls made to it instead of talking to a room server.
class RoomCallRecorder : public WebSocketClient
{
    Q_OBJECT
    Q_PROPERTY(bool connected MEMBER connected NOTIFY connectedChanged)

public:
    RoomCallRecorder()
        : WebSocketClient(nullptr, nullptr)
    {
    }

    Q_INVOKABLE void resumeTogether() { calls.append(QStringLiteral("resumeTogether")); }
    Q_INVOKABLE void pauseTogether() { calls.append(QStringLiteral("pauseTogether")); }
    Q_INVOKABLE void playNextTogether() { calls.append(QStringLiteral("playNextTogether")); }
    Q_INVOKABLE void playTogetherByHash(const QString &songhash)
    {
        calls.append(QStringLiteral("playTogetherByHash|") + songhash);
    }
    Q_INVOKABLE void addSongToTogether(const QString &title, const QString &songhash,
                                       const QString &singername, const QString &album_name,
                                       const QString &duration, const QString &union_cover)
    {
        calls.append(QStringList { QStringLiteral("addSongToTogether"), title, songhash, singername,
                                   album_name, duration, union_cover }
                         .join(QLatin1Char('|')));
    }

    bool connected = false;
    QStringList calls;

signals:
    void connectedChanged();
};
