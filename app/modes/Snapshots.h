#pragma once

#include <QString>
#include <QStringList>

namespace kestu::Snapshots {

// Renders the window's main states into image files, then ends the process.
[[noreturn]] void run(const QString &directory, const QStringList &arguments);

// Runs the install paths against a local catalog, then ends the process.
[[noreturn]] void selfTest(const QString &catalog, const QString &directory);

} // namespace kestu::Snapshots
