#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace MusicService {

// A forced failure for one endpoint (or "*" for all of them).
struct FailureRule
{
    enum Mode { None, Status, NotJson, Http500, Http404, Empty, Drop, Hang, Garbage };

    Mode mode = None;
    int code = 1;
    QString message = QStringLiteral("服务暂时不可用");
    int remaining = -1; // requests still to fail; -1 = until changed

    bool active() const { return mode != None && remaining != 0; }
};

// Fault switches for tests. The command line and the admin endpoint set them
// with the same "name=value" settings:
//   stream-rate=BYTES_PER_SECOND   stream-no-length=1   stream-cut-after=BYTES
//   delay=MS | delay=ENDPOINT=MS
//   fail=ENDPOINT=MODE[:CODE[:MESSAGE]][@COUNT]   (MODE: status, notjson, http500,
//        http404, empty, drop, hang, garbage, none)
class FaultSettings
{
public:
    static const QStringList &endpoints();

    bool apply(const QString &name, const QString &value, QString *error);
    void reset();

    qint64 streamRate() const { return m_streamRate; }
    bool streamNoLength() const { return m_streamNoLength; }
    qint64 streamCutAfter() const { return m_streamCutAfter; }

    int delayFor(const QString &endpoint) const;
    // The failure to answer this request with; counts down a limited rule.
    FailureRule takeFailure(const QString &endpoint);

    QJsonObject toJson() const;

private:
    bool applyFail(const QString &value, QString *error);

    qint64 m_streamRate = 0;
    bool m_streamNoLength = false;
    qint64 m_streamCutAfter = -1;
    QHash<QString, int> m_delays; // "*" for every endpoint
    QHash<QString, FailureRule> m_failures;
};

} // namespace MusicService
