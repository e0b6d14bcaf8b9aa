/*
 * Drives the real application and a local music service for the player UI tests. start launches
 * the service process, hands its base URL to the UI harness and only then starts the application.
 * search queries the service's /search endpoint over HTTP and turns the JSON into CatalogueSong
 * records, so it needs start to have succeeded first. Songs reach the application's queue as
 * playlistmanager calls, evaluated as script text built from quoted fields. Item lookup, pointer
 * events and QML warnings all go through the same harness and its window.
 */
#include "playeruitest.h"

#include "app/application.h"
#include "app/uicontrollers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Wraps text as a single-quoted script literal so song fields can be spliced into evaluated code.
// Backslashes are doubled before quotes are escaped, so the backslash added for a quote is not
// doubled again: it's becomes 'it\'s'.
QString quoted(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

} // namespace

bool PlayerUi::start(const QStringList &serviceArguments)
{
    // Assigning the unique_ptr destroys any service from an earlier start before the new one is
    // used.
    m_service = std::make_unique<ServiceProcess>(serviceArguments);
    if (!m_service->start()) {
        qWarning().noquote() << "service:" << m_service->errorString();
        return false;
    }
    // The harness must know the service URL before the application starts.
    m_ui.prepare(m_service->baseUrl());
    return m_ui.start();
}

QList<CatalogueSong> PlayerUi::search(const QString &keyword, int count)
{
    QNetworkAccessManager network;
    QUrl url(m_service->baseUrl() + QStringLiteral("/search"));
    // The keyword is percent-encoded so characters such as & or spaces cannot break the query;
    // only page 1 is asked for, so count caps the number of results.
    url.setQuery(QStringLiteral("keywords=%1&page=1&pagesize=%2")
                     .arg(QString::fromLatin1(QUrl::toPercentEncoding(keyword)))
                     .arg(count));
    QNetworkReply *reply = network.get(QNetworkRequest(url));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // Waits up to ten seconds for the reply to finish before reading its body.
    finished.wait(10000);
    // A missing or non-JSON body gives an empty object, so the loop below adds nothing and an
    // empty list is returned.
    const QJsonObject data
        = QJsonDocument::fromJson(reply->readAll()).object().value("data").toObject();
    delete reply;
    QList<CatalogueSong> songs;
    for (const QJsonValue &value : data.value(QLatin1String("info")).toArray()) {
        const QJsonObject info = value.toObject();
        CatalogueSong song;
        song.title = info.value(QLatin1String("songname")).toString();
        song.hash = info.value(QLatin1String("hash")).toString();
        song.singer = info.value(QLatin1String("singername")).toString();
        song.album = info.value(QLatin1String("album_name")).toString();
        // The pages take every field as text, so the integer duration is turned into a string; a
        // missing duration becomes "0".
        song.duration = QString::number(info.value(QLatin1String("duration")).toInt());
        // The cover URL template's {size} placeholder is filled with 400, so ".../{size}/a.jpg"
        // becomes ".../400/a.jpg".
        song.cover = info.value(QLatin1String("trans_param"))
                         .toObject()
                         .value(QLatin1String("union_cover"))
                         .toString()
                         .replace(QLatin1String("{size}"), QLatin1String("400"));
        songs.append(song);
    }
    return songs;
}

// Argument order follows the playlistmanager method: title, hash, singer, cover, album, duration.
// For example, addSong('A', 'H', 'S', 'C', 'B', '200').
QString PlayerUi::addSongScript(const CatalogueSong &song, const char *method) const
{
    return QStringLiteral("playlistmanager.%1(%2, %3, %4, %5, %6, %7)")
        .arg(QLatin1String(method), quoted(song.title), quoted(song.hash), quoted(song.singer),
             quoted(song.cover), quoted(song.album), quoted(song.duration));
}

void PlayerUi::addSong(const CatalogueSong &song)
{
    m_ui.eval(addSongScript(song));
}

void PlayerUi::clearQueue()
{
    m_ui.eval(QStringLiteral("playlistmanager.clearPlaylist()"));
}

void PlayerUi::useRoomClient(WebSocketClient *recorder)
{
    QQmlEngine *engine = m_ui.application()->engine();
    // Sets the root context property that the pages look up as websocket, then passes the engine
    // to UiControllers::republish.
    engine->rootContext()->setContextProperty(QStringLiteral("websocket"), recorder);
    UiControllers::republish(engine);
}

bool PlayerUi::playAndWait(const CatalogueSong &song, int timeoutMs)
{
    m_ui.eval(addSongScript(song, "addandplay"));
    // Polls until the application is not paused, its position is past zero and its current hash
    // equals this song's. All three are needed, because a different song already playing would
    // meet the first two. Returns false if timeoutMs passes first.
    return QTest::qWaitFor(
        [&] {
            return !m_ui.eval(QStringLiteral("playlistmanager.isPaused")).toBool()
                && m_ui.eval(QStringLiteral("playlistmanager.percent")).toDouble() > 0
                && m_ui.eval(QStringLiteral("playlistmanager.currentSonghash")).toString()
                == song.hash;
        },
        timeoutMs);
}

namespace {

// Depth-first, pre-order, in child order: the first item with the name wins.
QQuickItem *findInScene(QQuickItem *item, const QString &objectName)
{
    if (!item)
        return nullptr;
    if (item->objectName() == objectName)
        return item;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findInScene(child, objectName))
            return found;
    }
    return nullptr;
}

} // namespace

QQuickItem *PlayerUi::item(const QString &objectName) const
{
    // The harness lookup is tried first. Otherwise the window's content item tree is walked; the
    // result is null if neither finds the item or there is no window.
    if (QQuickItem *found = m_ui.findItem(objectName))
        return found;
    return m_ui.window() ? findInScene(m_ui.window()->contentItem(), objectName) : nullptr;
}

QPointF PlayerUi::centreOf(QQuickItem *item) const
{
    // Gives the centre in scene coordinates, which the pointer helpers take as window positions. A
    // null item gives (0, 0).
    return item ? item->mapToScene(QPointF(item->width() / 2, item->height() / 2)) : QPointF();
}

void PlayerUi::hover(const QPointF &windowPos)
{
    // toPoint rounds fractional positions to whole pixels.
    QTest::mouseMove(m_ui.window(), windowPos.toPoint());
}

void PlayerUi::press(const QPointF &windowPos)
{
    QTest::mousePress(m_ui.window(), Qt::LeftButton, Qt::NoModifier, windowPos.toPoint());
}

void PlayerUi::move(const QPointF &windowPos)
{
    QTest::mouseMove(m_ui.window(), windowPos.toPoint());
}

void PlayerUi::release(const QPointF &windowPos)
{
    QTest::mouseRelease(m_ui.window(), Qt::LeftButton, Qt::NoModifier, windowPos.toPoint());
}

QStringList PlayerUi::takeQmlWarnings()
{
    // Reads the warnings, then clears the log, so each call returns only what was printed since
    // the previous one.
    const QStringList warnings = m_ui.qmlWarnings();
    m_ui.clearLog();
    return warnings;
}
