#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QUrl>

class QThread;
class QTcpServer;
class QTcpSocket;

// An HTTP/1.1 server on 127.0.0.1 for audio streams, in its own thread; answers
// each path exactly as scripted: status, body, with or without Content-Length,
// sent at a chosen pace, held at an offset until released, or cut off.
class StreamingHttpServer
{
public:
    struct Route
    {
        int status = 200;
        QByteArray contentType = "audio/mpeg";
        QByteArray body;
        bool sendLength = true;
        int chunkSize = 0; // 0: the whole body at once
        int intervalMs = 0;
        qint64 holdAt = -1; // stop at this offset until release()
        qint64 cutAt = -1; // close the connection after this many body bytes
        bool ranges = true; // answer "Range: bytes=N-" with 206
    };

    StreamingHttpServer();
    ~StreamingHttpServer();

    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>" + path
    QString url(const QString &path) const;

    // path may carry a query ("/api/song/url?hash=a"); a request matches its
    // full target first, then its path alone.
    void setRoute(const QString &path, const Route &route);
    int requestCount(const QString &path) const;
    QByteArray lastRequestHeaders(const QString &path) const;
    // Lets held transfers of path continue.
    void release(const QString &path);

    bool findRoute(const QString &target, Route &route, QString &key);
    void countRequest(const QString &key, const QByteArray &headers);
    bool isReleased(const QString &key) const;

private:
    QThread *m_thread = nullptr;
    QObject *m_core = nullptr;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    QHash<QString, Route> m_routes;
    QHash<QString, int> m_counts;
    QHash<QString, QByteArray> m_headers;
    QHash<QString, bool> m_released;
};
