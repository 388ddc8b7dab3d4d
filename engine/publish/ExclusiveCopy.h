#pragma once

#include "platform/FileError.h"
#include "platform/Result.h"

#include <QString>

namespace kestu::ExclusiveCopy {

// Copies the file `from` to the path `to`, which must not exist, streaming it in
// pieces. The copy is written without a name (or under a hidden temporary name where
// the file system cannot do that) and linked into place only once it is complete, so
// a crash never leaves a partial file under `to`, and an existing file there is never
// replaced (EEXIST).
Result<void, FileError> copy(const QString &from, const QString &to);

} // namespace kestu::ExclusiveCopy
