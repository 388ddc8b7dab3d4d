/*
 * Applies a patch by reading it as one stream of typed records and rebuilding the new bundle under
 * a directory descriptor, against which every name is resolved one component at a time. apply()
 * opens both roots, creates the new one owner-only, checks the magic and hands the reader to an
 * Applier, whose run() handles record after record. Any failure inside is thrown as Stop and
 * turned into the returned error in apply(). Entries and bytes are counted against the bounds as
 * they are made; folders stay owner-only until the whole tree exists, and a whole-tree link check
 * and a filesystem sync come last.
 */
#include "DeltaApplier.h"

#include "DeltaFormat.h"
#include "MappedFile.h"
#include "bundle/LinkContainment.h"
#include "bundle/StagedCopy.h"
#include "platform/FileDescriptor.h"

#include <QFile>

#include <zstd.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <memory>
#include <variant>
#include <vector>

namespace kestu::DeltaApplier {

namespace {

// Lets unique_ptr free a decompression context on every way out, including a Stop thrown
// mid-frame.
struct DecompressorFree {
    void operator()(ZSTD_DCtx *d) const { ZSTD_freeDCtx(d); }
};

// Ends applying with the error; caught in apply() and never leaves this file.
struct Stop {
    DeltaError error;
};

// Reads the patch's fixed encodings; every short read throws, so no caller ever gets a partial
// value.
class Reader {
public:
    explicit Reader(QFile &file) : m_file(file) {}

    void exact(char *into, qint64 size)
    {
        if (m_file.read(into, size) != size)
            throw Stop{DeltaError::damaged(QStringLiteral("cut short"))};
    }
    char byte()
    {
        char value = 0;
        exact(&value, 1);
        return value;
    }
    // Eight bytes, least significant first: bytes 01 02 followed by six zeros give 0x0201, which
    // is 513.
    quint64 number()
    {
        unsigned char le[8];
        exact(reinterpret_cast<char *>(le), 8);
        quint64 value = 0;
        for (int i = 7; i >= 0; --i)
            value = (value << 8) | le[i];
        return value;
    }
    // A two-byte little-endian length, then that many bytes, so a text holds at most 65,535 bytes;
    // a zero length gives an empty array.
    QByteArray text()
    {
        unsigned char le[2];
        exact(reinterpret_cast<char *>(le), 2);
        QByteArray value(qsizetype(le[0] | (le[1] << 8)), Qt::Uninitialized);
        exact(value.data(), value.size());
        return value;
    }
    bool atEnd() const { return m_file.atEnd(); }
    QFile &file() { return m_file; }

private:
    QFile &m_file;
};

// Holds the running entry and byte counts and the folders made so far across all records of one
// patch.
class Applier {
public:
    Applier(Reader &in, int oldRoot, int newRoot, const QString &newBundle, const UnpackBounds &bounds)
        : m_in(in), m_oldRoot(oldRoot), m_newRoot(newRoot), m_newBundle(newBundle), m_bounds(bounds)
    {
    }

    void run()
    {
        // Counts the records that carry a path; the end record must repeat that count and be the
        // last byte of the file.
        quint64 records = 0;
        bool linksBegun = false;
        for (;;) {
            const char kind = m_in.byte();
            if (kind == DeltaFormat::end) {
                if (m_in.number() != records || !m_in.atEnd())
                    throw Stop{DeltaError::damaged(QStringLiteral("wrong end"))};
                break;
            }
            // The path is checked before anything is made under it.
            const QByteArray path = checked(m_in.text());
            ++records;
            // Counted before the kind is handled, so a record that fails afterwards still counts
            // toward the entry bound.
            addEntry();
            // Links come last: nothing is ever made below one.
            if (kind != DeltaFormat::link && linksBegun)
                throw Stop{DeltaError::damaged(QStringLiteral("an entry after the links"))};
            // The parent must already exist as a folder made by an earlier record, so folders have
            // to come before what they hold; a missing parent ends in unusableName through
            // failWrite.
            const auto [parent, name] = parentOf(path);
            switch (kind) {
            case DeltaFormat::folder:
                // Made owner-only while building; a name that already exists gives EEXIST, which
                // failWrite reports as unusableName.
                if (::mkdirat(parent.get(), name.constData(), 0700) != 0)
                    failWrite(path);
                // Kept in creation order, parents before children, for the final opening of modes.
                m_folders.push_back(path);
                break;
            case DeltaFormat::link: {
                linksBegun = true;
                const QByteArray target = m_in.text();
                // On the bytes as written: a name that is not UTF-8 is still a name.
                if (target.isEmpty() || target.contains('\0') || !LinkContainment::staysInside(m_newRoot, path, target))
                    throw Stop{DeltaError::linkOutside(QString::fromUtf8(path))};
                // symlinkat stores the target as given; containment was checked just above, and
                // the whole tree is checked again in apply().
                if (::symlinkat(target.constData(), parent.get(), name.constData()) != 0)
                    failWrite(path);
                break;
            }
            case DeltaFormat::copied: {
                // Any nonzero flag byte means executable.
                const bool executable = m_in.byte() != 0;
                const QByteArray oldPath = checked(m_in.text());
                // The old path is walked without following links; a missing name there is reported
                // through failRead as damage to the patch.
                const auto [oldParent, oldName] = walk(m_oldRoot, oldPath, false);
                const FileDescriptor from = openOld(oldParent.get(), oldName, oldPath);
                struct stat info {};
                if (::fstat(from.get(), &info) != 0)
                    throw Stop{DeltaError::cannotRead(QString::fromUtf8(path))};
                // The old file's size counts as written bytes whether it ends up linked or copied.
                addBytes(qint64(info.st_size));
                // A file the new copy takes as it is, already with the mode it is to
                // have, is linked rather than copied: the same bytes, written once. The
                // staged copy is checked against its seal all the same.
                const mode_t wanted = StagedCopy::normalised(executable ? S_IFREG | 0755 : S_IFREG | 0644);
                // A hard link is made only when the old file already has exactly the wanted mode
                // and belongs to the effective user; if any test or linkat itself fails, for
                // instance across file systems, a real copy is made instead.
                if ((info.st_mode & 07777) == wanted && info.st_uid == ::geteuid()
                    && ::linkat(oldParent.get(), oldName.constData(), parent.get(), name.constData(), 0) == 0)
                    break;
                const FileDescriptor to = create(parent.get(), name, path);
                copy(from.get(), to.get(), path);
                finish(to.get(), executable, path);
                break;
            }
            case DeltaFormat::patched: {
                const bool executable = m_in.byte() != 0;
                const QByteArray oldPath = checked(m_in.text());
                // The declared size is read and bounded before the old file is even opened.
                const qint64 size = declared();
                const auto [oldParent, oldName] = walk(m_oldRoot, oldPath, false);
                // The old file is mapped whole and serves as the decoder's prefix, so the frame
                // can refer back to its bytes.
                const auto old = MappedFile::openAt(oldParent.get(), oldName);
                if (!old)
                    failRead(oldPath);
                const FileDescriptor to = create(parent.get(), name, path);
                decode(to.get(), size, &*old, path);
                finish(to.get(), executable, path);
                break;
            }
            case DeltaFormat::added: {
                const bool executable = m_in.byte() != 0;
                const qint64 size = declared();
                const FileDescriptor to = create(parent.get(), name, path);
                // A new file decodes without any prefix.
                decode(to.get(), size, nullptr, path);
                finish(to.get(), executable, path);
                break;
            }
            default:
                throw Stop{DeltaError::damaged(QStringLiteral("unknown record"))};
            }
        }
        // Opened to the others only once whole, innermost first.
        for (auto it = m_folders.rbegin(); it != m_folders.rend(); ++it) {
            // Children are opened before their parents because the list is walked backwards.
            if (::fchmodat(m_newRoot, it->constData(), 0755, AT_SYMLINK_NOFOLLOW) != 0)
                failWrite(*it);
        }
        // The root itself opens last, once every folder below it is done.
        if (::fchmod(m_newRoot, 0755) != 0)
            failWrite(".");
    }

private:
    static QByteArray checked(const QByteArray &path)
    {
        if (!DeltaFormat::isUsablePath(path))
            throw Stop{DeltaError::unusableName(QString::fromUtf8(path))};
        return path;
    }

    // Past the bounds ends it.
    void addEntry()
    {
        ++m_entries;
        judge();
    }
    void addBytes(qint64 bytes)
    {
        m_bytes += bytes;
        judge();
    }
    // Each increment is judged at once, so the first entry or byte past the bounds stops the work.
    void judge() const
    {
        switch (m_bounds.judge(m_entries, m_bytes)) {
        case UnpackBounds::Verdict::tooLarge:
            throw Stop{DeltaError::tooLarge(QStringLiteral("%1 entries, %2 bytes").arg(m_entries).arg(m_bytes))};
        case UnpackBounds::Verdict::noSpace:
            throw Stop{DeltaError::noSpace(m_newBundle)};
        case UnpackBounds::Verdict::fits:
            break;
        }
    }

    // A declared size, judged before a byte of it is written.
    qint64 declared()
    {
        // Compared as unsigned before the cast, so a value of 2^63 or more cannot turn into a
        // negative size.
        const quint64 size = m_in.number();
        if (size > quint64(m_bounds.maxBytes))
            throw Stop{DeltaError::tooLarge(QStringLiteral("%1 bytes declared").arg(size))};
        return qint64(size);
    }

    // Reads the errno of the call that just failed, so it must be called right after that call.
    // ELOOP from O_NOFOLLOW, EEXIST from a duplicate and ENOENT or ENOTDIR from a missing parent
    // all point at the name.
    [[noreturn]] void failWrite(const QByteArray &path) const
    {
        if (errno == ENOSPC || errno == EDQUOT)
            throw Stop{DeltaError::noSpace(m_newBundle)};
        if (errno == ELOOP || errno == ENOTDIR || errno == EEXIST || errno == ENOENT)
            throw Stop{DeltaError::unusableName(QString::fromUtf8(path))};
        throw Stop{DeltaError::cannotWrite(m_newBundle + u'/' + QString::fromUtf8(path))};
    }

    // The old copy passed its seal check: a name it does not have is the patch's fault.
    [[noreturn]] static void failRead(const QByteArray &path)
    {
        if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP)
            throw Stop{DeltaError::damaged(QStringLiteral("not in the old copy"))};
        throw Stop{DeltaError::cannotRead(QString::fromUtf8(path))};
    }

    // The folder holding `path` below `root`, walked one name at a time without
    // following a link, and the last name.
    std::pair<FileDescriptor, QByteArray> walk(int root, const QByteArray &path, bool writing) const
    {
        // For "a/b/c" the folders "a" and "b" are walked and "c" is returned; a path without a
        // slash returns a duplicate of `root` itself.
        QList<QByteArray> components = path.split('/');
        const QByteArray last = components.takeLast();
        // Duplicated so that the returned descriptor can be closed on its own, whatever happens to
        // `root`.
        FileDescriptor folder(::dup(root));
        for (const QByteArray &component : components) {
            // Each step replaces, and so closes, the previous folder's descriptor.
            folder = FileDescriptor(
                ::openat(folder.get(), component.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!folder.isOpen()) {
                if (writing)
                    failWrite(path);
                failRead(path);
            }
        }
        return {std::move(folder), last};
    }

    std::pair<FileDescriptor, QByteArray> parentOf(const QByteArray &path) const { return walk(m_newRoot, path, true); }

    FileDescriptor openOld(int parent, const QByteArray &name, const QByteArray &path) const
    {
        // O_NOFOLLOW makes a link at the last name fail with ELOOP, which failRead reports as
        // damage.
        FileDescriptor fd(::openat(parent, name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        struct stat info {};
        if (!fd.isOpen())
            failRead(path);
        // A folder, device or pipe where the patch expects a file is likewise the patch's fault.
        if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
            throw Stop{DeltaError::damaged(QStringLiteral("not a file in the old copy"))};
        return fd;
    }

    FileDescriptor create(int parent, const QByteArray &name, const QByteArray &path) const
    {
        // O_EXCL makes a duplicate name fail instead of overwriting; the file stays owner-only
        // until finish sets its mode.
        FileDescriptor fd(::openat(parent, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd.isOpen())
            failWrite(path);
        return fd;
    }

    void finish(int fd, bool executable, const QByteArray &path) const
    {
        // The final mode is set only after all of the content has been written.
        if (::fchmod(fd, StagedCopy::normalised(executable ? S_IFREG | 0755 : S_IFREG | 0644)) != 0)
            failWrite(path);
    }

    void write(int fd, const char *data, size_t size, const QByteArray &path) const
    {
        // Loops over partial writes and retries after EINTR.
        for (size_t done = 0; done < size;) {
            const ssize_t written = ::write(fd, data + done, size - done);
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                failWrite(path);
            }
            done += size_t(written);
        }
    }

    void copy(int from, int to, const QByteArray &path) const
    {
        for (;;) {
            // The kernel copies in steps of at most 8 MiB using each file's own position. Errors
            // meaning the call cannot be used here fall through to the read loop, which carries on
            // from the positions left behind.
            const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, 8 * 1024 * 1024, 0);
            if (copied == 0)
                return;
            if (copied > 0)
                continue;
            if (errno == EINTR)
                continue;
            if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
                failWrite(path);
            break;
        }
        // The fallback copies through a 1 MiB buffer.
        std::vector<char> buffer(1 << 20);
        for (;;) {
            const ssize_t got = ::read(from, buffer.data(), buffer.size());
            if (got == 0)
                return;
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                throw Stop{DeltaError::cannotRead(QString::fromUtf8(path))};
            }
            write(to, buffer.data(), size_t(got), path);
        }
    }

    // Decodes the next frame into `to`: exactly `size` bytes, or it is damaged.
    void decode(int to, qint64 size, const MappedFile *prefix, const QByteArray &path)
    {
        // The compressed length of the frame, which is read from the patch in pieces of at most
        // one input buffer.
        quint64 frameLength = m_in.number();
        const std::unique_ptr<ZSTD_DCtx, DecompressorFree> context(ZSTD_createDCtx());
        // The window a frame may ask for: what the old file and the new one span, so
        // that a hostile frame cannot make us allocate more.
        const quint64 span = quint64((prefix ? prefix->size() : 0) + size) + 1;
        ZSTD_DCtx_setParameter(context.get(), ZSTD_d_windowLogMax,
                               std::clamp(int(std::bit_width(span)), DeltaFormat::smallestWindowLog, DeltaFormat::largestWindowLog));
        // The prefix refers to the mapping and does not copy it; the mapping lives in run() until
        // decoding is over.
        if (prefix && ZSTD_isError(ZSTD_DCtx_refPrefix(context.get(), prefix->data(), size_t(prefix->size()))))
            throw Stop{DeltaError::damaged(QStringLiteral("prefix"))};
        std::vector<char> in(ZSTD_DStreamInSize()), out(ZSTD_DStreamOutSize());
        qint64 produced = 0;
        // Starts nonzero so that the first check does not mistake a frame not yet begun for one
        // already finished.
        size_t left = 1;
        while (frameLength > 0) {
            // The frame ended in an earlier chunk while its declared length still has bytes to
            // come.
            if (left == 0)
                throw Stop{DeltaError::damaged(QStringLiteral("data after the frame"))};
            const qint64 want = qint64(std::min<quint64>(frameLength, in.size()));
            m_in.exact(in.data(), want);
            frameLength -= quint64(want);
            ZSTD_inBuffer source{in.data(), size_t(want), 0};
            // Drains output until the chunk is consumed and the frame is complete, or until the
            // decoder needs more input.
            while (source.pos < source.size || left != 0) {
                ZSTD_outBuffer sink{out.data(), out.size(), 0};
                left = ZSTD_decompressStream(context.get(), &sink, &source);
                if (ZSTD_isError(left))
                    throw Stop{DeltaError::damaged(QString::fromLatin1(ZSTD_getErrorName(left)))};
                produced += qint64(sink.pos);
                // The bytes decide, not what the record said.
                if (produced > size)
                    throw Stop{DeltaError::damaged(QStringLiteral("longer than declared"))};
                // Decoded bytes count against the bounds before they are written.
                addBytes(qint64(sink.pos));
                write(to, out.data(), sink.pos, path);
                if (left == 0 && source.pos < source.size)
                    throw Stop{DeltaError::damaged(QStringLiteral("data after the frame"))};
                // Output not full and input used up means the decoder is waiting for the next
                // chunk.
                if (sink.pos < sink.size && source.pos == source.size)
                    break; // needs more input
            }
        }
        // The frame must be complete and exactly as long as declared; running out of compressed
        // bytes mid-frame ends here too.
        if (left != 0 || produced != size)
            throw Stop{DeltaError::damaged(QStringLiteral("shorter than declared"))};
    }

    Reader &m_in;
    const int m_oldRoot;
    const int m_newRoot;
    const QString m_newBundle;
    const UnpackBounds m_bounds;
    qint64 m_entries = 0;
    qint64 m_bytes = 0;
    std::vector<QByteArray> m_folders;
};

} // namespace

// Sets up both roots and the reader, runs the Applier, then checks links across the whole tree and
// syncs; every error comes back as a value.
Result<void, DeltaError> apply(const QString &patch, const QString &oldBundle, const QString &newBundle,
                               const UnpackBounds &bounds)
{
    QFile file(patch);
    if (!file.open(QIODevice::ReadOnly))
        return DeltaError::damaged(QStringLiteral("cannot open"));
    Reader in(file);
    const FileDescriptor oldRoot(
        ::open(QFile::encodeName(oldBundle).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!oldRoot.isOpen())
        return DeltaError::cannotRead(oldBundle);
    const QByteArray target = QFile::encodeName(newBundle);
    // Made owner-only; a name that already exists fails here and is reported as cannotWrite.
    if (::mkdir(target.constData(), 0700) != 0)
        return errno == ENOSPC ? DeltaError::noSpace(newBundle) : DeltaError::cannotWrite(newBundle);
    // Opened without following a link: if the name has turned into a link, the open fails and
    // cannotWrite is returned.
    const FileDescriptor newRoot(::open(target.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!newRoot.isOpen())
        return DeltaError::cannotWrite(newBundle);
    try {
        // Read inside the try, because a short read throws.
        QByteArray magic(DeltaFormat::magic.size(), Qt::Uninitialized);
        in.exact(magic.data(), magic.size());
        if (magic != DeltaFormat::magic)
            return DeltaError::damaged(QStringLiteral("not a patch"));
        Applier(in, oldRoot.get(), newRoot.get(), newBundle, bounds).run();
    } catch (const Stop &stop) {
        return stop.error;
    }
    // Each link was checked as it was made; the whole tree again now that all are there,
    // since one may lead through another made after it. The bundle's own top level
    // counts too: everything in a bundle is followed.
    const auto links = LinkContainment::check(newBundle, LinkContainment::TopLevel::checked);
    if (const auto *escaping = std::get_if<LinkContainment::Escaping>(&links))
        return DeltaError::linkOutside(escaping->link);
    if (std::holds_alternative<LinkContainment::Unreadable>(links))
        return DeltaError::cannotWrite(newBundle);
    // Flushes the whole file system holding the new bundle, which backs the promise that
    // everything written is on the disk.
    if (::syncfs(newRoot.get()) != 0)
        return DeltaError::cannotWrite(newBundle);
    return {};
}

} // namespace kestu::DeltaApplier
