#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace kestu::GzipText {

// `bytes` in the gzip format, at the highest level and with no time or name in its
// header, so that the same catalog always compresses to the same file. Web servers send
// it as it is to a reader that accepts gzip (nginx's gzip_static).
QByteArray compressed(QByteArrayView bytes);

} // namespace kestu::GzipText
