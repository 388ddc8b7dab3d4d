#pragma once

#include <QString>
#include <QTextStream>

namespace kestu::SelfTest {

// "-selftest-ui <catalog> <folder>": installs every installable app of the catalog
// into the emptied folder, updates outdated copies all at once and provokes three
// error paths, printing one "OK    " or "FEJL  " line per check. Returns the exit
// status: 0 when every check passed, 1 otherwise, 2 for an unusable address.
int run(const QString &catalog, const QString &folder, QTextStream &out);

// The settings suite the run uses and clears before and after.
inline const QString suite = QStringLiteral("dk.quorelmedia.kestulauncher.selvtest");

} // namespace kestu::SelfTest
