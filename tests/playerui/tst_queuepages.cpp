/*
 * Drives the real program's queue page and recently-played page through their QML items, found by
 * object name, and checks what they show against the player's PlaylistManager. initTestCase starts
 * the program once, fetches the catalogue songs the tests draw from by fixed index, and installs a
 * RoomCallRecorder whose calls list records what the pages ask of the room. init then puts the
 * player back in Normal mode, empties that list, marks the room disconnected and clears the queue
 * search text before each test. Most tests rebuild the queue with clearQueue and addSong, show a
 * page with showPage, then hover and click rows and wait with QTRY_ checks for the view to follow;
 * the recently-played list is never cleared, so recentStartsEmpty is declared first and later
 * tests play songs before reading its top rows.
 */
#include "playeruitest.h"

#include "app/application.h"
#include "player/playlistmanager.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QtTest>

// The queue page and the recently-played page with the real player against
// the local music service.
class TestQueuePages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void recentStartsEmpty();
    void queueListsSongsAndMarksTheCurrentOne();
    void queueSearchFiltersAsTheUserTypes();
    void playAllStartsFromTheFirstSong();
    void togetherModeOffersOnlyTheRoom();
    void recentPlayMovesSongToTopAndTellsTheUser();
    void recentAddsToQueueAndToRoom();
    void recentRowWithoutCoverShowsInitial();
    void listsKeepTheirPlace_data();
    void listsKeepTheirPlace();
    void recentDurations_data();
    void recentDurations();
    void outsideTextsStayPlain();
    void noQmlWarnings();

private:
    PlaylistManager *player() const { return m_app.ui().application()->player(); }
    QVariant eval(const QString &script) { return m_app.ui().eval(script); }
    QQuickItem *item(const QString &name) const { return m_app.item(name); }
    // Searches every descendant of parent by object name, so a row's inner label is found however
    // deep it sits; a null parent gives null instead of calling findChild on nothing.
    QQuickItem *child(QQuickItem *parent, const char *name) const
    {
        return parent ? parent->findChild<QQuickItem *>(QString::fromLatin1(name)) : nullptr;
    }
    // Pushes a page by its QML file name and returns once it is shown and its push transition has
    // finished.
    void showPage(const char *name);
    // Polls for up to five seconds and returns null on timeout rather than failing, leaving the
    // check to the caller.
    QQuickItem *waitForItem(const QString &name);

    PlayerUi m_app;
    // Catalogue songs from the local music service, read once; tests pick songs by fixed index, so
    // the order must stay the same for the whole run.
    QList<CatalogueSong> m_songs;
    // Owned here for the whole run; only a raw pointer is handed to the program.
    std::unique_ptr<RoomCallRecorder> m_room;
};

void TestQueuePages::initTestCase()
{
    QVERIFY(m_app.start());
    m_songs = m_app.search();
    // At least ten songs for the shared indexes; listsKeepTheirPlace checks for the larger number
    // it needs itself.
    QVERIFY(m_songs.size() >= 10);
    // Made once the program runs: a room client reads the room address when made.
    m_room = std::make_unique<RoomCallRecorder>();
    m_app.useRoomClient(m_room.get());
}

void TestQueuePages::init()
{
    // Together mode set by an earlier test would change which row actions show and where added
    // songs go.
    player()->setPlaylistType(PlaylistManager::Normal);
    m_room->calls.clear();
    m_room->connected = false;
    // Setting the field sends no signal, so the signal is emitted by hand for QML bindings to read
    // connected again.
    emit m_room->connectedChanged();
    // The search field exists only once the queue page has been made; a filter left from an
    // earlier test would hide rows.
    if (QQuickItem *search = item(QStringLiteral("localMusicSearch")))
        search->setProperty("text", QString());
}

void TestQueuePages::showPage(const char *name)
{
    // For example "LocalMusic" becomes qrc:/Src/ComponentPage/LocalMusic.qml; the page's object
    // name must match the file name, since the next line looks it up by the same name.
    eval(QStringLiteral("BasicConfig.pushPage('qrc:/Src/ComponentPage/%1.qml')")
             .arg(QLatin1String(name)));
    QTRY_VERIFY(item(QLatin1String(name)) && item(QLatin1String(name))->isVisible());
    // The page's container reaches full opacity only when the push transition ends; hovering or
    // clicking earlier could hit an item still moving.
    QTRY_COMPARE(item(QLatin1String(name))->parentItem()->opacity(), 1.0);
}

QQuickItem *TestQueuePages::waitForItem(const QString &name)
{
    QQuickItem *found = nullptr;
    (void)QTest::qWaitFor([&] { return (found = item(name)) != nullptr; }, 5000);
    return found;
}

void TestQueuePages::recentStartsEmpty()
{
    // Declared first, so no song has been played yet in this run.
    showPage("RecentlyPlayed");
    QVERIFY(item(QStringLiteral("recentEmpty"))->isVisible());
    QVERIFY(!item(QStringLiteral("recentList"))->isVisible());
    // The count label is the number of recent songs followed by a unit suffix.
    QCOMPARE(item(QStringLiteral("recentCount"))->property("text").toString(),
             QStringLiteral("0首"));
}

void TestQueuePages::queueListsSongsAndMarksTheCurrentOne()
{
    // Three songs, so the count label reads three.
    m_app.clearQueue();
    for (int i = 0; i < 3; ++i)
        m_app.addSong(m_songs.at(i));
    showPage("LocalMusic");
    QCOMPARE(item(QStringLiteral("localMusicCount"))->property("text").toString(),
             QStringLiteral("共3首"));
    // Playing the second song makes row 1 the current row.
    QVERIFY(m_app.playAndWait(m_songs.at(1)));

    QQuickItem *row0 = waitForItem(QStringLiteral("localMusicRow0"));
    QQuickItem *row1 = waitForItem(QStringLiteral("localMusicRow1"));
    QVERIFY(row0 && row1);
    // Positions are one-based and padded to two digits, so row 0 shows 01.
    QCOMPARE(child(row0, "localMusicRowPosition")->property("text").toString(),
             QStringLiteral("01"));
    // On the current row the playing mark takes the place of the position number.
    QTRY_VERIFY(child(row1, "localMusicRowPlaying")->isVisible());
    QVERIFY(!child(row1, "localMusicRowPosition")->isVisible());
    QCOMPARE(child(row1, "localMusicRowTitle")->property("color"),
             eval(QStringLiteral("AppTheme.accentPlaying")));
    // The current row keeps the hover background even when not hovered.
    QCOMPARE(row1->property("color"), eval(QStringLiteral("AppTheme.bgCardHover")));
    // The queue page shows the duration exactly as the catalogue gives it.
    QCOMPARE(child(row0, "localMusicRowDuration")->property("text").toString(),
             m_songs.at(0).duration);

    // The current row offers nothing on hover; another row plays or likes.
    m_app.hover(m_app.centreOf(row1));
    QTRY_VERIFY(row1->property("hovered").toBool());
    QVERIFY(!child(row1, "localMusicRowActions")->isVisible());
    m_app.hover(m_app.centreOf(row0));
    QTRY_VERIFY(child(row0, "localMusicRowActions")->isVisible());
    QVERIFY(child(row0, "localMusicPlayNow")->isVisible());
    QVERIFY(child(row0, "localMusicFavourite")->isVisible());
    // The room button stays hidden in Normal mode.
    QVERIFY(!child(row0, "localMusicAddToRoom")->isVisible());

    // Play now on row 0 moves the current index from 1 to 0, and the playing mark moves with it.
    m_app.ui().click(child(row0, "localMusicPlayNow"));
    QTRY_COMPARE(player()->currentIndex(), 0);
    QTRY_VERIFY(child(row0, "localMusicRowPlaying")->isVisible());
    QVERIFY(!child(row1, "localMusicRowPlaying")->isVisible());
}

void TestQueuePages::queueSearchFiltersAsTheUserTypes()
{
    m_app.clearQueue();
    for (int i = 0; i < 5; ++i)
        m_app.addSong(m_songs.at(i));
    showPage("LocalMusic");
    QQuickItem *search = item(QStringLiteral("localMusicSearch"));
    QQuickItem *list = item(QStringLiteral("localMusicList"));
    // All five queued songs are listed before any filter.
    QTRY_COMPARE(list->property("count").toInt(), 5);

    // The click gives the field focus, so key events sent to the window reach it.
    m_app.ui().click(search);
    QTRY_VERIFY(search->hasActiveFocus());
    const CatalogueSong &target = m_songs.at(3);
    // Typed character by character, the list follows each keystroke.
    for (const QChar ch : target.title) {
        // Key_unknown with text makes the field insert the character itself, which works for
        // characters that have no key code of their own.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(m_app.ui().window(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(m_app.ui().window(), &release);
    }
    QCOMPARE(search->property("text").toString(), target.title);
    // At least one, since another song's title may contain the same text.
    QTRY_VERIFY(list->property("count").toInt() >= 1);
    // Rows are named by queue position, not by place in the filtered list, so song 3's row is
    // still localMusicRow3.
    QQuickItem *only = waitForItem(QStringLiteral("localMusicRow3"));
    QVERIFY(only && only->isVisible());
    // Rows left out go with the view's next layout.
    QTRY_VERIFY(!item(QStringLiteral("localMusicRow0"))
                || !item(QStringLiteral("localMusicRow0"))->isVisible()
                || m_songs.at(0).title.contains(target.title));

    // Singer and album match too, whatever the case.
    search->setProperty("text", target.album);
    // An album name alone still matches.
    QTRY_VERIFY(list->property("count").toInt() >= 1);
    search->setProperty("text", target.singer);
    QTRY_VERIFY(list->property("count").toInt() >= 1);
    search->setProperty("text", QStringLiteral("没有这样的歌"));
    // A text no song holds empties the list.
    QTRY_COMPARE(list->property("count").toInt(), 0);
    search->setProperty("text", QString());
    QTRY_COMPARE(list->property("count").toInt(), 5);
    // The model follows at once, the view at its next layout: until then the
    // row found by name is the one made before "没有这样的歌" left nothing,
    // which that layout lets go of.
    QVERIFY(QMetaObject::invokeMethod(list, "forceLayout"));

    // Playing a filtered row plays that song of the queue.
    QPointer<QQuickItem> row = waitForItem(QStringLiteral("localMusicRow3"));
    // The QPointer turns null if the delegate is destroyed, which the next check tells apart from
    // a row that merely stayed in place.
    QVERIFY(row);
    search->setProperty("text", target.title);
    // The row keeps its delegate and moves up with the view's next layout.
    QTRY_VERIFY2(row && row->y() == 0.0, "the row was made anew or stayed in place");
    m_app.hover(m_app.centreOf(row));
    QTRY_VERIFY(child(row, "localMusicPlayNow")->isVisible());
    m_app.ui().click(child(row, "localMusicPlayNow"));
    // The filtered row plays queue index 3, not its place in the filtered list.
    QTRY_COMPARE(player()->currentIndex(), 3);
    // Clearing the filter so the refresh below counts the whole queue.
    search->setProperty("text", QString());

    // Refresh keeps the list in step with the queue.
    m_app.ui().click(item(QStringLiteral("localMusicRefresh")));
    // After the refresh the list again holds all five queued songs.
    QTRY_COMPARE(list->property("count").toInt(), 5);
}

void TestQueuePages::playAllStartsFromTheFirstSong()
{
    // Songs 4 to 6, so the first song of the queue is catalogue song 4 and not song 0.
    m_app.clearQueue();
    for (int i = 4; i < 7; ++i)
        m_app.addSong(m_songs.at(i));
    showPage("LocalMusic");
    m_app.ui().click(item(QStringLiteral("localMusicPlayAll")));
    QTRY_COMPARE(player()->currentIndex(), 0);
    QCOMPARE(player()->currentSonghash(), m_songs.at(4).hash);
    // Loading the audio may take time, hence the longer wait.
    QTRY_VERIFY_WITH_TIMEOUT(!player()->isPaused(), 20000);
}

void TestQueuePages::togetherModeOffersOnlyTheRoom()
{
    m_app.clearQueue();
    for (int i = 0; i < 3; ++i)
        m_app.addSong(m_songs.at(i));
    // Song 0 plays before the switch, so it also lands at the top of the recently-played list used
    // at the end of this test.
    QVERIFY(m_app.playAndWait(m_songs.at(0)));
    showPage("LocalMusic");
    // The mode changes after the page is shown, so the page has to follow the switch.
    player()->setPlaylistType(PlaylistManager::Together);
    // In Together mode these two songs go to the room's list, which the count label reports as
    // two.
    m_app.addSong(m_songs.at(7));
    m_app.addSong(m_songs.at(8));

    // The user's queue stays listed; the count is the room's.
    QQuickItem *list = item(QStringLiteral("localMusicList"));
    QTRY_COMPARE(list->property("count").toInt(), 3);
    QTRY_COMPARE(item(QStringLiteral("localMusicCount"))->property("text").toString(),
                 QStringLiteral("共2首"));
    for (int i = 0; i < 3; ++i) {
        QQuickItem *row = waitForItem(QStringLiteral("localMusicRow%1").arg(i));
        // In Together mode no row of the user's queue is marked current, though song 0 still plays
        // locally.
        QVERIFY(!row->property("current").toBool());
        QVERIFY(!child(row, "localMusicRowPlaying")->isVisible());
    }
    QQuickItem *row = item(QStringLiteral("localMusicRow0"));
    m_app.hover(m_app.centreOf(row));
    QTRY_VERIFY(child(row, "localMusicRowActions")->isVisible());
    QVERIFY(!child(row, "localMusicPlayNow")->isVisible());
    QVERIFY(!child(row, "localMusicFavourite")->isVisible());
    // Only the room button is offered; playing or liking would act on the local player.
    QVERIFY(child(row, "localMusicAddToRoom")->isVisible());
    m_app.ui().click(child(row, "localMusicAddToRoom"));
    const CatalogueSong &song = m_songs.at(0);
    // The recorder writes each call as its name and arguments joined by a bar: title, hash,
    // singer, album, duration, cover, in that order.
    const QString call = QStringList { QStringLiteral("addSongToTogether"),
                                       song.title,
                                       song.hash,
                                       song.singer,
                                       song.album,
                                       song.duration,
                                       song.cover }
                             .join(QLatin1Char('|'));
    // Exactly one call, so the click did not also reach another handler.
    QCOMPARE(m_room->calls, QStringList { call });

    // "播放全部" would change the local player: it does nothing here.
    m_app.ui().click(item(QStringLiteral("localMusicPlayAll")));
    // The click is handled during the call: the player would have changed by now.
    QCOMPARE(player()->currentIndex(), -1);

    // The recently-played page offers only the room and the like mark.
    showPage("RecentlyPlayed");
    // Row 0 is song 0, played at the start of this test.
    QQuickItem *recent = waitForItem(QStringLiteral("recentRow0"));
    m_app.hover(m_app.centreOf(recent));
    QTRY_VERIFY(child(recent, "recentRowActions")->isVisible());
    QVERIFY(!child(recent, "recentPlay")->isVisible());
    QVERIFY(!child(recent, "recentAdd")->isVisible());
    // In Together mode the room button shows even though init left the room disconnected.
    QVERIFY(child(recent, "recentAddToRoom")->isVisible());
    QVERIFY(child(recent, "recentLike")->isVisible());
    // Restores Normal mode at once rather than waiting for the next init.
    player()->setPlaylistType(PlaylistManager::Normal);
}

void TestQueuePages::recentPlayMovesSongToTopAndTellsTheUser()
{
    const CatalogueSong &first = m_songs.at(5);
    const CatalogueSong &second = m_songs.at(6);
    QVERIFY(m_app.playAndWait(first));
    // The later play goes to the top, so the first song sits at row 1.
    QVERIFY(m_app.playAndWait(second));
    showPage("RecentlyPlayed");
    QTRY_COMPARE(player()->recentPlaylist().at(0).songhash, second.hash);
    QCOMPARE(player()->recentPlaylist().at(1).songhash, first.hash);

    QQuickItem *row = waitForItem(QStringLiteral("recentRow1"));
    // Waiting for the row's fade-in to end before hovering it.
    QTRY_COMPARE(row->opacity(), 1.0);
    QCOMPARE(child(row, "recentRowTitle")->property("text").toString(), first.title);
    m_app.hover(m_app.centreOf(row));
    QTRY_VERIFY(child(row, "recentPlay")->isVisible());
    // In Normal mode the room button is hidden while the room is disconnected.
    QVERIFY(!child(row, "recentAddToRoom")->isVisible());
    m_app.ui().click(child(row, "recentPlay"));
    QTRY_COMPARE(player()->currentSonghash(), first.hash);
    // The notice shows a fixed prefix followed by the song's title.
    QCOMPARE(m_app.ui().find(QStringLiteral("songAddedToast"))->property("_message").toString(),
             QStringLiteral("正在播放: ") + first.title);
    // Playing a listed song moves it to the top instead of adding it twice.
    QTRY_COMPARE(player()->recentPlaylist().at(0).songhash, first.hash);
    QQuickItem *top = waitForItem(QStringLiteral("recentRow0"));
    QTRY_COMPARE(child(top, "recentRowTitle")->property("text").toString(), first.title);
    // The count label follows the size of the recent list, whatever earlier tests left in it.
    QCOMPARE(item(QStringLiteral("recentCount"))->property("text").toString(),
             QStringLiteral("%1首").arg(player()->recentPlaylist().size()));
}

void TestQueuePages::recentAddsToQueueAndToRoom()
{
    // Song 9 goes to the top of the recent list; the queue is then emptied so adding it can be
    // counted from zero.
    QVERIFY(m_app.playAndWait(m_songs.at(9)));
    m_app.clearQueue();
    showPage("RecentlyPlayed");
    // Connected, so the room button shows in Normal mode too.
    m_room->connected = true;
    emit m_room->connectedChanged();
    QQuickItem *row = waitForItem(QStringLiteral("recentRow0"));
    m_app.hover(m_app.centreOf(row));
    QTRY_VERIFY(child(row, "recentAdd")->isVisible());
    QVERIFY(child(row, "recentAddToRoom")->isVisible());

    m_app.ui().click(child(row, "recentAdd"));
    QTRY_COMPARE(player()->playlist().size(), 1);
    QCOMPARE(player()->playlist().at(0).songhash, m_songs.at(9).hash);
    QCOMPARE(m_app.ui().find(QStringLiteral("songAddedToast"))->property("_message").toString(),
             QStringLiteral("已添加至播放列表"));

    // A second time the song is refused, and the notice says so.
    m_app.ui().click(child(row, "recentAdd"));
    // A duplicate gives a different notice naming the song, and the queue stays at one song.
    QCOMPARE(m_app.ui().find(QStringLiteral("songAddedToast"))->property("_message").toString(),
             QStringLiteral("已在播放列表中: ") + m_songs.at(9).title);
    QCOMPARE(player()->playlist().size(), 1);

    m_app.ui().click(child(row, "recentAddToRoom"));
    // One call only; its arguments start with the title, as the together-mode test spells out in
    // full.
    QCOMPARE(m_room->calls.size(), 1);
    QVERIFY(
        m_room->calls.at(0).startsWith(QStringLiteral("addSongToTogether|") + m_songs.at(9).title));
}

void TestQueuePages::listsKeepTheirPlace_data()
{
    // The list column is the view's object name; the change column is matched word for word in
    // listsKeepTheirPlace, where any other word removes queue index 14.
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("change");
    QTest::addRow("recent: a new song starts") << "recentList"
                                               << "new recent";
    QTest::addRow("recent: a listed song starts again") << "recentList"
                                                        << "recent again";
    // Index 14 lies below row 12, the row scrolled to the top of the view.
    QTest::addRow("queue popup: a song removed") << "queuePopupList"
                                                 << "remove";
    QTest::addRow("queue page: a song added") << "localMusicList"
                                              << "add";
    // Index 3 lies above row 12, so every row below it moves up by one.
    QTest::addRow("queue page: a song above removed") << "localMusicList"
                                                      << "remove above";
}

// Scrolled down a long list, a change of its songs leaves the rows in view
// where they are, as the same rows, shown at once rather than fading in.
void TestQueuePages::listsKeepTheirPlace()
{
    QFETCH(QString, list);
    QFETCH(QString, change);
    // Builds the SongInfo that addToRecent takes from a catalogue song.
    const auto songInfo = [](const CatalogueSong &song) {
        SongInfo info;
        info.title = song.title;
        info.songhash = song.hash;
        info.singername = song.singer;
        info.union_cover = song.cover;
        info.album_name = song.album;
        info.duration = song.duration;
        return info;
    };
    // Thirty rows are enough to scroll; the changes that add a song use song 30, so 31 songs are
    // needed.
    const int count = 30;
    QVERIFY(m_songs.size() > count + 1);
    m_app.clearQueue();
    // Songs go straight to the player, bypassing the page, so the list fills before it is shown.
    for (int i = 0; i < count; ++i) {
        const CatalogueSong &song = m_songs.at(i);
        player()->addSong(song.title, song.hash, song.singer, song.cover, song.album,
                          song.duration);
        player()->addToRecent(songInfo(song));
    }
    if (list == QLatin1String("recentList")) {
        showPage("RecentlyPlayed");
    } else if (list == QLatin1String("localMusicList")) {
        showPage("LocalMusic");
    } else {
        // The queue popup opens from the bar button; it has no page to push.
        m_app.ui().click(item(QStringLiteral("barQueueButton")));
        QTRY_VERIFY(m_app.ui().find(QStringLiteral("queuePopup"))->property("opened").toBool());
    }
    QQuickItem *view = waitForItem(list);
    QVERIFY(view);
    // At least thirty, since the recent list may also hold songs played by earlier tests.
    QTRY_VERIFY(view->property("count").toInt() >= count);
    // ListView.Beginning
    QMetaObject::invokeMethod(view, "positionViewAtIndex", Q_ARG(int, 12), Q_ARG(int, 0));
    // A contentY above zero proves the view really scrolled.
    const qreal contentY = view->property("contentY").toReal();
    QVERIFY(contentY > 0);
    QQuickItem *top = nullptr;
    // itemAt takes content coordinates: 30 across and 10 below contentY picks the row at the top
    // of the view, row 12.
    QTRY_VERIFY(QMetaObject::invokeMethod(view, "itemAt", Q_RETURN_ARG(QQuickItem *, top),
                                          Q_ARG(qreal, 30), Q_ARG(qreal, contentY + 10))
                && top);
    // Waiting for the fade-in to end, so a later opacity below one can only come from the change.
    QTRY_COMPARE(top->opacity(), 1.0);
    const QString title = top->property("title").toString();
    // Turns null if the view destroys this delegate, so the check below sees whether the row
    // survived.
    QPointer<QQuickItem> kept(top);

    // New recent puts song 30 at the top, above the rows in view; add appends song 30 to the
    // queue; remove above takes queue index 3 from above the view.
    if (change == QLatin1String("new recent"))
        player()->addToRecent(songInfo(m_songs.at(count)));
    else if (change == QLatin1String("recent again"))
        player()->addToRecent(songInfo(m_songs.at(5))); // from below the view to the top
    else if (change == QLatin1String("add"))
        m_app.addSong(m_songs.at(count));
    else if (change == QLatin1String("remove above"))
        player()->removeSong(3);
    else
        player()->removeSong(14);
    // Rows the view let go of are gone now, not later.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The same delegate must survive the change, not an equal new one.
    QVERIFY2(kept, "the row in view was made anew");
    QCOMPARE(kept->property("title").toString(), title);
    // Full opacity at once means the kept row does not fade in again.
    QCOMPARE(kept->opacity(), 1.0);
    const qreal shown = view->property("contentY").toReal();
    const QPointF at = kept->mapToItem(view, QPointF(0, 0));
    // Partly visible counts: the row's top may lie less than one row height above the view.
    QVERIFY2(at.y() > -kept->height() && at.y() < view->height(),
             qPrintable(QStringLiteral("row at %1, view moved from %2 to %3")
                            .arg(at.y())
                            .arg(contentY)
                            .arg(shown)));
    // A kept row of the queue page plays its own song, wherever it now is.
    if (list == QLatin1String("localMusicList"))
        QCOMPARE(player()->playlist().at(kept->property("position").toInt()).title, title);
    // Closing the popup so later tests start with it shut.
    if (list == QLatin1String("queuePopupList"))
        QMetaObject::invokeMethod(m_app.ui().find(QStringLiteral("queuePopup")), "close");
}

void TestQueuePages::recentRowWithoutCoverShowsInitial()
{
    // A copy, so the shared catalogue song keeps its cover.
    CatalogueSong song = m_songs.at(10);
    // With no cover, the row shows the title's first character in its place.
    song.cover.clear();
    // 245 seconds gives 4 * 60 + 5, shown on the recent page as 04:05.
    song.duration = QStringLiteral("245");
    QVERIFY(m_app.playAndWait(song));
    showPage("RecentlyPlayed");
    QQuickItem *row = nullptr;
    // Waits until the top row shows this song, since it may still show the one played before.
    QTRY_VERIFY((row = item(QStringLiteral("recentRow0")))
                && child(row, "recentRowTitle")->property("text").toString() == song.title);
    QQuickItem *initial = child(row, "recentRowInitial");
    QVERIFY(initial->isVisible());
    QCOMPARE(initial->property("text").toString(), song.title.left(1));
    QCOMPARE(initial->property("color"), eval(QStringLiteral("AppTheme.accentText")));
    QCOMPARE(child(row, "recentRowDuration")->property("text").toString(), QStringLiteral("04:05"));
    // The queue page shows the duration as stored.
    showPage("LocalMusic");
    QQuickItem *queued = nullptr;
    // The song's queue position names its row on the queue page.
    const int index = player()->currentIndex();
    QTRY_VERIFY((queued = item(QStringLiteral("localMusicRow%1").arg(index))));
    // The queue page does not format the duration: the raw 245 is shown.
    QCOMPARE(child(queued, "localMusicRowDuration")->property("text").toString(),
             QStringLiteral("245"));
}

void TestQueuePages::recentDurations_data()
{
    // Duration as stored and as shown, then a title and the initial its row should show.
    QTest::addColumn<QString>("duration");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("initial");
    QTest::addRow("seconds") << "245"
                             << "04:05"
                             << "晴天"
                             << "晴";
    // 3725 seconds is 1 * 3600 + 2 * 60 + 5, so hours appear as 1:02:05.
    QTest::addRow("over an hour") << "3725"
                                  << "1:02:05"
                                  << "Abc"
                                  << "A";
    // No duration shows a placeholder; an empty title gives an empty initial.
    QTest::addRow("empty") << ""
                           << "--:--"
                           << ""
                           << "";
    // A duration already holding a colon passes through; the title's first character takes two
    // UTF-16 units and the initial must keep both.
    QTest::addRow("with a colon") << "3:07"
                                  << "3:07"
                                  << "𠀀字"
                                  << "𠀀";
    // Text that is not a number is shown as stored.
    QTest::addRow("not a number") << "abc"
                                  << "abc"
                                  << "x"
                                  << "x";
}

void TestQueuePages::recentDurations()
{
    QFETCH(QString, duration);
    QFETCH(QString, shown);
    QFETCH(QString, title);
    QFETCH(QString, initial);
    // The row is made alone, with the window's engine and context so the names it uses resolve as
    // on the real page.
    QQmlComponent component(qmlEngine(m_app.ui().window()),
                            QUrl(QStringLiteral("qrc:/Src/ComponentPage/RecentlyPlayedRow.qml")));
    // The unique_ptr owns the created row and deletes it when the test returns.
    std::unique_ptr<QObject> row(component.createWithInitialProperties(
        { { QStringLiteral("duration"), duration }, { QStringLiteral("title"), title } },
        qmlContext(m_app.ui().window())));
    // On failure the component's errors become the message.
    QVERIFY2(row, qPrintable(component.errorString()));
    auto *rowItem = qobject_cast<QQuickItem *>(row.get());
    QCOMPARE(child(rowItem, "recentRowDuration")->property("text").toString(), shown);
    QCOMPARE(child(rowItem, "recentRowInitial")->property("text").toString(), initial);
}

void TestQueuePages::outsideTextsStayPlain()
{
    CatalogueSong song = m_songs.at(11);
    // Markup in the title and singer must be shown as written, not rendered.
    song.title = QStringLiteral("<b>粗</b><img src='x'>");
    song.singer = QStringLiteral("<i>歌手</i>");
    m_app.clearQueue();
    m_app.addSong(song);
    showPage("LocalMusic");
    // Rows of the earlier queue go with the view's next layout.
    QQuickItem *title = nullptr;
    QTRY_VERIFY((title = child(item(QStringLiteral("localMusicRow0")), "localMusicRowTitle"))
                && title->property("text").toString() == song.title);
    // Plain text shows the tags as characters.
    QCOMPARE(title->property("textFormat").toInt(), 0); // Text.PlainText
    QVERIFY(m_app.playAndWait(song));
    // The bar showing the playing song keeps the title plain as well.
    QCOMPARE(item(QStringLiteral("barTitle"))->property("textFormat").toInt(), 0);
    QCOMPARE(item(QStringLiteral("barTitle"))->property("text").toString(), song.title);
}

void TestQueuePages::noQmlWarnings()
{
    // Takes the QML warnings gathered while the tests above ran; any one fails this test.
    const QStringList warnings = m_app.takeQmlWarnings();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestQueuePages)
#include "tst_queuepages.moc"
