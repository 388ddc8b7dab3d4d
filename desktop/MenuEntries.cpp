#include "MenuEntries.h"

#include "DesktopEntry.h"
#include "PublicFile.h"
#include "bundle/InstalledApp.h"
#include "platform/FileTree.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

#include <cerrno>

namespace kestu {

namespace {

const QString suffix = QStringLiteral(".desktop");

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > DesktopEntry::maxFileSize)
        return {};
    return file.readAll();
}

// Whether the entry is the one this launcher writes under "<id>.desktop": marked, and
// written for that id. Entries of earlier versions lack the id line; their icon line
// names the id when the app had an icon. Anything else may be a copy the user made.
bool isWrittenFor(const DesktopEntry &entry, const QString &id)
{
    if (!entry.value(BundleMenuEntry::marker))
        return false;
    if (const auto writtenFor = entry.value(BundleMenuEntry::idKey))
        return *writtenFor == id;
    return entry.value(QStringLiteral("Icon")) == id;
}

// Whether the path still holds the app's bundle.
bool holdsBundle(const QString &bundle, const QString &bundleID)
{
    if (!QFileInfo(bundle).isAbsolute())
        return false;
    const auto app = InstalledApp::read(bundle);
    return app && app->bundleID == bundleID;
}

} // namespace

MenuEntries::MenuEntries(QString dataFolder) : m_data(std::move(dataFolder)), m_icons(m_data) {}

QString MenuEntries::standardFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString MenuEntries::entryFile(const QString &bundleID) const
{
    return folder() + u'/' + bundleID + suffix;
}

std::optional<QString> MenuEntries::bundleOf(const QString &entryFile)
{
    const auto entry = DesktopEntry::read(entryFile);
    if (!entry)
        return std::nullopt;
    return entry->value(BundleMenuEntry::marker);
}

MenuEntries::Owner MenuEntries::owner(const QString &path) const
{
    // Nothing there, or no folder to hold it: writing tells why.
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR))
        return Owner::nobody;
    return bundleOf(path) ? Owner::launcher : Owner::user;
}

void MenuEntries::warn(const QString &about, const DesktopEntryError &error)
{
    // A message that names its file needs no app before it.
    using Kind = DesktopEntryError::Kind;
    const bool namesFile = error.kind() == Kind::usersOwn || error.kind() == Kind::cannotWrite
                           || error.kind() == Kind::notApp || error.kind() == Kind::noExecutable
                           || error.kind() == Kind::unreadableIcon || error.kind() == Kind::linked;
    const QString line = QStringLiteral("Kestu Vezuzudi: ")
                         + (namesFile || about.isEmpty() ? QString()
                                                         : DesktopEntryError::shown(about) + QStringLiteral(": "))
                         + error.message();
    if (m_warned.contains(line))
        return;
    m_warned.insert(line);
    qWarning().noquote() << line;
}

Result<void, DesktopEntryError> MenuEntries::drop(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    if (auto removed = PublicFile::remove(m_data, QStringLiteral("applications/") + name); !removed)
        return removed.error();
    const QString id = name.chopped(suffix.size());
    // Only a checked id names icons; an entry under another name has none of ours.
    if (BundleMenuEntry::isUsableID(id)) {
        const auto removed = m_icons.remove(id);
        m_icons.touch();
        if (!removed)
            return removed.error();
    }
    return {};
}

Result<void, DesktopEntryError> MenuEntries::put(const BundleMenuEntry &made, Owner before, bool icons)
{
    bool iconsChanged = false;
    if (made.icon && icons) {
        // The entry names the icon all the same: the theme falls back to a generic one.
        if (const auto installed = m_icons.install(made.bundleID, *made.icon); !installed)
            warn(made.bundle, installed.error());
        iconsChanged = true;
    } else if (!made.icon && before == Owner::launcher) {
        // The app's earlier icon, of an earlier version.
        (void)warned(made.bundle, m_icons.remove(made.bundleID));
        iconsChanged = true;
    }
    if (iconsChanged)
        m_icons.touch();
    return PublicFile::write(m_data, QStringLiteral("applications/") + made.bundleID + suffix, made.text);
}

Result<void, DesktopEntryError> MenuEntries::write(const QString &bundle, const CatalogApp &app)
{
    auto made = BundleMenuEntry::make(bundle, app);
    if (!made) {
        warn(app.id, made.error());
        if (BundleMenuEntry::isUsableID(app.bundleID) && owner(entryFile(app.bundleID)) == Owner::launcher)
            (void)warned(app.id, drop(entryFile(app.bundleID)));
        return made.error();
    }
    const QString path = entryFile(made->bundleID);
    const Owner before = owner(path);
    if (before == Owner::user)
        return warned(app.id, Result<void, DesktopEntryError>(DesktopEntryError::usersOwn(path)));
    return warned(app.id, put(*made, before, true));
}

Result<void, DesktopEntryError> MenuEntries::remove(const QString &bundleID)
{
    if (!BundleMenuEntry::isUsableID(bundleID))
        return warned(bundleID, Result<void, DesktopEntryError>(DesktopEntryError::unusableID(bundleID)));
    const QString path = entryFile(bundleID);
    switch (owner(path)) {
    case Owner::nobody: return {};
    case Owner::user:
        return warned(bundleID, Result<void, DesktopEntryError>(DesktopEntryError::usersOwn(path)));
    case Owner::launcher: break;
    }
    return warned(bundleID, drop(path));
}

void MenuEntries::reconcile(const QList<App> &apps)
{
    QSet<QString> kept;
    for (const App &app : apps) {
        const QString path = BundleMenuEntry::isUsableID(app.app.bundleID) ? entryFile(app.app.bundleID) : QString();
        auto made = BundleMenuEntry::make(app.bundle, app.app);
        if (!made) {
            warn(app.app.id, made.error());
            if (!path.isEmpty() && owner(path) == Owner::launcher)
                (void)warned(app.app.id, drop(path));
            continue;
        }
        kept.insert(path);
        const Owner before = owner(path);
        if (before == Owner::user) {
            warn(app.app.id, DesktopEntryError::usersOwn(path));
            continue;
        }
        const bool iconsCurrent = !made->icon || m_icons.isCurrent(made->bundleID, *made->icon);
        if (before == Owner::launcher && iconsCurrent && bytesOf(path) == made->text)
            continue;
        (void)warned(app.app.id, put(*made, before, !iconsCurrent));
    }

    // Entries of ours whose bundle was moved away or deleted by hand. The launcher only
    // ever writes "<bundle id>.desktop": a marked copy under another name is the user's.
    const auto applications = PublicFile::folder(m_data, QStringLiteral("applications"), false);
    if (!applications) {
        warn(QString(), applications.error());
        return;
    }
    if (!*applications)
        return;
    for (const QByteArray &native : FileTree::namesIn((*applications)->fd()).value_or(std::vector<QByteArray>())) {
        const QString name = QFile::decodeName(native);
        const QString id = name.chopped(std::min(name.size(), suffix.size()));
        const QString path = folder() + u'/' + name;
        if (!name.endsWith(suffix) || QFile::encodeName(name) != native || !BundleMenuEntry::isUsableID(id)
            || kept.contains(path))
            continue;
        const auto entry = DesktopEntry::read(path);
        if (!entry || !isWrittenFor(*entry, id) || holdsBundle(*entry->value(BundleMenuEntry::marker), id))
            continue;
        (void)warned(name, drop(path));
    }
}

} // namespace kestu
