/*
 * Checks how command-line arguments and saved settings decide the program's start. Table rows map
 * argument lists to an Action and the minimized flag. answersWithoutDisplay runs the built program
 * as a child process with the display variables removed. It shows that --help and --version print
 * their text and exit with 0. The UiHarness tests start the whole program, then inspect the main
 * window, the tray menu and the desktop lyrics window.
 */
#include "uiharness.h"

#include "app/commandline.h"
#include "app/trayhandler.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QtTest>

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void answersWithoutDisplay_data();
    void answersWithoutDisplay();
    void minimizedStartsInTheTray();
    void savedChoicesDecideTheStart_data();
    void savedChoicesDecideTheStart();
};

void TestCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("minimized");
    // Actions are compared as ints, so the data column needs no registered enum type.
    const int run = int(CommandLine::Action::Run);
    const int help = int(CommandLine::Action::Help);
    const int version = int(CommandLine::Action::Version);
    QTest::addRow("nothing") << QStringList() << run << false;
    QTest::addRow("minimized") << QStringList { "--minimized" } << run << true;
    QTest::addRow("help") << QStringList { "--help" } << help << false;
    QTest::addRow("short help") << QStringList { "-h" } << help << false;
    // Help takes precedence over version whatever their order.
    QTest::addRow("help wins over version") << QStringList { "-v", "--help" } << help << false;
    QTest::addRow("version") << QStringList { "--version" } << version << false;
    QTest::addRow("short version") << QStringList { "-v" } << version << false;
    // Unknown options such as -platform and its value are skipped rather than rejected, and
    // --minimized after them still counts.
    QTest::addRow("options of Qt left alone")
        << QStringList { "-platform", "offscreen", "--minimized" } << run << true;
    // After --, no argument is read as an option.
    QTest::addRow("nothing after --") << QStringList { "--", "--help" } << run << false;
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(bool, minimized);
    const CommandLine line = CommandLine::parse(arguments);
    QCOMPARE(int(line.action), action);
    QCOMPARE(line.minimized, minimized);
}

void TestCommandLine::answersWithoutDisplay_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("expected");
    QTest::addRow("help") << "--help" << CommandLine::helpText();
    QTest::addRow("version") << "--version" << CommandLine::versionText();
}

void TestCommandLine::answersWithoutDisplay()
{
    QFETCH(QString, option);
    QFETCH(QString, expected);
    // Both texts must include the build version.
    QVERIFY(expected.contains(QStringLiteral(MIRELO_VERSION)));
    QProcess program;
    // No display at all: opening a window would fail the start.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // With xcb and no DISPLAY, creating any window would fail, so success shows the option is
    // answered before the GUI starts.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(MIRELO_BINARY), { option });
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    // The output is decoded with the local 8-bit codec and must match the expected text exactly.
    QCOMPARE(QString::fromLocal8Bit(program.readAllStandardOutput()), expected);
}

void TestCommandLine::minimizedStartsInTheTray()
{
    UiHarness ui(UiHarness::Program);
    ui.prepare(QStringLiteral("http://127.0.0.1:9/api"));
    CommandLine options;
    options.minimized = true;
    QVERIFY(ui.start(options));
    QVERIFY(!ui.window()->isVisible());
    // The tray's first entry brings the window up.
    ui.application()->tray()->trayIcon()->contextMenu()->actions().constFirst()->trigger();
    QTRY_VERIFY(ui.window()->isExposed());
}

void TestCommandLine::savedChoicesDecideTheStart_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("windowShown");
    QTest::addColumn<bool>("lyricsShown");
    QTest::addRow("defaults") << QByteArray("{}") << true << true;
    QTest::addRow("in the tray") << QByteArray(R"({"startMinimized": true})") << false << true;
    QTest::addRow("without desktop lyrics")
        << QByteArray(R"({"desktopLyricsAtStart": false})") << true << false;
}

void TestCommandLine::savedChoicesDecideTheStart()
{
    QFETCH(QByteArray, settings);
    QFETCH(bool, windowShown);
    QFETCH(bool, lyricsShown);
    UiHarness ui(UiHarness::Program);
    ui.prepare(QStringLiteral("http://127.0.0.1:9/api"));
    // The settings file is written to the harness cache directory before start, so it is read at
    // launch. {} leaves every choice at its default.
    QFile file(QDir(ui.cacheDir()).filePath(QStringLiteral("app_settings.json")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(settings);
    file.close();
    QVERIFY(ui.start());
    QCOMPARE(ui.window()->isVisible(), windowShown);
    // The lyrics window exists in every row; only its visibility follows desktopLyricsAtStart.
    auto *lyrics = qobject_cast<QWindow *>(ui.application()->desktopLyricsWindow());
    QVERIFY(lyrics);
    QCOMPARE(lyrics->isVisible(), lyricsShown);
}

QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
