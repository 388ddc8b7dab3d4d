#pragma once

#include "FileDescriptor.h"

#include <QByteArray>

#include <sys/types.h>

#include <optional>

// Files and folders under one open folder, by single names, never through a link: a
// folder the program writes may hold a link planted by someone else, and a call that
// follows it would read or write what lies outside. Each call takes the descriptor of
// the folder and one name in it (no "/"); errno tells why on failure.
namespace kestu::PlainFiles {

enum class Kind { missing, file, folder, link, other };

// What is under `name`, the link itself when it is one. `other` also when it cannot be
// looked at (errno says why).
Kind kindAt(int folder, const QByteArray &name);

// The folder `name`, made with `mode` first when it is missing and `make` is given. A
// link there is refused (errno ELOOP), and so is anything else that is not a folder
// (ENOTDIR).
FileDescriptor openFolder(int folder, const QByteArray &name, std::optional<mode_t> make = std::nullopt);

// The regular file `name`, open for reading without blocking (a FIFO never stalls the
// program). A link is refused (ELOOP), anything else that is not a regular file too
// (EINVAL).
FileDescriptor openFile(int folder, const QByteArray &name);

// The rest of the open file, at most `largest` bytes; nothing when it is larger (EFBIG)
// or a read fails.
std::optional<QByteArray> readAll(int fd, qint64 largest);

// Puts `bytes` under `name` in one step: written to a fresh hidden file beside it with
// `mode` (whatever the umask), flushed to the disk when `durable`, then renamed over the
// name. Whatever was there, a link included, is replaced, never written through; on
// failure the name keeps what it had and no temporary file is left.
bool replace(int folder, const QByteArray &name, const QByteArray &bytes, mode_t mode, bool durable);

} // namespace kestu::PlainFiles
