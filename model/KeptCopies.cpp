/*
 * Caches the keep folder's bundle id to version map, read synchronously by refresh(), and emits
 * changed only when that map differs. sweep(), measure() and clear() run the slow walks on a
 * one-thread pool through KeptVersions handles made from the root, then check a QPointer, since
 * this object may be destroyed meanwhile.
 */
#include "KeptCopies.h"

#include "platform/PoolWork.h"

#include <QPointer>

#include <QCoro/QCoroFuture>

namespace kestu {

KeptCopies::KeptCopies(std::optional<QString> root, QObject *parent) : QObject(parent), m_root(std::move(root))
{
    m_pool.setMaxThreadCount(1); // one walk at a time: a clear and a measure never cross
}

KeptCopies::~KeptCopies()
{
    m_pool.waitForDone();
}

std::optional<KeptVersions> KeptCopies::folder() const
{
    // A new KeptVersions handle over the root each call.
    return m_root ? std::optional(KeptVersions(*m_root)) : std::nullopt;
}

std::optional<QString> KeptCopies::version(const QString &bundleID) const
{
    const auto found = m_versions.constFind(bundleID);
    return found == m_versions.cend() ? std::nullopt : std::optional(*found);
}

void KeptCopies::refresh()
{
    if (!m_root)
        return;
    QHash<QString, QString> versions;
    for (const KeptVersions::Kept &kept : folder()->list())
        versions.insert(kept.bundleID, kept.version);
    // Same versions: no signal and no new measurement.
    if (versions == m_versions)
        return;
    m_versions = std::move(versions);
    emit changed();
    if (m_bytes) // shown: kept up to date
        measure();
}

void KeptCopies::remove(const QString &bundleID)
{
    if (!m_root)
        return;
    folder()->remove(bundleID);
    refresh();
}

QCoro::Task<> KeptCopies::sweep()
{
    if (!m_root)
        co_return;
    QPointer<KeptCopies> self(this);
    // The lambda captures its own copy of the handle, so the pool thread never touches this
    // object.
    auto sweeping = runInPool(m_pool, [kept = *folder()] { kept.sweep(); });
    co_await sweeping;
    if (self)
        refresh();
}

QCoro::Task<> KeptCopies::measure()
{
    QPointer<KeptCopies> self(this);
    if (!m_root) {
        // Without a root the size reads as zero once measured, rather than staying unknown.
        m_bytes = 0;
        emit measured();
        co_return;
    }
    auto measuring = runInPool(m_pool, [kept = *folder()] { return kept.size(); });
    const qint64 bytes = co_await measuring;
    if (!self)
        co_return;
    m_bytes = bytes;
    emit measured();
}

QCoro::Task<> KeptCopies::clear()
{
    if (!m_root)
        co_return;
    QPointer<KeptCopies> self(this);
    auto clearing = runInPool(m_pool, [kept = *folder()] { kept.removeAll(); });
    co_await clearing;
    if (!self)
        co_return;
    // The listing is refreshed first, then the size is measured again, on the same pool.
    refresh();
    co_await measure();
}

} // namespace kestu
