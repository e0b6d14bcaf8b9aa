/*
 * Parses KRC text into LyricLine values held in m_lines, with each word wrapped as a LyricChar
 * inside a QVariant, and answers position queries against those lines. parseKrc and clear replace
 * the lines and emit parselyricsuc. findLineIndex is the binary search every query starts from,
 * and activeChar picks the word inside the found line. Word offsets count from their line's start
 * time, in the same units as positions.
 */
#include "lyricparser.h"

#include "core/logging.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// A line starting with any of these tags carries song details rather than timed lyrics, and is
// skipped.
const QLatin1String metadataTags[] = {
    QLatin1String("[id:"),     QLatin1String("[ar:"),       QLatin1String("[ti:"),
    QLatin1String("[by:"),     QLatin1String("[hash:"),     QLatin1String("[al:"),
    QLatin1String("[sign:"),   QLatin1String("[qq:"),       QLatin1String("[total:"),
    QLatin1String("[offset:"), QLatin1String("[language:"),
};

// Singers' role markers sung as their own "word"; they are not lyrics.
const QString rolePrefixes[] = {
    QStringLiteral("男："), QStringLiteral("女："), QStringLiteral("男:"),
    QStringLiteral("女:"),  QStringLiteral("Rap:"), QStringLiteral("Rap："),
};

bool isMetadata(const QString &line)
{
    return std::any_of(std::begin(metadataTags), std::end(metadataTags),
                       [&line](QLatin1String tag) { return line.startsWith(tag); });
}

bool isRolePrefix(const QString &word)
{
    return std::any_of(std::begin(rolePrefixes), std::end(rolePrefixes),
                       [&word](const QString &role) { return word == role; });
}

// A capture too large for qint64 becomes 0 instead of dropping the line.
qint64 toMs(QStringView digits)
{
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    return ok ? value : 0;
}

// Null when the variant holds anything other than a LyricChar, so callers skip such entries.
const LyricChar *charAt(const QVariant &value)
{
    if (value.metaType() != QMetaType::fromType<LyricChar>())
        return nullptr;
    return static_cast<const LyricChar *>(value.constData());
}

} // namespace

LyricParser::LyricParser(QObject *parent)
    : QObject(parent)
{
}

bool LyricParser::parseKrc(const QString &text)
{
    m_lines.clear();
    if (text.isEmpty()) {
        qCWarning(lcLyrics) << "KRC歌词文本为空";
        return false;
    }
    m_lines = parseLines(text);
    qCDebug(lcLyrics) << "KRC歌词解析完成，共" << m_lines.size() << "行";
    // Emitted even when no line was produced, so listeners refresh to an empty lyric; the return
    // value tells the caller the outcome.
    emit parselyricsuc();
    return !m_lines.isEmpty();
}

QList<LyricLine> LyricParser::parseLines(const QString &text)
{
    QList<LyricLine> lines;
    QStringView krc(text);
    // A leading byte-order mark would otherwise stay in front of the first line.
    if (krc.startsWith(QChar(0xFEFF)))
        krc = krc.mid(1);

    // Compiled once: compiling (and JIT-compiling) per lyric cost more than the parse.
    static const QRegularExpression linePattern(QStringLiteral("\\[(\\d+),(\\d+)\\](.+)$"));
    static const QRegularExpression wordPattern(QStringLiteral("<(\\d+),(\\d+),\\d+>([^<]+)"));

    const auto pieces = krc.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QStringView piece : pieces) {
        const QString trimmed = piece.trimmed().toString();
        if (trimmed.isEmpty() || isMetadata(trimmed))
            continue;
        // A line is "[start,duration]content"; the words inside content are
        // "<offset,duration,n>text", and the third number is not read.
        const QRegularExpressionMatch lineMatch = linePattern.match(trimmed);
        if (!lineMatch.hasMatch())
            continue;

        LyricLine line;
        line.startTime = toMs(lineMatch.capturedView(1));
        line.duration = toMs(lineMatch.capturedView(2));
        const QString content = lineMatch.captured(3);

        auto words = wordPattern.globalMatch(content);
        while (words.hasNext()) {
            const QRegularExpressionMatch word = words.next();
            const QString wordText = word.captured(3);
            if (isRolePrefix(wordText))
                continue;
            LyricChar ch;
            ch.startOffset = toMs(word.capturedView(1));
            ch.duration = toMs(word.capturedView(2));
            ch.text = wordText;
            line.chars.append(QVariant::fromValue(ch));
            line.text += wordText;
        }
        // A line whose words were all role markers, or that had no word tags at all, is dropped.
        if (line.text.isEmpty())
            continue;
        line.charCount = int(line.chars.size());
        lines.append(std::move(line));
    }

    // Sorting by start time is what lets findLineIndex search by bisection.
    std::sort(lines.begin(), lines.end(),
              [](const LyricLine &a, const LyricLine &b) { return a.startTime < b.startTime; });
    return lines;
}

void LyricParser::clear()
{
    if (m_lines.isEmpty())
        return;
    m_lines.clear();
    emit parselyricsuc();
}

// Returns the last line starting at or before position. It returns 0 before the first line, and -1
// only when there are no lines. For starts 0, 5000, 9000 and position 7000: mid 1 moves lo to 2,
// mid 2 moves hi to 1, and 1 is returned.
int LyricParser::findLineIndex(qint64 position) const
{
    if (m_lines.isEmpty())
        return -1;
    const int last = int(m_lines.size()) - 1;
    if (position < m_lines.first().startTime)
        return 0;
    if (position >= m_lines.at(last).startTime)
        return last;

    int lo = 0;
    int hi = last;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        if (position < m_lines.at(mid).startTime)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return hi;
}

QString LyricParser::currentLineText(qint64 position)
{
    const int index = findLineIndex(position);
    if (index < 0)
        return tr("暂无歌词");
    m_currentLineIndex = index;
    return m_lines.at(index).text;
}

// Walks every word rather than stopping at the first later one, because offsets need not be
// ascending. For words (0, 300) and (300, 200) at rel 400, the first has ended, so lastFinished
// becomes 0. The second is active with 100 of 200 elapsed, so 1 is returned.
int LyricParser::activeChar(const LyricLine &line, qint64 rel, int *lastFinished)
{
    *lastFinished = -1;
    for (int i = 0; i < line.chars.size(); ++i) {
        const LyricChar *ch = charAt(line.chars.at(i));
        if (!ch)
            continue;
        if (rel < ch->startOffset)
            continue;
        // Compared as a difference so that huge tag values cannot overflow.
        if (rel - ch->startOffset < ch->duration)
            return i;
        *lastFinished = i;
    }
    return -1;
}

int LyricParser::currentCharIndex(qint64 position) const
{
    const int index = findLineIndex(position);
    if (index < 0 || m_lines.at(index).chars.isEmpty())
        return -1;
    const LyricLine &line = m_lines.at(index);
    int finished = -1;
    const int active = activeChar(line, position - line.startTime, &finished);
    if (active >= 0)
        return active;
    // Between or after words, the last ended word stays current; before the first word, 0 is
    // returned.
    return finished >= 0 ? finished : 0;
}

float LyricParser::currentCharProgress(qint64 position) const
{
    const int index = findLineIndex(position);
    if (index < 0 || m_lines.at(index).chars.isEmpty())
        return 0.0f;
    const LyricLine &line = m_lines.at(index);
    const qint64 rel = position - line.startTime;
    int finished = -1;
    const int active = activeChar(line, rel, &finished);
    if (active >= 0) {
        const LyricChar *ch = charAt(line.chars.at(active));
        // Active means 0 <= elapsed < duration, so duration is positive here and the divisor is
        // never zero. The example above gives 100 / 200 = 0.5.
        return static_cast<float>(rel - ch->startOffset) / static_cast<float>(ch->duration);
    }
    return finished >= 0 ? 1.0f : 0.0f;
}

QVariantList LyricParser::currentLineChars(qint64 position) const
{
    const int index = findLineIndex(position);
    if (index < 0)
        return {};
    return m_lines.at(index).chars;
}
