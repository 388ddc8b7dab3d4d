#include "platform/PropertyList.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

using namespace kestu;

namespace {

const QVariantMap sample{
    {"CFBundleIdentifier", "dk.quorelmedia.aeblemost"},
    {"CFBundleName", QString::fromUtf8("Kestu Æblemost")},
    {"Count", qint64(-3)},
    {"Big", qint64(1) << 40},
    {"Ratio", 0.5},
    {"Flag", true},
    {"Data", QByteArray("\x00\x01\xff", 3)},
    {"When", QDateTime(QDate(2025, 3, 1), QTime(10, 15), Qt::UTC)},
    {"List", QVariantList{"a", qint64(1), QVariantMap{{"k", "v"}}}},
};

TEST(PropertyList, XmlAndBinaryRoundTrip)
{
    for (const QByteArray &bytes : {PropertyList::toXml(sample), PropertyList::toBinary(sample)}) {
        const auto parsed = PropertyList::parse(bytes);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->toMap(), sample);
    }
    EXPECT_TRUE(PropertyList::toXml(sample).startsWith("<?xml"));
    EXPECT_TRUE(PropertyList::toBinary(sample).startsWith("bplist00"));
}

TEST(PropertyList, RejectsWhatIsNoPropertyList)
{
    for (const QByteArray &bytes : {QByteArray(), QByteArray("hello"), QByteArray("<plist><dict><key>a</key>"),
                                    QByteArray("bplist00garbage"), QByteArray(R"({"json": true})")}) {
        EXPECT_FALSE(PropertyList::parse(bytes).has_value()) << bytes.constData();
    }
}

TEST(PropertyList, ReadsDictionaryFilesOnly)
{
    QTemporaryDir dir;
    const QString dict = dir.filePath("Info.plist"), array = dir.filePath("array.plist");
    QFile f(dict);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(PropertyList::toBinary(sample));
    f.close();
    QFile g(array);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write(PropertyList::toXml(QVariantList{"x"}));
    g.close();
    EXPECT_EQ(PropertyList::readDictionary(dict).value_or(QVariantMap()).value("CFBundleIdentifier"),
              "dk.quorelmedia.aeblemost");
    EXPECT_FALSE(PropertyList::readDictionary(array).has_value());
    EXPECT_FALSE(PropertyList::readDictionary(dir.filePath("missing.plist")).has_value());
}

} // namespace
