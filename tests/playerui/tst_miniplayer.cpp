/*
 * Opens the mini player window from the keyboard shortcut, the player-bar button and the tray
 * menu, and checks that it hides the main window, plays from its own buttons, shows the current
 * lyric line and keeps its place in the lyrics settings file. initTestCase queues three songs and
 * plays the first, so skipping to the next song wraps modulo 3. cleanup closes the mini window
 * after each slot and waits for the main window to return. open returns a bool so that tests can
 * QVERIFY it directly.
 */
#include "playeruitest.h"

#include "app/application.h"
#include "app/trayhandler.h"
#include "lyrics/lyricsconfigmanager.h"
#include "player/playlistmanager.h"

#include <QAction>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMediaPlayer>
#include <QMenu>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

// The mini player window: opened from the keys, the player bar and the tray,
// playing from its own buttons, and giving the main window back.
class TestMiniPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void opensAndReturns_data();
    void opensAndReturns();
    void showsTheLyricLine();
    void placeIsKept();
    void noQmlWarnings();

private:
    PlaylistManager *player() const { return m_app.ui().application()->player(); }
    QQuickWindow *mainWindow() const { return m_app.ui().window(); }
    QQuickWindow *mini() const
    {
        // Found by objectName on each call; null if absent or if it is not a QQuickWindow.
        return qobject_cast<QQuickWindow *>(m_app.ui().find(QStringLiteral("miniPlayer")));
    }
    QQuickItem *miniItem(const QString &name) const;
    void clickInMini(const QString &name);
    bool open(const QString &from);

    PlayerUi m_app;
    QList<CatalogueSong> m_songs;
};

void TestMiniPlayer::initTestCase()
{
    QVERIFY(m_app.start());
    m_songs = m_app.search();
    QVERIFY(m_songs.size() >= 3);
    m_app.clearQueue();
    for (int i = 0; i < 3; ++i)
        m_app.addSong(m_songs.at(i));
    QVERIFY(m_app.playAndWait(m_songs.at(0)));
}

void TestMiniPlayer::cleanup()
{
    if (mini() && mini()->isVisible())
        clickInMini(QStringLiteral("miniClose"));
    QTRY_VERIFY(mainWindow()->isVisible());
}

void TestMiniPlayer::cleanupTestCase()
{
    m_app.clearQueue();
}

QQuickItem *TestMiniPlayer::miniItem(const QString &name) const
{
    return mini() ? mini()->findChild<QQuickItem *>(name) : nullptr;
}

void TestMiniPlayer::clickInMini(const QString &name)
{
    QQuickItem *item = miniItem(name);
    QVERIFY2(item, qPrintable(name));
    // Centre of the item in the mini window's scene coordinates; the click goes to the mini
    // window, not the main one.
    const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseClick(mini(), Qt::LeftButton, Qt::NoModifier, at);
}

bool TestMiniPlayer::open(const QString &from)
{
    if (from == QLatin1String("keys")) {
        // The shortcut only reaches an active window; open fails if activation does not happen.
        mainWindow()->requestActivate();
        if (!QTest::qWaitForWindowActive(mainWindow()))
            return false;
        QTest::keyClick(mainWindow(), Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    } else if (from == QLatin1String("player bar")) {
        m_app.ui().click(QStringLiteral("barMiniPlayerButton"));
    } else {
        // The tray action is triggered directly, without showing the menu.
        QMenu *menu = m_app.ui().application()->tray()->trayIcon()->contextMenu();
        menu->findChild<QAction *>(QStringLiteral("trayMiniPlayerAction"))->trigger();
    }
    // Polls with qWaitFor's default 5 s timeout.
    return QTest::qWaitFor([this] { return mini() && mini()->isVisible(); });
}

void TestMiniPlayer::opensAndReturns_data()
{
    QTest::addColumn<QString>("from");
    QTest::addRow("keys") << "keys";
    QTest::addRow("player bar") << "player bar";
    QTest::addRow("tray") << "tray";
}

void TestMiniPlayer::opensAndReturns()
{
    QFETCH(QString, from);
    QVERIFY(open(from));
    QTRY_VERIFY(!mainWindow()->isVisible());
    QVERIFY(mini()->flags().testFlag(Qt::WindowStaysOnTopHint));
    // The mini window has a fixed size of 320 x 72.
    QCOMPARE(mini()->size(), QSize(320, 72));
    QTRY_COMPARE(miniItem(QStringLiteral("miniPlayerTitle"))->property("text").toString(),
                 player()->currentTitle());

    const int index = player()->currentIndex();
    clickInMini(QStringLiteral("miniNext"));
    // With three queued songs, index 2 wraps to 0.
    QTRY_COMPARE(player()->currentIndex(), (index + 1) % 3);
    QTRY_COMPARE(miniItem(QStringLiteral("miniPlayerTitle"))->property("text").toString(),
                 m_songs.at((index + 1) % 3).title);
    // The next song plays before it is paused.
    QTRY_VERIFY_WITH_TIMEOUT(player()->mediaPlayer()->playbackState() == QMediaPlayer::PlayingState,
                             20000);
    // miniPlay toggles between pause and play.
    clickInMini(QStringLiteral("miniPlay"));
    QTRY_VERIFY(player()->isPaused());
    clickInMini(QStringLiteral("miniPlay"));
    QTRY_VERIFY(!player()->isPaused());

    clickInMini(QStringLiteral("miniClose"));
    QTRY_VERIFY(mainWindow()->isVisible());
    QTRY_VERIFY(!mini()->isVisible());
}

void TestMiniPlayer::showsTheLyricLine()
{
    QVERIFY(open(QStringLiteral("player bar")));
    QQuickItem *line = miniItem(QStringLiteral("miniPlayerLyric"));
    QVERIFY(line);
    // A lyric line may take up to 20 s to arrive after playback starts.
    QTRY_VERIFY_WITH_TIMEOUT(!player()->currlyric().isEmpty(), 20000);
    QTRY_COMPARE(line->property("text").toString(), player()->currlyric());
    QVERIFY(line->isVisible());
}

void TestMiniPlayer::placeIsKept()
{
    QVERIFY(open(QStringLiteral("player bar")));
    mini()->setPosition(123, 456);
    QTRY_COMPARE(mini()->position(), QPoint(123, 456));
    const QString path = LyricsConfigManager::configFilePath();
    // Reads the miniPlayer object from the lyrics settings file; empty if the file cannot be read.
    const auto saved = [&path] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QJsonObject();
        return QJsonDocument::fromJson(file.readAll()).object().value("miniPlayer").toObject();
    };
    // Polled, since the position is saved after the move rather than during it.
    QTRY_COMPARE(saved().value("x").toInt(), 123);
    QCOMPARE(saved().value("y").toInt(), 456);

    // Reopened where it was left, after the main window moved it nowhere.
    clickInMini(QStringLiteral("miniClose"));
    QTRY_VERIFY(!mini()->isVisible());
    // Moved while hidden, so reopening has to take its place from the settings and not from the
    // window's current position.
    mini()->setPosition(0, 0);
    QVERIFY(open(QStringLiteral("tray")));
    QTRY_COMPARE(mini()->position(), QPoint(123, 456));
}

void TestMiniPlayer::noQmlWarnings()
{
    const QStringList warnings = m_app.takeQmlWarnings();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestMiniPlayer)
#include "tst_miniplayer.moc"
