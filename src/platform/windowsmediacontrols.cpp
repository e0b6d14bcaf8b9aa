/*
 * Attaches the system media transport controls to the native handle of a hidden QWindow, mirrors a
 * MediaSession onto them, and turns their button and seek events into MediaControls signals.
 * create returns an object only after attach succeeds, because update and the destructor use
 * m_controls directly. update stores the session in m_session; the seek handler and the
 * asynchronous thumbnail load both read it to tell which track an event belongs to. The system
 * raises its events on its own threads, so each handler posts its work back to this object's
 * thread before emitting. Timeline values are microseconds throughout.
 */
#include "windowsmediacontrols.h"

#include "core/logging.h"

#include <chrono>
#include <QMetaObject>

#include <systemmediatransportcontrolsinterop.h>
#include <winrt/Windows.Foundation.h>
#include <winrt/Windows.Storage.h>
#include <winrt/Windows.Storage.Streams.h>

using namespace winrt::Windows::Media;
using winrt::Windows::Storage::StorageFile;
using winrt::Windows::Storage::Streams::RandomAccessStreamReference;

namespace {

winrt::hstring toHString(const QString &text)
{
    // QString's UTF-16 buffer is reused as wchar_t, which is 16-bit on Windows; the length is
    // given in code units, so no terminator is needed.
    return winrt::hstring(reinterpret_cast<const wchar_t *>(text.utf16()), text.size());
}

} // namespace

std::unique_ptr<WindowsMediaControls> WindowsMediaControls::create()
{
    // The constructor is private, so the object is made with new rather than make_unique.
    std::unique_ptr<WindowsMediaControls> controls(new WindowsMediaControls);
    if (!controls->attach())
        return nullptr;
    return controls;
}

bool WindowsMediaControls::attach()
{
    try {
        // GetForWindow fills m_controls for the window's handle; a failing HRESULT is thrown by
        // check_hresult and caught below, making create return null.
        auto interop = winrt::get_activation_factory<SystemMediaTransportControls,
                                                     ISystemMediaTransportControlsInterop>();
        // winId creates the platform window if it does not exist yet, so the hidden window gets a
        // real handle here.
        const auto window = reinterpret_cast<HWND>(m_window.winId());
        winrt::check_hresult(interop->GetForWindow(
            window, winrt::guid_of<SystemMediaTransportControls>(), winrt::put_abi(m_controls)));
    } catch (const winrt::hresult_error &error) {
        qCInfo(lcPlatform) << "系统媒体控制不可用:"
                           << QString::fromWCharArray(error.message().c_str());
        return false;
    }
    m_controls.IsEnabled(true);
    m_controls.IsStopEnabled(true);
    // The system calls back on a thread of its own.
    m_buttonToken = m_controls.ButtonPressed(
        [this](const auto &, const SystemMediaTransportControlsButtonPressedEventArgs &args) {
            // The button is read on the system's thread and copied into the posted call; the emit
            // then happens on this object's thread.
            const SystemMediaTransportControlsButton button = args.Button();
            QMetaObject::invokeMethod(this, [this, button] {
                switch (button) {
                case SystemMediaTransportControlsButton::Play:
                    emit playRequested();
                    break;
                case SystemMediaTransportControlsButton::Pause:
                    emit pauseRequested();
                    break;
                case SystemMediaTransportControlsButton::Stop:
                    emit stopRequested();
                    break;
                case SystemMediaTransportControlsButton::Next:
                    emit nextRequested();
                    break;
                case SystemMediaTransportControlsButton::Previous:
                    emit previousRequested();
                    break;
                default:
                    break;
                }
            });
        });
    m_positionToken = m_controls.PlaybackPositionChangeRequested(
        [this](const auto &, const PlaybackPositionChangeRequestedEventArgs &args) {
            // The requested position is a TimeSpan in 100 ns ticks; duration_cast truncates it,
            // e.g. 15,000,005 ticks give 1,500,000 µs.
            const qint64 us = std::chrono::duration_cast<std::chrono::microseconds>(
                                  args.RequestedPlaybackPosition())
                                  .count();
            QMetaObject::invokeMethod(
                this, [this, us] { emit positionRequested(m_session.trackId, us); });
        });
    return true;
}

WindowsMediaControls::~WindowsMediaControls()
{
    if (!m_controls)
        return;
    // Both handlers capture this, so they are revoked by their tokens before the object is gone.
    m_controls.ButtonPressed(m_buttonToken);
    m_controls.PlaybackPositionChangeRequested(m_positionToken);
    m_controls.DisplayUpdater().ClearAll();
    m_controls.IsEnabled(false);
}

void WindowsMediaControls::update(const MediaSession &session)
{
    // Stored first, so the handlers, the thumbnail check and updateTimeline all see the new track.
    m_session = session;
    m_controls.IsPlayEnabled(session.canPlay);
    m_controls.IsPauseEnabled(session.canPause);
    m_controls.IsNextEnabled(session.canGoNext);
    m_controls.IsPreviousEnabled(session.canGoPrevious);
    switch (session.status) {
    case MediaSession::Status::Playing:
        m_controls.PlaybackStatus(MediaPlaybackStatus::Playing);
        break;
    case MediaSession::Status::Paused:
        m_controls.PlaybackStatus(MediaPlaybackStatus::Paused);
        break;
    case MediaSession::Status::Stopped:
        m_controls.PlaybackStatus(MediaPlaybackStatus::Stopped);
        break;
    }
    m_controls.PlaybackRate(session.rate);
    m_controls.ShuffleEnabled(session.shuffle);
    // Track maps to Track, Playlist to List, and any other loop mode to None.
    m_controls.AutoRepeatMode(
        session.loop == MediaSession::Loop::Track          ? MediaPlaybackAutoRepeatMode::Track
            : session.loop == MediaSession::Loop::Playlist ? MediaPlaybackAutoRepeatMode::List
                                                           : MediaPlaybackAutoRepeatMode::None);

    SystemMediaTransportControlsDisplayUpdater display = m_controls.DisplayUpdater();
    display.Type(MediaPlaybackType::Music);
    MusicDisplayProperties music = display.MusicProperties();
    music.Title(toHString(session.title));
    music.Artist(toHString(session.artists.join(QStringLiteral(" / "))));
    music.AlbumTitle(toHString(session.album));
    // The thumbnail is cleared and shown before the new art loads, so the previous track's picture
    // never sits beside the new title.
    display.Thumbnail(nullptr);
    display.Update();
    // Only local files are loaded; any other art URL leaves the thumbnail empty.
    if (session.artUrl.isLocalFile()) {
        const QString trackId = session.trackId;
        auto file = StorageFile::GetFileFromPathAsync(toHString(session.artUrl.toLocalFile()));
        // Completed fires on a system thread; the file is opened there and only the result is
        // posted back.
        file.Completed([this, trackId, display](const auto &operation, auto status) {
            if (status != winrt::Windows::Foundation::AsyncStatus::Completed)
                return;
            auto picture = RandomAccessStreamReference::CreateFromFile(operation.GetResults());
            QMetaObject::invokeMethod(this, [this, trackId, display, picture] {
                // If another update has changed the track while the file loaded, its picture is
                // dropped rather than shown against the wrong title.
                if (trackId != m_session.trackId)
                    return;
                display.Thumbnail(picture);
                display.Update();
            });
        });
    }
    updateTimeline(position());
}

void WindowsMediaControls::announceSeek(qint64 positionUs)
{
    // A seek moves only the position; the rest of the session stays as last updated.
    updateTimeline(positionUs);
}

void WindowsMediaControls::updateTimeline(qint64 positionUs)
{
    SystemMediaTransportControlsTimelineProperties timeline;
    const std::chrono::microseconds length(m_session.lengthUs);
    timeline.StartTime(std::chrono::microseconds(0));
    timeline.EndTime(length);
    timeline.MinSeekTime(std::chrono::microseconds(0));
    // With canSeek false the seek range shrinks to zero; a three-minute track otherwise gives
    // EndTime and MaxSeekTime of 180,000,000 µs.
    timeline.MaxSeekTime(m_session.canSeek ? length : std::chrono::microseconds(0));
    timeline.Position(std::chrono::microseconds(positionUs));
    m_controls.UpdateTimelineProperties(timeline);
}
