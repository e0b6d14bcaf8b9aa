/*
 * Keeps a PNG copy of the current song's cover for readers that take files. It follows the
 * player's song changes, reuses a saved copy, loads resource or local pictures directly, and
 * otherwise downloads the picture. Each path ends in settle(), which records the file or an empty
 * path and emits settled(). A newer song aborts the pending download, so only the current song's
 * reply is ever stored.
 */
#include "nowplayingcover.h"

#include "core/logging.h"
#include "core/picturedownloadlimit.h"
#include "core/servicereply.h"
#include "platform/cachedirectory.h"
#include "player/audiocache.h"
#include "player/playlistmanager.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

NowPlayingCover::NowPlayingCover(PlaylistManager *player, QObject *parent)
    : QObject(parent)
    , m_player(player)
{
    // Re-reads hash and cover together, because the signal carries neither.
    connect(player, &PlaylistManager::currentSongChanged, this,
            [this] { follow(m_player->currentSonghash(), m_player->union_cover()); });
    follow(player->currentSonghash(), player->union_cover());
}

QString NowPlayingCover::folder()
{
    return CacheDirectory::filePath(QStringLiteral("covers"));
}

void NowPlayingCover::follow(const QString &songhash, const QString &address)
{
    // The same song and cover again changes nothing, and a copy being made is not restarted.
    if (songhash == m_songhash && address == m_address)
        return;
    m_songhash = songhash;
    m_address = address;
    m_filePath.clear();
    m_settled = false;
    if (QNetworkReply *old = m_pending) {
        // Cleared first: abort() reports the end at once.
        m_pending = nullptr;
        old->abort();
    }
    // Hashes that fail isSafeHash are never used in a file name, so the song settles with no
    // cover.
    if (songhash.isEmpty() || address.isEmpty() || !AudioCache::isSafeHash(songhash)) {
        settle(QString());
        return;
    }
    const QString path = folder() + QLatin1Char('/') + songhash + QStringLiteral(".png");
    // A copy saved earlier is used as it is, without loading or downloading again.
    if (QFileInfo::exists(path)) {
        settle(path);
        return;
    }
    if (address.startsWith(QLatin1String("qrc:/"))) {
        // mid(3) drops "qrc", so "qrc:/img/a.png" becomes the resource path ":/img/a.png".
        store(QImage(address.mid(3)));
        return;
    }
    if (!address.startsWith(QLatin1String("http://"))
        && !address.startsWith(QLatin1String("https://"))) {
        store(QImage(address));
        return;
    }
    QNetworkRequest request { QUrl(address) };
    // A stalled transfer fails after 10 seconds, which settles with no cover.
    request.setTransferTimeout(transferTimeoutMs);
    QNetworkReply *reply = m_network.get(request);
    PictureDownloadLimit::watch(reply);
    m_pending = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        // An aborted older reply still finishes. It no longer matches m_pending, so it never
        // overwrites the newer song's state.
        if (reply != m_pending)
            return;
        m_pending = nullptr;
        const ServiceReply answer = ServiceReply::readData(reply);
        if (!answer.isOk()) {
            qCDebug(lcApp) << "封面下载失败:" << answer.errorText();
            settle(QString());
            return;
        }
        store(QImage::fromData(answer.data()));
    });
}

void NowPlayingCover::store(const QImage &image)
{
    if (image.isNull()) {
        qCDebug(lcApp) << "封面无法解码:" << m_address;
        settle(QString());
        return;
    }
    // Only larger pictures shrink, keeping proportions, so 1024x768 becomes 512x384.
    const QImage picture = image.width() > largestSide || image.height() > largestSide
        ? image.scaled(largestSide, largestSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        : image;
    const QString path = folder() + QLatin1Char('/') + m_songhash + QStringLiteral(".png");
    QDir().mkpath(folder());
    // QSaveFile writes to a temporary file and renames it on commit, so a reader never sees a
    // half-written PNG.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG") || !file.commit()) {
        qCWarning(lcApp) << "无法保存封面副本:" << path << file.errorString();
        settle(QString());
        return;
    }
    // Runs after the new file is written, so the new copy is the newest and is always among those
    // kept.
    prune();
    settle(path);
}

void NowPlayingCover::settle(const QString &filePath)
{
    m_filePath = filePath;
    m_settled = true;
    emit settled();
}

void NowPlayingCover::prune() const
{
    const QFileInfoList copies
        = QDir(folder()).entryInfoList({ QStringLiteral("*.png") }, QDir::Files, QDir::Time);
    // The list is sorted newest first by modification time, so all but the three newest are
    // deleted.
    for (qsizetype i = keptCopies; i < copies.size(); ++i)
        QFile::remove(copies.at(i).filePath());
}
