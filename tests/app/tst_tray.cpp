/*
 * Exercises the tray handler against a bare QWindow and the application object: the context menu's
 * entries and tooltip, how a window close becomes hiding or quitting depending on the
 * close-to-tray setting, which activation reasons raise the window, and the sleep-timer submenu
 * that addSleepTimer inserts. Each test builds its own window and handler. Tests that quit run
 * QApplication::exec, which returns only once the handler ends the loop. They then expect a return
 * code of 0, the handler in its quitting state, and the windows and icon hidden.
 */
#include "app/trayhandler.h"
#include "player/sleeptimer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QTimer>
#include <QtTest>
#include <QWindow>

// Each slot ending in _data supplies rows for the slot of the same name, which Qt Test runs once
// per row and which reads the row through QFETCH.
class TestTray : public QObject
{
    Q_OBJECT

private slots:
    void menuEntries();
    void closeHidesOrQuits_data();
    void closeHidesOrQuits();
    void activationShows_data();
    void activationShows();
    void sleepTimerMenu_data();
    void sleepTimerMenu();
    void quitHidesEverythingAndEndsLoop();
};

// Without a sleep timer the menu holds exactly four actions, with the separator at index 2.
void TestTray::menuEntries()
{
    QWindow window;
    TrayHandler tray(&window, qApp, QIcon());
    const auto actions = tray.trayIcon()->contextMenu()->actions();
    QCOMPARE(actions.size(), 4);
    QCOMPARE(actions.at(0)->text(), QStringLiteral("显示主界面"));
    QCOMPARE(actions.at(1)->text(), QStringLiteral("迷你播放器"));
    QVERIFY(actions.at(2)->isSeparator());
    QCOMPARE(actions.at(3)->text(), QStringLiteral("退出Mirelo音乐"));
    // The spy is created before the trigger so that it records the signal; exactly one emission is
    // expected.
    QSignalSpy mini(&tray, &TrayHandler::miniPlayerRequested);
    actions.at(1)->trigger();
    QCOMPARE(mini.count(), 1);
    QCOMPARE(tray.trayIcon()->toolTip(), QStringLiteral("Mirelo音乐"));
}

void TestTray::closeHidesOrQuits_data()
{
    QTest::addColumn<bool>("closeToTray");
    QTest::addRow("hide to tray") << true;
    QTest::addRow("quit") << false;
}

void TestTray::closeHidesOrQuits()
{
    QFETCH(bool, closeToTray);
    QWindow window;
    TrayHandler tray(&window, qApp, QIcon());
    // Close-to-tray starts enabled, so the quit row has to turn it off explicitly.
    QVERIFY(tray.closeToTray());
    tray.setCloseToTray(closeToTray);
    window.show();
    QVERIFY(window.isVisible());

    QCloseEvent close;
    QCoreApplication::sendEvent(&window, &close);
    // The handler ignores the close in both rows, so Qt does not close the window on its own; the
    // hiding or the quit must come from the handler.
    QVERIFY(!close.isAccepted());
    if (closeToTray) {
        QVERIFY(!window.isVisible());
        QVERIFY(!tray.isQuitting());
        QVERIFY(tray.trayIcon()->isVisible());
        return;
    }
    // The quit follows from the event loop, as from the tray's entry.
    QCOMPARE(QApplication::exec(), 0);
    // Once exec has returned, the handler must report quitting and must have hidden both the
    // window and the icon.
    QVERIFY(tray.isQuitting());
    QVERIFY(!window.isVisible());
    QVERIFY(!tray.trayIcon()->isVisible());
}

void TestTray::activationShows_data()
{
    QTest::addColumn<QSystemTrayIcon::ActivationReason>("reason");
    QTest::addColumn<bool>("shows");
    // Only Trigger and DoubleClick raise the window; middle click and the context-menu reason
    // leave it hidden.
    QTest::addRow("single click") << QSystemTrayIcon::Trigger << true;
    QTest::addRow("double click") << QSystemTrayIcon::DoubleClick << true;
    QTest::addRow("middle click") << QSystemTrayIcon::MiddleClick << false;
    QTest::addRow("context menu") << QSystemTrayIcon::Context << false;
}

void TestTray::activationShows()
{
    QFETCH(QSystemTrayIcon::ActivationReason, reason);
    QFETCH(bool, shows);
    QWindow window;
    TrayHandler tray(&window, qApp, QIcon());
    QVERIFY(!window.isVisible());
    // Emitting the icon's activated signal directly drives the handler's slot without any platform
    // tray click.
    emit tray.trayIcon()->activated(reason);
    QCOMPARE(window.isVisible(), shows);
}

void TestTray::sleepTimerMenu_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("atSongEnd");
    QTest::addColumn<QString>("title");
    // The title shows the remaining time as m:ss under an hour and h:mm:ss beyond it: 15 minutes
    // gives 15:00, 90 minutes gives 1:30:00.
    QTest::addRow("15 minutes") << "traySleepTimer15" << false << "定时关闭（剩余 15:00）";
    QTest::addRow("90 minutes") << "traySleepTimer90" << false << "定时关闭（剩余 1:30:00）";
    QTest::addRow("end of the song")
        << "traySleepTimerSongEnd" << true << "定时关闭（播放完当前歌曲）";
}

void TestTray::sleepTimerMenu()
{
    QFETCH(QString, entry);
    QFETCH(bool, atSongEnd);
    QFETCH(QString, title);
    QWindow window;
    TrayHandler tray(&window, qApp, QIcon());
    qint64 now = 0;
    // The clock lambda returns now, which stays 0, so no time passes and the title keeps the full
    // chosen length.
    SleepTimer timer([&now] { return now; }, 1000);
    tray.addSleepTimer(&timer);

    const auto actions = tray.trayIcon()->contextMenu()->actions();
    // Adding the timer adds one action, five in all, and the submenu action sits at index 2.
    QCOMPARE(actions.size(), 5);
    QCOMPARE(actions.at(0)->text(), QStringLiteral("显示主界面"));
    QMenu *menu = actions.at(2)->menu();
    QVERIFY(menu);
    QCOMPARE(menu->title(), QStringLiteral("定时关闭"));
    // Entries are looked up by object name inside the submenu; cancel stays disabled while no
    // timer runs.
    auto *cancel = menu->findChild<QAction *>(QStringLiteral("traySleepTimerCancel"));
    QVERIFY(!cancel->isEnabled());

    menu->findChild<QAction *>(entry)->trigger();
    QVERIFY(timer.isActive());
    QCOMPARE(timer.atSongEnd(), atSongEnd);
    QCOMPARE(menu->title(), title);
    QVERIFY(cancel->isEnabled());

    // Cancelling stops the timer and restores the plain submenu title.
    cancel->trigger();
    QVERIFY(!timer.isActive());
    QCOMPARE(menu->title(), QStringLiteral("定时关闭"));
}

void TestTray::quitHidesEverythingAndEndsLoop()
{
    QWindow window;
    // This second window is never passed to the handler, yet the quit must hide it too.
    QWindow lyrics;
    TrayHandler tray(&window, qApp, QIcon());
    window.show();
    lyrics.show();

    bool aboutToQuit = false;
    auto connection = connect(qApp, &QCoreApplication::aboutToQuit, this,
                              [&aboutToQuit] { aboutToQuit = true; });
    // A zero-delay single shot runs the quit inside the loop that exec starts, so exec can return.
    QTimer::singleShot(0, &tray, &TrayHandler::onQuitRequested);
    const int code = QApplication::exec();
    // The lambda captures a local by reference, so it is disconnected before that local goes out
    // of scope.
    disconnect(connection);

    QCOMPARE(code, 0);
    QVERIFY(aboutToQuit);
    QVERIFY(tray.isQuitting());
    QVERIFY(!window.isVisible());
    QVERIFY(!lyrics.isVisible());
    QVERIFY(!tray.trayIcon()->isVisible());

    // Once quitting, a close is no longer turned into hiding.
    window.show();
    QCloseEvent close;
    QCoreApplication::sendEvent(&window, &close);
    QVERIFY(close.isAccepted());
}

QTEST_MAIN(TestTray)
#include "tst_tray.moc"
