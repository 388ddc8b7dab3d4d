#include "catalog/Catalog.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

using namespace kestu;

namespace {

Catalog fullCatalog()
{
    Catalog c;
    c.format = 1;
    c.updated = "2025-03-01T10:15:00Z";
    c.publisher = {"Quorel Media", "https://quorel.example/", "https://quorel.example/hjaelp", "hej@quorel.example"};
    CatalogApp launcher;
    launcher.id = "kestulauncher";
    launcher.name = "Kestu Vezuzudi";
    launcher.bundleID = "dk.quorelmedia.kestulauncher";
    launcher.tagline = LocalizedText({{"da", "Henter Kestu-apps"}, {"en", "Gets Kestu apps"}});
    launcher.releases.append(Release{"1.2", "42", "2025-02-28", "13.0", QStringList{"arm64", "x86_64"},
                                     "downloads/kestulauncher-1.2.dmg", 1234567, QString(64, u'a'),
                                     LocalizedText({{"da", "Rettelser"}}), std::nullopt,
                                     Rollout{"2025-02-28T12:00:00Z", 7}, {}});
    c.vezuzudi = launcher;

    CatalogApp most;
    most.id = "aeblemost";
    most.name = QString::fromUtf8("Kestu Æblemost");
    most.bundleID = "dk.quorelmedia.aeblemost";
    most.tagline = LocalizedText({{"da", QString::fromUtf8("Presser æbler")}});
    most.summary = LocalizedText({{"da", "Lang tekst"}, {"en", "Long text"}, {"de", "Langer Text"}});
    most.icon = "icons/aeblemost.png";
    most.website = "https://quorel.example/most";
    most.onHold = false;
    most.releases.append(Release{"2.0-beta1", std::nullopt, "2025-03-01T08:00:00Z", std::nullopt, std::nullopt,
                                 "https://cdn.quorel.example/a/b c.zip", 9007199254740993LL, QString(64, u'F'),
                                 std::nullopt, true, std::nullopt, {}});
    most.releases.append(Release{"1.0", std::nullopt, std::nullopt, std::nullopt, QStringList{}, "downloads/x.dmg", 0,
                                 "00", std::nullopt, false, std::nullopt, {}});
    c.apps.append(most);

    CatalogApp held;
    held.id = "snart";
    held.name = "Kestu Snart";
    held.bundleID = "dk.quorelmedia.snart";
    held.tagline = LocalizedText();
    held.onHold = true;
    c.apps.append(held);
    return c;
}

TEST(Catalog, RoundTripKeepsEveryField)
{
    const Catalog original = fullCatalog();
    const auto decoded = Catalog::decode(original.encoded());
    ASSERT_TRUE(decoded.ok()) << decoded.error().text().toStdString();
    EXPECT_EQ(*decoded, original);
    EXPECT_EQ(decoded->apps[0].releases[0].size, 9007199254740993LL); // beyond a double's exact range
    EXPECT_EQ(qHash(decoded->apps[0], 3), qHash(original.apps[0], 3));
    EXPECT_EQ(qHash(decoded->publisher, 3), qHash(original.publisher, 3));
}

TEST(Catalog, WritesSortedIndentedWithoutNullsOrEscapedSlashes)
{
    Catalog c = fullCatalog();
    c.apps[0].summary.reset();
    const QByteArray json = c.encoded();
    EXPECT_TRUE(json.contains("\n    \"apps\": [")) << json.constData();
    EXPECT_TRUE(json.contains("\"file\": \"https://cdn.quorel.example/a/b c.zip\""));
    EXPECT_FALSE(json.contains("\\/"));
    EXPECT_FALSE(json.contains("null"));
    EXPECT_FALSE(json.contains("\"summary\"")) << "absent optionals are left out";
    // Members of every object in key order.
    EXPECT_LT(json.indexOf("\"apps\""), json.indexOf("\"format\""));
    EXPECT_LT(json.indexOf("\"format\""), json.indexOf("\"publisher\""));
    EXPECT_LT(json.indexOf("\"publisher\""), json.indexOf("\"updated\""));
    EXPECT_LT(json.indexOf("\"updated\""), json.indexOf("\"vezuzudi\""));
}

TEST(Catalog, PlainStringTextIsReadAsDanishAndWrittenAsObject)
{
    const QByteArray json = R"({"format":1,"publisher":{"name":"Q"},"apps":[
        {"id":"a","name":"A","bundleID":"b","tagline":"Kort","summary":null,"releases":[]}]})";
    const auto c = Catalog::decode(json);
    ASSERT_TRUE(c.ok()) << c.error().text().toStdString();
    EXPECT_EQ(c->apps[0].tagline.values, (QMap<QString, QString>{{"da", "Kort"}}));
    EXPECT_EQ(c->apps[0].tagline.text("en"), "Kort");
    EXPECT_FALSE(c->apps[0].summary.has_value());
    const QJsonObject written = QJsonDocument::fromJson(c->encoded()).object();
    EXPECT_EQ(written["apps"][0]["tagline"].toObject(), QJsonObject({{"da", "Kort"}}));
}

TEST(Catalog, AcceptsWhatIsNotValidated)
{
    const QByteArray json = R"({"format":-3,"publisher":{"name":"Q","extra":[1,2]},"apps":[
        {"id":"a","name":"A","bundleID":"b","tagline":{},"releases":[],"unknown":{"x":null}},
        {"id":"a","name":"A","bundleID":"b","tagline":{"de":"Hallo"},"releases":[
          {"version":"not a version","file":"x","size":1e3,"sha256":""}]}],"future":true})";
    const auto c = Catalog::decode(json);
    ASSERT_TRUE(c.ok()) << c.error().text().toStdString();
    EXPECT_EQ(c->format, -3);
    EXPECT_EQ(c->apps.size(), 2);
    EXPECT_EQ(c->apps[1].releases[0].size, 1000);
    EXPECT_FALSE(c->vezuzudi.has_value());
}

struct DecodeCase {
    const char *name;
    QByteArray json;
    CatalogError::Kind kind;
    QString detail; // for unreadable: the start of the description
};

class CatalogDecodeFailure : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(CatalogDecodeFailure, GivesTheError)
{
    const auto result = Catalog::decode(GetParam().json);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind(), GetParam().kind);
    if (GetParam().kind == CatalogError::Kind::unreadable) {
        EXPECT_TRUE(result.error().text().startsWith(GetParam().detail)) << result.error().text().toStdString();
    }
}

const QByteArray app = R"({"id":"a","name":"A","bundleID":"b","tagline":"t","releases":[]})";
const QByteArray release = R"({"version":"1","file":"f","sha256":"s","size":1})";

QByteArray withApps(const QByteArray &apps)
{
    return R"({"format":1,"publisher":{"name":"Q"},"apps":[)" + apps + "]}";
}

QByteArray withRelease(const QByteArray &releaseJson)
{
    return withApps(app + "," + app + R"(,{"id":"a","name":"A","bundleID":"b","tagline":"t","releases":[)"
                    + releaseJson + "]}");
}

INSTANTIATE_TEST_SUITE_P(
    Table, CatalogDecodeFailure,
    ::testing::Values(
        DecodeCase{"format2", R"({"format":2,"publisher":{"name":"Q"},"apps":[]})", CatalogError::Kind::newerFormat, ""},
        DecodeCase{"formatMissing", R"({"publisher":{"name":"Q"},"apps":[]})", CatalogError::Kind::unreadable,
                   "format: missing"},
        DecodeCase{"formatString", R"({"format":"1","publisher":{"name":"Q"},"apps":[]})",
                   CatalogError::Kind::unreadable, "format: expected an integer"},
        DecodeCase{"formatFraction", R"({"format":1.5,"publisher":{"name":"Q"},"apps":[]})",
                   CatalogError::Kind::unreadable, "format: expected an integer"},
        DecodeCase{"formatNull", R"({"format":null,"publisher":{"name":"Q"},"apps":[]})",
                   CatalogError::Kind::unreadable, "format: expected an integer"},
        DecodeCase{"publisherNameMissing", R"({"format":1,"publisher":{},"apps":[]})", CatalogError::Kind::unreadable,
                   "publisher.name: missing"},
        DecodeCase{"appsNotArray", R"({"format":1,"publisher":{"name":"Q"},"apps":{}})",
                   CatalogError::Kind::unreadable, "apps: expected an array"},
        DecodeCase{"appNotObject", withApps("1"), CatalogError::Kind::unreadable, "apps[0]: expected an object"},
        DecodeCase{"sizeString", withRelease(R"({"version":"1","file":"f","sha256":"s","size":"12"})"),
                   CatalogError::Kind::unreadable, "apps[2].releases[0].size: expected an integer"},
        DecodeCase{"sizeTooLarge", withRelease(R"({"version":"1","file":"f","sha256":"s","size":1e30})"),
                   CatalogError::Kind::unreadable, "apps[2].releases[0].size: expected an integer"},
        DecodeCase{"rawControlCharacterInAString",
                   withApps(QByteArray(R"({"id":"a","name":"A)") + '\x01' + R"(","bundleID":"b","tagline":"t","releases":[]})"),
                   CatalogError::Kind::unreadable, ""},
        DecodeCase{"rawLineBreakInAString",
                   withApps(QByteArray(R"({"id":"a","name":"A","bundleID":"b","tagline":"line)") + '\n' + R"(break","releases":[]})"),
                   CatalogError::Kind::unreadable, ""},
        DecodeCase{"fileMissing", withRelease(R"({"version":"1","sha256":"s","size":1})"),
                   CatalogError::Kind::unreadable, "apps[2].releases[0].file: missing"},
        DecodeCase{"taglineNumber", withApps(R"({"id":"a","name":"A","bundleID":"b","tagline":3,"releases":[]})"),
                   CatalogError::Kind::unreadable, "apps[0].tagline: expected a string or an object of texts"},
        DecodeCase{"taglineNull", withApps(R"({"id":"a","name":"A","bundleID":"b","tagline":null,"releases":[]})"),
                   CatalogError::Kind::unreadable, "apps[0].tagline: expected a string or an object of texts"},
        DecodeCase{"notesMemberNotText", withRelease(release.chopped(1) + R"(,"notes":{"da":1}})"),
                   CatalogError::Kind::unreadable, "apps[2].releases[0].notes.da: expected a string"},
        DecodeCase{"onHoldString",
                   withApps(R"({"id":"a","name":"A","bundleID":"b","tagline":"t","onHold":"yes","releases":[]})"),
                   CatalogError::Kind::unreadable, "apps[0].onHold: expected a boolean"},
        DecodeCase{"architecturesMixed", withRelease(release.chopped(1) + R"(,"architectures":["arm64",2]})"),
                   CatalogError::Kind::unreadable, "apps[2].releases[0].architectures[1]: expected a string"},
        DecodeCase{"vezuzudiBroken", R"({"format":1,"publisher":{"name":"Q"},"apps":[],"vezuzudi":{"id":"x"}})",
                   CatalogError::Kind::unreadable, "vezuzudi.name: missing"},
        DecodeCase{"topLevelArray", "[]", CatalogError::Kind::unreadable, "expected an object"},
        DecodeCase{"html", "<html>Not found</html>", CatalogError::Kind::unreadable, ""},
        DecodeCase{"empty", "", CatalogError::Kind::unreadable, ""},
        DecodeCase{"truncated", R"({"format":1,"publisher":{"na)", CatalogError::Kind::unreadable, ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Catalog, NewerFormatOnlyAfterTheShapeIsRead)
{
    // The format is judged on a document that reads; a broken one is unreadable.
    const auto result = Catalog::decode(R"({"format":2,"apps":[]})");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind(), CatalogError::Kind::unreadable);
    EXPECT_EQ(Catalog::decode(R"({"format":0,"publisher":{"name":"Q"},"apps":[]})").ok(), true);
}

TEST(Catalog, DeeplyNestedInputIsAnErrorNotACrash)
{
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    const auto result = Catalog::decode(deep);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind(), CatalogError::Kind::unreadable);
}

struct ReadCase {
    const char *name;
    QByteArray json;
    QString firstAppName; // what the first app's name reads as
    qint64 format;
};

class CatalogDecodeReads : public ::testing::TestWithParam<ReadCase> {};

TEST_P(CatalogDecodeReads, AsQtsReaderDid)
{
    const auto c = Catalog::decode(GetParam().json);
    ASSERT_TRUE(c.ok()) << c.error().text().toStdString();
    EXPECT_EQ(c->format, GetParam().format);
    ASSERT_EQ(c->apps.size(), 1);
    EXPECT_EQ(c->apps[0].name, GetParam().firstAppName);
}

QByteArray withName(const QByteArray &name, const QByteArray &extra = {})
{
    return R"({"format":1,"publisher":{"name":"Q"},"apps":[{"id":"a","name":)" + name
           + R"(,"bundleID":"b","tagline":"t","releases":[]}])" + extra + "}";
}

INSTANTIATE_TEST_SUITE_P(
    Table, CatalogDecodeReads,
    ::testing::Values(
        ReadCase{"escapes", withName(R"("A\"\\\/\n\u00c6\ud83d\ude00")"), QString::fromUtf8("A\"\\/\nÆ😀"), 1},
        ReadCase{"utf8", withName(QString::fromUtf8(R"("Kestu Æblemost")").toUtf8()),
                 QString::fromUtf8("Kestu Æblemost"), 1},
        ReadCase{"byteOrderMark", "\xEF\xBB\xBF" + withName(R"("A")"), "A", 1},
        ReadCase{"escapedKey", withName(R"("A")").replace(R"("name":)", R"("n\u0061me":)"), "A", 1},
        ReadCase{"lastDuplicateWins", withName(R"("A","name":"B")"), "B", 1},
        ReadCase{"formatWithExponent", withName(R"("A")").replace(R"("format":1)", R"("format":1e0)"), "A", 1},
        ReadCase{"unknownMembersOfEveryKind",
                 withName(R"("A")", R"(,"x":{"big":123456789012345678901234567890,"n":-1.5e-3,"l":[true,false,null,"\t"],"o":{}})"),
                 "A", 1},
        ReadCase{"blanksAround", " \n\t" + withName(R"("A")") + "\r\n ", "A", 1}),
    [](const auto &info) { return std::string(info.param.name); });

class CatalogDecodeRejects : public ::testing::TestWithParam<std::pair<const char *, QByteArray>> {};

TEST_P(CatalogDecodeRejects, AsUnreadable)
{
    const auto result = Catalog::decode(GetParam().second);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind(), CatalogError::Kind::unreadable);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CatalogDecodeRejects,
    ::testing::Values(std::pair{"trailingContent", withName(R"("A")") + " {}"},
                      std::pair{"badNumberInUnknownMember", withName(R"("A")", R"(,"x":[01])")},
                      std::pair{"badLiteralInUnknownMember", withName(R"("A")", R"(,"x":{"y":tru})")},
                      std::pair{"badEscapeInUnknownMember", withName(R"("A")", R"(,"x":"\q")")},
                      std::pair{"deepUnknownMember", withName(R"("A")", ",\"x\":" + QByteArray(5000, '[')
                                                                          + QByteArray(5000, ']'))},
                      std::pair{"invalidUtf8", withName("\"A\xff\"")},
                      std::pair{"missingComma", withName(R"("A" "B")")},
                      std::pair{"unclosedObject", withName(R"("A")").chopped(1)}),
    [](const auto &info) { return std::string(info.param.first); });

TEST(Catalog, AppsGoToTheSinkInOrder)
{
    const QByteArray json = fullCatalog().encoded();
    QStringList seen;
    const auto c = Catalog::decode(json, [&](CatalogApp &&app) { seen.append(app.id); });
    ASSERT_TRUE(c.ok());
    EXPECT_EQ(seen, (QStringList{"aeblemost", "snart"}));
    EXPECT_TRUE(c->apps.isEmpty());
    EXPECT_EQ(c->vezuzudi->id, "kestulauncher") << "the launcher's own entry is never an app";

    // Bytes followed by room to read ahead decode alike without a copy.
    QByteArray padded = json;
    padded.reserve(json.size() + Catalog::padding);
    EXPECT_EQ(Catalog::decodePadded(padded).value(), fullCatalog());
}

struct MessageCase {
    CatalogError error;
    QString message;
};

class CatalogErrorMessage : public ::testing::TestWithParam<MessageCase> {};

TEST_P(CatalogErrorMessage, IsTheDanishText)
{
    EXPECT_EQ(GetParam().error.message(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CatalogErrorMessage,
    ::testing::Values(
        MessageCase{CatalogError::unreadable("x: missing"), QString::fromUtf8("Listen over apps kunne ikke læses.")},
        MessageCase{CatalogError::newerFormat(7),
                    QString::fromUtf8("Listen er lavet til en nyere Kestu Vezuzudi. Opdater Kestu Vezuzudi først.")},
        MessageCase{CatalogError::badAddress("ftp://x/%1 y"), "Adressen i listen kan ikke bruges: ftp://x/%1 y"},
        MessageCase{CatalogError::server(404), "Serveren svarede med fejl 404."}));

struct TextCase {
    QMap<QString, QString> values;
    QString language;
    QString expected;
};

class LocalizedTextChoice : public ::testing::TestWithParam<TextCase> {};

TEST_P(LocalizedTextChoice, PicksTheFirstThatExists)
{
    EXPECT_EQ(LocalizedText(GetParam().values).text(GetParam().language), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, LocalizedTextChoice,
                         ::testing::Values(TextCase{{{"da", "hej"}, {"en", "hi"}}, "en", "hi"},
                                           TextCase{{{"da", "hej"}, {"en", "hi"}}, "da", "hej"},
                                           TextCase{{{"da", "hej"}, {"en", "hi"}}, "fr", "hi"},
                                           TextCase{{{"da", "hej"}}, "en", "hej"},
                                           TextCase{{{"de", "hallo"}}, "da", "hallo"},
                                           TextCase{{{"de", "hallo"}}, "en", "hallo"},
                                           TextCase{{}, "da", ""}));

} // namespace
