/*
 * Drives PlayOrder through its public calls to check how it picks the next and previous row of a
 * queue in each mode. Each test builds a queue of hashes with queueOf, sets it and a mode, and
 * then reports each song it plays back through songStarted, as the player would. playOn repeats
 * next followed by songStarted to act out songs ending one after another. The shuffle tests use a
 * fixed seed so a run repeats, and they check rounds, the history behind previous, edits to the
 * queue, and songs picked by hand.
 */
#include "player/playorder.h"

#include <QSet>
#include <QtTest>

namespace {

// Builds size distinct hashes "h0", "h1" and so on; a size of 0 gives an empty list, which the
// empty-queue row relies on.
QStringList queueOf(int size)
{
    QStringList hashes;
    for (int i = 0; i < size; ++i)
        hashes << QStringLiteral("h%1").arg(i);
    return hashes;
}

// Plays count songs one after the other as if each had ended by itself,
// starting from current; returns their hashes.
QStringList playOn(PlayOrder &order, const QStringList &queue, int &current, int count)
{
    QStringList played;
    for (int i = 0; i < count; ++i) {
        // next is given true, as for a song that ended by itself; a negative row means nothing
        // follows, and the loop then stops early, so played can hold fewer than count hashes.
        current = order.next(current, true);
        if (current < 0)
            break;
        // The row is reported as started after each step so the order counts it as played, as the
        // player does when playback begins.
        order.songStarted(current);
        played << queue.at(current);
    }
    return played;
}

// Two orders built with the same queue, start row and seed play the same sequence; the edit test
// relies on this to keep an untouched copy for reference.
PlayOrder shuffled(const QStringList &queue, int current, quint32 seed = 7)
{
    PlayOrder order(seed);
    order.setQueue(queue);
    // The mode is set with the current row and that row is then reported as started, so the first
    // round already counts the playing song.
    order.setMode(PlayOrder::Shuffle, current);
    order.songStarted(current);
    return order;
}

} // namespace

class TestPlayOrder : public QObject
{
    Q_OBJECT

private slots:
    void nextAndPrevious_data();
    void nextAndPrevious();
    void shuffleRoundsPlayEverySongOnce_data();
    void shuffleRoundsPlayEverySongOnce();
    void editingKeepsTheShuffledOrder_data();
    void editingKeepsTheShuffledOrder();
    void previousWalksBackThroughPlayedSongs();
    void chosenSongLeavesTheRound();
};

void TestPlayOrder::nextAndPrevious_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<int>("next");
    QTest::addColumn<int>("previous");

    // Each row gives the mode, queue size, current row, whether the song ended by itself, and then
    // the expected next and previous rows; in ListLoop, row 2 of 3 wraps to 0 and row 0 goes back
    // to 2.
    QTest::addRow("loop: middle") << int(PlayOrder::ListLoop) << 3 << 1 << true << 2 << 0;
    QTest::addRow("loop: last wraps") << int(PlayOrder::ListLoop) << 3 << 2 << true << 0 << 1;
    QTest::addRow("loop: first goes back to last")
        << int(PlayOrder::ListLoop) << 3 << 0 << false << 1 << 2;
    // A current row of -1 means nothing is playing: next starts at row 0 and previous at the last
    // row, 2.
    QTest::addRow("loop: no current song")
        << int(PlayOrder::ListLoop) << 3 << -1 << false << 0 << 2;
    // An empty queue gives -1 in both directions.
    QTest::addRow("loop: empty queue") << int(PlayOrder::ListLoop) << 0 << -1 << true << -1 << -1;
    // RepeatOne replays row 1 only when the song ends by itself; pressing next moves on to row 2.
    QTest::addRow("repeat one: song ends") << int(PlayOrder::RepeatOne) << 3 << 1 << true << 1 << 0;
    QTest::addRow("repeat one: next pressed")
        << int(PlayOrder::RepeatOne) << 3 << 1 << false << 2 << 0;
    QTest::addRow("repeat one: last ends") << int(PlayOrder::RepeatOne) << 3 << 2 << true << 2 << 1;
    QTest::addRow("stop after list: middle ends")
        << int(PlayOrder::StopAfterList) << 3 << 0 << true << 1 << 2;
    // In StopAfterList only the automatic end of the last song gives -1; pressing next on the last
    // row wraps to 0.
    QTest::addRow("stop after list: last ends")
        << int(PlayOrder::StopAfterList) << 3 << 2 << true << -1 << 1;
    QTest::addRow("stop after list: next pressed on last")
        << int(PlayOrder::StopAfterList) << 3 << 2 << false << 0 << 1;
    QTest::addRow("shuffle: single song") << int(PlayOrder::Shuffle) << 1 << 0 << true << 0 << 0;
}

void TestPlayOrder::nextAndPrevious()
{
    QFETCH(int, mode);
    QFETCH(int, size);
    QFETCH(int, current);
    QFETCH(bool, automatic);
    QFETCH(int, next);
    QFETCH(int, previous);

    // previous is asked before next, on an order that has never been told a song started.
    PlayOrder order(1);
    order.setQueue(queueOf(size));
    order.setMode(static_cast<PlayOrder::Mode>(mode), current);
    QCOMPARE(order.previous(current), previous);
    QCOMPARE(order.next(current, automatic), next);
}

void TestPlayOrder::shuffleRoundsPlayEverySongOnce_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<quint32>("seed");
    QTest::addRow("two songs") << 2 << 1u;
    QTest::addRow("seven songs") << 7 << 2u;
    QTest::addRow("thirty songs") << 30 << 3u;
    QTest::addRow("thirty songs, other seed") << 30 << 4u;
}

void TestPlayOrder::shuffleRoundsPlayEverySongOnce()
{
    QFETCH(int, size);
    QFETCH(quint32, seed);
    const QStringList queue = queueOf(size);
    int current = 0;
    PlayOrder order = shuffled(queue, current, seed);

    // The first round began with the song that was playing.
    const QStringList played
        = QStringList { queue.at(0) } + playOn(order, queue, current, 3 * size - 1);
    QCOMPARE(played.size(), 3 * size);
    QStringList firstRounds;
    for (int round = 0; round < 3; ++round) {
        // Each slice of size songs must hold size distinct hashes, so every song plays once in
        // each round.
        const QStringList songs = played.mid(round * size, size);
        QCOMPARE(QSet<QString>(songs.cbegin(), songs.cend()).size(), size);
        firstRounds << songs.first();
    }
    // No song may follow itself, including across the border between two rounds.
    for (int i = 1; i < played.size(); ++i)
        QVERIFY2(played.at(i) != played.at(i - 1), qPrintable(played.join(' ')));
    // With two songs, round 2 cannot open with the last song of round 1, so it must repeat h0 h1
    // exactly; only queues larger than 7 are checked for rounds that differ.
    if (size > 7) {
        // Rounds are not the same order again and again.
        QVERIFY(played.mid(size, size) != played.mid(2 * size, size));
    }
}

void TestPlayOrder::editingKeepsTheShuffledOrder_data()
{
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("removed");
    QTest::addRow("songs added") << QStringList { "new1", "new2" } << QStringList();
    QTest::addRow("songs removed") << QStringList() << QStringList { "h3", "h8" };
    QTest::addRow("added and removed") << QStringList { "new1" } << QStringList { "h5" };
}

void TestPlayOrder::editingKeepsTheShuffledOrder()
{
    QFETCH(QStringList, added);
    QFETCH(QStringList, removed);
    const QStringList queue = queueOf(12);
    int currentA = 0;
    int currentB = 0;
    // Both orders start alike and play the same first three songs; only the second one is then
    // edited.
    PlayOrder untouched = shuffled(queue, 0);
    PlayOrder edited = shuffled(queue, 0);
    const QStringList before = playOn(untouched, queue, currentA, 3);
    QCOMPARE(playOn(edited, queue, currentB, 3), before);

    // Rows move; the current song is followed by its hash.
    const QString playing = queue.at(currentB);
    QStringList changed = queue;
    // The playing song is never removed, so its hash can still be found in the edited queue.
    for (const QString &hash : removed) {
        if (hash != playing)
            changed.removeAll(hash);
    }
    changed += added;
    edited.setQueue(changed);
    // Removing and appending shift rows, so the current row is looked up again by hash.
    currentB = int(changed.indexOf(playing));

    // The rest of the round: 12 songs, 4 of them played.
    const QStringList rest = playOn(untouched, queue, currentA, 8);
    QStringList expected = rest;
    // Removed songs cannot play, so they are taken out of the reference order.
    for (const QString &hash : removed)
        expected.removeAll(hash);
    const QStringList restEdited
        = playOn(edited, changed, currentB, int(expected.size() + added.size()));
    QStringList withoutAdded = restEdited;
    // Each added song plays exactly once; without them, the old songs must keep the reference
    // order, so the edit does not reshuffle.
    for (const QString &hash : added) {
        QCOMPARE(restEdited.count(hash), 1);
        withoutAdded.removeAll(hash);
    }
    QCOMPARE(withoutAdded, expected);
}

void TestPlayOrder::previousWalksBackThroughPlayedSongs()
{
    const QStringList queue = queueOf(10);
    int current = 4;
    PlayOrder order = shuffled(queue, current);
    // played holds the starting song h4 followed by four more.
    const QStringList played = QStringList { queue.at(4) } + playOn(order, queue, current, 4);

    // Four steps back must retrace played in reverse, from index 3 down to 0, with each song
    // reported as started as a user's previous would start it.
    for (int i = 3; i >= 0; --i) {
        current = order.previous(current);
        order.songStarted(current);
        QCOMPARE(queue.at(current), played.at(i));
    }
    // Nothing played before the first song: it starts again.
    QCOMPARE(order.previous(current), current);
    // Forward again through the same songs, then on into the round.
    const QStringList again = playOn(order, queue, current, 6);
    // Of the six forward steps, the first four replay the history and the last two must be new to
    // the round.
    QCOMPARE(again.mid(0, 4), played.mid(1));
    QCOMPARE(QSet<QString>(played.cbegin(), played.cend())
                 .intersect(QSet<QString>(again.cbegin() + 4, again.cend()))
                 .size(),
             0);
}

void TestPlayOrder::chosenSongLeavesTheRound()
{
    const QStringList queue = queueOf(6);
    int current = 0;
    PlayOrder order = shuffled(queue, current);
    const QStringList played = QStringList { queue.at(0) } + playOn(order, queue, current, 2);
    // The row of the third song played, which previous must lead back to.
    const int playedBefore = current;
    // The user picks a song not played yet from the list: it counts as
    // played in this round, and "previous" leads back to where the user was.
    int chosen = 0;
    // Picks the lowest row whose song has not played; with 6 songs and 3 played one always exists.
    while (played.contains(queue.at(chosen)))
        ++chosen;
    order.songStarted(chosen);
    QCOMPARE(order.previous(chosen), playedBefore);
    current = chosen;
    // The two songs left of the round.
    const QStringList rest = playOn(order, queue, current, 2);
    QCOMPARE(rest.size(), 2);
    for (const QString &hash : played + QStringList { queue.at(chosen) })
        QVERIFY(!rest.contains(hash));
}

QTEST_GUILESS_MAIN(TestPlayOrder)
#include "tst_playorder.moc"
