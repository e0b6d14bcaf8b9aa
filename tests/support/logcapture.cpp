/*
 * Installs a process-wide Qt message handler that records each message's type, category and text
 * into a mutex-guarded global list while a LogCapture exists, and forwards every message to the
 * handler that was installed before. The constructor clears the list, turns recording on and
 * applies filter rules. The destructor restores the earlier handler, resets the rules and empties
 * the list. The accessors work on a copy taken under the lock.
 */
#include "logcapture.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex g_mutex;
QList<LogCapture::Line> g_lines;
QtMessageHandler g_previous = nullptr;
bool g_active = false;

void capture(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    {
        QMutexLocker lock(&g_mutex);
        // Messages arriving while no capture is active are only forwarded, not stored.
        if (g_active)
            g_lines.append(
                { type, QString::fromLatin1(context.category ? context.category : ""), text });
    }
    // Called after the lock is released, so the previous handler runs without g_mutex held.
    if (g_previous)
        g_previous(type, context, text);
}

} // namespace

LogCapture::LogCapture(const QString &rules)
{
    {
        QMutexLocker lock(&g_mutex);
        g_lines.clear();
        g_active = true;
    }
    // qInstallMessageHandler returns the handler it replaces, and the destructor reinstalls it.
    g_previous = qInstallMessageHandler(capture);
    if (!rules.isEmpty())
        QLoggingCategory::setFilterRules(rules);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(g_previous);
    QLoggingCategory::setFilterRules(QString());
    QMutexLocker lock(&g_mutex);
    g_active = false;
    g_lines.clear();
}

QList<LogCapture::Line> LogCapture::lines() const
{
    QMutexLocker lock(&g_mutex);
    return g_lines;
}

QStringList LogCapture::texts() const
{
    QStringList result;
    for (const Line &line : lines())
        result << line.text;
    return result;
}

QStringList LogCapture::matching(const QString &part) const
{
    QStringList result;
    for (const Line &line : lines()) {
        if (line.text.contains(part))
            result << line.text;
    }
    return result;
}

QString LogCapture::all() const
{
    return texts().join(QLatin1Char('\n'));
}

void LogCapture::clear()
{
    QMutexLocker lock(&g_mutex);
    g_lines.clear();
}
