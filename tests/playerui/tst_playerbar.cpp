/*
 * Exercises the player bar with the real player and the local music service: the empty state, the
 * queue popup and its duration text, together mode, the hover-driven buttons, drag seeking, the
 * turning cover, the download indicator and the scrolling lyric strip. Set-up matches the other
 * player UI tests: one program started in initTestCase with a RoomCallRecorder as room client, and
 * init putting back normal mode, an empty call log, a closed queue popup, hidden desktop-lyric
 * controls and the now-playing page slid away. Together-mode tests read m_room->calls to see which
 * requests the controls sent to the room and then check that the local player did not move on its
 * own. Several tests clear the queue and add their own songs before they start.
 */
#include "playeruitest.h"

#include "app/application.h"
#include "player/playlistmanager.h"

#include <QElapsedTimer>
#include <QQuickItem>
#include <QtTest>

// The player bar with the real player against the local music service.
class TestPlayerBar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void emptyQueueShowsDefaults();
    void popupDurations_data();
    void popupDurations();
    void popupRowsPlayAndRemove();
    void togetherModeRoutesToTheRoom();
    void otherControlsFollowTheRoom_data();
    void otherControlsFollowTheRoom();
    void buttonsStayAfterLeavingWhilePlaying();
    void dragSeeksOnRelease();
    void coverStopsAndResumesItsTurn();
    void downloadedPartRunsAheadAndDisappears();
    void longLineKeepsSungPositionNearTheMiddle();
    void noQmlWarnings();

private:
    PlaylistManager *player() const { return m_app.ui().application()->player(); }
    QVariant eval(const QString &script) { return m_app.ui().eval(script); }
    // Takes a Latin-1 C string, so the tests can pass object names as literals.
    QQuickItem *item(const char *name) const { return m_app.item(QString::fromLatin1(name)); }
    void openPopup();
    void closePopup();
    bool playing();

    PlayerUi m_app;
    QList<CatalogueSong> m_songs;
    std::unique_ptr<RoomCallRecorder> m_room;
};

void TestPlayerBar::initTestCase()
{
    QVERIFY(m_app.start());
    m_songs = m_app.search();
    // Fails early on a short catalogue; the tests use songs up to index 8.
    QVERIFY(m_songs.size() >= 10);
    // Made once the program runs: a room client reads the room address when made.
    m_room = std::make_unique<RoomCallRecorder>();
    m_app.useRoomClient(m_room.get());
}

void TestPlayerBar::init()
{
    player()->setPlaylistType(PlaylistManager::Normal);
    // Cleared so each test compares only the room calls its own clicks made.
    m_room->calls.clear();
    // A test that failed with the queue popup open would otherwise leave it over the bar.
    closePopup();
    // A test that stopped half way may have left the now-playing page or the
    // desktop-lyrics controls over the bar.
    if (auto *lyrics = m_app.ui().application()->desktopLyricsWindow())
        lyrics->setProperty("showControls", false);
    eval(QStringLiteral("root.lyricsOpened = false"));
    // A y equal to the window height means the page sits fully below the visible area.
    QTRY_COMPARE(m_app.item(QStringLiteral("playingPageLoader"))->y(),
                 qreal(m_app.ui().window()->height()));
    // Moves the pointer to a fixed point away from the bar so the hover-driven buttons start
    // hidden or shown by the play state alone.
    m_app.hover(QPointF(500, 300));
}

void TestPlayerBar::cleanupTestCase()
{
    m_app.clearQueue();
}

void TestPlayerBar::openPopup()
{
    QQuickItem *button = item("barQueueButton");
    QVERIFY(button);
    m_app.ui().click(button);
    // The popup is looked up by name each time and counted as open once its opened property turns
    // true.
    QTRY_VERIFY(m_app.ui().find(QStringLiteral("queuePopup"))->property("opened").toBool());
}

void TestPlayerBar::closePopup()
{
    QObject *popup = m_app.ui().find(QStringLiteral("queuePopup"));
    QVERIFY(popup);
    QMetaObject::invokeMethod(popup, "close");
    // Waits for visible rather than opened so a closing animation has finished before the next
    // step.
    QTRY_VERIFY(!popup->property("visible").toBool());
}

bool TestPlayerBar::playing()
{
    // Reads only the manager's paused flag, not the media player's state.
    if (player()->isPaused())
        return false;
    return true;
}

// Declared first among the tests, so QtTest runs it before any song is queued or played.
void TestPlayerBar::emptyQueueShowsDefaults()
{
    // A fresh cache: nothing queued, nothing played yet.
    QCOMPARE(player()->playlist().size(), 0);
    QCOMPARE(item("barTitle")->property("text").toString(), QStringLiteral("默认歌曲"));
    QCOMPARE(item("barSinger")->property("text").toString(), QStringLiteral("默认歌手"));
    QCOMPARE(item("barCoverDisc")->property("source").toUrl(),
             QUrl(QStringLiteral("qrc:/image/touxi.jpg")));
    QCOMPARE(item("barPosition")->property("text").toString(), QStringLiteral("00:00"));
    QCOMPARE(item("barDuration")->property("text").toString(), QStringLiteral("00:00"));
    QVERIFY(item("barButtons")->isVisible());
    QCOMPARE(item("barButtons")->opacity(), 1.0);
    // With nothing playing the bar shows its buttons and hides the lyric layer.
    QVERIFY(!item("barLyricLayer")->isVisible());
    QCOMPARE(item("barPlay")->property("iconSource").toUrl(),
             QUrl(QStringLiteral("qrc:/image/play.png")));
    // The ring only glows while playing, and the downloaded part is hidden.
    QObject *ring = item("barCoverRing")->property("border").value<QObject *>();
    // The ring's border is fully transparent while nothing plays.
    QCOMPARE(ring->property("color").value<QColor>().alpha(), 0);
    QVERIFY(!item("barDownloaded")->isVisible());
}

void TestPlayerBar::popupDurations_data()
{
    QTest::addColumn<QString>("duration");
    QTest::addColumn<QString>("shown");
    // A number of seconds shows as m:ss, or h:mm:ss from an hour up: 245 = 4 × 60 + 5 gives 4:05
    // and 3725 = 3600 + 2 × 60 + 5 gives 1:02:05; text with a colon passes through, and text that
    // is not a number, or empty, shows 0:00.
    QTest::addRow("seconds") << "245"
                             << "4:05";
    QTest::addRow("under a minute") << "59"
                                    << "0:59";
    QTest::addRow("an hour") << "3600"
                             << "1:00:00";
    QTest::addRow("over an hour") << "3725"
                                  << "1:02:05";
    QTest::addRow("with a colon") << "03:10"
                                  << "03:10";
    QTest::addRow("not a number") << "abc"
                                  << "0:00";
    QTest::addRow("empty") << ""
                           << "0:00";
}

void TestPlayerBar::popupDurations()
{
    QFETCH(QString, duration);
    QFETCH(QString, shown);
    // One song with the row's duration text, so row 0 is the only row and its text is the one
    // checked.
    m_app.clearQueue();
    CatalogueSong song = m_songs.at(0);
    song.duration = duration;
    m_app.addSong(song);
    openPopup();
    QQuickItem *row = nullptr;
    // The assignment inside QTRY_VERIFY retries until the popup's list has created its first row.
    QTRY_VERIFY((row = item("queuePopupRow0")));
    QQuickItem *text = row->findChild<QQuickItem *>(QStringLiteral("queuePopupRowDuration"));
    QVERIFY(text);
    QCOMPARE(text->property("text").toString(), shown);
    // The header counts queued songs in brackets.
    QCOMPARE(item("queuePopupCount")->property("text").toString(), QStringLiteral("(1)"));
}

void TestPlayerBar::popupRowsPlayAndRemove()
{
    m_app.clearQueue();
    for (int i = 0; i < 3; ++i)
        m_app.addSong(m_songs.at(i));
    openPopup();
    QQuickItem *clear = item("queuePopupClear");
    QVERIFY(clear->isVisible());
    QQuickItem *second = nullptr;
    QTRY_VERIFY((second = item("queuePopupRow1")));
    QQuickItem *remove = second->findChild<QQuickItem *>(QStringLiteral("queuePopupRowDelete"));
    QVERIFY(remove->isVisible());
    m_app.ui().click(remove);
    QTRY_COMPARE(player()->playlist().size(), 2);
    // After the delete, index 1 holds what was song 2, proving the middle song went and the order
    // held.
    QCOMPARE(player()->playlist().at(1).songhash, m_songs.at(2).hash);
    QCOMPARE(item("queuePopupCount")->property("text").toString(), QStringLiteral("(2)"));

    m_app.ui().click(clear);
    // Clearing also drops the current index to -1.
    QTRY_COMPARE(player()->playlist().size(), 0);
    QCOMPARE(player()->currentIndex(), -1);
}

void TestPlayerBar::togetherModeRoutesToTheRoom()
{
    m_app.clearQueue();
    m_app.addSong(m_songs.at(0));
    // Song 0 stays in the normal queue; in together mode songs 3 and 4 go to the room's list,
    // which holds 2 while the normal queue holds 1.
    player()->setPlaylistType(PlaylistManager::Together);
    // The room's list fills through the same queue operation in this mode.
    m_app.addSong(m_songs.at(3));
    m_app.addSong(m_songs.at(4));
    QCOMPARE(player()->togetherplaylist().size(), 2);

    // Paused with no current song: play does nothing; next asks the room.
    QTRY_COMPARE(item("barButtons")->opacity(), 1.0);
    QQuickItem *previous = item("barPrevious");
    QTRY_COMPARE(previous->opacity(), 0.3);
    // Neither previous nor play sends a room call or makes a song current; the empty call log
    // proves it before next is clicked.
    m_app.ui().click(previous);
    m_app.ui().click(item("barPlay"));
    QCOMPARE(player()->currentIndex(), -1);
    QCOMPARE(m_room->calls, QStringList());
    m_app.ui().click(item("barNext"));
    QCOMPARE(m_room->calls, QStringList { QStringLiteral("playNextTogether") });

    // The popup shows the room's list, without clearing or deleting.
    openPopup();
    // The count is (2), the room's list, not the single song of the normal queue.
    QCOMPARE(item("queuePopupCount")->property("text").toString(), QStringLiteral("(2)"));
    QVERIFY(!item("queuePopupClear")->isVisible());
    QQuickItem *row = nullptr;
    QTRY_VERIFY((row = item("queuePopupRow1")));
    // Room list rows show no delete button.
    QVERIFY(!row->findChild<QQuickItem *>(QStringLiteral("queuePopupRowDelete"))->isVisible());
    closePopup();

    // The progress bar cannot be dragged.
    QQuickItem *track = item("barProgress");
    const QPointF start = track->mapToScene(QPointF(track->width() * 0.2, track->height() / 2));
    m_app.press(start);
    m_app.move(start + QPointF(track->width() * 0.5, 0));
    QVERIFY(!track->property("dragging").toBool());
    m_app.release(start + QPointF(track->width() * 0.5, 0));
    QCOMPARE(player()->isPaused(), true);
    // Still only the playNextTogether call from earlier.
    QCOMPARE(m_room->calls.size(), 1);
    player()->setPlaylistType(PlaylistManager::Normal);
    // Leaving together mode undims previous again.
    QTRY_COMPARE(previous->opacity(), 1.0);
}

void TestPlayerBar::otherControlsFollowTheRoom_data()
{
    // Each row is a control outside the bar and the single room call it should send; an empty call
    // means none, and the control is expected to do nothing.
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("call");
    QTest::addRow("now-playing play") << "playingPlay"
                                      << "resumeTogether";
    QTest::addRow("now-playing next") << "playingNext"
                                      << "playNextTogether";
    QTest::addRow("now-playing previous") << "playingPrevious" << QString();
    QTest::addRow("now-playing seek") << "playingProgressInput" << QString();
    QTest::addRow("desktop lyrics play") << "desktopLyricsPlay"
                                         << "resumeTogether";
    // %1 is filled in later with the hash of song 4, which is row 1 of the room's list.
    QTest::addRow("queue popup row") << "queuePopupRow1"
                                     << "playTogetherByHash|%1";
}

// Outside the bar, each control in together mode asks the room as the bar
// does, or is dimmed and does nothing; the local player never moves alone.
void TestPlayerBar::otherControlsFollowTheRoom()
{
    QFETCH(QString, control);
    QFETCH(QString, call);
    m_app.clearQueue();
    // Together is set before adding, so songs 3 and 4 go to the room's list; loadSongPaused(0)
    // then loads song 3 without playing it.
    player()->setPlaylistType(PlaylistManager::Together);
    m_app.addSong(m_songs.at(3));
    m_app.addSong(m_songs.at(4));
    player()->loadSongPaused(0);
    // A known duration means the media has loaded, so the position read next is a settled starting
    // point.
    QTRY_VERIFY_WITH_TIMEOUT(player()->mediaPlayer()->duration() > 0, 10000);
    const qint64 position = player()->mediaPlayer()->position();

    QQuickWindow *lyricsWindow = nullptr;
    // Brings the control on screen: the now-playing page, the desktop-lyrics controls or the queue
    // popup, chosen by the name's prefix.
    if (control.startsWith(QLatin1String("playing"))) {
        eval(QStringLiteral("root.lyricsOpened = true"));
        QTRY_COMPARE(m_app.item(QStringLiteral("playingPageLoader"))->y(), 0.0);
    } else if (control.startsWith(QLatin1String("desktopLyrics"))) {
        lyricsWindow
            = qobject_cast<QQuickWindow *>(m_app.ui().application()->desktopLyricsWindow());
        QVERIFY(lyricsWindow);
        lyricsWindow->setProperty("showControls", true);
    } else {
        openPopup();
    }
    // The desktop-lyrics window is its own QQuickWindow, so its items are searched depth first
    // from its contentItem, returning the first whose objectName matches the control.
    const std::function<QQuickItem *(QQuickItem *)> inScene = [&](QQuickItem *parent) {
        for (QQuickItem *child : parent->childItems()) {
            if (child->objectName() == control)
                return child;
            if (QQuickItem *found = inScene(child))
                return found;
        }
        return static_cast<QQuickItem *>(nullptr);
    };
    const auto find
        = [&] { return lyricsWindow ? inScene(lyricsWindow->contentItem()) : m_app.item(control); };
    QQuickItem *target = nullptr;
    // Opacity above 0.2 accepts a control dimmed to 0.3, so dimmed controls are clicked too and
    // must then do nothing.
    QTRY_VERIFY((target = find()) && target->isVisible() && target->opacity() > 0.2);
    QQuickWindow *window = target->window();
    // The click goes to the target's own window, so a control in the desktop-lyrics window
    // receives it directly.
    const QPoint centre
        = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    if (control == QLatin1String("playingProgressInput")) {
        // The progress input is dragged a quarter of its width to the right, which in normal mode
        // would seek.
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, centre);
        QTest::mouseMove(window, centre + QPoint(int(target->width() / 4), 0));
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier,
                            centre + QPoint(int(target->width() / 4), 0));
    } else {
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre);
    }

    QStringList expected;
    if (!call.isEmpty())
        expected << (call.contains(QLatin1String("%1")) ? call.arg(m_songs.at(4).hash) : call);
    // Exactly the expected call, or none; a second call or a stray one fails.
    QCOMPARE(m_room->calls, expected);
    if (control == QLatin1String("playingPrevious"))
        QCOMPARE(target->opacity(), 0.3);
    // Time for a seek or a start of the engine, which report nothing when
    // they do not happen.
    QTest::qWait(300);
    // The local player must stay where it was: song 0 current, paused, the engine not playing and
    // the position within 200 ms of the start.
    QCOMPARE(player()->currentIndex(), 0);
    QVERIFY(player()->isPaused());
    QVERIFY(player()->mediaPlayer()->playbackState() != QMediaPlayer::PlayingState);
    QVERIFY(qAbs(player()->mediaPlayer()->position() - position) < 200);
}

void TestPlayerBar::buttonsStayAfterLeavingWhilePlaying()
{
    // While playing, the lyric layer fills the bar's centre and the buttons are hidden.
    QVERIFY(m_app.playAndWait(m_songs.at(1)));
    QQuickItem *buttons = item("barButtons");
    QQuickItem *lyric = item("barLyricLayer");
    QTRY_COMPARE(lyric->opacity(), 1.0);
    QVERIFY(!buttons->isVisible());

    QQuickItem *centre = item("barCentre");
    m_app.hover(m_app.centreOf(centre));
    // Hovering the centre brings the buttons back; the play button then shows the paused image.
    QTRY_COMPARE(buttons->opacity(), 1.0);
    QCOMPARE(item("barPlay")->property("iconSource").toUrl(),
             QUrl(QStringLiteral("qrc:/image/paused.png")));

    QElapsedTimer left;
    m_app.hover(m_app.centreOf(centre) + QPointF(0, -200));
    left.start();
    // Only time shows that the hiding delay has not run out yet.
    QTest::qWait(1200);
    // 1.2 s after leaving, playback runs on and the buttons are still fully shown.
    QVERIFY(playing());
    QCOMPARE(buttons->opacity(), 1.0);
    QTRY_VERIFY_WITH_TIMEOUT(!buttons->isVisible(), 3000);
    // The buttons must hide, and not before 1.5 s after the pointer left.
    QVERIFY2(left.elapsed() >= 1500, qPrintable(QString::number(left.elapsed())));
    QCOMPARE(lyric->opacity(), 1.0);

    // Paused: the buttons show whatever the pointer does.
    m_app.ui().eval(QStringLiteral("playlistmanager.playstop()"));
    QTRY_COMPARE(buttons->opacity(), 1.0);
    QVERIFY(!lyric->isVisible());
    m_app.ui().eval(QStringLiteral("playlistmanager.playstop()"));
    QTRY_VERIFY(!buttons->isVisible());
}

void TestPlayerBar::dragSeeksOnRelease()
{
    QVERIFY(m_app.playAndWait(m_songs.at(2)));
    QQuickItem *track = item("barProgress");
    QQuickItem *played = item("barPlayed");
    const double before = player()->percent();
    // Just after the start, so a seek to 0.75 can be told apart from normal progress.
    QVERIFY(before < 0.1);
    const qreal y = track->height() / 2;
    m_app.press(track->mapToScene(QPointF(track->width() * 0.25, y)));
    // The press alone starts a drag.
    QVERIFY(track->property("dragging").toBool());
    m_app.move(track->mapToScene(QPointF(track->width() * 0.5, y)));
    m_app.move(track->mapToScene(QPointF(track->width() * 0.75, y)));
    QTRY_COMPARE(item("barKnob")->opacity(), 1.0);
    // During the drag the played part follows the pointer at once, 75 % of the track here.
    QCOMPARE(qRound(played->width()), qRound(track->width() * 0.75));
    // Time for a seek that must not happen, which nothing would announce.
    QTest::qWait(300);
    // 0.2 leaves room for normal progress during the waits while ruling out a seek to 0.75.
    QVERIFY2(player()->percent() < 0.2, "no seek before the release");

    m_app.release(track->mapToScene(QPointF(track->width() * 0.75, y)));
    QVERIFY(!track->property("dragging").toBool());
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(player()->percent() - 0.75) < 0.05, 10000);
    // Seeking does not pause playback.
    QVERIFY(!player()->isPaused());

    // Dragging past the end stops at the end.
    m_app.press(track->mapToScene(QPointF(track->width() * 0.5, y)));
    // 40 px past the end draws the played part at the full track width, not beyond it.
    m_app.move(track->mapToScene(QPointF(track->width() + 40, y)));
    QCOMPARE(qRound(played->width()), qRound(track->width()));
    m_app.move(track->mapToScene(QPointF(track->width() * 0.1, y)));
    // Only the release point counts: the drag went past the end but the seek lands at 10 %.
    m_app.release(track->mapToScene(QPointF(track->width() * 0.1, y)));
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(player()->percent() - 0.1) < 0.05, 10000);
}

void TestPlayerBar::coverStopsAndResumesItsTurn()
{
    QVERIFY(m_app.playAndWait(m_songs.at(3)));
    QQuickItem *disc = item("barCoverDisc");
    auto angle = [disc] { return disc->property("angle").toReal(); };
    const qreal a0 = angle();
    // The angle has grown by more than 2 degrees, or has dropped below a0, which allows for a wrap
    // at a full turn.
    QTRY_VERIFY(angle() > a0 + 2 || angle() < a0);

    eval(QStringLiteral("playlistmanager.playstop()"));
    QTRY_VERIFY(player()->isPaused());
    // The angle follows time: only time shows that it stands still.
    QTest::qWait(50);
    const qreal stopped = angle();
    QTest::qWait(400);
    QCOMPARE(angle(), stopped);

    eval(QStringLiteral("playlistmanager.playstop()"));
    QTRY_VERIFY(!player()->isPaused());
    // Continued from the angle where it stopped (modulo a full turn), with
    // the position moving again.
    QTRY_VERIFY(angle() != stopped);
    // Both angles are brought into 0–360 and the forward difference is taken: stopped at 350 and
    // resumed at 5 gives (5 − 350 + 360) mod 360 = 15, inside the accepted 0–20.
    const qreal resumed = std::fmod(angle(), 360.0);
    const qreal from = std::fmod(stopped, 360.0);
    const qreal turned = std::fmod(resumed - from + 360.0, 360.0);
    QVERIFY2(turned > 0 && turned < 20,
             qPrintable(QStringLiteral("%1 -> %2").arg(from).arg(resumed)));

    // Hidden with the window, the cover stops too.
    m_app.ui().window()->hide();
    // As above: time shows the stand-still.
    QTest::qWait(50);
    const qreal hidden = angle();
    QTest::qWait(300);
    QCOMPARE(angle(), hidden);
    m_app.ui().window()->show();
    // The cover turns again once the shown window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(m_app.ui().window()));
    QTRY_VERIFY(angle() != hidden);
}

void TestPlayerBar::downloadedPartRunsAheadAndDisappears()
{
    // About 20 s for a 2.5 MB song: its start plays while the rest arrives.
    QVERIFY(
        m_app.service().setFaults({ { QStringLiteral("stream-rate"), QStringLiteral("131072") } }));
    const CatalogueSong song = m_songs.at(8);
    // 30 s allowed for the slowed song to start.
    QVERIFY(m_app.playAndWait(song, 30000));
    QQuickItem *downloaded = item("barDownloaded");
    QQuickItem *played = item("barPlayed");
    QQuickItem *track = item("barProgress");
    QTRY_VERIFY(player()->downloadProgress() > 0 && player()->downloadProgress() < 1.0);
    QVERIFY(downloaded->isVisible());
    // The downloaded part runs ahead of the played part but has not reached the track's end.
    QVERIFY(downloaded->width() > played->width());
    QVERIFY(downloaded->width() < track->width());
    // Removes the slowdown so the rest arrives at full speed and later tests are not slowed.
    QVERIFY(m_app.service().resetFaults());
    QTRY_VERIFY_WITH_TIMEOUT(player()->downloadProgress() >= 1.0, 60000);
    // Once the download is complete the indicator hides.
    QVERIFY(!downloaded->isVisible());
}

void TestPlayerBar::longLineKeepsSungPositionNearTheMiddle()
{
    // The lyric layer on its own, fed a line much wider than its 260 px.
    QQmlEngine *engine = qmlEngine(m_app.ui().window());
    // BarLyric.qml is built on its own in the window's QML context with 40 equal characters, so
    // each character takes one fortieth of the strip.
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/Src/Bottompage/BarLyric.qml")));
    std::unique_ptr<QObject> object(component.createWithInitialProperties(
        { { QStringLiteral("width"), 260 },
          { QStringLiteral("height"), 100 },
          { QStringLiteral("text"), QString(40, QChar(0x6B4C)) },
          { QStringLiteral("charCount"), 40 },
          { QStringLiteral("charIndex"), 2 } },
        qmlContext(m_app.ui().window())));
    QVERIFY2(object, qPrintable(component.errorString()));
    auto *lyric = qobject_cast<QQuickItem *>(object.get());
    // Gives it a parent item in the window's scene.
    lyric->setParentItem(item("bottompage"));
    QQuickItem *strip = lyric->findChild<QQuickItem *>(QStringLiteral("barLyricStrip"));
    QQuickItem *highlight = lyric->findChild<QQuickItem *>(QStringLiteral("barLyricHighlight"));
    const qreal textWidth = strip->width();
    // More than twice the 260 px width, so scrolling has room on both sides.
    QVERIFY(textWidth > 2 * 260);
    // Early in the line the text starts at the left edge.
    QCOMPARE(strip->x(), 0.0);

    // For index i with progress 0.5 the sung point is textWidth × (i + 0.5) / 40 and the strip
    // shifts so it sits at 0.45 × 260 = 117 px; with textWidth 800 and i = 15, sungX is 310 and
    // strip.x about −193.
    for (int index : { 15, 20 }) {
        lyric->setProperty("charIndex", index);
        lyric->setProperty("charProgress", 0.5);
        const qreal sungX = textWidth * (index + 0.5) / 40;
        QCOMPARE(highlight->width(), sungX);
        QTRY_VERIFY2(qAbs(strip->x() + sungX - 0.45 * 260) < 1,
                     qPrintable(QStringLiteral("x %1, sung at %2 of %3")
                                    .arg(strip->x())
                                    .arg(sungX)
                                    .arg(textWidth)));
    }
    // Near its end the line stops scrolling with its end at the right edge.
    lyric->setProperty("charIndex", 39);
    lyric->setProperty("charProgress", 1.0);
    // The strip's x is 260 − textWidth, putting its right end on the layer's right edge.
    QTRY_VERIFY(qAbs(strip->x() - (260 - textWidth)) < 1);

    // A short line is centred, whatever is sung.
    lyric->setProperty("text", QStringLiteral("短句"));
    // charCount 0 makes the text length divide: index 1 of two characters with no progress gives a
    // highlight half the strip wide.
    lyric->setProperty("charCount", 0);
    lyric->setProperty("charIndex", 1);
    lyric->setProperty("charProgress", 0.0);
    // Narrower than 260, so x is the centring offset.
    QCOMPARE(strip->x(), (260 - strip->width()) / 2);
    QCOMPARE(highlight->width(), strip->width() / 2);
    // Before the first word nothing is highlighted.
    lyric->setProperty("charIndex", -1);
    // Index −1 hides the highlight.
    QVERIFY(!highlight->isVisible());
}

void TestPlayerBar::noQmlWarnings()
{
    const QStringList warnings = m_app.takeQmlWarnings();
    // Every collected warning is joined into the failure message.
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestPlayerBar)
#include "tst_playerbar.moc"
