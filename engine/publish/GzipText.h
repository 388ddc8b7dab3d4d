#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace kestu::GzipText {

// `bytes` in the gzip format, at the highest level and with no time or name in its
// header, so that the same catalog always compresses to the same file. Web servers send
// it as it is to a reader that accepts gzip (nginx's gzip_static).
QByteArray compressed(QByteArrayView bytes);

// The text a gzip file holds, up to `largest` bytes; none when it is no whole gzip file
// or holds more.
std::optional<QByteArray> decompressed(QByteArrayView gzip, qsizetype largest);

} // namespace kestu::GzipText
