#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QJsonObject;

class QNetworkAccessManager;

// Receives the KRC text of a song; empty on any failure.
using LyricCallback = std::function<void(const QString &)>;

// Gets a song's KRC text from the music service in two requests: the lyric
// search by song hash, then the content of its first candidate.
class LyricFetcher : public QObject
{
    Q_OBJECT

public:
    explicit LyricFetcher(QNetworkAccessManager *network, QObject *parent = nullptr);

    // The callback runs at most once; not at all when the search finds no candidate.
    void fetchLyricInfo(const QString &songhash, LyricCallback callback);
    void fetchLyricContent(const QString &id, const QString &accesskey, LyricCallback callback);

    struct Candidate
    {
        QString id;
        QString accesskey;
    };
    // The first candidate of a lyric search answer; nothing when the answer
    // lists none. Its texts are empty when the service left them out.
    static std::optional<Candidate> firstCandidate(const QJsonObject &answer);
    // The KRC text of a lyric content answer.
    static QString content(const QJsonObject &answer);

private:
    QNetworkAccessManager *m_network;
};
