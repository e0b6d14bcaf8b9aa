// The bodies of the music service's replies, each read the way the program
// reads it: the first byte of an input picks the reader, the rest is the body.
#include "account/accountreplies.h"
#include "catalogue/recommendation.h"
#include "catalogue/searchreply.h"
#include "core/servicereply.h"
#include "fuzzsupport.h"
#include "lyrics/lyricfetcher.h"
#include "lyrics/lyricparser.h"
#include "player/songurlfetcher.h"
#include "updater/installersignature.h"
#include "updater/updateinfo.h"

#include <QJsonArray>
#include <QVariantMap>

namespace {

using Failure = ServiceReply::Failure;

// Only a reply that successfulObject accepts is read. The page must hold one item per entry of
// data.info, so no entry is dropped or added.
void searchPage(const QByteArray &body)
{
    const auto root = SearchReply::successfulObject(
        ServiceReply::parseObject(body, Failure::Errcode), "errcode:");
    if (!root)
        return;
    const SearchReply::Page page = SearchReply::page(*root);
    const QJsonArray info
        = root->value(QLatin1String("data")).toObject().value(QLatin1String("info")).toArray();
    FUZZ_CHECK(page.items.size() == info.size());
}

void hotKeywords(const QByteArray &body)
{
    // The same check with the "errorCode:" label. The keywords are only read; nothing about them
    // is checked.
    const auto root = SearchReply::successfulObject(
        ServiceReply::parseObject(body, Failure::Errcode), "errorCode:");
    if (root)
        SearchReply::hotKeywords(*root);
}

// The reader must give a list exactly when the body parses as an object under parseObject's
// default failure rule.
void catalogueList(std::optional<QVariantList> (*reader)(const QByteArray &),
                   const QByteArray &body)
{
    const std::optional<QVariantList> list = reader(body);
    FUZZ_CHECK(list.has_value() == ServiceReply::parseObject(body).isOk());
}

void login(const QByteArray &body)
{
    const ServiceReply result = ServiceReply::parseObject(body, Failure::Status);
    if (!result.isOk())
        return;
    const auto record
        = AccountReplies::login(result.object().value(QLatin1String("data")).toObject());
    if (!record)
        return;
    // A login record, once produced, must carry a token and a userid that reads as a positive
    // whole number.
    FUZZ_CHECK(!record->token.isEmpty());
    bool number = false;
    FUZZ_CHECK(record->userid.toLongLong(&number) > 0 && number);
}

void captcha(const QByteArray &body)
{
    const ServiceReply result = ServiceReply::parseObject(body, Failure::Status);
    // captcha answers every reply, failed ones included. The answer always has a message, and an
    // OK reply must count as sent.
    const AccountReplies::CaptchaAnswer answer = AccountReplies::captcha(result);
    FUZZ_CHECK(!answer.message.isEmpty());
    FUZZ_CHECK(!result.isOk() || answer.sent);
}

void accountData(const QByteArray &body)
{
    const ServiceReply result = ServiceReply::parseObject(body);
    // The map is discarded: only the conversion of an arbitrary object is exercised.
    if (result.isOk())
        result.object().toVariantMap();
}

void songAddress(const QByteArray &body)
{
    SongUrlFetcher::address(ServiceReply::parseObject(body));
}

void lyricSearch(const QByteArray &body)
{
    const ServiceReply result = ServiceReply::parseObject(body);
    if (result.isOk())
        LyricFetcher::firstCandidate(result.object());
}

void lyricContent(const QByteArray &body)
{
    const ServiceReply result = ServiceReply::parseObject(body);
    if (result.isOk())
        LyricParser::parseLines(LyricFetcher::content(result.object()));
}

void update(const QByteArray &body)
{
    const ServiceReply result = ServiceReply::parseObject(body);
    if (!result.isOk())
        return;
    const UpdateInfo info = UpdateInfo::fromReply(result.object());
    const QString current = QStringLiteral(MIRELO_VERSION);
    const int newer = compareVersions(info.latestVersion, current);
    const int older = compareVersions(current, info.latestVersion);
    // compareVersions must be antisymmetric: swapping the arguments flips the sign and keeps zero
    // as zero.
    FUZZ_CHECK((newer > 0) == (older < 0) && (newer == 0) == (older == 0));
    const QByteArray signature = InstallerSignature::decode(info.signature.toLatin1());
    // A decoded signature is either empty or exactly 64 bytes.
    FUZZ_CHECK(signature.isEmpty() || signature.size() == 64);
}

void signatureFile(const QByteArray &body)
{
    const QByteArray signature = InstallerSignature::decode(body);
    // The same rule for a body read as a signature file on its own.
    FUZZ_CHECK(signature.isEmpty() || signature.size() == 64);
}

void roomList(const QByteArray &body)
{
    const ServiceReply result = ServiceReply::parseArray(body);
    if (result.isOk())
        result.array().toVariantList();
}

using Reader = void (*)(const QByteArray &);
// The order is the selector: a reader's position is the first byte minus 'A', wrapping around. New
// readers go at the end so that existing inputs keep their readers.
const Reader readers[] = {
    searchPage, // 'A'
    hotKeywords,
    [](const QByteArray &body) { catalogueList(Recommendation::topSongs, body); },
    [](const QByteArray &body) { catalogueList(Recommendation::topPlaylists, body); },
    [](const QByteArray &body) { catalogueList(Recommendation::playlistTracks, body); },
    login, // 'F'
    captcha,
    accountData,
    songAddress, // 'I'
    lyricSearch,
    lyricContent,
    update, // 'L'
    signatureFile,
    roomList, // 'N'
};
// Fourteen readers, so the selector works modulo 14.
constexpr size_t readerCount = sizeof readers / sizeof readers[0];

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::start("fuzz_replies");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // An empty input has no selector byte; everything after the first byte is the body.
    if (size == 0)
        return 0;
    // 'A' (65) picks the first reader.
    const size_t reader = (data[0] + readerCount - 65 % readerCount) % readerCount;
    readers[reader](FuzzSupport::bytes(data + 1, size - 1));
    return 0;
}
