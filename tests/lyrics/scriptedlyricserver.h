#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QSemaphore>
#include <QString>
#include <QStringList>
#include <QThread>

// The music service's two lyric endpoints, served from its own thread on
// 127.0.0.1 with replies scripted by the test. Unscripted requests get 404.
class ScriptedLyricServer : public QThread
{
public:
    ScriptedLyricServer();
    ~ScriptedLyricServer() override;

    // Service base to hand to the program, "http://127.0.0.1:<port>/api".
    QString base() const;

    // Reply of "/search/lyric" for that hash.
    void setSearchReply(const QString &hash, const QByteArray &body, int status = 200);
    // Reply of "/lyric" for that id.
    void setContentReply(const QString &id, const QByteArray &body, int status = 200);
    // Convenience: one candidate (id = "id-" + hash, accesskey "key") whose content is krc.
    void serveLyric(const QString &hash, const QString &krc);

    // "<path>?<decoded query>" of every request received so far, in order.
    QStringList requests() const;

protected:
    void run() override;

private:
    struct Reply
    {
        QByteArray body;
        int status = 200;
    };

    mutable QMutex m_mutex;
    QHash<QString, Reply> m_search;
    QHash<QString, Reply> m_content;
    QStringList m_requests;
    QSemaphore m_ready;
    quint16 m_port = 0;
};
