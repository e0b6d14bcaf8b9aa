/*
 * Starts a local music service process and the full program with MIRELO_LANGUAGE set to en, then
 * checks what the user sees. It covers translated texts on named UI objects, the results of the
 * number-formatting script, the playlist cards and the tray menu. All tests after initTestCase
 * share this one running program and service, so they read whatever state the program has reached
 * by then.
 */
#include "serviceprocess.h"
#include "uiharness.h"

#include "app/trayhandler.h"

#include <QMenu>
#include <QSystemTrayIcon>
#include <QtTest>

// The program asked for English (MIRELO_LANGUAGE=en): the texts of the pages
// and of the tray come from the English translation, and large numbers are
// counted in thousands instead of 万.
class TestEnglish : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pagesAreInEnglish_data();
    void pagesAreInEnglish();
    void numbersFollowTheLanguage_data();
    void numbersFollowTheLanguage();
    void playlistCardsCountPlaysInThousands();
    void trayMenuIsInEnglish();

private:
    std::unique_ptr<ServiceProcess> m_service;
    UiHarness m_ui { UiHarness::Program };
};

void TestEnglish::initTestCase()
{
    // Set before the service and the program are started below, so both are started with it in the
    // environment.
    qputenv("MIRELO_LANGUAGE", "en");
    m_service = std::make_unique<ServiceProcess>();
    QVERIFY2(m_service->start(), qPrintable(m_service->errorString()));
    m_ui.prepare(m_service->baseUrl());
    QVERIFY(m_ui.start());
}

void TestEnglish::pagesAreInEnglish_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("text");
    // Menu entries are found by object name with an index, so renumbering the left menu changes
    // which label these rows expect.
    QTest::addRow("menu entry") << "navEntry6"
                                << "label"
                                << "Liked";
    QTest::addRow("menu entry of the queue") << "navEntry4"
                                             << "label"
                                             << "Queue";
    QTest::addRow("search field") << "searchField"
                                  << "placeholderText"
                                  << "Search songs, artists";
    QTest::addRow("no song yet") << "barTitle"
                                 << "text"
                                 << "No song";
}

void TestEnglish::pagesAreInEnglish()
{
    QFETCH(QString, objectName);
    QFETCH(QString, property);
    QFETCH(QString, text);
    QObject *object = m_ui.find(objectName);
    QVERIFY2(object, qPrintable(objectName));
    QCOMPARE(object->property(qPrintable(property)).toString(), text);
}

void TestEnglish::numbersFollowTheLanguage_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    // 123456 shows as 123K with no decimal, while 12345 keeps one decimal as 12.3K. 999 stays a
    // plain count. 999950 would round to 1000.0K, and is expected to carry over to 1M instead.
    QTest::addRow("plays in thousands") << "playCount" << 123456 << "123K plays";
    QTest::addRow("plays with a decimal") << "playCount" << 12345 << "12.3K plays";
    QTest::addRow("few plays") << "playCount" << 999 << "999 plays";
    QTest::addRow("rounded up to a million") << "playCount" << 999950 << "1M plays";
    QTest::addRow("plays in millions") << "playCount" << 2345678 << "2.3M plays";
    // A count of 1 takes the singular noun; 45 takes the plural, and 123456 switches to thousands
    // like the play counts.
    QTest::addRow("one song") << "songCount" << 1 << "1 song";
    QTest::addRow("songs") << "songCount" << 45 << "45 songs";
    QTest::addRow("many songs") << "songCount" << 123456 << "123K songs";
}

void TestEnglish::numbersFollowTheLanguage()
{
    QFETCH(QString, function);
    QFETCH(int, value);
    QFETCH(QString, text);
    QString error;
    // Builds a throwaway QML object, parented to root, that imports Formats.js and calls the
    // function named by %1 with %2. This runs the script inside the program's own engine, with its
    // language in effect. The value is inserted as a bare number and the function name as a quoted
    // string.
    const QVariant result = m_ui.eval(
        QStringLiteral("Qt.createQmlObject('import QtQuick; import "
                       "\"qrc:/Src/ComponentPage/Formats.js\" as F; QtObject { function f(n, v) "
                       "{ return F[n](v) } }', root, 'formats').f('%1', %2)")
            .arg(function)
            .arg(value),
        &error);
    // A script error leaves the result empty, so the error is checked first; the failure then
    // names the real cause instead of a text mismatch.
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(result.toString(), text);
}

void TestEnglish::playlistCardsCountPlaysInThousands()
{
    // Cards only appear once playlist data has arrived, so this waits until at least one is shown
    // before reading it.
    QTRY_VERIFY(!m_ui.shown(QStringLiteral("playlistCard")).isEmpty());
    QQuickItem *card = m_ui.shown(QStringLiteral("playlistCard")).at(0);
    const QString plays
        = card->findChild<QQuickItem *>(QStringLiteral("playCount"))->property("text").toString();
    // The demo catalogue's playlists are played thousands or millions of times.
    QVERIFY2(
        QRegularExpression(QStringLiteral("^\\d+(\\.\\d)?[KM] plays$")).match(plays).hasMatch(),
        qPrintable(plays));
}

void TestEnglish::trayMenuIsInEnglish()
{
    QStringList texts;
    // Reads the actions of the tray icon's context menu directly. Their texts are joined with | in
    // the failure message so that the actual labels are visible.
    for (QAction *action : m_ui.application()->tray()->trayIcon()->contextMenu()->actions())
        texts << action->text();
    QVERIFY2(texts.contains(QStringLiteral("Show the main window")), qPrintable(texts.join('|')));
    QVERIFY2(texts.contains(QStringLiteral("Sleep timer")), qPrintable(texts.join('|')));
}

QTEST_MAIN(TestEnglish)
#include "tst_english.moc"
