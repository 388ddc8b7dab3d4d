// What the built bundle carries besides its executable: the launcher's icon in every
// size, named by its Info.plist, and the AppStream description that software centres
// read, valid for appstreamcli and in step with the bundle and the pictures.
#include "desktop/OwnEntry.h"
#include "model/Udgiver.h"
#include "platform/PropertyList.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace kestu;

namespace {

QString bundle()
{
    return QDir::cleanPath(QFileInfo(KESTU_EXECUTABLE).absolutePath() + "/../..");
}

QString resources()
{
    return bundle() + "/Contents/Resources";
}

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(BundleResources, TheIconInEverySizeNamedByTheInfoPlist)
{
    const auto info = PropertyList::readDictionary(bundle() + "/Contents/Info.plist");
    ASSERT_TRUE(info.has_value());
    const QString named = info->value("CFBundleIconFile").toString();
    ASSERT_FALSE(named.isEmpty());
    EXPECT_EQ(QImage(resources() + "/" + named).size(), QSize(512, 512));

    for (const int pixels : {16, 24, 32, 48, 64, 128, 256, 512}) {
        const auto file = OwnEntry::iconFile(bundle(), pixels);
        ASSERT_TRUE(file.has_value()) << pixels;
        const QImage image(*file);
        EXPECT_EQ(image.size(), QSize(pixels, pixels));
        // A rounded plate: clear in the corner, the navy in the middle of the left edge.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << pixels;
        const QColor edge = image.pixelColor(pixels / 10, pixels / 2);
        EXPECT_GT(edge.blue(), edge.red()) << pixels;
    }
    EXPECT_TRUE(QFileInfo(OwnEntry::bundleIcons(bundle()) + "/scalable/apps/dk.quorelmedia.kestulauncher.svg").isFile());
}

TEST(BundleResources, TheAppStreamDescriptionIsValidAndInStep)
{
    if (QStandardPaths::findExecutable("appstreamcli").isEmpty())
        GTEST_SKIP() << "appstreamcli is not installed (scripts/setup installs it)";
    const QString metainfo = resources() + "/dk.quorelmedia.kestulauncher.metainfo.xml";
    ASSERT_TRUE(QFileInfo(metainfo).isFile());

    // Errors and warnings fail; the report is YAML, one "severity:" line per finding.
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start("appstreamcli", {"validate", "--no-net", "--format=yaml", metainfo});
    ASSERT_TRUE(validate.waitForFinished(60000));
    const QString report = QString::fromUtf8(validate.readAll());
    EXPECT_EQ(validate.exitCode(), 0) << report.toStdString();
    EXPECT_FALSE(report.contains(QRegularExpression("severity: (error|warning)"))) << report.toStdString();

    const QString text = readText(metainfo);
    const auto info = PropertyList::readDictionary(bundle() + "/Contents/Info.plist");
    ASSERT_TRUE(info.has_value());
    EXPECT_TRUE(text.contains("<release version=\"" + info->value("CFBundleShortVersionString").toString() + "\""));
    EXPECT_TRUE(text.contains("<id>" + OwnEntry::name + "</id>"));
    EXPECT_TRUE(text.contains("<launchable type=\"desktop-id\">" + OwnEntry::name + ".desktop</launchable>"));
    // The publisher and its site, as the About panel names them.
    EXPECT_TRUE(text.contains("<developer_name>" + Udgiver::name() + "</developer_name>"));
    EXPECT_TRUE(text.contains("<url type=\"homepage\">" + Udgiver::root().toString() + "</url>"));
    EXPECT_TRUE(text.contains("<url type=\"help\">" + Udgiver::support("en").toString() + "</url>"));

    // Every picture it names is one of the window's pictures in docs/billeder.
    const QRegularExpression image("<image>" + QRegularExpression::escape(Udgiver::root().toString())
                                   + "kestulauncher/billeder/([^<]+)</image>");
    int pictures = 0;
    for (auto match = image.globalMatch(text); match.hasNext(); ++pictures) {
        const QString name = match.next().captured(1);
        EXPECT_TRUE(QFileInfo(QString(KESTU_SOURCE_DIR) + "/docs/billeder/" + name).isFile()) << name.toStdString();
    }
    EXPECT_GE(pictures, 3);
    EXPECT_EQ(text.count("<image>"), pictures) << "every picture on the publisher's site";
}

} // namespace
