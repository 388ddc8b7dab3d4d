#pragma once

#include <QJsonValue>
#include <QMap>
#include <QString>

namespace kestu {

class JsonReader;

// A text in several languages: a map from language code to text. In JSON either an
// object of code → text, or a plain string meaning the Danish text alone.
struct LocalizedText {
    QMap<QString, QString> values;

    LocalizedText() = default;
    explicit LocalizedText(QMap<QString, QString> map) : values(std::move(map)) {}

    // The text for `language`, else English, else Danish, else any, else empty.
    QString text(const QString &language) const;

    static LocalizedText read(JsonReader &reader, const QJsonValue &value, const QString &path);
    // Always an object, also for a text that was read from a plain string.
    QJsonValue toJson() const;

    bool operator==(const LocalizedText &) const = default;
};

size_t qHash(const LocalizedText &text, size_t seed = 0);

} // namespace kestu
