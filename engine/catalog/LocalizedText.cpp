/*
 * Picks, reads, writes and hashes texts keyed by language code, with a plain JSON string taken as
 * the Danish text.
 */
#include "LocalizedText.h"

#include "JsonReader.h"

#include <QHash>
#include <QJsonObject>

namespace kestu {

QString LocalizedText::text(const QString &language) const
{
    // For values {da, de} and language "fr", neither "fr" nor "en" is found, so the Danish text is
    // returned.
    for (const QString &code : {language, QStringLiteral("en"), QStringLiteral("da")}) {
        const auto it = values.constFind(code);
        if (it != values.constEnd())
            return it.value();
    }
    // QMap keeps keys sorted, so "any" is the smallest code: {de, sv} gives the German text.
    return values.isEmpty() ? QString() : values.first();
}

LocalizedText LocalizedText::read(JsonReader &reader, const QJsonValue &value, const QString &path)
{
    if (reader.failed())
        return {};
    if (value.isString())
        return LocalizedText({{QStringLiteral("da"), value.toString()}});
    if (!value.isObject()) {
        reader.fail(path, QStringLiteral("expected a string or an object of texts"));
        return {};
    }
    const QJsonObject object = value.toObject();
    LocalizedText result;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        // One non-string entry fails the whole text, at a path such as "notes.de".
        if (!it.value().isString()) {
            reader.fail(JsonReader::member(path, it.key()), QStringLiteral("expected a string"));
            return {};
        }
        result.values.insert(it.key(), it.value().toString());
    }
    return result;
}

QJsonValue LocalizedText::toJson() const
{
    QJsonObject object;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

size_t qHash(const LocalizedText &text, size_t seed)
{
    QtPrivate::QHashCombine combine;
    // QMap iterates in key order, so equal maps always hash alike whatever order they were filled
    // in.
    for (auto it = text.values.constBegin(); it != text.values.constEnd(); ++it) {
        seed = combine(seed, it.key());
        seed = combine(seed, it.value());
    }
    return seed;
}

} // namespace kestu
