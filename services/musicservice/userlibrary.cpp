/*
 * Builds each user's playlists and profile from the user id alone, with no storage. playlists
 * seeds a PRNG from the id for the list sizes and asks the catalogue for songs with a seed made of
 * the id and the list number, so repeated calls give the same lists. playlist checks the owner
 * encoded in the id before generating anything, and profile seeds its own PRNG to fill the demo
 * fields.
 */
#include "userlibrary.h"

#include "demodata.h"
#include "prng.h"

#include <QRegularExpression>

namespace MusicService {

QList<UserPlaylist> UserLibrary::playlists(qint64 userid) const
{
    QStringList names { QStringLiteral("我喜欢"), QStringLiteral("默认收藏") };
    names += DemoData::userPlaylistNames();
    Prng rng(quint64(userid) * 31 + 7);
    QList<UserPlaylist> out;
    for (int n = 1; n <= names.size(); ++n) {
        UserPlaylist p;
        // For user 12345678 and list 3 the id is "collection_3_12345678_3_0", which ownerOf parses
        // back to 12345678.
        p.globalId = QStringLiteral("collection_3_%1_%2_0").arg(userid).arg(n);
        p.listId = n;
        p.name = names[n - 1];
        // The first two lists have fixed sizes, so the PRNG is drawn from only from the third list
        // on.
        const int count = n == 1 ? 36 : (n == 2 ? 8 : rng.range(3, 25));
        // Each list gets its own song seed, userid times 1000 plus the list number.
        p.tracks = m_catalogue.pickSongs(quint64(userid) * 1000 + quint64(n), count);
        out.append(p);
    }
    return out;
}

std::optional<UserPlaylist> UserLibrary::playlist(qint64 userid, const QString &globalId) const
{
    // Ids of other users, or ids that are not user playlist ids at all, are refused before the
    // lists are generated.
    if (ownerOf(globalId) != userid)
        return std::nullopt;
    for (const UserPlaylist &p : playlists(userid)) {
        if (p.globalId == globalId)
            return p;
    }
    return std::nullopt;
}

qint64 UserLibrary::ownerOf(const QString &globalId)
{
    // The owner part needs at least eight digits; anything else, or any other shape, gives 0.
    static const QRegularExpression pattern(QStringLiteral("^collection_3_(\\d{8,})_(\\d+)_0$"));
    const QRegularExpressionMatch m = pattern.match(globalId);
    return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}

QJsonObject UserLibrary::profile(const Account &account) const
{
    // A seed separate from the playlists; the fields draw from it in the order written, so
    // reordering them changes every profile.
    Prng rng(quint64(account.userid) * 131 + 5);
    // Entries hold "province|city"; an entry without a city leaves the city empty through
    // value(1).
    const QStringList place
        = DemoData::provinces()[rng.range(0, int(DemoData::provinces().size()) - 1)].split(
            QLatin1Char('|'));
    // The day stops at 28, so the date is valid in every month.
    const QString birthday = QStringLiteral("%1-%2-%3")
                                 .arg(rng.range(1985, 2005))
                                 .arg(rng.range(1, 12), 2, 10, QLatin1Char('0'))
                                 .arg(rng.range(1, 28), 2, 10, QLatin1Char('0'));
    return QJsonObject {
        { QStringLiteral("userid"), account.userid },
        { QStringLiteral("nickname"), account.nickname },
        { QStringLiteral("gender"), rng.range(0, 1) },
        { QStringLiteral("province"), place.value(0) },
        { QStringLiteral("city"), place.value(1) },
        { QStringLiteral("descri"),
          DemoData::signatures()[rng.range(0, int(DemoData::signatures().size()) - 1)] },
        { QStringLiteral("follows"), rng.range(0, 300) },
        { QStringLiteral("fans"), rng.range(0, 5000) },
        { QStringLiteral("friends"), rng.range(0, 120) },
        { QStringLiteral("birthday"), birthday },
        { QStringLiteral("occupation"),
          DemoData::occupations()[rng.range(0, int(DemoData::occupations().size()) - 1)] },
        { QStringLiteral("is_vip"), account.vip ? 1 : 0 },
        { QStringLiteral("vip_type"), account.vipType },
        { QStringLiteral("playlist_count"), int(playlists(account.userid).size()) },
    };
}

} // namespace MusicService
