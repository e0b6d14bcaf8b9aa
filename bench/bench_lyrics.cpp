// Parsing a full song's KRC text, and the per-position lyric step.
#include "lyrics/lyricparser.h"
#include "lyrics/lyrictracker.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

namespace {

// A 200-line song with metadata, role markers and 6 to 10 words per line.
QString songKrc(int lineCount)
{
    QString krc
        = QStringLiteral("[id:$00000000]\n[ar:歌手]\n[ti:歌名]\n[by:]\n[hash:0123456789ABCDEF]\n"
                         "[al:专辑]\n[sign:]\n[qq:]\n[total:600000]\n[offset:0]\n"
                         "[language:eyJjb250ZW50IjpbXSwidmVyc2lvbiI6MX0=]\r\n");
    qint64 start = 1000;
    for (int i = 0; i < lineCount; ++i) {
        // Word counts cycle 6, 7, 8, 9, 10, giving lines of 1800 to 3000 ms.
        const int words = 6 + i % 5;
        krc += QStringLiteral("[%1,%2]").arg(start).arg(words * 300);
        if (i % 20 == 0)
            krc += QStringLiteral("<0,0,0>男：");
        for (int w = 0; w < words; ++w)
            krc += QStringLiteral("<%1,300,0>字%2").arg(w * 300).arg(w);
        krc += QStringLiteral("\r\n");
        start += words * 300 + 200;
    }
    return krc;
}

void silenceLog()
{
    // Debug output of the lyrics category is switched off so that logging is not timed along with
    // the work.
    QLoggingCategory::setFilterRules(QStringLiteral("mirelo.lyrics.debug=false"));
}

void BM_ParseKrc(benchmark::State &state)
{
    silenceLog();
    const QString krc = songKrc(int(state.range(0)));
    LyricParser parser;
    for (auto _ : state)
        benchmark::DoNotOptimize(parser.parseKrc(krc));
    state.counters["lines"] = double(parser.lines().size());
}
BENCHMARK(BM_ParseKrc)->Arg(200)->Unit(benchmark::kMillisecond);

// One position update: the player reports positions about every 50 ms.
void BM_LyricStep(benchmark::State &state)
{
    silenceLog();
    LyricParser parser;
    parser.parseKrc(songKrc(200));
    // Positions run to 5 s past the last line's start, so the step is also timed after the final
    // line has begun.
    const qint64 end = parser.lines().last().startTime + 5000;
    LyricTracker tracker;
    qint64 position = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tracker.update(parser, position));
        // Wrapping to 0 feeds the tracker one backward jump on each pass over the song.
        position = (position + 50) % end;
    }
}
BENCHMARK(BM_LyricStep)->Unit(benchmark::kNanosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
