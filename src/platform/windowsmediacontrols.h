#pragma once

#include "mediacontrols.h"

#include <memory>
#include <QWindow>

#include <winrt/Windows.Media.h>

// The media controls of Windows: the system media transport controls (media
// keys, the volume flyout, the lock screen), attached to a hidden window of
// their own. Built on Windows only.
class WindowsMediaControls : public MediaControls
{
    Q_OBJECT

public:
    // Null, logged, where the system offers no controls.
    static std::unique_ptr<WindowsMediaControls> create();
    ~WindowsMediaControls() override;

    void update(const MediaSession &session) override;
    void announceSeek(qint64 positionUs) override;

private:
    WindowsMediaControls() = default;
    bool attach();
    void updateTimeline(qint64 positionUs);

    QWindow m_window;
    winrt::Windows::Media::SystemMediaTransportControls m_controls { nullptr };
    winrt::event_token m_buttonToken;
    winrt::event_token m_positionToken;
    MediaSession m_session;
};
