// The room list over HTTP, and the addresses derived from the room-server setting.
#include "core/servicesettings.h"
#include "together/roomaddress.h"
#include "together/websocketclient.h"

#include <memory>
#include <QHttpServer>
#include <QHttpServerResponder>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QQueue>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace {

// Defaults to an empty body, sent at once with status 200. The body comes first, so tests can
// write {body}, {body, delay} or {body, delay, status}.
struct Answer
{
    QByteArray body;
    int delayMs = 0;
    int status = 200;
};

// Answers GET /rooms in its own thread with the queued bodies, each after its delay.
class RoomListServer
{
public:
    // Creates the HTTP server inside the worker thread. The blocking call returns only after
    // listen(), so m_port is set before the constructor ends.
    RoomListServer()
    {
        m_thread.start();
        m_context = new QObject;
        m_context->moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            m_context,
            [this] {
                m_http = new QHttpServer(m_context);
                m_http->route(
                    "/rooms", [this](const QHttpServerRequest &, QHttpServerResponder &&responder) {
                        // When nothing is queued, the request gets a default Answer: an empty body
                        // with status 200.
                        Answer answer;
                        {
                            QMutexLocker lock(&m_mutex);
                            ++m_requests;
                            if (!m_answers.isEmpty())
                                answer = m_answers.dequeue();
                        }
                        // The responder can only be moved, so it is kept in a shared_ptr that the
                        // copied timer lambda can hold.
                        auto shared = std::make_shared<QHttpServerResponder>(std::move(responder));
                        // The socket is the timer's context, so the timer is dropped if the socket
                        // is destroyed. The QPointer check covers the same case.
                        QPointer<QTcpSocket> socket = shared->socket();
                        QTimer::singleShot(answer.delayMs, socket, [shared, socket, answer] {
                            if (!socket)
                                return;
                            shared->write(
                                answer.body, "application/json",
                                static_cast<QHttpServerResponder::StatusCode>(answer.status));
                        });
                    });
                // Port 0 lets the system pick a free port, and listen() returns the port it chose.
                m_port = m_http->listen(QHostAddress::LocalHost, 0);
            },
            Qt::BlockingQueuedConnection);
    }
    // The context is deleted in its own thread, which deletes the HTTP server with it, before the
    // thread is stopped.
    ~RoomListServer()
    {
        QMetaObject::invokeMethod(
            m_context, [this] { delete m_context; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    // Locked, because the route handler dequeues from the server thread.
    void queue(const Answer &answer)
    {
        QMutexLocker lock(&m_mutex);
        m_answers.enqueue(answer);
    }
    // Counts every request, including those that found no queued answer.
    int requests() const
    {
        QMutexLocker lock(&m_mutex);
        return m_requests;
    }
    // Not locked: m_port is written before the constructor returns and never changes afterwards.
    quint16 port() const { return m_port; }

private:
    QThread m_thread;
    QObject *m_context = nullptr;
    QHttpServer *m_http = nullptr;
    mutable QMutex m_mutex;
    QQueue<Answer> m_answers;
    int m_requests = 0;
    quint16 m_port = 0;
};

} // namespace

class TestRoomList : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void addresses_data();
    void addresses();
    void emptyArrayReplacesList();
    void ignoresWhatIsNotAnArray_data();
    void ignoresWhatIsNotAnArray();
    void slowReplyIsAbortedAfterFiveSeconds();
    void laterFinishingReplyWins();

private:
    std::unique_ptr<RoomListServer> m_server;
    std::unique_ptr<WebSocketClient> m_client;
};

// The address setting points at the local list server, and reload() runs before the client is
// created.
void TestRoomList::init()
{
    m_server = std::make_unique<RoomListServer>();
    qputenv("MIRELO_ROOM_SERVER",
            QByteArray("ws://127.0.0.1:") + QByteArray::number(m_server->port()));
    ServiceSettings::reload();
    m_client = std::make_unique<WebSocketClient>(nullptr, nullptr);
}

// The client goes first, so no request is still in flight when the server is destroyed.
void TestRoomList::cleanup()
{
    m_client.reset();
    m_server.reset();
}

// Non-loopback ws addresses are upgraded to wss and https, while loopback hosts keep ws and http.
// /ws and /rooms are appended after any path prefix.
void TestRoomList::addresses_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("socket");
    QTest::addColumn<QString>("list");
    QTest::addRow("loopback ws") << "ws://127.0.0.1:3001"
                                 << "ws://127.0.0.1:3001/ws"
                                 << "http://127.0.0.1:3001/rooms";
    QTest::addRow("localhost ws") << "ws://localhost:3001"
                                  << "ws://localhost:3001/ws"
                                  << "http://localhost:3001/rooms";
    QTest::addRow("remote wss") << "wss://rooms.example.org"
                                << "wss://rooms.example.org/ws"
                                << "https://rooms.example.org/rooms";
    QTest::addRow("remote ws upgraded") << "ws://rooms.example.org:8080"
                                        << "wss://rooms.example.org:8080/ws"
                                        << "https://rooms.example.org:8080/rooms";
    QTest::addRow("path prefix") << "wss://example.org/listen/"
                                 << "wss://example.org/listen/ws"
                                 << "https://example.org/listen/rooms";
}

void TestRoomList::addresses()
{
    QFETCH(QString, setting);
    QFETCH(QString, socket);
    QFETCH(QString, list);
    qputenv("MIRELO_ROOM_SERVER", setting.toUtf8());
    ServiceSettings::reload();
    QCOMPARE(RoomAddress::socketUrl().toString(), socket);
    QCOMPARE(RoomAddress::roomListUrl().toString(), list);
}

// A valid array fills the list. A later empty array still emits roomListUpdated and leaves the
// list empty.
void TestRoomList::emptyArrayReplacesList()
{
    QSignalSpy updated(m_client.get(), &WebSocketClient::roomListUpdated);
    // Only the first entry has all three fields.
    m_server->queue(
        { R"([{"room_id":"8","member_count":2,"current_song":"歌"},{"room_id":"9"}])" });
    m_client->fetchRoomList();
    QTRY_COMPARE(updated.size(), 1);
    QCOMPARE(m_client->roomList().size(), 2);
    const QVariantMap first = m_client->roomList().at(0).toMap();
    QCOMPARE(first.value("room_id"), "8");
    QCOMPARE(first.value("member_count").toInt(), 2);
    QCOMPARE(first.value("current_song"), "歌");

    m_server->queue({ "[]" });
    m_client->fetchRoomList();
    QTRY_COMPARE(updated.size(), 2);
    QVERIFY(m_client->roomList().isEmpty());
}

// Each row is a reply that must leave the list unchanged: an object that holds an array, text that
// is not JSON, or a valid array sent with status 500.
void TestRoomList::ignoresWhatIsNotAnArray_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addRow("object with an array") << QByteArray(R"({"rooms":[{"room_id":"x"}]})") << 200;
    QTest::addRow("not json") << QByteArray("<html>") << 200;
    QTest::addRow("server error") << QByteArray(R"([{"room_id":"x"}])") << 500;
}

void TestRoomList::ignoresWhatIsNotAnArray()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QSignalSpy updated(m_client.get(), &WebSocketClient::roomListUpdated);
    // The list holds "kept" first, so a wrongly applied reply would show up.
    m_server->queue({ R"([{"room_id":"kept"}])" });
    m_client->fetchRoomList();
    QTRY_COMPARE(updated.size(), 1);
    m_server->queue({ body, 0, status });
    m_client->fetchRoomList();
    // Waiting for the second request makes sure the bad reply was asked for before the wait below.
    QTRY_COMPARE(m_server->requests(), 2);
    // A reply that changes nothing announces nothing: only time shows it.
    QTest::qWait(300);
    QCOMPARE(updated.size(), 1);
    QCOMPARE(m_client->roomList().at(0).toMap().value("room_id"), "kept");
}

void TestRoomList::slowReplyIsAbortedAfterFiveSeconds()
{
    QSignalSpy updated(m_client.get(), &WebSocketClient::roomListUpdated);
    // The reply is held back for 7000 ms.
    m_server->queue({ R"([{"room_id":"late"}])", 7000 });
    m_client->fetchRoomList();
    // Past the time the reply comes: it was aborted before.
    QTest::qWait(7600);
    // No update and an empty list: the late reply was not applied.
    QCOMPARE(updated.size(), 0);
    QVERIFY(m_client->roomList().isEmpty());
}

// Two fetches run at once. The first is answered after 800 ms and the second after 50 ms. The list
// ends as the reply that finished last, "first", not the one that was requested last.
void TestRoomList::laterFinishingReplyWins()
{
    QSignalSpy updated(m_client.get(), &WebSocketClient::roomListUpdated);
    m_server->queue({ R"([{"room_id":"first"}])", 800 });
    m_server->queue({ R"([{"room_id":"second"}])", 50 });
    m_client->fetchRoomList();
    // Waiting until the server has seen the first request makes it take the 800 ms answer. The
    // second request then takes the 50 ms answer.
    QTRY_COMPARE(m_server->requests(), 1);
    m_client->fetchRoomList();
    // Both replies are applied, one after the other.
    QTRY_COMPARE(updated.size(), 2);
    QCOMPARE(m_client->roomList().at(0).toMap().value("room_id"), "first");
}

QTEST_MAIN(TestRoomList)
#include "tst_roomlist.moc"
