/*
 * Unpacks a ZIP archive with libarchive in two passes. The first, declared(), reads only the
 * headers through the seekable reader and sums the declared entries and sizes, so extract() can
 * judge them against the bounds before writing anything. The second streams every entry, rebases
 * its name and any hard-link target onto the folder's canonical path, and writes it through a disk
 * writer set to refuse symlink traversal and ".." paths, counting the bytes actually written
 * against the same bounds. Every failure ends the extraction as a Failure of one of three kinds.
 */
#include "ZipArchive.h"

#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace kestu::ZipArchive {

namespace {

// Deleters, so that the reader and writer handles are freed on every return path.
struct ReaderFree {
    void operator()(archive *a) const { archive_read_free(a); }
};
struct WriterFree {
    void operator()(archive *a) const { archive_write_free(a); }
};

// Uses libarchive's message when it has one, otherwise the fallback text.
QString errorText(archive *a, const char *fallback)
{
    const char *text = archive_error_string(a);
    return QString::fromUtf8(text ? text : fallback);
}

Failure damaged(archive *a, const char *fallback)
{
    return {Failure::Kind::damaged, errorText(a, fallback)};
}

// A failed write: the disk is full, or something else is wrong.
Failure writeFailure(archive *writer)
{
    // Only ENOSPC from the writer counts as a full disk; any other write error is reported as
    // damaged.
    if (archive_errno(writer) == ENOSPC)
        return {Failure::Kind::noSpace, errorText(writer, "no space left")};
    return damaged(writer, "cannot write an entry");
}

// The entries and bytes the archive declares, read from its headers only.
Result<std::pair<qint64, qint64>, Failure> declared(const QByteArray &path, const UnpackBounds &bounds)
{
    // The central directory alone: data is skipped by seeking, not read.
    std::unique_ptr<archive, ReaderFree> reader(archive_read_new());
    archive_read_support_format_zip_seekable(reader.get());
    if (archive_read_open_filename(reader.get(), path.constData(), 1 << 20) != ARCHIVE_OK)
        return damaged(reader.get(), "cannot open the archive");
    qint64 entries = 0, bytes = 0;
    for (;;) {
        archive_entry *entry = nullptr;
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        // Warnings are tolerated; only statuses below ARCHIVE_WARN (failed or fatal) end the scan.
        if (status < ARCHIVE_WARN)
            return damaged(reader.get(), "damaged archive");
        ++entries;
        if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0)
            bytes = std::min(bytes + archive_entry_size(entry), bounds.maxBytes + 1);
        // One entry past the limit is enough for judge() to report too large, so the scan stops
        // there.
        if (entries > bounds.maxEntries)
            break;
    }
    return std::pair(entries, bytes);
}

// Joins an entry name to the folder; nothing for a name that is absolute.
std::optional<QByteArray> joined(const QByteArray &folder, const char *name)
{
    // Null, empty and absolute names are refused; relative names containing ".." are left to the
    // writer's NODOTDOT check.
    if (!name || !*name || name[0] == '/')
        return std::nullopt;
    return folder + '/' + name;
}

} // namespace

Result<void, Failure> extract(const QString &archivePath, const QString &folder, const UnpackBounds &bounds)
{
    const QByteArray path = QFile::encodeName(archivePath);
    const auto size = declared(path, bounds);
    if (!size)
        return size.error();
    switch (bounds.judge(size->first, size->second)) {
    case UnpackBounds::Verdict::tooLarge:
        return Failure{Failure::Kind::tooLarge, QStringLiteral("%1 entries, %2 bytes declared").arg(size->first).arg(size->second)};
    case UnpackBounds::Verdict::noSpace:
        return Failure{Failure::Kind::noSpace, QStringLiteral("%1 bytes declared").arg(size->second)};
    case UnpackBounds::Verdict::fits:
        break;
    }

    std::unique_ptr<archive, ReaderFree> reader(archive_read_new());
    std::unique_ptr<archive, WriterFree> writer(archive_write_disk_new());
    archive_read_support_format_zip(reader.get());
    // SECURE_SYMLINKS and SECURE_NODOTDOT make the writer refuse entries that pass through a
    // symbolic link or contain ".."; PERM and TIME keep modes and times.
    archive_write_disk_set_options(writer.get(),
                                   ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT
                                       | ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME);
    archive_write_disk_set_standard_lookup(writer.get());

    if (archive_read_open_filename(reader.get(), path.constData(), 1 << 20) != ARCHIVE_OK)
        return damaged(reader.get(), "cannot open the archive");

    // Entry names are joined to the folder's real path (absolute names are refused
    // above), so that the check against writing through links sees no link of ours.
    const QString real = QFileInfo(folder).canonicalFilePath();
    // canonicalFilePath is empty when the folder does not exist.
    if (real.isEmpty())
        return Failure{Failure::Kind::damaged, QStringLiteral("no folder to unpack into")};
    const QByteArray root = QFile::encodeName(real);
    qint64 written = 0;
    for (;;) {
        archive_entry *entry = nullptr;
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        if (status < ARCHIVE_WARN)
            return damaged(reader.get(), "damaged archive");

        const auto target = joined(root, archive_entry_pathname(entry));
        if (!target)
            return Failure{Failure::Kind::damaged, QStringLiteral("entry with an absolute or empty name")};
        archive_entry_set_pathname(entry, target->constData());
        // A hard link's target is an archive path too, so it is rebased the same way and names the
        // entry already written under root.
        if (const char *link = archive_entry_hardlink(entry)) {
            const auto linkTarget = joined(root, link);
            if (!linkTarget)
                return Failure{Failure::Kind::damaged, QStringLiteral("hard link with an absolute name")};
            archive_entry_set_hardlink(entry, linkTarget->constData());
        }
        // Folders stay readable and writable for their owner, so that the unpacked tree
        // can be checked and removed.
        if (archive_entry_filetype(entry) == AE_IFDIR)
            archive_entry_set_perm(entry, archive_entry_perm(entry) | S_IRUSR | S_IWUSR | S_IXUSR);

        if (archive_write_header(writer.get(), entry) < ARCHIVE_WARN)
            return writeFailure(writer.get());
        // Entries whose header declares no data skip the data loop.
        if (archive_entry_size(entry) > 0) {
            const void *block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            for (;;) {
                const int r = archive_read_data_block(reader.get(), &block, &size, &offset);
                if (r == ARCHIVE_EOF)
                    break;
                if (r < ARCHIVE_WARN)
                    return damaged(reader.get(), "damaged archive");
                // The data may be longer than its header said: the bytes decide.
                written += qint64(size);
                // Both limits are checked before the block is written, so the total on disk never
                // passes them; written accumulates over all entries, not per entry.
                if (written > bounds.maxBytes)
                    return Failure{Failure::Kind::tooLarge, QStringLiteral("more than %1 bytes").arg(bounds.maxBytes)};
                if (written > bounds.freeBytes)
                    return Failure{Failure::Kind::noSpace, QStringLiteral("more than %1 bytes").arg(bounds.freeBytes)};
                if (archive_write_data_block(writer.get(), block, size, offset) < ARCHIVE_WARN)
                    return writeFailure(writer.get());
            }
        }
        if (archive_write_finish_entry(writer.get()) < ARCHIVE_WARN)
            return writeFailure(writer.get());
    }
    // Closing is checked too: a failure there is treated like any other write failure.
    if (archive_write_close(writer.get()) < ARCHIVE_WARN)
        return writeFailure(writer.get());
    return {};
}

} // namespace kestu::ZipArchive
