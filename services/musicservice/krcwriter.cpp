/*
 * Renders a Score and its metadata as KRC lyric text with CRLF line ends. Header tags come first,
 * with the total length taken from score.lengthMs(). After that, each sung line that has at least
 * one timed word becomes one text line. Its word offsets are measured from that line's first timed
 * word.
 */
#include "krcwriter.h"

namespace MusicService {

QString KrcWriter::write(const Score &score, const Meta &meta)
{
    const QString eol = QStringLiteral("\r\n");
    QString out;
    out += QStringLiteral("[id:$00000000]") + eol;
    out += QStringLiteral("[ar:%1]").arg(meta.singers) + eol;
    out += QStringLiteral("[ti:%1]").arg(meta.title) + eol;
    out += QStringLiteral("[by:]") + eol;
    out += QStringLiteral("[hash:%1]").arg(meta.hash) + eol;
    out += QStringLiteral("[al:%1]").arg(meta.album) + eol;
    out += QStringLiteral("[sign:]") + eol;
    out += QStringLiteral("[qq:]") + eol;
    out += QStringLiteral("[total:%1]").arg(score.lengthMs()) + eol;
    out += QStringLiteral("[offset:0]") + eol;
    // {"content":[],"version":1} in base64, as lyrics without translations carry it.
    out += QStringLiteral("[language:eyJjb250ZW50IjpbXSwidmVyc2lvbiI6MX0=]") + eol;

    for (const SungLine &line : score.lines) {
        const SungWord *first = nullptr;
        const SungWord *last = nullptr;
        for (const SungWord &w : line.words) {
            // Words with no beats, such as a duet prefix, do not count toward the line's start or
            // end.
            if (w.beats <= 0)
                continue;
            if (!first)
                first = &w;
            last = &w;
        }
        // A line that holds only untimed words is dropped entirely.
        if (!first)
            continue;
        const qint64 start = score.msAt(first->beat);
        const qint64 end = score.msAt(last->beat + last->beats);
        // Example: a first word starting at 1000 ms and a last word ending at 4500 ms give
        // "[1000,3500]".
        QString text = QStringLiteral("[%1,%2]").arg(start).arg(end - start);
        for (const SungWord &w : line.words) {
            if (w.beats <= 0) {
                // Untimed words keep their text but get a zero offset and a zero duration.
                text += QStringLiteral("<0,0,0>") + w.text;
                continue;
            }
            const qint64 wordStart = score.msAt(w.beat);
            const qint64 wordEnd = score.msAt(w.beat + w.beats);
            text += QStringLiteral("<%1,%2,0>").arg(wordStart - start).arg(wordEnd - wordStart)
                + w.text;
        }
        out += text + eol;
    }
    return out;
}

} // namespace MusicService
