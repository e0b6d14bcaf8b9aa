/*
 * Drives the playback controls through the running program's UI and checks the player state that
 * each click, drag or wheel turn leaves behind. initTestCase starts the program once, loads the
 * catalogue and only then hands it a RoomCallRecorder as its room client. init runs before every
 * test and puts back normal mode, slides the now-playing page away and parks the pointer, so a
 * test that switched to together mode or opened the page does not leak into the next. openPage and
 * wheel are the shared input steps. noQmlWarnings is declared last, so QtTest runs it after the
 * others and it fails on any QML warning collected while they ran.
 */
#include "playeruitest.h"

#include "app/application.h"
#include "player/playlistmanager.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

// Volume, play mode, speed, desktop lyrics, queue and sleep timer controls
// of the player bar and the now-playing page, clicked in the real program.
class TestPlaybackControls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void volumeSliderAndMute_data();
    void volumeSliderAndMute();
    void wheelStepsTheVolume();
    void playModeButtonCycles();
    void speedMenu();
    void lyricsToggleShowsItsState();
    void listIconOpensTheQueue();
    void sleepTimerEntry();
    void noQmlWarnings();

private:
    PlaylistManager *player() const { return m_app.ui().application()->player(); }
    QVariant eval(const QString &script) { return m_app.ui().eval(script); }
    QQuickItem *item(const QString &name) const { return m_app.item(name); }
    QObject *find(const QString &name) const { return m_app.ui().find(name); }
    void openPage();
    void wheel(QQuickItem *target, int delta);

    PlayerUi m_app;
    QList<CatalogueSong> m_songs;
    std::unique_ptr<RoomCallRecorder> m_room;
};

void TestPlaybackControls::initTestCase()
{
    QVERIFY(m_app.start());
    m_songs = m_app.search();
    // Fails early on a short catalogue; listIconOpensTheQueue queues the first three songs.
    QVERIFY(m_songs.size() >= 10);
    // Made once the program runs: a room client reads the room address when made.
    m_room = std::make_unique<RoomCallRecorder>();
    m_app.useRoomClient(m_room.get());
}

void TestPlaybackControls::init()
{
    // Earlier tests switch to Together or open the page and may stop half way, so mode and page
    // are reset here rather than at their ends.
    player()->setPlaylistType(PlaylistManager::Normal);
    eval(QStringLiteral("root.lyricsOpened = false"));
    // The page slides away from over the player bar.
    if (QQuickItem *loader = item(QStringLiteral("playingPageLoader")))
        QTRY_COMPARE(loader->y(), qreal(m_app.ui().window()->height()));
    // Moves the pointer to a fixed point so every test starts from the same hover state.
    m_app.hover(QPointF(500, 300));
}

void TestPlaybackControls::cleanupTestCase()
{
    // Empties the queue that listIconOpensTheQueue filled.
    m_app.clearQueue();
}

void TestPlaybackControls::openPage()
{
    eval(QStringLiteral("root.lyricsOpened = true"));
    // y reaching 0 means the slide has finished and the page covers the window, so its controls
    // can be clicked at their final places.
    QTRY_COMPARE(item(QStringLiteral("playingPageLoader"))->y(), 0.0);
}

void TestPlaybackControls::wheel(QQuickItem *target, int delta)
{
    // Hovering first gives the target the pointer, as a real wheel turn would, before the event
    // arrives.
    const QPointF at = m_app.centreOf(target);
    m_app.hover(at);
    // Arguments are position, global position, no pixel delta, then an angle delta of (0, delta);
    // 120 is one wheel notch, positive upwards.
    QWheelEvent event(at, m_app.ui().window()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // Sent to the window rather than the item, so the scene picks the item under the point as it
    // would for real input.
    QCoreApplication::sendEvent(m_app.ui().window(), &event);
}

void TestPlaybackControls::volumeSliderAndMute_data()
{
    QTest::addColumn<QString>("control");
    // Each row names a volume icon by object name; the popup's name is that name with "Popup"
    // appended.
    QTest::addRow("player bar") << "barVolume";
    QTest::addRow("now-playing page") << "playingVolume";
}

void TestPlaybackControls::volumeSliderAndMute()
{
    QFETCH(QString, control);
    // The now-playing icon lives on the page, which must be open before it can be clicked.
    if (control.startsWith(QLatin1String("playing")))
        openPage();
    // At 80 and unmuted the icon reports the "high" level; later steps check how dragging and
    // muting change it.
    player()->setVolume(80);
    player()->setMuted(false);
    QQuickItem *icon = item(control);
    QVERIFY(icon);
    QCOMPARE(icon->property("level").toString(), QStringLiteral("high"));

    m_app.ui().click(icon);
    QObject *popup = find(control + QStringLiteral("Popup"));
    QTRY_VERIFY(popup->property("opened").toBool());
    // Only the open popup's slider is shown.
    QTRY_COMPARE(m_app.ui().shown(QStringLiteral("volumeSlider")).size(), 1);
    QQuickItem *slider = m_app.ui().shown(QStringLiteral("volumeSlider")).first();
    // Dragging the handle from 80 % a quarter of the way up its path sets
    // about a quarter.
    const qreal handle = 12;
    const qreal path = slider->property("availableHeight").toReal() - handle;
    const auto at = [&](qreal fraction) {
        const qreal y
            = slider->property("topPadding").toReal() + handle / 2 + (1 - fraction) * path;
        return slider->mapToScene(QPointF(slider->width() / 2, y));
    };
    // The press starts on the handle at 80 %, then five moves of 0.11 step through 0.69, 0.58,
    // 0.47, 0.36 and 0.25, so the release happens where the last move ended.
    m_app.press(at(0.8));
    for (int step = 1; step <= 5; ++step)
        m_app.move(at(0.8 - 0.11 * step));
    m_app.release(at(0.25));
    // Three points either way allow for pixel rounding of the handle position; the actual value is
    // printed on failure.
    QTRY_VERIFY2(qAbs(player()->volume() - 25) <= 3,
                 qPrintable(QString::number(player()->volume())));
    // At about 25 the icon drops from "high" to "low".
    QCOMPARE(icon->property("level").toString(), QStringLiteral("low"));
    const QString shownValue = m_app.ui().text(QStringLiteral("volumeValue"));
    // The popup shows the integer volume followed by a percent sign, e.g. "25%".
    QCOMPARE(shownValue, QString::number(player()->volume()) + QLatin1Char('%'));

    // Taken from the shown items so the mute button of the open popup is clicked, not the hidden
    // one of the other popup.
    QQuickItem *mute = m_app.ui().shown(QStringLiteral("volumeMute")).first();
    m_app.ui().click(mute);
    QTRY_VERIFY(player()->muted());
    // Muting overrides the level, whatever the volume.
    QCOMPARE(icon->property("level").toString(), QStringLiteral("muted"));
    m_app.ui().click(mute);
    QTRY_VERIFY(!player()->muted());
    // Closed by calling the popup's own method; waiting for it to hide keeps it from covering the
    // next data row's control.
    QMetaObject::invokeMethod(popup, "close");
    QTRY_VERIFY(!popup->property("visible").toBool());
}

void TestPlaybackControls::wheelStepsTheVolume()
{
    // One notch of 120 moves the volume by 5: 50 → 55, two notches down → 45, and from 98 one
    // notch up stops at 100 instead of 103.
    player()->setVolume(50);
    QQuickItem *icon = item(QStringLiteral("barVolume"));
    wheel(icon, 120);
    QTRY_COMPARE(player()->volume(), 55);
    wheel(icon, -120);
    wheel(icon, -120);
    QTRY_COMPARE(player()->volume(), 45);
    player()->setVolume(98);
    wheel(icon, 120);
    QTRY_COMPARE(player()->volume(), 100);
}

void TestPlaybackControls::playModeButtonCycles()
{
    // After click i the mode is (i + 1) % 4, so modes run 1, 2, 3 and back to 0; names.at(i) is
    // the name of the mode reached by that click, the last one belonging to mode 0.
    player()->setPlayMode(0);
    QQuickItem *button = item(QStringLiteral("barPlayModeButton"));
    QVERIFY(button);
    const QStringList names { QStringLiteral("单曲循环"), QStringLiteral("随机播放"),
                              QStringLiteral("顺序播放"), QStringLiteral("列表循环") };
    for (int i = 0; i < names.size(); ++i) {
        m_app.ui().click(button);
        QTRY_COMPARE(player()->playMode(), (i + 1) % 4);
        QCOMPARE(button->property("modeName").toString(), names.at(i));
    }
    // In together mode the room decides; the button does nothing.
    player()->setPlaylistType(PlaylistManager::Together);
    m_app.ui().click(button);
    // Nothing changes for a QTRY to wait on, so settle gives a click handler its chance to run
    // before the mode is checked.
    m_app.ui().settle();
    QCOMPARE(player()->playMode(), 0);
    // 0.3 opacity is the dimmed look shared with the other together-mode controls.
    QCOMPARE(button->opacity(), 0.3);
}

void TestPlaybackControls::speedMenu()
{
    openPage();
    // The label shows the speed with an "x" and at least one decimal: 1.0x, 1.5x, 0.75x.
    player()->setSpeed(1.0);
    QQuickItem *speed = item(QStringLiteral("playingSpeed"));
    QCOMPARE(speed->property("text").toString(), QStringLiteral("1.0x"));
    m_app.ui().click(speed);
    QObject *menu = find(QStringLiteral("speedMenu"));
    QTRY_VERIFY(menu->property("opened").toBool());
    m_app.ui().click(QStringLiteral("speed_1.5"));
    QTRY_COMPARE(player()->speed(), 1.5);
    // The chosen speed reaches the media player's playback rate as well as the manager.
    QCOMPARE(player()->mediaPlayer()->playbackRate(), 1.5);
    QCOMPARE(speed->property("text").toString(), QStringLiteral("1.5x"));
    // A choice closes the menu, so it must be reopened before the next one.
    QTRY_VERIFY(!menu->property("visible").toBool());
    m_app.ui().click(speed);
    QTRY_VERIFY(menu->property("opened").toBool());
    m_app.ui().click(QStringLiteral("speed_0.75"));
    QTRY_COMPARE(speed->property("text").toString(), QStringLiteral("0.75x"));
    QTRY_VERIFY(!menu->property("visible").toBool());

    // Together: fixed at 1.0x, dimmed, no menu.
    player()->setPlaylistType(PlaylistManager::Together);
    QCOMPARE(speed->property("text").toString(), QStringLiteral("1.0x"));
    QCOMPARE(speed->opacity(), 0.3);
    m_app.ui().click(speed);
    m_app.ui().settle();
    QVERIFY(!menu->property("visible").toBool());
    player()->setPlaylistType(PlaylistManager::Normal);
    // Back in normal mode the earlier 0.75x comes back, so together mode only masks the speed; it
    // is then reset to 1.0 for later tests.
    QCOMPARE(speed->property("text").toString(), QStringLiteral("0.75x"));
    player()->setSpeed(1.0);
}

void TestPlaybackControls::lyricsToggleShowsItsState()
{
    openPage();
    auto *window = qobject_cast<QQuickWindow *>(m_app.ui().application()->desktopLyricsWindow());
    QVERIFY(window);
    // As the pages change it: through the window's own property.
    eval(QStringLiteral("desktopLyricsWindow.visible = false"));
    QTRY_VERIFY(!window->isVisible());
    QQuickItem *toggle = item(QStringLiteral("playingLyricsToggle"));
    // The toggle takes this accent colour while the desktop lyrics window is shown and white while
    // it is hidden.
    const QColor accent = eval(QStringLiteral("playlistmanager.dominantColor")).value<QColor>();
    m_app.ui().click(toggle);
    QTRY_VERIFY(window->isVisible());
    QTRY_COMPARE(toggle->property("color").value<QColor>(), accent);
    m_app.ui().click(toggle);
    QTRY_VERIFY(!window->isVisible());
    QTRY_COMPARE(toggle->property("color").value<QColor>(), QColor(Qt::white));
    m_app.ui().click(toggle);
    QTRY_COMPARE(toggle->property("color").value<QColor>(), accent);
    // Leaves the desktop lyrics window hidden so it does not cover the main window in later tests.
    eval(QStringLiteral("desktopLyricsWindow.visible = false"));
}

void TestPlaybackControls::listIconOpensTheQueue()
{
    // Starts from exactly three queued songs, so rows 0 to 2 exist in the popup.
    m_app.clearQueue();
    for (int i = 0; i < 3; ++i)
        m_app.addSong(m_songs.at(i));
    openPage();
    m_app.ui().click(item(QStringLiteral("playingQueueButton")));
    QObject *popup = find(QStringLiteral("playingQueuePopup"));
    QTRY_VERIFY(popup->property("opened").toBool());
    // Row 2 being shown means the popup's list has built all three rows.
    QTRY_COMPARE(m_app.ui().shown(QStringLiteral("queuePopupRow2")).size(), 1);
    m_app.ui().click(m_app.ui().shown(QStringLiteral("queuePopupRow1")).first());
    // Clicking a row makes that row's song the current one.
    QTRY_COMPARE(player()->currentIndex(), 1);
    QMetaObject::invokeMethod(popup, "close");
    QTRY_VERIFY(!popup->property("visible").toBool());
    player()->playstop();
}

void TestPlaybackControls::sleepTimerEntry()
{
    openPage();
    SleepTimer *timer = player()->sleepTimer();
    // Starts from no running timer, so the remaining-time label must be hidden.
    timer->cancel();
    QVERIFY(!m_app.ui().isShown(QStringLiteral("sleepTimerRemaining")));
    m_app.ui().click(item(QStringLiteral("playingSleepTimer")));
    QObject *menu = find(QStringLiteral("sleepTimerMenu"));
    QTRY_VERIFY(menu->property("opened").toBool());
    m_app.ui().click(QStringLiteral("sleepTimer30"));
    QTRY_VERIFY(timer->isActive());
    QTRY_VERIFY(m_app.ui().isShown(QStringLiteral("sleepTimerRemaining")));
    const QString shown = m_app.ui().text(QStringLiteral("sleepTimerRemaining"));
    // Either value is accepted because up to a second can pass between starting the timer and
    // reading the label.
    QVERIFY2(shown == QStringLiteral("30:00") || shown == QStringLiteral("29:59"),
             qPrintable(shown));

    // A choice closes the menu; it is reopened to reach the cancel entry.
    QTRY_VERIFY(!menu->property("visible").toBool());
    m_app.ui().click(item(QStringLiteral("playingSleepTimer")));
    QTRY_VERIFY(menu->property("opened").toBool());
    m_app.ui().click(QStringLiteral("sleepTimerCancel"));
    QTRY_VERIFY(!timer->isActive());
    // Cancelling both stops the timer and hides the remaining time again.
    QTRY_VERIFY(!m_app.ui().isShown(QStringLiteral("sleepTimerRemaining")));
}

void TestPlaybackControls::noQmlWarnings()
{
    const QStringList warnings = m_app.takeQmlWarnings();
    // Every collected warning is joined into the failure message.
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestPlaybackControls)
#include "tst_playbackcontrols.moc"
