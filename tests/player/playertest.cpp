#include "playertest.h"

#include "core/servicesettings.h"
#include "player/audiocache.h"
#include "streaminghttpserver.h"

#include <QFile>

namespace PlayerTest {

void prepareProcess()
{
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
}

void useService(const StreamingHttpServer &server)
{
    qputenv("MIRELO_SERVICE_BASE", server.url(QStringLiteral("/api")).toUtf8());
    ServiceSettings::reload();
}

SongInfo song(const QString &title, const QString &hash, const QString &singer)
{
    SongInfo s;
    s.title = title;
    s.songhash = hash;
    s.singername = singer;
    s.album_name = QStringLiteral("专辑");
    s.duration = QStringLiteral("00:05");
    return s;
}

void writeCacheFile(const SongInfo &song, const QByteArray &bytes)
{
    AudioCache::ensureDirectory();
    QFile file(AudioCache::filePath(song));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace PlayerTest
