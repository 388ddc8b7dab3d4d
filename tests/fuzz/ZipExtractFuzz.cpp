// libFuzzer entry: any bytes given as a ZIP archive unpack within the bounds or are
// refused; nothing is written outside the folder given.
#include "archive/UnpackBounds.h"
#include "archive/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir scratch;
    const QString archive = scratch.filePath("input.zip");
    const QString folder = scratch.filePath("out/unpacked");
    QFile file(archive);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();
    QDir(scratch.filePath("out")).removeRecursively();
    QDir().mkpath(folder);

    kestu::UnpackBounds bounds;
    bounds.maxBytes = 8 * 1024 * 1024;
    bounds.maxEntries = 2000;
    bounds.freeBytes = 16 * 1024 * 1024;
    (void)kestu::ZipArchive::extract(archive, folder, bounds);
    // Whatever happened, only the unpack folder may hold anything.
    if (QDir(scratch.filePath("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
        != QStringList{"unpacked"})
        std::abort();
    return 0;
}
