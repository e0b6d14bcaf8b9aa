/*
 * Converts property values to JSON and back by dispatching on the runtime type of a QVariant.
 * toJson() tries its cases in a fixed order: script value, object pointer, enum, gadget, text-like
 * types, maps, lists, then Qt's generic conversion. fromJson() decodes the JSON value and converts
 * it to the requested type.
 */
#include "variantjson.h"

#include <QAssociativeIterable>
#include <QJsonArray>
#include <QJsonObject>
#include <QJSValue>
#include <QMetaProperty>
#include <QSequentialIterable>

namespace VariantJson {

QJsonValue toJson(const QVariant &value, int depth)
{
    // Nesting deeper than 8 levels becomes null, which bounds the recursion.
    if (!value.isValid() || depth > 8)
        return QJsonValue::Null;
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        return toJson(value.value<QJSValue>().toVariant(), depth + 1);
    const QMetaType type = value.metaType();
    if (type.flags() & QMetaType::PointerToQObject) {
        const QObject *object = value.value<QObject *>();
        return object ? QJsonValue(object->objectName()) : QJsonValue::Null;
    }
    if (type.flags() & QMetaType::IsEnumeration)
        return value.toInt();
    if ((type.flags() & QMetaType::IsGadget) && type.metaObject()) {
        QJsonObject fields;
        const QMetaObject *meta = type.metaObject();
        // Starting at propertyOffset() takes only the gadget's own properties, not those of a base
        // gadget.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            fields.insert(QString::fromLatin1(property.name()),
                          toJson(property.readOnGadget(value.constData()), depth + 1));
        }
        return fields;
    }
    // Text-like types are handled ahead of the container branches, so each comes out as one
    // string.
    if (type.id() == QMetaType::QString || type.id() == QMetaType::QByteArray
        || type.id() == QMetaType::QUrl || type.id() == QMetaType::QColor)
        return value.toString();
    if (value.canConvert<QAssociativeIterable>()) {
        QJsonObject fields;
        const QAssociativeIterable map = value.value<QAssociativeIterable>();
        for (auto it = map.begin(); it != map.end(); ++it)
            fields.insert(it.key().toString(), toJson(it.value(), depth + 1));
        return fields;
    }
    if (value.canConvert<QSequentialIterable>()) {
        QJsonArray items;
        const QSequentialIterable list = value.value<QSequentialIterable>();
        for (const QVariant &item : list)
            items.append(toJson(item, depth + 1));
        return items;
    }
    const QJsonValue plain = QJsonValue::fromVariant(value);
    // When Qt's own conversion gives null but the value has a string form, that string is used
    // instead.
    return plain.isNull() && value.canConvert<QString>() ? QJsonValue(value.toString()) : plain;
}

QVariant fromJson(const QJsonValue &json, QMetaType type)
{
    QVariant value = json.toVariant();
    // A JSON number arrives as a double and is converted for an int property, e.g. 3.0 to 3. A
    // QVariant target keeps the decoded value unchanged.
    if (type.isValid() && type != QMetaType::fromType<QVariant>() && value.metaType() != type
        && value.canConvert(type))
        value.convert(type);
    return value;
}

} // namespace VariantJson
