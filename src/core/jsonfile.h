#pragma once

#include <QJsonObject>
#include <QString>

// The small JSON files the program keeps its state in: read whole, replaced
// atomically when written.
namespace JsonFile {

// The file's object; empty when it is missing, unreadable or not an object
// (ok, when given, tells which).
QJsonObject read(const QString &path, bool *ok = nullptr);
// Replaces the file through QSaveFile, creating its folder when missing;
// false when it could not be written.
bool write(const QString &path, const QJsonObject &object);

} // namespace JsonFile
