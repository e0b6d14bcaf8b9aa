#include "app/trayhandler.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QTimer>
#include <QtTest>
#include <QWindow>

class TestTray : public QObject
{
    Q_OBJECT

private slots:
    void menuEntries();
    void closeHides();
    void activationShows_data();
    void activationShows();
    void quitHidesEverythingAndEndsLoop();
};

void TestTray::menuEntries()
{
    QWindow window;
    TrayHandler tray(&window, qApp, QIcon());
    const auto actions = tray.trayIcon()->contextMenu()->actions();
    QCOMPARE(actions.size(), 3);
    QCOMPARE(actions.at(0)->text(), QStringLiteral("显示主界面"));
    QVERIFY(actions.at(1)->isSeparator());
    QCOMPARE(actions.at(2)->text(), QStringLiteral("退出Mirelo音乐"));
    QCOMPARE(tray.trayIcon()->toolTip(), QStringLiteral("Mirelo音乐"));
}

void TestTray::closeHides()
{
    QWindow window;
    TrayHandler tray(&window, qApp, QIcon());
    window.show();
    QVERIFY(window.isVisible());

    QCloseEvent close;
    QCoreApplication::sendEvent(&window, &close);
    QVERIFY(!window.isVisible());
    QVERIFY(!close.isAccepted());
}

void TestTray::activationShows_data()
{
    QTest::addColumn<QSystemTrayIcon::ActivationReason>("reason");
    QTest::addColumn<bool>("shows");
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
    emit tray.trayIcon()->activated(reason);
    QCOMPARE(window.isVisible(), shows);
}

void TestTray::quitHidesEverythingAndEndsLoop()
{
    QWindow window;
    QWindow lyrics;
    TrayHandler tray(&window, qApp, QIcon());
    window.show();
    lyrics.show();

    bool aboutToQuit = false;
    auto connection = connect(qApp, &QCoreApplication::aboutToQuit, this,
                              [&aboutToQuit] { aboutToQuit = true; });
    QTimer::singleShot(0, &tray, &TrayHandler::onQuitRequested);
    const int code = QApplication::exec();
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
