// Checks of an unchanged catalog against a real nginx serving a real publication (the
// publisher's switch of the pair, its gzip copy sent by gzip_static): what each check
// costs the server, and that "not modified" never pairs a catalog with a signature the
// launcher did not check together.
#include "catalog/CatalogStore.h"
#include "seal/BundleSeal.h"
#include "seal/CatalogSignature.h"
#include "platform/ErrorMessage.h"
#include "publish/CatalogSwitch.h"
#include "support/Eventually.h"
#include "support/HttpsSuite.h"
#include "support/Nginx.h"
#include "support/TestPki.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace kestu;
using namespace kestu::test;
using namespace std::chrono_literals;

namespace {

struct Pair {
    QByteArray catalog;
    std::optional<QByteArray> signature;
};

// A catalog that compresses well, as a real one of many apps does.
Pair pairOf(std::optional<qint64> serial, const SigningIdentity *signer,
            const QDateTime &expires = QDateTime::currentDateTimeUtc().addDays(30))
{
    Catalog catalog;
    catalog.publisher.name = QString("Quorel Media ").repeated(2000).trimmed();
    catalog.serial = serial;
    catalog.expires = expires.toString(Qt::ISODate);
    Pair pair{catalog.encoded(), std::nullopt};
    if (signer) {
        const auto signature = BundleSeal::signDetached(pair.catalog, *signer);
        EXPECT_TRUE(signature.ok());
        pair.signature = signature.ok() ? signature.value() : QByteArray();
    }
    return pair;
}

class CatalogConditionalTest : public HttpsSuite {
protected:
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(site)); }

    void publish(const Pair &pair) { ASSERT_TRUE(CatalogSwitch::publish(site, pair.catalog, pair.signature).ok()); }
    Pair signedPair(qint64 serial) const { return pairOf(serial, &developer); }

    Result<Catalog, CatalogStore::FetchError> fetch()
    {
        CatalogStore store(QUrl(nginx.address()), cache);
        CatalogSignature::guard(store, pki.policy(), record);
        return store.fetch();
    }
    QByteArray cached() const
    {
        QFile file(cache);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }
    // The statuses of the next `count` answers ("katalog.json" and "katalog.json.sig"
    // by turn), and the bytes they cost. nginx logs an answer once it is sent, which may
    // be a moment after the client has it.
    QStringList answersSince(qsizetype count = 2)
    {
        QList<Nginx::Answer> all;
        eventually([&] { return (all = nginx.answers()).size() >= m_seen + count; }, 5s);
        QStringList said;
        for (qsizetype i = m_seen; i < all.size(); ++i)
            said << QString::number(all[i].status);
        m_lastBytes = 0;
        for (qsizetype i = m_seen; i < all.size(); ++i)
            m_lastBytes += all[i].bytesSent;
        m_seen = all.size();
        return said;
    }

    const TestPki &pki = TestPki::shared();
    const SigningIdentity developer = pki.developer();
    const ScopedAnchors trust{pki.anchors()};
    QTemporaryDir scratch;
    const QString site = scratch.filePath("site");
    const QString cache = scratch.filePath("cache/katalog.json");
    const QString record = scratch.filePath("cache/katalog-serienumre");
    Nginx nginx{site, *authority};
    qint64 m_lastBytes = 0;

private:
    qsizetype m_seen = 0;
};

TEST_F(CatalogConditionalTest, AnUnchangedSignedPairCostsTwoEmptyAnswersAndAChangeComesCompressed)
{
    const Pair first = signedPair(1);
    publish(first);
    auto fetched = fetch();
    ASSERT_TRUE(fetched.ok()) << messageOf(fetched.error()).toStdString();
    EXPECT_EQ(answersSince(), (QStringList{"200", "200"}));
    EXPECT_LT(m_lastBytes, first.catalog.size() / 4) << "the catalog came as its gzip copy";
    EXPECT_EQ(cached(), first.catalog);

    for (int round = 0; round < 2; ++round) {
        fetched = fetch();
        ASSERT_TRUE(fetched.ok()) << messageOf(fetched.error()).toStdString();
        EXPECT_EQ(fetched->serial, 1);
        EXPECT_EQ(answersSince(), (QStringList{"304", "304"}));
        EXPECT_LT(m_lastBytes, 1000);
    }

    const Pair second = signedPair(2);
    publish(second);
    fetched = fetch();
    ASSERT_TRUE(fetched.ok()) << messageOf(fetched.error()).toStdString();
    EXPECT_EQ(fetched->serial, 2);
    EXPECT_EQ(answersSince(), (QStringList{"200", "200"})) << "a new catalog brings the signature the server has now";
    EXPECT_EQ(cached(), second.catalog);
    ASSERT_TRUE(fetch().ok());
    EXPECT_EQ(answersSince(), (QStringList{"304", "304"}));
}

TEST_F(CatalogConditionalTest, ASignatureChangedUnderAnUnchangedCatalogIsJudgedAgainstIt)
{
    publish(signedPair(1));
    ASSERT_TRUE(fetch().ok());
    answersSince();
    const QByteArray good = cached();
    const QString validator = CatalogValidator::fileFor(cache);
    const auto kept = CatalogValidator::read(validator);
    ASSERT_TRUE(kept);

    // A mirror that swaps in a signature over another list of the same publisher.
    const QString signature = site + "/.katalog/aktuel/katalog.json.sig";
    const QByteArray genuine = [&] {
        QFile file(signature);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // nginx's ETag is the file's time in seconds and its size: each new file gets a
    // time of its own, whatever second the test runs in.
    int later = 0;
    const auto replaceSignature = [&](const QByteArray &bytes) {
        QFile::remove(signature);
        QFile file(signature);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.flush();
        file.setFileTime(QDateTime::currentDateTime().addSecs(10 * ++later), QFileDevice::FileModificationTime);
    };
    replaceSignature(*signedPair(5).signature);
    const auto refused = fetch();
    ASSERT_FALSE(refused.ok());
    ASSERT_TRUE(std::holds_alternative<CatalogError>(refused.error()));
    EXPECT_EQ(std::get<CatalogError>(refused.error()).kind(), CatalogError::Kind::badSignature);
    EXPECT_EQ(answersSince(4), (QStringList{"304", "200", "304", "200"})) << "fetched once more, then refused";
    EXPECT_EQ(cached(), good);
    EXPECT_EQ(CatalogValidator::read(validator), kept) << "a refused check keeps nothing of what it saw";

    // The genuine signature again, as a new file: checked anew and then asked for by its own validator.
    replaceSignature(genuine);
    ASSERT_TRUE(fetch().ok());
    EXPECT_EQ(answersSince(), (QStringList{"304", "200"}));
    ASSERT_TRUE(fetch().ok());
    EXPECT_EQ(answersSince(), (QStringList{"304", "304"}));
}

TEST_F(CatalogConditionalTest, AnOlderPairAfterANewerOneIsRefusedAndTheNewerStays)
{
    const Pair first = signedPair(1);
    publish(first);
    ASSERT_TRUE(fetch().ok());
    publish(signedPair(2));
    ASSERT_TRUE(fetch().ok());
    const QByteArray newer = cached();
    publish(first); // a replay: the older pair, as a new publication with new validators
    const auto refused = fetch();
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(std::get<CatalogError>(refused.error()), CatalogError::olderList(1));
    EXPECT_EQ(cached(), newer);
}

TEST_F(CatalogConditionalTest, ANeverSignedCatalogIsNotModifiedWhileItsSignatureStaysAbsent)
{
    publish(pairOf(std::nullopt, nullptr));
    ASSERT_TRUE(fetch().ok());
    EXPECT_EQ(answersSince(), (QStringList{"200", "404"}));
    ASSERT_TRUE(fetch().ok());
    EXPECT_EQ(answersSince(), (QStringList{"304", "404"}));
}

// "Not modified" says the bytes are the ones checked before, not that they still hold:
// the cached list's expiry and serial are judged again at every check.
TEST_F(CatalogConditionalTest, AListThatExpiresWhileTheServerSaysNotModifiedIsExpired)
{
    const QDateTime expires = QDateTime::currentDateTimeUtc().addSecs(4);
    publish(pairOf(1, &developer, expires));
    const auto first = fetch();
    ASSERT_TRUE(first.ok()) << messageOf(first.error()).toStdString();
    answersSince();
    const QByteArray good = cached();
    eventually([&] { return QDateTime::currentDateTimeUtc() > expires.addSecs(1); }, 30s);

    const auto refused = fetch();
    EXPECT_EQ(answersSince(), (QStringList{"304", "304"}));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(messageOf(refused.error()), "Listen er udløbet.");
    EXPECT_EQ(cached(), good);
}

TEST_F(CatalogConditionalTest, ARecordedSerialAboveTheCachedListMakesItAnOlderList)
{
    publish(signedPair(5));
    ASSERT_TRUE(fetch().ok());
    answersSince();
    const QByteArray good = cached();
    // A newer list was accepted from this address since (by another copy of the cache).
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("9\t" + QUrl(nginx.address()).toEncoded() + "\n");
    file.close();

    const auto refused = fetch();
    EXPECT_EQ(answersSince(), (QStringList{"304", "304"}));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(std::get<CatalogError>(refused.error()), CatalogError::olderList(5));
    EXPECT_EQ(cached(), good);
}

} // namespace
