/*
 * Parses and holds fault switches for tests. apply takes one name=value setting and updates the
 * stream limits, per-endpoint delays or per-endpoint failure rules; it rejects unknown names,
 * unknown endpoints and malformed numbers with an error text. Request handling then asks delayFor
 * and takeFailure for each endpoint, where an endpoint's own entry wins over the "*" entry.
 * takeFailure counts down rules limited by "@COUNT". toJson reports the current state, and reset
 * restores every default.
 */
#include "faultsettings.h"

#include <QJsonArray>

namespace MusicService {

namespace {

// Accepts only a whole non-negative number, with surrounding spaces allowed; on failure out is
// left unchanged.
bool parseCount(const QString &text, qint64 *out)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok || v < 0)
        return false;
    *out = v;
    return true;
}

// An empty value counts as true, so a bare switch turns the option on; any word outside the listed
// ones is rejected.
bool parseBool(const QString &text, bool *out)
{
    const QString t = text.trimmed().toLower();
    if (t.isEmpty() || t == QLatin1String("1") || t == QLatin1String("true")
        || t == QLatin1String("on")) {
        *out = true;
        return true;
    }
    if (t == QLatin1String("0") || t == QLatin1String("false") || t == QLatin1String("off")) {
        *out = false;
        return true;
    }
    return false;
}

// Reverse of the modes table in applyFail, used when toJson reports rules.
const char *modeName(FailureRule::Mode mode)
{
    switch (mode) {
    case FailureRule::Status:
        return "status";
    case FailureRule::NotJson:
        return "notjson";
    case FailureRule::Http500:
        return "http500";
    case FailureRule::Http404:
        return "http404";
    case FailureRule::Empty:
        return "empty";
    case FailureRule::Drop:
        return "drop";
    case FailureRule::Hang:
        return "hang";
    case FailureRule::Garbage:
        return "garbage";
    case FailureRule::None:
        break;
    }
    return "none";
}

} // namespace

// The endpoint names that delay and fail accept besides "*"; any other name is rejected.
const QStringList &FaultSettings::endpoints()
{
    static const QStringList list = {
        QStringLiteral("search/hot"),    QStringLiteral("search/suggest"),
        QStringLiteral("search"),        QStringLiteral("top/song"),
        QStringLiteral("top/playlist"),  QStringLiteral("playlist/track/all"),
        QStringLiteral("song/url"),      QStringLiteral("search/lyric"),
        QStringLiteral("lyric"),         QStringLiteral("login"),
        QStringLiteral("captcha/sent"),  QStringLiteral("login/cellphone"),
        QStringLiteral("login/token"),   QStringLiteral("user/detail"),
        QStringLiteral("user/playlist"), QStringLiteral("app/checkupdate"),
        QStringLiteral("stream"),        QStringLiteral("image"),
        QStringLiteral("app/download"),
    };
    return list;
}

// Assigning a default-constructed object clears delays and failures and restores the stream
// defaults in one step.
void FaultSettings::reset()
{
    *this = FaultSettings();
}

bool FaultSettings::apply(const QString &name, const QString &value, QString *error)
{
    if (name == QLatin1String("stream-rate")) {
        if (!parseCount(value, &m_streamRate)) {
            *error = QStringLiteral("stream-rate needs a number of bytes per second");
            return false;
        }
        return true;
    }
    if (name == QLatin1String("stream-no-length")) {
        if (!parseBool(value, &m_streamNoLength)) {
            *error = QStringLiteral("stream-no-length needs 1 or 0");
            return false;
        }
        return true;
    }
    if (name == QLatin1String("stream-cut-after")) {
        // Handled before parseCount because parseCount rejects negative numbers.
        if (value.trimmed() == QLatin1String("-1") || value.trimmed() == QLatin1String("off")) {
            m_streamCutAfter = -1;
            return true;
        }
        if (!parseCount(value, &m_streamCutAfter)) {
            *error = QStringLiteral("stream-cut-after needs a number of bytes (or -1)");
            return false;
        }
        return true;
    }
    if (name == QLatin1String("delay")) {
        // Without "=", the delay applies to "*". "search=250" sets 250 ms for search only, and
        // "300" sets 300 ms for every endpoint.
        const int eq = int(value.indexOf(QLatin1Char('=')));
        const QString endpoint = eq < 0 ? QStringLiteral("*") : value.left(eq);
        qint64 ms = 0;
        if (!parseCount(eq < 0 ? value : value.mid(eq + 1), &ms) || ms > 600000) {
            *error = QStringLiteral("delay needs [ENDPOINT=]MILLISECONDS (at most 600000)");
            return false;
        }
        if (endpoint != QLatin1String("*") && !endpoints().contains(endpoint)) {
            *error = QStringLiteral("unknown endpoint \"%1\"").arg(endpoint);
            return false;
        }
        // A zero delay removes the entry, so the endpoint falls back to the "*" delay again.
        if (ms == 0)
            m_delays.remove(endpoint);
        else
            m_delays.insert(endpoint, int(ms));
        return true;
    }
    if (name == QLatin1String("fail"))
        return applyFail(value, error);
    *error = QStringLiteral("unknown fault setting \"%1\"").arg(name);
    return false;
}

bool FaultSettings::applyFail(const QString &value, QString *error)
{
    const int eq = int(value.indexOf(QLatin1Char('=')));
    // An eq of 0 means an empty endpoint and -1 means no "="; both are rejected.
    if (eq <= 0) {
        *error = QStringLiteral("fail needs ENDPOINT=MODE");
        return false;
    }
    const QString endpoint = value.left(eq);
    if (endpoint != QLatin1String("*") && !endpoints().contains(endpoint)) {
        *error = QStringLiteral("unknown endpoint \"%1\"").arg(endpoint);
        return false;
    }
    QString spec = value.mid(eq + 1);
    FailureRule rule;
    // The last "@" is used, and text after it that is not a count stays in the spec. For example,
    // "song/url=status:301:gone@2" gives count 2 and spec "status:301:gone".
    const int at = int(spec.lastIndexOf(QLatin1Char('@')));
    if (at >= 0) {
        qint64 count = 0;
        if (parseCount(spec.mid(at + 1), &count)) {
            rule.remaining = int(count);
            spec.truncate(at);
        }
    }
    // For the example above, the parts are status, 301 and gone.
    const QStringList parts = spec.split(QLatin1Char(':'));
    const QString mode = parts.value(0).trimmed().toLower();
    static const QHash<QString, FailureRule::Mode> modes = {
        { QStringLiteral("none"), FailureRule::None },
        { QStringLiteral("status"), FailureRule::Status },
        { QStringLiteral("notjson"), FailureRule::NotJson },
        { QStringLiteral("http500"), FailureRule::Http500 },
        { QStringLiteral("http404"), FailureRule::Http404 },
        { QStringLiteral("empty"), FailureRule::Empty },
        { QStringLiteral("drop"), FailureRule::Drop },
        { QStringLiteral("hang"), FailureRule::Hang },
        { QStringLiteral("garbage"), FailureRule::Garbage },
    };
    if (!modes.contains(mode)) {
        *error = QStringLiteral("unknown failure mode \"%1\"").arg(mode);
        return false;
    }
    rule.mode = modes.value(mode);
    // Only status reads a code, and the remaining parts are joined back with ":" so a message may
    // contain colons. Status without a code keeps code 1 and the default message, and other modes
    // ignore extra parts.
    if (rule.mode == FailureRule::Status && parts.size() > 1) {
        bool ok = false;
        rule.code = parts[1].toInt(&ok);
        if (!ok) {
            *error = QStringLiteral("status failure needs a numeric code");
            return false;
        }
        // An explicit code without a message gives a reply without "message".
        rule.message = parts.size() > 2 ? parts.mid(2).join(QLatin1Char(':')) : QString();
    }
    // Mode none removes the endpoint's rule instead of storing an inactive one.
    if (rule.mode == FailureRule::None)
        m_failures.remove(endpoint);
    else
        m_failures.insert(endpoint, rule);
    return true;
}

int FaultSettings::delayFor(const QString &endpoint) const
{
    // The endpoint's own delay wins over the "*" delay; with neither set, the delay is 0.
    return m_delays.value(endpoint, m_delays.value(QStringLiteral("*"), 0));
}

FailureRule FaultSettings::takeFailure(const QString &endpoint)
{
    // Checks the endpoint's own rule first, then "*". An inactive entry is skipped, so a "*" rule
    // can still apply.
    for (const QString &key : { endpoint, QStringLiteral("*") }) {
        auto it = m_failures.find(key);
        if (it == m_failures.end() || !it->active())
            continue;
        // Copied before the countdown, so the returned rule shows remaining as it was. A rule with
        // -1 never counts down, and one that reaches 0 is erased.
        FailureRule rule = *it;
        if (it->remaining > 0 && --it->remaining == 0)
            m_failures.erase(it);
        return rule;
    }
    // The default rule has mode None, meaning the request is answered normally.
    return FailureRule();
}

QJsonObject FaultSettings::toJson() const
{
    QJsonObject delays;
    for (auto it = m_delays.constBegin(); it != m_delays.constEnd(); ++it)
        delays.insert(it.key(), it.value());
    QJsonObject failures;
    for (auto it = m_failures.constBegin(); it != m_failures.constEnd(); ++it) {
        QJsonObject rule { { QStringLiteral("mode"), QLatin1String(modeName(it->mode)) },
                           { QStringLiteral("remaining"), it->remaining } };
        // Code and message are reported only for status rules, the only mode for which applyFail
        // reads a code and message.
        if (it->mode == FailureRule::Status) {
            rule.insert(QStringLiteral("code"), it->code);
            rule.insert(QStringLiteral("message"), it->message);
        }
        failures.insert(it.key(), rule);
    }
    return QJsonObject { { QStringLiteral("stream_rate"), m_streamRate },
                         { QStringLiteral("stream_no_length"), m_streamNoLength },
                         { QStringLiteral("stream_cut_after"), m_streamCutAfter },
                         { QStringLiteral("delays"), delays },
                         { QStringLiteral("failures"), failures } };
}

} // namespace MusicService
