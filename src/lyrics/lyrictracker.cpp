/*
 * Reads line, word and progress from the parser at each position and reports whether any changed
 * enough to repaint.
 */
#include "lyrictracker.h"

#include "lyricparser.h"

#include <cmath>

bool LyricTracker::update(LyricParser &parser, qint64 position)
{
    const QString text = parser.currentLineText(position);
    const int index = parser.currentCharIndex(position);
    const float progress = parser.currentCharProgress(position);

    const float oldProgress = m_charProgress;
    // Progress is stored even when not reported, so the next call compares against the newest
    // value.
    m_charProgress = progress;
    if (text == m_text && index == m_charIndex)
        return std::fabs(double(progress) - double(oldProgress)) > 0.001;

    m_text = text;
    m_charIndex = index;
    // The word list is fetched again only when the line or word changed.
    m_chars = parser.currentLineChars(position);
    m_charCount = int(m_chars.size());
    return true;
}
