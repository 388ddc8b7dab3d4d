// libFuzzer entry: any bytes given as a patch of a small bundle build a bundle within
// the bounds or are refused; nothing is written outside the folder given, the old
// bundle is never changed, and no link of the result leaves it.
#include "delta/DeltaApplier.h"
#include "bundle/LinkContainment.h"
#include "archive/UnpackBounds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <variant>

namespace {

void put(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
}

// The old copy: a few files, one of some size, and a link.
QString oldBundle(const QTemporaryDir &scratch)
{
    const QString bundle = scratch.filePath("old/Foo.app");
    put(bundle + "/Contents/Info.plist", "<plist/>");
    put(bundle + "/Contents/MacOS/Foo", "#!/bin/sh\n");
    put(bundle + "/Contents/Resources/data.bin", QByteArray(64 * 1024, 'k'));
    QFile::link("data.bin", bundle + "/Contents/Resources/current");
    return bundle;
}

QStringList tree(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir scratch;
    static const QString old = oldBundle(scratch);
    const QString patch = scratch.filePath("input.delta");
    put(patch, QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    QDir(scratch.filePath("out")).removeRecursively();
    QDir().mkpath(scratch.filePath("out"));

    kestu::UnpackBounds bounds;
    bounds.maxBytes = 8 * 1024 * 1024;
    bounds.maxEntries = 2000;
    bounds.freeBytes = 16 * 1024 * 1024;
    const QString built = scratch.filePath("out/Foo.app");
    const auto applied = kestu::DeltaApplier::apply(patch, old, built, bounds);
    if (tree(scratch.filePath("out")) != QStringList{"Foo.app"})
        std::abort();
    if (tree(scratch.path()) != QStringList({"input.delta", "old", "out"}) || tree(old) != QStringList{"Contents"})
        std::abort();
    if (applied.ok() && !std::holds_alternative<kestu::LinkContainment::Inside>(kestu::LinkContainment::check(built, kestu::LinkContainment::TopLevel::checked)))
        std::abort();
    return 0;
}
