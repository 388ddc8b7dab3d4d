#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

namespace kestu {

// Reads typed members out of JSON objects for the document readers, remembering
// the first shape error with the path where it occurred
// ("apps[2].releases[0].size: expected an integer"). After an error every read
// returns an empty value, so callers check `failed()` once at the end.
// Optional members may be missing or null; required ones may be neither.
class JsonReader {
public:
    bool failed() const { return !m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    void fail(const QString &path, const QString &what);

    static QString member(const QString &path, const QString &key);
    static QString element(const QString &path, qsizetype index);

    QString string(const QJsonObject &object, const QString &path, const QString &key);
    std::optional<QString> optionalString(const QJsonObject &object, const QString &path, const QString &key);
    qint64 integer(const QJsonObject &object, const QString &path, const QString &key);
    std::optional<bool> optionalBool(const QJsonObject &object, const QString &path, const QString &key);
    std::optional<QStringList> optionalStringList(const QJsonObject &object, const QString &path, const QString &key);
    QJsonObject object(const QJsonObject &object, const QString &path, const QString &key);
    std::optional<QJsonObject> optionalObject(const QJsonObject &object, const QString &path, const QString &key);
    QJsonArray array(const QJsonObject &object, const QString &path, const QString &key);
    // A required value of any type (present and not null).
    QJsonValue value(const QJsonObject &object, const QString &path, const QString &key);
    // An optional value of any type: nothing when missing or null.
    std::optional<QJsonValue> optionalValue(const QJsonObject &object, const QString &path, const QString &key);

    // Element checks for arrays.
    QJsonObject objectElement(const QJsonValue &value, const QString &path);

private:
    QString m_error;
};

} // namespace kestu
