#pragma once

#include <QList>
#include <QtGlobal>

// How far the room server's clock is ahead of this machine's, from heartbeat
// round trips: the answer left the server about half a round trip before it
// arrived. Of the last eight trips the shortest one is trusted, as the one
// least delayed by queues on the way.
class ClockOffset
{
public:
    static constexpr int sampleCount = 8;

    // A heartbeat sent at sentMs and answered at receivedMs (this machine's
    // clock) by a server whose clock read serverMs when it answered.
    void addSample(qint64 sentMs, qint64 receivedMs, qint64 serverMs);
    void clear() { m_samples.clear(); }

    bool isKnown() const { return !m_samples.isEmpty(); }
    // The server's clock minus this machine's; 0 while unknown.
    qint64 offsetMs() const;
    // Round trip of the sample the offset comes from; -1 while unknown.
    qint64 roundTripMs() const;

private:
    struct Sample
    {
        qint64 roundTripMs;
        qint64 offsetMs;
    };
    const Sample *best() const;

    QList<Sample> m_samples;
};
