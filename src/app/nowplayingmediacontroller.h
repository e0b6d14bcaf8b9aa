#pragma once

#include <QObject>

// Placeholder owner for system media-session integration; it has no behaviour
// of its own yet and is not published to the UI.
class NowPlayingMediaController : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
};
