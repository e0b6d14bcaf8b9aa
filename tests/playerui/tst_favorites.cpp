/*
 * Clicks through the real window to check liking songs from the now-playing page and from song
 * rows, the favourites page with its play-all, saving a song from the downloads, and the singer
 * search opened from the now-playing page. The checks read the FavoriteSongs store, the
 * PlaylistManager queue and the toast message. initTestCase writes a user-folder file into a
 * temporary home before the application starts, so saved songs go to a temporary music folder.
 * init closes the now-playing page, unmarks every favourite and clears faults injected into the
 * local service, so each slot starts with an empty favourites list and normal streaming. Helpers
 * wait for items to appear and for slide and fade animations to finish before clicking.
 */
#include "playeruitest.h"

#include "app/application.h"
#include "favorites/favoritesongs.h"
#include "player/playlistmanager.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QtTest>

// Liking songs from the now-playing page and the song rows, the "我喜欢"
// page, saving the current song and its singer's other songs, through the
// real window against the local music service.
class TestFavorites : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void playingPageFavouriteMarksTheSong();
    void likeButtonsOfSongRows_data();
    void likeButtonsOfSongRows();
    void favouritesPagePlaysAll();
    void downloadSavesTheSongOnceComplete();
    void relatedShowsTheSingersSongs();
    void noQmlWarnings();

private:
    PlaylistManager *player() const { return m_app.ui().application()->player(); }
    FavoriteSongs *favorites() const { return m_app.ui().controllers().favorites; }
    QVariant eval(const QString &script) { return m_app.ui().eval(script); }
    QQuickItem *item(const QString &name) const { return m_app.item(name); }
    QQuickItem *child(QQuickItem *parent, const char *name) const
    {
        return parent ? parent->findChild<QQuickItem *>(QString::fromLatin1(name)) : nullptr;
    }
    // Polls for up to 5 s and returns nullptr on timeout; the wait's own result is ignored, so the
    // caller decides whether a missing item is a failure.
    QQuickItem *waitForItem(const QString &name)
    {
        QQuickItem *found = nullptr;
        (void)QTest::qWaitFor([&] { return (found = item(name)) != nullptr; }, 5000);
        return found;
    }
    // Reads the toast's _message property, which holds the most recent message.
    QString toast() const
    {
        return m_app.ui().find(QStringLiteral("songAddedToast"))->property("_message").toString();
    }
    void openPlayingPage(bool open);
    void showFavourites();
    void mark(const CatalogueSong &song);
    // Looks only at result rows that are currently shown, matching by songhash; returns nullptr
    // until the row exists.
    QQuickItem *resultRowOf(const QString &hash) const
    {
        const QList<QQuickItem *> rows = m_app.ui().shown(QStringLiteral("resultRow"));
        for (QQuickItem *row : rows) {
            if (row->property("songhash").toString() == hash)
                return row;
        }
        return nullptr;
    }

    PlayerUi m_app;
    QList<CatalogueSong> m_songs;
    // Acts as the home for the user-folder file and the music folder.
    QTemporaryDir m_home;
    QString m_music;
};

void TestFavorites::initTestCase()
{
    // The user's music folder, as the desktop's user folders name it.
    const QString config = m_home.filePath(QStringLiteral("config"));
    m_music = m_home.filePath(QStringLiteral("音乐"));
    QVERIFY(QDir().mkpath(config));
    QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    // One line in the user-folder file format, with the path in double quotes.
    dirs.write("XDG_MUSIC_DIR=\"" + m_music.toUtf8() + "\"\n");
    dirs.close();
    // Set before start() so the application finds this config directory.
    qputenv("XDG_CONFIG_HOME", config.toUtf8());

    QVERIFY(m_app.start());
    m_songs = m_app.search();
    QVERIFY(m_songs.size() >= 10);
}

void TestFavorites::init()
{
    openPlayingPage(false);
    // Each remaining favourite is unmarked, so every slot starts with an empty list.
    for (const QString &hash : favorites()->hashes())
        favorites()->unmark(hash);
    // Clears the slow stream rate set by the download test.
    QVERIFY(m_app.service().resetFaults());
}

void TestFavorites::openPlayingPage(bool open)
{
    // The now-playing page opens and closes through the root's lyricsOpened flag.
    eval(QStringLiteral("root.lyricsOpened = %1").arg(open ? "true" : "false"));
    // Clicks go to the pages underneath only once it has slid away.
    QQuickItem *loader = item(QStringLiteral("playingPageLoader"));
    // The loader rests at y = 0 when open and at the window's height when slid away.
    QTRY_COMPARE(loader->y(), open ? 0.0 : m_app.ui().window()->height());
}

// Callers return when it failed.
void TestFavorites::showFavourites()
{
    // navEntry6 is the sidebar entry for the favourites page.
    m_app.ui().click(QStringLiteral("navEntry6"));
    QTRY_VERIFY(item(QStringLiteral("Favorites"))
                && item(QStringLiteral("Favorites"))->isVisible());
    // Waits for the page's fade-in to finish and its nav entry to be selected before callers read
    // rows.
    QTRY_COMPARE(item(QStringLiteral("Favorites"))->parentItem()->opacity(), 1.0);
    QVERIFY(m_app.ui().find(QStringLiteral("navEntry6"))->property("selected").toBool());
}

void TestFavorites::mark(const CatalogueSong &song)
{
    // Marks through the store directly, without the UI.
    QVERIFY(favorites()->mark(song.title, song.hash, song.singer, song.cover, song.album,
                              song.duration));
}

void TestFavorites::playingPageFavouriteMarksTheSong()
{
    const CatalogueSong &song = m_songs.at(0);
    QVERIFY(m_app.playAndWait(song));
    openPlayingPage(true);
    QQuickItem *button = item(QStringLiteral("playingFavourite"));
    // The outline icon means the song is not yet a favourite.
    QCOMPARE(button->property("iconSource").toUrl(),
             QUrl(QStringLiteral("qrc:/image/shoucang.png")));

    m_app.ui().click(button);
    // The click is handled after it returns, so the store is polled.
    QTRY_VERIFY(favorites()->contains(song.hash));
    QCOMPARE(button->property("iconSource").toUrl(),
             QUrl(QStringLiteral("qrc:/image/shoucang_fill.png")));
    // The record carries the queue entry's fields.
    const SongInfo stored = favorites()->songs().first();
    QCOMPARE(stored.title, song.title);
    QCOMPARE(stored.singername, song.singer);
    QCOMPARE(stored.album_name, song.album);
    QCOMPARE(stored.duration, song.duration);
    // Favourites are kept in favorites.json in the cache directory.
    QVERIFY(QFileInfo::exists(m_app.ui().cacheDir() + QStringLiteral("/favorites.json")));

    openPlayingPage(false);
    showFavourites();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(item(QStringLiteral("favoritesCount"))->property("text").toString(),
             QStringLiteral("1首"));
    QQuickItem *row = waitForItem(QStringLiteral("favoritesRow0"));
    QCOMPARE(child(row, "recentRowTitle")->property("text").toString(), song.title);

    // A second click unmarks it, and the page empties.
    openPlayingPage(true);
    m_app.ui().click(button);
    QTRY_VERIFY(!favorites()->contains(song.hash));
    QCOMPARE(button->property("iconSource").toUrl(),
             QUrl(QStringLiteral("qrc:/image/shoucang.png")));
    openPlayingPage(false);
    QTRY_VERIFY(item(QStringLiteral("favoritesEmpty"))->isVisible());
    QVERIFY(!item(QStringLiteral("favoritesList"))->isVisible());
}

void TestFavorites::likeButtonsOfSongRows_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("button");

    QTest::addRow("recently played") << "RecentlyPlayed"
                                     << "recentRow1"
                                     << "recentLike";
    QTest::addRow("queue") << "LocalMusic"
                           << "localMusicRow0"
                           << "localMusicFavourite";
}

void TestFavorites::likeButtonsOfSongRows()
{
    QFETCH(QString, page);
    QFETCH(QString, row);
    QFETCH(QString, button);

    // The second row of either page holds songs.at(1); songs.at(2) plays.
    m_app.clearQueue();
    const CatalogueSong &song = m_songs.at(1);
    m_app.addSong(song);
    QVERIFY(m_app.playAndWait(song));
    QVERIFY(m_app.playAndWait(m_songs.at(2)));
    // The page name gives both the QML file to push and the objectName of the page's root.
    eval(QStringLiteral("BasicConfig.pushPage('qrc:/Src/ComponentPage/%1.qml')").arg(page));
    QTRY_VERIFY(item(page) && item(page)->isVisible());

    QQuickItem *songRow = waitForItem(row);
    QVERIFY(songRow);
    QTRY_COMPARE(songRow->opacity(), 1.0);
    // The like button only appears while the row is hovered.
    m_app.hover(m_app.centreOf(songRow));
    QQuickItem *like = child(songRow, qPrintable(button));
    QTRY_VERIFY(like->isVisible());
    QCOMPARE(like->property("iconSource").toUrl(), QUrl(QStringLiteral("qrc:/image/addlove.png")));
    m_app.ui().click(like);
    QTRY_VERIFY(favorites()->contains(song.hash));
    QCOMPARE(like->property("iconSource").toUrl(),
             QUrl(QStringLiteral("qrc:/image/addlove_fill.png")));

    showFavourites();
    if (QTest::currentTestFailed())
        return;
    QQuickItem *liked = waitForItem(QStringLiteral("favoritesRow0"));
    QCOMPARE(child(liked, "recentRowTitle")->property("text").toString(), song.title);
    // Its like button on the favourites page takes it off the list again.
    m_app.hover(m_app.centreOf(liked));
    QTRY_VERIFY(child(liked, "recentLike")->isVisible());
    m_app.ui().click(child(liked, "recentLike"));
    QTRY_VERIFY(!favorites()->contains(song.hash));
    QTRY_VERIFY(item(QStringLiteral("favoritesEmpty"))->isVisible());
    // Unliking on the favourites page also resets the icon on the first page's row.
    QCOMPARE(like->property("iconSource").toUrl(), QUrl(QStringLiteral("qrc:/image/addlove.png")));
}

void TestFavorites::favouritesPagePlaysAll()
{
    // The queue is given an unrelated song so play-all can be seen to replace the queue rather
    // than add to it.
    m_app.clearQueue();
    m_app.addSong(m_songs.at(9));
    // Songs 3, 4 and 5 are marked in that order, so the list shows 5, 4, 3.
    for (int i = 3; i < 6; ++i)
        mark(m_songs.at(i));
    showFavourites();
    if (QTest::currentTestFailed())
        return;
    QTRY_COMPARE(item(QStringLiteral("favoritesCount"))->property("text").toString(),
                 QStringLiteral("3首"));
    // Newest first.
    QCOMPARE(child(waitForItem(QStringLiteral("favoritesRow0")), "recentRowTitle")
                 ->property("text")
                 .toString(),
             m_songs.at(5).title);

    m_app.ui().click(QStringLiteral("favoritesPlayAll"));
    QTRY_COMPARE(player()->currentSonghash(), m_songs.at(5).hash);
    const QList<SongInfo> queue = player()->playlist();
    // The queue holds exactly the three favourites, newest first; the earlier song 9 is gone.
    QCOMPARE(queue.size(), 3);
    QCOMPARE(queue.at(0).songhash, m_songs.at(5).hash);
    QCOMPARE(queue.at(2).songhash, m_songs.at(3).hash);
    QCOMPARE(toast(), QStringLiteral("正在播放: ") + m_songs.at(5).title);
}

void TestFavorites::downloadSavesTheSongOnceComplete()
{
    // Sent slowly, the song is still downloading when the button is pressed.
    QVERIFY(
        m_app.service().setFaults({ { QStringLiteral("stream-rate"), QStringLiteral("100000") } }));
    const CatalogueSong &song = m_songs.at(7);
    m_app.ui().eval(m_app.addSongScript(song, "addandplay"));
    QTRY_COMPARE(player()->currentSonghash(), song.hash);
    openPlayingPage(true);
    const QString cached
        = m_app.ui().cacheDir() + QLatin1Char('/') + song.hash + QStringLiteral(".mp3");
    // The cache file does not exist yet while the song is still streaming.
    QVERIFY(!QFileInfo::exists(cached));

    const QString folder = m_music + QStringLiteral("/Mirelo音乐");
    const QString name = song.title + QStringLiteral(" - ") + song.singer + QStringLiteral(".mp3");
    m_app.ui().click(item(QStringLiteral("playingDownload")));
    // The toast says the song will be saved once the download completes; the folder holds no copy
    // yet.
    QCOMPARE(toast(), QStringLiteral("下载完成后保存: ") + song.title);
    QVERIFY(!QFileInfo::exists(folder + QLatin1Char('/') + name));

    // Up to 60 s for the slow stream to finish and the copy to be written.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(folder + QLatin1Char('/') + name), 60000);
    QCOMPARE(toast(), QStringLiteral("已保存: ") + name);
    QFile copy(folder + QLatin1Char('/') + name);
    QFile original(cached);
    QVERIFY(copy.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
    // The saved copy must match the cached file byte for byte.
    QCOMPARE(copy.readAll(), original.readAll());

    // Pressed again, it leaves the first copy and adds a numbered one.
    m_app.ui().click(item(QStringLiteral("playingDownload")));
    const QString second
        = song.title + QStringLiteral(" - ") + song.singer + QStringLiteral(" (2).mp3");
    QTRY_COMPARE(toast(), QStringLiteral("已保存: ") + second);
    QStringList expected { name, second };
    expected.sort();
    // Hidden files are listed too, so the folder must hold exactly these two files and nothing
    // else.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
}

void TestFavorites::relatedShowsTheSingersSongs()
{
    const CatalogueSong &song = m_songs.at(8);
    QVERIFY(m_app.playAndWait(song));
    openPlayingPage(true);
    // On the now-playing page the related button is shown and the comments button is not.
    QVERIFY(!item(QStringLiteral("playingComments"))->isVisible());
    QQuickItem *related = item(QStringLiteral("playingRelated"));
    QVERIFY(related->isVisible());

    m_app.ui().click(related);
    // The click closes the now-playing page and opens a search for the singer.
    QTRY_VERIFY(!eval(QStringLiteral("root.lyricsOpened")).toBool());
    QTRY_VERIFY(item(QStringLiteral("SearchresultPage"))
                && item(QStringLiteral("SearchresultPage"))->isVisible());
    QCOMPARE(item(QStringLiteral("resultKeyword"))->property("text").toString(), song.singer);
    QTRY_VERIFY(eval(QStringLiteral("complexsearch.items.length")).toInt() > 0);
    const QVariantList items = eval(QStringLiteral("complexsearch.items")).toList();
    bool found = false;
    // The played song must be among the singer's results.
    for (const QVariant &entry : items)
        found = found || entry.toMap().value(QStringLiteral("songhash")).toString() == song.hash;
    QVERIFY(found);
    // The rows offer their usual actions, liking included.
    QQuickItem *row = nullptr;
    // Rows are created after the results load, so the row for this song is polled for.
    QTRY_VERIFY((row = resultRowOf(song.hash)) != nullptr);
    QTRY_COMPARE(row->opacity(), 1.0);
    m_app.hover(m_app.centreOf(row));
    QQuickItem *like = child(row, "likeButton");
    QTRY_VERIFY(like->isVisible());
    m_app.ui().click(like);
    QTRY_VERIFY(favorites()->contains(song.hash));
    QCOMPARE(like->property("iconSource").toUrl(),
             QUrl(QStringLiteral("qrc:/image/addlove_fill.png")));
}

void TestFavorites::noQmlWarnings()
{
    const QStringList warnings = m_app.takeQmlWarnings();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestFavorites)
#include "tst_favorites.moc"
