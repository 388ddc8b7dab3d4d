#include "CatalogSwitch.h"

#include "GzipText.h"
#include "PublicationRecord.h"

#include "platform/FileDescriptor.h"
#include "platform/NoFollowFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace kestu::CatalogSwitch {

namespace {

constexpr const char *catalogName = "katalog.json";
constexpr const char *signatureName = "katalog.json.sig";
// The catalog compressed, for servers that send a stored gzip copy (nginx's gzip_static):
// it changes with the pair, so a server never sends one generation's copy for another's.
constexpr const char *compressedName = "katalog.json.gz";
// The publisher's record of what it checked, beside the pair it was written with.
constexpr const char *recordName = PublicationRecord::fileName;

using Folder = NoFollowFolder;

FileError failed(const Folder &folder, const QByteArray &name, int error)
{
    return FileError::fromErrno(folder.pathOf(name), error);
}

struct Generation {
    QByteArray name;
    Folder folder;
};

// What the public name `name` links to when it is one of ours.
QByteArray publicTarget(const QByteArray &name)
{
    return QByteArray(generationsFolder) + '/' + currentLink + '/' + name;
}

bool isGeneration(const QByteArray &name)
{
    if (name.isEmpty() || name.size() > 18)
        return false;
    for (const char c : name) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// The publication folder is the publisher's choice, a link to it included; nothing
// below it is followed.
Result<Folder, FileError> openFolder(const Folder *parent, const QString &path, const QByteArray &name)
{
    auto opened = parent ? parent->child(name) : Folder::openChosen(path);
    if (!opened)
        return FileError::fromErrno(path, opened.error());
    return std::move(opened).value();
}

Result<void, FileError> sync(const Folder &folder)
{
    if (!folder.sync())
        return FileError::fromErrno(folder.path(), errno);
    return {};
}

// Whether something is there under the name, a dangling link included.
bool present(const Folder &folder, const QByteArray &name)
{
    struct stat st {};
    return ::fstatat(folder.fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// The text of the link `name`; empty when it is not a link.
QByteArray linkText(const Folder &folder, const QByteArray &name)
{
    char text[4096];
    const ssize_t length = ::readlinkat(folder.fd(), name.constData(), text, sizeof text);
    return length > 0 ? QByteArray(text, length) : QByteArray();
}

// The largest catalog or signature taken over from the folder.
constexpr qint64 largestPublic = 64LL * 1024 * 1024;

using Read = Result<std::optional<QByteArray>, Failure>;

// Why the entry `name` of `folder` could not be opened without following a link.
Failure refusal(const Folder &folder, const QByteArray &name, int error)
{
    if (error == ELOOP)
        return PublishError::linked(folder.pathOf(name));
    if (error == EINVAL)
        return FileError(folder.pathOf(name), QStringLiteral("ikke en almindelig fil"));
    return failed(folder, name, error);
}

// The regular file `name` of `folder`; nothing when there is none.
Read readFile(const Folder &folder, const QByteArray &name)
{
    const FileDescriptor in = folder.openFile(name);
    if (!in.isOpen())
        return errno == ENOENT ? Read(std::optional<QByteArray>()) : Read(refusal(folder, name, errno));
    auto bytes = Folder::readAll(in.get(), largestPublic);
    if (!bytes)
        return failed(folder, name, errno);
    return std::optional<QByteArray>(std::move(*bytes));
}

// The generation "aktuel" names, open; nothing when there is none yet.
Result<std::optional<Generation>, Failure> currentGeneration(const Folder &generations)
{
    using Current = Result<std::optional<Generation>, Failure>;
    switch (generations.typeOf(currentLink)) {
    case Folder::Entry::Type::missing: return Current(std::optional<Generation>());
    case Folder::Entry::Type::link: break;
    default: return Current(refusal(generations, currentLink, EINVAL));
    }
    const QByteArray name = linkText(generations, currentLink);
    if (!isGeneration(name))
        return Current(PublishError::linked(generations.pathOf(currentLink)));
    auto opened = generations.child(name);
    if (!opened)
        return opened.error() == ENOENT ? Current(std::optional<Generation>())
                                        : Current(refusal(generations, name, opened.error()));
    return Current(std::optional<Generation>(Generation{name, std::move(opened).value()}));
}

// What a reader gets under the public name `name`: a plain file as it is, or through
// our link the current generation's file. Any other link is refused, not followed.
Read readPublic(const Folder &folder, const Folder *generations, const QByteArray &name)
{
    switch (folder.typeOf(name)) {
    case Folder::Entry::Type::missing: return std::optional<QByteArray>();
    case Folder::Entry::Type::link: break;
    default: return readFile(folder, name);
    }
    if (linkText(folder, name) != publicTarget(name))
        return PublishError::linked(folder.pathOf(name));
    if (!generations)
        return std::optional<QByteArray>(); // ours, but leading nowhere yet
    auto current = currentGeneration(*generations);
    if (!current)
        return current.error();
    if (!*current)
        return std::optional<QByteArray>();
    return readFile((*current)->folder, name);
}

// A new file, whole and on the disk before anything names it, with the modification
// time `stamp` (seconds).
Result<void, FileError> writeNew(const Folder &folder, const QByteArray &name, const QByteArray &bytes, time_t stamp)
{
    const FileDescriptor out(
        ::openat(folder.fd(), name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (!out.isOpen())
        return failed(folder, name, errno);
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(out.get(), data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return failed(folder, name, errno);
        data += written;
        left -= written;
    }
    const timespec times[2] = {{stamp, 0}, {stamp, 0}};
    if (::futimens(out.get(), times) != 0)
        return failed(folder, name, errno);
    if (::fsync(out.get()) != 0)
        return failed(folder, name, errno);
    return {};
}

// Points `name` at `target` in one rename: a reader finds the old thing or the new link.
Result<void, FileError> replaceLink(const Folder &folder, const QByteArray &name, const QByteArray &target)
{
    const QByteArray temporary = '.' + name + ".ny";
    if (::unlinkat(folder.fd(), temporary.constData(), 0) != 0 && errno != ENOENT)
        return failed(folder, temporary, errno);
    if (::symlinkat(target.constData(), folder.fd(), temporary.constData()) != 0)
        return failed(folder, temporary, errno);
    if (::renameat(folder.fd(), temporary.constData(), folder.fd(), name.constData()) != 0)
        return failed(folder, name, errno);
    return {};
}

// The names of the folder's entries.
QList<QByteArray> entriesOf(const Folder &folder)
{
    QList<QByteArray> names;
    for (const Folder::Entry &entry : folder.entries().value_or(std::vector<Folder::Entry>()))
        names.append(entry.name);
    return names;
}

Result<Generation, FileError> newGeneration(const Folder &generations)
{
    qint64 highest = 0;
    for (const QByteArray &name : entriesOf(generations)) {
        if (isGeneration(name))
            highest = std::max(highest, name.toLongLong());
    }
    const QByteArray name = QByteArray::number(highest + 1);
    if (::mkdirat(generations.fd(), name.constData(), 0755) != 0)
        return failed(generations, name, errno);
    auto opened = openFolder(&generations, generations.pathOf(name), name);
    if (!opened)
        return opened.error();
    return Generation{name, std::move(opened).value()};
}

// When the files of a new generation were last modified: now, but always a second past
// those of the current one. Web servers make their validators of a file's time in
// seconds and its size (nginx's ETag and Last-Modified), and two catalogs published
// within one second may well have one size; readers asking "changed since?" would then
// be told "no".
time_t generationStamp(const Folder &generations)
{
    const time_t now = ::time(nullptr);
    const auto generation = currentGeneration(generations);
    struct stat current {};
    if (!generation || !*generation
        || ::fstatat((*generation)->folder.fd(), catalogName, &current, AT_SYMLINK_NOFOLLOW) != 0)
        return now;
    return std::max(now, current.st_mtim.tv_sec + 1);
}

// A generation holding the pair as the folder serves it now.
Result<QByteArray, FileError> writeGeneration(const Folder &generations, const std::optional<QByteArray> &catalog,
                                              const std::optional<QByteArray> &signature,
                                              const std::optional<QByteArray> &record = std::nullopt)
{
    const time_t stamp = generationStamp(generations);
    auto made = newGeneration(generations);
    if (!made)
        return made.error();
    const Folder &generation = made->folder;
    if (catalog) {
        if (auto written = writeNew(generation, catalogName, *catalog, stamp); !written)
            return written.error();
        const QByteArray gzip = GzipText::compressed(*catalog);
        if (gzip.isEmpty())
            return failed(generation, compressedName, ENOMEM);
        if (auto written = writeNew(generation, compressedName, gzip, stamp); !written)
            return written.error();
    }
    if (signature) {
        if (auto written = writeNew(generation, signatureName, *signature, stamp); !written)
            return written.error();
    }
    if (record) {
        if (auto written = writeNew(generation, recordName, *record, stamp); !written)
            return written.error();
    }
    if (auto synced = sync(generation); !synced)
        return synced.error();
    // Its own name in ".katalog" is on the disk before a link can lead to it.
    if (auto synced = sync(generations); !synced)
        return synced.error();
    return made->name;
}

// Public names that are not our links (plain files of an earlier publisher, or of a
// run cut short while taking them over) become links, with what they serve kept.
Result<void, Failure> adopt(const Folder &folder, const Folder &generations)
{
    QList<QByteArray> foreign;
    for (const QByteArray &name : {QByteArray(catalogName), QByteArray(signatureName)}) {
        if (present(folder, name) && linkText(folder, name) != publicTarget(name))
            foreign.append(name);
    }
    if (foreign.isEmpty())
        return {};

    // What a reader gets now: the plain files, or our links' current generation.
    auto catalog = readPublic(folder, &generations, catalogName);
    if (!catalog)
        return catalog.error();
    auto signature = readPublic(folder, &generations, signatureName);
    if (!signature)
        return signature.error();
    auto generation = writeGeneration(generations, *catalog, *signature);
    if (!generation)
        return generation.error();
    // Our links already there serve the same pair through the new current generation.
    if (auto switched = replaceLink(generations, currentLink, *generation); !switched)
        return switched.error();
    if (auto synced = sync(generations); !synced)
        return synced.error();
    for (const QByteArray &name : foreign) {
        if (auto linked = replaceLink(folder, name, publicTarget(name)); !linked)
            return linked.error();
    }
    if (auto synced = sync(folder); !synced)
        return synced.error();
    return {};
}

// The ".katalog" folder, when there is one (made when `make`).
Result<std::optional<Folder>, Failure> generationsOf(const Folder &folder, bool make)
{
    using Generations = Result<std::optional<Folder>, Failure>;
    auto opened = make ? folder.childOrMake(generationsFolder, 0755) : folder.child(generationsFolder);
    if (!opened)
        return opened.error() == ENOENT && !make ? Generations(std::optional<Folder>())
                                                 : Generations(refusal(folder, generationsFolder, opened.error()));
    return Generations(std::optional<Folder>(std::move(opened).value()));
}

Result<Pair, Failure> servedBy(const Folder &folder)
{
    auto generations = generationsOf(folder, false);
    if (!generations)
        return generations.error();
    const Folder *through = *generations ? &**generations : nullptr;
    if (through) {
        // Even where no public name leads through it: it is the next run's to write.
        if (auto current = currentGeneration(*through); !current)
            return current.error();
    }
    auto catalog = readPublic(folder, through, catalogName);
    if (!catalog)
        return catalog.error();
    auto signature = readPublic(folder, through, signatureName);
    if (!signature)
        return signature.error();
    Pair pair{std::move(*catalog), std::move(*signature), std::nullopt, std::nullopt, false};
    pair.ours = linkText(folder, catalogName) == publicTarget(catalogName);
    // Only what our own links serve can be compared with a record (a plain file may
    // be anyone's); a compressed copy that is neither is left for the publication.
    if (through && pair.ours) {
        if (auto current = currentGeneration(*through); current && *current) {
            if (auto record = readFile((*current)->folder, recordName); record)
                pair.record = std::move(*record);
        }
    }
    if (folder.typeOf(compressedName) == Folder::Entry::Type::file
        || linkText(folder, compressedName) == publicTarget(compressedName)) {
        if (auto compressed = readPublic(folder, through, compressedName); compressed)
            pair.compressed = std::move(*compressed);
    }
    return pair;
}

// The generations but the two to keep (older ones, and those of runs killed before
// their switch), and a new link a killed run left unrenamed.
void prune(const Folder &generations, const QList<QByteArray> &keep)
{
    for (const QByteArray &name : entriesOf(generations)) {
        if (isGeneration(name) && !keep.contains(name))
            generations.removeTree(name);
        else if (name == '.' + QByteArray(currentLink) + ".ny")
            ::unlinkat(generations.fd(), name.constData(), 0);
    }
}

} // namespace

Result<Pair, Failure> served(const QString &path)
{
    const auto folder = Folder::openChosen(path);
    if (!folder)
        return folder.error() == ENOENT ? Result<Pair, Failure>(Pair{})
                                        : Result<Pair, Failure>(FileError::fromErrno(path, folder.error()));
    return servedBy(*folder);
}

Result<void, Failure> publish(const QString &path, const QByteArray &catalog,
                              const std::optional<QByteArray> &signature, const std::optional<QByteArray> &record)
{
    auto opened = openFolder(nullptr, path, {});
    if (!opened)
        return opened.error();
    const Folder folder = std::move(opened).value();
    // A link that is not ours refuses the run before anything is written.
    if (auto before = servedBy(folder); !before)
        return before.error();
    auto openedGenerations = generationsOf(folder, true);
    if (!openedGenerations)
        return openedGenerations.error();
    const Folder generations = std::move(**openedGenerations);
    // One publication switches at a time; the lock goes with the descriptor.
    while (::flock(generations.fd(), LOCK_EX) != 0) {
        if (errno != EINTR)
            return FileError::fromErrno(generations.path(), errno);
    }

    if (auto adopted = adopt(folder, generations); !adopted)
        return adopted.error();

    auto generation = writeGeneration(generations, catalog, signature, record);
    if (!generation)
        return generation.error();

    // The public names, where they are missing; before the switch a new one shows what
    // the current generation holds, which is the pair already served. A compressed copy
    // that is not our link (made by hand, and stale with the next catalog) becomes one;
    // until the switch it may lead nowhere, and a server then sends the plain catalog.
    for (const QByteArray &name : {QByteArray(catalogName), QByteArray(signatureName), QByteArray(compressedName)}) {
        if (name == signatureName && !signature)
            continue;
        if (!present(folder, name) || (name == compressedName && linkText(folder, name) != publicTarget(name))) {
            if (auto linked = replaceLink(folder, name, publicTarget(name)); !linked)
                return linked.error();
        }
    }
    if (auto synced = sync(folder); !synced)
        return synced.error();

    // The one step that exposes the new pair, and its own way to the disk.
    const QByteArray previous = linkText(generations, currentLink);
    if (auto switched = replaceLink(generations, currentLink, *generation); !switched)
        return switched.error();
    if (auto synced = sync(generations); !synced)
        return synced.error();

    // The old signature went with the switch; its link now leads nowhere.
    if (!signature && present(folder, signatureName)) {
        ::unlinkat(folder.fd(), signatureName, 0);
        ::fsync(folder.fd());
    }
    prune(generations, {*generation, previous});
    for (const QByteArray &name : {QByteArray(catalogName), QByteArray(signatureName), QByteArray(compressedName)})
        ::unlinkat(folder.fd(), ('.' + name + ".ny").constData(), 0);
    ::fsync(generations.fd());
    return {};
}

} // namespace kestu::CatalogSwitch
