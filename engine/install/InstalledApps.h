#pragma once

#include "bundle/InstalledApp.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace kestu::InstalledApps {

// "/Applications", then "Applications" in the user's home folder.
QStringList standardDirectories();

// The apps directly inside the folders, one per bundle identifier: the first copy
// found wins, folders in the order given and entries within a folder in code-point
// order of their paths. Hidden entries, links and folders that cannot be listed are
// skipped.
QMap<QString, InstalledApp> scan(const QStringList &folders);

// Where new apps go: "/Applications" when this user may write there, else the
// user's own "Applications" folder (which may not exist yet).
QString installDirectory();
QString installDirectory(const QString &systemFolder, const QString &userFolder);

} // namespace kestu::InstalledApps
