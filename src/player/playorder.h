#pragma once

#include <QRandomGenerator>
#include <QStringList>

// Which song of the user's queue comes next in each play mode. Songs are
// followed by their hash, so that editing the queue keeps the shuffled order
// of the songs that stay. A shuffle round plays every song once before any
// song repeats; "previous" walks back through the songs actually played.
class PlayOrder
{
public:
    enum Mode { ListLoop = 0, RepeatOne = 1, Shuffle = 2, StopAfterList = 3 };
    static constexpr int modeCount = 4;
    // Songs remembered for "previous" in shuffle.
    static constexpr int historyLimit = 1000;

    explicit PlayOrder(quint32 seed = QRandomGenerator::global()->generate());

    Mode mode() const { return m_mode; }
    // A new shuffle round starts from the current row (-1 for none).
    void setMode(Mode mode, int current);

    // The queue as it now stands, hashes in queue order.
    void setQueue(const QStringList &hashes);
    // The song at row became current, whatever made it so.
    void songStarted(int row);

    // The row to play after current; -1 when playback stops there. automatic
    // tells that the current song ended by itself (repeat one and stop after
    // the list only act then).
    int next(int current, bool automatic);
    int previous(int current) const;

private:
    int rowOf(const QString &hash) const { return int(m_queue.indexOf(hash)); }
    // Every song but played (which counts as played in the new round), and
    // not notFirst first, so that no song plays twice in a row.
    void startRound(const QString &played, const QString &notFirst);

    Mode m_mode = ListLoop;
    QStringList m_queue;
    QRandomGenerator m_random;
    // Shuffle only: the songs still to come in this round, and the songs
    // played, m_cursor being the current one's place among them.
    QStringList m_round;
    QStringList m_history;
    int m_cursor = -1;
};
