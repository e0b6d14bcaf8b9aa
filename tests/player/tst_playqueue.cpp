/*
 * Checks PlayQueue, which keeps the user's queue and a separate room queue, against answers that
 * arrive late, room replacements and room appends. Song records come from song() and songs(), with
 * a title built from the hash so that a replaced record shows up. Each test changes the queue only
 * through its own calls (add, remove, clear, enterRoom, replaceRoom, setCurrent, appendRoom), then
 * watches its signals with QSignalSpy and compares the lists before and after by hash and field.
 * init gives each test a fresh cache directory from TestSupport, held in m_cache until the next
 * init replaces it.
 */
#include "player/playqueue.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// The title is a fixed prefix plus the hash, so every record's title differs and a test can tell
// whether a record was replaced.
SongInfo song(const QString &hash)
{
    SongInfo s;
    s.songhash = hash;
    s.title = QStringLiteral("歌") + hash;
    return s;
}

QList<SongInfo> songs(const QStringList &hashes)
{
    QList<SongInfo> list;
    for (const QString &hash : hashes)
        list << song(hash);
    return list;
}

// Reduces records to their hashes so lists can be compared by order alone.
QStringList hashes(const QList<SongInfo> &list)
{
    QStringList out;
    for (const SongInfo &s : list)
        out << s.songhash;
    return out;
}

// What happens to the queue between asking for something about song "b" and
// the answer.
enum class Change { None, Moved, Removed, Cleared, IntoRoom, RoomWithout };

} // namespace

// The records of the queues change only through the queue's own calls; answers
// that arrive late find their song by its hash.
class TestPlayQueue : public QObject
{
    Q_OBJECT

private slots:
    // Assigning the new directory releases the one from the previous test, which QTemporaryDir
    // removes by default.
    void init() { m_cache = TestSupport::useFreshCacheDir(); }

    void lateAnswerLandsOnItsSong_data();
    void lateAnswerLandsOnItsSong();
    void replaceRoomFollowsCurrentSong_data();
    void replaceRoomFollowsCurrentSong();
    void appendRoom_data();
    void appendRoom();

private:
    std::unique_ptr<QTemporaryDir> m_cache;
};

void TestPlayQueue::lateAnswerLandsOnItsSong_data()
{
    QTest::addColumn<bool>("lyric");
    QTest::addColumn<int>("change");
    // Rows of the user's and the room's queue that receive the value.
    QTest::addColumn<QList<int>>("userRows");
    QTest::addColumn<QList<int>>("roomRows");

    // Each change is tried with both setUrl and setLyric, and the other field is checked to stay
    // empty.
    for (const bool lyric : { false, true }) {
        const char *field = lyric ? "setLyric" : "setUrl";
        QTest::addRow("%s, unchanged", field)
            << lyric << int(Change::None) << QList<int> { 1 } << QList<int> {};
        // Removing row 0 moves "b" from row 1 to row 0; the value must follow the hash there.
        QTest::addRow("%s, moved to another row", field)
            << lyric << int(Change::Moved) << QList<int> { 0 } << QList<int> {};
        QTest::addRow("%s, removed", field)
            << lyric << int(Change::Removed) << QList<int> {} << QList<int> {};
        QTest::addRow("%s, queue cleared", field)
            << lyric << int(Change::Cleared) << QList<int> {} << QList<int> {};
        // "b" sits at row 1 of the user's queue and row 2 of the room's queue, and both records
        // take the value.
        QTest::addRow("%s, in the room's queue too", field)
            << lyric << int(Change::IntoRoom) << QList<int> { 1 } << QList<int> { 2 };
        // The room holds only "x" and "y", yet row 1 of the user's queue still takes the value.
        QTest::addRow("%s, room without it", field)
            << lyric << int(Change::RoomWithout) << QList<int> { 1 } << QList<int> {};
    }
}

void TestPlayQueue::lateAnswerLandsOnItsSong()
{
    QFETCH(bool, lyric);
    QFETCH(int, change);
    QFETCH(QList<int>, userRows);
    QFETCH(QList<int>, roomRows);

    PlayQueue queue;
    // The user's queue starts as a, b, c in rows 0 to 2.
    for (const SongInfo &s : songs({ "a", "b", "c" }))
        QVERIFY(queue.add(s));
    switch (Change(change)) {
    case Change::None:
        break;
    case Change::Moved:
        QVERIFY(queue.remove(0));
        break;
    case Change::Removed:
        QVERIFY(queue.remove(1));
        break;
    case Change::Cleared:
        queue.clear();
        break;
    case Change::IntoRoom:
        queue.enterRoom();
        queue.replaceRoom(songs({ "x", "y", "b" }));
        break;
    case Change::RoomWithout:
        queue.enterRoom();
        queue.replaceRoom(songs({ "x", "y" }));
        break;
    }
    // Snapshots are taken after the change and before the answer, so check sees only what setUrl
    // or setLyric did.
    const QList<SongInfo> userBefore = queue.user();
    const QList<SongInfo> roomBefore = queue.room();

    QSignalSpy urls(&queue, &PlayQueue::urlChanged);
    QSignalSpy lyrics(&queue, &PlayQueue::lyricChanged);
    QSignalSpy user(&queue, &PlayQueue::playlistUpdated);
    QSignalSpy room(&queue, &PlayQueue::togetherplaylistUpdated);
    const QString value = QStringLiteral("http://127.0.0.1/b.mp3");
    // The return value tells whether any record in either queue took the value.
    const bool landed = lyric ? queue.setLyric("b", value) : queue.setUrl("b", value);

    const bool expected = !userRows.isEmpty() || !roomRows.isEmpty();
    QCOMPARE(landed, expected);
    QSignalSpy &spy = lyric ? lyrics : urls;
    // Exactly one change signal, carrying the hash "b", comes when the value lands, and none when
    // it does not.
    QCOMPARE(spy.count(), expected ? 1 : 0);
    if (expected)
        QCOMPARE(spy.first().first().toString(), QStringLiteral("b"));
    QCOMPARE((lyric ? urls : lyrics).count(), 0);
    // A late answer changes a field, not a list, so neither playlist signal fires.
    QCOMPARE(user.count() + room.count(), 0);

    // Only the field of the song's own records changed.
    const auto check
        = [&](const QList<SongInfo> &before, const QList<SongInfo> &after, const QList<int> &rows) {
              QCOMPARE(hashes(after), hashes(before));
              for (qsizetype i = 0; i < after.size(); ++i) {
                  const SongInfo &s = after.at(i);
                  const QString got = lyric ? s.lyric : s.url;
                  QCOMPARE(got, rows.contains(int(i)) ? value : QString());
                  QCOMPARE(lyric ? s.url : s.lyric, QString());
                  QCOMPARE(s.title, before.at(i).title);
              }
          };
    check(userBefore, queue.user(), userRows);
    check(roomBefore, queue.room(), roomRows);
}

void TestPlayQueue::replaceRoomFollowsCurrentSong_data()
{
    QTest::addColumn<bool>("inRoom");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("indexSignals");

    // The room's queue was `before` with its second song current.
    QTest::addRow("same rows") << true << QStringList { "x", "y", "z" }
                               << QStringList { "x", "y", "z" } << 1 << 0;
    // y moves from row 1 to row 0, and the index change fires one signal.
    QTest::addRow("current moved up")
        << true << QStringList { "x", "y", "z" } << QStringList { "y", "z" } << 0 << 1;
    // w inserted before x pushes y down to row 2.
    QTest::addRow("current moved down")
        << true << QStringList { "x", "y", "z" } << QStringList { "w", "x", "y" } << 2 << 1;
    // With y gone, row 1 stays current (now z), and no signal fires because the index number is
    // unchanged.
    QTest::addRow("current gone keeps its row")
        << true << QStringList { "x", "y", "z" } << QStringList { "x", "z" } << 1 << 0;
    // The room names the song at that row next; past the end there is none.
    QTest::addRow("current gone with its row")
        << true << QStringList { "x", "y", "z" } << QStringList { "x" } << -1 << 1;
    // A record with an empty hash cannot be found by hash, so it is handled like a removed song:
    // row 1 is past the end of the one-row list, which gives -1.
    QTest::addRow("current without a hash gone with its row")
        << true << QStringList { "x", "", "z" } << QStringList { "x" } << -1 << 1;
    // An emptied room leaves no current row.
    QTest::addRow("room emptied") << true << QStringList { "x", "y", "z" } << QStringList {} << -1
                                  << 1;
    // In the user's queue the current index is the user's own.
    QTest::addRow("not in a room")
        << false << QStringList { "x", "y", "z" } << QStringList { "y", "z" } << 1 << 0;
}

void TestPlayQueue::replaceRoomFollowsCurrentSong()
{
    QFETCH(bool, inRoom);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(int, current);
    QFETCH(int, indexSignals);

    PlayQueue queue;
    for (const SongInfo &s : songs({ "a", "b", "c" }))
        queue.add(s);
    if (inRoom)
        queue.enterRoom();
    queue.replaceRoom(songs(before));
    // The first replaceRoom loads before and setCurrent(1) makes its second song current; the
    // spies start afterwards, so only the second replaceRoom is counted.
    queue.setCurrent(1);

    QSignalSpy index(&queue, &PlayQueue::currentIndexChanged);
    QSignalSpy room(&queue, &PlayQueue::togetherplaylistUpdated);
    QSignalSpy user(&queue, &PlayQueue::playlistUpdated);
    queue.replaceRoom(songs(after));

    QCOMPARE(hashes(queue.room()), after);
    QCOMPARE(hashes(queue.user()), (QStringList { "a", "b", "c" }));
    // Outside a room the current index belongs to the user's queue, so replacing the room's rows
    // leaves it at 1.
    QCOMPARE(queue.current(), current);
    QCOMPARE(index.count(), indexSignals);
    // Every replaceRoom sends one room update, even with identical rows, and the user's list never
    // signals.
    QCOMPARE(room.count(), 1);
    QCOMPARE(user.count(), 0);
}

void TestPlayQueue::appendRoom_data()
{
    QTest::addColumn<QString>("hash");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("room");

    // A hash the room lacks is appended, and its new row, 2, is returned.
    QTest::addRow("new song at the end") << "n" << 2 << QStringList { "x", "y", "n" };
    // A hash already in the room returns its existing row, 0, without growing the list or
    // signalling.
    QTest::addRow("known song keeps its row") << "x" << 0 << QStringList { "x", "y" };
}

void TestPlayQueue::appendRoom()
{
    QFETCH(QString, hash);
    QFETCH(int, row);
    QFETCH(QStringList, room);

    PlayQueue queue;
    queue.enterRoom();
    queue.replaceRoom(songs({ "x", "y" }));
    const QList<SongInfo> before = queue.room();
    QSignalSpy updated(&queue, &PlayQueue::togetherplaylistUpdated);

    SongInfo incoming = song(hash);
    // A distinct title shows whether the incoming record replaced the stored one.
    incoming.title = QStringLiteral("新标题");
    QCOMPARE(queue.appendRoom(incoming), row);

    QCOMPARE(hashes(queue.room()), room);
    const bool added = room.size() > before.size();
    QCOMPARE(updated.count(), added ? 1 : 0);
    // A known song keeps the record the room announced.
    QCOMPARE(queue.room().at(row).title, added ? incoming.title : before.at(row).title);
    // Nothing was added to the user's queue, and appending to the room leaves it empty.
    QVERIFY(queue.user().isEmpty());
}

QTEST_GUILESS_MAIN(TestPlayQueue)
#include "tst_playqueue.moc"
