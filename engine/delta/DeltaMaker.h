#pragma once

#include "DeltaError.h"
#include "platform/Result.h"

#include <QString>

namespace kestu::DeltaMaker {

// What a patch holds, for the publisher's log and the figures.
struct Made {
    qint64 bytes = 0;  // the patch file's size
    int copied = 0;    // files taken from the old copy as they are
    int patched = 0;   // files encoded against their old version
    int added = 0;     // files carried whole
};

// Writes to `patch` (which must not exist) the patch that turns the bundle at
// `oldBundle` into the bundle at `newBundle`, file by file: a file equal by digest to
// one of the old copy is copied from it (under any name), a changed file is encoded
// against the old file at its path, anything else is carried whole. Streams both
// bundles; holds at most one old file mapped at a time.
Result<Made, DeltaError> make(const QString &oldBundle, const QString &newBundle, const QString &patch);

} // namespace kestu::DeltaMaker
