// The demo catalogue of the music service: enough distinct songs of the right
// lengths, real audible MP3 audio, and KRC lyrics whose words sit on the
// melody's notes.
#include "cataloguebuilder.h"
#include "demodata.h"
#include "httpfetch.h"
#include "krcwriter.h"
#include "melodycomposer.h"
#include "serviceprocess.h"

#include <cmath>
#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

using namespace MusicService;

namespace {

// The result of decoding one file: endUs is the end time of the last buffer in microseconds, and
// error holds the decoder's message if one was reported.
struct Decoded
{
    qint64 endUs = 0;
    double rms = 0; // of 16-bit full scale
    QString error;
};

// Runs QAudioDecoder to completion inside a local event loop, and sums squared samples over every
// buffer to get an RMS. Float samples are scaled by 32767 so both formats land on the 16-bit
// scale. Samples in any other format add to the count but not to the sum, which lowers the RMS.
Decoded decode(const QString &path)
{
    Decoded out;
    QAudioDecoder decoder;
    decoder.setSource(QUrl::fromLocalFile(path));
    double sum = 0;
    qint64 count = 0;
    QEventLoop loop;
    QObject::connect(&decoder, &QAudioDecoder::bufferReady, &loop, [&] {
        const QAudioBuffer buffer = decoder.read();
        const int n = int(buffer.sampleCount());
        if (buffer.format().sampleFormat() == QAudioFormat::Float) {
            const float *p = buffer.constData<float>();
            for (int i = 0; i < n; ++i)
                sum += double(p[i]) * p[i] * 32767.0 * 32767.0;
        } else if (buffer.format().sampleFormat() == QAudioFormat::Int16) {
            const qint16 *p = buffer.constData<qint16>();
            for (int i = 0; i < n; ++i)
                sum += double(p[i]) * p[i];
        }
        count += n;
        // This is overwritten on every buffer, so after the loop it holds the end of the last
        // buffer.
        out.endUs = buffer.startTime() + buffer.duration();
    });
    QObject::connect(&decoder, &QAudioDecoder::finished, &loop, &QEventLoop::quit);
    QObject::connect(&decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), &loop, [&] {
        out.error = decoder.errorString();
        loop.quit();
    });
    decoder.start();
    loop.exec();
    // With no buffers decoded the RMS is 0 instead of a division by zero. A constant float level
    // of 0.1 gives 0.1 × 32767 ≈ 3277.
    out.rms = count ? std::sqrt(sum / double(count)) : 0.0;
    return out;
}

// offset is in milliseconds from the start of its line; duration is in milliseconds.
struct KrcWord
{
    qint64 offset;
    qint64 duration;
    QString text;
};

// start and duration are in absolute milliseconds within the song.
struct KrcLine
{
    qint64 start;
    qint64 duration;
    QList<KrcWord> words;
};

// For example "[1000,2000]<0,300,0>晚<300,200,0>风" gives start 1000, duration 2000 and the words
// (0, 300, 晚) and (300, 200, 风). Header lines such as "[ti:…]" do not match the numeric pattern
// and are skipped, and so are word tags whose third field is not 0.
QList<KrcLine> parseLines(const QString &krc)
{
    static const QRegularExpression line(QStringLiteral("^\\[(\\d+),(\\d+)\\](.*)$"));
    static const QRegularExpression word(QStringLiteral("<(\\d+),(\\d+),0>([^<]*)"));
    QList<KrcLine> out;
    for (const QString &raw : krc.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = line.match(raw.trimmed());
        if (!m.hasMatch())
            continue;
        KrcLine l { m.captured(1).toLongLong(), m.captured(2).toLongLong(), {} };
        QRegularExpressionMatchIterator it = word.globalMatch(m.captured(3));
        while (it.hasNext()) {
            const QRegularExpressionMatch w = it.next();
            l.words.append(
                { w.captured(1).toLongLong(), w.captured(2).toLongLong(), w.captured(3) });
        }
        out.append(l);
    }
    return out;
}

// The whole word must equal one of these role markers, written with either a full-width or an
// ASCII colon.
bool isRolePrefix(const QString &text)
{
    static const QStringList prefixes { QStringLiteral("男："), QStringLiteral("女："),
                                        QStringLiteral("男:"),  QStringLiteral("女:"),
                                        QStringLiteral("Rap:"), QStringLiteral("Rap：") };
    return prefixes.contains(text);
}

} // namespace

class TestServiceCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void catalogueFacts();
    void audioIsAudibleMp3_data();
    void audioIsAudibleMp3();
    void lyricsAreWordTimed();
    void wordsSitOnMelodyNotes();

private:
    ServiceProcess m_service;
    // The "songs" array from the shared catalogue's manifest, read once and used by every test
    // here.
    QJsonArray m_manifest;
};

void TestServiceCatalogue::initTestCase()
{
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    // The manifest is read from disk, not through the service. If it fails to parse, the array is
    // empty and catalogueFacts fails its size check.
    QFile file(ServiceProcess::sharedCatalogueDir() + QStringLiteral("/manifest.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    m_manifest
        = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("songs")).toArray();
}

void TestServiceCatalogue::cleanupTestCase()
{
    QVERIFY(m_service.stop());
}

void TestServiceCatalogue::catalogueFacts()
{
    QVERIFY(m_manifest.size() >= 24);
    QSet<QString> titles;
    qint64 longest = 0;
    int belowThreshold = 0, fromFortySeconds = 0;
    for (const QJsonValue &v : std::as_const(m_manifest)) {
        const QJsonObject s = v.toObject();
        titles.insert(s.value(QStringLiteral("title")).toString());
        const qint64 ms = s.value(QStringLiteral("duration_ms")).toInteger();
        const qint64 bytes = s.value(QStringLiteral("size")).toInteger();
        longest = std::max(longest, ms);
        belowThreshold += bytes < 512000 ? 1 : 0;
        fromFortySeconds += ms >= 40000 ? 1 : 0;
        // 128 kbit/s: 16000 bytes a second.
        QVERIFY2(std::abs(double(bytes) / (double(ms) / 1000.0) - 16000.0) < 300.0,
                 qPrintable(s.value("title").toString()));
        QVERIFY(QRegularExpression(QStringLiteral("\\p{Han}"))
                    .match(s.value(QStringLiteral("title")).toString())
                    .hasMatch());
    }
    // All titles must be different, so titles can tell the songs apart.
    QCOMPARE(titles.size(), int(m_manifest.size()));
    QVERIFY(longest > 240000);
    // 512000 bytes is 32 s at 16000 bytes a second.
    QVERIFY(belowThreshold >= 1); // starts only when its download ends
    // All but at most two songs must last 40 s or longer.
    QVERIFY(fromFortySeconds >= int(m_manifest.size()) - 2);
}

void TestServiceCatalogue::audioIsAudibleMp3_data()
{
    QTest::addColumn<QString>("hash");
    QTest::addColumn<qint64>("durationMs");
    QList<QJsonObject> songs;
    for (const QJsonValue &v : std::as_const(m_manifest))
        songs.append(v.toObject());
    std::sort(songs.begin(), songs.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(QStringLiteral("duration_ms")).toInteger()
            < b.value(QStringLiteral("duration_ms")).toInteger();
    });
    // The shortest, median and longest songs by duration make the three rows, each named after its
    // title.
    for (const QJsonObject &s : { songs.first(), songs[songs.size() / 2], songs.last() }) {
        QTest::addRow("%s", qPrintable(s.value(QStringLiteral("title")).toString()))
            << s.value(QStringLiteral("hash")).toString()
            << s.value(QStringLiteral("duration_ms")).toInteger();
    }
}

void TestServiceCatalogue::audioIsAudibleMp3()
{
    QFETCH(QString, hash);
    QFETCH(qint64, durationMs);
    const QString path = ServiceProcess::sharedCatalogueDir() + QStringLiteral("/songs/") + hash
        + QStringLiteral(".mp3");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(64);
    // 0xFF together with the top three bits of the next byte forms the 11-bit MPEG frame sync.
    QCOMPARE(quint8(head[0]), quint8(0xFF)); // an MPEG audio frame, no ID3 in front
    QVERIFY((quint8(head[1]) & 0xE0) == 0xE0);
    QVERIFY(head.contains("Info")); // LAME's tag frame with length, delay and padding
    const Decoded d = decode(path);
    QVERIFY2(d.error.isEmpty(), qPrintable(d.error));
    // The decoded end must lie within 60 ms of the manifest duration.
    QVERIFY2(std::abs(d.endUs / 1000 - durationMs) < 60, qPrintable(QString::number(d.endUs)));
    QVERIFY2(d.rms > 1500.0, qPrintable(QString::number(d.rms))); // about -27 dBFS or louder
}

// Every manifest song is looked up through the service. Songs without a candidate are counted and
// skipped; the others have their first candidate's KRC checked for headers and timing.
void TestServiceCatalogue::lyricsAreWordTimed()
{
    int withLyrics = 0, without = 0, duets = 0, raps = 0;
    const QStringList metadata { "[id:",   "[ar:", "[ti:",    "[by:",     "[hash:",    "[al:",
                                 "[sign:", "[qq:", "[total:", "[offset:", "[language:" };
    for (const QJsonValue &v : std::as_const(m_manifest)) {
        const QJsonObject song = v.toObject();
        const QString hash = song.value(QStringLiteral("hash")).toString();
        const qint64 songMs = song.value(QStringLiteral("duration_ms")).toInteger();
        const QJsonObject found
            = HttpFetch::get(HttpFetch::url(m_service.baseUrl(), QStringLiteral("/search/lyric"),
                                            { { "hash", hash } }))
                  .json();
        const QJsonArray candidates = found.value(QStringLiteral("candidates")).toArray();
        if (candidates.isEmpty()) {
            ++without;
            continue;
        }
        ++withLyrics;
        const QJsonObject c = candidates.first().toObject();
        const QString krc
            = HttpFetch::get(HttpFetch::url(m_service.baseUrl(), QStringLiteral("/lyric"),
                                            { { "id", c.value("id").toString() },
                                              { "accesskey", c.value("accesskey").toString() },
                                              { "fmt", "krc" },
                                              { "decode", "true" } }))
                  .json()
                  .value(QStringLiteral("decodeContent"))
                  .toString();
        for (const QString &tag : metadata)
            QVERIFY2(krc.contains(tag), qPrintable(tag));
        // The title header must carry exactly the manifest title.
        QVERIFY(krc.contains(
            QStringLiteral("[ti:%1]").arg(song.value(QStringLiteral("title")).toString())));
        const QList<KrcLine> lines = parseLines(krc);
        QVERIFY(lines.size() >= 4);
        qint64 previousEnd = 0;
        for (const KrcLine &line : lines) {
            // Each line must start no earlier than the end of the line before it, and every line
            // must end within the song.
            QVERIFY(line.start >= previousEnd); // in order, not overlapping
            QVERIFY(line.start + line.duration <= songMs);
            previousEnd = line.start + line.duration;
            qint64 cursor = 0;
            for (const KrcWord &w : line.words) {
                // Role markers count toward duets (男/女) or raps and take no part in the timing
                // checks.
                if (isRolePrefix(w.text)) {
                    duets += w.text.startsWith(QStringLiteral("Rap")) ? 0 : 1;
                    raps += w.text.startsWith(QStringLiteral("Rap")) ? 1 : 0;
                    continue;
                }
                QCOMPARE(w.text.size(), 1); // one character per note
                // Words within a line must run in order without overlap, with positive durations.
                QVERIFY(w.offset >= cursor);
                QVERIFY(w.duration > 0);
                cursor = w.offset + w.duration;
            }
            QVERIFY(cursor <= line.duration);
            QCOMPARE(cursor, line.duration); // the line ends with its last word
        }
    }
    // At least three quarters of the songs must have lyrics; with 24 songs that is 18. At least
    // two must have none.
    QVERIFY(withLyrics >= int(m_manifest.size()) * 3 / 4);
    QVERIFY(without >= 2);
    QVERIFY(duets > 0);
    QVERIFY(raps > 0);
}

// Builds each sung song's score and KRC locally from the demo data, without the service, and
// checks every word against the melody.
void TestServiceCatalogue::wordsSitOnMelodyNotes()
{
    for (const DemoData::Song &song : DemoData::songs()) {
        if (song.instrumental)
            continue;
        const Score score = MelodyComposer::compose(CatalogueBuilder::specFor(song));
        const QList<KrcLine> lines = parseLines(KrcWriter::write(
            score, { song.title, song.singers.join(QStringLiteral("、")), song.album, QString() }));
        // Each score line gives exactly one KRC line.
        QCOMPARE(lines.size(), score.lines.size());
        QVERIFY(!lines.isEmpty());
        for (const KrcLine &line : lines) {
            for (const KrcWord &w : line.words) {
                if (isRolePrefix(w.text))
                    continue;
                // A melody note starts exactly where the word starts.
                const qint64 at = line.start + w.offset;
                const bool onNote = std::any_of(
                    score.melody.begin(), score.melody.end(), [&](const ScoreNote &n) {
                        // A word must start on the exact millisecond of a note's start, and its
                        // end may differ from the note's end by a tenth of the word's duration
                        // plus 2 ms. For a 300 ms word starting at 1000 ms, the note must end
                        // between 1268 and 1332 ms.
                        return score.msAt(n.beat) == at
                            && std::abs(score.msAt(n.beat + n.beats) - (at + w.duration))
                            <= w.duration / 10 + 2;
                    });
                QVERIFY2(onNote, qPrintable(QStringLiteral("%1 at %2 ms").arg(song.title).arg(at)));
            }
        }
        // The last line must end before the score's length.
        QVERIFY(lines.last().start + lines.last().duration < score.lengthMs());
    }
}

// A hand-written main so the media backend variable is set before the application object exists,
// so QAudioDecoder uses the ffmpeg backend.
int main(int argc, char *argv[])
{
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QCoreApplication app(argc, argv);
    TestServiceCatalogue test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_servicecatalogue.moc"
