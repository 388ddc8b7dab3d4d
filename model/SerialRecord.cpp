#include "SerialRecord.h"

#include "platform/FileDescriptor.h"
#include "platform/NoFollowFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

namespace kestu::SerialRecord {

namespace {

const QString fileName = QStringLiteral("katalog-serienumre");
// As the catalog store reads it: a line per address ever used.
constexpr qint64 maxRecordSize = 1024 * 1024;

bool isThere(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

std::optional<QByteArray> plainFileBytes(const QString &path)
{
    const FileDescriptor file(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.isOpen())
        return std::nullopt;
    struct stat info {};
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return NoFollowFolder::readAll(file.get(), maxRecordSize);
}

// The folder and any missing one above it, each made private to the user, as the
// XDG base directory rules ask of the state folder.
bool makeFolder(const QString &path)
{
    QStringList missing;
    for (QString folder = QDir::cleanPath(path); !isThere(folder); folder = QFileInfo(folder).path()) {
        missing.prepend(folder);
        if (folder == QFileInfo(folder).path())
            break;
    }
    for (const QString &folder : missing) {
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

} // namespace

QString stateFolder()
{
    // XDG base directory variables that are relative are to be ignored.
    const QString configured = qEnvironmentVariable("XDG_STATE_HOME");
    if (QDir::isAbsolutePath(configured))
        return QDir::cleanPath(configured);
    return QDir::homePath() + QStringLiteral("/.local/state");
}

QString path(const QString &bundleID)
{
    return stateFolder() + u'/' + bundleID + u'/' + fileName;
}

QString formerPath(const QString &cacheFolder)
{
    return cacheFolder + u'/' + fileName;
}

void takeOver(const QString &former, const QString &record)
{
    if (former.isEmpty() || record.isEmpty() || isThere(record))
        return;
    const auto bytes = plainFileBytes(former);
    if (!bytes)
        return;
    if (!makeFolder(QFileInfo(record).path()))
        return;
    // The cache copy goes only once its bytes are safe in the new place; a failure
    // leaves it, and the next start tries again. Private, as the store writes it.
    if (NoFollowFolder::replaceAt(record, *bytes, 0600, true))
        ::unlink(QFile::encodeName(former).constData());
}

QString toRead(const QString &former, const QString &record)
{
    return isThere(record) || !isThere(former) ? record : former;
}

} // namespace kestu::SerialRecord
