/*
 * Synthesises a Score into mono 16-bit PCM samples. render builds a Mixer, which sizes a lead
 * buffer and a mix buffer to the score's length. It writes the melody into the lead buffer, echoes
 * that buffer alone, then adds pad, bass and percussion into the mix buffer. run blends the lead
 * at half level into the mix through a one-pole low-pass, scales the result to a fixed peak and
 * fades the last second. Osc and Decay are the per-note oscillator and envelope helpers. Noise for
 * plucks and drums comes from one Prng seeded from the render seed.
 */
#include "audiorenderer.h"

#include "prng.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace MusicService {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr int kTableSize = 4096;

// The table holds one extra entry, so interpolation at index kTableSize - 1 can read t[i + 1]
// without wrapping. It is built once, on first use.
const std::array<float, kTableSize + 1> &sineTable()
{
    static const std::array<float, kTableSize + 1> table = [] {
        std::array<float, kTableSize + 1> t {};
        for (int i = 0; i <= kTableSize; ++i)
            t[i] = float(std::sin(kTwoPi * i / kTableSize));
        return t;
    }();
    return table;
}

double frequency(int midi)
{
    // Equal temperament with MIDI 69 at 440 Hz: note 81 gives 880 Hz and note 60 about 261.63 Hz.
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

class Mixer
{
public:
    Mixer(const Score &score, quint64 seed)
        : m_score(score)
        , m_noise(seed ^ 0xA5A5A5A5ULL)
        , m_length(std::size_t(score.lengthMs() * AudioRenderer::sampleRate / 1000))
        , m_lead(m_length, 0.0f)
        , m_mix(m_length, 0.0f)
    {
    }

    std::vector<std::int16_t> run();

private:
    std::size_t sampleAt(double beat) const
    {
        // Maps a beat through the score's timing to the nearest sample index.
        return std::size_t(std::llround(m_score.secondsAt(beat) * AudioRenderer::sampleRate));
    }
    // Scales unit() by 2x - 1, so a value in [0, 1) becomes [-1, 1).
    float noise() { return float(m_noise.unit() * 2.0 - 1.0); }

    void leadNote(const ScoreNote &n);
    void pluck(const ScoreNote &n, std::size_t start, std::size_t length);
    void padNote(const ScoreNote &n);
    void bassNote(const ScoreNote &n);
    void hit(const ScoreHit &h);
    void echo();

    const Score &m_score;
    Prng m_noise;
    std::size_t m_length;
    std::vector<float> m_lead;
    std::vector<float> m_mix;
};

// A phase in cycles, kept in [0, 1).
struct Osc
{
    double phase = 0.0;
    double step = 0.0;
    // step is cycles per sample, hz / sampleRate. Osc(0) never moves.
    Osc(double hz = 0.0)
        : step(hz / AudioRenderer::sampleRate)
    {
    }
    float sine()
    {
        const float v = lookup(phase);
        advance();
        return v;
    }
    float triangle()
    {
        // Gives 1 at phase 0, -1 at phase 0.5 and 1 again as phase nears 1.
        const float v = float(4.0 * std::abs(phase - 0.5) - 1.0);
        advance();
        return v;
    }
    void advance()
    {
        phase += step;
        // Subtracting the floor keeps phase in [0, 1) even when step exceeds one cycle.
        if (phase >= 1.0)
            phase -= std::floor(phase);
    }
    static float lookup(double p)
    {
        // Linear interpolation between table entries. Phase 0.25 gives f = 1024, which reads
        // t[1024] = sin(pi/2) = 1 exactly.
        const double f = p * kTableSize;
        const int i = int(f);
        const float frac = float(f - i);
        const auto &t = sineTable();
        return t[i] + (t[i + 1] - t[i]) * frac;
    }
};

// exp(-t / tau) advanced one sample at a time.
struct Decay
{
    double value = 1.0;
    double factor;
    explicit Decay(double tau)
        : factor(std::exp(-1.0 / (tau * AudioRenderer::sampleRate)))
    {
    }
    float next()
    {
        const float v = float(value);
        value *= factor;
        return v;
    }
};

void Mixer::leadNote(const ScoreNote &n)
{
    constexpr double sr = AudioRenderer::sampleRate;
    const std::size_t start = sampleAt(n.beat);
    const std::size_t held = std::size_t(m_score.secondsAt(n.beats) * sr);
    const double release = 0.12;
    const std::size_t releaseSamples = std::size_t(release * sr);
    // The note sounds for its held length plus a fixed 0.12 s release tail.
    const std::size_t length = held + releaseSamples;
    if (m_score.lead == Score::Pluck) {
        pluck(n, start, length);
        return;
    }
    const double f = frequency(n.midi);
    Osc a(f), b(2 * f), c(3 * f), vibrato(5.0);
    // The slow decay time depends on the voice: 0.1 s for flute, 1.2 s for electric piano, and 0.6
    // s otherwise.
    Decay slow(m_score.lead == Score::Flute ? 0.1 : (m_score.lead == Score::EPiano ? 1.2 : 0.6));
    Decay fast(m_score.lead == Score::EPiano ? 0.3 : 0.2);
    if (m_score.lead == Score::MusicBox) {
        // The music box swaps the 2x and 3x partials for 2.76x and 5.4x, which are not whole
        // multiples of the base frequency.
        b = Osc(2.76 * f);
        c = Osc(5.4 * f);
    }
    const std::size_t attack = std::size_t((m_score.lead == Score::Flute ? 0.02 : 0.005) * sr);
    const std::size_t vibratoFrom = std::size_t(0.2 * sr);
    // Writing stops at the buffer end, so notes near the end are cut off rather than overrunning.
    for (std::size_t i = 0; i < length && start + i < m_length; ++i) {
        float env = i < attack ? float(i) / float(attack) : 1.0f;
        float v;
        switch (m_score.lead) {
        case Score::Flute: {
            env *= 0.8f + 0.2f * slow.next();
            const float vib = vibrato.sine();
            // After 0.2 s, the vibrato nudges the phase by up to 0.3% of a step. A negative result
            // is wrapped back into range.
            if (i > vibratoFrom) {
                a.phase += a.step * 0.003 * vib;
                if (a.phase < 0)
                    a.phase += 1.0;
            }
            // The phase is captured before triangle() advances it, so the added sine at twice the
            // frequency stays aligned with the triangle.
            const double p = a.phase;
            v = 0.8f * a.triangle() + 0.2f * Osc::lookup(2 * p - std::floor(2 * p));
            break;
        }
        case Score::EPiano:
            env *= slow.next();
            v = a.sine() + 0.35f * fast.next() * b.sine() + 0.1f * c.sine();
            break;
        default: // music box: bell-like inharmonic partials
            env *= slow.next();
            v = a.sine() + 0.3f * fast.next() * b.sine() + 0.12f * c.sine();
            break;
        }
        if (i > held)
            env *= 1.0f - float(i - held) / float(releaseSamples);
        m_lead[start + i] += env * v * n.velocity;
    }
}

void Mixer::pluck(const ScoreNote &n, std::size_t start, std::size_t length)
{
    // Karplus-Strong: a noise burst circulating through a damped delay line.
    const double f = frequency(n.midi);
    // The delay-line length sets the pitch and is at least 2 samples, so very high notes still
    // have a line to average.
    const std::size_t period = std::max<std::size_t>(2, std::size_t(AudioRenderer::sampleRate / f));
    std::vector<float> line(period);
    for (float &s : line)
        s = noise();
    // The last 4000 samples fade linearly to silence. Shorter notes fade over their whole length.
    const std::size_t fadeFrom = length > 4000 ? length - 4000 : 0;
    float previous = 0.0f;
    for (std::size_t i = 0; i < length && start + i < m_length; ++i) {
        const std::size_t k = i % period;
        const float current = line[k];
        // Averaging neighbouring samples with a gain just under one half damps high frequencies
        // first, so the string decays and mellows.
        line[k] = 0.498f * (current + previous);
        previous = current;
        float gain = 1.0f;
        if (i > fadeFrom)
            gain = float(length - i) / float(length - fadeFrom);
        m_lead[start + i] += current * n.velocity * gain * 0.9f;
    }
}

void Mixer::padNote(const ScoreNote &n)
{
    constexpr double sr = AudioRenderer::sampleRate;
    const std::size_t start = sampleAt(n.beat);
    const std::size_t held = std::size_t(m_score.secondsAt(n.beats) * sr);
    const std::size_t attack = std::size_t(0.4 * sr), release = std::size_t(0.4 * sr);
    const std::size_t length = held + release;
    const double f = frequency(n.midi);
    // The two oscillators are detuned 0.3% apart and beat against each other. The 0.4 s attack and
    // release make the pad swell.
    Osc a(f * 1.003), b(f * 0.997), c(2 * f);
    const float level = n.velocity * 0.075f;
    for (std::size_t i = 0; i < length && start + i < m_length; ++i) {
        float env = i < attack ? float(i) / float(attack) : 1.0f;
        if (i > held)
            env *= 1.0f - float(i - held) / float(release);
        m_mix[start + i] += env * level * (a.sine() + b.sine() + 0.2f * c.sine());
    }
}

void Mixer::bassNote(const ScoreNote &n)
{
    constexpr double sr = AudioRenderer::sampleRate;
    const std::size_t start = sampleAt(n.beat);
    // Bass notes hold for 95% of their length, leaving a gap before the next note.
    const std::size_t held = std::size_t(m_score.secondsAt(n.beats) * 0.95 * sr);
    const std::size_t attack = std::size_t(0.005 * sr), release = std::size_t(0.06 * sr);
    const std::size_t length = held + release;
    const double f = frequency(n.midi);
    Osc a(f), b(2 * f);
    Decay decay(0.5);
    const float level = n.velocity * 0.42f;
    for (std::size_t i = 0; i < length && start + i < m_length; ++i) {
        // The decay term only falls toward 0.5, so a held bass never drops below half level before
        // its release.
        float env = (i < attack ? float(i) / float(attack) : 1.0f) * (0.5f + 0.5f * decay.next());
        if (i > held)
            env *= 1.0f - float(i - held) / float(release);
        m_mix[start + i] += env * level * (a.sine() + 0.25f * b.sine());
    }
}

void Mixer::hit(const ScoreHit &h)
{
    constexpr double sr = AudioRenderer::sampleRate;
    const std::size_t start = sampleAt(h.beat);
    const double seconds
        = h.kind == ScoreHit::Kick ? 0.3 : (h.kind == ScoreHit::Snare ? 0.2 : 0.06);
    const std::size_t length = std::size_t(seconds * sr);
    Osc body(h.kind == ScoreHit::Snare ? 190.0 : 45.0);
    Decay sweep(0.04),
        amp(h.kind == ScoreHit::Kick ? 0.18 : (h.kind == ScoreHit::Snare ? 0.07 : 0.02));
    Decay tone(0.05);
    float previousNoise = 0.0f;
    float smooth = 0.0f;
    for (std::size_t i = 0; i < length && start + i < m_length; ++i) {
        float v = 0.0f;
        if (h.kind == ScoreHit::Kick) {
            // The kick's pitch sweeps down from 155 Hz at the start toward 45 Hz as sweep decays.
            body.step = (45.0 + 110.0 * sweep.next()) / sr;
            v = amp.next() * body.sine() * 0.75f;
        } else if (h.kind == ScoreHit::Snare) {
            // The snare averages noise to soften it and adds a decaying 190 Hz tone.
            smooth += 0.5f * (noise() - smooth);
            v = amp.next() * smooth * 0.35f + tone.next() * body.sine() * 0.2f;
        } else {
            const float x = noise();
            // Any other kind uses the difference of successive noise samples, which keeps mostly
            // the high frequencies.
            v = amp.next() * (x - previousNoise) * 0.08f;
            previousNoise = x;
        }
        m_mix[start + i] += v * h.velocity;
    }
}

void Mixer::echo()
{
    // The delay is the time of beat 0.75 from the start. Because the loop reads samples it has
    // already echoed, each repeat is 0.28 times the one before.
    const std::size_t delay = sampleAt(0.75);
    if (delay == 0)
        return;
    for (std::size_t i = delay; i < m_length; ++i)
        m_lead[i] += 0.28f * m_lead[i - delay];
}

std::vector<std::int16_t> Mixer::run()
{
    for (const ScoreNote &n : m_score.melody)
        leadNote(n);
    echo();
    for (const ScoreNote &n : m_score.pad)
        padNote(n);
    for (const ScoreNote &n : m_score.bass)
        bassNote(n);
    for (const ScoreHit &h : m_score.hits)
        hit(h);

    // peak starts just above zero so a silent score doesn't divide by zero.
    float peak = 1e-6f;
    float low = 0.0f;
    for (std::size_t i = 0; i < m_length; ++i) {
        // A gentle low-pass takes the edge off the raw waveforms.
        low += 0.55f * (m_mix[i] + 0.5f * m_lead[i] - low);
        m_mix[i] = low;
        peak = std::max(peak, std::abs(low));
    }
    // Every render is scaled so its loudest sample reaches 0.89 of full scale.
    const float gain = 0.89f / peak;
    std::vector<std::int16_t> out(m_length);
    // The fade covers the last second, or the whole render if it is shorter. A sample at fade / 2
    // before the end is scaled by 0.5.
    const std::size_t fade = std::min<std::size_t>(m_length, AudioRenderer::sampleRate);
    for (std::size_t i = 0; i < m_length; ++i) {
        float v = m_mix[i] * gain;
        if (i + fade > m_length)
            v *= float(m_length - i) / float(fade);
        // Clamping before scaling to 32767 keeps the values within int16.
        out[i] = std::int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
    }
    return out;
}

} // namespace

std::vector<std::int16_t> AudioRenderer::render(const Score &score, quint64 seed)
{
    // Each call makes a new Mixer, so no buffers or noise state carry over between renders.
    return Mixer(score, seed).run();
}

} // namespace MusicService
