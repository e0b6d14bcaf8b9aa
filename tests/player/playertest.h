#pragma once

#include "core/songinfo.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QString>
#include <QtTest>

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

} // namespace PlayerTest

#define MIRELO_PLAYER_TEST_MAIN(TestClass)                                                         \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        PlayerTest::prepareProcess();                                                              \
        QGuiApplication app(argc, argv);                                                           \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
