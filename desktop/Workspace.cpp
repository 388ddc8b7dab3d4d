#include "Workspace.h"

#include "platform/PropertyList.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace kestu::Workspace {

bool openApplication(const QString &bundlePath)
{
    const QString bundle = QFileInfo(bundlePath).canonicalFilePath();
    if (bundle.isEmpty())
        return false;
    const auto info = PropertyList::readDictionary(bundle + QStringLiteral("/Contents/Info.plist"));
    if (!info)
        return false;
    const QVariant name = info->value(QStringLiteral("CFBundleExecutable"));
    if (name.typeId() != QMetaType::QString)
        return false;
    const QString executable = name.toString();
    if (executable.isEmpty() || executable == u"." || executable == u".." || executable.contains(u'/')
        || executable.contains(QChar(0)))
        return false;

    const QString folder = bundle + QStringLiteral("/Contents/MacOS/");
    const QFileInfo program(folder + executable);
    // Links inside the bundle are fine; one that leads out of it is not.
    const QString resolved = program.canonicalFilePath();
    if (resolved.isEmpty() || !resolved.startsWith(bundle + u'/') || !QFileInfo(resolved).isFile()
        || !program.isExecutable())
        return false;
    // Started from "/" with no arguments, as the desktop starts an application.
    return QProcess::startDetached(program.absoluteFilePath(), {}, QStringLiteral("/"));
}

bool isWebAddress(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https" || scheme == u"mailto";
}

bool openUrl(const QUrl &url)
{
    if (!url.isValid())
        return false;
    if (isWebAddress(url))
        return QDesktopServices::openUrl(url);
    if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isDir())
        return QDesktopServices::openUrl(url);
    return false;
}

bool reveal(const QString &path)
{
    const QFileInfo item(path);
    if (!item.exists())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(item.absoluteFilePath()).toString()} << QString();
    // A file manager that is there answers at once; without one the folder opens.
    const QDBusMessage answer = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    if (answer.type() == QDBusMessage::ReplyMessage)
        return true;
    return openUrl(QUrl::fromLocalFile(item.absolutePath()));
}

} // namespace kestu::Workspace
