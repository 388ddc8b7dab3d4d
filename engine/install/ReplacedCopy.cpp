#include "ReplacedCopy.h"

#include "bundle/InstalledApp.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <cerrno>
#include <cstring>

namespace kestu::ReplacedCopy {

QString at(const QString &staged, const QString &aside)
{
    return QFileInfo::exists(staged) ? staged : aside;
}

void keep(const KeptVersions &keepIn, const QString &copy, const QString &bundleID, const QString &name)
{
    const auto old = InstalledApp::read(copy);
    if (!old || old->bundleID != bundleID)
        return;
    const int error = keepIn.keep(copy, bundleID, old->version, name);
    if (error == EXDEV)
        qWarning().noquote() << bundleID + QStringLiteral(": the keep folder is on another volume than the app; "
                                                          "the previous version is not kept");
    else if (error == ELOOP || error == ENOTDIR)
        qWarning().noquote() << bundleID + QStringLiteral(": the keep folder %1, or the app's folder in it, is a "
                                                          "symbolic link, which is never followed; the previous "
                                                          "version is not kept").arg(keepIn.root());
    else if (error != 0)
        qWarning().noquote() << bundleID + QStringLiteral(": the previous version could not be kept: ")
                                    + QString::fromLocal8Bit(std::strerror(error));
}

} // namespace kestu::ReplacedCopy
