/*
 * Checks the main window's keyboard shortcuts in the running program, with three catalogue songs
 * queued and the first one playing from initTestCase on. Before each test init activates the
 * window, takes keyboard focus off any item, puts the player in Normal mode, closes the
 * now-playing page and resumes playback, so every test starts with a playing song and its keys
 * going to the window's shortcuts. Keys are sent to the window with QTest::keyClick and their
 * effect is read from the PlaylistManager and its QMediaPlayer; in Together mode a
 * RoomCallRecorder records the calls meant for the room.
 */
#include "playeruitest.h"

#include "app/application.h"
#include "player/playlistmanager.h"

#include <QMediaPlayer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

// The keys of the main window, pressed in the real program while a song plays.
class TestShortcuts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void spaceTogglesPlayback();
    void arrowsSeekAndChangeSong();
    void volumeKeys_data();
    void volumeKeys();
    void windowKeys();
    void popupTakesTheKeys();
    void textFieldKeepsItsKeys();
    void togetherKeysGoToTheRoom();
    void tooltipsNameTheKeys_data();
    void tooltipsNameTheKeys();
    void noQmlWarnings();

private:
    PlaylistManager *player() const { return m_app.ui().application()->player(); }
    QQuickWindow *window() const { return m_app.ui().window(); }
    QVariant eval(const QString &script) { return m_app.ui().eval(script); }
    // Takes an int so the volume test can pass a key stored in an int data column.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(window(), Qt::Key(key), modifiers);
    }
    // Playback position in milliseconds, read from the media player itself.
    qint64 position() const { return player()->mediaPlayer()->position(); }
    bool shownText(const QString &text) const;

    PlayerUi m_app;
    QList<CatalogueSong> m_songs;
    std::unique_ptr<RoomCallRecorder> m_room;
};

void TestShortcuts::initTestCase()
{
    QVERIFY(m_app.start());
    m_songs = m_app.search();
    // Three songs, so next and previous have a song to move to.
    QVERIFY(m_songs.size() >= 3);
    // Made once the program runs: a room client reads the room address when made.
    m_room = std::make_unique<RoomCallRecorder>();
    m_app.useRoomClient(m_room.get());
    m_app.clearQueue();
    for (int i = 0; i < 3; ++i)
        m_app.addSong(m_songs.at(i));
    QVERIFY(m_app.playAndWait(m_songs.at(0)));
}

void TestShortcuts::init()
{
    player()->setPlaylistType(PlaylistManager::Normal);
    // A now-playing page left open by windowKeys would change what Escape does.
    eval(QStringLiteral("root.lyricsOpened = false"));
    window()->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(window()));
    // No text field holds the keyboard.
    while (QQuickItem *focused = window()->activeFocusItem()) {
        if (focused == window()->contentItem())
            break;
        focused->setFocus(false);
        if (focused->hasActiveFocus())
            break;
    }
    QVERIFY(!m_app.item(QStringLiteral("searchField"))->hasActiveFocus());
    // playstop toggles, so it is called only when paused, to resume.
    if (player()->isPaused())
        player()->playstop();
    QTRY_VERIFY(!player()->isPaused());
}

void TestShortcuts::cleanupTestCase()
{
    // Leaves the queue empty for whatever runs after.
    m_app.clearQueue();
}

bool TestShortcuts::shownText(const QString &text) const
{
    // Popups and tooltips stand in the window's overlay, outside the
    // window's object tree: walk what is drawn.
    QList<QQuickItem *> pending { window()->contentItem() };
    // Walks the item tree from a stack; a hidden item is skipped with all its children, so only
    // drawn text counts.
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeLast();
        if (!item->isVisible())
            continue;
        if (item->property("text").toString() == text)
            return true;
        pending.append(item->childItems());
    }
    return false;
}

void TestShortcuts::spaceTogglesPlayback()
{
    key(Qt::Key_Space);
    QTRY_VERIFY(player()->isPaused());
    // The media player must leave its playing state too, not only the manager's flag.
    QTRY_VERIFY(player()->mediaPlayer()->playbackState() != QMediaPlayer::PlayingState);
    key(Qt::Key_Space);
    QTRY_VERIFY(!player()->isPaused());
    QTRY_COMPARE(player()->mediaPlayer()->playbackState(), QMediaPlayer::PlayingState);
}

void TestShortcuts::arrowsSeekAndChangeSong()
{
    // Starting at 20 seconds leaves room to seek both ways.
    player()->seekTo(20000);
    QTRY_VERIFY(qAbs(position() - 20000) < 1000);
    key(Qt::Key_Right);
    // Right seeks 5 seconds ahead: about 25000, with headroom for playback running on.
    QTRY_VERIFY2(position() >= 24500 && position() < 27000,
                 qPrintable(QString::number(position())));
    key(Qt::Key_Left);
    key(Qt::Key_Left);
    // Two Lefts seek 10 seconds back from about 25000, giving about 15000.
    QTRY_VERIFY2(position() >= 14500 && position() < 17000,
                 qPrintable(QString::number(position())));

    const int index = player()->currentIndex();
    // Ctrl with the arrows changes the song instead of seeking.
    key(Qt::Key_Right, Qt::ControlModifier);
    QTRY_COMPARE(player()->currentIndex(), index + 1);
    key(Qt::Key_Left, Qt::ControlModifier);
    QTRY_COMPARE(player()->currentIndex(), index);
}

void TestShortcuts::volumeKeys_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");

    // Each key moves the volume by 5.
    QTest::addRow("up") << 50 << int(Qt::Key_Up) << 55;
    QTest::addRow("down") << 50 << int(Qt::Key_Down) << 45;
    // 98 + 5 would be 103; the volume stops at 100.
    QTest::addRow("up at the top") << 98 << int(Qt::Key_Up) << 100;
    // 3 - 5 would be -2; the volume stops at 0.
    QTest::addRow("down at the bottom") << 3 << int(Qt::Key_Down) << 0;
}

void TestShortcuts::volumeKeys()
{
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, expected);
    player()->setVolume(start);
    this->key(key, Qt::ControlModifier);
    QTRY_COMPARE(player()->volume(), expected);

    player()->setMuted(false);
    // Ctrl+M toggles mute, so two presses return to unmuted.
    this->key(Qt::Key_M, Qt::ControlModifier);
    QTRY_VERIFY(player()->muted());
    this->key(Qt::Key_M, Qt::ControlModifier);
    QTRY_VERIFY(!player()->muted());
    // Leaves a fixed volume for the tests that follow.
    player()->setVolume(80);
}

void TestShortcuts::windowKeys()
{
    // Ctrl+F: the search box takes the keyboard, even from the now-playing page.
    eval(QStringLiteral("root.lyricsOpened = true"));
    key(Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(m_app.item(QStringLiteral("searchField"))->hasActiveFocus());
    QTRY_VERIFY(!eval(QStringLiteral("root.lyricsOpened")).toBool());
    key(Qt::Key_Escape); // closes the search popup
    // Takes focus from the field so later keys reach the window again.
    m_app.item(QStringLiteral("searchField"))->setFocus(false);

    // Escape closes the now-playing page.
    eval(QStringLiteral("root.lyricsOpened = true"));
    key(Qt::Key_Escape);
    QTRY_VERIFY(!eval(QStringLiteral("root.lyricsOpened")).toBool());

    // Ctrl+L shows and hides the desktop lyrics.
    QWindow *lyrics = qobject_cast<QWindow *>(m_app.ui().application()->desktopLyricsWindow());
    QVERIFY(lyrics);
    const bool shown = lyrics->isVisible();
    key(Qt::Key_L, Qt::ControlModifier);
    QTRY_COMPARE(lyrics->isVisible(), !shown);
    // Reactivates the main window so the second Ctrl+L reaches its shortcuts.
    window()->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(window()));
    key(Qt::Key_L, Qt::ControlModifier);
    QTRY_COMPARE(lyrics->isVisible(), shown);
}

void TestShortcuts::popupTakesTheKeys()
{
    QObject *help = m_app.ui().find(QStringLiteral("shortcutsHelp"));
    QVERIFY(help);
    key(Qt::Key_F1);
    QTRY_VERIFY(help->property("opened").toBool());
    // The help popup lists eleven entries.
    QTRY_COMPARE(m_app.ui().shown(QStringLiteral("shortcutEntry")).size(), 11);
    QVERIFY(shownText(QStringLiteral("Ctrl + Shift + M")));

    // While it is open, Space and the arrows do nothing to the player.
    player()->setVolume(50);
    key(Qt::Key_Space);
    key(Qt::Key_Up, Qt::ControlModifier);
    // Lets queued handling run, so a key that did reach the player would show by now.
    m_app.ui().settle();
    QVERIFY(!player()->isPaused());
    QCOMPARE(player()->volume(), 50);

    key(Qt::Key_Escape);
    QTRY_VERIFY(!help->property("visible").toBool());
    key(Qt::Key_Up, Qt::ControlModifier);
    // Once the popup closes the same key works again: 50 becomes 55.
    QTRY_COMPARE(player()->volume(), 55);
}

void TestShortcuts::textFieldKeepsItsKeys()
{
    QQuickItem *field = m_app.item(QStringLiteral("searchField"));
    // With the field focused, Space and the arrows must edit text instead of driving the player.
    field->forceActiveFocus();
    QTRY_VERIFY(field->hasActiveFocus());
    player()->seekTo(20000);
    QTRY_VERIFY(qAbs(position() - 20000) < 1000);
    const int index = player()->currentIndex();

    m_app.ui().typeText(QStringLiteral("ab"));
    key(Qt::Key_Left);
    key(Qt::Key_Space);
    // Left moves the cursor between the two letters and Space inserts there, giving "a b".
    QTRY_COMPARE(field->property("text").toString(), QStringLiteral("a b"));
    m_app.ui().settle();
    QVERIFY(!player()->isPaused());
    // Left would have seeked to about 15000, outside this window around 20000.
    QVERIFY2(position() >= 19000 && position() < 24000, qPrintable(QString::number(position())));
    QCOMPARE(player()->currentIndex(), index);

    // Clears the typed text, then Escape hands the keyboard back.
    field->setProperty("text", QString());
    key(Qt::Key_Escape);
}

void TestShortcuts::togetherKeysGoToTheRoom()
{
    player()->setPlaylistType(PlaylistManager::Together);
    m_room->calls.clear();
    // In Together mode next is asked of the room instead of the local player.
    key(Qt::Key_Right, Qt::ControlModifier);
    QTRY_COMPARE(m_room->calls, QStringList { QStringLiteral("playNextTogether") });
    // Seeking and going back are the room's to decide.
    const qint64 before = position();
    key(Qt::Key_Right);
    key(Qt::Key_Left, Qt::ControlModifier);
    m_app.ui().settle();
    QCOMPARE(m_room->calls.size(), 1);
    // Within 3 seconds means Right did not seek the 5 seconds it does in Normal mode.
    QVERIFY2(qAbs(position() - before) < 3000, qPrintable(QString::number(position() - before)));
    player()->setPlaylistType(PlaylistManager::Normal);
}

void TestShortcuts::tooltipsNameTheKeys_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("tip");

    // Each tooltip gives the action and its key, spaced apart.
    QTest::addRow("play") << "barPlay"
                          << "暂停  空格";
    QTest::addRow("next") << "barNext"
                          << "下一首  Ctrl + →";
    QTest::addRow("desktop lyrics") << "barLyricsButton"
                                    << "桌面歌词  Ctrl + L";
    QTest::addRow("mini player") << "barMiniPlayerButton"
                                 << "迷你播放器  Ctrl + Shift + M";
}

void TestShortcuts::tooltipsNameTheKeys()
{
    QFETCH(QString, button);
    QFETCH(QString, tip);
    QQuickItem *item = m_app.item(button);
    QVERIFY(item);
    // The playback buttons show while the bar is hovered.
    m_app.hover(m_app.centreOf(m_app.item(QStringLiteral("barCentre"))));
    m_app.ui().hover(item);
    QTRY_VERIFY2(shownText(tip), qPrintable(tip));
    // Moving the pointer away hides the tooltip again.
    m_app.ui().moveAway();
    QTRY_VERIFY(!shownText(tip));
}

void TestShortcuts::noQmlWarnings()
{
    // Fails on any QML warning gathered while these tests ran.
    const QStringList warnings = m_app.takeQmlWarnings();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestShortcuts)
#include "tst_shortcuts.moc"
