/*
 * Implements JsonReader's typed accessors. Each looks the member up through value() or
 * optionalValue(), checks its JSON type, and on a mismatch records a path-qualified message
 * through fail() and returns an empty value. Because fail() keeps only the first message and the
 * lookups return at once after a failure, a chain of reads after an error adds no new messages.
 * Paths are built with member() and element(): member(element("apps", 2), "releases") gives
 * "apps[2].releases".
 */
#include "JsonReader.h"

#include <limits>

namespace kestu {

void JsonReader::fail(const QString &path, const QString &what)
{
    // The first error wins; later failures are ignored so the message points at the earliest
    // problem.
    if (m_error.isEmpty())
        m_error = path.isEmpty() ? what : path + QStringLiteral(": ") + what;
}

QString JsonReader::member(const QString &path, const QString &key)
{
    // An empty path is the document root: member("", "apps") gives "apps", member("apps[2]",
    // "size") gives "apps[2].size".
    return path.isEmpty() ? key : path + u'.' + key;
}

QString JsonReader::element(const QString &path, qsizetype index)
{
    // No dot is added before the index: element("apps", 2) gives "apps[2]".
    return path + u'[' + QString::number(index) + u']';
}

QJsonValue JsonReader::value(const QJsonObject &object, const QString &path, const QString &key)
{
    // Once failed, nothing is looked up and no further error can be recorded.
    if (failed())
        return {};
    const auto it = object.constFind(key);
    // Absence is reported as "missing" at the member's full path.
    if (it == object.constEnd()) {
        fail(member(path, key), QStringLiteral("missing"));
        return {};
    }
    return it.value();
}

std::optional<QJsonValue> JsonReader::optionalValue(const QJsonObject &object, const QString &, const QString &key)
{
    if (failed())
        return std::nullopt;
    const QJsonValue value = object.value(key);
    // Missing and null are the same for optional members, so "key": null reads like no key at all.
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value;
}

QString JsonReader::string(const QJsonObject &object, const QString &path, const QString &key)
{
    const QJsonValue v = value(object, path, key);
    if (failed())
        return {};
    if (!v.isString()) {
        fail(member(path, key), QStringLiteral("expected a string"));
        return {};
    }
    return v.toString();
}

std::optional<QString> JsonReader::optionalString(const QJsonObject &object, const QString &path, const QString &key)
{
    const auto v = optionalValue(object, path, key);
    if (!v)
        return std::nullopt;
    if (!v->isString()) {
        fail(member(path, key), QStringLiteral("expected a string"));
        return std::nullopt;
    }
    return v->toString();
}

qint64 JsonReader::integer(const QJsonObject &object, const QString &path, const QString &key)
{
    const QJsonValue v = value(object, path, key);
    if (failed())
        return 0;
    // toInteger gives its default for anything that is not a whole number in range,
    // so two different defaults tell a real integer apart.
    const qint64 a = v.toInteger(0);
    const qint64 b = v.toInteger(1);
    // A value of 7 gives 7 for both defaults and is accepted; 2.5 gives 0 and 1 and is refused, as
    // is a number beyond the qint64 range.
    if (!v.isDouble() || a != b) {
        fail(member(path, key), QStringLiteral("expected an integer"));
        return 0;
    }
    return a;
}

std::optional<bool> JsonReader::optionalBool(const QJsonObject &object, const QString &path, const QString &key)
{
    const auto v = optionalValue(object, path, key);
    if (!v)
        return std::nullopt;
    if (!v->isBool()) {
        fail(member(path, key), QStringLiteral("expected a boolean"));
        return std::nullopt;
    }
    return v->toBool();
}

std::optional<QStringList> JsonReader::optionalStringList(const QJsonObject &object, const QString &path,
                                                          const QString &key)
{
    const auto v = optionalValue(object, path, key);
    if (!v)
        return std::nullopt;
    if (!v->isArray()) {
        fail(member(path, key), QStringLiteral("expected an array"));
        return std::nullopt;
    }
    const QJsonArray array = v->toArray();
    QStringList result;
    result.reserve(array.size());
    // The first non-string item stops the read with a path such as "tags[3]"; nothing partial is
    // returned.
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonValue item = array.at(i);
        if (!item.isString()) {
            fail(element(member(path, key), i), QStringLiteral("expected a string"));
            return std::nullopt;
        }
        result.append(item.toString());
    }
    return result;
}

QJsonObject JsonReader::object(const QJsonObject &object, const QString &path, const QString &key)
{
    const QJsonValue v = value(object, path, key);
    if (failed())
        return {};
    if (!v.isObject()) {
        fail(member(path, key), QStringLiteral("expected an object"));
        return {};
    }
    return v.toObject();
}

std::optional<QJsonObject> JsonReader::optionalObject(const QJsonObject &object, const QString &path,
                                                      const QString &key)
{
    const auto v = optionalValue(object, path, key);
    if (!v)
        return std::nullopt;
    if (!v->isObject()) {
        fail(member(path, key), QStringLiteral("expected an object"));
        return std::nullopt;
    }
    return v->toObject();
}

QJsonArray JsonReader::array(const QJsonObject &object, const QString &path, const QString &key)
{
    const QJsonValue v = value(object, path, key);
    if (failed())
        return {};
    if (!v.isArray()) {
        fail(member(path, key), QStringLiteral("expected an array"));
        return {};
    }
    return v.toArray();
}

// Used for array items, where the caller builds the item's path itself with element().
QJsonObject JsonReader::objectElement(const QJsonValue &value, const QString &path)
{
    if (failed())
        return {};
    if (!value.isObject()) {
        fail(path, QStringLiteral("expected an object"));
        return {};
    }
    return value.toObject();
}

} // namespace kestu
