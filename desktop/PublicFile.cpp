#include "PublicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

namespace kestu::PublicFile {

Result<void, DesktopEntryError> write(const QString &path, const QByteArray &bytes)
{
    const QString folder = QFileInfo(path).path();
    if (!QDir().mkpath(folder))
        return DesktopEntryError::cannotWrite(folder, QStringLiteral("the folder cannot be made"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return DesktopEntryError::cannotWrite(path, file.errorString());
    if (file.write(bytes) != bytes.size() || ::fchmod(file.handle(), 0644) != 0) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return DesktopEntryError::cannotWrite(path, reason);
    }
    if (!file.commit())
        return DesktopEntryError::cannotWrite(path, file.errorString());
    return {};
}

} // namespace kestu::PublicFile
