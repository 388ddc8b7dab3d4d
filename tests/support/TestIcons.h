#pragma once

// Icons as app bundles carry them: PNG files, and ICNS files holding PNG images.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QtEndian>

namespace kestu::test {

// A square image of one colour with a white corner, so that scaling and padding show.
inline QImage iconImage(int side, const QColor &colour, int height = 0)
{
    QImage image(side, height > 0 ? height : side, QImage::Format_ARGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.fillRect(0, 0, std::max(1, side / 4), std::max(1, image.height() / 4), Qt::white);
    return image;
}

inline QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// An ICNS file with one PNG entry per image, typed by its side (16, 32, 64, 128, 256,
// 512 or 1024).
inline QByteArray icnsOf(const QList<QImage> &images)
{
    const auto type = [](int side) -> QByteArray {
        switch (side) {
        case 16: return "icp4";
        case 32: return "icp5";
        case 64: return "icp6";
        case 128: return "ic07";
        case 256: return "ic08";
        case 512: return "ic09";
        case 1024: return "ic10";
        default: return "????";
        }
    };
    const auto number = [](quint32 value) {
        QByteArray bytes(4, '\0');
        qToBigEndian(value, bytes.data());
        return bytes;
    };
    QByteArray entries;
    for (const QImage &image : images) {
        const QByteArray png = pngOf(image);
        entries += type(image.width()) + number(quint32(png.size() + 8)) + png;
    }
    return "icns" + number(quint32(entries.size() + 8)) + entries;
}

inline QByteArray svgIcon(const QString &colour)
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 64 64\">"
                          "<rect width=\"64\" height=\"64\" rx=\"12\" fill=\"%1\"/></svg>\n")
        .arg(colour)
        .toUtf8();
}

} // namespace kestu::test
