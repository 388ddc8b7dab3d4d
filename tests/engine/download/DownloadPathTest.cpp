/*
 * Runs DownloadPath::of over a table of ids, versions and release file names against one fixed
 * folder. Each row must either give a name directly inside that folder or be refused with
 * InstallError::unusableName, whose message quotes the offending text.
 */
#include "download/DownloadPath.h"

#include <gtest/gtest.h>

using namespace kestu;

namespace {

struct DownloadPathCase {
    const char *what;
    QString id;
    QString version;
    QString file;
    QString name;     // the file name inside the folder; empty: refused
    QString unusable; // the text the refusal names
};

class DownloadPathTable : public ::testing::TestWithParam<DownloadPathCase> {};

TEST_P(DownloadPathTable, StaysInsideTheFolderOrIsRefused)
{
    const QString folder = "/home/u/.cache/kestu/Hentet";
    Release release;
    release.version = GetParam().version;
    release.file = GetParam().file;
    // Only version and file are set on the Release, and the id is passed on its own. The name
    // joins id and version with a hyphen and keeps only the file's extension, lower-cased. So
    // "downloads/most-1.0.dmg" gives "most-1.0.dmg" and "Most.ZIP" gives "most-1.0.zip".
    const auto path = DownloadPath::of(folder, GetParam().id, release);
    if (GetParam().name.isEmpty()) {
        // Streaming the value means an unexpected success prints the path that was built.
        ASSERT_FALSE(path.ok()) << path.value().toStdString();
        EXPECT_EQ(path.error(), InstallError::unusableName(GetParam().unusable));
        EXPECT_TRUE(path.error().message().contains(GetParam().unusable));
    } else {
        ASSERT_TRUE(path.ok()) << path.error().message().toStdString();
        EXPECT_EQ(path.value(), folder + "/" + GetParam().name);
    }
}

// Refused rows carry the whole id or version as the unusable text: a slash anywhere, a lone "." or
// "..", an empty part or a NUL character. Dots inside a longer part, as in "a..b", pass.
INSTANTIATE_TEST_SUITE_P(
    Table, DownloadPathTable,
    ::testing::Values(
        DownloadPathCase{"plain", "most", "1.0", "downloads/most-1.0.dmg", "most-1.0.dmg", {}},
        DownloadPathCase{"extensionLowerCased", "most", "1.0", "Most.ZIP", "most-1.0.zip", {}},
        DownloadPathCase{"noExtension", "most", "1.0", "downloads/most", "most-1.0", {}},
        DownloadPathCase{"dotsInsideAreHarmless", "a..b", "1..2", "x.dmg", "a..b-1..2.dmg", {}},
        DownloadPathCase{"climbingId", "../../../victim", "2.1", "x.dmg", {}, "../../../victim"},
        DownloadPathCase{"climbingVersion", "most", "../../../x", "x.dmg", {}, "../../../x"},
        DownloadPathCase{"absoluteId", "/etc/passwd", "1.0", "x.dmg", {}, "/etc/passwd"},
        DownloadPathCase{"slashInVersion", "most", "1.0/..", "x.dmg", {}, "1.0/.."},
        DownloadPathCase{"emptyId", "", "1.0", "x.dmg", {}, ""},
        DownloadPathCase{"emptyVersion", "most", "", "x.dmg", {}, ""},
        DownloadPathCase{"dotId", ".", "1.0", "x.dmg", {}, "."},
        DownloadPathCase{"dotDotVersion", "most", "..", "x.dmg", {}, ".."},
        DownloadPathCase{"nulInId", QString("mo") + QChar(u'\0') + "st", "1.0", "x.dmg", {},
                         QString("mo") + QChar(u'\0') + "st"}),
    [](const auto &info) { return std::string(info.param.what); });

} // namespace
