#include "SnapshotRoles.h"

namespace kestu::Snapshots::Roles {

QStringList busy(const QList<AppEntry> &entries)
{
    QStringList chosen;
    for (const auto kind : {AppStatus::Kind::available, AppStatus::Kind::updateAvailable}) {
        for (const AppEntry &entry : entries) {
            if (chosen.size() < 2 && entry.status.kind() == kind && !entry.app.onHold.value_or(false))
                chosen.append(entry.id());
        }
    }
    return chosen;
}

} // namespace kestu::Snapshots::Roles
