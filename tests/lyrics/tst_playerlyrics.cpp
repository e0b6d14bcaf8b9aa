// Lyrics followed by the player during real playback of cached songs.
#include "core/servicesettings.h"
#include "mp3fixture.h"
#include "player/playlistmanager.h"
#include "playertest.h"
#include "scriptedlyricserver.h"
#include "testsupport.h"

#include <QSignalSpy>

#include <memory>

namespace {

// Three lines: "一二" from 0 to 1000 ms, "三" from 1000 to 2000 and "四五" from 2000 to 4000, all
// within the 6 s tone.
const QString krc = QStringLiteral("[ti:测试]\n"
                                   "[0,1000]<0,500,0>一<500,500,0>二\n"
                                   "[1000,1000]<0,1000,0>三\n"
                                   "[2000,2000]<0,1000,0>四<1000,1000,0>五\n");

QList<LyricLine> linesOf(const PlaylistManager &player)
{
    // Reads the lines through the Qt property system; a missing property gives an invalid QVariant
    // and so an empty list.
    return player.property("m_lyrics").value<QList<LyricLine>>();
}

} // namespace

class TestPlayerLyrics : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_cache;
    std::unique_ptr<ScriptedLyricServer> m_server;

private slots:
    // Runs before each test. It creates a new cache directory and lyric server, and the server's
    // address reaches the settings through the environment before reload.
    void init()
    {
        m_cache = TestSupport::useFreshCacheDir();
        m_server = std::make_unique<ScriptedLyricServer>();
        qputenv("MIRELO_SERVICE_BASE", m_server->base().toUtf8());
        ServiceSettings::reload();
    }

    void cleanup() { m_server.reset(); }

    void followsPlayback()
    {
        const SongInfo song = PlayerTest::song("有词", "AAAA");
        // Six seconds of tone are stored as the song's cached audio, long enough for all three
        // lines.
        PlayerTest::writeCacheFile(song, Mp3Fixture::tone(6));
        m_server->serveLyric(song.songhash, krc);

        PlaylistManager player;
        QCOMPARE(player.currlyric(), QStringLiteral("Mirelo音乐！"));
        QCOMPARE(player.lyricCharIndex(), -1);
        QSignalSpy parsed(&player, &PlaylistManager::parlyricsuc);

        // Every reported state is consistent with the lines.
        QStringList shown;
        bool consistent = true;
        // Goes before the locals it watches: the player still reports while
        // it is being destroyed.
        QObject watching;
        // Each change is checked against the parsed lines: index in range, same text, matching
        // char counts, char index within the line and progress between 0 and 1. One bad report
        // clears consistent for good.
        connect(&player, &PlaylistManager::currlyricChanged, &watching, [&] {
            const QList<LyricLine> lines = linesOf(player);
            const qlonglong index = player.lyricsindex();
            if (index < 0 || index >= lines.size() || lines[index].text != player.currlyric()
                || player.lyricCharCount() != player.lyricChars().size()
                || player.lyricCharCount() != lines[index].charCount || player.lyricCharIndex() < 0
                || player.lyricCharIndex() >= player.lyricCharCount()
                || player.lyricCharProgress() < 0.0f || player.lyricCharProgress() > 1.0f)
                consistent = false;
            // Only changes of text are recorded, so repeated reports of one line add a single
            // entry.
            if (shown.isEmpty() || shown.last() != player.currlyric())
                shown << player.currlyric();
        });

        player.addandplay(song.title, song.songhash, song.singername, "", "", "");
        QTRY_COMPARE(parsed.count(), 1);
        QCOMPARE(linesOf(player).size(), 3);
        // "四五" begins at 2000 ms of playback; the 8 s limit leaves room for loading and start-up.
        QTRY_COMPARE_WITH_TIMEOUT(player.currlyric(), QStringLiteral("四五"), 8000);
        QVERIFY(consistent);
        QCOMPARE(shown.first(), QStringLiteral("一二"));
        QVERIFY(shown.contains(QStringLiteral("三")));
        QCOMPARE(player.lyricCharCount(), 2);
        QCOMPARE(player.lyricsindex(), 2);
    }

    void songWithoutLyricShowsNone()
    {
        const SongInfo first = PlayerTest::song("有词", "AAAA");
        const SongInfo second = PlayerTest::song("无词", "BBBB");
        PlayerTest::writeCacheFile(first, Mp3Fixture::tone(6));
        PlayerTest::writeCacheFile(second, Mp3Fixture::tone(6));
        m_server->serveLyric(first.songhash, krc);

        PlaylistManager player;
        // The second song goes in first, so it sits at index 0 and the played first song at index
        // 1.
        player.addSong(second.title, second.songhash, second.singername, "", "", "");
        player.addandplay(first.title, first.songhash, first.singername, "", "", "");
        QTRY_COMPARE(linesOf(player).size(), 3);
        QTRY_COMPARE(player.currlyric(), QStringLiteral("一二"));

        // The second song is unknown to the lyric service.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^歌词信息请求失败:"));
        QTest::ignoreMessage(QtWarningMsg, "获取lyric失败");
        player.playSongbyindex(0);
        // This is checked right after the switch, before the event loop runs, so the lines must be
        // cleared at once rather than when the lookup fails.
        QVERIFY(linesOf(player).isEmpty()); // not the first song's lines
        QTRY_COMPARE(player.currlyric(), QStringLiteral("暂无歌词"));
        QCOMPARE(player.lyricCharIndex(), -1);
        QCOMPARE(player.lyricCharCount(), 0);

        // Back to the first song: its lyric is kept in the queue entry now.
        const int requests = int(m_server->requests().size());
        player.playSongbyindex(1);
        QCOMPARE(linesOf(player).size(), 3);
        QTRY_COMPARE(player.currlyric(), QStringLiteral("一二"));
        QCOMPARE(m_server->requests().size(), requests);
    }
};

MIRELO_PLAYER_TEST_MAIN(TestPlayerLyrics)
#include "tst_playerlyrics.moc"
