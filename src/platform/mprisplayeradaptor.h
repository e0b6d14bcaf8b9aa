/*
 * Declares the MPRIS player interface as Qt D-Bus properties, slots and a signal. Most getters
 * read one entry of the controls' property map by its D-Bus name, so the names given to value()
 * must match the keys MprisMediaControls builds; Position instead asks the controls' position
 * source at each read. Setters and slots turn bus requests into the controls' signals.
 */
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QVariantMap>

class MprisMediaControls;

// org.mpris.MediaPlayer2.Player: the song, the playback state and the
// requests to the player. The values come from the session the controls
// show; the requests go out as the controls' signals.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(QString LoopStatus READ loopStatus WRITE setLoopStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(bool Shuffle READ shuffle WRITE setShuffle)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ minimumRate)
    Q_PROPERTY(double MaximumRate READ maximumRate)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)

public:
    explicit MprisPlayerAdaptor(MprisMediaControls *controls);

    // Every getter but position() goes through value(), so a property reads as whatever update()
    // last stored, not the live player.
    QString playbackStatus() const { return value("PlaybackStatus").toString(); }
    QString loopStatus() const { return value("LoopStatus").toString(); }
    void setLoopStatus(const QString &status);
    double rate() const { return value("Rate").toDouble(); }
    void setRate(double rate);
    bool shuffle() const { return value("Shuffle").toBool(); }
    void setShuffle(bool shuffle);
    QVariantMap metadata() const { return value("Metadata").toMap(); }
    double volume() const { return value("Volume").toDouble(); }
    void setVolume(double volume);
    qlonglong position() const;
    double minimumRate() const { return value("MinimumRate").toDouble(); }
    double maximumRate() const { return value("MaximumRate").toDouble(); }
    bool canGoNext() const { return value("CanGoNext").toBool(); }
    bool canGoPrevious() const { return value("CanGoPrevious").toBool(); }
    bool canPlay() const { return value("CanPlay").toBool(); }
    bool canPause() const { return value("CanPause").toBool(); }
    bool canSeek() const { return value("CanSeek").toBool(); }
    // Always true, unlike the other Can properties, which follow the session.
    bool canControl() const { return true; }

public slots:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    void Seek(qlonglong Offset);
    // The track id arrives as an object path and goes on as its path string, so the owner can
    // compare it with the current song's id.
    void SetPosition(const QDBusObjectPath &TrackId, qlonglong Position);
    void OpenUri(const QString &Uri);

signals:
    // Emitted only by MprisMediaControls::announceSeek() while published.
    void Seeked(qlonglong Position);

private:
    QVariant value(const char *name) const;

    // The controls that create this adaptor and are its Qt parent, so the pointer stays valid for
    // the adaptor's lifetime.
    MprisMediaControls *m_controls;
};
