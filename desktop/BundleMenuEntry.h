#pragma once

#include "DesktopEntry.h"
#include "DesktopEntryError.h"
#include "catalog/CatalogApp.h"
#include "platform/Result.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace kestu {

// What the menu entry of one installed app bundle says, from the bundle's Info.plist
// and the catalog's texts. Every one of them is outside input: a name, tagline, id or
// path that an entry cannot carry safely gives no entry at all.
//   Type=Application, Name (CFBundleDisplayName, CFBundleName, else the catalog's
//   name), Comment (the tagline: English or the only text as default, plus [da] and
//   [en] when both exist), Exec and TryExec (Contents/MacOS/<CFBundleExecutable>),
//   Icon (the bundle id when the bundle has a readable icon), Categories
//   (LSApplicationCategoryType), StartupWMClass (the executable's name),
//   X-Kestu-Id (the bundle id the entry was written for, which is its file name) and
//   X-Kestu-Bundle, the mark of an entry this launcher wrote.
struct BundleMenuEntry {
    static inline const QString marker = QStringLiteral("X-Kestu-Bundle");
    // A copy the user makes under another name keeps this line, and so is told apart
    // from the launcher's own "<id>.desktop" even when its bundle is gone.
    static inline const QString idKey = QStringLiteral("X-Kestu-Id");
    // Shown for a bundle without an icon of its own.
    static inline const QString genericIcon = QStringLiteral("application-x-executable");
    static constexpr qsizetype maxIDLength = 200;
    static constexpr qsizetype maxNameLength = 200;
    static constexpr qsizetype maxCommentLength = 500;
    static constexpr qsizetype maxPathLength = 4096;
    // Larger icon files are not read.
    static constexpr qint64 maxIconBytes = 8 * 1024 * 1024;

    QString bundleID;
    QString bundle;     // absolute
    QString executable; // absolute
    // The bundle's icon file (Contents/Resources/<CFBundleIconFile>, ".icns" added
    // when it has no extension), when it names one that reads as an image.
    std::optional<QString> icon;
    DesktopEntry entry;
    QByteArray text;

    static Result<BundleMenuEntry, DesktopEntryError> make(const QString &bundle, const CatalogApp &app);

    // A reverse-DNS-like name of [A-Za-z0-9._-]: at least two dot-separated parts, none
    // empty, beginning with a letter or digit, not ending in an image extension (the
    // icon's theme name would read as a file). So the entry's file name stays in the
    // applications folder and the icons' in the icon theme.
    static bool isUsableID(const QString &id);
};

} // namespace kestu
