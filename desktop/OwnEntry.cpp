/*
 * Places the launcher's own menu entry and its bundle's hicolor icons in the user's data folder.
 * If another entry under the same name already starts the same program, our entry is removed
 * instead. place checks the paths and refuses a file in the way that lacks the marker. It then
 * writes the entry text and copies each icon through update, which writes only bytes that differ.
 * Reads take regular files only, without following links, within a size limit; the result lists
 * the paths actually written.
 */
#include "OwnEntry.h"

#include "desktop/DesktopEntry.h"
#include "desktop/ExecLine.h"
#include "desktop/MainBundle.h"
#include "desktop/PublicFile.h"
#include "platform/FileDescriptor.h"
#include "platform/NoFollowFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kestu::OwnEntry {

namespace {

// Entries are small and icons bounded; anything larger is not what we wrote.
constexpr qint64 maxEntryBytes = 64 * 1024;
constexpr qint64 maxIconBytes = 8 * 1024 * 1024;

QString dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

// The regular file's bytes, up to `limit`; a link is not followed (it is not ours).
std::optional<QByteArray> contents(const QString &path, qint64 limit)
{
    // O_NOFOLLOW makes the open fail on a link at the final component, and O_NONBLOCK keeps
    // opening a FIFO from waiting. fstat then rejects anything that is not a regular file.
    const FileDescriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.isOpen())
        return std::nullopt;
    struct stat info {};
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return NoFollowFolder::readAll(file.get(), limit);
}

// Whether the file holds the marker in its main group.
bool isMarked(const QString &path)
{
    const auto bytes = contents(path, maxEntryBytes);
    if (!bytes)
        return false;
    // The key counts only inside [Desktop Entry], and each group header switches this state, so
    // the same key under another group does not count. The value is not checked, and a key with a
    // locale suffix does not match.
    bool inMainGroup = false;
    for (const QByteArray &raw : bytes->split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'[')) {
            inMainGroup = line == u"[Desktop Entry]";
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (inMainGroup && equals > 0 && line.left(equals).trimmed() == markerKey)
            return true;
    }
    return false;
}

// Writes `relative` below the data folder in one step unless it holds the bytes
// already; true when written. A link there is replaced, never written through.
Result<bool, OwnEntryError> update(const QString &relative, const QByteArray &bytes)
{
    const QString path = dataFolder() + u'/' + relative;
    // A missing or unreadable file, or one holding other bytes, is written. An equal file is left
    // alone and reported as not written.
    if (contents(path, bytes.size()) == bytes)
        return false;
    if (auto written = PublicFile::write(dataFolder(), relative, bytes); !written) {
        const DesktopEntryError &error = written.error();
        if (error.kind() == DesktopEntryError::Kind::linked)
            return OwnEntryError(OwnEntryError::Kind::linked, error.subject());
        return OwnEntryError(OwnEntryError::Kind::cannotWrite, error.subject(), error.reason());
    }
    return true;
}

} // namespace

QString desktopFile()
{
    return dataFolder() + QStringLiteral("/applications/") + name + QStringLiteral(".desktop");
}

QString iconTheme()
{
    return dataFolder() + QStringLiteral("/icons/hicolor");
}

QString bundleIcons(const QString &bundle)
{
    return bundle + QStringLiteral("/Contents/Resources/icons/hicolor");
}

std::optional<QString> iconFile(const QString &bundle, int pixels)
{
    // The size fills both halves of the folder name: 128 gives
    // <bundle>/Contents/Resources/icons/hicolor/128x128/apps/<name>.png.
    const QString path = QStringLiteral("%1/%2x%2/apps/%3.png").arg(bundleIcons(bundle)).arg(pixels).arg(name);
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

// Exec goes through ExecLine::of, while TryExec and the marker's value take the escaped paths. The
// marker line, carrying the bundle, is what isMarked finds on a later run.
QString text(const QString &bundle, const QString &program)
{
    // The menus pick the comment of their language; English is the fallback.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Version=1.4\n"
                          "Name=Kestu Vezuzudi\n"
                          "Comment=Get Kestu apps and keep them up to date\n"
                          "Comment[da]=Hent Kestu-apps, og hold dem opdateret\n"
                          "Keywords=Kestu;apps;updates;install;\n"
                          "Keywords[da]=Kestu;apps;opdateringer;installér;\n"
                          "Exec=%1\n"
                          "TryExec=%2\n"
                          "Icon=%3\n"
                          "Terminal=false\n"
                          "StartupNotify=true\n"
                          "StartupWMClass=%4\n"
                          "Categories=Settings;PackageManager;\n"
                          "%5=%6\n")
        .arg(ExecLine::of(program), ExecLine::escaped(program), name, windowClass, markerKey,
             ExecLine::escaped(bundle));
}

std::optional<QString> systemEntryFor(const QString &program)
{
    const QString own = desktopFile();
    const QString relative = QStringLiteral("applications/") + name + QStringLiteral(".desktop");
    QString found;
    // The first match that is not our own file is the only entry considered.
    for (const QString &path : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, relative)) {
        if (QFileInfo(path).absoluteFilePath() != QFileInfo(own).absoluteFilePath()) {
            found = path;
            break;
        }
    }
    if (found.isEmpty())
        return std::nullopt;
    const auto entry = DesktopEntry::read(found);
    if (!entry)
        return std::nullopt;
    // TryExec wins. Otherwise the first word of Exec is used, so Exec=foo --x yields foo, which
    // has no slash and is looked up on PATH.
    QString command = entry->value(QStringLiteral("TryExec")).value_or(QString());
    if (command.isEmpty()) {
        const QString exec = entry->value(QStringLiteral("Exec")).value_or(QString());
        command = exec.section(u' ', 0, 0, QString::SectionSkipEmpty);
    }
    if (command.isEmpty())
        return std::nullopt;
    const QString started = command.contains(u'/') ? command : QStandardPaths::findExecutable(command);
    const QString real = QFileInfo(started).canonicalFilePath();
    // Both sides are canonicalized, so a link to the running program still matches. A command that
    // resolves to nothing never matches.
    if (real.isEmpty() || real != QFileInfo(program).canonicalFilePath())
        return std::nullopt;
    return found;
}

Result<QStringList, OwnEntryError> place(const QString &bundle, const QString &program)
{
    // Both paths end up in the entry text, so either one that ExecLine cannot write fails the
    // whole placement before anything changes.
    for (const QString &path : {bundle, program}) {
        if (!ExecLine::isWritable(path))
            return OwnEntryError(OwnEntryError::Kind::unusablePath, path);
    }
    const QString entry = desktopFile();
    // isSymLink also catches a dangling link, which exists() reports as absent. Because isMarked
    // never follows links, any link there is refused as not ours.
    const bool taken = QFileInfo(entry).exists() || QFileInfo(entry).isSymLink();
    if (taken && !isMarked(entry))
        return OwnEntryError(OwnEntryError::Kind::notOurs, entry);
    // A package's copy: its entry and icons are the system's. One of ours from a copy
    // run before would stand in front of it in the menu.
    if (systemEntryFor(program)) {
        // Only a marked file reaches this point, since an unmarked one was refused above. Icons
        // copied on an earlier run are left in place.
        if (taken && ::unlink(QFile::encodeName(entry).constData()) != 0)
            return OwnEntryError(OwnEntryError::Kind::cannotWrite, entry, QString::fromLocal8Bit(::strerror(errno)));
        return QStringList();
    }

    QStringList written;
    const auto wrote = update(QStringLiteral("applications/") + name + QStringLiteral(".desktop"),
                              text(bundle, program).toUtf8());
    if (!wrote)
        return wrote.error();
    if (*wrote)
        written.append(entry);

    // Only the icon's own files, as regular files: "<size>/apps/<name>.png|svg".
    const QString from = bundleIcons(bundle);
    QDirIterator icons(from, {name + QStringLiteral(".png"), name + QStringLiteral(".svg")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (icons.hasNext()) {
        const QString source = icons.next();
        const QString relative = QDir(from).relativeFilePath(source);
        if (icons.fileInfo().isSymLink() || relative.count(u'/') != 2 || !relative.contains(QStringLiteral("/apps/")))
            continue;
        const auto bytes = contents(source, maxIconBytes);
        // An unreadable icon is skipped silently. A failed write ends place with that error, and
        // the files already written stay.
        if (!bytes)
            continue;
        const QString target = iconTheme() + u'/' + relative;
        const auto copied = update(QStringLiteral("icons/hicolor/") + relative, *bytes);
        if (!copied)
            return copied.error();
        if (*copied)
            written.append(target);
    }
    return written;
}

Result<QStringList, OwnEntryError> placeForThisProgram()
{
    const auto bundle = MainBundle::path();
    if (!bundle)
        return QStringList();
    return place(*bundle, MainBundle::executable());
}

} // namespace kestu::OwnEntry
