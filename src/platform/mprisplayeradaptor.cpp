/*
 * Carries MPRIS player calls from the bus to the controls: property reads look up the controls'
 * last property map, while writes and method calls only emit the matching request signals, leaving
 * the decision to the player's owner.
 */
#include "mprisplayeradaptor.h"

#include "mprismediacontrols.h"

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisMediaControls *controls)
    : QDBusAbstractAdaptor(controls)
    , m_controls(controls)
{
}

// A name missing from the map gives an invalid QVariant, which the header's getters turn into
// empty, zero or false.
QVariant MprisPlayerAdaptor::value(const char *name) const
{
    return m_controls->playerProperties().value(QLatin1String(name));
}

void MprisPlayerAdaptor::setLoopStatus(const QString &status)
{
    // Any string other than the three MPRIS names is ignored and emits nothing.
    if (status == QLatin1String("None"))
        emit m_controls->loopRequested(MediaSession::Loop::None);
    else if (status == QLatin1String("Track"))
        emit m_controls->loopRequested(MediaSession::Loop::Track);
    else if (status == QLatin1String("Playlist"))
        emit m_controls->loopRequested(MediaSession::Loop::Playlist);
}

void MprisPlayerAdaptor::setRate(double rate)
{
    emit m_controls->rateRequested(rate);
}

void MprisPlayerAdaptor::setShuffle(bool shuffle)
{
    emit m_controls->shuffleRequested(shuffle);
}

void MprisPlayerAdaptor::setVolume(double volume)
{
    // Only volume is clamped here: 1.7 becomes 1.0, -0.2 becomes 0.0; a rate outside MinimumRate
    // and MaximumRate is passed on unchanged.
    emit m_controls->volumeRequested(qBound(0.0, volume, 1.0));
}

qlonglong MprisPlayerAdaptor::position() const
{
    return m_controls->position();
}

void MprisPlayerAdaptor::Next()
{
    emit m_controls->nextRequested();
}

void MprisPlayerAdaptor::Previous()
{
    emit m_controls->previousRequested();
}

void MprisPlayerAdaptor::Pause()
{
    emit m_controls->pauseRequested();
}

void MprisPlayerAdaptor::PlayPause()
{
    emit m_controls->playPauseRequested();
}

void MprisPlayerAdaptor::Stop()
{
    emit m_controls->stopRequested();
}

void MprisPlayerAdaptor::Play()
{
    emit m_controls->playRequested();
}

void MprisPlayerAdaptor::Seek(qlonglong Offset)
{
    emit m_controls->seekRequested(Offset);
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath &TrackId, qlonglong Position)
{
    emit m_controls->positionRequested(TrackId.path(), Position);
}

void MprisPlayerAdaptor::OpenUri(const QString &Uri)
{
    Q_UNUSED(Uri)
}
