/*
 * Drives the running player through scripted states and takes pictures in both themes. It first
 * shoots the desktop lyrics with nothing playing. It then plays a song that the service streams
 * slowly, so the lyric line and the download are both part-way when the pictures are taken. Every
 * step goes through ScreenshotRunner: runScript changes QML state, settle lets animations finish,
 * and grab or save writes the picture. The stream rate is set through the service's admin faults
 * endpoint in startSlowSong and reset at the end of run.
 */
#include "playershots.h"

#include "screenshotrunner.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QQuickWindow>
#include <QUrlQuery>

namespace {

// Wait after each state change before a picture is taken.
constexpr int settleMs = 700;
// The download takes this many seconds in all, so that it is about half done
// when the pictures are taken and moves little while they are.
constexpr int downloadSeconds = 60;
// The desktop lyrics float over whatever is behind them: a plain desktop.
const QColor desktopColor(0x4a, 0x55, 0x68);

// Each pass shoots dark first, then light.
const QStringList themes { QStringLiteral("dark"), QStringLiteral("light") };

// Builds the script expression that pushes a page from the ComponentPage resources.
QString pushPage(const QString &page)
{
    return QStringLiteral("BasicConfig.pushPage('qrc:/Src/ComponentPage/%1.qml')").arg(page);
}

} // namespace

// m_serviceBase comes from MIRELO_SERVICE_BASE. startSlowSong needs it to end in "/api", and
// chopped(4) strips that suffix to reach the admin endpoint.
PlayerShots::PlayerShots(ScreenshotRunner &runner, QQuickWindow *lyricsWindow)
    : m_runner(runner)
    , m_lyricsWindow(lyricsWindow)
    , m_serviceBase(qEnvironmentVariable("MIRELO_SERVICE_BASE"))
{
}

int PlayerShots::run()
{
    int failures = 0;
    // The lyrics window is shown with its controls first, so the empty state can be shot in both
    // themes.
    m_runner.runScript(QStringLiteral("desktopLyricsWindow.showControls = true; "
                                      "desktopLyricsWindow.visible = true"));
    for (const QString &theme : themes) {
        m_runner.runScript(QStringLiteral("AppTheme.isDark = %1")
                               .arg(theme == QLatin1String("dark") ? "true" : "false"));
        m_runner.settle(settleMs);
        failures += shootWindow(m_lyricsWindow, QStringLiteral("desktop-lyrics-empty"), theme);
    }

    // If no song reaches the wanted state, every playing picture is skipped and counted as a
    // single failure.
    if (!startSlowSong() || !waitForHalfSungLine(90000)) {
        qWarning("No song could be played slowly with a half-sung lyric line");
        return failures + 1;
    }
    // Called right after the half-sung state is reached, before any playing picture is taken.
    m_runner.runScript(QStringLiteral("playlistmanager.playstop()"));
    // A few liked songs, the playing one among them, for the "我喜欢" page and
    // the filled favourite and like buttons.
    m_runner.runScript(QStringLiteral(
        "var songs = recommendation.topSongsQml;"
        "songs.filter(function (s) { return s.songhash === playlistmanager.currentSonghash })"
        " .concat(songs.slice(0, 6)).forEach(function (s) {"
        " favoriteSongs.mark(s.songname, s.songhash, s.singername, s.union_cover,"
        " s.album_name, s.duration) })"));

    const QString backHome
        = QStringLiteral("BasicConfig.indexchange(0); ") + pushPage(QStringLiteral("HomePage"));
    for (const QString &theme : themes) {
        m_runner.runScript(QStringLiteral("AppTheme.isDark = %1")
                               .arg(theme == QLatin1String("dark") ? "true" : "false"));
        m_runner.settle(settleMs);
        // Each picture that cannot be taken adds one to failures.
        failures += m_runner.grab(QStringLiteral("main-playing"), theme) ? 0 : 1;
        const QList<QPair<QString, int>> pages { { QStringLiteral("LocalMusic"), 4 },
                                                 { QStringLiteral("RecentlyPlayed"), 5 },
                                                 { QStringLiteral("Favorites"), 6 } };
        // The number is the left-pane entry passed to indexchange before the page is pushed.
        for (const auto &[page, index] : pages) {
            m_runner.runScript(QStringLiteral("BasicConfig.indexchange(%1); ").arg(index)
                               + pushPage(page));
            m_runner.settle(settleMs);
            failures += m_runner.grab(QStringLiteral("page-%1-playing").arg(page), theme) ? 0 : 1;
        }
        // The cache with the songs of this run in it.
        m_runner.runScript(QStringLiteral("BasicConfig.indexchange(-1); ")
                           + pushPage(QStringLiteral("SettingsPage")));
        // The "SettingsPage" scope makes flickable resolve inside that page item. This scrolls the
        // flickable to its end.
        m_runner.runScript(QStringLiteral("flickable.contentY = flickable.contentHeight - "
                                          "flickable.height"),
                           QStringLiteral("SettingsPage"));
        m_runner.settle(settleMs);
        failures += m_runner.grab(QStringLiteral("page-SettingsPage-cache-playing"), theme) ? 0 : 1;
        // The scroll is reset so the next theme's pass starts the settings page at the top.
        m_runner.runScript(QStringLiteral("flickable.contentY = 0"),
                           QStringLiteral("SettingsPage"));
        m_runner.runScript(backHome);
        m_runner.runScript(QStringLiteral("root.lyricsOpened = true"));
        // An extra 800 ms lets the now-playing slide finish.
        m_runner.settle(settleMs + 800);
        failures += m_runner.grab(QStringLiteral("page-PlayingPage-playing"), theme) ? 0 : 1;
        m_runner.runScript(QStringLiteral("root.lyricsOpened = false"));
        failures += shootWindow(m_lyricsWindow, QStringLiteral("desktop-lyrics-playing"), theme);
        m_runner.runScript(QStringLiteral("desktopLyricsWindow.isVertical = true"));
        m_runner.settle(settleMs);
        failures += shootWindow(m_lyricsWindow, QStringLiteral("desktop-lyrics-vertical-playing"),
                                theme);
        m_runner.runScript(QStringLiteral("desktopLyricsWindow.isVertical = false"));
        m_runner.settle(settleMs);
        failures += shootControls(theme);
    }
    m_runner.runScript(QStringLiteral("desktopLyricsWindow.visible = false"));
    // Clears the fault set in startSlowSong; chopped(4) removes the "/api" suffix from the base.
    request("POST", QUrl(m_serviceBase.chopped(4) + QStringLiteral("/admin/faults?reset=1")));
    return failures;
}

// The popups of the everyday controls, the list of keys and the mini player.
int PlayerShots::shootControls(const QString &theme)
{
    int failures = 0;
    auto *window = m_runner.runScript(QStringLiteral("root")).value<QObject *>();
    // A missing popup, or one whose open call fails, counts as one failure. Otherwise the popup is
    // opened, allowed to settle, grabbed, closed and allowed to settle again.
    const auto shootPopup = [&](const QString &name, const QString &popupName) {
        // window is null when the script returned no object, and then every popup counts as
        // missing.
        QObject *popup = window ? window->findChild<QObject *>(popupName) : nullptr;
        if (!popup || !QMetaObject::invokeMethod(popup, "open")) {
            qWarning().noquote() << "No popup" << popupName;
            ++failures;
            return;
        }
        m_runner.settle(settleMs);
        failures += m_runner.grab(name, theme) ? 0 : 1;
        QMetaObject::invokeMethod(popup, "close");
        m_runner.settle(settleMs);
    };
    shootPopup(QStringLiteral("control-volume"), QStringLiteral("barVolumePopup"));
    shootPopup(QStringLiteral("dialog-shortcuts"), QStringLiteral("shortcutsHelp"));
    // The speed and sleep-timer popups are shot with the now-playing page open.
    m_runner.runScript(QStringLiteral("root.lyricsOpened = true"));
    m_runner.settle(settleMs + 800);
    shootPopup(QStringLiteral("control-speed"), QStringLiteral("speedMenu"));
    shootPopup(QStringLiteral("control-sleep-timer"), QStringLiteral("sleepTimerMenu"));
    m_runner.runScript(QStringLiteral("root.lyricsOpened = false"));

    m_runner.runScript(QStringLiteral("root.openMiniPlayer()"));
    m_runner.settle(settleMs);
    auto *mini = qobject_cast<QQuickWindow *>(
        m_runner.runScript(QStringLiteral("root.miniPlayer")).value<QObject *>());
    failures += shootWindow(mini, QStringLiteral("mini-player"), theme);
    m_runner.runScript(QStringLiteral("root.closeMiniPlayer()"));
    m_runner.settle(settleMs);
    return failures;
}

// A window of its own over a plain desktop.
int PlayerShots::shootWindow(QQuickWindow *window, const QString &name, const QString &theme)
{
    // A null window or a failed grab counts as one failure.
    const QImage image = window ? window->grabWindow() : QImage();
    if (image.isNull())
        return 1;
    // RGB32 has no alpha, so translucent parts of the window are blended over desktopColor.
    QImage picture(image.size(), QImage::Format_RGB32);
    picture.fill(desktopColor);
    QPainter painter(&picture);
    painter.drawImage(0, 0, image);
    painter.end();
    return m_runner.save(picture, name, theme) ? 0 : 1;
}

// Plays the first top song that has a lyric, sent slowly by the service.
bool PlayerShots::startSlowSong()
{
    // Without a base ending in "/api", no song can be slowed and this returns false at once.
    if (!m_serviceBase.endsWith(QLatin1String("/api")))
        return false;
    const QVariantList songs
        = m_runner.runScript(QStringLiteral("recommendation.topSongsQml")).toList();
    for (const QVariant &entry : songs) {
        const QVariantMap song = entry.toMap();
        const QString hash = song.value(QStringLiteral("songhash")).toString();
        QUrl urlQuery(m_serviceBase + QStringLiteral("/song/url"));
        urlQuery.setQuery(QStringLiteral("hash=") + hash);
        const QJsonArray urls = QJsonDocument::fromJson(request("GET", urlQuery))
                                    .object()
                                    .value(QLatin1String("url"))
                                    .toArray();
        // size stays 0 when the HEAD reply has no Content-Length, and the song is then skipped.
        qint64 size = 0;
        if (urls.isEmpty())
            continue;
        request("HEAD", QUrl(urls.first().toString()), &size);
        if (size <= 0)
            continue;
        // The rate is the file size divided by downloadSeconds: a 6000000-byte file gives 100000,
        // so the whole file takes about 60 seconds.
        request("POST",
                QUrl(m_serviceBase.chopped(4)
                     + QStringLiteral("/admin/faults?stream-rate=%1").arg(size / downloadSeconds)));
        // Looks the song up again by hash inside QML and plays it.
        m_runner.runScript(QStringLiteral("var s = recommendation.topSongsQml.find(function (x) {"
                                          " return x.songhash === '%1' });"
                                          "playlistmanager.addandplay(s.songname, s.songhash,"
                                          " s.singername, s.union_cover, s.album_name, s.duration)")
                               .arg(hash));
        // Polls every 200 ms for up to 8 s for lyrics to load. If none arrive, the loop moves on
        // to the next song and the next POST replaces the rate.
        QDeadlineTimer deadline(8000);
        while (!deadline.hasExpired()) {
            m_runner.settle(200);
            if (m_runner.runScript(QStringLiteral("playlistmanager.m_lyrics.length")).toInt() > 0)
                return true;
        }
    }
    return false;
}

bool PlayerShots::waitForHalfSungLine(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // Short polls, so the moment the sung index equals exactly half is not missed.
        m_runner.settle(20);
        const double downloaded
            = m_runner.runScript(QStringLiteral("playlistmanager.downloadProgress")).toDouble();
        const int count
            = m_runner.runScript(QStringLiteral("playlistmanager.lyricCharCount")).toInt();
        const int index
            = m_runner.runScript(QStringLiteral("playlistmanager.lyricCharIndex")).toInt();
        // Accepts a download between 42% and 60%, a line of at least four characters, and the sung
        // index exactly at half. A count of 10 needs index 5; a count of 7 needs index 3 because
        // of integer division.
        if (downloaded >= 0.42 && downloaded < 0.6 && count >= 4 && index == count / 2)
            return true;
    }
    return false;
}

QByteArray PlayerShots::request(const QByteArray &verb, const QUrl &url, qint64 *contentLength)
{
    // A new manager is made for each call, and the nested event loop blocks until the reply
    // finishes.
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    // A HEAD sent as a custom verb would wait for a body.
    QNetworkReply *reply
        = verb == "HEAD" ? network.head(request) : network.sendCustomRequest(request, verb);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    if (contentLength)
        *contentLength = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return body;
}
