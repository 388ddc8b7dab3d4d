/*
 * Tests HicolorIcons, which turns an icon file (ICNS, PNG or SVG) into PNGs of several sizes in a
 * hicolor theme folder under a scratch data folder. Each test writes a source file into the
 * scratch folder with the support helpers. It then calls install, remove, isCurrent or touch and
 * checks the resulting files by path, pixel colour, size and permission bits. The fixture narrows
 * the umask in SetUp and restores it in TearDown, so every test runs under the same mask.
 */
#include "desktop/HicolorIcons.h"
#include "support/TestIcons.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <utime.h>

using namespace kestu;
using namespace kestu::test;

namespace {

// The one bundle id the tests install under; its name reappears literally in the expected paths.
const QString id = "dk.quorelmedia.noter";

class HicolorIconsTest : public ::testing::Test {
protected:
    // Modes are 0644 whatever the umask.
    void SetUp() override { previousMask = ::umask(077); }
    void TearDown() override { ::umask(previousMask); }

    // Truncates any earlier content, so calling it again with the same name replaces the icon in
    // place, as the isCurrent test does.
    QString source(const QString &name, const QByteArray &bytes)
    {
        const QString path = scratch.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
    // The sizes with a PNG of the id, as the folders say.
    QList<int> pngSizes() const
    {
        QList<int> found;
        // The result keeps the order of HicolorIcons::sizes, which the expected lists below
        // follow.
        for (const int size : HicolorIcons::sizes) {
            if (QFile::exists(icons.png(id, size)))
                found.append(size);
        }
        return found;
    }
    static mode_t modeOf(const QString &path)
    {
        struct stat info {};
        // Only the permission bits are kept; a failed stat gives 0, so a missing file fails the
        // 0644 check.
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
    }
    static QImage read(const QString &path) { return QImageReader(path, "png").read(); }
    static void age(const QString &path, qint64 seconds)
    {
        const QFileInfo info(path);
        struct utimbuf times {};
        // Both times are set relative to the current modification time, e.g. age(png, 60) moves
        // them one minute back.
        times.actime = times.modtime = info.lastModified().toSecsSinceEpoch() - seconds;
        ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
    }

    mode_t previousMask = 0;
    QTemporaryDir scratch;
    // Declared after scratch, so scratch already exists when its path is taken here.
    HicolorIcons icons{scratch.filePath("data")};
};

// The ICNS holds 16, 32, 128 and 1024. The first three are written as they are. 48 and 256 are the
// required sizes, scaled from the 1024 image, and 1024 itself is not among the written sizes.
TEST_F(HicolorIconsTest, WritesEachSizeTheIconHasAndTheRequiredOnesFromItsLargest)
{
    const QString icns = source("AppIcon.icns", icnsOf({iconImage(16, Qt::red), iconImage(32, Qt::green),
                                                         iconImage(128, Qt::blue), iconImage(1024, Qt::yellow)}));
    const auto written = icons.install(id, icns);
    ASSERT_TRUE(written) << written.error().message().toStdString();
    EXPECT_EQ(*written, (QList<int>{16, 32, 48, 128, 256}));
    EXPECT_EQ(pngSizes(), (QList<int>{16, 32, 48, 128, 256}));
    EXPECT_EQ(icons.png(id, 48), scratch.filePath("data/icons/hicolor/48x48/apps/dk.quorelmedia.noter.png"));
    // Each image where its size belongs; the required ones scaled from the largest.
    EXPECT_EQ(read(icons.png(id, 16)).pixelColor(15, 15), QColor(Qt::red));
    // Blue, not yellow, shows the 128 file came from the icon's own 128 image rather than from the
    // largest.
    EXPECT_EQ(read(icons.png(id, 128)).pixelColor(127, 127), QColor(Qt::blue));
    const QImage scaled = read(icons.png(id, 256));
    EXPECT_EQ(scaled.size(), QSize(256, 256));
    // Yellow at the corner shows 256 was scaled from the 1024 image.
    EXPECT_EQ(scaled.pixelColor(255, 255), QColor(Qt::yellow));
    EXPECT_EQ(read(icons.png(id, 48)).size(), QSize(48, 48));
    for (const int size : *written)
        EXPECT_EQ(modeOf(icons.png(id, size)), 0644) << size;
    // QDir::Hidden is included so that a leftover temporary file with a dot name would also show
    // up.
    EXPECT_EQ(QDir(scratch.filePath("data/icons/hicolor/48x48/apps")).entryList(QDir::Files | QDir::Hidden),
              QStringList{"dk.quorelmedia.noter.png"})
        << "written in one step: no temporary file is left";
}

// 300 is no theme size, so only the required 48 and 256 are written. Transparent pixels near the
// top and red ones in the middle show the oblong image is scaled to fit and the rest of the square
// is padding.
TEST_F(HicolorIconsTest, AnOddSizedOrOblongIconIsFittedOntoSquares)
{
    const QString png = source("AppIcon.png", pngOf(iconImage(300, Qt::red, 150)));
    const auto written = icons.install(id, png);
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, (QList<int>{48, 256}));
    const QImage image = read(icons.png(id, 256));
    EXPECT_EQ(image.size(), QSize(256, 256));
    EXPECT_EQ(image.pixelColor(128, 2).alpha(), 0) << "padded with transparency";
    EXPECT_EQ(image.pixelColor(200, 128), QColor(Qt::red));
}

TEST_F(HicolorIconsTest, AnSvgIconGoesIntoScalableWithPngsBeside)
{
    const QByteArray svg = svgIcon("#ff0000");
    // The SVG must be copied byte for byte, and the required PNGs must be rendered from it.
    const auto written = icons.install(id, source("AppIcon.svg", svg));
    ASSERT_TRUE(written) << written.error().message().toStdString();
    EXPECT_EQ(*written, (QList<int>{48, 256}));
    QFile copy(icons.svg(id));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), svg);
    EXPECT_EQ(icons.svg(id), scratch.filePath("data/icons/hicolor/scalable/apps/dk.quorelmedia.noter.svg"));
    EXPECT_EQ(read(icons.png(id, 256)).pixelColor(128, 128), QColor(Qt::red));
}

// Three installs in a row. The ICNS removes the SVG, and its 32 and 512 join the required sizes.
// The 64 PNG then leaves 48, 64 and 256, so sizes from an earlier icon do not survive.
TEST_F(HicolorIconsTest, ANewIconReplacesTheOldOneAndItsSizes)
{
    ASSERT_TRUE(icons.install(id, source("a.svg", svgIcon("#ff0000"))));
    ASSERT_TRUE(icons.install(id, source("b.icns", icnsOf({iconImage(512, Qt::green), iconImage(32, Qt::green)}))));
    EXPECT_EQ(pngSizes(), (QList<int>{32, 48, 256, 512}));
    EXPECT_FALSE(QFile::exists(icons.svg(id)));
    ASSERT_TRUE(icons.install(id, source("c.png", pngOf(iconImage(64, Qt::blue)))));
    EXPECT_EQ(pngSizes(), (QList<int>{48, 64, 256})) << "sizes the new icon lacks are gone";
    EXPECT_EQ(read(icons.png(id, 256)).pixelColor(255, 255), QColor(Qt::blue));
}

// A second id is installed beside the first to prove remove only deletes files of the id it is
// given.
TEST_F(HicolorIconsTest, RemovesEveryIconOfTheIdAndNoOther)
{
    ASSERT_TRUE(icons.install(id, source("a.icns", icnsOf({iconImage(16, Qt::red), iconImage(512, Qt::red)}))));
    ASSERT_TRUE(icons.install("dk.quorelmedia.andet", source("b.png", pngOf(iconImage(48, Qt::red)))));
    ASSERT_TRUE(icons.remove(id));
    EXPECT_TRUE(pngSizes().isEmpty());
    EXPECT_TRUE(QFile::exists(icons.png("dk.quorelmedia.andet", 48)));
    EXPECT_TRUE(icons.remove(id)) << "removing what is gone succeeds";
}

TEST_F(HicolorIconsTest, AnUnreadableIconWritesNothing)
{
    // Three byte strings that hold no readable image, including an empty one; each must fail with
    // unreadableIcon.
    for (const QByteArray &bytes : {QByteArray("not a picture"), QByteArray("icns\0\0\0\x08", 8), QByteArray()}) {
        const auto written = icons.install(id, source("AppIcon.icns", bytes));
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().kind(), DesktopEntryError::Kind::unreadableIcon);
    }
    const auto missing = icons.install(id, scratch.filePath("missing.png"));
    ASSERT_FALSE(missing);
    // Opening a FIFO for reading blocks until a writer appears, so the test would hang if install
    // opened it as it opens a plain file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(scratch.filePath("fifo.png")).constData(), 0600), 0);
    EXPECT_FALSE(icons.install(id, scratch.filePath("fifo.png"))) << "a FIFO is not waited on";
    // After all six failures the theme folder must still not exist, so a failed install creates
    // nothing.
    EXPECT_FALSE(QDir(icons.folder()).exists());
}

TEST_F(HicolorIconsTest, IconsAreCurrentUntilTheBundlesIconChanges)
{
    const QString png = source("AppIcon.png", pngOf(iconImage(256, Qt::red)));
    // Nothing is installed yet, so nothing can be current.
    EXPECT_FALSE(icons.isCurrent(id, png));
    // Ageing the source first leaves the installed PNGs newer than it.
    age(png, 60);
    ASSERT_TRUE(icons.install(id, png));
    EXPECT_TRUE(icons.isCurrent(id, png));
    // Rewriting the source gives it a fresh time. Ageing the required PNGs two minutes then makes
    // them older than the source, so they are stale.
    source("AppIcon.png", pngOf(iconImage(256, Qt::blue)));
    for (const int size : HicolorIcons::required)
        age(icons.png(id, size), 120);
    EXPECT_FALSE(icons.isCurrent(id, png));
    ASSERT_TRUE(icons.install(id, png));
    // Even with fitting times, one missing required size makes the set not current.
    QFile::remove(icons.png(id, 48));
    EXPECT_FALSE(icons.isCurrent(id, png)) << "a required size is missing";
}

TEST_F(HicolorIconsTest, TouchingTellsTheCachesTheThemeChanged)
{
    ASSERT_TRUE(icons.install(id, source("AppIcon.png", pngOf(iconImage(48, Qt::red)))));
    // The folder is aged an hour, so the newer time after touch cannot be hidden by timestamp
    // resolution.
    age(icons.folder(), 3600);
    const QDateTime before = QFileInfo(icons.folder()).lastModified();
    icons.touch();
    EXPECT_GT(QFileInfo(icons.folder()).lastModified(), before);
}

} // namespace
