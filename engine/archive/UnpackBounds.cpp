/*
 * Computes the limits an unpack is judged against: a byte ceiling scaled from the archive's size,
 * and the space free on the target volume less a reserve.
 */
#include "UnpackBounds.h"

#include <QFile>

#include <sys/statvfs.h>

#include <algorithm>
#include <limits>

namespace kestu {

UnpackBounds UnpackBounds::forArchive(qint64 archiveSize, const QString &folder)
{
    UnpackBounds bounds;
    const qint64 size = std::max<qint64>(archiveSize, 0);
    // For example, a 10 MiB archive may unpack to 1000 MiB, and a 100 KiB one to the 64 MiB floor;
    // a size whose product could overflow saturates at the maximum.
    bounds.maxBytes = size > (std::numeric_limits<qint64>::max() - floorBytes) / ratio
        ? std::numeric_limits<qint64>::max()
        : std::max(floorBytes, size * ratio);
    struct statvfs volume {};
    if (::statvfs(QFile::encodeName(folder).constData(), &volume) == 0)
        bounds.freeBytes = std::max<qint64>(0, qint64(volume.f_bavail) * qint64(volume.f_frsize) - reserveBytes);
    else
        bounds.freeBytes = std::numeric_limits<qint64>::max(); // unknown: the writes will tell
    return bounds;
}

UnpackBounds::Verdict UnpackBounds::judge(qint64 entries, qint64 bytes) const
{
    // Too large is checked first, so a bomb on a full disk is reported as too large.
    if (entries > maxEntries || bytes > maxBytes)
        return Verdict::tooLarge;
    if (bytes > freeBytes)
        return Verdict::noSpace;
    return Verdict::fits;
}

} // namespace kestu
