#pragma once

#include "platform/FileError.h"
#include "platform/Result.h"

#include <QString>

namespace kestu::Checksum {

// The SHA-256 digest of a whole file as 64 lowercase hexadecimal characters, read in
// 1 MiB pieces so that memory use does not grow with the file.
Result<QString, FileError> sha256(const QString &path);

} // namespace kestu::Checksum
