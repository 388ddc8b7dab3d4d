/*
 * Writes and removes files below a root folder without following a link on any level below that
 * root. folder walks the levels one at a time from a handle on the root, and placeOf splits a
 * relative path into such a folder and a last name. write then replaces the file through that
 * folder handle, and remove unlinks it there.
 */
#include "PublicFile.h"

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
    // ELOOP becomes linked, the error of a level that is a symbolic link when links are not
    // followed; any other error keeps the system's text as the reason.
    return error == ELOOP ? DesktopEntryError::linked(path) : DesktopEntryError::cannotWrite(path, reasonOf(error));
}

// The folder holding `relative`, and the last name; no folder when a level is missing
// and nothing was to be made.
struct Place {
    // Left empty only when make was false and a level was missing.
    std::optional<NoFollowFolder> folder;
    QByteArray name;
    QString path;
};

Result<Place, DesktopEntryError> placeOf(const QString &root, const QString &relative, bool make)
{
    // "applications/x.desktop" splits into the folder "applications" and the name "x.desktop". A
    // name without a slash gives -1, so the root itself is the folder and mid(0) is the whole
    // name.
    const qsizetype slash = relative.lastIndexOf(u'/');
    auto opened = folder(root, slash < 0 ? QString() : relative.left(slash), make);
    if (!opened)
        return opened.error();
    return Place{std::move(opened).value(), QFile::encodeName(relative.mid(slash + 1)), root + u'/' + relative};
}

} // namespace

Result<std::optional<NoFollowFolder>, DesktopEntryError> folder(const QString &root, const QString &relative,
                                                                bool make)
{
    using Found = Result<std::optional<NoFollowFolder>, DesktopEntryError>;
    // Only the root is made with mkpath, which follows links, since the root is the user's own
    // choice.
    if (make && !QDir().mkpath(root))
        return DesktopEntryError::cannotWrite(root, QStringLiteral("the folder cannot be made"));
    auto at = NoFollowFolder::openChosen(root);
    if (!at)
        return !make && at.error() == ENOENT ? Found(std::optional<NoFollowFolder>()) : Found(failed(root, at.error()));
    for (const QString &level : relative.split(u'/', Qt::SkipEmptyParts)) {
        const QByteArray name = QFile::encodeName(level);
        // The mode 0777 is trimmed by the umask.
        auto next = make ? at->childOrMake(name, 0777) : at->child(name);
        if (!next) {
            if (!make && next.error() == ENOENT)
                return Found(std::optional<NoFollowFolder>());
            // The error names the level that failed, not the whole relative path.
            return failed(at->pathOf(name), next.error());
        }
        at = std::move(next);
    }
    return Found(std::optional<NoFollowFolder>(std::move(at).value()));
}

Result<void, DesktopEntryError> write(const QString &root, const QString &relative, const QByteArray &bytes)
{
    auto place = placeOf(root, relative, true);
    if (!place)
        return place.error();
    // make was true, so a folder is always present here; the reason is read from errno as replace
    // left it.
    if (!place->folder->replace(place->name, bytes, 0644, true))
        return DesktopEntryError::cannotWrite(place->path, reasonOf(errno));
    return {};
}

Result<void, DesktopEntryError> remove(const QString &root, const QString &relative)
{
    auto place = placeOf(root, relative, false);
    if (!place)
        return place.error();
    // A missing folder means there is nothing to remove, which counts as success.
    if (!place->folder)
        return {};
    // Flag 0 unlinks a file or link but never a folder; a name already gone counts as success.
    if (::unlinkat(place->folder->fd(), place->name.constData(), 0) != 0 && errno != ENOENT)
        return DesktopEntryError::cannotWrite(place->path, reasonOf(errno));
    return {};
}

} // namespace kestu::PublicFile
