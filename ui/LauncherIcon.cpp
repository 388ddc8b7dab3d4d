#include "LauncherIcon.h"

#include <QImageReader>
#include <QPainter>
#include <QPixmap>

namespace kestu::LauncherIcon {

QString file()
{
    return QStringLiteral(":/kestu/appicon/dk.quorelmedia.kestulauncher.svg");
}

QImage image(int pixels)
{
    if (pixels < 1)
        return {};
    QImageReader reader(file());
    reader.setScaledSize(QSize(pixels, pixels));
    return reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage badged(int pixels, const QColor &badge)
{
    QImage picture = image(pixels);
    if (picture.isNull())
        return picture;
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // A ring of the plate's navy keeps the dot apart from the white tile below it.
    const qreal diameter = pixels * 0.44;
    const QRectF dot(pixels - diameter, 0, diameter, diameter);
    painter.setPen(QPen(QColor(0x0b, 0x14, 0x34), qMax(1.0, pixels / 16.0)));
    painter.setBrush(badge);
    painter.drawEllipse(dot.adjusted(0.5, 0.5, -0.5, -0.5));
    return picture;
}

QIcon icon()
{
    QIcon all;
    for (const int pixels : {16, 22, 24, 32, 48, 64, 128, 256, 512})
        all.addPixmap(QPixmap::fromImage(image(pixels)));
    return all;
}

} // namespace kestu::LauncherIcon
