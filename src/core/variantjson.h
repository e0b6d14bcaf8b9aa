#pragma once

#include <QJsonValue>
#include <QMetaType>
#include <QVariant>

// Property values as JSON and back, for the automation probe: objects by
// their objectName, gadgets (SongInfo) and lists of them as objects and
// arrays, script values unwrapped.
namespace VariantJson {

QJsonValue toJson(const QVariant &value, int depth = 0);
// Converted to the type a property or parameter expects, where it can be.
QVariant fromJson(const QJsonValue &json, QMetaType type);

} // namespace VariantJson
