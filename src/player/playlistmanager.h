#pragma once

#include <QObject>

class PlaylistManager : public QObject
{
    Q_OBJECT

public:
    explicit PlaylistManager(QObject *parent = nullptr);

    void savePlaylistCache();
    Q_INVOKABLE void restoreLastPlayback();
};
