/*
 * Finds the running program's .app bundle from the executable's folder, reads the bundle's
 * Info.plist, and derives from both the path a desktop entry should start. If the bundle or a
 * usable executable name is missing, executable falls back to the program's own path.
 * isReplaceableByUser stands apart and judges any bundle path by where it really lies and by write
 * access.
 */
#include "MainBundle.h"

#include "platform/FileName.h"
#include "platform/PropertyList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace kestu::MainBundle {

std::optional<QString> path()
{
    // Without an application object the application's folder cannot be asked for, so no bundle is
    // reported.
    if (!QCoreApplication::instance())
        return std::nullopt;
    QDir dir(QCoreApplication::applicationDirPath()); // .../Foo.app/Contents/MacOS
    if (!dir.cdUp() || !dir.cdUp() || !dir.dirName().endsWith(QStringLiteral(".app")))
        return std::nullopt;
    return dir.absolutePath();
}

QVariantMap info()
{
    const auto bundle = path();
    if (!bundle)
        return {};
    return PropertyList::readDictionary(*bundle + QStringLiteral("/Contents/Info.plist")).value_or(QVariantMap());
}

QString executable()
{
    const auto bundle = path();
    const QVariant named = info().value(QStringLiteral("CFBundleExecutable"));
    // A value that is not a string counts as missing.
    const QString name = named.typeId() == QMetaType::QString ? named.toString() : QString();
    if (!bundle || !FileName::isUsablePart(name))
        return QCoreApplication::applicationFilePath();
    return *bundle + QStringLiteral("/Contents/MacOS/") + name;
}

bool isReplaceableByUser(const QString &bundle)
{
    const QFileInfo info(bundle);
    // canonicalFilePath resolves links but is empty for a path that does not exist; the cleaned
    // absolute path is used instead.
    const QString real = info.canonicalFilePath().isEmpty() ? QDir::cleanPath(info.absoluteFilePath())
                                                            : info.canonicalFilePath();
    if (real == u"/usr" || real.startsWith(QStringLiteral("/usr/")))
        return false;
    // access checks with the real user id, on both the bundle and its parent, since a swap needs
    // to replace the bundle inside that folder.
    for (const QString &path : {real, QFileInfo(real).path()}) {
        if (::access(QFile::encodeName(path).constData(), W_OK) != 0)
            return false;
    }
    return true;
}

} // namespace kestu::MainBundle
