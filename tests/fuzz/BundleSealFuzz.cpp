// libFuzzer entry: a bundle whose seal files (the resource list and its CMS signature)
// hold any bytes is judged sealed or refused, never a crash. The input is split at
// the first NUL: the resource list before it, the signature after it. The seed is a
// real seal of exactly this bundle, so mutations reach the signature's reader.
#include "seal/CodeSignature.h"
#include "seal/TrustPolicy.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void write(const QString &path, QByteArrayView bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(bytes.data(), bytes.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir scratch;
    static const QString bundle = [] {
        const QString path = scratch.filePath("Foo.app");
        QDir().mkpath(path + "/Contents/_CodeSignature");
        QDir().mkpath(path + "/Contents/MacOS");
        write(path + "/Contents/Info.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
              "<key>CFBundleIdentifier</key><string>dk.quorelmedia.foo</string>"
              "<key>CFBundleExecutable</key><string>Foo</string></dict></plist>");
        write(path + "/Contents/MacOS/Foo", "#!/bin/sh\n");
        QFile::setPermissions(path + "/Contents/MacOS/Foo", QFile::permissions(path + "/Contents/MacOS/Foo")
                                                                | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
        return path;
    }();
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype split = input.indexOf('\0');
    write(bundle + "/Contents/_CodeSignature/CodeResources", split < 0 ? input : input.first(split));
    write(bundle + "/Contents/_CodeSignature/CodeSignature", split < 0 ? QByteArrayView() : input.sliced(split + 1));
    (void)kestu::CodeSignature::verify(bundle, kestu::TrustPolicy::kestu());
    return 0;
}
