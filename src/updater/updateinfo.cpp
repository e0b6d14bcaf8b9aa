/*
 * Reads the service's announcement from JSON and orders dotted version strings numerically, part
 * by part.
 */
#include "updateinfo.h"

#include <QStringList>

namespace {

QString stringField(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

// A part past the list's end or not parsing as base 10 is 0, so "1.2" equals "1.2.0" and "1.x"
// equals "1.0".
int versionPart(const QStringList &parts, qsizetype index)
{
    if (index >= parts.size())
        return 0;
    bool ok = false;
    const int value = parts.at(index).toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

UpdateInfo UpdateInfo::fromReply(const QJsonObject &reply)
{
    const QJsonValue data = reply.value(QLatin1String("data"));
    // When "data" is missing or not an object, the fields are read from the reply itself.
    const QJsonObject source = data.isObject() ? data.toObject() : reply;
    UpdateInfo info;
    info.latestVersion = stringField(source, "latest_version");
    info.downloadUrl = stringField(source, "download_url");
    info.releaseNotes = stringField(source, "release_notes");
    info.md5 = stringField(source, "md5");
    info.signature = stringField(source, "signature");
    return info;
}

int compareVersions(const QString &latest, const QString &current)
{
    // KeepEmptyParts keeps positions aligned: "1..3" has three parts, the empty middle one
    // counting as 0.
    const QStringList a = latest.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    const QStringList b = current.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    const qsizetype count = qMax(a.size(), b.size());
    // For "1.10" against "1.9", the second part gives 10 > 9, so 1 is returned.
    for (qsizetype i = 0; i < count; ++i) {
        const int x = versionPart(a, i);
        const int y = versionPart(b, i);
        // The sign only: a plain difference could overflow for extreme parts.
        if (x != y)
            return x > y ? 1 : -1;
    }
    return 0;
}
