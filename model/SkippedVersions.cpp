#include "SkippedVersions.h"

#include "desktop/Defaults.h"

#include <QVariantMap>

namespace kestu {

namespace {

bool fits(const QString &text)
{
    return !text.isEmpty() && text.size() <= SkippedVersions::longestText;
}

} // namespace

std::optional<QString> SkippedVersions::version(const QString &appID) const
{
    const QVariant stored = m_defaults.map(key).value(appID);
    if (stored.typeId() != QMetaType::QString || !fits(stored.toString()))
        return std::nullopt;
    return stored.toString();
}

bool SkippedVersions::skips(const QString &appID, const QString &version) const
{
    return this->version(appID) == version;
}

void SkippedVersions::skip(const QString &appID, const QString &version)
{
    if (!fits(appID) || !fits(version))
        return;
    QVariantMap skipped = m_defaults.map(key);
    // A full record makes room by its first entry: old skips of apps long gone.
    while (!skipped.contains(appID) && skipped.size() >= mostApps)
        skipped.erase(skipped.begin());
    skipped.insert(appID, version);
    m_defaults.setValue(key, skipped);
}

void SkippedVersions::forget(const QString &appID)
{
    QVariantMap skipped = m_defaults.map(key);
    if (skipped.remove(appID) > 0)
        m_defaults.setValue(key, skipped);
}

} // namespace kestu
