/*
 * Puts an app's icon into the user's hicolor theme, at each listed size the icon file holds and
 * always at the required ones, and removes sizes left over from an earlier icon. install reads the
 * file with a byte limit and then decodes it. An SVG is rendered once per required size. Other
 * formats are walked image by image, keeping each listed side and the largest image, from which
 * missing required sizes are scaled. Each image is squared, encoded as PNG and written through
 * PublicFile below the data folder. isCurrent compares modification times, and touch stamps the
 * theme folder so icon caches rescan.
 */
#include "HicolorIcons.h"

#include "BundleMenuEntry.h"
#include "PublicFile.h"
#include "platform/SmallFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMap>
#include <QPainter>

#include <fcntl.h>
#include <sys/stat.h>

namespace kestu {

namespace {

// The icon file's bytes: a regular file of sane size (a bundle the launcher did not
// install may name anything).
std::optional<QByteArray> readIcon(const QString &path)
{
    // The limit is BundleMenuEntry::maxIconBytes; a failed or refused read comes back empty, and
    // install turns that into unreadableIcon.
    return SmallFile::read(path, BundleMenuEntry::maxIconBytes);
}

// The image centred on a transparent square of `side`, scaled to fit.
QImage squared(const QImage &image, int side)
{
    // An image that is already side×side is only converted. Any other image is scaled to fit with
    // its aspect kept and centred. Example: 512×256 at side 256 becomes 256×128, drawn at (0, 64)
    // with transparent bands above and below.
    if (image.width() == side && image.height() == side)
        return image.convertToFormat(QImage::Format_ARGB32);
    // Painting happens on a premultiplied canvas, and the result is converted at the end, so every
    // returned image is ARGB32 whichever path produced it.
    QImage canvas(side, side, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    const QImage fitted = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&canvas);
    painter.drawImage((side - fitted.width()) / 2, (side - fitted.height()) / 2, fitted);
    painter.end();
    return canvas.convertToFormat(QImage::Format_ARGB32);
}

// The suffix is lowercased, so "ICON.SVG" and "a.svgz" both count as scalable.
bool isSvg(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == u"svg" || suffix == u"svgz";
}

} // namespace

HicolorIcons::HicolorIcons(QString dataFolder)
    : m_data(std::move(dataFolder)), m_folder(m_data + QStringLiteral("/icons/hicolor"))
{
}

QString HicolorIcons::pngPlace(const QString &id, int size)
{
    // The first arg fills both %1 with the size and the second fills %2 with the id. Example: id
    // "a.b" at 48 gives "icons/hicolor/48x48/apps/a.b.png".
    return QStringLiteral("icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(id);
}

QString HicolorIcons::svgPlace(const QString &id)
{
    return QStringLiteral("icons/hicolor/scalable/apps/%1.svg").arg(id);
}

QString HicolorIcons::png(const QString &id, int size) const
{
    return m_data + u'/' + pngPlace(id, size);
}

QString HicolorIcons::svg(const QString &id) const
{
    return m_data + u'/' + svgPlace(id);
}

Result<QList<int>, DesktopEntryError> HicolorIcons::install(const QString &id, const QString &iconFile)
{
    const auto bytes = readIcon(iconFile);
    if (!bytes)
        return DesktopEntryError::unreadableIcon(iconFile);
    const bool scalable = isSvg(iconFile);
    // The lowercased suffix is handed to QImageReader as the format hint.
    const QByteArray format = QFileInfo(iconFile).suffix().toLower().toLatin1();

    // Each size the icon has, and the required ones from the largest image.
    QMap<int, QImage> images;
    // A fresh buffer and reader for each size, because a reader reads its image once.
    // setScaledSize makes the renderer draw at the target size rather than scale a bitmap
    // afterwards.
    if (scalable) {
        for (const int size : required) {
            QBuffer buffer;
            buffer.setData(*bytes);
            QImageReader reader(&buffer, format);
            reader.setScaledSize(QSize(size, size));
            if (const QImage image = reader.read(); !image.isNull())
                images.insert(size, squared(image, size));
        }
    } else {
        QBuffer buffer;
        buffer.setData(*bytes);
        QImageReader reader(&buffer, format);
        QImage largest;
        // imageCount can be 0 when a format does not report a count, so the loop always makes one
        // pass. Later images are reached with jumpToImage, and the first failed jump ends the
        // walk.
        const int count = std::max(reader.imageCount(), 1);
        for (int i = 0; i < count; ++i) {
            if (i > 0 && !reader.jumpToImage(i))
                break;
            const QSize size = reader.size();
            // The size is asked for before decoding, so an oversized image is skipped without
            // being allocated; an image whose size is not reported is still read.
            if (size.isValid() && std::max(size.width(), size.height()) > maxSide)
                continue;
            const QImage image = reader.read();
            if (image.isNull())
                continue;
            const int side = std::max(image.width(), image.height());
            // Only sides in the listed sizes are kept, and the first image of each side wins.
            // Example: an icon file holding 16, 32 and 1024 keeps 16 and 32, while 1024 becomes
            // largest, from which 48 and 256 are scaled.
            if (sizes.contains(side) && !images.contains(side))
                images.insert(side, squared(image, side));
            // The comparison is strict, so among images of equal side the first stays largest.
            if (side > std::max(largest.width(), largest.height()))
                largest = image;
        }
        // Required sizes are scaled from the largest image even when that means enlarging it.
        if (!largest.isNull()) {
            for (const int size : required) {
                if (!images.contains(size))
                    images.insert(size, squared(largest, size));
            }
        }
    }
    if (images.isEmpty())
        return DesktopEntryError::unreadableIcon(iconFile);

    // QMap iterates in ascending size. The first failure returns at once, and any sizes written
    // before it stay on disk.
    for (auto it = images.cbegin(); it != images.cend(); ++it) {
        QByteArray encoded;
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        if (!it.value().save(&buffer, "PNG"))
            return DesktopEntryError::cannotWrite(png(id, it.key()), QStringLiteral("PNG"));
        if (auto written = PublicFile::write(m_data, pngPlace(id, it.key()), encoded); !written)
            return written.error();
    }
    // An SVG file is copied byte for byte. For a raster icon, an SVG left from an earlier icon is
    // removed, and a failed removal is ignored.
    if (scalable) {
        if (auto written = PublicFile::write(m_data, svgPlace(id), *bytes); !written)
            return written.error();
    } else
        (void)PublicFile::remove(m_data, svgPlace(id));
    // Sizes an earlier icon had and this one has not.
    for (const int size : sizes) {
        // A listed size not produced this time is removed, ignoring failure, so the theme never
        // shows an old icon at that size.
        if (!images.contains(size))
            (void)PublicFile::remove(m_data, pngPlace(id, size));
    }
    // The keys come in ascending order.
    return images.keys();
}

Result<void, DesktopEntryError> HicolorIcons::remove(const QString &id)
{
    // The SVG place comes first, then each listed size. The loop stops at the first failed
    // removal, so later places are not tried.
    QStringList places{svgPlace(id)};
    for (const int size : sizes)
        places.append(pngPlace(id, size));
    for (const QString &place : std::as_const(places)) {
        if (auto removed = PublicFile::remove(m_data, place); !removed)
            return removed.error();
    }
    return {};
}

bool HicolorIcons::isCurrent(const QString &id, const QString &iconFile) const
{
    const QDateTime changed = QFileInfo(iconFile).lastModified();
    QStringList paths;
    // Only the required sizes and, for an SVG, the scalable copy are checked; the optional sizes
    // do not affect the answer.
    for (const int size : required)
        paths.append(png(id, size));
    if (isSvg(iconFile))
        paths.append(svg(id));
    // A link under an icon's name is no icon of ours: it is made anew.
    return std::all_of(paths.cbegin(), paths.cend(), [&](const QString &path) {
        const QFileInfo icon(path);
        // A link or a missing file counts as stale, as does any file older than the icon file.
        return icon.isFile() && !icon.isSymLink() && icon.lastModified() >= changed;
    });
}

// futimens with null times sets the folder's times to now. Its result is not checked, and nothing
// happens when the folder lookup fails or yields no folder.
void HicolorIcons::touch() const
{
    // Only the theme's own folder: a link there leads to a folder that is not the menu's.
    if (const auto theme = PublicFile::folder(m_data, QStringLiteral("icons/hicolor"), false); theme && *theme)
        ::futimens((*theme)->fd(), nullptr);
}

} // namespace kestu
