#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

class QFile;
class QTcpSocket;
class QTimer;

namespace MusicService {

// How one file body goes out: which bytes, how fast, and whether the
// connection is cut short (the fault switches of the stream endpoints).
struct StreamPlan
{
    QString path;
    QByteArray contentType = "audio/mpeg";
    qint64 fileSize = 0;
    qint64 from = 0; // first byte of the body
    qint64 to = -1; // last byte of the body
    bool partial = false; // answer 206 with Content-Range
    qint64 rate = 0; // bytes per second, 0 = as fast as the connection takes
    bool sendLength = true;
    qint64 cutAfter = -1; // body bytes before the connection is closed; -1 = all
    bool keepAlive = true;
    bool headOnly = false;
};

// Writes the head and then the body of a file reply, a slice at a time as the
// socket drains, so many large bodies can go out at once at full speed or at
// a fixed rate. Lives as a child of the socket and ends with it.
class StreamSender : public QObject
{
    Q_OBJECT
public:
    static bool start(QTcpSocket *socket, const StreamPlan &plan);

private:
    StreamSender(QTcpSocket *socket, const StreamPlan &plan);
    bool open();
    void pump();
    void finish();

    QPointer<QTcpSocket> m_socket;
    StreamPlan m_plan;
    QFile *m_file = nullptr;
    const uchar *m_data = nullptr;
    qint64 m_pos = 0;
    qint64 m_limit = 0; // stop before this byte
    qint64 m_sent = 0;
    QTimer *m_timer = nullptr;
    QElapsedTimer m_clock;
    bool m_done = false;
    bool m_closeAfter = false;
};

} // namespace MusicService
