#pragma once

#include "BundleMenuEntry.h"
#include "DesktopEntryError.h"
#include "HicolorIcons.h"
#include "catalog/CatalogApp.h"
#include "platform/Result.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace kestu {

// The desktop's application menu for the catalog's apps: one entry per installed app
// in <data>/applications/<bundle id>.desktop (BundleMenuEntry says what it holds), its
// icons in the hicolor theme (HicolorIcons). Only entries this launcher wrote, marked
// with X-Kestu-Bundle, are ever changed or removed; a user's own entry of the same
// name is left alone and reported, and a marked copy under another name is the user's
// too. Files are replaced, never written through a link, and a folder of the menu that
// is a link is not used (PublicFile). Every failure is logged once, in the interface
// language, and returned.
class MenuEntries {
public:
    // An installed bundle and the catalog app it is.
    struct App {
        QString bundle;
        CatalogApp app;
    };

    // `dataFolder` is the user's data folder, the parent of "applications" and "icons".
    explicit MenuEntries(QString dataFolder);
    // $XDG_DATA_HOME, else ~/.local/share.
    static QString standardFolder();

    QString folder() const { return m_data + QStringLiteral("/applications"); }
    QString entryFile(const QString &bundleID) const;
    const HicolorIcons &icons() const { return m_icons; }

    // After an install or an update: the app's entry and icons, written anew. An app
    // that cannot have one loses the one it had.
    Result<void, DesktopEntryError> write(const QString &bundle, const CatalogApp &app);
    // After an uninstall: the app's entry and icons removed, when the entry is ours.
    Result<void, DesktopEntryError> remove(const QString &bundleID);
    // At a scan of the installed apps: each of `apps` gets its entry (written when it
    // reads otherwise, icons when missing or older than the bundle's), and every entry
    // of ours (a marked "<id>.desktop" written for that id) whose bundle is gone, or is
    // another app now, goes with its icons.
    void reconcile(const QList<App> &apps);

    // The bundle an entry names, when the file is an entry this launcher wrote (a
    // regular file, not a link, carrying X-Kestu-Bundle).
    static std::optional<QString> bundleOf(const QString &entryFile);

private:
    enum class Owner { nobody, launcher, user };
    Owner owner(const QString &path) const;
    Result<void, DesktopEntryError> put(const BundleMenuEntry &made, Owner before, bool icons);
    Result<void, DesktopEntryError> drop(const QString &path);
    // Logs a failure once per process: scans repeat.
    void warn(const QString &about, const DesktopEntryError &error);
    template <typename T>
    T warned(const QString &about, T result)
    {
        if (!result)
            warn(about, result.error());
        return result;
    }

    QString m_data;
    HicolorIcons m_icons;
    QSet<QString> m_warned;
};

} // namespace kestu
