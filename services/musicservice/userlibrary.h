#pragma once

#include "accountstore.h"
#include "catalogue.h"

#include <optional>
#include <QJsonObject>

namespace MusicService {

struct UserPlaylist
{
    QString globalId;
    int listId = 0;
    QString name;
    QList<int> tracks; // positions in Catalogue::songs()
};

// Each account's own playlists and profile, derived from its user id so they
// need no storage and stay the same across restarts.
class UserLibrary
{
public:
    explicit UserLibrary(const Catalogue &catalogue)
        : m_catalogue(catalogue)
    {
    }

    QList<UserPlaylist> playlists(qint64 userid) const;
    std::optional<UserPlaylist> playlist(qint64 userid, const QString &globalId) const;
    // The owner named in a user playlist id, or 0 when the id is not one.
    static qint64 ownerOf(const QString &globalId);

    // Profile fields of the user detail reply (without the address fields).
    QJsonObject profile(const Account &account) const;

private:
    const Catalogue &m_catalogue;
};

} // namespace MusicService
