#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <QVector>

namespace MusicService {

// A composed song: notes in beats, plus the sung lines whose words sit on the
// melody's notes. The renderer and the lyric writer both read it, so the
// lyric timings always match the audio.
struct ScoreNote
{
    double beat = 0;
    double beats = 0;
    int midi = 60;
    float velocity = 0.8f;
};

struct ScoreHit
{
    enum Kind { Kick, Snare, Hat };
    double beat = 0;
    Kind kind = Kick;
    float velocity = 0.8f;
};

struct SungWord
{
    QString text;
    double beat = 0;
    double beats = 0; // 0 for a role prefix such as "男："
};

struct SungLine
{
    QList<SungWord> words;
};

struct Score
{
    enum Lead { Flute, EPiano, Pluck, MusicBox };

    double bpm = 100;
    int bars = 0;
    Lead lead = Flute;
    bool drums = true;
    double tailSeconds = 2.5;
    QVector<ScoreNote> melody;
    QVector<ScoreNote> bass;
    QVector<ScoreNote> pad; // chord tones held for a bar
    QVector<ScoreHit> hits;
    QList<SungLine> lines;

    double secondsAt(double beat) const { return beat * 60.0 / bpm; }
    qint64 msAt(double beat) const { return qRound64(beat * 60000.0 / bpm); }
    qint64 lengthMs() const { return qRound64((secondsAt(bars * 4.0) + tailSeconds) * 1000.0); }
};

// What the composer needs to know about a song.
struct SongSpec
{
    quint64 seed = 1;
    int targetSeconds = 60;
    bool instrumental = false;
    bool duet = false;
    bool rap = false;
    QStringList chorus; // sung again at every chorus
    QStringList verses; // taken four at a time, in order, cycling
};

} // namespace MusicService
