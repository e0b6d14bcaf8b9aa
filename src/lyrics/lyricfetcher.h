#pragma once

#include <QObject>
#include <QString>

#include <functional>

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

private:
    QNetworkAccessManager *m_network;
};
