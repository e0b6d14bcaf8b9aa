#pragma once

#include <memory>
#include <QObject>
#include <QPointer>
#include <QWindow>

class QLocalServer;
class QLockFile;

// One instance per user: the first holds a lock file and a local server,
// both named for the user; a later start knocks on that server and leaves.
class SingleApplication : public QObject
{
    Q_OBJECT

public:
    explicit SingleApplication(const QString &key, QObject *parent = nullptr);
    ~SingleApplication() override;

    bool isRunning() const { return m_running; }
    void setWindow(QWindow *window) { m_window = window; }
    void notifyRunningInstance();

    static QString lockFilePath(const QString &key);
    static QString serverName(const QString &key);

private:
    void onNewConnection();

    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    QPointer<QWindow> m_window;
    bool m_running = false;
};
