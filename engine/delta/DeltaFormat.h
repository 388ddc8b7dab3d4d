#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>

namespace kestu::DeltaFormat {

// A patch file: the magic, then one record per entry of the new bundle, then the end.
// Integers are little-endian. Every record starts with its kind and the entry's path
// inside the bundle ("Contents/MacOS/Foo"):
//   folder   'D' path
//   link     'L' path, target
//   copied   'C' path, executable, old path       (equal by digest: from the old copy)
//   patched  'P' path, executable, old path, size, frame (zstd, the old file as prefix)
//   new      'N' path, executable, size, frame    (zstd)
//   end      'E' number of entries before it
// Texts are a 16-bit length and the bytes; sizes and frame lengths 64 bits. What the
// patch does not list is not in the new bundle: removals need no record.
inline const QByteArray magic = QByteArrayLiteral("KVDELTA\x01");

enum Kind : char {
    folder = 'D',
    link = 'L',
    copied = 'C',
    patched = 'P',
    added = 'N',
    end = 'E',
};

// Compression level of patches and new files: where the patched sizes stop shrinking
// while the time keeps growing (see the figures in docs/publishing.md).
constexpr int level = 9;
// The window of a frame in bits: at least zstd's smallest, at most a gigabyte, so that
// a frame never asks for more memory than that.
constexpr int smallestWindowLog = 10;
constexpr int largestWindowLog = 30;
// Old files larger than this are not used as a prefix; the new one is carried whole.
constexpr qint64 largestPrefix = 1LL << 30;
// The longest entry name and path component, as on the filesystems apps live on.
constexpr int longestPath = 4096;
constexpr int longestComponent = 255;

// Whether `path` can name an entry inside a bundle: relative, no empty, "." or ".."
// component, no NUL, not too long. The same rule as an archive entry's name.
inline bool isUsablePath(const QByteArray &path)
{
    if (path.isEmpty() || path.size() > longestPath || path.contains('\0') || path.startsWith('/'))
        return false;
    for (const QByteArray &component : path.split('/')) {
        if (component.isEmpty() || component == "." || component == ".." || component.size() > longestComponent)
            return false;
    }
    return true;
}

} // namespace kestu::DeltaFormat
