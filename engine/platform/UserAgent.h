#pragma once

namespace kestu {

// "Kestulauncher/<version>", the build's version as the bundle's Info.plist carries it;
// sent with every request, so that the publisher's server can tell its launchers apart.
extern const char *const userAgent;

} // namespace kestu
