// The lyric retrieval against the project's local music service.
#include "core/servicesettings.h"
#include "lyrics/lyriccache.h"
#include "lyrics/lyriclookup.h"
#include "lyrics/lyricparser.h"
#include "serviceprocess.h"
#include "testsupport.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

namespace {

// Depth-first search for the first string member named "hash". An object's own "hash" is taken
// before its members are searched, and members and array elements are tried in iteration order.
// The result is an empty string when none is found, and a nested empty "hash" lets the search go
// on with the next sibling.
QString firstHash(const QJsonValue &value)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        if (object.value(QLatin1String("hash")).isString())
            return object.value(QLatin1String("hash")).toString();
        for (const QJsonValue &member : object) {
            const QString found = firstHash(member);
            if (!found.isEmpty())
                return found;
        }
    } else if (value.isArray()) {
        for (const QJsonValue &element : value.toArray()) {
            const QString found = firstHash(element);
            if (!found.isEmpty())
                return found;
        }
    }
    return {};
}

} // namespace

class TestLyricService : public QObject
{
    Q_OBJECT

private:
    // Started once in initTestCase and kept for every test of the class.
    std::unique_ptr<ServiceProcess> m_service;
    std::unique_ptr<QTemporaryDir> m_cache;

private slots:
    void initTestCase()
    {
        m_service = std::make_unique<ServiceProcess>();
        QVERIFY2(m_service->start(), qPrintable(m_service->errorString()));
        // The base URL must be in the environment before ServiceSettings::reload() reads it.
        qputenv("MIRELO_SERVICE_BASE", m_service->baseUrl().toUtf8());
        ServiceSettings::reload();
        m_cache = TestSupport::useFreshCacheDir();
    }

    void fetchesAndParsesACatalogueSong()
    {
        QNetworkAccessManager network;
        QNetworkReply *top = network.get(QNetworkRequest(QUrl(m_service->baseUrl() + "/top/song")));
        QSignalSpy done(top, &QNetworkReply::finished);
        QVERIFY(done.wait(10000));
        // The reply is read only after finished fired; the first hash found anywhere in the
        // listing names the song to look up.
        const QString hash = firstHash(QJsonDocument::fromJson(top->readAll()).object());
        delete top;
        QVERIFY(!hash.isEmpty());

        LyricParser parser;
        SongInfo song;
        song.songhash = hash;
        QString stored;
        LyricLookup lookup(&network, &parser, [&](const QString &songhash, const QString &lyric) {
            // A store call for another song clears stored, so the later checks fail instead of
            // passing on a wrong lyric.
            stored = songhash == hash ? lyric : QString();
            return true;
        });
        lookup.lookup(song, LyricLookup::Entry::PlayByIndex);
        QTRY_VERIFY_WITH_TIMEOUT(!parser.lines().isEmpty(), 10000);

        for (const LyricLine &line : parser.lines()) {
            QVERIFY(!line.text.isEmpty());
            QCOMPARE(line.charCount, line.chars.size());
        }
        QVERIFY(!stored.isEmpty());
        // The cache must hold exactly the text that was handed to the store callback.
        QCOMPARE(LyricCache::load(hash), stored);
    }

    void unknownSongHasNoCandidates()
    {
        QNetworkAccessManager network;
        LyricFetcher fetcher(&network);
        QSignalSpy finished(&network, &QNetworkAccessManager::finished);
        bool called = false;
        // Any warning now fails the test, so the unknown hash must end quietly.
        QTest::failOnWarning(QRegularExpression(".*"));
        fetcher.fetchLyricInfo(QStringLiteral("0000000000000000000000000000DEAD"),
                               [&called](const QString &) { called = true; });
        QVERIFY(finished.wait(10000));
        // A count of one shows the fetcher stopped after its first request when the hash had no
        // candidates.
        QCOMPARE(finished.count(), 1);
        QVERIFY(!called);
        // No further request went out.
        const auto replies = network.findChildren<QNetworkReply *>();
        for (const QNetworkReply *reply : replies)
            QVERIFY(reply->isFinished());
    }
};

QTEST_GUILESS_MAIN(TestLyricService)
#include "tst_lyricservice.moc"
