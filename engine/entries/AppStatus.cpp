#include "AppStatus.h"

#include "catalog/FieldHash.h"

namespace kestu {

QString AppStatus::caseName() const
{
    switch (m_kind) {
    case Kind::available:
        return QStringLiteral("available");
    case Kind::comingSoon:
        return QStringLiteral("comingSoon");
    case Kind::needsNewerSystem:
        return QStringLiteral("needsNewerSystem");
    case Kind::upToDate:
        return QStringLiteral("upToDate");
    case Kind::updateAvailable:
        return QStringLiteral("updateAvailable");
    case Kind::updateSkipped:
        return QStringLiteral("updateSkipped");
    }
    Q_UNREACHABLE();
}

size_t qHash(const AppStatus &status, size_t seed)
{
    return hashFields(seed, int(status.kind()), status.minimumSystem());
}

} // namespace kestu
