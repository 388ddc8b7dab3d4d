#pragma once

#include "DesktopEntryError.h"
#include "platform/Result.h"

#include <QList>
#include <QString>

namespace kestu {

// The icons of menu entries in the user's hicolor icon theme:
// <data>/icons/hicolor/<n>x<n>/apps/<id>.png, and <data>/icons/hicolor/scalable/apps/<id>.svg
// for an app whose icon is an SVG. The id is a checked bundle identifier
// (BundleMenuEntry::isUsableID), so every path stays inside the theme.
class HicolorIcons {
public:
    // The sizes the theme lists; an icon is written at each it has, and always at
    // `required` (scaled from its largest image).
    static inline const QList<int> sizes{16, 22, 24, 32, 48, 64, 128, 256, 512};
    static inline const QList<int> required{48, 256};
    // Images over this side are not decoded.
    static constexpr int maxSide = 4096;

    explicit HicolorIcons(QString dataFolder);

    QString folder() const { return m_folder; }
    QString png(const QString &id, int size) const;
    QString svg(const QString &id) const;

    // Writes the id's icons from an icon file (ICNS, PNG, SVG or any format the image
    // plugins read), each atomically with mode 0644, and removes the sizes it no longer
    // has. A link under an icon's name is replaced, never written through, and a folder
    // of the theme that is a link is refused. The sizes written, or why nothing was.
    Result<QList<int>, DesktopEntryError> install(const QString &id, const QString &iconFile);
    // Removes every icon of the id. The error names the first that stays.
    Result<void, DesktopEntryError> remove(const QString &id);
    // Whether the id's required icons are there and not older than the icon file.
    bool isCurrent(const QString &id, const QString &iconFile) const;
    // Tells the desktop's icon caches that the theme changed: the theme folder's
    // modification time is what they compare.
    void touch() const;

private:
    // Below the data folder, where every level is walked without following a link.
    static QString pngPlace(const QString &id, int size);
    static QString svgPlace(const QString &id);

    QString m_data;
    QString m_folder;
};

} // namespace kestu
