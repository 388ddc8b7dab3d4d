#include "desktop/BundleMenuEntry.h"
#include "support/DesktopEntryChecks.h"
#include "support/TestBundle.h"
#include "support/TestIcons.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace kestu;
using namespace kestu::test;

namespace {

CatalogApp catalogApp(const QString &bundleID = "dk.quorelmedia.noter", LocalizedText tagline = {})
{
    CatalogApp app;
    app.id = "noter";
    app.name = "Noter fra listen";
    app.bundleID = bundleID;
    app.tagline = std::move(tagline);
    return app;
}

BundleShape noter(QVariantMap info = {}, QMap<QString, QByteArray> files = {})
{
    BundleShape shape;
    shape.name = "Kestu Noter";
    shape.identifier = "dk.quorelmedia.noter";
    shape.symlink = false;
    shape.info = std::move(info);
    shape.files = std::move(files);
    return shape;
}

TEST(BundleMenuEntryTest, SaysWhatTheBundleAndTheCatalogSay)
{
    QTemporaryDir dir;
    const TestBundle bundle(dir.path(),
                            noter({{"CFBundleIconFile", "AppIcon"},
                                   {"LSApplicationCategoryType", "public.app-category.productivity"}},
                                  {{"Contents/Resources/AppIcon.icns", icnsOf({iconImage(256, Qt::red)})}}));
    const auto made = BundleMenuEntry::make(
        bundle.path(), catalogApp("dk.quorelmedia.noter", LocalizedText({{"da", "Hurtige noter"}, {"en", "Quick notes"}})));
    ASSERT_TRUE(made) << made.error().message().toStdString();
    const QString executable = bundle.path() + "/Contents/MacOS/Kestu Noter";
    EXPECT_EQ(made->bundleID, "dk.quorelmedia.noter");
    EXPECT_EQ(made->executable, executable);
    EXPECT_EQ(made->icon, bundle.path() + "/Contents/Resources/AppIcon.icns") << "\".icns\" added to a bare name";
    EXPECT_EQ(QString::fromUtf8(made->text),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Kestu Noter\n"
              "Comment=Quick notes\n"
              "Comment[da]=Hurtige noter\n"
              "Comment[en]=Quick notes\n"
              "Exec=\"" + executable + "\"\n"
              "TryExec=" + executable + "\n"
              "Icon=dk.quorelmedia.noter\n"
              "Terminal=false\n"
              "Categories=Office;\n"
              "StartupWMClass=Kestu Noter\n"
              "X-Kestu-Id=dk.quorelmedia.noter\n"
              "X-Kestu-Bundle=" + bundle.path() + "\n");
}

struct TextCase {
    const char *name;
    QVariantMap info;
    CatalogApp app;
    QString entryName;
    QMap<QString, QString> comments; // locale ("" for the default) -> text
};

class BundleMenuEntryTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(BundleMenuEntryTexts, TakesTheNameAndTheTaglineFromWhereTheyAre)
{
    QTemporaryDir dir;
    const TestBundle bundle(dir.path(), noter(GetParam().info));
    const auto made = BundleMenuEntry::make(bundle.path(), GetParam().app);
    ASSERT_TRUE(made) << made.error().message().toStdString();
    EXPECT_EQ(made->entry.value("Name"), GetParam().entryName);
    QMap<QString, QString> comments;
    for (const QString locale : {"", "da", "en"}) {
        if (const auto text = made->entry.value("Comment", locale))
            comments.insert(locale, *text);
    }
    EXPECT_EQ(comments, GetParam().comments);
}

CatalogApp withSummary(LocalizedText tagline, LocalizedText summary)
{
    CatalogApp app = catalogApp("dk.quorelmedia.noter", std::move(tagline));
    app.summary = std::move(summary);
    return app;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BundleMenuEntryTexts,
    ::testing::Values(
        TextCase{"bundleName", {}, catalogApp(), "Kestu Noter", {}},
        TextCase{"displayNameFirst", {{"CFBundleDisplayName", "Noter ✎"}}, catalogApp(), "Noter ✎", {}},
        TextCase{"catalogNameWhenTheBundleHasNone",
                 {{"CFBundleName", 5}, {"CFBundleDisplayName", "  "}}, catalogApp(), "Noter fra listen", {}},
        TextCase{"danishOnly", {}, catalogApp("dk.quorelmedia.noter", LocalizedText({{"da", "Hurtige noter"}})),
                 "Kestu Noter", {{"", "Hurtige noter"}}},
        TextCase{"englishOnly", {}, catalogApp("dk.quorelmedia.noter", LocalizedText({{"en", "Quick notes"}})),
                 "Kestu Noter", {{"", "Quick notes"}}},
        TextCase{"bothLanguages", {},
                 catalogApp("dk.quorelmedia.noter", LocalizedText({{"da", "Æbler & \"pærer\""}, {"en", "Apples"}})),
                 "Kestu Noter", {{"", "Apples"}, {"da", "Æbler & \"pærer\""}, {"en", "Apples"}}},
        TextCase{"emptyTaglineGivesTheSummary", {},
                 withSummary(LocalizedText({{"da", ""}}), LocalizedText({{"da", "Skriv ned"}, {"en", "Write down"}})),
                 "Kestu Noter", {{"", "Write down"}, {"da", "Skriv ned"}, {"en", "Write down"}}},
        TextCase{"taglineLikeTheNameGivesNoComment", {},
                 catalogApp("dk.quorelmedia.noter", LocalizedText({{"da", "kestu noter"}, {"en", "Kestu Noter"}})),
                 "Kestu Noter", {}},
        TextCase{"blankTaglineGivesNoComment", {}, catalogApp("dk.quorelmedia.noter", LocalizedText({{"da", "  "}})),
                 "Kestu Noter", {}}),
    [](const auto &info) { return std::string(info.param.name); });

struct RefusalCase {
    const char *name;
    QVariantMap info;
    CatalogApp app;
    DesktopEntryError::Kind kind;
    QString folder = {}; // inside the scratch folder
    QMap<QString, QByteArray> files = {};
};

class BundleMenuEntryRefusals : public ::testing::TestWithParam<RefusalCase> {};

// An app whose texts or paths an entry cannot carry safely gets none at all.
TEST_P(BundleMenuEntryRefusals, GivesNoEntry)
{
    QTemporaryDir dir;
    const RefusalCase &c = GetParam();
    BundleShape shape = noter(c.info, c.files);
    if (const QVariant id = c.info.value("CFBundleIdentifier"); id.isValid())
        shape.identifier = id.toString();
    const TestBundle bundle(dir.filePath(c.folder), shape);
    const auto made = BundleMenuEntry::make(bundle.path(), c.app);
    ASSERT_FALSE(made) << made->text.toStdString();
    EXPECT_EQ(made.error().kind(), c.kind) << made.error().name() << ": " << made.error().message().toStdString();
    EXPECT_FALSE(made.error().message().contains(u'\n'));
}

CatalogApp withID(const QString &bundleID)
{
    return catalogApp(bundleID);
}

const LocalizedText danish(const QString &text)
{
    return LocalizedText({{"da", text}});
}

INSTANTIATE_TEST_SUITE_P(
    Table, BundleMenuEntryRefusals,
    ::testing::Values(
        RefusalCase{"newlineInName", {{"CFBundleDisplayName", "Noter\n[Desktop Action x]\nExec=/bin/rm"}},
                    catalogApp(), DesktopEntryError::Kind::unusableValue},
        RefusalCase{"controlInName", {{"CFBundleDisplayName", "Noter\a"}}, catalogApp(),
                    DesktopEntryError::Kind::unusableValue},
        RefusalCase{"lineSeparatorInName", {{"CFBundleDisplayName", QString("No") + QChar(0x2028) + "ter"}},
                    catalogApp(), DesktopEntryError::Kind::unusableValue},
        RefusalCase{"longName", {{"CFBundleDisplayName", QString(BundleMenuEntry::maxNameLength + 1, u'n')}},
                    catalogApp(), DesktopEntryError::Kind::tooLong},
        RefusalCase{"newlineInCatalogName", {{"CFBundleName", 5}},
                    [] { CatalogApp a = catalogApp(); a.name = "Noter\nExec=x"; return a; }(),
                    DesktopEntryError::Kind::unusableValue},
        RefusalCase{"newlineInTagline", {}, catalogApp("dk.quorelmedia.noter", danish("Hurtige\nnoter")),
                    DesktopEntryError::Kind::unusableValue},
        RefusalCase{"controlInEnglishTagline", {},
                    catalogApp("dk.quorelmedia.noter", LocalizedText({{"da", "Noter"}, {"en", "Notes\x1b[2J"}})),
                    DesktopEntryError::Kind::unusableValue},
        RefusalCase{"longTagline", {},
                    catalogApp("dk.quorelmedia.noter", danish(QString(BundleMenuEntry::maxCommentLength + 1, u't'))),
                    DesktopEntryError::Kind::tooLong},
        RefusalCase{"idClimbingOut", {{"CFBundleIdentifier", "dk.quorelmedia/../../../autostart/x"}},
                    withID("dk.quorelmedia/../../../autostart/x"), DesktopEntryError::Kind::unusableID},
        RefusalCase{"idDots", {{"CFBundleIdentifier", ".."}}, withID(".."), DesktopEntryError::Kind::unusableID},
        RefusalCase{"idOnePart", {{"CFBundleIdentifier", "noter"}}, withID("noter"),
                    DesktopEntryError::Kind::unusableID},
        RefusalCase{"idEmptyPart", {{"CFBundleIdentifier", "dk..noter"}}, withID("dk..noter"),
                    DesktopEntryError::Kind::unusableID},
        RefusalCase{"idLeadingDash", {{"CFBundleIdentifier", "-dk.noter"}}, withID("-dk.noter"),
                    DesktopEntryError::Kind::unusableID},
        RefusalCase{"idSpace", {{"CFBundleIdentifier", "dk.quorel media"}}, withID("dk.quorel media"),
                    DesktopEntryError::Kind::unusableID},
        RefusalCase{"idNewline", {{"CFBundleIdentifier", "dk.noter\nExec=x"}}, withID("dk.noter\nExec=x"),
                    DesktopEntryError::Kind::unusableID},
        RefusalCase{"idNonAscii", {{"CFBundleIdentifier", "dk.nøter"}}, withID("dk.nøter"),
                    DesktopEntryError::Kind::unusableID},
        RefusalCase{"idImageName", {{"CFBundleIdentifier", "dk.noter.png"}}, withID("dk.noter.png"),
                    DesktopEntryError::Kind::unusableID},
        RefusalCase{"idTooLong", {{"CFBundleIdentifier", "dk." + QString(BundleMenuEntry::maxIDLength, u'n')}},
                    withID("dk." + QString(BundleMenuEntry::maxIDLength, u'n')), DesktopEntryError::Kind::unusableID},
        RefusalCase{"anotherApp", {}, withID("dk.quorelmedia.andet"), DesktopEntryError::Kind::notApp},
        RefusalCase{"executableClimbingOut", {{"CFBundleExecutable", "../../../../bin/sh"}}, catalogApp(),
                    DesktopEntryError::Kind::noExecutable},
        RefusalCase{"executableMissing", {{"CFBundleExecutable", "Andet"}}, catalogApp(),
                    DesktopEntryError::Kind::noExecutable},
        RefusalCase{"executableNotText", {{"CFBundleExecutable", 1}}, catalogApp(),
                    DesktopEntryError::Kind::noExecutable},
        RefusalCase{"executableNotExecutable", {{"CFBundleExecutable", "readme"}}, catalogApp(),
                    DesktopEntryError::Kind::noExecutable, {}, {{"Contents/MacOS/readme", "text"}}},
        RefusalCase{"newlineInPath", {}, catalogApp(), DesktopEntryError::Kind::unusableValue, "Pro\ngrammer"},
        RefusalCase{"tabInPath", {}, catalogApp(), DesktopEntryError::Kind::unusableValue, "Pro\tgrammer"}),
    [](const auto &info) { return std::string(info.param.name); });

struct IconCase {
    const char *name;
    QVariant iconFile;
    QMap<QString, QByteArray> files;
    bool ownIcon;
};

class BundleMenuEntryIcons : public ::testing::TestWithParam<IconCase> {};

// A missing or odd icon costs the app its own icon, not its entry.
TEST_P(BundleMenuEntryIcons, NamesTheBundlesIconWhenItReads)
{
    QTemporaryDir dir;
    const TestBundle bundle(dir.path(), noter({{"CFBundleIconFile", GetParam().iconFile}}, GetParam().files));
    const auto made = BundleMenuEntry::make(bundle.path(), catalogApp());
    ASSERT_TRUE(made) << made.error().message().toStdString();
    EXPECT_EQ(made->icon.has_value(), GetParam().ownIcon);
    EXPECT_EQ(made->entry.value("Icon"), GetParam().ownIcon ? "dk.quorelmedia.noter" : "application-x-executable");
}

INSTANTIATE_TEST_SUITE_P(
    Table, BundleMenuEntryIcons,
    ::testing::Values(
        IconCase{"png", "AppIcon.png", {{"Contents/Resources/AppIcon.png", pngOf(iconImage(64, Qt::blue))}}, true},
        IconCase{"icnsAdded", "AppIcon", {{"Contents/Resources/AppIcon.icns", icnsOf({iconImage(128, Qt::blue)})}},
                 true},
        IconCase{"svg", "AppIcon.svg", {{"Contents/Resources/AppIcon.svg", svgIcon("#3d8be8")}}, true},
        IconCase{"missing", "AppIcon.png", {}, false},
        IconCase{"notAnImage", "AppIcon.png", {{"Contents/Resources/AppIcon.png", "not a picture"}}, false},
        IconCase{"climbingOut", "../Info.plist", {}, false},
        IconCase{"notText", 3, {}, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(BundleMenuEntryTest, UsableIDs)
{
    for (const QString id : {"dk.quorelmedia.noter", "org.example.App_2", "a.b", "com.example.my-app", "0x.y"})
        EXPECT_TRUE(BundleMenuEntry::isUsableID(id)) << id.toStdString();
    for (const QString id : {"", "noter", ".dk.noter", "dk.noter.", "dk/noter", "dk.no ter", "dk.noter.svg",
                             "dk.noter.XPM", "_dk.noter", "dk.nöter"})
        EXPECT_FALSE(BundleMenuEntry::isUsableID(id)) << id.toStdString();
}

} // namespace
