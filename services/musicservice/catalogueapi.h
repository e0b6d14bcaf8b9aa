#pragma once

#include "catalogue.h"
#include "httpexchange.h"

#include <QJsonArray>
#include <QJsonObject>

namespace MusicService {

struct Paging;

// Answers the catalogue endpoints: hot keywords, suggestions, search, top
// songs and playlists, featured playlist tracks, song addresses and lyrics.
class CatalogueApi
{
public:
    explicit CatalogueApi(const Catalogue &catalogue)
        : m_catalogue(catalogue)
    {
    }

    // "http://127.0.0.1:PORT/api", used in every address the replies carry.
    void setBase(const QString &base) { m_base = base; }
    QString base() const { return m_base; }

    HttpReply hotSearch(const ApiRequest &request) const;
    HttpReply suggest(const ApiRequest &request) const;
    HttpReply search(const ApiRequest &request) const;
    HttpReply topSongs(const ApiRequest &request) const;
    HttpReply topPlaylists(const ApiRequest &request) const;
    HttpReply songUrl(const ApiRequest &request) const;
    HttpReply lyricSearch(const ApiRequest &request) const;
    HttpReply lyric(const ApiRequest &request) const;

    // A page of playlist tracks in the reply shape of "/playlist/track/all".
    HttpReply trackPage(const QList<int> &tracks, const Paging &paging) const;

    QString coverUrl(const CatalogueSong &song) const;
    QString playlistCoverUrl(const QString &globalId) const;
    QString streamUrl(const CatalogueSong &song) const;

private:
    QJsonObject searchItem(const CatalogueSong &song) const;
    QJsonObject topSongItem(const CatalogueSong &song, int rank) const;
    QJsonObject trackItem(const CatalogueSong &song) const;
    QJsonObject playlistItem(const CataloguePlaylist &playlist) const;

    const Catalogue &m_catalogue;
    QString m_base;
};

} // namespace MusicService
