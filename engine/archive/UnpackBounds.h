#pragma once

#include <QString>
#include <QtGlobal>

namespace kestu {

// How much an archive may unpack to. An app's files compress a few times at most, so
// a file that claims a hundred times its own size (and more than a floor that keeps
// tiny archives of text workable) is a bomb, not an app; what fits is also bounded by
// the space free where it is unpacked.
struct UnpackBounds {
    static constexpr qint64 ratio = 100;
    static constexpr qint64 floorBytes = 64LL * 1024 * 1024;
    static constexpr qint64 standardMaxEntries = 200'000;
    // Left free on the volume, so that unpacking never fills it to the last byte.
    static constexpr qint64 reserveBytes = 16LL * 1024 * 1024;

    qint64 maxBytes = 0;  // past this: too large
    qint64 maxEntries = standardMaxEntries;
    qint64 freeBytes = 0; // past this: no space

    static UnpackBounds forArchive(qint64 archiveSize, const QString &folder);

    enum class Verdict { fits, tooLarge, noSpace };
    Verdict judge(qint64 entries, qint64 bytes) const;
};

} // namespace kestu
