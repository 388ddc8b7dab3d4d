#pragma once

#include "DeltaError.h"
#include "archive/UnpackBounds.h"
#include "platform/Result.h"

#include <QString>

namespace kestu::DeltaApplier {

// Builds at `newBundle` (which must not exist; its folder must) the bundle that the
// patch at `patch` describes in terms of the bundle at `oldBundle`, which is only
// read. A patch is outside input like an archive: every name is checked as an
// archive entry's is and walked without following links, links come last and must
// stay inside the bundle, and the entries and bytes written are judged against
// `bounds` as they are written, whatever the patch declares. On failure, what was
// written is left for the caller's staging folder to take away. When it returns
// successfully, everything written is on the disk.
Result<void, DeltaError> apply(const QString &patch, const QString &oldBundle, const QString &newBundle,
                               const UnpackBounds &bounds);

} // namespace kestu::DeltaApplier
