#pragma once

#include <QCoreApplication>
#include <QString>
#include <QVariantList>

class LyricParser;

// The lyric state the UI follows during playback: current line text, current
// word and its progress. Updated from the playback position.
class LyricTracker
{
public:
    // Moves to position; true when listeners must be told. A progress change
    // of 0.001 or less inside the same word and line is not worth a repaint.
    bool update(LyricParser &parser, qint64 position);

    QString text() const { return m_text; }
    int charIndex() const { return m_charIndex; }
    float charProgress() const { return m_charProgress; }
    QVariantList chars() const { return m_chars; }
    int charCount() const { return m_charCount; }

private:
    QString m_text = QCoreApplication::translate("LyricTracker", "Mirelo音乐！");
    int m_charIndex = -1;
    float m_charProgress = 0.0f;
    QVariantList m_chars;
    int m_charCount = 0;
};
