/*
 * Tests CatalogSource. decode turns JSON bytes into a publisher, an optional vezuzudi entry and a
 * list of apps with their releases. read does the same for a file on disk. resolve turns a
 * release's file path into an absolute, standardised path relative to a folder. Every failure has
 * the unreadable kind and one fixed message, and its text names the JSON path of the faulty field.
 * The tests also check the defaults of structs made in memory.
 */
#include "publish/CatalogSource.h"

#include "QtPrinting.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace kestu;

namespace {

// Covers both text forms (a plain string and an object per language), null optional fields, a key
// decode ignores ("farve"), relative, parent-relative and absolute release files, a prerelease
// with a rollout, and an app without releases; the QString round trip yields the UTF-8 bytes that
// decode receives.
const QByteArray fullSource = QString::fromUtf8(R"({
  "publisher": {"name": "Quorel Media", "website": "https://quorel.example/", "email": null},
  "vezuzudi": {"id": "kestulauncher", "name": "Kestu Vezuzudi", "bundleID": "dk.quorelmedia.kestulauncher",
               "tagline": {"da": "Henter apps", "en": "Gets apps"},
               "releases": [{"file": "dmg/Kestu Vezuzudi.dmg"}]},
  "apps": [
    {"id": "foto", "name": "Kestu Foto", "bundleID": "dk.quorelmedia.foto", "tagline": "Billeder",
     "summary": {"da": "Lang", "en": "Long"}, "icon": "ikoner/foto.png", "website": "https://quorel.example/foto",
     "onHold": false, "farve": "blå",
     "releases": [
       {"file": "../dmg/Foto-2.1.dmg", "date": "2026-03-01", "notes": "Rettelser", "prerelease": true,
        "rollout": {"days": 7}},
       {"file": "/srv/dmg/Foto-2.0.zip", "notes": null}]},
    {"id": "snart", "name": "Kestu Snart", "bundleID": "dk.quorelmedia.snart", "tagline": "Kommer", "onHold": true}
  ]})")
                                  .toUtf8();

TEST(CatalogSource, ReadsEveryField)
{
    const auto read = CatalogSource::decode(fullSource);
    ASSERT_TRUE(read.ok()) << read.error().text().toStdString();
    const CatalogSource &source = *read;

    // The null email and the fourth field, which the source leaves out, both read as std::nullopt.
    EXPECT_EQ(source.publisher, (Catalog::Publisher{"Quorel Media", "https://quorel.example/", std::nullopt,
                                                    std::nullopt}));
    ASSERT_TRUE(source.vezuzudi);
    EXPECT_EQ(source.vezuzudi->id, "kestulauncher");
    // A release with only a file leaves the other five Item fields empty.
    EXPECT_EQ(source.vezuzudi->releases, (QList<CatalogSource::Item>{{"dmg/Kestu Vezuzudi.dmg", {}, {}, {}, {}, {}}}));

    ASSERT_EQ(source.apps.size(), 2);
    const CatalogSource::App &foto = source.apps[0];
    EXPECT_EQ(foto.name, "Kestu Foto");
    EXPECT_EQ(foto.bundleID, "dk.quorelmedia.foto");
    // A plain string is the Danish text alone.
    EXPECT_EQ(foto.tagline, LocalizedText({{"da", "Billeder"}}));
    EXPECT_EQ(foto.summary, LocalizedText({{"da", "Lang"}, {"en", "Long"}}));
    EXPECT_EQ(foto.icon, "ikoner/foto.png");
    EXPECT_EQ(foto.website, "https://quorel.example/foto");
    // onHold is kept as the optional value read, here an explicit false, while isOnHold gives the
    // plain answer checked next.
    EXPECT_EQ(foto.onHold, false);
    EXPECT_FALSE(foto.isOnHold());
    ASSERT_EQ(foto.releases.size(), 2);
    // The file path is kept exactly as written, unresolved, and the rollout object's days value,
    // 7, is stored directly in the Item.
    EXPECT_EQ(foto.releases[0], (CatalogSource::Item{"../dmg/Foto-2.1.dmg", "2026-03-01",
                                                     LocalizedText({{"da", "Rettelser"}}), true, 7, {}}));
    // notes: null reads the same as notes left out.
    EXPECT_EQ(foto.releases[1], (CatalogSource::Item{"/srv/dmg/Foto-2.0.zip", {}, {}, {}, {}, {}}));

    const CatalogSource::App &snart = source.apps[1];
    EXPECT_TRUE(snart.isOnHold());
    EXPECT_TRUE(snart.releases.isEmpty()); // absent means none
    // An absent icon stays unset rather than becoming an empty string.
    EXPECT_FALSE(snart.icon);
}

TEST(CatalogSource, WithoutLauncherEntry)
{
    // An explicit null for vezuzudi is accepted and means no entry, unlike a null apps, which the
    // unreadable table below rejects.
    const auto read = CatalogSource::decode(R"({"publisher":{"name":"Q"},"apps":[],"vezuzudi":null})");
    ASSERT_TRUE(read.ok());
    EXPECT_FALSE(read->vezuzudi);
    EXPECT_TRUE(read->apps.isEmpty());
}

TEST(CatalogSource, MadeInMemoryStartsWithoutOptionalFields)
{
    // Default construction must leave every optional field unset, so code that builds a source in
    // memory needs no JSON.
    const CatalogSource source;
    const CatalogSource::App app;
    const CatalogSource::Item item;
    EXPECT_FALSE(source.vezuzudi);
    EXPECT_FALSE(app.icon);
    EXPECT_FALSE(app.website);
    EXPECT_FALSE(item.date);
}

// One malformed document. what names the test instance, and detail is the exact error text
// expected.
struct BadSource {
    const char *what;
    QByteArray document;
    QString detail; // the description the error carries
};

class CatalogSourceUnreadable : public ::testing::TestWithParam<BadSource> {};

// The kind and the user-facing message are the same for every fault; only text() differs, and it
// gives the dotted and indexed path to the field, such as apps[0].releases[0].date.
TEST_P(CatalogSourceUnreadable, FailsWithThePathOfTheFault)
{
    const auto read = CatalogSource::decode(GetParam().document);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().kind(), CatalogError::Kind::unreadable);
    EXPECT_EQ(read.error().message(), "Listen over apps kunne ikke læses.");
    EXPECT_EQ(read.error().text(), GetParam().detail);
}

// A wrong type ("expected ...") is reported apart from a missing key ("missing"). deltas must be a
// whole number from 0 to 10, so text, -1 and 1.5 all fail, and rollout.days must be from 1 to 365.
// The lambda names each instance after its what field, so a failing case is reported by name.
INSTANTIATE_TEST_SUITE_P(
    Table, CatalogSourceUnreadable,
    ::testing::Values(
        BadSource{"notJson", "kilde", "illegal value at offset 1"},
        BadSource{"array", "[]", "expected an object at the top level"},
        BadSource{"noApps", R"({"publisher":{"name":"Q"}})", "apps: missing"},
        BadSource{"appsNull", R"({"publisher":{"name":"Q"},"apps":null})", "apps: expected an array"},
        BadSource{"noPublisher", R"({"apps":[]})", "publisher: missing"},
        BadSource{"dateNumber",
                  R"({"publisher":{"name":"Q"},"apps":[{"id":"a","name":"A","bundleID":"b","tagline":"t",
                      "releases":[{"file":"a.dmg","date":20260301}]}]})",
                  "apps[0].releases[0].date: expected a string"},
        BadSource{"fileMissing",
                  R"({"publisher":{"name":"Q"},"apps":[{"id":"a","name":"A","bundleID":"b","tagline":"t",
                      "releases":[{"date":"2026-03-01"}]}]})",
                  "apps[0].releases[0].file: missing"},
        BadSource{"releasesObject",
                  R"({"publisher":{"name":"Q"},"apps":[{"id":"a","name":"A","bundleID":"b","tagline":"t",
                      "releases":{}}]})",
                  "apps[0].releases: expected an array"},
        BadSource{"onHoldText",
                  R"({"publisher":{"name":"Q"},"apps":[{"id":"a","name":"A","bundleID":"b","tagline":"t",
                      "onHold":"ja"}]})",
                  "apps[0].onHold: expected a boolean"},
        BadSource{"deltasText",
                  R"({"publisher":{"name":"Q"},"apps":[{"id":"a","name":"A","bundleID":"b","tagline":"t",
                      "deltas":"tre"}]})",
                  "apps[0].deltas: expected a number of patches from 0 to 10"},
        BadSource{"deltasNegative",
                  R"({"publisher":{"name":"Q"},"apps":[{"id":"a","name":"A","bundleID":"b","tagline":"t",
                      "deltas":-1}]})",
                  "apps[0].deltas: expected a number of patches from 0 to 10"},
        BadSource{"deltasFraction",
                  R"({"publisher":{"name":"Q"},"apps":[{"id":"a","name":"A","bundleID":"b","tagline":"t",
                      "deltas":1.5}]})",
                  "apps[0].deltas: expected a number of patches from 0 to 10"},
        BadSource{"taglineNumber",
                  R"({"publisher":{"name":"Q"},"apps":[{"id":"a","name":"A","bundleID":"b","tagline":7}]})",
                  "apps[0].tagline: expected a string or an object of texts"},
        BadSource{"idNumber",
                  R"({"publisher":{"name":"Q"},"apps":[{"id":1,"name":"A","bundleID":"b","tagline":"t"}]})",
                  "apps[0].id: expected a string"},
        BadSource{"launcherWithoutName",
                  R"({"publisher":{"name":"Q"},"apps":[],"vezuzudi":{"id":"k","bundleID":"b","tagline":"t"}})",
                  "vezuzudi.name: missing"},
        BadSource{"notesNumber",
                  R"({"publisher":{"name":"Q"},"apps":[{"id":"a","name":"A","bundleID":"b","tagline":"t",
                      "releases":[{"file":"a.dmg","notes":3}]}]})",
                  "apps[0].releases[0].notes: expected a string or an object of texts"},
        BadSource{"rolloutOfNoDays",
                  R"({"publisher":{"name":"Q"},"apps":[{"id":"a","name":"A","bundleID":"b","tagline":"t",
                      "releases":[{"file":"a.dmg","rollout":{"days":0}}]}]})",
                  "apps[0].releases[0].rollout.days: expected a number of days from 1 to 365"},
        BadSource{"rolloutOverAYear",
                  R"({"publisher":{"name":"Q"},"apps":[{"id":"a","name":"A","bundleID":"b","tagline":"t",
                      "releases":[{"file":"a.dmg","rollout":{"days":366}}]}]})",
                  "apps[0].releases[0].rollout.days: expected a number of days from 1 to 365"},
        BadSource{"rolloutWithoutDays",
                  R"({"publisher":{"name":"Q"},"apps":[{"id":"a","name":"A","bundleID":"b","tagline":"t",
                      "releases":[{"file":"a.dmg","rollout":{"dage":7}}]}]})",
                  "apps[0].releases[0].rollout.days: missing"},
        BadSource{"rolloutAsNumber",
                  R"({"publisher":{"name":"Q"},"apps":[{"id":"a","name":"A","bundleID":"b","tagline":"t",
                      "releases":[{"file":"a.dmg","rollout":7}]}]})",
                  "apps[0].releases[0].rollout: expected an object"}),
    [](const auto &info) { return std::string(info.param.what); });

TEST(CatalogSource, ReadsAFile)
{
    QTemporaryDir scratch;
    QFile file(scratch.filePath("kilde.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(fullSource);
    file.close();
    // read returns the same result as decode for the file's content; both apps of fullSource come
    // through.
    const auto read = CatalogSource::read(file.fileName());
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->apps.size(), 2);

    const auto missing = CatalogSource::read(scratch.filePath("ingen.json"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().kind(), CatalogError::Kind::unreadable);
    // For a file that cannot be opened, the text starts with the full path and ": ", followed by
    // the reason.
    EXPECT_TRUE(missing.error().text().startsWith(scratch.filePath("ingen.json") + ": "));

    // A path that exists but is a folder must also fail with the unreadable kind.
    const auto folder = CatalogSource::read(scratch.path());
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.error().kind(), CatalogError::Kind::unreadable);
}

// folder is the folder holding the source, path is the release file as written, and expected is
// the resolved result.
struct PathCase {
    QString folder;
    QString path;
    QString expected;
};

class CatalogSourceResolve : public ::testing::TestWithParam<PathCase> {};

// A relative path is joined onto folder and then cleaned, while an absolute path ignores folder
// and is only cleaned.
TEST_P(CatalogSourceResolve, AsAFilePathThenStandardised)
{
    EXPECT_EQ(CatalogSource::resolve(GetParam().folder, GetParam().path), GetParam().expected);
}

// Dot segments and doubled slashes are removed, and .. never climbs above the root: from /srv,
// ../../../Foo.dmg gives /Foo.dmg and ../.. gives /.
INSTANTIATE_TEST_SUITE_P(
    Table, CatalogSourceResolve,
    ::testing::Values(PathCase{"/srv/kilde", "Foto.dmg", "/srv/kilde/Foto.dmg"},
                      PathCase{"/srv/kilde", "../dmg/Foo.dmg", "/srv/dmg/Foo.dmg"},
                      PathCase{"/srv/kilde", "./a/./b/../Foo.dmg", "/srv/kilde/a/Foo.dmg"},
                      PathCase{"/srv/kilde", "/opt/dmg/Foo.dmg", "/opt/dmg/Foo.dmg"},
                      PathCase{"/srv/kilde", "/opt/./dmg//Foo.dmg", "/opt/dmg/Foo.dmg"},
                      // No tilde expansion, no percent-decoding, no resource paths.
                      PathCase{"/srv/kilde", "~/Foo.dmg", "/srv/kilde/~/Foo.dmg"},
                      PathCase{"/srv/kilde", "Foo%20Bar.dmg", "/srv/kilde/Foo%20Bar.dmg"},
                      PathCase{"/srv/kilde", ":/Foo.dmg", "/srv/kilde/:/Foo.dmg"},
                      PathCase{"/srv/kilde", "Kestu Foto 2.1.dmg", "/srv/kilde/Kestu Foto 2.1.dmg"},
                      PathCase{"/", "Foo.dmg", "/Foo.dmg"},
                      PathCase{"/srv", "../../../Foo.dmg", "/Foo.dmg"}, PathCase{"/srv", "../..", "/"}));

} // namespace
