#include "Trash.h"

#include "platform/FileTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace kestu::Trash {

bool moveToTrash(const QString &path)
{
    // exists() follows links; a dangling link is still something to trash.
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return false;
    // Qt 6.4 cannot make the home trash when its parent folder ("~/.local/share") is
    // missing, and then moves the item into "files/" of the working folder instead.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty() || !QDir().mkpath(data))
        return false;
    QString inTrash;
    if (!QFile::moveToTrash(path, &inTrash) || !QDir::isAbsolutePath(inTrash))
        return false;
    // Gone from the applications folder and in the trash, with its note, after a power
    // cut too: Qt writes the note without flushing it, so the note and the folders it
    // left and entered are synced.
    const QString files = QFileInfo(inTrash).absolutePath();
    const QString notes = QFileInfo(files).absolutePath() + QStringLiteral("/info");
    FileTree::syncFile(notes + u'/' + QFileInfo(inTrash).fileName() + QStringLiteral(".trashinfo"));
    FileTree::syncFolder(info.absolutePath());
    FileTree::syncFolder(files);
    FileTree::syncFolder(notes);
    return true;
}

} // namespace kestu::Trash
