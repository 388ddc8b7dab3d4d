#pragma once

#include "PublishError.h"
#include "platform/FileError.h"
#include "platform/Result.h"

#include <QString>

#include <optional>
#include <variant>

// A file the publication folder already holds under a name the publisher gives out.
// Read only when it is a regular file: a link there, whoever planted it, is refused
// (`linked`) and never followed, so its target is neither published nor judged.
namespace kestu::PublishedFile {

using Failure = std::variant<PublishError, FileError>;

// Whether a regular file is there (false when nothing is).
Result<bool, Failure> exists(const QString &path);

// The SHA-256 of the regular file there, as 64 lowercase hexadecimal characters;
// nothing when nothing is there.
Result<std::optional<QString>, Failure> sha256(const QString &path);

// That folder of the publication folder, made when missing; a link there is refused.
Result<void, Failure> makeFolder(const QString &path);

} // namespace kestu::PublishedFile
