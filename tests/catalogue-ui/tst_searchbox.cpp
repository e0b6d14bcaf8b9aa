/*
 * Drives the top-bar search box and its popup against the real search controllers and the local
 * music service. The popup shows history, a hot list or suggestions. The host document from the
 * harness has a root whose arrays pushes and indexes record the page pushes and left-selection
 * changes the box makes. Tests type and click through UiHarness, read QML state through evaluated
 * expressions, and count requests to the suggest, search and hot paths before and after each
 * action. Suggestions are fetched after a pause in typing. Where nothing must change, the test
 * waits a fixed time, then checks that counts and models stayed the same.
 */
#include "catalogue/gethostsearch.h"
#include "catalogue/searchcomplex.h"
#include "serviceprocess.h"
#include "uitestcase.h"

#include <QApplication>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

// The search box of the top bar with the real search controllers against the
// local music service; a minimal page stack answers its navigation.
class TestSearchBox : public UiTestCase
{
    Q_OBJECT

public:
    TestSearchBox();

private slots:
    void typingQuicklySendsOneSuggestionRequest();
    void clearingEmptiesSuggestionsWithoutRequest();
    void blanksSendNoRequestButEnterSearchesThem();
    void enterOnEmptyBoxKeepsResultsAndAddsEmptyEntry();
    void enterAddsHistoryOnceAndClearsLeftSelection();
    void historyShowsSevenOrTenPlaces_data();
    void historyShowsSevenOrTenPlaces();
    void choosingFromPopupSearchesWithoutTouchingLeftSelection();
    void failedSuggestionReplyKeepsSuggestions();
    void emptyHotListIsAskedForAgainOnOpening();
    void popupWidthFollowsWidestSuggestion();
    void suggestionMarkShowsMarkupAsCharacters_data();
    void suggestionMarkShowsMarkupAsCharacters();

private:
    // Clicking the field opens the popup; the wait keeps later clicks from hitting a popup that is
    // still opening.
    void openPopup();
    int suggestRequests() const
    {
        return UiHarness::requestCount(QStringLiteral("/search/suggest"));
    }
    int searchRequests() const { return UiHarness::requestCount(QStringLiteral("/search")); }
    // Collects the text property of each currently shown item with that objectName, in the order
    // the harness returns them.
    QStringList shownTexts(const QString &objectName) const;
    // Adds 词1 to 词count, in that order, through the box's own history function.
    void addHistory(int count);
};

namespace {

const QByteArray host = UiHarness::searchHostDocument();

} // namespace

TestSearchBox::TestSearchBox()
    : UiTestCase(host)
{
}

void TestSearchBox::openPopup()
{
    m_ui->click(QStringLiteral("searchField"));
    QTRY_VERIFY(m_ui->eval(QStringLiteral("searchBox.popup.opened")).toBool());
}

QStringList TestSearchBox::shownTexts(const QString &objectName) const
{
    QStringList texts;
    for (QQuickItem *item : m_ui->shown(objectName))
        texts << item->property("text").toString();
    return texts;
}

void TestSearchBox::addHistory(int count)
{
    for (int i = 1; i <= count; ++i)
        m_ui->eval(QStringLiteral("searchBox.addToHistory('词%1')").arg(i));
}

void TestSearchBox::typingQuicklySendsOneSuggestionRequest()
{
    openPopup();
    const int before = suggestRequests();
    // Three characters are typed quickly, so the wait for a typing pause keeps restarting.
    m_ui->typeText(QStringLiteral("晚风信"), 60);
    // Nothing goes out while typing, nor right after the last key.
    // The pause after typing is what is tested: only time shows it.
    QTest::qWait(150);
    // 150 ms after the last key, the pause has not yet run out.
    QCOMPARE(suggestRequests(), before);
    QTRY_COMPARE(suggestRequests(), before + 1);
    QTRY_VERIFY(m_ui->eval(QStringLiteral("searchBox.suggestModel.count")).toInt() > 0);
    // A second request that must not go out announces nothing: only time shows it.
    QTest::qWait(500);
    QCOMPARE(suggestRequests(), before + 1);
    // The suggestion model holds at most ten entries.
    QVERIFY(m_ui->eval(QStringLiteral("searchBox.suggestModel.count")).toInt() <= 10);
    // The popup now shows the suggestions instead of history and hot list.
    QTRY_VERIFY(m_ui->isShown(QStringLiteral("suggestionRow")));
    QVERIFY(!m_ui->isShown(QStringLiteral("hotList")));
}

void TestSearchBox::clearingEmptiesSuggestionsWithoutRequest()
{
    openPopup();
    m_ui->typeText(QStringLiteral("星"));
    QTRY_VERIFY(m_ui->eval(QStringLiteral("searchBox.suggestModel.count")).toInt() > 0);
    // The widest-suggestion width is set once suggestions arrive and goes back to 0 with them.
    QVERIFY(m_ui->eval(QStringLiteral("searchBox.suggestMaxWidth")).toInt() > 0);
    const int before = suggestRequests();
    // Deletes the only character, leaving the box empty.
    m_ui->pressKey(Qt::Key_Backspace);
    QTRY_COMPARE(m_ui->eval(QStringLiteral("searchBox.suggestModel.count")).toInt(), 0);
    QCOMPARE(m_ui->eval(QStringLiteral("searchBox.suggestMaxWidth")).toInt(), 0);
    // A request that must not go out announces nothing: only time shows it.
    QTest::qWait(400);
    QCOMPARE(suggestRequests(), before);
    QTRY_VERIFY(m_ui->isShown(QStringLiteral("hotList")));
}

void TestSearchBox::blanksSendNoRequestButEnterSearchesThem()
{
    openPopup();
    const int suggestBefore = suggestRequests();
    const int searchBefore = searchRequests();
    // Blank text fetches no suggestions, even after the pause has long passed.
    m_ui->typeText(QStringLiteral("   "));
    // A request that must not go out announces nothing: only time shows it.
    QTest::qWait(600);
    QCOMPARE(suggestRequests(), suggestBefore);

    // Return searches the text exactly as typed, blanks included, and stores it as the first
    // history entry.
    m_ui->pressKey(Qt::Key_Return);
    QCOMPARE(m_ui->eval(QStringLiteral("BasicConfig.searchKeyword")).toString(),
             QStringLiteral("   "));
    QTRY_COMPARE(searchRequests(), searchBefore + 1);
    QTRY_VERIFY(!m_ui->search()->isLoading());
    QCOMPARE(m_ui->eval(QStringLiteral("searchBox.searchsingmodel.get(0).songName")).toString(),
             QStringLiteral("   "));
    // Searching closes the popup.
    QVERIFY(!m_ui->eval(QStringLiteral("searchBox.popup.opened")).toBool());
}

void TestSearchBox::enterOnEmptyBoxKeepsResultsAndAddsEmptyEntry()
{
    openPopup();
    m_ui->typeText(QStringLiteral("集"));
    m_ui->pressKey(Qt::Key_Return);
    // The first search fills the result page with 20 items.
    QTRY_COMPARE(m_ui->search()->items().size(), 20);
    QTRY_COMPARE(m_ui->shown(QStringLiteral("resultRow")).isEmpty(), false);
    const int searchBefore = searchRequests();

    openPopup();
    m_ui->pressKey(Qt::Key_Backspace);
    m_ui->pressKey(Qt::Key_Return);
    // Return on the empty box still pushes the result page a second time and clears the keyword.
    // It sends no search, keeps the 20 results shown, and appends an empty entry after 集 in the
    // history.
    QCOMPARE(m_ui->eval(QStringLiteral("root.pushes.length")).toInt(), 2);
    QCOMPARE(m_ui->eval(QStringLiteral("BasicConfig.searchKeyword")).toString(), QString());
    // A request that must not go out announces nothing: only time shows it.
    QTest::qWait(300);
    QCOMPARE(searchRequests(), searchBefore);
    QCOMPARE(m_ui->search()->items().size(), 20);
    QVERIFY(m_ui->isShown(QStringLiteral("resultRow")));
    QVERIFY(!m_ui->isShown(QStringLiteral("emptyState")));
    QCOMPARE(m_ui->eval(QStringLiteral("searchBox.searchsingmodel.count")).toInt(), 2);
    QCOMPARE(m_ui->eval(QStringLiteral("searchBox.searchsingmodel.get(1).songName")).toString(),
             QString());
}

void TestSearchBox::enterAddsHistoryOnceAndClearsLeftSelection()
{
    // The same keyword is searched twice; the text is reset each round so typing does not append
    // to the old one.
    for (int round = 0; round < 2; ++round) {
        openPopup();
        m_ui->eval(QStringLiteral("searchBox.text = ''"));
        m_ui->typeText(QStringLiteral("晚风"));
        m_ui->pressKey(Qt::Key_Return);
    }
    // The repeated keyword joins the history only once. Each Return set the left selection to -1,
    // hence two entries in indexes.
    QCOMPARE(m_ui->eval(QStringLiteral("searchBox.searchsingmodel.count")).toInt(), 1);
    QCOMPARE(m_ui->eval(QStringLiteral("root.indexes")).toList(), QVariantList({ -1, -1 }));
    QCOMPARE(m_ui->eval(QStringLiteral("root.pushes[0]")).toString(),
             QStringLiteral("qrc:/Src/ComponentPage/SearchresultPage.qml"));
    QTRY_VERIFY(m_ui->search()->items().size() > 0);
    QCOMPARE(m_ui->text(QStringLiteral("resultKeyword")), QStringLiteral("晚风"));
}

// Collapsed, six tags plus the toggle fill seven places. Expanded, nine tags plus the toggle fill
// ten when entries remain. Twelve entries give 6 then 9, each with the toggle; eight give 6 with
// toggle, then all 8 without. Six entries fit without any toggle.
void TestSearchBox::historyShowsSevenOrTenPlaces_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("collapsedTags");
    QTest::addColumn<bool>("collapsedToggle");
    QTest::addColumn<int>("expandedTags");
    QTest::addColumn<bool>("expandedToggle");
    QTest::addRow("12 entries") << 12 << 6 << true << 9 << true;
    QTest::addRow("8 entries") << 8 << 6 << true << 8 << false;
    QTest::addRow("6 entries, no toggle") << 6 << 6 << false << 6 << false;
}

void TestSearchBox::historyShowsSevenOrTenPlaces()
{
    QFETCH(int, entries);
    QFETCH(int, collapsedTags);
    QFETCH(bool, collapsedToggle);
    QFETCH(int, expandedTags);
    QFETCH(bool, expandedToggle);

    addHistory(entries);
    openPopup();
    QTRY_COMPARE(m_ui->shown(QStringLiteral("historyTag")).size(), collapsedTags);
    QCOMPARE(m_ui->isShown(QStringLiteral("historyToggle")), collapsedToggle);
    QStringList expected;
    // Expected are the first entries, in the order they were added.
    for (int i = 1; i <= collapsedTags; ++i)
        expected << QStringLiteral("词%1").arg(i);
    QCOMPARE(shownTexts(QStringLiteral("historyTag")).size(), collapsedTags);
    QStringList labels;
    // entryText holds the history entry itself, which the labels are compared against.
    for (QQuickItem *tag : m_ui->shown(QStringLiteral("historyTag")))
        labels << tag->property("entryText").toString();
    QCOMPARE(labels, expected);
    // Without a toggle there is nothing to expand.
    if (!collapsedToggle)
        return;

    m_ui->click(QStringLiteral("historyToggle"));
    QTRY_COMPARE(m_ui->shown(QStringLiteral("historyTag")).size(), expandedTags);
    QCOMPARE(m_ui->isShown(QStringLiteral("historyToggle")), expandedToggle);
    // When the toggle stays after expanding, clicking it again returns to the collapsed count.
    if (expandedToggle) {
        m_ui->click(QStringLiteral("historyToggle"));
        QTRY_COMPARE(m_ui->shown(QStringLiteral("historyTag")).size(), collapsedTags);
    }
    // The popup stays open while toggling.
    QVERIFY(m_ui->eval(QStringLiteral("searchBox.popup.opened")).toBool());
}

void TestSearchBox::choosingFromPopupSearchesWithoutTouchingLeftSelection()
{
    // The hot list is fetched directly from the service, so the popup has ten rows to choose from.
    m_ui->hostSearch()->fetchhostserachData(UiHarness::service().baseUrl()
                                            + QStringLiteral("/search/hot"));
    QTRY_COMPARE(m_ui->hostSearch()->items().size(), 10);
    // One history entry, 词1, so a history tag exists for the second step.
    addHistory(1);
    openPopup();
    QTRY_COMPARE(m_ui->shown(QStringLiteral("hotRow")).size(), 10);

    // A hot keyword searches, joins the history and closes the popup.
    QQuickItem *hot = m_ui->shown(QStringLiteral("hotRow")).at(2);
    const QString keyword = hot->property("keyword").toString();

    m_ui->click(hot);
    QTRY_VERIFY(!m_ui->eval(QStringLiteral("searchBox.popup.opened")).toBool());
    QCOMPARE(m_ui->eval(QStringLiteral("BasicConfig.searchKeyword")).toString(), keyword);
    QCOMPARE(m_ui->eval(QStringLiteral("searchBox.text")).toString(), keyword);
    // History now holds 词1 and the hot keyword.
    QCOMPARE(m_ui->eval(QStringLiteral("searchBox.searchsingmodel.count")).toInt(), 2);

    // A history tag searches without adding anything.
    openPopup();
    // Setting the text fetched its suggestions; the popup shows them first.
    QTRY_VERIFY(m_ui->isShown(QStringLiteral("suggestionRow")));
    // Hides the suggestions so the history tags show again.
    m_ui->eval(QStringLiteral("searchBox.clearSuggestions()"));
    QTRY_VERIFY(m_ui->isShown(QStringLiteral("historyTag")));
    m_ui->click(m_ui->shown(QStringLiteral("historyTag")).at(0));
    QTRY_VERIFY(!m_ui->eval(QStringLiteral("searchBox.popup.opened")).toBool());
    QCOMPARE(m_ui->eval(QStringLiteral("BasicConfig.searchKeyword")).toString(),
             QStringLiteral("词1"));
    // Searching from a history tag leaves the history at two entries.
    QCOMPARE(m_ui->eval(QStringLiteral("searchBox.searchsingmodel.count")).toInt(), 2);

    // A suggestion searches, clears the suggestions and joins the history.
    openPopup();
    // Clears the text so the typed word is not appended to the previous keyword.
    m_ui->eval(QStringLiteral("searchBox.text = ''"));
    m_ui->typeText(QStringLiteral("星光"));
    QTRY_VERIFY(m_ui->isShown(QStringLiteral("suggestionRow")));
    QQuickItem *suggestion = m_ui->shown(QStringLiteral("suggestionRow")).at(0);
    const QString chosen = suggestion->property("suggestion").toString();
    m_ui->click(suggestion);
    QTRY_VERIFY(!m_ui->eval(QStringLiteral("searchBox.popup.opened")).toBool());
    QCOMPARE(m_ui->eval(QStringLiteral("BasicConfig.searchKeyword")).toString(), chosen);
    // The chosen suggestion becomes the third history entry.
    QCOMPARE(m_ui->eval(QStringLiteral("searchBox.searchsingmodel.count")).toInt(), 3);

    // All three choices pushed the result page, and none of them changed the left selection.
    QCOMPARE(m_ui->eval(QStringLiteral("root.pushes.length")).toInt(), 3);
    QCOMPARE(m_ui->eval(QStringLiteral("root.indexes.length")).toInt(), 0);
}

void TestSearchBox::failedSuggestionReplyKeepsSuggestions()
{
    openPopup();
    m_ui->typeText(QStringLiteral("星"));
    QTRY_VERIFY(m_ui->eval(QStringLiteral("searchBox.suggestModel.count")).toInt() > 0);
    const QString first
        = m_ui->eval(QStringLiteral("searchBox.suggestModel.get(0).hintInfo")).toString();
    const int count = m_ui->eval(QStringLiteral("searchBox.suggestModel.count")).toInt();

    // The two modes make the suggest reply fail, once by its status and once by a body that is not
    // JSON.
    for (const QString &mode : { QStringLiteral("status"), QStringLiteral("notjson") }) {
        QVERIFY(UiHarness::service().setFaults(
            { { QStringLiteral("fail"), QStringLiteral("search/suggest=%1@1").arg(mode) } }));
        const int before = suggestRequests();
        // Adds a second character, so the pause sends one request, which fails.
        m_ui->typeText(QStringLiteral("海"));
        QTRY_COMPARE(suggestRequests(), before + 1);
        // A failed reply changes nothing and so announces nothing.
        QTest::qWait(200);
        QCOMPARE(m_ui->eval(QStringLiteral("searchBox.suggestModel.count")).toInt(), count);
        QCOMPARE(m_ui->eval(QStringLiteral("searchBox.suggestModel.get(0).hintInfo")).toString(),
                 first);
        // Backspace returns the text to the first character; the model count must end where it
        // started before the next mode runs.
        m_ui->pressKey(Qt::Key_Backspace);
        QTRY_COMPARE(m_ui->eval(QStringLiteral("searchBox.suggestModel.count")).toInt(), count);
    }
}

void TestSearchBox::emptyHotListIsAskedForAgainOnOpening()
{
    const QString hotPath = QStringLiteral("/search/hot");
    // Counts requests to the hot path, which both steps below compare against.
    const auto hotRequests = [&hotPath] { return UiHarness::requestCount(hotPath); };

    // The fetch at start fails: the list stays empty.
    QVERIFY(UiHarness::service().setFaults(
        { { QStringLiteral("fail"), QStringLiteral("search/hot=http500@1") } }));
    int sent = hotRequests();
    // The fetch fails, so the list is still empty when the popup opens.
    m_ui->hostSearch()->fetchhostserachData(UiHarness::service().baseUrl() + hotPath);
    QTRY_COMPARE(hotRequests(), sent + 1);
    QVERIFY(m_ui->hostSearch()->items().isEmpty());

    openPopup();
    // Opening the popup with an empty list asks for it again; this time the request succeeds and
    // fills the rows.
    QTRY_COMPARE(hotRequests(), sent + 2);
    QTRY_VERIFY(!m_ui->hostSearch()->items().isEmpty());
    QTRY_VERIFY(!m_ui->shown(QStringLiteral("hotRow")).isEmpty());

    // A list that holds keywords is not asked for again.
    m_ui->pressKey(Qt::Key_Escape);
    QTRY_VERIFY(!m_ui->eval(QStringLiteral("searchBox.popup.opened")).toBool());
    sent = hotRequests();
    // Reopening with a filled list sends nothing.
    openPopup();
    // A request that must not go out announces nothing: only time shows it.
    QTest::qWait(200);
    QCOMPARE(hotRequests(), sent);
}

void TestSearchBox::popupWidthFollowsWidestSuggestion()
{
    openPopup();
    // With no suggestions the popup is 260 wide.
    QCOMPARE(m_ui->eval(QStringLiteral("searchBox.popup.width")).toInt(), 260);
    const QStringList widths { QStringLiteral("100"), QStringLiteral("300"),
                               QStringLiteral("700") };
    // The three cases match suggestMaxWidth plus 80, kept between 260 and 600. Here 100 gives 180,
    // raised to 260; 300 gives 380; 700 gives 780, cut to 600.
    const QList<int> expected { 260, 380, 600 };
    for (int i = 0; i < widths.size(); ++i) {
        m_ui->eval(QStringLiteral("searchBox.suggestMaxWidth = ") + widths.at(i));
        QCOMPARE(m_ui->eval(QStringLiteral("searchBox.popup.width")).toInt(), expected.at(i));
    }
}

void TestSearchBox::suggestionMarkShowsMarkupAsCharacters_data()
{
    QTest::addColumn<QString>("suggestion");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("styled");
    // A match is wrapped in a coloured font tag and the text is styled. Any markup in the
    // suggestion or the typed text is escaped to entities, so it shows as characters. With no
    // match the suggestion stays raw, in plain format.
    QTest::addRow("match") << QStringLiteral("星光码头") << QStringLiteral("光码")
                           << QStringLiteral("星<font color=\"#ff6b6b\">光码</font>头") << true;
    QTest::addRow("case-insensitive")
        << QStringLiteral("Abc") << QStringLiteral("b")
        << QStringLiteral("A<font color=\"#ff6b6b\">b</font>c") << true;
    QTest::addRow("markup around the match")
        << QStringLiteral("<b>晚风</b> & <i>") << QStringLiteral("晚风")
        << QStringLiteral("&lt;b&gt;<font color=\"#ff6b6b\">晚风</font>&lt;/b&gt; &amp; &lt;i&gt;")
        << true;
    QTest::addRow("markup typed") << QStringLiteral("a<img src=x>b") << QStringLiteral("<img")
                                  << QStringLiteral("a<font color=\"#ff6b6b\">&lt;img</font> "
                                                    "src=x&gt;b")
                                  << true;
    QTest::addRow("no match stays plain")
        << QStringLiteral("<b>x</b>") << QStringLiteral("y") << QStringLiteral("<b>x</b>") << false;
}

void TestSearchBox::suggestionMarkShowsMarkupAsCharacters()
{
    QFETCH(QString, suggestion);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, styled);

    // Fixes the theme so the mark colour in the expected text does not depend on what an earlier
    // test left.
    m_ui->eval(QStringLiteral("AppTheme.isDark = true"));
    openPopup();
    // Values are quoted with single quotes; no data row contains one.
    m_ui->eval(QStringLiteral("searchBox.text = %1").arg(QStringLiteral("'") + typed + "'"));
    // The suggestion is appended straight to the model, so no request is involved and the row
    // shows exactly this text.
    m_ui->eval(QStringLiteral("searchBox.suggestModel.append({ hintInfo: %1 })")
                   .arg(QStringLiteral("'") + suggestion + "'"));
    QTRY_VERIFY(m_ui->isShown(QStringLiteral("suggestionText")));
    QQuickItem *text = m_ui->shown(QStringLiteral("suggestionText")).at(0);
    QCOMPARE(text->property("text").toString(), shown);
    // 4 is Text.StyledText, 0 Text.PlainText.
    QCOMPARE(text->property("textFormat").toInt(), styled ? 4 : 0);
}

MIRELO_UI_TEST_MAIN(TestSearchBox)

#include "tst_searchbox.moc"
