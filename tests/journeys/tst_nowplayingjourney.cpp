/*
 * Drives the program through a ProgramDriver against one service process, started once in
 * initTestCase and shared by both tests. lyricsFollowTheSong picks a song with a lyric from the
 * service's album list, plays it through search and seeks into it. It then checks that the
 * now-playing page's current lyric row, the desktop lyrics and the player bar's lyric line each
 * match the player's currlyric and move on with it. themeSurvivesRestart toggles the theme and
 * checks the background colour, the isDark flag, the saved lyrics_config.json after quitting, and
 * the colour and flag again after a restart.
 */
#include "journeysupport.h"
#include "serviceprocess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

// The now-playing page and the desktop lyrics follow the sung word of a
// playing song; the theme chosen in the top bar is still chosen after a restart.
class TestNowPlayingJourney : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void lyricsFollowTheSong();
    void themeSurvivesRestart();

private:
    // Each test builds its own driver and hands it this service's baseUrl; the --quiet argument
    // goes to the service process itself.
    ServiceProcess m_service { { QStringLiteral("--quiet") } };
};

namespace {

using namespace Journey;

// One lyric row as read from the program. A default-built value, with empty text and ratio 0,
// stands for "no current row found".
struct LyricState
{
    QString text;
    double ratio = 0;
};

// Finds the playingLyricRow whose current property is true, then reads that row's text and ratio
// in a single get call by unpacking the "props" object of the reply. When no row is current (index
// < 0) it returns the empty state, so callers can treat ratio 0 as "not yet".
LyricState currentRow(ProgramDriver &d)
{
    const int index
        = d.indexWhere(QStringLiteral("playingLyricRow"), QStringLiteral("current"), true);
    if (index < 0)
        return {};
    const QJsonObject props = d.get(QStringLiteral("playingLyricRow"),
                                    { QStringLiteral("text"), QStringLiteral("ratio") }, index)
                                  .value(QLatin1String("props"))
                                  .toObject();
    return { props.value(QLatin1String("text")).toString(),
             props.value(QLatin1String("ratio")).toDouble() };
}

} // namespace

void TestNowPlayingJourney::initTestCase()
{
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
}

void TestNowPlayingJourney::lyricsFollowTheSong()
{
    // A song of at least a minute with a lyric.
    Song song;
    // Keeps the first album song with a lyric and at least 60 seconds. The isEmpty check stops
    // later matches from replacing it, though the loop still walks the whole list.
    for (const Song &candidate : albumSongs(m_service.baseUrl())) {
        if (candidate.hasLyric && candidate.seconds >= 60 && song.hash.isEmpty())
            song = candidate;
    }
    // Fails before any program starts if no song qualifies.
    QVERIFY(!song.hash.isEmpty());
    ProgramDriver d;
    d.setServiceBase(m_service.baseUrl());
    JOURNEY_VERIFY(d, d.start());
    JOURNEY_VERIFY(d, searchAndPlay(d, song));
    // Into the middle of the song, where it is sung.
    JOURNEY_VERIFY(d, waitPlaying(d));
    // The seek is clicked only once waitPlaying has passed, so it acts on a song that is already
    // playing.
    JOURNEY_VERIFY(d, d.click(QStringLiteral("barProgressInput")));

    // The cover opens the now-playing page with the song's title.
    JOURNEY_VERIFY(d, d.click(QStringLiteral("barCover")));
    JOURNEY_VERIFY(d, d.waitShown(QStringLiteral("playingPage")));
    // The loader at y 0 means the page has slid fully into view; the title is compared only after
    // that.
    JOURNEY_VERIFY(d,
                   d.waitFor(QStringLiteral("playingPageLoader"), QStringLiteral("y"), 0.0, 5000));
    QCOMPARE(d.value(QStringLiteral("playingTitle"), QStringLiteral("text")).toString(),
             song.title);

    // The current line is the player's line, and it fills word by word or moves on.
    LyricState first;
    QDeadlineTimer deadline(15000);
    // Polls every 50 ms for up to 15 s until some row is current and has begun to fill (ratio >
    // 0). The pass that succeeds skips the wait.
    while (first.ratio <= 0 && !deadline.hasExpired()) {
        first = currentRow(d);
        if (first.ratio <= 0)
            QTest::qWait(50);
    }
    JOURNEY_VERIFY(d, first.ratio > 0);
    bool matched = false;
    // Up to 20 back-to-back tries with no wait between them. The row and the player's line are
    // read in two separate calls, so a line change between the two reads can make one try
    // mismatch.
    for (int i = 0; i < 20 && !matched; ++i)
        matched = currentRow(d).text == d.value(player, QStringLiteral("currlyric")).toString();
    QVERIFY2(matched, qPrintable(first.text));
    bool followed = false;
    // Reuses the same timer with a fresh 8 s budget.
    deadline.setRemainingTime(8000);
    while (!followed && !deadline.hasExpired()) {
        const LyricState now = currentRow(d);
        // Counts as followed if the same line filled further or a different line became current.
        // Empty text, meaning no current row, never counts.
        followed = !now.text.isEmpty() && (now.text != first.text || now.ratio > first.ratio);
        QTest::qWait(50);
    }
    QVERIFY2(followed, qPrintable(first.text));

    // The desktop lyrics show the same line and fill along with it.
    if (!d.shown(QStringLiteral("desktopLyrics")))
        JOURNEY_VERIFY(d, d.click(QStringLiteral("barLyricsButton")));
    JOURNEY_VERIFY(d, d.waitShown(QStringLiteral("desktopLyrics")));
    JOURNEY_VERIFY(d,
                   d.waitFor(QStringLiteral("desktopLyricsText"), QStringLiteral("text"),
                             [&d](const QJsonValue &v) {
                                 // The desktop text must be non-empty and equal to the player's
                                 // line at the moment of each check.
                                 return !v.toString().isEmpty()
                                     && v.toString()
                                     == d.value(player, QStringLiteral("currlyric")).toString();
                             }));
    const QString line
        = d.value(QStringLiteral("desktopLyricsText"), QStringLiteral("text")).toString();
    // The highlight width at this moment is the baseline for the fill check below.
    const double width
        = d.value(QStringLiteral("desktopLyricsHighlight"), QStringLiteral("width")).toDouble();
    JOURNEY_VERIFY(d,
                   d.waitFor(
                       QStringLiteral("desktopLyricsHighlight"), QStringLiteral("width"),
                       [&](const QJsonValue &v) {
                           // Passes once the highlight grows past the baseline or the shown line
                           // changes, since a new line may start its highlight narrower again.
                           return v.toDouble() > width
                               || d.value(QStringLiteral("desktopLyricsText"),
                                          QStringLiteral("text"))
                                      .toString()
                               != line;
                       },
                       8000));

    // Collapsing the page uncovers the player bar, whose lyric line is the
    // player's line and moves on with it.
    JOURNEY_VERIFY(d, d.click(QStringLiteral("playingCollapse")));
    // First waits for the page to leave the top (y > 100), then for it to come to rest at the
    // window's height, fully collapsed, before the bar's lyric line is checked.
    JOURNEY_VERIFY(d,
                   d.waitFor(
                       QStringLiteral("playingPageLoader"), QStringLiteral("y"),
                       [](const QJsonValue &v) { return v.toDouble() > 100; }, 5000));
    const double bottom
        = d.value(QStringLiteral("mainWindow"), QStringLiteral("height")).toDouble();
    JOURNEY_VERIFY(d, d.waitFor(QStringLiteral("playingPageLoader"), QStringLiteral("y"), bottom));
    JOURNEY_VERIFY(d, d.waitShown(QStringLiteral("barLyricText")));
    // Shared predicate: the bar text is non-empty and equals the player's current line.
    const auto playersLine = [&d](const QJsonValue &v) {
        return !v.toString().isEmpty()
            && v.toString() == d.value(player, QStringLiteral("currlyric")).toString();
    };
    JOURNEY_VERIFY(d,
                   d.waitFor(QStringLiteral("barLyricText"), QStringLiteral("text"), playersLine));
    const QString barLine
        = d.value(QStringLiteral("barLyricText"), QStringLiteral("text")).toString();
    // Up to 15 s for the bar to show a different line that still matches the player, proving it
    // moves on with the song.
    JOURNEY_VERIFY(
        d,
        d.waitFor(
            QStringLiteral("barLyricText"), QStringLiteral("text"),
            [&](const QJsonValue &v) { return v.toString() != barLine && playersLine(v); }, 15000));

    // The bar's lyrics button hides the desktop lyrics again.
    JOURNEY_VERIFY(d, d.click(QStringLiteral("barLyricsButton")));
    JOURNEY_VERIFY(d, d.waitFor(QStringLiteral("desktopLyrics"), QStringLiteral("visible"), false));
    JOURNEY_VERIFY(d, d.quitFromTray());
}

void TestNowPlayingJourney::themeSurvivesRestart()
{
    ProgramDriver d;
    d.setServiceBase(m_service.baseUrl());
    JOURNEY_VERIFY(d, d.start());
    // Reads the theme flag and the current background before the toggle, so the test works from
    // either starting theme.
    const bool wasDark
        = d.value(QStringLiteral("$lyricsConfig"), QStringLiteral("isDark")).toBool();
    const QString before = d.value(QStringLiteral("rightrect"), QStringLiteral("color")).toString();

    JOURNEY_VERIFY(d, d.click(QStringLiteral("themeButton")));
    // The colours fade over; the page ends in the other theme's background.
    const QString chosen = QString::fromLatin1(wasDark ? "#ffffff" : "#13131a");
    // The expected colour must differ from the starting one, or the wait below could pass without
    // any change.
    QVERIFY(before != chosen);
    // waitFor keeps polling through the fade until the end colour is reached.
    JOURNEY_VERIFY(d, d.waitFor(QStringLiteral("rightrect"), QStringLiteral("color"), chosen));
    QCOMPARE(d.value(QStringLiteral("$lyricsConfig"), QStringLiteral("isDark")).toBool(), !wasDark);
    JOURNEY_VERIFY(d, d.quitFromTray());

    // After quitting, the cache's lyrics_config.json must hold the flipped isDark. Comparing
    // QJsonValues also fails when the key is missing.
    QFile config(QDir(d.cacheDir()).filePath(QStringLiteral("lyrics_config.json")));
    QVERIFY(config.open(QIODevice::ReadOnly));
    QCOMPARE(QJsonDocument::fromJson(config.readAll()).object().value(QLatin1String("isDark")),
             QJsonValue(!wasDark));

    JOURNEY_VERIFY(d, d.restart());
    // Compared without waiting: the chosen theme must already be in place when restart returns.
    QCOMPARE(d.value(QStringLiteral("rightrect"), QStringLiteral("color")).toString(), chosen);
    QCOMPARE(d.value(QStringLiteral("$lyricsConfig"), QStringLiteral("isDark")).toBool(), !wasDark);
    JOURNEY_VERIFY(d, d.quitFromTray());
}

QTEST_GUILESS_MAIN(TestNowPlayingJourney)
#include "tst_nowplayingjourney.moc"
