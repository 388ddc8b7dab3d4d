#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

namespace kestu::PropertyList {

// Reads a property list in XML or binary form into Qt values: dictionaries as
// QVariantMap, arrays as QVariantList, strings as QString, integers as qint64,
// reals as double, booleans, dates as UTC QDateTime and
// data as QByteArray. Nothing when the bytes are not a property list.
std::optional<QVariant> parse(const QByteArray &data);

// Reads a whole file with parse(); nothing when the file cannot be read. Files over
// `maxSize` bytes are refused unread.
std::optional<QVariant> read(const QString &path, qint64 maxSize = 16 * 1024 * 1024);

// The top-level dictionary of a property-list file, or nothing.
std::optional<QVariantMap> readDictionary(const QString &path);

// Writes Qt values (the types above) as an XML or a binary property list.
QByteArray toXml(const QVariant &value);
QByteArray toBinary(const QVariant &value);

} // namespace kestu::PropertyList
