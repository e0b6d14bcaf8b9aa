#pragma once

#include "accountstore.h"
#include "catalogueapi.h"
#include "httpexchange.h"
#include "userlibrary.h"

#include <functional>

namespace MusicService {

// Answers the account endpoints: SMS code, the two logins, token renewal,
// user detail, user playlists and playlist tracks.
class AccountApi
{
public:
    using Log = std::function<void(const QString &)>;

    AccountApi(AccountStore &store, const Catalogue &catalogue, const CatalogueApi &catalogueApi,
               Log log);

    HttpReply login(const ApiRequest &request);
    HttpReply sendCode(const ApiRequest &request);
    HttpReply loginByCode(const ApiRequest &request);
    HttpReply renewToken(const ApiRequest &request);
    HttpReply userDetail(const ApiRequest &request);
    HttpReply userPlaylists(const ApiRequest &request);
    // Featured playlists for everyone; the user's own with a valid token.
    HttpReply playlistTracks(const ApiRequest &request);

    QString avatarUrl(qint64 userid) const;

private:
    std::optional<Account> sessionAccount(const ApiRequest &request, HttpReply *refusal);
    HttpReply sessionReply(const Account &account, const Session &session) const;

    AccountStore &m_store;
    const Catalogue &m_catalogue;
    const CatalogueApi &m_catalogueApi;
    UserLibrary m_library;
    Log m_log;
};

} // namespace MusicService
