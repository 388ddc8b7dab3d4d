#pragma once

#include "platform/FileError.h"
#include "platform/Result.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace kestu::Checksum {

// The SHA-256 digest of a whole file as 64 lowercase hexadecimal characters, read in
// 1 MiB pieces so that memory use does not grow with the file.
Result<QString, FileError> sha256(const QString &path);

// The same over an open descriptor, read to its end into `buffer` (made 1 MiB large).
// Errors name the file as `name`. The one hashing loop: files, bundles and archives.
Result<QByteArray, FileError> sha256(int fd, const QString &name, std::vector<unsigned char> &buffer);

} // namespace kestu::Checksum
