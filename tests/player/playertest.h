#pragma once

#include "core/songinfo.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QString>
#include <QtTest>

class PlaylistManager;
class StreamingHttpServer;

// Shared set-up of the player tests.
namespace PlayerTest {

// The media back end of the program; before the application object exists.
void prepareProcess();
// Sends the music service requests to server ("/api/...").
void useService(const StreamingHttpServer &server);

SongInfo song(const QString &title, const QString &hash,
              const QString &singer = QStringLiteral("歌手"));
void writeCacheFile(const SongInfo &song, const QByteArray &bytes);
// Queues `count` cached songs "歌0", "歌1", ... with hashes h0, h1, ...
void fillQueue(PlaylistManager &player, int count, double seconds = 4);
bool isPlaying(const PlaylistManager &player);

} // namespace PlayerTest

#define MIRELO_PLAYER_TEST_MAIN(TestClass)                                                         \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        PlayerTest::prepareProcess();                                                              \
        QGuiApplication app(argc, argv);                                                           \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
