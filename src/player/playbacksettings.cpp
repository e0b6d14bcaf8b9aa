/*
 * Holds the playback settings and persists them as a JSON object in the cache folder. Every setter
 * ignores values that change nothing, emits its own signal and calls changed(). changed() restarts
 * a single-shot 500 ms timer, so a burst of changes ends in one save(). The constructor loads the
 * file; the destructor saves only if a save is still pending.
 */
#include "playbacksettings.h"

#include "core/jsonfile.h"
#include "core/logging.h"
#include "platform/cachedirectory.h"

#include <QAudio>
#include <QJsonObject>

#include <algorithm>

namespace {
constexpr int saveDelayMs = 500;
const QLatin1String volumeKey("volume");
const QLatin1String mutedKey("muted");
const QLatin1String speedKey("speed");
const QLatin1String playModeKey("playMode");

bool sameSpeed(double a, double b)
{
    return qAbs(a - b) < 0.001;
}
} // namespace

PlaybackSettings::PlaybackSettings(QObject *parent)
    : QObject(parent)
{
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(saveDelayMs);
    connect(&m_saveTimer, &QTimer::timeout, this, &PlaybackSettings::save);
    load();
}

// A change made less than 500 ms before destruction would otherwise never be written.
PlaybackSettings::~PlaybackSettings()
{
    if (m_saveTimer.isActive())
        save();
}

QString PlaybackSettings::filePath()
{
    return CacheDirectory::filePath(QStringLiteral("player_settings.json"));
}

QList<double> PlaybackSettings::speeds()
{
    return { 0.5, 0.75, 1.0, 1.25, 1.5, 2.0 };
}

float PlaybackSettings::linearVolume() const
{
    if (m_muted)
        return 0.0f;
    // The 0 to 100 slider value is read as a logarithmic volume and converted to the linear factor
    // the audio output expects.
    return QAudio::convertVolume(static_cast<float>(m_volume) / 100.0f,
                                 QAudio::LogarithmicVolumeScale, QAudio::LinearVolumeScale);
}

void PlaybackSettings::setVolume(int volume)
{
    // The value is clamped before the comparison, so setVolume(150) at volume 100 changes nothing
    // and emits nothing.
    volume = qBound(0, volume, 100);
    if (volume == m_volume)
        return;
    m_volume = volume;
    emit volumeChanged();
    changed();
}

void PlaybackSettings::setMuted(bool muted)
{
    if (muted == m_muted)
        return;
    m_muted = muted;
    emit mutedChanged();
    changed();
}

bool PlaybackSettings::setSpeed(double speed)
{
    const QList<double> offered = speeds();
    // Only the six offered speeds are accepted. A value within 0.001 of one of them matches it.
    const bool known = std::any_of(offered.cbegin(), offered.cend(),
                                   [speed](double entry) { return sameSpeed(entry, speed); });
    if (!known)
        return false;
    // Setting a speed equal to the current one still returns true, but emits nothing and schedules
    // no save.
    if (!sameSpeed(speed, m_speed)) {
        m_speed = speed;
        emit speedChanged();
        changed();
    }
    return true;
}

void PlaybackSettings::setPlayMode(PlayOrder::Mode mode)
{
    if (mode == m_playMode)
        return;
    m_playMode = mode;
    emit playModeChanged();
    changed();
}

void PlaybackSettings::changed()
{
    // Restarting the running timer moves the save 500 ms past the latest change.
    m_saveTimer.start();
}

void PlaybackSettings::load()
{
    const QJsonObject object = JsonFile::read(filePath());
    // A missing or non-numeric volume keeps defaultVolume. A stored value is clamped like
    // setVolume does.
    if (object.value(volumeKey).isDouble())
        m_volume = qBound(0, object.value(volumeKey).toInt(), 100);
    m_muted = object.value(mutedKey).toBool(false);
    // A value near an offered speed stands for that speed, never for itself.
    const double speed = object.value(speedKey).toDouble(1.0);
    // The matching offered value is stored, not the value read. A speed matching none, such as
    // 3.0, keeps 1.0.
    const QList<double> offered = speeds();
    const auto match = std::find_if(offered.cbegin(), offered.cend(),
                                    [speed](double entry) { return sameSpeed(entry, speed); });
    if (match != offered.cend())
        m_speed = *match;
    const int mode = object.value(playModeKey).toInt(PlayOrder::ListLoop);
    // A stored mode outside the enum's range keeps ListLoop.
    if (mode >= 0 && mode < PlayOrder::modeCount)
        m_playMode = static_cast<PlayOrder::Mode>(mode);
}

void PlaybackSettings::save()
{
    // Stopped first, so that a save triggered by the timer leaves nothing for the destructor to
    // repeat.
    m_saveTimer.stop();
    const QJsonObject object { { volumeKey, m_volume },
                               { mutedKey, m_muted },
                               { speedKey, m_speed },
                               { playModeKey, int(m_playMode) } };
    // A failed write only logs; the values stay in memory and the next change tries again.
    if (!JsonFile::write(filePath(), object))
        qCWarning(lcPlayer) << "无法保存播放设置到:" << filePath();
}
