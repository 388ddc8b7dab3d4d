#pragma once

#include "FileDescriptor.h"
#include "Result.h"

#include <QByteArray>
#include <QString>

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <vector>

namespace kestu {

// A folder held open and reached one name at a time from a folder the caller trusts,
// never through a symbolic link: a link planted at any level below the first is an
// error (ELOOP; ENOTDIR for anything else that is not a folder), not a way out.
// Everything done inside goes through the descriptor, so a name means the entry of
// this very folder, and a file is read only when it is a regular one and written only
// by replacing what stands under its name. Failures are errno values (errno itself for
// the calls that answer with a descriptor, a flag or nothing).
class NoFollowFolder {
public:
    // Opens `path`, whose last part must be a real folder (ELOOP when it is a link);
    // the folders above it are the caller's to trust.
    static Result<NoFollowFolder, int> open(const QString &path);
    // The same, making the last part first (with `mode`) when it is missing; the
    // folders above it must exist.
    static Result<NoFollowFolder, int> openOrMake(const QString &path, mode_t mode = 0700);
    // A folder the user chose or may have put elsewhere with a link (a home, cache or
    // data folder, a publication folder): followed to wherever it leads, once; what is
    // reached from it is not.
    static Result<NoFollowFolder, int> openChosen(const QString &path);

    // The folder holding the file `path` (opened as open() does) and the file's name.
    struct Place;
    static Result<Place, int> placeOf(const QString &path);

    // The real folder `name` inside; `name` must be one entry's name.
    Result<NoFollowFolder, int> child(const QByteArray &name) const;
    // The same, making it (with `mode`) when it is missing.
    Result<NoFollowFolder, int> childOrMake(const QByteArray &name, mode_t mode = 0700) const;

    struct Entry {
        enum class Type { missing, folder, file, link, other };
        QByteArray name;
        Type type = Type::other;
        struct stat info {}; // of the entry itself, never of a link's target
    };
    // The entries, "." and ".." left out, sorted by name; nothing when unreadable.
    std::optional<std::vector<Entry>> entries() const;
    // The entry `name` itself; nothing when missing.
    std::optional<Entry> entry(const QByteArray &name) const;
    // What is under `name`, the link itself when it is one; `missing` when nothing is,
    // `other` also when it cannot be looked at (errno says why).
    Entry::Type typeOf(const QByteArray &name) const;

    // The regular file `name`, open for reading without blocking (a FIFO never stalls
    // the program): a link is refused (ELOOP), anything else that is not a regular file
    // too (EINVAL).
    FileDescriptor openFile(const QByteArray &name) const;
    // The whole regular file `name`, at most `largest` bytes; nothing when it cannot be
    // opened as above, is larger (EFBIG) or a read fails.
    std::optional<QByteArray> read(const QByteArray &name, qint64 largest) const;
    // The rest of the open file `fd`, at most `largest` bytes, as read() does.
    static std::optional<QByteArray> readAll(int fd, qint64 largest);

    // Puts `bytes` under `name` in one step: written to a fresh hidden file beside it
    // with `mode` (whatever the umask), flushed to the disk when `durable`, then renamed
    // over the name, and with `durable` the folder flushed too. Whatever was there, a
    // link included, is replaced, never written through; on failure the name keeps what
    // it had and no temporary file is left.
    bool replace(const QByteArray &name, const QByteArray &bytes, mode_t mode, bool durable) const;
    // The same for the file `path`, in the folder holding it: made when missing (the
    // folders above it too, as the caller's to trust), never written into when a link.
    static bool replaceAt(const QString &path, const QByteArray &bytes, mode_t mode, bool durable);

    // Removes the entry `name`: a link or file is unlinked, a folder emptied from the
    // inside (each level opened as above, read-only folders opened up) and removed.
    // True when nothing is left under that name.
    bool removeTree(const QByteArray &name) const;

    // Flushes the folder's own entries to the disk.
    bool sync() const;

    int fd() const { return m_fd.get(); }
    const QString &path() const { return m_path; }
    // The path of the entry `name` inside, for messages and for callers that need one.
    QString pathOf(const QByteArray &name) const;

    // Whether `name` is one entry's name: not empty, no "/" or NUL, not "." or "..".
    static bool isOneName(const QByteArray &name);

private:
    static Result<NoFollowFolder, int> openWith(const QString &path, int flags);
    NoFollowFolder(int fd, QString path) : m_fd(fd), m_path(std::move(path)) {}

    FileDescriptor m_fd;
    QString m_path;
};

struct NoFollowFolder::Place {
    NoFollowFolder folder;
    QByteArray name;
};

} // namespace kestu
