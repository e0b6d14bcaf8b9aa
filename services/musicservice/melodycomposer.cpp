/*
 * Builds a Score from a SongSpec. Composer seeds one Prng from spec.seed and uses it to pick
 * tempo, lead, drums, key and one of five four-chord progressions. It then fills bars in order: an
 * intro, a fixed verse/chorus/interlude cycle while blocks fit, and an outro ending on the home
 * chord. Each block adds bass, pad and drums per bar plus either sung lines or arpeggios. Sung
 * lines use their own Prng, seeded from the spec seed and line position. run sets m_key,
 * m_progression and m_score.bars before any add* call, because chordAt and degreeMidi read them.
 */
#include "melodycomposer.h"

#include "prng.h"

#include <algorithm>
#include <cmath>

namespace MusicService {

namespace {

// Semitone offsets of the scale steps; degree d maps to kPentatonic[d % 5], plus one octave for
// every five degrees.
constexpr int kPentatonic[] = { 0, 2, 4, 7, 9 };
constexpr int kDegrees = 11; // melody range in pentatonic steps (a bit over two octaves)

struct Chord
{
    int root; // semitones above the key
    bool minor;
};

// Each row is one progression, cycled every four bars; a root of 9 with minor set is the minor
// chord nine semitones above the key.
const Chord kProgressions[][4] = {
    { { 0, false }, { 7, false }, { 9, true }, { 5, false } },
    { { 9, true }, { 5, false }, { 0, false }, { 7, false } },
    { { 0, false }, { 9, true }, { 5, false }, { 7, false } },
    { { 5, false }, { 7, false }, { 4, true }, { 9, true } },
    { { 0, false }, { 5, false }, { 9, true }, { 7, false } },
};

// Splits by code point so characters outside the BMP stay whole; whitespace is dropped and gets no
// note.
QStringList characters(const QString &line)
{
    QStringList out;
    const QList<uint> points = line.toUcs4();
    for (uint p : points) {
        if (QChar::isSpace(p))
            continue;
        const char32_t cp = p;
        out.append(QString::fromUcs4(&cp, 1));
    }
    return out;
}

class Composer
{
public:
    // The main Prng starts from spec.seed * 2654435761 + 17, computed with 64-bit wraparound.
    explicit Composer(const SongSpec &spec)
        : m_spec(spec)
        , m_rng(spec.seed * 2654435761ULL + 17)
    {
    }

    Score run();

private:
    enum class Block { Verse, Chorus, HalfChorus, Interlude };

    Chord chordAt(int bar) const
    {
        if (bar == m_score.bars - 1)
            return { 0, false }; // end at home
        return kProgressions[m_progression][bar % 4];
    }
    int degreeMidi(int degree) const
    {
        // Example with base 60: degree 7 is 60 + 12 + kPentatonic[2] = 76; degree must not be
        // negative.
        return m_melodyBase + 12 * (degree / 5) + kPentatonic[degree % 5];
    }
    int nearestChordDegree(int degree, int bar) const;
    void addHarmony(int fromBar, int bars, bool withDrums, float padLevel);
    void addSungLine(double beat, const QString &text, const QString &prefix, bool chorus,
                     quint64 melodySeed);
    void addArpeggio(int fromBar, int bars, float velocity);
    void addVerse(double beat);
    void addChorus(double beat, int lines);
    QString prefixFor(int lineInBlock, bool chorus);

    SongSpec m_spec;
    Prng m_rng;
    Score m_score;
    int m_key = 60;
    int m_melodyBase = 60;
    int m_progression = 0;
    int m_verseCursor = 0;
    int m_verseCount = 0;
};

int Composer::nearestChordDegree(int degree, int bar) const
{
    const Chord c = chordAt(bar);
    // The chord's three pitch classes; for example, root 9 minor gives {9, 0, 4}.
    const int tones[] = { c.root % 12, (c.root + (c.minor ? 3 : 4)) % 12, (c.root + 7) % 12 };
    int best = degree;
    int bestDistance = 1000;
    // Keeps the closest degree whose pitch class is a chord tone. Ties go to the lower degree,
    // because only a strictly smaller distance replaces best. If no degree matches, the input
    // degree is returned.
    for (int d = 0; d < kDegrees; ++d) {
        const int pc = kPentatonic[d % 5];
        if (std::find(std::begin(tones), std::end(tones), pc) == std::end(tones))
            continue;
        const int distance = std::abs(d - degree);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = d;
        }
    }
    return best;
}

void Composer::addHarmony(int fromBar, int bars, bool withDrums, float padLevel)
{
    for (int bar = fromBar; bar < fromBar + bars; ++bar) {
        const Chord c = chordAt(bar);
        const double beat = bar * 4.0;
        // Two octaves under the key plus the chord root, lowered by octaves until it is at most
        // 50; key 60 with root 9 gives 45.
        int bassNote = m_key - 24 + c.root;
        while (bassNote > 50)
            bassNote -= 12;
        m_score.bass.append({ beat, 1.5, bassNote, 0.85f });
        m_score.bass.append({ beat + 1.5, 0.5, bassNote, 0.6f });
        // Beats three and four hold the root, or the fifth above it 30% of the time.
        m_score.bass.append({ beat + 2.0, 2.0, bassNote + (m_rng.chance(0.3) ? 7 : 0), 0.75f });
        const int third = c.minor ? 3 : 4;
        for (int interval : { 0, third, 7 })
            m_score.pad.append({ beat, 4.0, m_key - 12 + c.root + interval, padLevel });
        // Drums need both this block's request and the score's drums flag; bass and pad are still
        // written without them.
        if (!withDrums || !m_score.drums)
            continue;
        m_score.hits.append({ beat, ScoreHit::Kick, 0.9f });
        m_score.hits.append({ beat + 2.0, ScoreHit::Kick, 0.8f });
        if (m_rng.chance(0.35))
            m_score.hits.append({ beat + 2.5, ScoreHit::Kick, 0.55f });
        m_score.hits.append({ beat + 1.0, ScoreHit::Snare, 0.7f });
        m_score.hits.append({ beat + 3.0, ScoreHit::Snare, 0.75f });
        // Eighth-note hi-hats, louder on the beat than off it.
        for (int i = 0; i < 8; ++i)
            m_score.hits.append({ beat + i * 0.5, ScoreHit::Hat, i % 2 ? 0.35f : 0.55f });
    }
}

void Composer::addArpeggio(int fromBar, int bars, float velocity)
{
    for (int bar = fromBar; bar < fromBar + bars; ++bar) {
        const Chord c = chordAt(bar);
        const int third = c.minor ? 3 : 4;
        const int base = m_key + c.root;
        // Eight eighth notes per bar, climbing root, third, fifth, octave and back down; the first
        // note is accented.
        const int pattern[] = { 0, third, 7, 12, 7, third, 7, 12 };
        for (int i = 0; i < 8; ++i) {
            m_score.melody.append(
                { bar * 4.0 + i * 0.5, 0.5, base + pattern[i], velocity * (i == 0 ? 1.0f : 0.8f) });
        }
    }
}

QString Composer::prefixFor(int lineInBlock, bool chorus)
{
    if (!m_spec.duet)
        return QString();
    // Voices alternate line by line. In verses the starting voice flips with each verse through
    // m_verseCount. In choruses the first line never takes the male prefix.
    const bool male = (lineInBlock + (chorus ? 1 : m_verseCount)) % 2 == 0;
    // Both colon forms occur in real lyrics.
    if (m_spec.seed % 2)
        return male ? QStringLiteral("男：") : QStringLiteral("女：");
    return male ? QStringLiteral("男:") : QStringLiteral("女:");
}

void Composer::addSungLine(double beat, const QString &text, const QString &prefix, bool chorus,
                           quint64 melodySeed)
{
    Prng rng(melodySeed);
    const QStringList chars = characters(text);
    const int count = int(chars.size());
    if (count == 0)
        return;

    // One note per character inside seven beats, the last one held longest.
    const double sung = 7.0;
    // Each note gets at most half a beat; with more than 14 characters, the notes share the seven
    // beats evenly.
    QVector<double> lengths(count, std::min(0.5, sung / count));
    // Example with 5 characters: each note gets 0.5 and spare is 4.5; the last note takes 1.5 of
    // it, and 3.0 is left for the loop below.
    double spare = sung - lengths[0] * count;
    const double lastExtra = std::min(1.5, spare);
    lengths[count - 1] += lastExtra;
    spare -= lastExtra;
    // The remaining half beats go to random earlier notes, skipping any note that already has 1.5
    // beats; a single-character line skips this.
    while (spare >= 0.5 - 1e-9 && count > 1) {
        const int i = rng.range(0, count - 2);
        if (lengths[i] >= 1.5)
            continue;
        lengths[i] += 0.5;
        spare -= 0.5;
    }

    // Chorus lines start higher in the range than verse lines.
    int degree = chorus ? rng.range(5, 7) : rng.range(3, 5);
    // -1 and 1 appear more than once, so single steps are the most likely move.
    const int stepChoices[] = { -2, -1, -1, 0, 1, 1, 2, -1, 1 };
    SungLine line;
    if (!prefix.isEmpty())
        line.words.append({ prefix, beat, 0.0 });
    double at = beat;
    for (int i = 0; i < count; ++i) {
        const int bar = int(at / 4.0);
        // The first note keeps its start degree; later ones step and are clamped to 1..9, so
        // degreeMidi stays inside kDegrees.
        if (i > 0)
            degree = std::clamp(degree + stepChoices[rng.range(0, 8)], 1, kDegrees - 2);
        // Long notes and the line's last note snap to a chord tone of the bar they start in.
        if (i == count - 1 || lengths[i] >= 1.0)
            degree = nearestChordDegree(degree, bar);
        const float velocity = (chorus ? 0.9f : 0.78f) + float(rng.unit()) * 0.08f;
        // A small gap between notes keeps the words audibly apart.
        m_score.melody.append({ at, lengths[i] * 0.92, degreeMidi(degree), velocity });
        line.words.append({ chars[i], at, lengths[i] });
        at += lengths[i];
    }
    // Instrumental songs still get the melody; only the lyric line is left out.
    if (!m_spec.instrumental)
        m_score.lines.append(line);
}

void Composer::addVerse(double beat)
{
    for (int i = 0; i < 4; ++i) {
        // Verse texts are used in order across all verses and wrap around; the advanced cursor
        // also feeds the line's melody seed.
        QString text = m_spec.verses.isEmpty()
            ? QString()
            : m_spec.verses[m_verseCursor++ % m_spec.verses.size()];
        QString prefix = prefixFor(i, false);
        // Only the third line of the second verse can be marked as rap.
        if (m_spec.rap && m_verseCount == 1 && i == 2)
            prefix = QStringLiteral("Rap:");
        // A missing or empty text is sung as placeholder syllables, so the line still has a melody
        // and timing.
        if (text.isEmpty())
            text = QStringLiteral("啦啦啦啦啦");
        addSungLine(beat + i * 8.0, text, prefix, false,
                    m_spec.seed * 31 + quint64(m_verseCursor) * 7919);
    }
    ++m_verseCount;
}

void Composer::addChorus(double beat, int lines)
{
    for (int i = 0; i < lines; ++i) {
        // Lines beyond the spec's chorus list fall back to filler text.
        const QString text = i < m_spec.chorus.size() ? m_spec.chorus[i] : QStringLiteral("啦啦啦");
        // The same seed for every chorus: it sounds the same each time.
        addSungLine(beat + i * 8.0, text, prefixFor(i, true), true, m_spec.seed * 131 + quint64(i));
    }
}

Score Composer::run()
{
    // Targets under ten seconds are raised to ten.
    const int target = std::max(10, m_spec.targetSeconds);
    // Songs under a minute get a faster tempo range.
    m_score.bpm = target < 60 ? m_rng.range(112, 128) : m_rng.range(84, 124);
    m_score.lead = static_cast<Score::Lead>(m_rng.range(0, 3));
    // A music-box lead never gets drums.
    m_score.drums = m_score.lead != Score::MusicBox && m_rng.chance(0.8);
    m_key = 55 + m_rng.range(0, 9);
    m_melodyBase = m_key;
    m_progression = m_rng.range(0, 4);

    // Four beats per bar: at 120 bpm a bar lasts 2 s.
    const double barSeconds = 240.0 / m_score.bpm;
    // Example: a 60 s target with a tailSeconds of 2 at 2 s per bar gives 29 bars; the result is
    // never below 4.
    const int totalBars
        = std::max(4, int(std::lround((target - m_score.tailSeconds) / barSeconds)));
    m_score.bars = totalBars;

    // Songs under 16 bars get a two-bar intro.
    const int intro = totalBars >= 16 ? 4 : 2;
    addHarmony(0, intro, false, 0.5f);
    addArpeggio(0, intro, 0.45f);

    const Block pattern[] = { Block::Verse,  Block::Chorus, Block::Interlude, Block::Verse,
                              Block::Chorus, Block::Chorus, Block::Interlude };
    int bar = intro;
    int step = 0;
    const int outroMin = 2;
    while (true) {
        Block block = pattern[step % 7];
        int length = block == Block::Interlude ? 4 : 8;
        // A block that would cut into the two outro bars shrinks to a two-line half chorus if four
        // bars still fit, even when it was a verse. Otherwise the loop ends.
        if (bar + length + outroMin > totalBars) {
            if (block != Block::Interlude && bar + 4 + outroMin <= totalBars) {
                block = Block::HalfChorus;
                length = 4;
            } else {
                break;
            }
        }
        addHarmony(bar, length, true, 0.42f);
        if (block == Block::Verse)
            addVerse(bar * 4.0);
        else if (block == Block::Chorus)
            addChorus(bar * 4.0, 4);
        else if (block == Block::HalfChorus)
            addChorus(bar * 4.0, 2);
        else
            addArpeggio(bar, length, 0.6f);
        bar += length;
        ++step;
    }

    // Outro: arpeggios over the progression, then the home chord held.
    const int outro = totalBars - bar;
    // The loop leaves at least outroMin bars, so the outro is two bars or more.
    addHarmony(bar, outro, false, 0.45f);
    // The last outro bar gets no arpeggio; the held chord below fills it.
    if (outro > 1)
        addArpeggio(bar, outro - 1, 0.4f);
    const double last = (totalBars - 1) * 4.0;
    // Root, major third and fifth of the key, held over the final bar, matching the home chord
    // that chordAt returns there.
    m_score.melody.append({ last, 4.0, m_key, 0.55f });
    m_score.melody.append({ last, 4.0, m_key + 4, 0.45f });
    m_score.melody.append({ last, 4.0, m_key + 7, 0.45f });
    return m_score;
}

} // namespace

Score MelodyComposer::compose(const SongSpec &spec)
{
    return Composer(spec).run();
}

} // namespace MusicService
