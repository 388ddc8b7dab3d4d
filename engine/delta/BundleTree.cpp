/*
 * Lists a bundle tree depth-first through directory descriptors without following any link, and
 * compares two such trees. walk() fills one flat vector with root-relative paths, sorting names
 * within each folder so that two equal trees list in the same order. firstDifference() indexes one
 * side by path, removes each match while scanning the other side, and reads file contents only
 * once type, mode bit, size and link target agree.
 */
#include "BundleTree.h"

#include "platform/FileDescriptor.h"
#include "platform/FileTree.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>

namespace kestu::BundleTree {

namespace {

// Appends each entry of `folder` and, recursively, of its subfolders. It returns false on the
// first entry it cannot stat, read or classify, leaving `out` partly filled.
bool walk(int folder, const QByteArray &prefix, std::vector<Entry> &out)
{
    auto listed = FileTree::namesIn(folder);
    if (!listed)
        return false;
    std::vector<QByteArray> names = std::move(*listed);
    // Sorted per folder only: a folder's own contents are listed right after it, before its later
    // siblings.
    std::sort(names.begin(), names.end());

    for (const QByteArray &name : names) {
        struct stat info {};
        if (::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        Entry entry;
        // Top-level names carry no prefix: "Contents", then "Contents/Info.plist" below it.
        entry.path = prefix.isEmpty() ? name : prefix + '/' + name;
        if (S_ISLNK(info.st_mode)) {
            char target[PATH_MAX + 1];
            // readlinkat does not terminate the text, so the target is built from the returned
            // length.
            const ssize_t length = ::readlinkat(folder, name.constData(), target, PATH_MAX);
            if (length < 0)
                return false;
            entry.type = Entry::Type::link;
            entry.target = QByteArray(target, length);
            out.push_back(std::move(entry));
        } else if (S_ISDIR(info.st_mode)) {
            entry.type = Entry::Type::folder;
            // Copied rather than moved, because entry.path is still needed as the prefix for the
            // recursion.
            out.push_back(entry);
            const FileDescriptor inner(
                ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!inner.isOpen() || !walk(inner.get(), entry.path, out))
                return false;
        } else if (S_ISREG(info.st_mode)) {
            entry.type = Entry::Type::file;
            // Any of the three execute bits counts, so 0744 and 0711 both compare as executable.
            entry.executable = (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
            entry.size = qint64(info.st_size);
            out.push_back(std::move(entry));
        } else {
            return false;
        }
    }
    return true;
}

// Byte-for-byte comparison in 1 MiB chunks; a file that cannot be opened counts as different.
bool sameBytes(const QString &a, const QString &b)
{
    QFile first(a), second(b);
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly) || first.size() != second.size())
        return false;
    constexpr qint64 chunk = 1 << 20;
    while (!first.atEnd()) {
        const QByteArray x = first.read(chunk), y = second.read(chunk);
        // An empty read before atEnd means a read error or a file that shrank; stopping there
        // keeps the loop from spinning.
        if (x != y || x.isEmpty())
            return false;
    }
    // The sizes matched at open, so the second file must also be exhausted, else it grew
    // meanwhile.
    return second.atEnd();
}

} // namespace

std::optional<std::vector<Entry>> list(const QString &root)
{
    // The root itself is opened following links; only names below it are walked with O_NOFOLLOW.
    const FileDescriptor folder(::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen())
        return std::nullopt;
    std::vector<Entry> entries;
    if (!walk(folder.get(), {}, entries))
        return std::nullopt;
    return entries;
}

std::optional<QString> firstDifference(const QString &a, const QString &b)
{
    const auto left = list(a), right = list(b);
    // An unreadable tree reports the root "." as the difference, so a failed listing never passes
    // as equal.
    if (!left || !right)
        return QStringLiteral(".");
    // The map points into right's vector, which lives until this function returns.
    std::map<QByteArray, const Entry *> others;
    for (const Entry &entry : *right)
        others.emplace(entry.path, &entry);
    for (const Entry &entry : *left) {
        const auto found = others.find(entry.path);
        const QString path = QString::fromUtf8(entry.path);
        if (found == others.end())
            return path;
        const Entry &other = *found->second;
        // Matched entries are removed, so whatever remains afterwards exists only in `b`.
        others.erase(found);
        if (other.type != entry.type || other.executable != entry.executable || other.target != entry.target
            || other.size != entry.size)
            return path;
        // Contents are read only for files whose metadata already agree, with paths joined onto
        // each root.
        if (entry.type == Entry::Type::file
            && !sameBytes(a + u'/' + path, b + u'/' + path))
            return path;
    }
    // Of the entries only in `b`, the one with the smallest path in byte order is reported, as
    // std::map orders its keys.
    if (!others.empty())
        return QString::fromUtf8(others.begin()->first);
    return std::nullopt;
}

} // namespace kestu::BundleTree
