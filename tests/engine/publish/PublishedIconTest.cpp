#include "publish/PublishedIcon.h"

#include "QtPrinting.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

using namespace kestu;

namespace {

// Full-bleed artwork: opaque everywhere, red with a blue band so scaling shows.
QImage opaqueArtwork(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QPainter painter(&image);
    painter.fillRect(0, height / 2 - height / 8, width, height / 4, Qt::blue);
    return image;
}

// Artwork that brings its own shape: transparent corners, an opaque disc.
QImage shapedArtwork(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::green);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(0, 0, width, height));
    return image;
}

class PublishedIconTest : public ::testing::Test {
protected:
    QTemporaryDir scratch;
    QString destination = scratch.filePath("foo.png");

    QString save(const QImage &image, const QString &name, const QByteArray &format = {})
    {
        const QString path = scratch.filePath(name);
        QImageWriter writer(path, format);
        EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
        return path;
    }

    QImage published()
    {
        QImage image(destination);
        EXPECT_FALSE(image.isNull());
        return image.convertToFormat(QImage::Format_ARGB32);
    }
};

TEST_F(PublishedIconTest, OpaqueSquareArtworkGetsTheInsetRoundedShape)
{
    const QString source = save(opaqueArtwork(512, 512), "foo-kunst.png");
    ASSERT_TRUE(PublishedIcon::write(source, destination).ok());

    const QImage icon = published();
    EXPECT_EQ(icon.size(), QSize(256, 256));
    // The corners and the margin are transparent ...
    for (const QPoint corner : {QPoint(0, 0), QPoint(255, 0), QPoint(0, 255), QPoint(255, 255)})
        EXPECT_EQ(qAlpha(icon.pixel(corner)), 0) << corner.x() << "," << corner.y();
    EXPECT_EQ(qAlpha(icon.pixel(24, 128)), 0);
    EXPECT_EQ(qAlpha(icon.pixel(128, 231)), 0);
    // ... and so is the inset square's own corner, cut away by the radius.
    EXPECT_EQ(qAlpha(icon.pixel(30, 30)), 0);
    EXPECT_EQ(qAlpha(icon.pixel(225, 225)), 0);
    // Inside the shape the artwork is whole and opaque.
    EXPECT_EQ(icon.pixel(128, 128), qRgb(0, 0, 255));
    EXPECT_EQ(icon.pixel(128, 40), qRgb(255, 0, 0));
    EXPECT_EQ(qAlpha(icon.pixel(27, 128)), 255);
    EXPECT_EQ(qAlpha(icon.pixel(128, 228)), 255);
}

TEST_F(PublishedIconTest, ArtworkWithATransparentCornerKeepsItsShape)
{
    const QImage artwork = shapedArtwork(200, 100);
    const QString source = save(artwork, "form.png");
    ASSERT_TRUE(PublishedIcon::write(source, destination).ok());

    const QImage icon = published();
    EXPECT_EQ(icon.size(), QSize(200, 100));
    EXPECT_EQ(icon, artwork.convertToFormat(QImage::Format_ARGB32));
}

TEST_F(PublishedIconTest, LargeArtworkIsScaledToItsLongerSideSmallArtworkIsNotEnlarged)
{
    ASSERT_TRUE(PublishedIcon::write(save(shapedArtwork(1024, 512), "stor.png"), destination).ok());
    EXPECT_EQ(published().size(), QSize(256, 128));

    ASSERT_TRUE(PublishedIcon::write(save(shapedArtwork(40, 64), "lille.png"), destination).ok());
    EXPECT_EQ(published().size(), QSize(40, 64));
    EXPECT_EQ(PublishedIcon::thumbnail(scratch.filePath("stor.png")).size(), QSize(256, 128));
}

struct AlphaCase {
    int alpha;
    bool masked;
};

class PublishedIconThreshold : public PublishedIconTest, public ::testing::WithParamInterface<AlphaCase> {};

TEST_P(PublishedIconThreshold, TopLeftAlphaDecides)
{
    QImage artwork(64, 64, QImage::Format_ARGB32);
    artwork.fill(QColor(255, 0, 0, GetParam().alpha));
    const auto fitted = PublishedIcon::fitted(artwork);
    EXPECT_EQ(fitted.has_value(), GetParam().masked);
    if (fitted) {
        EXPECT_EQ(fitted->size(), QSize(256, 256));
        EXPECT_EQ(qAlpha(fitted->pixel(0, 0)), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PublishedIconThreshold,
                         ::testing::Values(AlphaCase{0, false}, AlphaCase{250, false}, AlphaCase{251, true},
                                           AlphaCase{255, true}));

class PublishedIconFormats : public PublishedIconTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(PublishedIconFormats, AnyFormatTheReaderKnows)
{
    const QByteArray format = GetParam();
    if (!QImageWriter::supportedImageFormats().contains(format))
        GTEST_SKIP() << "no writer for " << GetParam();
    const QString source = save(opaqueArtwork(300, 300), "kunst." + format, format);
    ASSERT_TRUE(PublishedIcon::write(source, destination).ok());
    const QImage icon = published();
    EXPECT_EQ(icon.size(), QSize(256, 256));
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(icon.pixel(128, 128)), 255);
    EXPECT_EQ(QImageReader(destination).format(), "png");
}

INSTANTIATE_TEST_SUITE_P(Table, PublishedIconFormats, ::testing::Values("png", "jpg", "bmp", "webp", "tiff"));

TEST_F(PublishedIconTest, OrientationIsApplied)
{
    QImageWriter writer(scratch.filePath("drejet.jpg"), "jpg");
    if (!writer.supportsOption(QImageIOHandler::ImageTransformation))
        GTEST_SKIP() << "the JPEG writer cannot record an orientation";
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    ASSERT_TRUE(writer.write(opaqueArtwork(200, 100)));
    EXPECT_EQ(PublishedIcon::thumbnail(scratch.filePath("drejet.jpg")).size(), QSize(100, 200));
}

TEST_F(PublishedIconTest, ReplacesAnEarlierIcon)
{
    ASSERT_TRUE(PublishedIcon::write(save(shapedArtwork(100, 100), "a.png"), destination).ok());
    ASSERT_TRUE(PublishedIcon::write(save(shapedArtwork(50, 50), "b.png"), destination).ok());
    EXPECT_EQ(published().size(), QSize(50, 50));
}

TEST_F(PublishedIconTest, UnreadableImageIsMissing)
{
    QFile text(scratch.filePath("ikon.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no picture here\n");
    text.close();

    for (const QString &image : {text.fileName(), scratch.filePath("ingen.png"), scratch.path()}) {
        const auto written = PublishedIcon::write(image, destination);
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(written.error(), PublishError::missing(image));
        EXPECT_EQ(written.error().message(), "Filen findes ikke: " + image);
    }
    EXPECT_FALSE(QFile::exists(destination));
}

TEST_F(PublishedIconTest, UnwritableDestinationIsMissingTheImage)
{
    const QString source = save(opaqueArtwork(64, 64), "kunst.png");
    const auto written = PublishedIcon::write(source, scratch.filePath("ingen-mappe/foo.png"));
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error(), PublishError::missing(source));
}

} // namespace
