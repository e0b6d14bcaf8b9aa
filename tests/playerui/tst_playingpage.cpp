/*
 * Checks the now-playing page in the running program: its defaults with nothing played, closing
 * and reopening through the bar's cover, lyrics that scroll and fill with playback, the per-line
 * highlight maths, the colour of sung words, drag seeking and the turning disc. The tests that
 * drive the page call open(), which sets root.lyricsOpened and waits for the page loader to reach
 * y 0. lineHighlight and sungWordsAreTheBrighter instead build PlayingLyricRow.qml alone in the
 * window's QML context and read its properties. There is no init, so every test starts from
 * whatever the one before left in the player.
 */
#include "playeruitest.h"

#include "app/application.h"
#include "player/playlistmanager.h"

#include <cmath>
#include <QColor>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QtTest>

// The now-playing page with the real player and lyrics from the local
// music service.
class TestPlayingPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void emptyPlayerShowsDefaults();
    void collapseButtonClosesThePage();
    void lyricsFollowThePlayback();
    void lineHighlight_data();
    void lineHighlight();
    void sungWordsAreTheBrighter_data();
    void sungWordsAreTheBrighter();
    void dragSeeksOnlyOnRelease();
    void discStopsWhilePaused();
    void noQmlWarnings();

private:
    PlaylistManager *player() const { return m_app.ui().application()->player(); }
    QVariant eval(const QString &script) { return m_app.ui().eval(script); }
    QQuickItem *item(const char *name) const { return m_app.item(QString::fromLatin1(name)); }
    void open();

    PlayerUi m_app;
    QList<CatalogueSong> m_songs;
};

void TestPlayingPage::initTestCase()
{
    QVERIFY(m_app.start());
    m_songs = m_app.search();
    QVERIFY(m_songs.size() >= 10);
}

void TestPlayingPage::open()
{
    eval(QStringLiteral("root.lyricsOpened = true"));
    QQuickItem *loader = item("playingPageLoader");
    // y reaching 0 means the slide has finished and the page covers the window.
    QTRY_COMPARE(loader->y(), 0.0);
    // Also requires the page item itself, not just its loader.
    QVERIFY(item("playingPage"));
}

// Declared first among the tests, so QtTest runs it before any song is played.
void TestPlayingPage::emptyPlayerShowsDefaults()
{
    open();
    QCOMPARE(item("playingTitle")->property("text").toString(), QStringLiteral("默认歌曲"));
    QCOMPARE(item("playingSinger")->property("text").toString(), QStringLiteral("默认歌手"));
    QCOMPARE(item("playingCover")->property("source").toUrl(),
             QUrl(QStringLiteral("qrc:/image/touxi.jpg")));
    QCOMPARE(item("playingPosition")->property("text").toString(), QStringLiteral("00:00"));
    QCOMPARE(item("playingDuration")->property("text").toString(), QStringLiteral("00:00"));
    QCOMPARE(item("playingPlayIcon")->property("source").toUrl(),
             QUrl(QStringLiteral("qrc:/image/play.png")));
    QVERIFY(!item("playingBuffering")->isVisible());
    // No song, so the lyrics list is empty.
    QCOMPARE(item("playingLyrics")->property("count").toInt(), 0);
    QVERIFY(!item("playingDownloaded")->isVisible());
}

void TestPlayingPage::collapseButtonClosesThePage()
{
    open();
    m_app.ui().click(item("playingCollapse"));
    // The collapse button clears the flag at once; the slide down follows.
    QVERIFY(!eval(QStringLiteral("root.lyricsOpened")).toBool());
    // The loader ends at 752, below the visible page.
    QTRY_COMPARE(item("playingPageLoader")->y(), 752.0);
    // The player bar's cover opens it again; the page is kept.
    QObject *page = item("playingPage");
    m_app.ui().click(item("barCover"));
    QTRY_COMPARE(item("playingPageLoader")->y(), 0.0);
    // The same item comes back, so the loader keeps the page it built instead of making a new one.
    QCOMPARE(item("playingPage"), page);
}

void TestPlayingPage::lyricsFollowThePlayback()
{
    open();
    const CatalogueSong song = m_songs.at(12);
    QVERIFY(m_app.playAndWait(song));
    QCOMPARE(item("playingTitle")->property("text").toString(), song.title);
    QCOMPARE(item("playingSinger")->property("text").toString(), song.singer);
    QQuickItem *list = item("playingLyrics");
    // The lyrics arrive from the service after playback starts, hence the longer wait.
    QTRY_VERIFY_WITH_TIMEOUT(list->property("count").toInt() > 3, 10000);

    // Well into the song the current line sits in the middle band and is
    // filled as it is sung.
    eval(QStringLiteral("playlistmanager.setposistion(0.5)"));
    QTRY_VERIFY_WITH_TIMEOUT(player()->lyricsindex() > 3 && player()->lyricCharIndex() >= 0, 10000);
    QTRY_COMPARE(list->property("currentIndex").toLongLong(), player()->lyricsindex());
    auto *current = list->property("currentItem").value<QQuickItem *>();
    QVERIFY(current);
    // The current line's centre in the view, y + height / 2 − contentY, must lie between 40 % and
    // 60 % of the list height, widened by one line height each side; with a 600 px list and 40 px
    // lines that is 200 to 400.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            current = list->property("currentItem").value<QQuickItem *>();
            const qreal centre
                = current->y() + current->height() / 2 - list->property("contentY").toReal();
            return centre >= 0.4 * list->height() - current->height()
                && centre <= 0.6 * list->height() + current->height();
        }(),
        5000);
    QQuickItem *highlight
        = current->findChild<QQuickItem *>(QStringLiteral("playingLyricHighlight"));
    QTRY_VERIFY(highlight->isVisible() && highlight->width() > 0);
    const qreal before = highlight->width();
    const qlonglong line = player()->lyricsindex();
    // Between lines nothing moves; the next word or line comes within seconds.
    QTRY_VERIFY_WITH_TIMEOUT(player()->lyricsindex() != line || highlight->width() > before, 20000);
    // textFormat 0 is Text.PlainText.
    QCOMPARE(current->findChild<QQuickItem *>(QStringLiteral("playingLyricText"))
                 ->property("textFormat")
                 .toInt(),
             0);
}

void TestPlayingPage::lineHighlight_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("charCount");
    QTest::addColumn<int>("charIndex");
    QTest::addColumn<double>("progress");
    QTest::addColumn<double>("ratio");
    // With words the ratio is (charIndex + progress) / charCount: (0 + 0.5) / 2 = 0.25; with
    // charCount 0 the text length divides, 1 / 4 = 0.25; empty text gives 0, index −1 gives 0, and
    // index 3 with full progress of 4 gives 1.
    QTest::addRow("words") << "一二三四" << 2 << 0 << 0.5 << 0.25;
    QTest::addRow("no words: the text length divides") << "一二三四" << 0 << 1 << 0.0 << 0.25;
    QTest::addRow("nothing to divide by") << "" << 0 << 0 << 0.5 << 0.0;
    QTest::addRow("before the first word") << "一二三四" << 4 << -1 << 0.0 << 0.0;
    QTest::addRow("whole line") << "一二三四" << 4 << 3 << 1.0 << 1.0;
}

void TestPlayingPage::lineHighlight()
{
    QFETCH(QString, text);
    QFETCH(int, charCount);
    QFETCH(int, charIndex);
    QFETCH(double, progress);
    QFETCH(double, ratio);
    // Built alone at 300 px wide and marked current, so the ratio depends on the row's data only.
    QQmlComponent component(qmlEngine(m_app.ui().window()),
                            QUrl(QStringLiteral("qrc:/Src/PlayingPage/PlayingLyricRow.qml")));
    std::unique_ptr<QObject> row(
        component.createWithInitialProperties({ { QStringLiteral("width"), 300 },
                                                { QStringLiteral("text"), text },
                                                { QStringLiteral("charCount"), charCount },
                                                { QStringLiteral("current"), true },
                                                { QStringLiteral("charIndex"), charIndex },
                                                { QStringLiteral("charProgress"), progress } },
                                              qmlContext(m_app.ui().window())));
    QVERIFY2(row, qPrintable(component.errorString()));
    QCOMPARE(row->property("ratio").toDouble(), ratio);
    auto *highlight = row->findChild<QQuickItem *>(QStringLiteral("playingLyricHighlight"));
    auto *base = row->findChild<QQuickItem *>(QStringLiteral("playingLyricText"));
    QCOMPARE(highlight->isVisible(), ratio > 0);
    // The highlight is the text's content width scaled by the ratio and is shown only when the
    // ratio is above 0.
    QCOMPARE(highlight->width(), base->property("contentWidth").toReal() * ratio);
    // A line that is not current is never filled.
    row->setProperty("current", false);
    QVERIFY(!highlight->isVisible());
}

namespace {

// Relative luminance: each sRGB channel is linearised, below 0.03928 by dividing by 12.92 and
// above it by the 2.4 power curve, then weighted 0.2126, 0.7152 and 0.0722.
double luminance(const QColor &c)
{
    const auto f
        = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * f(c.redF()) + 0.7152 * f(c.greenF()) + 0.0722 * f(c.blueF());
}

} // namespace

void TestPlayingPage::sungWordsAreTheBrighter_data()
{
    QTest::addColumn<QString>("cover");
    // Rows run from dark covers, where the sung colour must be lifted, to light ones, where the
    // cover's colour is used as it is.
    QTest::addRow("dark blue cover") << "#2A1F6E";
    QTest::addRow("dark grey cover") << "#3A3A3A";
    QTest::addRow("black") << "#000000";
    QTest::addRow("light accent") << "#FF8A80";
    QTest::addRow("white") << "#FFFFFF";
}

// The cover's colour fills the sung words; however dark the cover, they are
// never darker than the words still to be sung, and a light colour is kept.
void TestPlayingPage::sungWordsAreTheBrighter()
{
    QFETCH(QString, cover);
    QQmlComponent component(qmlEngine(m_app.ui().window()),
                            QUrl(QStringLiteral("qrc:/Src/PlayingPage/PlayingLyricRow.qml")));
    std::unique_ptr<QObject> row(component.createWithInitialProperties(
        { { QStringLiteral("accent"), QColor(cover) }, { QStringLiteral("current"), true } },
        qmlContext(m_app.ui().window())));
    QVERIFY2(row, qPrintable(component.errorString()));
    const QColor sung = row->property("sungColour").value<QColor>();
    const QColor unsung = row->property("unsungColour").value<QColor>();
    // Sung words are at least as bright as unsung ones; the sung colour's name is printed on
    // failure.
    QVERIFY2(luminance(sung) >= luminance(unsung), qPrintable(sung.name()));
    // When the cover is already at least as bright as the unsung colour, the sung words take the
    // cover's colour exactly.
    if (luminance(QColor(cover)) >= luminance(unsung))
        QCOMPARE(sung.name(), QColor(cover).name());
}

void TestPlayingPage::dragSeeksOnlyOnRelease()
{
    open();
    QVERIFY(m_app.playAndWait(m_songs.at(13)));
    QQuickItem *bar = item("playingProgress");
    QQuickItem *played = item("playingPlayed");
    const qreal y = bar->height() / 2;
    // The press at 30 % and the move to 60 % make a drag; the played part follows the pointer at
    // once.
    m_app.press(bar->mapToScene(QPointF(bar->width() * 0.3, y)));
    m_app.move(bar->mapToScene(QPointF(bar->width() * 0.6, y)));
    QCOMPARE(qRound(played->width()), qRound(bar->width() * 0.6));
    // Time for a seek that must not happen, which nothing would announce.
    QTest::qWait(300);
    // 0.2 leaves room for normal progress during the wait while ruling out a seek to 0.6.
    QVERIFY(player()->percent() < 0.2);
    m_app.release(bar->mapToScene(QPointF(bar->width() * 0.6, y)));
    // The release seeks to within 5 % of 0.6.
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(player()->percent() - 0.6) < 0.05, 10000);
}

void TestPlayingPage::discStopsWhilePaused()
{
    open();
    QVERIFY(m_app.playAndWait(m_songs.at(14)));
    QQuickItem *disc = item("playingCover");
    const qreal a0 = disc->property("angle").toReal();
    QTRY_VERIFY(disc->property("angle").toReal() != a0);
    // playstop pauses here; the page's play icon then shows the play image.
    eval(QStringLiteral("playlistmanager.playstop()"));
    QTRY_VERIFY(player()->isPaused());
    // The angle follows time: only time shows that it stands still.
    QTest::qWait(50);
    const qreal stopped = disc->property("angle").toReal();
    QTest::qWait(300);
    QCOMPARE(disc->property("angle").toReal(), stopped);
    QCOMPARE(item("playingPlayIcon")->property("source").toUrl(),
             QUrl(QStringLiteral("qrc:/image/play.png")));
    // The page's own play button resumes, and the disc turns on.
    m_app.ui().click(item("playingPlay"));
    QTRY_VERIFY(!player()->isPaused());
    QTRY_VERIFY(disc->property("angle").toReal() != stopped);
}

void TestPlayingPage::noQmlWarnings()
{
    const QStringList warnings = m_app.takeQmlWarnings();
    // Every collected warning is joined into the failure message.
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestPlayingPage)
#include "tst_playingpage.moc"
