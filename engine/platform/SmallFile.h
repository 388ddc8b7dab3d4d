#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace kestu::SmallFile {

// The whole content of a regular file of at most `largest` bytes, read without blocking:
// a path from outside may name a FIFO or a device. Nothing when it is anything else, too
// large, or cannot be read whole.
std::optional<QByteArray> read(const QString &path, qint64 largest);

} // namespace kestu::SmallFile
