// KRC lyrics as the lyric service sends them, then the timing queries the
// lyric views make while a song plays.
#include "fuzzsupport.h"
#include "lyrics/lyricparser.h"

#include <cmath>
#include <limits>

namespace {

// The largest position: probed as a time after every line, and used as the ceiling in plus.
constexpr qint64 latest = std::numeric_limits<qint64>::max();
// Enough lines and words to reach every branch, few enough to stay quick.
constexpr qsizetype probedLines = 6;
constexpr qsizetype probedWords = 3;

qint64 plus(qint64 a, qint64 b)
{
    // Saturates instead of overflowing. With a = latest - 5 and b = 10, 10 > 5, so the result is
    // latest. With a >= 0, a negative b always takes the plain addition.
    return b > latest - a ? latest : a + b;
}

// Checks that the timing queries at one position agree with each other and with lines(). A line
// index is given only when there are lines, and the text is that line's text. The word index and
// the char list must fit that line, and the progress must lie in [0, 1].
void probe(LyricParser &parser, qint64 position)
{
    const QList<LyricLine> lines = parser.lines();
    const int line = parser.findLineIndex(position);
    FUZZ_CHECK(lines.isEmpty() ? line == -1 : line >= 0 && line < lines.size());
    const QString text = parser.currentLineText(position);
    FUZZ_CHECK(line < 0 || text == lines.at(line).text);

    const int word = parser.currentCharIndex(position);
    FUZZ_CHECK(word >= -1);
    // qMax still allows index 0 on a line without chars: with no chars, the word index must be -1
    // or 0.
    FUZZ_CHECK(line < 0 || word < qMax<qsizetype>(1, lines.at(line).chars.size()));
    const float progress = parser.currentCharProgress(position);
    FUZZ_CHECK(std::isfinite(progress) && progress >= 0.0f && progress <= 1.0f);
    const QVariantList words = parser.currentLineChars(position);
    FUZZ_CHECK(line < 0 ? words.isEmpty() : words.size() == lines.at(line).chars.size());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::start("fuzz_krc");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    LyricParser parser;
    const bool parsed = parser.parseKrc(QString::fromUtf8(FuzzSupport::bytes(data, size)));
    const QList<LyricLine> lines = parser.lines();
    // A parse counts as successful exactly when it leaves at least one line.
    FUZZ_CHECK(parsed == !lines.isEmpty());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const LyricLine &line = lines.at(i);
        FUZZ_CHECK(!line.text.isEmpty() && line.startTime >= 0 && line.duration >= 0);
        FUZZ_CHECK(line.charCount == line.chars.size());
        // Start times never decrease; equal starts are allowed.
        FUZZ_CHECK(i == 0 || lines.at(i - 1).startTime <= line.startTime);
    }

    probe(parser, 0);
    probe(parser, latest);
    // The first line and word and some spread after them.
    const qsizetype lineStep = qMax<qsizetype>(1, lines.size() / probedLines);
    for (qsizetype i = 0; i < lines.size(); i += lineStep) {
        const LyricLine &line = lines.at(i);
        probe(parser, line.startTime);
        probe(parser, plus(line.startTime, line.duration));
        const qsizetype wordStep = qMax<qsizetype>(1, line.chars.size() / probedWords);
        for (qsizetype w = 0; w < line.chars.size(); w += wordStep) {
            const LyricChar word = line.chars.at(w).value<LyricChar>();
            const qint64 start = plus(line.startTime, word.startOffset);
            probe(parser, start);
            probe(parser, plus(start, word.duration / 2));
        }
    }
    return 0;
}
