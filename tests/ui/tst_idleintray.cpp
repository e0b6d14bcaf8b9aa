#include "serviceprocess.h"
#include "uiharness.h"

#include "app/application.h"
#include "app/hiddentrim.h"

#include <memory>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QHash>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

// Records the events that mean something keeps waking the program up: timer
// ticks (QTimer, QML Timer, the animation driver) and render-loop updates.
class WakeUpCounter : public QObject
{
public:
    WakeUpCounter() { m_clock.start(); }

    struct Ticks
    {
        int count = 0;
        qint64 firstMs = 0;
        qint64 lastMs = 0;
    };
    QHash<QString, Ticks> ticks;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Timer || event->type() == QEvent::UpdateRequest) {
            const QObject *owner = watched->parent();
            const auto *timer = qobject_cast<QTimer *>(watched);
            const QString name = QString::fromLatin1(watched->metaObject()->className())
                + QLatin1Char(' ') + watched->objectName() + QStringLiteral(" in ")
                + (owner ? QString::fromLatin1(owner->metaObject()->className()) : QString())
                + (timer ? QStringLiteral(" every %1 ms").arg(timer->interval()) : QString())
                + (event->type() == QEvent::Timer ? QStringLiteral(" timer")
                                                  : QStringLiteral(" update"));
            Ticks &t = ticks[name];
            if (t.count++ == 0)
                t.firstMs = m_clock.elapsed();
            t.lastMs = m_clock.elapsed();
        }
        return false;
    }

private:
    QElapsedTimer m_clock;
};

// A song has played with the now-playing page and the desktop lyrics open;
// then playback pauses and the window goes to the tray. From then on nothing
// may tick.
class TestIdleInTray : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void trayLetsGoOfTheClosedNowPlayingPage();
    void nothingTicksWhenHiddenAndPaused();

private:
    std::unique_ptr<ServiceProcess> m_service;
    UiHarness m_ui { UiHarness::Program };
};

void TestIdleInTray::initTestCase()
{
    m_service = std::make_unique<ServiceProcess>();
    QVERIFY2(m_service->start(), qPrintable(m_service->errorString()));
    m_ui.prepare(m_service->baseUrl());
    QVERIFY(m_ui.start());
}

void TestIdleInTray::trayLetsGoOfTheClosedNowPlayingPage()
{
    const QString pageLoaded = QStringLiteral("root.lyricsPage !== null");
    m_ui.eval(QStringLiteral("root.lyricsOpened = true"));
    QTRY_VERIFY(m_ui.eval(pageLoaded).toBool());
    m_ui.eval(QStringLiteral("root.lyricsOpened = false"));

    QSignalSpy trimmed(m_ui.application()->hiddenTrim(), &HiddenTrim::trimmed);
    QCloseEvent close;
    QCoreApplication::sendEvent(m_ui.window(), &close);
    QVERIFY(!m_ui.window()->isVisible());
    QVERIFY(trimmed.wait(HiddenTrim::delayMs + 5000));
    QCOMPARE(trimmed.size(), 1);
    QVERIFY(!m_ui.eval(pageLoaded).toBool());

    // Back from the tray, the page opens as before.
    m_ui.window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_ui.window()));
    m_ui.eval(QStringLiteral("root.lyricsOpened = true"));
    QTRY_VERIFY(m_ui.eval(pageLoaded).toBool());
}

void TestIdleInTray::nothingTicksWhenHiddenAndPaused()
{
    QTRY_VERIFY_WITH_TIMEOUT(
        m_ui.eval(QStringLiteral("recommendation.topSongsQml.length")).toInt() > 0, 15000);
    m_ui.eval(QStringLiteral(
        "var s = recommendation.topSongsQml[0];"
        "playlistmanager.addandplay(s.songname, s.songhash, s.singername, s.union_cover,"
        "                           s.album_name, s.duration)"));
    m_ui.eval(QStringLiteral("root.lyricsOpened = true"));
    m_ui.eval(QStringLiteral("desktopLyricsWindow.visible = true"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_ui.eval(QStringLiteral("playlistmanager.isPaused")).toBool(),
                             15000);
    QTRY_VERIFY_WITH_TIMEOUT(m_ui.eval(QStringLiteral("playlistmanager.percent")).toDouble() > 0,
                             15000);

    m_ui.eval(QStringLiteral("playlistmanager.playstop()"));
    QTRY_VERIFY(m_ui.eval(QStringLiteral("playlistmanager.isPaused")).toBool());
    QCloseEvent close;
    QCoreApplication::sendEvent(m_ui.window(), &close);
    QVERIFY(!m_ui.window()->isVisible());
    m_ui.eval(QStringLiteral("desktopLyricsWindow.visible = false"));

    // Let fades, the queue save and the last replies finish (each its own
    // way, with no one event for all of them).
    QTest::qWait(2000);
    WakeUpCounter counter;
    qApp->installEventFilter(&counter);
    // Single shots may still finish (the animation driver winding down in a
    // short burst, an idle connection closing); a timer that keeps running
    // ticks again more than a second later.
    QTest::qWait(8000);
    qApp->removeEventFilter(&counter);

    QStringList ticking;
    for (auto it = counter.ticks.cbegin(); it != counter.ticks.cend(); ++it)
        if (it->lastMs - it->firstMs > 1000)
            ticking << QStringLiteral("%1 x%2").arg(it.key()).arg(it->count);
    for (QObject *window : { static_cast<QObject *>(m_ui.window()),
                             static_cast<QObject *>(m_ui.application()->desktopLyricsWindow()) })
        for (QObject *o : window->findChildren<QObject *>())
            for (const QMetaObject *m = o->metaObject(); m; m = m->superClass())
                if (qstrcmp(m->className(), "QQuickAbstractAnimation") == 0
                    && o->property("running").toBool())
                    ticking << QStringLiteral("running %1 in %2")
                                   .arg(QString::fromLatin1(o->metaObject()->className()),
                                        o->parent() ? o->parent()->objectName() : QString());
    QVERIFY2(ticking.isEmpty(), qPrintable(ticking.join(QStringLiteral(", "))));
}

QTEST_MAIN(TestIdleInTray)
#include "tst_idleintray.moc"
