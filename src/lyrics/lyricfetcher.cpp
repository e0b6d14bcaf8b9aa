/*
 * Fetches a song's lyric with two chained GET requests on the shared network manager.
 * fetchLyricInfo asks /search/lyric by hash, takes the first candidate's id and accesskey, and
 * hands the same callback to fetchLyricContent. fetchLyricContent asks /lyric for the KRC text and
 * passes it on. Each reply is deleted later in its own finished handler. Every failure ends with
 * the callback receiving an empty string, except a search with no candidate, which ends without
 * any call.
 */
#include "lyricfetcher.h"

#include "core/logging.h"
#include "core/servicereply.h"
#include "core/servicerequest.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

LyricFetcher::LyricFetcher(QNetworkAccessManager *network, QObject *parent)
    : QObject(parent)
    , m_network(network)
{
}

void LyricFetcher::fetchLyricInfo(const QString &songhash, LyricCallback callback)
{
    QNetworkReply *reply = m_network->get(ServiceRequest::get(
        QStringLiteral("/search/lyric"), { { QStringLiteral("hash"), songhash } }));
    // Using this fetcher as the connection context drops the handler if the fetcher is destroyed
    // before the reply finishes, so the callback never runs after that point.
    connect(reply, &QNetworkReply::finished, this, [this, reply, callback = std::move(callback)] {
        reply->deleteLater();
        const ServiceReply result = ServiceReply::readObject(reply);
        if (result.failedInTransfer()) {
            qCWarning(lcLyrics).noquote() << "歌词信息请求失败:" << result.errorText();
            callback(QString());
            return;
        }
        if (!result.isOk()) {
            qCWarning(lcLyrics) << "返回数据不是JSON对象";
            callback(QString());
            return;
        }
        // No "candidates" array, an empty one, or a first entry that is not an object ends the
        // lookup here without calling the callback.
        const std::optional<Candidate> candidate = firstCandidate(result.object());
        if (!candidate)
            return;
        if (candidate->id.isEmpty() || candidate->accesskey.isEmpty()) {
            qCWarning(lcLyrics) << "未找到有效的id或accesskey";
            qCWarning(lcLyrics) << "解析歌词信息失败";
            callback(QString());
            return;
        }
        // The callback is copied into the second request, which from here on is the only one that
        // can call it.
        fetchLyricContent(candidate->id, candidate->accesskey, callback);
    });
}

void LyricFetcher::fetchLyricContent(const QString &id, const QString &accesskey,
                                     LyricCallback callback)
{
    // The third number of each word tag is never read by the parser; content() takes the text from
    // the answer's "decodeContent" member.
    const ServiceRequest::QueryItems query { { QStringLiteral("id"), id },
                                             { QStringLiteral("accesskey"), accesskey },
                                             { QStringLiteral("fmt"), QStringLiteral("krc") },
                                             { QStringLiteral("decode"), QStringLiteral("true") } };
    QNetworkReply *reply = m_network->get(ServiceRequest::get(QStringLiteral("/lyric"), query));
    connect(reply, &QNetworkReply::finished, this, [reply, callback = std::move(callback)] {
        reply->deleteLater();
        const ServiceReply result = ServiceReply::readObject(reply);
        if (result.failedInTransfer()) {
            qCWarning(lcLyrics).noquote() << "歌词内容请求失败:" << result.errorText();
            callback(QString());
            return;
        }
        if (!result.isOk()) {
            qCWarning(lcLyrics) << "歌词内容返回数据不是JSON对象";
            callback(QString());
            return;
        }
        callback(content(result.object()));
    });
}

std::optional<LyricFetcher::Candidate> LyricFetcher::firstCandidate(const QJsonObject &answer)
{
    const QJsonArray candidates = answer.value(QLatin1String("candidates")).toArray();
    if (candidates.isEmpty() || !candidates.first().isObject())
        return std::nullopt;
    const QJsonObject first = candidates.first().toObject();
    return Candidate { first.value(QLatin1String("id")).toString(),
                       first.value(QLatin1String("accesskey")).toString() };
}

QString LyricFetcher::content(const QJsonObject &answer)
{
    // Absent or non-string content gives an empty string, which the callback's receivers read as a
    // failure.
    return answer.value(QLatin1String("decodeContent")).toString();
}
