#include "DownloadPath.h"

#include "platform/FileName.h"

#include <QFileInfo>

namespace kestu::DownloadPath {

Result<QString, InstallError> of(const QString &folder, const QString &id, const Release &release)
{
    for (const QString &part : {id, release.version}) {
        if (!FileName::isUsablePart(part))
            return InstallError::unusableName(part);
    }
    const QString extension = QFileInfo(release.file).suffix().toLower();
    const QString name = id + u'-' + release.version + (extension.isEmpty() ? QString() : u'.' + extension);
    // The whole name is checked again, so that no part can combine into a path.
    const auto path = FileName::inside(folder, name);
    if (!path)
        return InstallError::unusableName(name);
    return *path;
}

} // namespace kestu::DownloadPath
