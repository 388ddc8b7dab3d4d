#pragma once

#include "KeptVersions.h"

#include <QString>

namespace kestu::ReplacedCopy {

// The copy an exchange took out of place: at the staged path, or aside where the
// filesystem could not exchange.
QString at(const QString &staged, const QString &aside);

// Keeps the replaced copy when it is this app's; whatever fails, the new copy stays
// installed and the old one goes with the staging folder.
void keep(const KeptVersions &keepIn, const QString &copy, const QString &bundleID, const QString &name);

} // namespace kestu::ReplacedCopy
