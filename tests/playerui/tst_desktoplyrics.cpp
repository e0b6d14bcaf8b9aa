/*
 * Drives the application's desktop-lyrics window with real mouse events and checks its window
 * flags, its control panel that shows on hover, the zoom limits, lock mode, the bounds on
 * dragging, the orientation flip and the placeholder text. initTestCase starts the player once and
 * keeps both the window and the LyricsConfigManager that QML sees as "lyricsConfig". Every test
 * then checks window properties against that manager's getters and against the JSON file it
 * writes. init puts the window back to unlocked, scale 1.0 and horizontal before each slot. Qt
 * Test runs slots in declaration order, so opensAtTheHorizontalDefault must run before any test
 * writes the settings file, and noQmlWarnings runs last to collect warnings from all of them.
 */
#include "playeruitest.h"

#include "app/application.h"
#include "lyrics/lyricsconfigmanager.h"
#include "platform/cachedirectory.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QtTest>

// The desktop-lyrics window of the running application and its settings.
class TestDesktopLyrics : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void opensAtTheHorizontalDefault();
    void controlsShowOnHoverAndHideAfterLeaving();
    void zoomStepsStopAtTheLimits();
    void restorePosition_data();
    void restorePosition();
    void lockLeavesOnlyUnlockAndStopsDragging();
    void dragStaysOnTheScreenAndIsSaved();
    void orientationFlipIsSaved();
    void showsPlaceholderUntilLyricsArrive();
    void noQmlWarnings();

private:
    // Searches the whole window tree by objectName and yields nullptr when nothing matches; only
    // shown() and centreOf() guard against that.
    QQuickItem *item(const char *name) const
    {
        return m_window->findChild<QQuickItem *>(QString::fromLatin1(name));
    }
    // False both for a missing item and a hidden one, so the lock test can assert that a control
    // is absent in either sense.
    bool shown(const char *name) const { return item(name) && item(name)->isVisible(); }
    // Centre of the named item in window (scene) coordinates, or (0, 0) when the item does not
    // exist.
    QPointF centreOf(const char *name) const;
    void hover(const QPointF &pos) { QTest::mouseMove(m_window, pos.toPoint()); }
    // Refuses to click an item that is not shown, and reports the item's name in the failure
    // message.
    void click(const char *name);
    // Hovers over the lyrics area and waits until the panel's fade-in reaches full opacity, so the
    // following clicks land on controls that are fully shown.
    void showControls();
    // Returns an empty object when the file cannot be opened, so later lookups give 0 or false and
    // the assertion fails instead of crashing.
    QJsonObject savedFile() const;
    // Only the size of the available area is used, so every expected default position assumes that
    // area starts at (0, 0).
    QSize available() const { return m_window->screen()->availableVirtualSize(); }

    PlayerUi m_app;
    QQuickWindow *m_window = nullptr;
    // Belongs to the QML context; the test only reads and sets it.
    LyricsConfigManager *m_config = nullptr;
};

void TestDesktopLyrics::initTestCase()
{
    QVERIFY(m_app.start());
    // qobject_cast gives null if the application's lyrics window is not a QQuickWindow, and the
    // QVERIFY below catches that.
    m_window = qobject_cast<QQuickWindow *>(m_app.ui().application()->desktopLyricsWindow());
    QVERIFY(m_window);
    QCOMPARE(m_window->objectName(), QStringLiteral("desktopLyrics"));
    m_config
        = qobject_cast<LyricsConfigManager *>(m_app.ui()
                                                  .application()
                                                  ->engine()
                                                  ->rootContext()
                                                  ->contextProperty(QStringLiteral("lyricsConfig"))
                                                  .value<QObject *>());
    QVERIFY(m_config);
    // Geometry and synthetic mouse events are only meaningful once the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestDesktopLyrics::init()
{
    m_window->setProperty("locked", false);
    m_window->setProperty("scale", 1.0);
    // toggleOrientation flips the orientation, so it is called only when the window is vertical;
    // calling it otherwise would turn a horizontal window vertical.
    if (m_window->property("isVertical").toBool())
        QMetaObject::invokeMethod(m_window, "toggleOrientation");
    // A lock tip left over from the lock test could still be showing; wait until it is hidden so
    // later checks of shown() start clean.
    QTRY_VERIFY(!shown("desktopLyricsLockTip"));
}

QPointF TestDesktopLyrics::centreOf(const char *name) const
{
    QQuickItem *target = item(name);
    return target ? target->mapToScene(QPointF(target->width() / 2, target->height() / 2))
                  : QPointF();
}

void TestDesktopLyrics::click(const char *name)
{
    QVERIFY2(shown(name), name);
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centreOf(name).toPoint());
}

void TestDesktopLyrics::showControls()
{
    hover(centreOf("desktopLyricsArea"));
    // Exactly 1.0 means the fade animation has finished, not just started.
    QTRY_COMPARE(item("desktopLyricsControls")->opacity(), 1.0);
}

QJsonObject TestDesktopLyrics::savedFile() const
{
    QFile file(LyricsConfigManager::configFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

void TestDesktopLyrics::opensAtTheHorizontalDefault()
{
    // No settings file: centred, 50 px above the bottom of the available area.
    QVERIFY(!QFile::exists(LyricsConfigManager::configFilePath()));
    QVERIFY(m_window->isVisible());
    QVERIFY(m_window->flags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(m_window->flags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(m_window->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    // Integer centring, e.g. an available width of 1920 and a window 600 wide give x = 660.
    QCOMPARE(m_window->x(), (available().width() - m_window->width()) / 2);
    // E.g. an available height of 1080 and a window 100 high give y = 930.
    QCOMPARE(m_window->y(), available().height() - m_window->height() - 50);
}

void TestDesktopLyrics::controlsShowOnHoverAndHideAfterLeaving()
{
    QQuickItem *controls = item("desktopLyricsControls");
    // The panel is hidden until the pointer first enters the window.
    QVERIFY(!controls->isVisible());
    showControls();
    QVERIFY(shown("desktopLyricsZoomOut"));
    QVERIFY(shown("desktopLyricsLock"));
    QVERIFY(!shown("desktopLyricsUnlock"));
    // Still inside the window (over the panel) it stays, longer than the
    // delay after leaving (only time shows that a delay has not run out).
    hover(centreOf("desktopLyricsZoomIn"));
    QTest::qWait(1700);
    QCOMPARE(controls->opacity(), 1.0);
    // Leaving the window starts the hide delay: after 1.2 s the panel must still be fully opaque,
    // and within 2 s more it must be gone, so the delay lies between about 1.2 and 3.2 s.
    hover(QPointF(-50, -50));
    QTest::qWait(1200);
    QCOMPARE(controls->opacity(), 1.0);
    QTRY_VERIFY_WITH_TIMEOUT(!controls->isVisible(), 2000);
}

void TestDesktopLyrics::zoomStepsStopAtTheLimits()
{
    showControls();
    QQuickItem *scaleText = item("desktopLyricsScale");
    QCOMPARE(scaleText->property("text").toString(), QStringLiteral("100%"));
    // Five steps down from 100% reach 50%, so each step is 10%; the sixth click must leave the
    // scale at 50%.
    for (int i = 0; i < 5; ++i)
        click("desktopLyricsZoomOut");
    QCOMPARE(scaleText->property("text").toString(), QStringLiteral("50%"));
    click("desktopLyricsZoomOut");
    QCOMPARE(scaleText->property("text").toString(), QStringLiteral("50%"));
    // Compared with a tolerance because repeated 0.1 steps do not add up to exactly 0.5 in
    // floating point.
    QVERIFY(qAbs(m_config->scale() - 0.5) < 1e-9);
    QVERIFY(qAbs(savedFile().value(QLatin1String("scale")).toDouble() - 0.5) < 1e-9);

    // The scale is reset through the property rather than by clicking, so the zoom-in run starts
    // from 100% and five steps reach 150%.
    m_window->setProperty("scale", 1.0);
    for (int i = 0; i < 5; ++i)
        click("desktopLyricsZoomIn");
    QCOMPARE(scaleText->property("text").toString(), QStringLiteral("150%"));
    // Kept so the refused sixth step can be shown to leave the window size alone.
    const int width = m_window->width();
    click("desktopLyricsZoomIn");
    QCOMPARE(scaleText->property("text").toString(), QStringLiteral("150%"));
    QCOMPARE(m_window->width(), width);
    QVERIFY(qAbs(savedFile().value(QLatin1String("scale")).toDouble() - 1.5) < 1e-9);
    // The text grew with the scale.
    QCOMPARE(item("desktopLyricsText")->property("font").value<QFont>().pixelSize(),
             qRound(22 * 1.5));
}

void TestDesktopLyrics::restorePosition_data()
{
    // "configured" means the saved point mapped through the anchoring rule below, "default" means
    // the default for the current orientation, and "horizontal" means the horizontal default even
    // for a vertical window.
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<QPoint>("configured");
    QTest::addColumn<QString>("expected");
    QTest::addRow("on screen") << false << QPoint(30, 40) << "configured";
    // (0, 0) is read as "no saved position", in either orientation.
    QTest::addRow("(0, 0) counts as none") << false << QPoint(0, 0) << "default";
    QTest::addRow("vertical (0, 0)") << true << QPoint(0, 0) << "default";
    // A saved point off the available area falls back to the horizontal default, even when the
    // window is vertical.
    QTest::addRow("off screen") << false << QPoint(5000, 5000) << "horizontal";
    QTest::addRow("vertical off screen") << true << QPoint(-4000, 100) << "horizontal";
    QTest::addRow("vertical on screen") << true << QPoint(60, 70) << "configured";
}

void TestDesktopLyrics::restorePosition()
{
    QFETCH(bool, vertical);
    QFETCH(QPoint, configured);
    QFETCH(QString, expected);
    // Flipping first makes restorePosition read the vertical fields that are set next.
    if (vertical) {
        QMetaObject::invokeMethod(m_window, "toggleOrientation");
        m_config->setVerticalX(configured.x());
        m_config->setVerticalY(configured.y());
    } else {
        m_config->setHorizontalX(configured.x());
        m_config->setHorizontalY(configured.y());
    }
    // restorePosition is called through the meta-object, so it must stay invokable on the window.
    QMetaObject::invokeMethod(m_window, "restorePosition");
    const int w = available().width();
    const int h = available().height();
    const int width = m_window->width();
    const int height = m_window->height();
    // Halves and rounds toward minus infinity, unlike C++ '/' which truncates: -3 gives -2 where
    // -3 / 2 gives -1.
    auto half = [](int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); };
    // The settings' rectangle keeps its middle and bottom edge (row) or its
    // right edge and middle (column).
    QPoint want = vertical ? QPoint(configured.x() + m_config->verticalWidth() - width,
                                    configured.y() + half(m_config->verticalHeight() - height))
                           : QPoint(configured.x() + half(m_config->horizontalWidth() - width),
                                    configured.y() + m_config->horizontalHeight() - height);
    // Fallbacks: the horizontal default is centred and 50 px above the bottom; the vertical
    // default is 20 px in from the right edge and centred vertically.
    if (expected == QLatin1String("horizontal")
        || (expected == QLatin1String("default") && !vertical))
        want = QPoint((w - width) / 2, h - height - 50);
    else if (expected == QLatin1String("default"))
        want = QPoint(w - width - 20, (h - height) / 2);
    QCOMPARE(m_window->position(), want);
    // Sizes follow the text, not the settings.
    QCOMPARE(m_window->height() > m_window->width(), vertical);
}

void TestDesktopLyrics::lockLeavesOnlyUnlockAndStopsDragging()
{
    showControls();
    // Locking must take effect in three places at once: the window property, the manager and the
    // saved file.
    click("desktopLyricsLock");
    QVERIFY(m_window->property("locked").toBool());
    QVERIFY(m_config->locked());
    QVERIFY(savedFile().value(QLatin1String("locked")).toBool());
    QVERIFY(shown("desktopLyricsLockTip"));
    QCOMPARE(item("desktopLyricsLockTipText")->property("text").toString(),
             QStringLiteral("已锁定 - 点击解锁图标解锁"));
    // While locked, every control except unlock must be gone.
    for (const char *name :
         { "desktopLyricsZoomOut", "desktopLyricsZoomIn", "desktopLyricsOrientation",
           "desktopLyricsPlay", "desktopLyricsLock", "desktopLyricsScale" })
        QVERIFY2(!shown(name), name);
    QVERIFY(shown("desktopLyricsUnlock"));

    const QPoint before = m_window->position();
    const QPoint start = centreOf("desktopLyricsArea").toPoint();
    // A press, move and release across the lyrics area must not move a locked window.
    QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(m_window, start + QPoint(60, 30));
    QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, start + QPoint(60, 30));
    QCOMPARE(m_window->position(), before);

    // The lock tip hides by itself within 2.5 s; only then are the controls brought back to reach
    // unlock.
    QTRY_VERIFY_WITH_TIMEOUT(!shown("desktopLyricsLockTip"), 2500);
    showControls();
    click("desktopLyricsUnlock");
    QVERIFY(!m_window->property("locked").toBool());
    QVERIFY(!m_config->locked());
    // The same tip item now shows the unlock message.
    QCOMPARE(item("desktopLyricsLockTipText")->property("text").toString(),
             QStringLiteral("已解锁 - 可拖动调整"));
    QVERIFY(shown("desktopLyricsLock"));
}

void TestDesktopLyrics::dragStaysOnTheScreenAndIsSaved()
{
    // Puts the window at its horizontal default so the drag starts from a known place.
    QMetaObject::invokeMethod(m_window, "restorePosition");
    const QRect screen = m_window->screen()->geometry();
    const QPoint start = centreOf("desktopLyricsArea").toPoint();
    // Pointer position in screen terms, used as the fixed reference for every later move.
    const QPoint pressGlobal = m_window->position() + start;
    // The pointer moves in screen terms; the window follows it.
    auto moveTo = [this](const QPoint &global) {
        // QTest::mouseMove takes window-local coordinates, and the window moves as it is dragged,
        // so each target is converted using the window's current position.
        QTest::mouseMove(m_window, global - m_window->position());
    };
    QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, start);
    const QPoint origin = m_window->position();
    moveTo(pressGlobal + QPoint(-20, -10));
    QCOMPARE(m_window->position(), origin + QPoint(-20, -10));
    // A huge move is clamped so that 50 px of the window stays on the screen, at top left x =
    // screen.x() - width + 50.
    moveTo(pressGlobal + QPoint(-5000, -5000));
    QCOMPARE(m_window->x(), screen.x() - m_window->width() + 50);
    QCOMPARE(m_window->y(), screen.y() - m_window->height() + 50);
    moveTo(pressGlobal + QPoint(5000, 5000));
    // screen.right() + 1 is the exclusive right edge, so on a screen from 0 to 1919 the window's
    // left edge stops at 1870.
    QCOMPARE(m_window->x(), screen.right() + 1 - 50);
    QCOMPARE(m_window->y(), screen.bottom() + 1 - 50);
    // The release point is given in window coordinates, so it is converted the same way.
    QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier,
                        pressGlobal + QPoint(5000, 5000) - m_window->position());
    // The end of a horizontal drag writes the horizontal position fields and saves position and
    // width to the file.
    QCOMPARE(m_config->horizontalX(), m_window->x());
    QCOMPARE(m_config->horizontalY(), m_window->y());
    const QJsonObject horizontal = savedFile().value(QLatin1String("horizontal")).toObject();
    QCOMPARE(horizontal.value(QLatin1String("x")).toInt(), m_window->x());
    QCOMPARE(horizontal.value(QLatin1String("width")).toInt(), m_window->width());
}

void TestDesktopLyrics::orientationFlipIsSaved()
{
    showControls();
    // Before the flip, the tooltip offers the vertical layout.
    QCOMPARE(item("desktopLyricsOrientation")->property("toolTip").toString(),
             QStringLiteral("竖排歌词"));
    click("desktopLyricsOrientation");
    QVERIFY(m_window->property("isVertical").toBool());
    QVERIFY(m_config->isVertical());
    // The size changes after the click has returned, so it is polled.
    QTRY_VERIFY(m_window->height() > m_window->width());
    // The column view's container fades in; waiting for full opacity confirms the switch has
    // finished.
    QTRY_COMPARE(item("desktopLyricsColumnView")->parentItem()->opacity(), 1.0);
    QVERIFY(!item("desktopLyricsView")->parentItem()->isVisible());
    QVERIFY(savedFile().value(QLatin1String("isVertical")).toBool());
    // The whole window stays on the available area.
    QVERIFY(m_window->x() >= 0 && m_window->x() + m_window->width() <= available().width());
    showControls();
    click("desktopLyricsOrientation");
    QVERIFY(!m_config->isVertical());
    QTRY_VERIFY(m_window->width() > m_window->height());
}

void TestDesktopLyrics::showsPlaceholderUntilLyricsArrive()
{
    QQuickItem *text = item("desktopLyricsText");
    // Before the first position update the player holds its greeting and
    // no word: nothing is filled.
    QCOMPARE(text->property("text").toString(),
             m_app.ui().eval(QStringLiteral("playlistmanager.currlyric")).toString());
    // 0 is plain text in the QML Text format enum: no rich-text fill is applied yet.
    QCOMPARE(text->property("textFormat").toInt(), 0);
    QVERIFY(!shown("desktopLyricsHighlight"));

    const QList<CatalogueSong> songs = m_app.search();
    // Requires at least 16 search results.
    QVERIFY(m_app.playAndWait(songs.at(15)));
    // A word index of 0 or more means the player has reached a timed lyric word; the 20 s limits
    // allow for streaming to start.
    QTRY_VERIFY_WITH_TIMEOUT(
        m_app.ui().eval(QStringLiteral("playlistmanager.lyricCharIndex")).toInt() >= 0, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(
        shown("desktopLyricsHighlight") && item("desktopLyricsHighlight")->width() > 0, 20000);
    // Once lyrics arrive, the text still follows the player's current line.
    QCOMPARE(text->property("text").toString(),
             m_app.ui().eval(QStringLiteral("playlistmanager.currlyric")).toString());
}

void TestDesktopLyrics::noQmlWarnings()
{
    // Takes every QML warning collected since startup; as the last slot, it covers the whole run.
    const QStringList warnings = m_app.takeQmlWarnings();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestDesktopLyrics)
#include "tst_desktoplyrics.moc"
