/*
 * Starts the local music service and the full program, then brings up each page, popup and window
 * through QML snippets, toggling the theme twice on each. Afterwards it creates every .qml file
 * found under the source resources. After every step, expectNoWarnings reads and then clears the
 * harness's QML warning log, so each failure names the step that produced the warning. The rows
 * share one running window in order, and most carry a hide step that returns to home or closes
 * what they opened. everyDocumentCompilesAndCreates skips documents already alive in the windows
 * and builds the rest inside the main window.
 */
#include "serviceprocess.h"
#include "testsupport.h"
#include "uiharness.h"

#include "app/application.h"

#include <QDirIterator>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSet>
#include <QtTest>

// Every UI document of the program loads, is shown and is switched between
// both themes without a single warning of the QML engine, with the real
// controllers published and the local music service answering.
class TestQmlDocuments : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startUpFetchesFromService();
    void shownInPlace_data();
    void shownInPlace();
    void everyDocumentCompilesAndCreates_data();
    void everyDocumentCompilesAndCreates();

private:
    void expectNoWarnings(const QString &what);
    void waitUntilShown(const QString &ready);
    void switchThemeTwice(const QString &what);
    QSet<QUrl> livingDocuments() const;

    std::unique_ptr<ServiceProcess> m_service;
    UiHarness m_ui { UiHarness::Program };
};

void TestQmlDocuments::initTestCase()
{
    m_service = std::make_unique<ServiceProcess>();
    QVERIFY2(m_service->start(), qPrintable(m_service->errorString()));
    m_ui.prepare(m_service->baseUrl());
    QVERIFY(m_ui.start());
}

void TestQmlDocuments::expectNoWarnings(const QString &what)
{
    const QStringList warnings = m_ui.qmlWarnings();
    // The log is cleared even on failure, so warnings from one step aren't blamed on the next.
    m_ui.clearLog();
    QVERIFY2(warnings.isEmpty(),
             qPrintable(what + QStringLiteral(":\n") + warnings.join(QLatin1Char('\n'))));
}

void TestQmlDocuments::waitUntilShown(const QString &ready)
{
    // For page rows, the top page's loader is found through currentOverlayUrl. It must reach full
    // opacity and have its item created.
    if (ready == QLatin1String("page")) {
        QObject *right = m_ui.find(QStringLiteral("rightpage"));
        const QString url = right->property("currentOverlayUrl").toString();
        QVERIFY(!url.isEmpty());
        auto *loader = right->property("pageLoaders").toMap().value(url).value<QQuickItem *>();
        QVERIFY(loader);
        QTRY_COMPARE(loader->opacity(), 1.0);
        QVERIFY(loader->property("item").value<QObject *>());
    } else if (ready == QLatin1String("home")) {
        QTRY_VERIFY(m_ui.findItem(QStringLiteral("homePageLoader"))->isVisible());
    } else if (ready == QLatin1String("playing")) {
        QQuickItem *loader = m_ui.findItem(QStringLiteral("playingPageLoader"));
        // The now-playing loader slides in to y 0. On hide, shownInPlace waits for it to return to
        // 752, the window height.
        QTRY_COMPARE(loader->y(), 0.0);
        QVERIFY(loader->property("item").value<QObject *>());
    } else if (ready == QLatin1String("toast")) {
        // The song-added toast counts as done once it has hidden itself again, which is why its
        // row has no hide step.
        QTRY_VERIFY(!m_ui.find(QStringLiteral("songAddedToast"))->property("visible").toBool());
    } else if (ready == QLatin1String("lyrics")) {
        QTRY_VERIFY(m_ui.eval(QStringLiteral("desktopLyricsWindow.visible")).toBool());
    } else {
        // Any other value is taken as the object name of a popup, which must become opened.
        QObject *popup = m_ui.find(ready);
        QVERIFY(popup);
        QTRY_VERIFY(popup->property("opened").toBool());
    }
}

QSet<QUrl> TestQmlDocuments::livingDocuments() const
{
    QSet<QUrl> urls;
    for (QObject *root :
         { static_cast<QObject *>(m_ui.window()), m_ui.application()->desktopLyricsWindow() }) {
        // The desktop lyrics window may be absent and is then skipped.
        if (!root)
            continue;
        // Collects the base URL of every QML context in both windows and their descendants. These
        // documents are already instantiated and are not created again.
        urls.insert(qmlContext(root)->baseUrl());
        const QObjectList children = root->findChildren<QObject *>();
        for (QObject *child : children) {
            // Objects without a QML context, such as those made from C++, add nothing.
            if (QQmlContext *context = qmlContext(child))
                urls.insert(context->baseUrl());
        }
    }
    return urls;
}

void TestQmlDocuments::switchThemeTwice(const QString &what)
{
    for (int i = 0; i < 2; ++i) {
        m_ui.eval(QStringLiteral("AppTheme.toggleTheme()"));
        // Let colour animations and anything they trigger run.
        QTRY_COMPARE(m_ui.find(QStringLiteral("rightrect"))->property("color"),
                     m_ui.eval(QStringLiteral("AppTheme.bgContent")));
        // Two toggles leave the theme as it started, so later rows and tests see the original
        // theme.
        expectNoWarnings(what + QStringLiteral(" (theme %1)").arg(i));
    }
}

void TestQmlDocuments::startUpFetchesFromService()
{
    // The window's start-up asks for the hot searches and recommendations.
    QTRY_VERIFY_WITH_TIMEOUT(m_ui.eval(QStringLiteral("hostSearch.items.length")).toInt() > 0,
                             10000);
    QTRY_VERIFY_WITH_TIMEOUT(
        m_ui.eval(QStringLiteral("recommendation.topSongsQml.length")).toInt() > 0, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(
        m_ui.eval(QStringLiteral("recommendation.topPlaylistsQml.length")).toInt() > 0, 10000);
    // Size, minimum and maximum all equal 1057 by 752, so the window can't be resized by the user.
    QCOMPARE(m_ui.window()->title(), QStringLiteral("RADEVEVE"));
    QCOMPARE(m_ui.window()->size(), QSize(1057, 752));
    QCOMPARE(m_ui.window()->minimumSize(), QSize(1057, 752));
    QCOMPARE(m_ui.window()->maximumSize(), QSize(1057, 752));
    QVERIFY(m_ui.window()->flags().testFlag(Qt::FramelessWindowHint));
    expectNoWarnings(QStringLiteral("start-up"));
}

void TestQmlDocuments::shownInPlace_data()
{
    // ready: what shows that the step has run its course; "page" (the page
    // on top has faded in), "home", "playing", a popup's id, "toast", "lyrics".
    QTest::addColumn<QString>("show");
    QTest::addColumn<QString>("hide");
    QTest::addColumn<QString>("ready");
    const QString home = QStringLiteral("BasicConfig.pushPage(BasicConfig.homePageUrl)");
    // Builds a pushPage call for a document under qrc:/Src/ComponentPage.
    auto page = [](const char *name) {
        return QStringLiteral("BasicConfig.pushPage('qrc:/Src/ComponentPage/%1.qml')")
            .arg(QLatin1String(name));
    };
    QTest::addRow("home") << home << QString() << "home";
    for (const char *name : { "musictogether", "UserPlaylistPage", "LocalMusic", "RecentlyPlayed" })
        QTest::addRow("%s", name) << page(name) << home << "page";
    QTest::addRow("playlist detail")
        << QStringLiteral("BasicConfig.openPlaylistDetail('1', '歌单', '', '')") << home << "page";
    QTest::addRow("search result")
        << QStringLiteral("BasicConfig.searchKeyword = '晴天'; "
                          "BasicConfig.pushsearchsongPage(BasicConfig.searchResultPageUrl)")
        << home << "page";
    QTest::addRow("now playing") << QStringLiteral("root.lyricsOpened = true")
                                 << QStringLiteral("root.lyricsOpened = false") << "playing";
    QTest::addRow("login dialog") << QStringLiteral("loginPopup.open()")
                                  << QStringLiteral("loginPopup.close()") << "loginPopup";
    QTest::addRow("update dialog")
        << QStringLiteral("updateDialog.hasUpdate = true; updateDialog.state_ = 'idle'; "
                          "updateDialog.open()")
        << QStringLiteral("updateDialog.close()") << "updateDialog";
    QTest::addRow("notice") << QStringLiteral("loadingToast.showLoading('')")
                            << QStringLiteral("loadingToast.close()") << "loadingToast";
    // Neither this row nor desktop lyrics has a hide step; the toast hides itself, and the lyrics
    // window stays open for the rows after it.
    QTest::addRow("song added") << QStringLiteral("BasicConfig.emitSongAdded('')") << QString()
                                << "toast";
    QTest::addRow("desktop lyrics")
        << QStringLiteral("desktopLyricsWindow.visible = true") << QString() << "lyrics";
}

void TestQmlDocuments::shownInPlace()
{
    QFETCH(QString, show);
    QFETCH(QString, hide);
    QFETCH(QString, ready);
    QString error;
    // Script errors come back through error rather than failing the call, so each step checks
    // error itself.
    m_ui.eval(show, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    waitUntilShown(ready);
    expectNoWarnings(show);
    switchThemeTwice(show);
    if (!hide.isEmpty()) {
        m_ui.eval(hide, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Playing rows wait for the slide back to y 752, and page rows wait for nothing after
        // going home. Any other row waits until the object named by ready is no longer visible,
        // for example loginPopup.
        if (ready == QLatin1String("playing"))
            QTRY_COMPARE(m_ui.findItem(QStringLiteral("playingPageLoader"))->y(), 752.0);
        else if (ready != QLatin1String("page"))
            QTRY_VERIFY(!m_ui.find(ready)->property("visible").toBool());
        expectNoWarnings(hide);
    }
}

void TestQmlDocuments::everyDocumentCompilesAndCreates_data()
{
    QTest::addColumn<QString>("url");
    // Scans the source tree, not the resource file. Each path maps to qrc:/ plus its path relative
    // to resources, which requires the resource paths to mirror that layout.
    const QString root = TestSupport::sourceDir() + QStringLiteral("/resources");
    QDirIterator it(root + QStringLiteral("/Src"), { QStringLiteral("*.qml") }, QDir::Files,
                    QDirIterator::Subdirectories);
    int count = 0;
    while (it.hasNext()) {
        const QString relative = QDir(root).relativeFilePath(it.next());
        QTest::addRow("%s", qPrintable(relative)) << QStringLiteral("qrc:/") + relative;
        ++count;
    }
    // Keeps a scan that found too few documents, or none, from passing silently.
    QVERIFY(count > 20);
}

void TestQmlDocuments::everyDocumentCompilesAndCreates()
{
    QFETCH(QString, url);
    // The program's own engine carries the imports and singletons the documents need.
    QQmlEngine *engine = qmlEngine(m_ui.window());
    QQmlComponent component(engine, QUrl(url));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));

    // Documents living in the running windows were shown above, with what
    // their hosts give them. The others are created inside the main window,
    // where they are used, so that its ids resolve.
    if (livingDocuments().contains(QUrl(url))) {
        qInfo().noquote() << "shown in place:" << url;
        return;
    }
    QQuickItem *host = m_ui.findItem(QStringLiteral("rightrect"));
    // The host parent is set between beginCreate and completeCreate, so completion handlers
    // already find the object inside the main window. The window's context lets ids declared there
    // resolve.
    QObject *object = component.beginCreate(qmlContext(m_ui.window()));
    QVERIFY2(object, qPrintable(component.errorString()));
    // Items need a visual parent to be placed in the scene; plain objects only get an ownership
    // parent.
    if (auto *item = qobject_cast<QQuickItem *>(object))
        item->setParentItem(host);
    else
        object->setParent(host);
    component.completeCreate();
    QVERIFY2(!component.isError(), qPrintable(component.errorString()));
    // Lets work queued during creation run before deletion, so any warnings it causes are caught
    // for this URL.
    QCoreApplication::processEvents();
    // Deleted right away so that created documents don't pile up inside the shared window for the
    // following rows.
    delete object;
    expectNoWarnings(url);
}

QTEST_MAIN(TestQmlDocuments)
#include "tst_qmldocuments.moc"
