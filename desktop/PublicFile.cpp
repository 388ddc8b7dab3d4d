#include "PublicFile.h"

#include "platform/PlainFiles.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kestu::PublicFile {

namespace {

QString reasonOf(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

DesktopEntryError failed(const QString &path, int error)
{
    return error == ELOOP ? DesktopEntryError::linked(path) : DesktopEntryError::cannotWrite(path, reasonOf(error));
}

// The folder holding `relative`, and the last name.
struct Place {
    FileDescriptor folder;
    QByteArray name;
    QString path;
};

Result<Place, DesktopEntryError> placeOf(const QString &root, const QString &relative, bool make)
{
    const qsizetype slash = relative.lastIndexOf(u'/');
    auto opened = folder(root, slash < 0 ? QString() : relative.left(slash), make);
    if (!opened)
        return opened.error();
    return Place{std::move(opened).value(), QFile::encodeName(relative.mid(slash + 1)), root + u'/' + relative};
}

} // namespace

Result<FileDescriptor, DesktopEntryError> folder(const QString &root, const QString &relative, bool make)
{
    if (make && !QDir().mkpath(root))
        return DesktopEntryError::cannotWrite(root, QStringLiteral("the folder cannot be made"));
    FileDescriptor at(::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!at.isOpen())
        return !make && errno == ENOENT ? Result<FileDescriptor, DesktopEntryError>(FileDescriptor())
                                        : Result<FileDescriptor, DesktopEntryError>(failed(root, errno));
    QString path = root;
    for (const QString &level : relative.split(u'/', Qt::SkipEmptyParts)) {
        path += u'/' + level;
        at = PlainFiles::openFolder(at.get(), QFile::encodeName(level), make ? std::optional<mode_t>(0777) : std::nullopt);
        if (!at.isOpen()) {
            if (!make && errno == ENOENT)
                return FileDescriptor();
            return failed(path, errno);
        }
    }
    return at;
}

Result<void, DesktopEntryError> write(const QString &root, const QString &relative, const QByteArray &bytes)
{
    auto place = placeOf(root, relative, true);
    if (!place)
        return place.error();
    if (!PlainFiles::replace(place->folder.get(), place->name, bytes, 0644, true))
        return DesktopEntryError::cannotWrite(place->path, reasonOf(errno));
    return {};
}

Result<void, DesktopEntryError> remove(const QString &root, const QString &relative)
{
    auto place = placeOf(root, relative, false);
    if (!place)
        return place.error();
    if (!place->folder.isOpen())
        return {};
    if (::unlinkat(place->folder.get(), place->name.constData(), 0) != 0 && errno != ENOENT)
        return DesktopEntryError::cannotWrite(place->path, reasonOf(errno));
    return {};
}

} // namespace kestu::PublicFile
