#pragma once

#include <QList>
#include <QQuickItem>
#include <QString>

// Items of the visual tree below root. Delegates of views have no QObject
// parent, so QObject::findChild does not reach them.
inline QList<QQuickItem *> itemsBelow(QQuickItem *root)
{
    QList<QQuickItem *> found;
    if (!root)
        return found;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        found.append(child);
        found.append(itemsBelow(child));
    }
    return found;
}

inline QQuickItem *itemBelow(QQuickItem *root, const QString &name)
{
    const QList<QQuickItem *> items = itemsBelow(root);
    for (QQuickItem *candidate : items) {
        if (candidate->objectName() == name)
            return candidate;
    }
    return nullptr;
}
