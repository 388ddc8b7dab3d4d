// Every symbol name of the views has its own embedded icon, drawn in the asked colour.
#include "ui/Symbols.h"
#include "ui/SymbolImage.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

using namespace kestu;

namespace {

TEST(Symbols, EveryNameOfTheViewsHasItsOwnIcon)
{
    const QStringList used{"square.grid.2x2", "list.bullet", "arrow.clockwise", "gearshape",
                           "arrow.down.circle.fill", "arrow.down.circle", "arrow.up.arrow.down", "magnifyingglass",
                           "xmark.circle.fill", "wifi.exclamationmark", "checkmark.circle", "ellipsis",
                           "exclamationmark.triangle.fill", "xmark", "chevron.up", "chevron.down", "arrow.down.app",
                           "arrow.down.app.fill", "checkmark"};
    QSet<QString> files;
    for (const QString &name : used) {
        const QString file = Symbols::file(name);
        EXPECT_TRUE(QFile::exists(file)) << name.toStdString() << " → " << file.toStdString();
        files.insert(file);
    }
    EXPECT_EQ(files.size(), used.size()); // one icon per name, none shared
    EXPECT_EQ(Symbols::names().size(), used.size());
    EXPECT_TRUE(Symbols::file("no.such.symbol").isEmpty());
}

TEST(Symbols, DrawnInOneColourOnTransparency)
{
    const QColor accent("#1a66d6");
    for (const QString &name : Symbols::names()) {
        const QImage image = Symbols::image(name, 32, accent);
        ASSERT_EQ(image.size(), QSize(32, 32)) << name.toStdString();
        int opaque = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.alpha() == 255) {
                    ++opaque;
                    EXPECT_EQ(pixel.rgb(), accent.rgb()) << name.toStdString();
                }
            }
        }
        EXPECT_GT(opaque, 20) << name.toStdString();
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << name.toStdString();
    }
    EXPECT_TRUE(Symbols::image("no.such.symbol", 32, accent).isNull());
}

TEST(Symbols, FrameGrowsWithThePointSize)
{
    EXPECT_EQ(SymbolImage::frameFor(14), 16);
    EXPECT_EQ(SymbolImage::frameFor(34), 39);
}

} // namespace
