/*
 * Removes what interrupted operations left behind: operation and partial-download folders in the
 * downloads folder, unpacked archives in the temporary folder, and staging folders in each install
 * folder.
 */
#include "Leftovers.h"

#include "Installer.h"
#include "archive/OpenedArchive.h"
#include "download/Downloader.h"
#include "platform/FileTree.h"
#include "platform/HeldFolder.h"

#include <QDir>

namespace kestu::Leftovers {

void sweep(const QString &downloads, const QStringList &installFolders)
{
    HeldFolder::sweep(downloads, QString::fromLatin1(operationPrefix));
    HeldFolder::sweep(downloads, QString::fromLatin1(Downloader::partialPrefix));
    // Archives are unpacked under the system temporary folder.
    HeldFolder::sweep(QDir::tempPath(), QString::fromLatin1(OpenedArchive::folderPrefix));
    for (const QString &folder : installFolders) {
        HeldFolder::sweep(folder, QString::fromLatin1(Installer::stagingPrefix));
        // What was removed stays removed after a power cut.
        FileTree::syncFolder(folder);
    }
}

} // namespace kestu::Leftovers
