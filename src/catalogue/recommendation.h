#pragma once

#include <optional>
#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>
#include <QVariantList>

class HttpGetRequester;

// The home area's lists: top songs, six featured playlists and the tracks of
// the featured playlist opened last. Held in memory for the whole run.
class Recommendation : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(QVariantList topSongsQml READ topSongsQml NOTIFY topSongsChanged)
    Q_PROPERTY(QVariantList topPlaylistsQml READ topPlaylistsQml NOTIFY topPlaylistsChanged)
    Q_PROPERTY(QVariantList playlistTracksQml READ playlistTracksQml NOTIFY playlistTracksChanged)

public:
    static constexpr int requestTimeout = 10000;

    explicit Recommendation(QObject *parent = nullptr);

    QVariantList topSongsQml() const { return m_topSongs; }
    QVariantList topPlaylistsQml() const { return m_topPlaylists; }
    QVariantList playlistTracksQml() const { return m_playlistTracks; }

    Q_INVOKABLE void fetchTopSongs();
    Q_INVOKABLE void fetchTopPlaylists();
    Q_INVOKABLE void refreshTopPlaylists();
    Q_INVOKABLE void fetchPlaylistTracks(const QString &globalCollectionId);

    // The categories a refresh draws from, in order.
    static QStringList refreshCategories();

    // The lists of the three replies; nothing when the body is not a JSON object.
    static std::optional<QVariantList> topSongs(const QByteArray &body);
    static std::optional<QVariantList> topPlaylists(const QByteArray &body);
    static std::optional<QVariantList> playlistTracks(const QByteArray &body);

signals:
    void topSongsChanged();
    void topPlaylistsChanged();
    void playlistTracksChanged();

private slots:
    void onTopSongsData(const QByteArray &data);
    void onTopPlaylistsData(const QByteArray &data);
    void onPlaylistTracksData(const QByteArray &data);

private:
    HttpGetRequester *m_topSongsRequester;
    HttpGetRequester *m_playlistsRequester;
    HttpGetRequester *m_tracksRequester;
    QVariantList m_topSongs;
    QVariantList m_topPlaylists;
    QVariantList m_playlistTracks;
};
