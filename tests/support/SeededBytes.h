#pragma once

#include <QByteArray>
#include <QRandomGenerator>

namespace kestu::test {

// Bytes that do not compress, the same for the same seed.
inline QByteArray seededBytes(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

} // namespace kestu::test
