#include "PublishedIcon.h"

#include "platform/NoFollowFolder.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>

namespace kestu::PublishedIcon {

namespace {

constexpr qreal inset = 25;
constexpr qreal cornerRadius = 46.25;
// A top-left alpha below this means the artwork brings its own shape.
constexpr int opaqueEnough = 251;

QSize boundedSize(QSize size)
{
    if (size.width() <= side && size.height() <= side)
        return size;
    size = size.scaled(side, side, Qt::KeepAspectRatio);
    return size.expandedTo(QSize(1, 1));
}

} // namespace

QImage thumbnail(const QString &imagePath)
{
    QImageReader reader(imagePath);
    reader.setAutoTransform(true);
    // Decoding straight to the small size keeps large artwork within the reader's
    // memory limit; the box is square, so the orientation applied later does not
    // change the bound.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > side || size.height() > side))
        reader.setScaledSize(boundedSize(size));
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (image.width() > side || image.height() > side)
        image = image.scaled(boundedSize(image.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

std::optional<QImage> fitted(const QImage &thumbnail)
{
    if (thumbnail.isNull())
        return std::nullopt;
    QImage canvas(side, side, QImage::Format_RGBA8888_Premultiplied);
    if (canvas.isNull())
        return std::nullopt;
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(0, 0, side, side), thumbnail);
    }
    if (qAlpha(canvas.pixel(0, 0)) < opaqueEnough)
        return std::nullopt;

    // The artwork scaled into the inset square, then cut to the rounded shape with an
    // anti-aliased mask (a clip path would leave jagged corners).
    const QRectF square(inset, inset, side - 2 * inset, side - 2 * inset);
    canvas.fill(Qt::transparent);
    QImage mask(side, side, QImage::Format_RGBA8888_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(square, cornerRadius, cornerRadius);
        painter.fillPath(shape, Qt::black);
    }
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSize inner = square.size().toSize();
        painter.drawImage(square.topLeft(),
                          thumbnail.scaled(inner, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(0, 0, mask);
    }
    return canvas;
}

Result<void, PublishError> write(const QString &imagePath, const QString &destination)
{
    const QImage small = thumbnail(imagePath);
    if (small.isNull())
        return PublishError::missing(imagePath);

    // Made whole in memory, then put in place by a rename: a link planted under the
    // icon's name is replaced, never written through (a save file would follow it).
    const auto place = NoFollowFolder::placeOf(destination);
    if (!place)
        return PublishError::missing(imagePath);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(fitted(small).value_or(small))
        || !place->folder.replace(place->name, png, 0644, true))
        return PublishError::missing(destination);
    return {};
}

} // namespace kestu::PublishedIcon
