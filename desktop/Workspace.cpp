#include "Workspace.h"

#include "platform/PropertyList.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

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

void reveal(const QString &path, std::function<void(bool answered)> done, std::chrono::milliseconds patience)
{
    const QFileInfo item(path);
    if (!item.exists()) {
        done(false);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(item.absoluteFilePath()).toString()} << QString();
    // A file manager that is there answers at once; without one the folder opens.
    const QDBusMessage answer = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    if (answer.type() == QDBusMessage::ReplyMessage) {
        done(true);
        return;
    }
    // The opener is run, not handed over: one that finds no handler says so only in its
    // exit status, and the user would see nothing happen.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        done(false);
        return;
    }
    // Without a parent: one that still runs (it may be the file manager itself) is never
    // killed with its owner. It goes once it has ended.
    auto *process = new QProcess;
    process->setProgram(opener);
    process->setArguments({QUrl::fromLocalFile(item.absolutePath()).toString()});
    process->setWorkingDirectory(QStringLiteral("/"));
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    auto heard = std::make_shared<std::function<void(bool)>>(std::move(done));
    auto tell = [heard](bool answered) {
        if (*heard) {
            const auto once = std::move(*heard);
            *heard = {};
            once(answered);
        }
    };
    QObject::connect(process, &QProcess::finished, process, [process, tell](int code, QProcess::ExitStatus status) {
        tell(status == QProcess::NormalExit && code == 0);
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, tell](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            tell(false);
            process->deleteLater();
        }
    });
    QTimer::singleShot(patience, process, [tell] { tell(true); });
    process->start();
}

} // namespace kestu::Workspace
