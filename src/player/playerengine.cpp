/*
 * Wraps one lazily created QMediaPlayer and its QAudioOutput. Any getter may create them, and the
 * stored volume and rate are applied on creation. Each set* method first calls release(), which
 * interrupts a growing file, stops the player, clears its source and deletes the device this
 * object holds. Only then is a new source handed over. The player's signals are forwarded one to
 * one, so listeners can connect before the player exists.
 */
#include "playerengine.h"

#include "core/logging.h"
#include "growingfiledevice.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFile>
#include <QMediaDevices>

#include <memory>

namespace {
// Room for seek imprecision (VBR tables, frame alignment) on top of the
// estimated byte offset of a seek target.
constexpr qint64 seekMarginBytes = 64 * 1024;
} // namespace

PlayerEngine::PlayerEngine(QObject *parent)
    : QObject(parent)
{
}

QMediaPlayer *PlayerEngine::player() const
{
    // Creation happens inside const getters, which is why the pointers are mutable and
    // makePlayer() casts away const.
    return m_player ? m_player : makePlayer();
}

QAudioOutput *PlayerEngine::audioOutput() const
{
    // Called only for its side effect, so the output exists before it is returned.
    player();
    return m_output;
}

QMediaPlayer *PlayerEngine::makePlayer() const
{
    auto *self = const_cast<PlayerEngine *>(this);
    m_player = new QMediaPlayer(self);
    m_output = new QAudioOutput(self);
    m_player->setAudioOutput(m_output);
    // Volume and rate set before the player existed are kept in members and applied here.
    m_output->setVolume(m_volume);
    m_player->setPlaybackRate(m_rate);
    connect(m_player, &QMediaPlayer::positionChanged, self, &PlayerEngine::positionChanged);
    connect(m_player, &QMediaPlayer::durationChanged, self, &PlayerEngine::durationChanged);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, self, &PlayerEngine::mediaStatusChanged);
    connect(m_player, &QMediaPlayer::playbackStateChanged, self,
            &PlayerEngine::playbackStateChanged);
    connect(m_player, &QMediaPlayer::playbackRateChanged, self, &PlayerEngine::playbackRateChanged);
    connect(m_player, &QMediaPlayer::errorOccurred, self, &PlayerEngine::errorOccurred);
    return m_player;
}

PlayerEngine::~PlayerEngine()
{
    release();
}

void PlayerEngine::setLocalFile(const QString &path)
{
    // The previous source must be released before the new file is opened, so that only one device
    // is ever held in m_device.
    release();
    m_localPath = path;
    m_hasSource = true;
    auto *file = new QFile(path, this);
    // When the file cannot be opened, the player gets the URL instead and reports the failure
    // itself. m_device stays null, so isLocalFile() is false.
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        // The player reports the failure through its error signal.
        player()->setSource(QUrl::fromLocalFile(path));
        return;
    }
    m_device = file;
    player()->setSourceDevice(file, QUrl::fromLocalFile(path));
    // The rate is set again after every new source, so the stored rate also holds for this song.
    m_player->setPlaybackRate(m_rate);
}

void PlayerEngine::setRemote(const QUrl &url)
{
    release();
    // An invalid or empty URL still goes to the player, but hasSource() stays false.
    m_hasSource = url.isValid() && !url.isEmpty();
    player()->setSource(url);
    m_player->setPlaybackRate(m_rate);
}

void PlayerEngine::setGrowingFile(GrowingFileDevice *device)
{
    release();
    // Reparenting makes this engine the owner, so release() or the engine's destruction deletes
    // the device.
    device->setParent(this);
    m_device = device;
    m_growing = device;
    m_localPath = device->file()->finalPath();
    m_hasSource = true;
    player()->setSourceDevice(device, QUrl::fromLocalFile(m_localPath));
    m_player->setPlaybackRate(m_rate);
}

void PlayerEngine::release()
{
    // Interrupting first wakes any player thread waiting inside a read, so stop() does not wait
    // for the download.
    if (m_growing)
        m_growing->interrupt();
    if (m_player && (m_hasSource || m_device)) {
        m_player->stop();
        m_player->setSource(QUrl());
    }
    // The device is deleted only after the player has dropped it as its source.
    delete m_device;
    m_device = nullptr;
    m_growing = nullptr;
    m_localPath.clear();
    m_hasSource = false;
}

QString PlayerEngine::localFilePath() const
{
    if (!m_growing)
        return m_localPath;
    const auto file = m_growing->file();
    // Once the download is complete, the file is reported under its final path; until then, under
    // the path being written.
    return file->state() == GrowingFile::State::Complete ? file->finalPath() : file->path();
}

bool PlayerEngine::isPlaying() const
{
    return playbackState() == QMediaPlayer::PlayingState;
}

bool PlayerEngine::play()
{
    // The player is left as it is and false is returned, so callers can show the song as paused.
    if (!hasAudioOutput()) {
        qCWarning(lcPlayer) << "没有可用的音频输出设备，无法播放";
        return false;
    }
    // Without a song there is nothing to start.
    if (m_player)
        m_player->play();
    return true;
}

void PlayerEngine::pause()
{
    if (m_player)
        m_player->pause();
}

void PlayerEngine::seek(qint64 ms)
{
    if (m_player)
        m_player->setPosition(ms);
}

bool PlayerEngine::canSeekNow(qint64 ms) const
{
    // Only a download that is still growing can make a seek wait.
    if (!m_growing || m_growing->file()->state() != GrowingFile::State::Growing)
        return true;
    // A player thread already blocked at the written end would also hold up a seek.
    if (m_growing->isReaderWaiting())
        return false;
    const qint64 expected = m_growing->file()->expectedSize();
    const qint64 length = duration();
    if (expected <= 0 || length <= 0)
        return false;
    // The byte target assumes an even bitrate plus the margin, capped at the file size. For
    // example, 8,000,000 bytes over 240,000 ms, seeking to 120,000 ms, needs 4,065,536 bytes
    // written.
    const qint64 target = qMin(expected, ms * expected / length + seekMarginBytes);
    return m_growing->file()->written() >= target;
}

bool PlayerEngine::hasAudioOutput()
{
    // The device list is queried on every call, so a device plugged in later counts.
    return !QMediaDevices::audioOutputs().isEmpty();
}

void PlayerEngine::setVolume(float linear)
{
    m_volume = linear;
    if (m_output)
        m_output->setVolume(linear);
}

void PlayerEngine::setPlaybackRate(double rate)
{
    m_rate = rate;
    if (m_player)
        m_player->setPlaybackRate(rate);
}

void PlayerEngine::whenLoaded(std::function<void()> action)
{
    // The connection is kept in a shared_ptr so that the lambda, which holds a copy, can
    // disconnect itself after the first final status.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(
        this, &PlayerEngine::mediaStatusChanged, this,
        [connection, action = std::move(action)](QMediaPlayer::MediaStatus status) {
            // Statuses such as LoadingMedia or BufferedMedia leave the wait in place.
            if (status != QMediaPlayer::LoadedMedia && status != QMediaPlayer::InvalidMedia)
                return;
            // InvalidMedia disconnects without running the action, so a failed load drops it.
            QObject::disconnect(*connection);
            if (status == QMediaPlayer::LoadedMedia)
                action();
        });
}
