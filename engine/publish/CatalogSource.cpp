#include "CatalogSource.h"

#include "catalog/JsonReader.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace kestu {

namespace {

// A source document is a few kilobytes; anything near this is not one.
constexpr qint64 largestDocument = 16 * 1024 * 1024;

// A rollout's start as the catalog writes it, in UTC to the second; empty when the
// text is no ISO 8601 date or date and time. A bare date is its midnight in UTC.
QString rolloutStartOf(const QString &text)
{
    QDateTime moment;
    if (text.size() == 10)
        moment = QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0), Qt::UTC);
    else
        moment = QDateTime::fromString(text, Qt::ISODate);
    return moment.isValid() ? moment.toUTC().toString(Qt::ISODate) : QString();
}

CatalogSource::Item readItem(JsonReader &reader, const QJsonObject &object, const QString &path)
{
    CatalogSource::Item item;
    item.file = reader.string(object, path, QStringLiteral("file"));
    item.date = reader.optionalString(object, path, QStringLiteral("date"));
    if (auto notes = reader.optionalValue(object, path, QStringLiteral("notes")))
        item.notes = LocalizedText::read(reader, *notes, JsonReader::member(path, QStringLiteral("notes")));
    item.prerelease = reader.optionalBool(object, path, QStringLiteral("prerelease"));
    if (auto rollout = reader.optionalObject(object, path, QStringLiteral("rollout"))) {
        const QString at = JsonReader::member(path, QStringLiteral("rollout"));
        const qint64 days = reader.integer(*rollout, at, QStringLiteral("days"));
        if (!reader.failed() && (days < 1 || days > Rollout::longestDays))
            reader.fail(JsonReader::member(at, QStringLiteral("days")),
                        QStringLiteral("expected a number of days from 1 to %1").arg(Rollout::longestDays));
        item.rolloutDays = days;
        if (const auto start = reader.optionalString(*rollout, at, QStringLiteral("start"))) {
            item.rolloutStart = rolloutStartOf(*start);
            if (item.rolloutStart->isEmpty())
                reader.fail(JsonReader::member(at, QStringLiteral("start")),
                            QStringLiteral("expected an ISO 8601 date (yyyy-MM-dd) or date and time"));
        }
    }
    return item;
}

// Each patch is made and proven at every publication: a handful is plenty.
constexpr int maxDeltas = 10;

CatalogSource::App readApp(JsonReader &reader, const QJsonObject &object, const QString &path)
{
    CatalogSource::App app;
    app.id = reader.string(object, path, QStringLiteral("id"));
    app.name = reader.string(object, path, QStringLiteral("name"));
    app.bundleID = reader.string(object, path, QStringLiteral("bundleID"));
    app.tagline = LocalizedText::read(reader, reader.value(object, path, QStringLiteral("tagline")),
                                      JsonReader::member(path, QStringLiteral("tagline")));
    if (auto summary = reader.optionalValue(object, path, QStringLiteral("summary")))
        app.summary = LocalizedText::read(reader, *summary, JsonReader::member(path, QStringLiteral("summary")));
    app.icon = reader.optionalString(object, path, QStringLiteral("icon"));
    app.website = reader.optionalString(object, path, QStringLiteral("website"));
    app.onHold = reader.optionalBool(object, path, QStringLiteral("onHold"));
    if (auto deltas = reader.optionalValue(object, path, QStringLiteral("deltas"))) {
        const double count = deltas->toDouble(-1);
        if (!deltas->isDouble() || count != double(int(count)) || count < 0 || count > maxDeltas)
            reader.fail(JsonReader::member(path, QStringLiteral("deltas")),
                        QStringLiteral("expected a number of patches from 0 to %1").arg(maxDeltas));
        else
            app.deltas = int(count);
    }
    if (auto releases = reader.optionalValue(object, path, QStringLiteral("releases"))) {
        const QString releasesPath = JsonReader::member(path, QStringLiteral("releases"));
        if (!releases->isArray()) {
            reader.fail(releasesPath, QStringLiteral("expected an array"));
            return app;
        }
        const QJsonArray list = releases->toArray();
        app.releases.reserve(list.size());
        for (qsizetype i = 0; i < list.size() && !reader.failed(); ++i) {
            const QString at = JsonReader::element(releasesPath, i);
            app.releases.append(readItem(reader, reader.objectElement(list.at(i), at), at));
        }
    }
    return app;
}

} // namespace

Result<CatalogSource, CatalogError> CatalogSource::decode(QByteArrayView data)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data.toByteArray(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        return CatalogError::unreadable(
            QStringLiteral("%1 at offset %2").arg(parseError.errorString()).arg(parseError.offset));
    }
    if (!document.isObject())
        return CatalogError::unreadable(QStringLiteral("expected an object at the top level"));

    const QJsonObject root = document.object();
    const QString top;
    const QString publisherPath = QStringLiteral("publisher");
    JsonReader reader;
    CatalogSource source;

    const QJsonObject publisher = reader.object(root, top, publisherPath);
    source.publisher.name = reader.string(publisher, publisherPath, QStringLiteral("name"));
    source.publisher.website = reader.optionalString(publisher, publisherPath, QStringLiteral("website"));
    source.publisher.support = reader.optionalString(publisher, publisherPath, QStringLiteral("support"));
    source.publisher.email = reader.optionalString(publisher, publisherPath, QStringLiteral("email"));

    if (auto vezuzudi = reader.optionalObject(root, top, QStringLiteral("vezuzudi")))
        source.vezuzudi = readApp(reader, *vezuzudi, QStringLiteral("vezuzudi"));

    const QJsonArray apps = reader.array(root, top, QStringLiteral("apps"));
    source.apps.reserve(apps.size());
    for (qsizetype i = 0; i < apps.size() && !reader.failed(); ++i) {
        const QString at = JsonReader::element(QStringLiteral("apps"), i);
        source.apps.append(readApp(reader, reader.objectElement(apps.at(i), at), at));
    }

    if (reader.failed())
        return CatalogError::unreadable(reader.error());
    return source;
}

Result<CatalogSource, CatalogError> CatalogSource::read(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return CatalogError::unreadable(file + QStringLiteral(": ") + in.errorString());
    const QByteArray data = in.read(largestDocument + 1);
    if (in.error() != QFileDevice::NoError)
        return CatalogError::unreadable(file + QStringLiteral(": ") + in.errorString());
    if (data.size() > largestDocument)
        return CatalogError::unreadable(file + QStringLiteral(": larger than 16 MiB"));
    return decode(data);
}

QString CatalogSource::resolve(const QString &folder, const QString &path)
{
    // Joined by hand: QDir takes a leading ":" for a resource path, which a
    // document's text must never select.
    QString resolved = QDir::cleanPath(path.startsWith(u'/') ? path : folder + u'/' + path);
    // Above the root is the root itself; QDir keeps those segments.
    while (resolved.startsWith(QStringLiteral("/../")))
        resolved.remove(0, 3);
    if (resolved == u"/..")
        resolved = QStringLiteral("/");
    return resolved;
}

} // namespace kestu
