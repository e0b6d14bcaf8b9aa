#pragma once

#include <QString>
#include <QUrl>

class QQuickWindow;
class ScreenshotRunner;

// Pictures of the player in both themes: the desktop lyrics with nothing
// playing, then a song playing with its lyric line half sung and its download
// about half done (the music service sends it slowly) on the player bar, the
// queue, recently-played and liked-songs pages (a few songs liked), the
// now-playing page and both forms of the desktop lyrics; then the volume,
// speed and sleep-timer popups, the list of keys and the mini player.
class PlayerShots
{
public:
    PlayerShots(ScreenshotRunner &runner, QQuickWindow *lyricsWindow);
    // Returns the number of pictures that could not be taken.
    int run();

private:
    int shootWindow(QQuickWindow *window, const QString &name, const QString &theme);
    int shootControls(const QString &theme);
    bool startSlowSong();
    bool waitForHalfSungLine(int timeoutMs);
    QByteArray request(const QByteArray &verb, const QUrl &url, qint64 *contentLength = nullptr);

    ScreenshotRunner &m_runner;
    QQuickWindow *m_lyricsWindow;
    QString m_serviceBase;
};
