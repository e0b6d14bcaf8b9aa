#include "clockoffset.h"

void ClockOffset::addSample(qint64 sentMs, qint64 receivedMs, qint64 serverMs)
{
    // A clock set back between sending and receiving, or no server time.
    if (receivedMs < sentMs || serverMs <= 0)
        return;
    const qint64 roundTrip = receivedMs - sentMs;
    m_samples.append({ roundTrip, serverMs - (sentMs + roundTrip / 2) });
    if (m_samples.size() > sampleCount)
        m_samples.removeFirst();
}

const ClockOffset::Sample *ClockOffset::best() const
{
    const Sample *shortest = nullptr;
    for (const Sample &sample : m_samples) {
        // The later of equal trips: the clocks may have drifted since.
        if (!shortest || sample.roundTripMs <= shortest->roundTripMs)
            shortest = &sample;
    }
    return shortest;
}

qint64 ClockOffset::offsetMs() const
{
    const Sample *sample = best();
    return sample ? sample->offsetMs : 0;
}

qint64 ClockOffset::roundTripMs() const
{
    const Sample *sample = best();
    return sample ? sample->roundTripMs : -1;
}
