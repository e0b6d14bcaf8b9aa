#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects every log message of the process while it exists (and still
// passes them on to the previous handler), so tests can check log lines.
class LogCapture
{
public:
    struct Line
    {
        QtMsgType type;
        QString category;
        QString text;
    };

    // `rules` are logging filter rules applied while capturing, such as
    // "mirelo.*.debug=true"; they are cleared again afterwards.
    explicit LogCapture(const QString &rules = QStringLiteral("mirelo.*.debug=true"));
    ~LogCapture();

    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QList<Line> lines() const;
    QStringList texts() const;
    // Texts of the lines that contain `part`.
    QStringList matching(const QString &part) const;
    // The whole log as one text, one line per message.
    QString all() const;
    void clear();
};
