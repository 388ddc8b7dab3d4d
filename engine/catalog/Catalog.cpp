#include "Catalog.h"

#include "FieldHash.h"
#include "JsonReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace kestu {

Result<Catalog, CatalogError> Catalog::decode(QByteArrayView data)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data.toByteArray(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        return CatalogError::unreadable(QStringLiteral("%1 at offset %2")
                                            .arg(parseError.errorString())
                                            .arg(parseError.offset));
    }
    if (!document.isObject())
        return CatalogError::unreadable(QStringLiteral("expected an object at the top level"));

    const QJsonObject root = document.object();
    const QString top;
    JsonReader reader;
    Catalog catalog;
    catalog.format = reader.integer(root, top, QStringLiteral("format"));
    catalog.updated = reader.optionalString(root, top, QStringLiteral("updated"));

    const QJsonObject publisher = reader.object(root, top, QStringLiteral("publisher"));
    catalog.publisher.name = reader.string(publisher, QStringLiteral("publisher"), QStringLiteral("name"));
    catalog.publisher.website = reader.optionalString(publisher, QStringLiteral("publisher"), QStringLiteral("website"));
    catalog.publisher.support = reader.optionalString(publisher, QStringLiteral("publisher"), QStringLiteral("support"));
    catalog.publisher.email = reader.optionalString(publisher, QStringLiteral("publisher"), QStringLiteral("email"));

    if (auto vezuzudi = reader.optionalObject(root, top, QStringLiteral("vezuzudi")))
        catalog.vezuzudi = CatalogApp::read(reader, *vezuzudi, QStringLiteral("vezuzudi"));

    const QJsonArray apps = reader.array(root, top, QStringLiteral("apps"));
    catalog.apps.reserve(apps.size());
    for (qsizetype i = 0; i < apps.size() && !reader.failed(); ++i) {
        const QString at = JsonReader::element(QStringLiteral("apps"), i);
        catalog.apps.append(CatalogApp::read(reader, reader.objectElement(apps.at(i), at), at));
    }

    if (reader.failed())
        return CatalogError::unreadable(reader.error());
    if (catalog.format > supportedFormat)
        return CatalogError::newerFormat(catalog.format);
    return catalog;
}

QByteArray Catalog::encoded() const
{
    QJsonObject root;
    root.insert(QStringLiteral("format"), format);
    if (updated)
        root.insert(QStringLiteral("updated"), *updated);
    QJsonObject p;
    p.insert(QStringLiteral("name"), publisher.name);
    if (publisher.website)
        p.insert(QStringLiteral("website"), *publisher.website);
    if (publisher.support)
        p.insert(QStringLiteral("support"), *publisher.support);
    if (publisher.email)
        p.insert(QStringLiteral("email"), *publisher.email);
    root.insert(QStringLiteral("publisher"), p);
    if (vezuzudi)
        root.insert(QStringLiteral("vezuzudi"), vezuzudi->toJson());
    QJsonArray list;
    for (const CatalogApp &app : apps)
        list.append(app.toJson());
    root.insert(QStringLiteral("apps"), list);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

size_t qHash(const Catalog::Publisher &p, size_t seed)
{
    return hashFields(seed, p.name, p.website, p.support, p.email);
}

} // namespace kestu
