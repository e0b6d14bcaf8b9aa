#pragma once

#include <QString>

// File names made from outside text (titles, singers, album names) that every
// supported file system accepts.
class SafeFileName
{
public:
    static constexpr int defaultMaxBytes = 200;

    // Characters forbidden on Windows or Linux (< > : " / \ | ? * and control
    // characters) become "_", trailing dots and blanks go, the UTF-8 length is
    // cut to maxBytes without splitting a character, and a name Windows
    // reserves (CON, NUL, COM1, ...) or nothing at all gets a "_" in front.
    static QString fromText(const QString &text, int maxBytes = defaultMaxBytes);
};
