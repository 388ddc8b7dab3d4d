/*
 * Serialises a delta's four fields to a JSON object under their own names, and hashes exactly the
 * fields that the defaulted equality compares.
 */
#include "ReleaseDelta.h"

#include "FieldHash.h"

namespace kestu {

QJsonObject ReleaseDelta::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("from"), from);
    o.insert(QStringLiteral("file"), file);
    o.insert(QStringLiteral("size"), size);
    o.insert(QStringLiteral("sha256"), sha256);
    return o;
}

size_t qHash(const ReleaseDelta &d, size_t seed)
{
    return hashFields(seed, d.from, d.file, d.size, d.sha256);
}

} // namespace kestu
