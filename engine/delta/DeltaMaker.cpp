/*
 * Turns two bundle listings into a patch file. Old entries are indexed by path and, for regular
 * files, by size. Each entry of the new bundle then becomes a folder, copied, patched or new
 * record, written through Writer; links are held back and written after all the others, and the
 * end record carries the count. OldDigests hashes an old file only when a new file of the same
 * size asks for it, and keeps the result. Writer keeps the first failed write in m_ok, so records
 * go on being written and the failure is checked once before returning.
 */
#include "DeltaMaker.h"

#include "BundleTree.h"
#include "DeltaFormat.h"
#include "MappedFile.h"
#include "bundle/Checksum.h"

#include <QFile>
#include <QHash>

#include <zstd.h>

#include <bit>
#include <memory>
#include <vector>

namespace kestu::DeltaMaker {

namespace {

struct CompressorFree {
    void operator()(ZSTD_CCtx *c) const { ZSTD_freeCCtx(c); }
};

class Writer {
public:
    explicit Writer(QFile &file) : m_file(file) {}

    bool ok() const { return m_ok; }
    // Once a write falls short, m_ok stays false and every later write is skipped, so the plain
    // fields need only the final ok() check.
    void bytes(const char *data, qint64 size) { m_ok = m_ok && m_file.write(data, size) == size; }
    void byte(char value) { bytes(&value, 1); }
    void number(quint64 value)
    {
        char le[8];
        for (int i = 0; i < 8; ++i)
            le[i] = char((value >> (8 * i)) & 0xff);
        bytes(le, 8);
    }
    void text(const QByteArray &value)
    {
        // Only the low 16 bits of the length go out. A 4096-byte path, the longest isUsablePath
        // allows, is 0x1000 and writes 00 10.
        const char le[2] = {char(value.size() & 0xff), char((value.size() >> 8) & 0xff)};
        bytes(le, 2);
        bytes(value.constData(), value.size());
    }

    // A zstd frame of the file at `path` (`size` bytes), with `prefix` as the window's
    // history when given; its length goes before it.
    bool frame(const QString &path, qint64 size, const MappedFile *prefix)
    {
        QFile input(path);
        if (!input.open(QIODevice::ReadOnly))
            return false;
        const std::unique_ptr<ZSTD_CCtx, CompressorFree> context(ZSTD_createCCtx());
        ZSTD_CCtx_setParameter(context.get(), ZSTD_c_compressionLevel, DeltaFormat::level);
        ZSTD_CCtx_setParameter(context.get(), ZSTD_c_checksumFlag, 1);
        ZSTD_CCtx_setPledgedSrcSize(context.get(), quint64(size));
        if (prefix) {
            // The window spans the old file and the new one, as zstd's "patch from" does.
            const quint64 span = quint64(prefix->size() + size) + 1;
            const int windowLog = std::clamp(int(std::bit_width(span)), DeltaFormat::smallestWindowLog, DeltaFormat::largestWindowLog);
            ZSTD_CCtx_setParameter(context.get(), ZSTD_c_windowLog, windowLog);
            ZSTD_CCtx_setParameter(context.get(), ZSTD_c_enableLongDistanceMatching, 1);
            if (ZSTD_isError(ZSTD_CCtx_refPrefix(context.get(), prefix->data(), size_t(prefix->size()))))
                return false;
        }
        // Eight zero bytes hold the place of the frame's length. Once the frame is out, the writer
        // seeks back, writes the real length and returns to the end, which needs a seekable file.
        const qint64 lengthAt = m_file.pos();
        number(0);
        const qint64 start = m_file.pos();
        std::vector<char> in(ZSTD_CStreamInSize()), out(ZSTD_CStreamOutSize());
        qint64 read = 0;
        for (;;) {
            const qint64 got = input.read(in.data(), qint64(in.size()));
            if (got < 0)
                return false;
            read += got;
            // The input is done when it reports its end or the pledged byte count has been read;
            // ZSTD_e_end then closes the frame.
            const bool last = got == 0 || read >= size;
            ZSTD_inBuffer source{in.data(), size_t(got), 0};
            for (;;) {
                ZSTD_outBuffer sink{out.data(), out.size(), 0};
                const size_t left = ZSTD_compressStream2(context.get(), &sink, &source, last ? ZSTD_e_end : ZSTD_e_continue);
                if (ZSTD_isError(left))
                    return false;
                bytes(out.data(), qint64(sink.pos));
                // When ending, this loops until zstd has nothing left to flush; otherwise it loops
                // until this chunk of input is used up.
                if (last ? left == 0 : source.pos == source.size)
                    break;
            }
            if (last)
                break;
        }
        if (read != size)
            return false; // changed while it was read
        const qint64 end = m_file.pos();
        m_file.seek(lengthAt);
        number(quint64(end - start));
        m_file.seek(end);
        return m_ok;
    }

private:
    QFile &m_file;
    bool m_ok = true;
};

// Digests of the old copy's files, read only for files that a new one could equal.
class OldDigests {
public:
    explicit OldDigests(QString root) : m_root(std::move(root)) {}

    // A cached digest is returned at once. A failed hash returns nothing and is not cached, so it
    // compares unequal to every digest and is tried again on the next request.
    std::optional<QString> of(const QByteArray &path)
    {
        if (const auto found = m_digests.constFind(path); found != m_digests.cend())
            return *found;
        const auto digest = Checksum::sha256(m_root + u'/' + QString::fromUtf8(path));
        if (!digest)
            return std::nullopt;
        m_digests.insert(path, *digest);
        return *digest;
    }

private:
    QString m_root;
    QHash<QByteArray, QString> m_digests;
};

} // namespace

Result<Made, DeltaError> make(const QString &oldBundle, const QString &newBundle, const QString &patch)
{
    const auto oldEntries = BundleTree::list(oldBundle);
    if (!oldEntries)
        return DeltaError::cannotRead(oldBundle);
    const auto newEntries = BundleTree::list(newBundle);
    if (!newEntries)
        return DeltaError::cannotRead(newBundle);

    // Both hashes point into *oldEntries, which lives until make returns.
    QHash<QByteArray, const BundleTree::Entry *> oldByPath;
    QMultiHash<qint64, const BundleTree::Entry *> oldBySize;
    for (const BundleTree::Entry &entry : *oldEntries) {
        oldByPath.insert(entry.path, &entry);
        if (entry.type == BundleTree::Entry::Type::file)
            oldBySize.insert(entry.size, &entry);
    }
    OldDigests oldDigests(oldBundle);

    QFile file(patch);
    // With NewOnly, opening fails if the patch already exists, so an existing file is never
    // overwritten.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return DeltaError::cannotWrite(patch);
    Writer out(file);
    out.bytes(DeltaFormat::magic.constData(), DeltaFormat::magic.size());

    Made made;
    std::vector<const BundleTree::Entry *> links;
    // Counts folder, file and link records. Links are counted only in the final loop, so the end
    // record's number matches what precedes it.
    quint64 records = 0;
    for (const BundleTree::Entry &entry : *newEntries) {
        if (!DeltaFormat::isUsablePath(entry.path))
            return DeltaError::unusableName(QString::fromUtf8(entry.path));
        if (entry.type == BundleTree::Entry::Type::link) {
            links.push_back(&entry); // last, so that nothing is ever written through one
            continue;
        }
        ++records;
        if (entry.type == BundleTree::Entry::Type::folder) {
            out.byte(DeltaFormat::folder);
            out.text(entry.path);
            continue;
        }
        const QString path = newBundle + u'/' + QString::fromUtf8(entry.path);
        const auto digest = Checksum::sha256(path);
        if (!digest)
            return DeltaError::cannotRead(path);

        // Equal to an old file: the one at its own path first, else any of its size.
        const BundleTree::Entry *same = nullptr;
        // value() gives nullptr for a path the old bundle lacks.
        const BundleTree::Entry *atPath = oldByPath.value(entry.path);
        if (atPath && atPath->type == BundleTree::Entry::Type::file && atPath->size == entry.size
            && oldDigests.of(atPath->path) == *digest)
            same = atPath;
        // Walks every old file of the same size, stopping at the first one whose digest matches.
        // If the same-path check already matched, the loop is skipped.
        for (auto it = oldBySize.constFind(entry.size); !same && it != oldBySize.cend() && it.key() == entry.size; ++it) {
            if (oldDigests.of((*it)->path) == *digest)
                same = *it;
        }
        const char executable = entry.executable ? 1 : 0;
        if (same) {
            out.byte(DeltaFormat::copied);
            out.text(entry.path);
            out.byte(executable);
            out.text(same->path);
            ++made.copied;
            continue;
        }
        // Only the old file at the same path serves as the prefix, and only when both files are
        // non-empty and the old one is at most 1 GiB. A new file whose path is a folder in the old
        // bundle, or an empty new file, becomes a new record.
        const bool against = atPath && atPath->type == BundleTree::Entry::Type::file && atPath->size > 0
                             && atPath->size <= DeltaFormat::largestPrefix && entry.size > 0;
        if (against) {
            const auto old = MappedFile::open(oldBundle + u'/' + QString::fromUtf8(atPath->path));
            if (!old)
                return DeltaError::cannotRead(QString::fromUtf8(atPath->path));
            out.byte(DeltaFormat::patched);
            out.text(entry.path);
            out.byte(executable);
            out.text(atPath->path);
            out.number(quint64(entry.size));
            // The mapping stays alive until `old` leaves this branch, after frame has finished
            // with it.
            if (!out.frame(path, entry.size, &*old))
                return DeltaError::cannotWrite(patch);
            ++made.patched;
        } else {
            out.byte(DeltaFormat::added);
            out.text(entry.path);
            out.byte(executable);
            out.number(quint64(entry.size));
            if (!out.frame(path, entry.size, nullptr))
                return DeltaError::cannotWrite(patch);
            ++made.added;
        }
    }
    // Link records come after every file and folder record.
    for (const BundleTree::Entry *link : links) {
        ++records;
        out.byte(DeltaFormat::link);
        out.text(link->path);
        out.text(link->target);
    }
    out.byte(DeltaFormat::end);
    out.number(records);
    // Any short write has been kept in Writer. The flush pushes buffered bytes to the file before
    // its size is taken for the figures.
    if (!out.ok() || !file.flush())
        return DeltaError::cannotWrite(patch);
    made.bytes = file.size();
    return made;
}

} // namespace kestu::DeltaMaker
