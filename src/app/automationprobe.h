#pragma once

#include <memory>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPointF>

class QLocalServer;
class QLocalSocket;
class QQmlEngine;
class QQuickItem;

// Lets the end-to-end tests and the figures script drive the real program
// through its windows: a local socket (same user only) taking one JSON
// command per line and answering one JSON object per line. It exists only
// when MIRELO_AUTOMATION_SOCKET names the socket path.
//
//   {"cmd":"get","name":"barTitle","props":["text"]}
//   {"cmd":"set","name":"searchField","prop":"text","value":"晚风"}
//   {"cmd":"click","name":"playNowButton","index":1}   (also "hover")
//   {"cmd":"click","name":"barProgressInput","at":[0.8,0.5]}   (a point of the item)
//   {"cmd":"type","name":"searchField","text":"晚风","enter":true}
//   {"cmd":"call","context":"playlistmanager","method":"playNext","args":[]}
//   {"cmd":"ping"}                                      (answers the process id)
//
// Targets are named by "name" (an objectName in any window, the nth shown
// one with "index") or "context" (a controller's context name).
class AutomationProbe : public QObject
{
    Q_OBJECT

public:
    static std::unique_ptr<AutomationProbe> fromEnvironment(QQmlEngine *engine);
    ~AutomationProbe() override;

    // Objects outside the windows whose children may be named (the tray menu).
    void addRoot(QObject *root) { m_roots.append(root); }
    QJsonObject handle(const QJsonObject &command);

private:
    AutomationProbe(QQmlEngine *engine, QObject *parent = nullptr);
    bool listen(const QString &path);
    void onNewConnection();
    void onReadyRead(QLocalSocket *socket);

    QObject *target(const QJsonObject &command, QJsonObject *reply) const;
    QList<QObject *> named(const QString &name) const;
    QJsonObject click(QObject *object, bool press, QPointF at);
    QJsonObject type(QQuickItem *item, const QString &text, bool enter);
    QJsonObject call(QObject *object, const QString &method, const QJsonArray &args);

    QPointer<QQmlEngine> m_engine;
    QLocalServer *m_server = nullptr;
    QList<QPointer<QObject>> m_roots;
};
