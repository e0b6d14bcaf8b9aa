#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>

class PlaylistManager;
class QImage;
class QNetworkReply;

// A local copy of the current song's cover, for the desktop's media controls
// and notifications, which read files only. Copies are PNG files named by the
// song's hash in the "covers" folder of the cache, at most 512 pixels a side;
// only the newest few are kept.
class NowPlayingCover : public QObject
{
    Q_OBJECT

public:
    static constexpr int largestSide = 512;
    static constexpr int keptCopies = 3;
    static constexpr int transferTimeoutMs = 10000;

    explicit NowPlayingCover(PlaylistManager *player, QObject *parent = nullptr);

    static QString folder();

    // The song the copy is for: the current one.
    QString songhash() const { return m_songhash; }
    // Empty while the copy is being made, and when the song has no cover
    // that could be read.
    QString filePath() const { return m_filePath; }
    bool isSettled() const { return m_settled; }

signals:
    // The copy for songhash() is ready, or cannot be made.
    void settled();

private:
    void follow(const QString &songhash, const QString &address);
    void store(const QImage &image);
    void settle(const QString &filePath);
    void prune() const;

    PlaylistManager *m_player;
    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_pending;
    QString m_songhash;
    QString m_address;
    QString m_filePath;
    bool m_settled = false;
};
