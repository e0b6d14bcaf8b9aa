// Measures how fast the local music service serves audio: one stream after
// another on one connection, then 32 connections at once, each fetching
// several songs. Every body is checked against its Content-Length.
#include "serviceprocess.h"

#include <cstdio>
#include <memory>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTimer>
#include <vector>

namespace {

// Fetches a list of paths one after another over one keep-alive connection.
class StreamClient : public QObject
{
public:
    // Connecting starts the first request, and each finished body starts the next. A disconnect
    // before the list is done counts as an error and ends the client.
    StreamClient(quint16 port, QStringList paths)
        : m_paths(std::move(paths))
    {
        connect(&m_socket, &QTcpSocket::connected, this, [this] { next(); });
        connect(&m_socket, &QTcpSocket::readyRead, this, [this] { read(); });
        connect(&m_socket, &QTcpSocket::disconnected, this, [this] {
            if (!m_done) {
                ++m_errors;
                finish();
            }
        });
        // A size of 0 lifts the read buffer limit.
        m_socket.setReadBufferSize(0);
        // Timing starts at construction, so each client's time includes connecting.
        m_clock.start();
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    }

    bool done() const { return m_done; }
    qint64 bytes() const { return m_bytes; }
    int errors() const { return m_errors; }
    qint64 elapsedMs() const { return m_elapsed; }

private:
    // Clears the per-response state and sends the next GET; after the last path, the client
    // finishes. With HTTP/1.1 and no Connection header, the same connection is kept for the next
    // request.
    void next()
    {
        if (m_index >= m_paths.size()) {
            finish();
            return;
        }
        m_head.clear();
        m_expected = -1;
        m_received = 0;
        m_socket.write("GET " + m_paths[m_index++].toUtf8()
                       + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    }

    void read()
    {
        while (m_socket.bytesAvailable() > 0 && !m_done) {
            if (m_expected < 0) {
                // The head is capped at 4096 bytes, and the same read may also bring the start of
                // the body after the blank line.
                m_head += m_socket.read(4096 - m_head.size());
                const int end = int(m_head.indexOf("\r\n\r\n"));
                if (end < 0)
                    continue;
                const QByteArray head = m_head.left(end);
                // The header is searched in lower case; 15 is the length of "content-length:", so
                // "Content-Length: 1000" gives 1000. When it is the last header, no CRLF follows
                // it in head, and the negative length makes mid take the rest.
                const int at = int(head.toLower().indexOf("content-length:"));
                if (!head.startsWith("HTTP/1.1 200") || at < 0) {
                    ++m_errors;
                    finish();
                    return;
                }
                m_expected
                    = head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
                // Body bytes that arrived with the head count as received.
                m_received = m_head.size() - (end + 4);
            } else {
                // Body bytes are skipped unread, so only their count is kept.
                m_received += m_socket.skip(m_socket.bytesAvailable());
            }
            // A body longer than announced counts as an error; either way, the byte total grows by
            // the announced length.
            if (m_expected >= 0 && m_received >= m_expected) {
                if (m_received != m_expected)
                    ++m_errors;
                m_bytes += m_expected;
                next();
            }
        }
    }

    // m_done is set before abort, so a disconnected signal raised by the abort is not counted as
    // an error.
    void finish()
    {
        m_done = true;
        m_elapsed = m_clock.elapsed();
        m_socket.abort();
    }

    QTcpSocket m_socket;
    QStringList m_paths;
    int m_index = 0;
    QByteArray m_head;
    qint64 m_expected = -1;
    qint64 m_received = 0;
    qint64 m_bytes = 0;
    int m_errors = 0;
    bool m_done = false;
    QElapsedTimer m_clock;
    qint64 m_elapsed = 0;
};

// Returns true when all clients finish within the limit and false otherwise; clients keep their
// partial counts either way.
bool runAll(const std::vector<std::unique_ptr<StreamClient>> &clients, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < limitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        bool all = true;
        for (const auto &c : clients)
            all = all && c->done();
        if (all)
            return true;
    }
    return false;
}

double mbPerSecond(qint64 bytes, qint64 ms)
{
    // MB here is 10^6 bytes: 75,000,000 bytes in 1500 ms gives 50.0, and zero ms gives 0.
    return ms > 0 ? double(bytes) / 1e6 / (double(ms) / 1000.0) : 0.0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    ServiceProcess service({ QStringLiteral("--quiet") });
    if (!service.start()) {
        std::fprintf(stderr, "cannot start the service: %s\n", qPrintable(service.errorString()));
        return 1;
    }

    QFile manifestFile(ServiceProcess::sharedCatalogueDir() + QStringLiteral("/manifest.json"));
    // If the manifest cannot be read, the song list stays empty and the program ends below.
    manifestFile.open(QIODevice::ReadOnly);
    QStringList paths;
    for (const QJsonValue &v : QJsonDocument::fromJson(manifestFile.readAll())
                                   .object()
                                   .value(QStringLiteral("songs"))
                                   .toArray())
        paths.append(QStringLiteral("/api/stream/%1.mp3")
                         .arg(v.toObject().value(QStringLiteral("hash")).toString()));
    if (paths.isEmpty()) {
        std::fprintf(stderr, "no songs in the catalogue\n");
        return 1;
    }

    // One connection, every song once (about 75 MB).
    std::vector<std::unique_ptr<StreamClient>> single;
    single.push_back(std::make_unique<StreamClient>(service.port(), paths));
    const bool singleDone = runAll(single, 60000);
    const StreamClient &one = *single.front();
    std::printf("one stream:        %6.1f MB/s  (%.1f MB in %.2f s, %d errors%s)\n",
                mbPerSecond(one.bytes(), one.elapsedMs()), double(one.bytes()) / 1e6,
                double(one.elapsedMs()) / 1000.0, one.errors(),
                singleDone ? "" : ", time limit reached");

    // 32 connections at once, four songs each, starting at different songs.
    QElapsedTimer clock;
    clock.start();
    std::vector<std::unique_ptr<StreamClient>> many;
    for (int i = 0; i < 32; ++i) {
        QStringList mine;
        for (int k = 0; k < 4; ++k)
            mine.append(paths[(i * 3 + k) % paths.size()]);
        many.push_back(std::make_unique<StreamClient>(service.port(), mine));
    }
    const bool manyDone = runAll(many, 120000);
    // Wall time of the whole group, used for the combined rate.
    const qint64 wall = clock.elapsed();
    qint64 bytes = 0, slowest = 0;
    int errors = 0, finished = 0;
    for (const auto &c : many) {
        bytes += c->bytes();
        errors += c->errors();
        finished += c->done() ? 1 : 0;
        slowest = std::max(slowest, c->elapsedMs());
    }
    std::printf("32 streams at once: %6.1f MB/s in all (%.1f MB in %.2f s, slowest stream %.2f s, "
                "%d of 32 finished, %d errors%s)\n",
                mbPerSecond(bytes, wall), double(bytes) / 1e6, double(wall) / 1000.0,
                double(slowest) / 1000.0, finished, errors, manyDone ? "" : ", time limit reached");

    // The exit code ignores the speed goal; only unfinished runs and errors fail it.
    const bool ok = singleDone && manyDone && one.errors() == 0 && errors == 0;
    const bool fastEnough = mbPerSecond(one.bytes(), one.elapsedMs()) >= 50.0;
    std::printf("goal: at least 50 MB/s on one stream and 32 streams without errors: %s\n",
                ok && fastEnough ? "met" : "NOT met");
    service.stop();
    return ok ? 0 : 1;
}
