// The record of catalog serials is state: a record that earlier versions kept in the
// cache folder is taken over once, and clearing the cache leaves the protection against
// a replayed older list in place.
#include "AppModelFixture.h"
#include "seal/BundleSeal.h"
#include "model/SerialRecord.h"

using namespace kestu;
using namespace kestu::test;

namespace kestu::test {
namespace {

class SerialRecordTest : public AppModelTest {
protected:
    void SetUp() override
    {
        AppModelTest::SetUp();
        site.addApp("foto", "Foto", {{.version = "1.0"}});
        const QString root = site.folder();
        https.on("/kestu/katalog.json.sig", [root](const httplib::Request &, httplib::Response &response) {
            QFile file(root + "/katalog.json.sig");
            if (!file.open(QIODevice::ReadOnly)) {
                response.status = 404;
                return;
            }
            const QByteArray bytes = file.readAll();
            response.set_content(bytes.constData(), size_t(bytes.size()), "application/octet-stream");
        });
        publish(5);
        site.serveFrom(https);
        https.start();
    }

    // The catalog under `serial`, signed by the publisher as the apps are.
    void publish(qint64 serial)
    {
        site.catalog().serial = serial;
        site.catalog().expires = QDateTime::currentDateTimeUtc().addDays(30).toString(Qt::ISODate);
        site.write();
        QFile document(site.folder() + "/katalog.json");
        ASSERT_TRUE(document.open(QIODevice::ReadOnly));
        const auto signature = BundleSeal::signDetached(document.readAll(), TestPki::shared().developer());
        ASSERT_TRUE(signature.ok());
        QFile file(site.folder() + "/katalog.json.sig");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(*signature);
    }

    QString cacheFolder() const { return scratch.filePath("cache/dk.quorelmedia.kestulauncher"); }
    QString former() const { return cacheFolder() + "/katalog-serienumre"; }
    QString record() const { return scratch.filePath("state/dk.quorelmedia.kestulauncher/katalog-serienumre"); }
    QByteArray line(qint64 serial) const { return QByteArray::number(serial) + '\t' + site.address(https).toEncoded() + '\n'; }

    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }
    static void write(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    bool refusedAsOlder() const { return model->problemText().contains(u"ældre"); }
};

TEST_F(SerialRecordTest, TheCachesRecordIsTakenOverAndOutlivesAClearedCache)
{
    write(former(), line(9));
    makeModel(site.address(https));
    EXPECT_EQ(read(record()), line(9)) << "taken over at the start";
    EXPECT_FALSE(QFile::exists(former())) << "and gone from the cache";
    EXPECT_EQ(QFileInfo(record()).path(), scratch.filePath("state/dk.quorelmedia.kestulauncher"));
    EXPECT_EQ(QFileInfo(QFileInfo(record()).path()).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions()) << "the state folder is the user's alone";

    check();
    EXPECT_TRUE(refusedAsOlder()) << model->problemText().toStdString();

    // The user clears the caches: the older list is still refused.
    model.reset();
    ASSERT_TRUE(QDir(scratch.filePath("cache")).removeRecursively());
    makeModel(site.address(https));
    check();
    EXPECT_TRUE(refusedAsOlder()) << model->problemText().toStdString();
    EXPECT_FALSE(model->hasCatalog());

    publish(10);
    check();
    EXPECT_EQ(model->problemText(), QString());
    EXPECT_TRUE(model->hasCatalog());
    EXPECT_EQ(read(record()), line(10));
    EXPECT_FALSE(QFile::exists(former()));
}

// Once the state folder holds a record, an older one in the cache (left by an earlier
// version run since) does not replace it.
TEST_F(SerialRecordTest, ARecordInTheStateFolderIsNeverReplaced)
{
    write(record(), line(9));
    write(former(), line(3));
    makeModel(site.address(https));
    EXPECT_EQ(read(record()), line(9));
    check();
    EXPECT_TRUE(refusedAsOlder()) << model->problemText().toStdString();
}

// A run over other folders writes nothing of the user's: it reads the cache's record
// where it lies, and leaves it there.
TEST_F(SerialRecordTest, ARunOverOtherFoldersReadsTheFormerRecordAndMovesNothing)
{
    write(former(), line(9));
    QDir().mkpath(scratch.filePath("Other"));
    model = std::make_unique<AppModel>(*settings, site.address(https), QStringList{scratch.filePath("Other")}, false);
    model->setClock([this] { return now; });
    model->setOwnBundle(std::nullopt);
    check();
    EXPECT_TRUE(refusedAsOlder()) << model->problemText().toStdString();
    EXPECT_EQ(read(former()), line(9));
    EXPECT_FALSE(QFileInfo::exists(record()));
}

// What lies at the former place and is not a plain file is neither read nor moved.
TEST_F(SerialRecordTest, ALinkInTheCacheIsNotTakenOver)
{
    const QString elsewhere = scratch.filePath("elsewhere");
    write(elsewhere, line(9));
    QDir().mkpath(cacheFolder());
    ASSERT_TRUE(QFile::link(elsewhere, former()));
    SerialRecord::takeOver(former(), record());
    EXPECT_FALSE(QFileInfo::exists(record()));
    EXPECT_TRUE(QFileInfo(former()).isSymLink());
    EXPECT_EQ(read(elsewhere), line(9));
}

TEST(SerialRecordPath, FollowsTheStateHomeElseTheHomeFolder)
{
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", "/srv/state");
    EXPECT_EQ(SerialRecord::path("dk.x"), "/srv/state/dk.x/katalog-serienumre");
    qputenv("XDG_STATE_HOME", "relative/state"); // not absolute: ignored, as the standard says
    EXPECT_EQ(SerialRecord::path("dk.x"), QDir::homePath() + "/.local/state/dk.x/katalog-serienumre");
    qunsetenv("XDG_STATE_HOME");
    EXPECT_EQ(SerialRecord::stateFolder(), QDir::homePath() + "/.local/state");
    qputenv("XDG_STATE_HOME", saved);
}

} // namespace
} // namespace kestu::test
