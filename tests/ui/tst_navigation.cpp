/*
 * Drives the program's main window, with no service process started, to check several behaviours.
 * It covers the right pane's page stack, the left menu selection, the back button, the maximise
 * button and click-versus-drag on blank space. State is read back from QML properties of the
 * objects named rightpage and leftpage. Changes are made through BasicConfig calls and real mouse
 * clicks. init restores the stack, overlay, menu index and previous page before every test.
 * Maximisation is not reset there, so the tests that maximise also restore the window themselves.
 */
#include "uiharness.h"

#include <QSignalSpy>
#include <QtTest>

// The page stack of the right pane, the left navigation, the top bar's back
// button, window buttons and window dragging, driven through BasicConfig and
// real mouse input on the main window.
class TestNavigation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void startsAtHome();
    void pushingThePageOnTopChangesNothing();
    void detailThenFirstEntryLeavesBackToDetail();
    void oneBackStepsOutOfThePageFirst();
    void backOnEmptyStackDoesNothing();
    void pageKeepsItsStateWhenShownAgain();
    void leftPaneFollowsIndexChange_data();
    void leftPaneFollowsIndexChange();
    void maximizeButtonSetsPanelRadius();
    void blankClickAndDrag_data();
    void blankClickAndDrag();
    void noQmlWarnings();

private:
    // Returns rightpage's navStack as URL strings. An empty string in it stands for the home page.
    QStringList navStack() const;
    // Returns the URL of the page shown over home, or an empty string when home is showing.
    QString overlay() const;
    int currentIndex() const;
    // Looks up the loader that rightpage keeps per page URL in its pageLoaders map; returns null
    // when the map has no entry.
    QObject *loaderOf(const QString &url) const;
    QString pageUrl(const char *name) const
    {
        return QStringLiteral("qrc:/Src/ComponentPage/%1.qml").arg(QLatin1String(name));
    }

    UiHarness m_ui { UiHarness::Program };
};

void TestNavigation::initTestCase()
{
    // Loopback on port 9, with no service started, so only the UI's own behaviour is exercised
    // here.
    m_ui.prepare(QStringLiteral("http://127.0.0.1:9/api"));
    QVERIFY(m_ui.start());
    QVERIFY(m_ui.find(QStringLiteral("rightpage")));
    QVERIFY(m_ui.find(QStringLiteral("leftpage")));
}

void TestNavigation::init()
{
    // Back to the state of a fresh start: home shown, no history, entry 0.
    QObject *right = m_ui.find(QStringLiteral("rightpage"));
    // If the QML function is renamed, invokeMethod fails quietly, and the overlay check at the end
    // of init catches it.
    QMetaObject::invokeMethod(right, "hideOverlay");
    right->setProperty("navStack", QVariantList());
    m_ui.eval(QStringLiteral("BasicConfig.indexchange(0)"));
    // Cleared so that the previousPageUrl check in pushingThePageOnTopChangesNothing sees only
    // that test's own pushes.
    m_ui.eval(QStringLiteral("BasicConfig.previousPageUrl = ''"));
    QCOMPARE(overlay(), QString());
}

QStringList TestNavigation::navStack() const
{
    return m_ui.find(QStringLiteral("rightpage"))->property("navStack").toStringList();
}

QString TestNavigation::overlay() const
{
    return m_ui.find(QStringLiteral("rightpage"))->property("currentOverlayUrl").toString();
}

int TestNavigation::currentIndex() const
{
    return m_ui.find(QStringLiteral("leftpage"))->property("currentIndex").toInt();
}

QObject *TestNavigation::loaderOf(const QString &url) const
{
    const QVariantMap loaders
        = m_ui.find(QStringLiteral("rightpage"))->property("pageLoaders").toMap();
    return loaders.value(url).value<QObject *>();
}

void TestNavigation::startsAtHome()
{
    QQuickItem *home = m_ui.findItem(QStringLiteral("homePageLoader"));
    QVERIFY(home);
    QVERIFY(home->isVisible());
    QVERIFY(navStack().isEmpty());
    QVERIFY(!m_ui.findItem(QStringLiteral("backButton"))->isVisible());
    QCOMPARE(currentIndex(), 0);
    QVERIFY(m_ui.find(QStringLiteral("navEntry0"))->property("selected").toBool());
}

void TestNavigation::pushingThePageOnTopChangesNothing()
{
    // Home on top of an empty stack.
    m_ui.eval(QStringLiteral("BasicConfig.pushPage(BasicConfig.homePageUrl)"));
    // Pushing home onto an empty stack adds nothing.
    QVERIFY(navStack().isEmpty());

    const QString local = pageUrl("LocalMusic");
    // navEntry4 opens LocalMusic, which becomes the single entry on the stack.
    m_ui.click(m_ui.findItem(QStringLiteral("navEntry4")));
    QCOMPARE(navStack(), QStringList { local });
    QObject *loader = loaderOf(local);
    QVERIFY(loader);
    QObject *page = loader->property("item").value<QObject *>();
    QVERIFY(page);
    // Waits for the loader's fade-in to reach full opacity before the repeated pushes below.
    QTRY_COMPARE(loader->property("opacity").toReal(), 1.0);

    // Pushing the page already on top, then clicking its entry again, must leave one stack entry
    // with the same loader and page object. previousPageUrl stays at home, showing that neither
    // call counted as a move.
    m_ui.eval(QStringLiteral("BasicConfig.pushPage('%1')").arg(local));
    m_ui.click(m_ui.findItem(QStringLiteral("navEntry4")));
    QCOMPARE(navStack(), QStringList { local });
    QCOMPARE(loaderOf(local), loader);
    QCOMPARE(loader->property("item").value<QObject *>(), page);
    QCOMPARE(m_ui.eval(QStringLiteral("BasicConfig.previousPageUrl")).toString(),
             m_ui.eval(QStringLiteral("BasicConfig.homePageUrl")).toString());
}

void TestNavigation::detailThenFirstEntryLeavesBackToDetail()
{
    const QString detail = pageUrl("PlaylistDetailPage");
    // The four arguments are id, name, cover and intro. The id and name are read back from
    // BasicConfig right after.
    m_ui.eval(QStringLiteral("BasicConfig.openPlaylistDetail('42', '夏日歌单', 'cover', 'intro')"));
    QCOMPARE(m_ui.eval(QStringLiteral("BasicConfig.playlistDetailId")).toString(),
             QStringLiteral("42"));
    QCOMPARE(m_ui.eval(QStringLiteral("BasicConfig.playlistDetailName")).toString(),
             QStringLiteral("夏日歌单"));
    QCOMPARE(overlay(), detail);

    // Going home from the detail page pushes the detail URL and then an empty string for home, so
    // the stack becomes [detail, ''] with no overlay.
    m_ui.click(m_ui.findItem(QStringLiteral("navEntry0")));
    QCOMPARE(navStack(), (QStringList { detail, QString() }));
    QCOMPARE(overlay(), QString());
    QTRY_VERIFY(m_ui.findItem(QStringLiteral("homePageLoader"))->isVisible());
    QQuickItem *back = m_ui.findItem(QStringLiteral("backButton"));
    QVERIFY(back->isVisible());

    // Back pops the empty home entry and brings the detail page back over home, with its existing
    // loader fading in again.
    m_ui.click(back);
    QCOMPARE(overlay(), detail);
    QCOMPARE(navStack(), QStringList { detail });
    QVERIFY(!m_ui.findItem(QStringLiteral("homePageLoader"))->isVisible());
    QTRY_COMPARE(loaderOf(detail)->property("opacity").toReal(), 1.0);
}

void TestNavigation::oneBackStepsOutOfThePageFirst()
{
    const QString result = pageUrl("SearchresultPage");
    m_ui.click(m_ui.findItem(QStringLiteral("navEntry3")));
    // The spy is attached after the navEntry3 click, so only the search push is counted. Exactly
    // one searchKeywordchange is expected.
    QSignalSpy searched(m_ui.object(QStringLiteral("BasicConfig")), SIGNAL(searchKeywordchange()));
    m_ui.eval(QStringLiteral("BasicConfig.pushsearchsongPage(BasicConfig.searchResultPageUrl)"));
    QCOMPARE(searched.count(), 1);
    QCOMPARE(overlay(), result);
    const QStringList before = navStack();

    // A page inside a level of its own (a playlist's tracks) is asked first,
    // and the pages stay as they are.
    QSignalSpy pageBack(m_ui.object(QStringLiteral("BasicConfig")), SIGNAL(pageBackRequested()));
    m_ui.eval(QStringLiteral("BasicConfig.pageHoldsBack = true"));
    QQuickItem *back = m_ui.findItem(QStringLiteral("backButton"));
    m_ui.click(back);
    QCOMPARE(pageBack.count(), 1);
    QCOMPARE(navStack(), before);
    QCOMPARE(overlay(), result);

    // Otherwise the button and BasicConfig.goBack() both return to the page
    // shown before.
    m_ui.eval(QStringLiteral("BasicConfig.pageHoldsBack = false"));
    // With pageHoldsBack false, goBack pops one entry. The stack loses its last item, and the
    // overlay becomes UserPlaylistPage, the page opened by navEntry3 beneath the search result.
    m_ui.eval(QStringLiteral("BasicConfig.goBack()"));
    QCOMPARE(navStack(), before.mid(0, before.size() - 1));
    QCOMPARE(overlay(), pageUrl("UserPlaylistPage"));
    // The second back empties the stack. pageBack stays at 1, showing that the cleared flag stops
    // the request to the page.
    m_ui.click(back);
    QCOMPARE(pageBack.count(), 1);
    QVERIFY(navStack().isEmpty());
    QCOMPARE(overlay(), QString());
}

void TestNavigation::backOnEmptyStackDoesNothing()
{
    QObject *right = m_ui.find(QStringLiteral("rightpage"));
    // Calls rightpage's own goBack directly, bypassing BasicConfig; on an empty stack nothing
    // changes.
    QMetaObject::invokeMethod(right, "goBack");
    QVERIFY(navStack().isEmpty());
    QCOMPARE(overlay(), QString());

    // With nothing to go back to, BasicConfig.goBack() does nothing either.
    m_ui.eval(QStringLiteral("BasicConfig.indexchange(4)"));
    m_ui.eval(QStringLiteral("BasicConfig.goBack()"));
    QVERIFY(navStack().isEmpty());
    QCOMPARE(currentIndex(), 4);
}

void TestNavigation::pageKeepsItsStateWhenShownAgain()
{
    const QString recent = pageUrl("RecentlyPlayed");
    m_ui.click(m_ui.findItem(QStringLiteral("navEntry5")));
    QObject *loader = loaderOf(recent);
    QObject *page = loader->property("item").value<QObject *>();
    QVERIFY(page);
    // A dynamic property set from C++ serves as a marker. A recreated page object would read it
    // back as 0 instead of 321.
    page->setProperty("scrollMark", 321);

    m_ui.click(m_ui.findItem(QStringLiteral("navEntry1")));
    // Leaving the page turns pageActive off at once, while the loader only becomes invisible after
    // fading out, hence QTRY for the second check.
    QCOMPARE(loader->property("pageActive").toBool(), false);
    QTRY_VERIFY(!qobject_cast<QQuickItem *>(loader)->isVisible());

    m_ui.click(m_ui.findItem(QStringLiteral("navEntry5")));
    QCOMPARE(loaderOf(recent), loader);
    QCOMPARE(loader->property("item").value<QObject *>(), page);
    QCOMPARE(page->property("scrollMark").toInt(), 321);
    QTRY_COMPARE(loader->property("opacity").toReal(), 1.0);
    QVERIFY(qobject_cast<QQuickItem *>(loader)->isVisible());
}

void TestNavigation::leftPaneFollowsIndexChange_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("selectedEntry");
    QTest::addRow("entry 3") << 3 << QStringLiteral("navEntry3");
    QTest::addRow("entry 5") << 5 << QStringLiteral("navEntry5");
    // An index of -1 selects nothing; the empty name matches no entry, so every checked entry must
    // read as unselected.
    QTest::addRow("none") << -1 << QString();
}

void TestNavigation::leftPaneFollowsIndexChange()
{
    QFETCH(int, index);
    QFETCH(QString, selectedEntry);
    m_ui.eval(QStringLiteral("BasicConfig.indexchange(%1)").arg(index));
    QCOMPARE(currentIndex(), index);
    for (int entry : { 0, 1, 3, 4, 5 }) {
        const QString name = QStringLiteral("navEntry%1").arg(entry);
        QCOMPARE(m_ui.find(name)->property("selected").toBool(), name == selectedEntry);
    }
    // An index change alone shows no page.
    QVERIFY(navStack().isEmpty());
}

void TestNavigation::maximizeButtonSetsPanelRadius()
{
    const QStringList panels { QStringLiteral("leftrect"), QStringLiteral("rightrect"),
                               QStringLiteral("bottomrect") };
    QQuickItem *maximize = m_ui.findItem(QStringLiteral("maximizeButton"));
    // The three panel radii change at once, while the window state follows asynchronously. That is
    // why the radii use QCOMPARE and the visibility uses QTRY.
    m_ui.click(maximize);
    for (const QString &panel : panels)
        QCOMPARE(m_ui.find(panel)->property("radius").toReal(), 0.0);
    QTRY_COMPARE(m_ui.window()->visibility(), QWindow::Maximized);

    m_ui.click(maximize);
    for (const QString &panel : panels)
        QCOMPARE(m_ui.find(panel)->property("radius").toReal(), 20.0);
    QTRY_VERIFY(m_ui.window()->visibility() != QWindow::Maximized);
    // Restoring brings back the fixed 1057 by 752 size.
    QCOMPARE(m_ui.window()->size(), QSize(1057, 752));
}

void TestNavigation::blankClickAndDrag_data()
{
    QTest::addColumn<QPoint>("move");
    QTest::addColumn<bool>("clicked");
    // (5,-5) is about 7 px away diagonally and still counts as a click, while 6 px along a single
    // axis already drags.
    QTest::addRow("in place") << QPoint(0, 0) << true;
    QTest::addRow("5 px is still a click") << QPoint(5, -5) << true;
    QTest::addRow("6 px across drags") << QPoint(6, 0) << false;
    QTest::addRow("6 px down drags") << QPoint(0, 6) << false;
}

void TestNavigation::blankClickAndDrag()
{
    QFETCH(QPoint, move);
    QFETCH(bool, clicked);

    // Start maximized: a drag restores the window and the corner radius.
    m_ui.click(m_ui.findItem(QStringLiteral("maximizeButton")));
    QTRY_COMPARE(m_ui.window()->visibility(), QWindow::Maximized);

    // Empty space of the left pane, below its entries.
    const QPoint start(100, 480);
    QSignalSpy blank(m_ui.object(QStringLiteral("BasicConfig")), SIGNAL(bkanAreaClicked()));
    // Press, move and release are sent as separate events, so the move falls between press and
    // release as in a real drag.
    QTest::mousePress(m_ui.window(), Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(m_ui.window(), start + move);
    QTest::mouseRelease(m_ui.window(), Qt::LeftButton, Qt::NoModifier, start + move);

    // A click on blank space emits bkanAreaClicked once and keeps the window maximised with square
    // panels. A drag emits nothing, restores the window and puts the 20 px radius back on the
    // panels.
    QCOMPARE(blank.count(), clicked ? 1 : 0);
    const qreal radius = m_ui.find(QStringLiteral("leftrect"))->property("radius").toReal();
    if (clicked) {
        QCOMPARE(radius, 0.0);
        QCOMPARE(m_ui.window()->visibility(), QWindow::Maximized);
        // Restores the window from the click branch, so every row ends un-maximised.
        m_ui.click(m_ui.findItem(QStringLiteral("maximizeButton")));
    } else {
        QCOMPARE(radius, 20.0);
        QCOMPARE(m_ui.find(QStringLiteral("bottomrect"))->property("radius").toReal(), 20.0);
        QTRY_VERIFY(m_ui.window()->visibility() != QWindow::Maximized);
    }
    // Each row starts by clicking maximise, which toggles the window, so it needs the previous row
    // to have ended restored.
    QTRY_VERIFY(m_ui.window()->visibility() != QWindow::Maximized);
}

void TestNavigation::noQmlWarnings()
{
    // Runs after the other tests, in declaration order. It fails on any QML warning the harness
    // has logged, and nothing in this file clears that log.
    const QStringList warnings = m_ui.qmlWarnings();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
