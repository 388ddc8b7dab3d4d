#pragma once

#include "SnapshotRoles.h"

#include <QString>
#include <QStringList>

namespace kestu::Snapshots {

// The user-defaults suite of the run, removed at its end.
inline const QString suite = QStringLiteral("dk.quorelmedia.kestulauncher.billeder");

// Before the application object exists: the pictures are drawn offscreen, so the mode
// needs no display.
void prepare();

// Renders the window's main states into image files, then ends the process.
[[noreturn]] void run(const QString &directory, const QStringList &arguments);

// Runs the install paths against a local catalog, then ends the process.
[[noreturn]] void selfTest(const QString &catalog, const QString &directory);

} // namespace kestu::Snapshots
