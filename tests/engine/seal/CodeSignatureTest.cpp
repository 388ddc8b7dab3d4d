// Checking app bundles' seals: real bundles on disk, sealed with real keys of a PKI made
// at run time, then changed the ways a download or an attacker could change them.
#include "Pki.h"
#include "seal/BundleSeal.h"
#include "seal/CodeSignature.h"
#include "platform/PropertyList.h"
#include "support/TestBundle.h"
#include "support/TestPki.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include <sys/stat.h>

using namespace kestu;
using namespace kestu::test;

namespace {

// The team that every TrustPolicy in these cases names, also written into the extra leaves'
// subjects; QuoteInTeam and UnknownClause use edited forms of it.
const QString team = QStringLiteral("Q7XK2M9D4R");

// A second PKI for the same team, with a root nobody trusts.
const TestPki &foreignPki()
{
    // Made on the first call and kept for the rest of the run, so only cases that need an
    // untrusted root pay for building one.
    static const TestPki pki(team);
    return pki;
}

// Leaves of the shared PKI that `kestusign pki` does not make.
SigningIdentity extraIdentity(const QString &name, const Pki::CertificateShape &shape)
{
    const TestPki &pki = TestPki::shared();
    // Issued under the shared PKI's intermediate only while its .pem is not in the folder yet, so
    // later cases and later calls reuse the same leaf.
    if (!QFile::exists(pki.folder() + QLatin1Char('/') + name + QStringLiteral(".pem"))) {
        const auto made = Pki::issue(pki.folder(), name, shape, QStringLiteral("intermediate"));
        EXPECT_TRUE(made.ok()) << made.error().message().toStdString();
    }
    return pki.identity(name, QStringLiteral("intermediate"));
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Truncates, so a rewrite of the same length keeps the size and differs only in content.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    // Returns empty bytes when the file cannot be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void appendBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append)) << path.toStdString();
    file.write(bytes);
}

void relink(const QString &path, const QString &target)
{
    // Removed first because QFile::link does not replace an existing file or link.
    QFile::remove(path);
    ASSERT_TRUE(QFile::link(target, path)) << path.toStdString();
}

// Seals the bundle with a resource list edited by `edit`, then notarises it: a seal that
// is sound as a signature but lists what the sealer would refuse.
void sealEdited(TestBundle &bundle, const std::function<void(QVariantMap &files, QVariantMap &list)> &edit)
{
    // The list describes the bundle as it is before `edit` runs. Any change `edit` makes on disk
    // reaches the seal only through what it writes into the list.
    auto list = BundleSeal::describe(bundle.path());
    ASSERT_TRUE(list.ok()) << list.error().message().toStdString();
    QVariantMap files = list->value(QStringLiteral("files")).toMap();
    edit(files, *list);
    list->insert(QStringLiteral("files"), files);
    // writeSeal signs the list as given, so the bundle carries a sound signature over entries the
    // sealer would refuse if it built the list itself.
    const auto sealed = BundleSeal::writeSeal(bundle.path(), *list, TestPki::shared().developer());
    ASSERT_TRUE(sealed.ok()) << sealed.error().message().toStdString();
    bundle.notarize(TestPki::shared().notary());
}

// A sealed link whose target the sealer would refuse.
void sealLink(TestBundle &bundle, const QString &path, const QString &target)
{
    // The link is made on disk and entered in the list as a sealed symlink with the same target.
    // Files and seal then agree, so only where the target leads can fail the check.
    sealEdited(bundle, [&](QVariantMap &files, QVariantMap &) {
        relink(bundle.file(path), target);
        files.insert(path, QVariantMap{{QStringLiteral("symlink"), target}});
    });
}

struct Scene {
    TestBundle &bundle;
    const TestPki &pki;
    QString scratch;
    // Starts as the shared PKI's anchors; a case may point it at another file before Verify builds
    // the policy.
    QString anchors; // the anchor file the check trusts
};

struct Case {
    const char *name;
    std::function<void(Scene &)> prepare;
    std::optional<InstallError> expected; // nothing: the bundle passes
    // Any anchors in this policy are replaced by the Scene's before verifying.
    TrustPolicy policy = TrustPolicy::kestu();
};

// Lets gtest print a case by its name.
std::ostream &operator<<(std::ostream &out, const Case &c)
{
    return out << c.name;
}

InstallError damaged(const char *detail)
{
    return InstallError::damaged(QString::fromUtf8(detail));
}

// Each case prepares a bundle and names the one error the check must give, or none for a pass.
// `policy` is the default unless a case gives its own.
const Case cases[] = {
    // Passing bundles.
    {"DeveloperIdAndNotarised", [](Scene &s) { s.bundle.release(s.pki); }, {}},
    {"WithoutLink",
     [](Scene &s) {
         QFile::remove(s.bundle.file(TestBundle::link));
         s.bundle.release(s.pki);
     },
     {}},
    {"LinkToFolderInside",
     [](Scene &s) {
         // A link to a folder inside the bundle, relative to the folder the link sits in.
         relink(s.bundle.file(QStringLiteral("Contents/Current")), QStringLiteral("Resources"));
         s.bundle.release(s.pki);
     },
     {}},
    {"LargeFile",
     [](Scene &s) {
         // Just over 3 MiB, with a size that is not a multiple of 1024.
         s.bundle.write(QStringLiteral("Contents/Resources/big.bin"), QByteArray(3 * 1024 * 1024 + 17, 'k'));
         s.bundle.release(s.pki);
     },
     {}},
    {"ExtraFileBesideTheSeal",
     [](Scene &s) {
         s.bundle.release(s.pki);
         // Written after release, yet the check passes, so a file beside the seal files is not
         // among those judged.
         s.bundle.write(QStringLiteral("Contents/_CodeSignature/Notes"), "not sealed, not checked");
     },
     {}},
    {"DevelopmentCertificateWithoutNotarisationPolicy", [](Scene &s) { s.bundle.sign(s.pki.development()); }, {},
     TrustPolicy(team, false)},
    {"NotNotarisedWithoutNotarisationPolicy", [](Scene &s) { s.bundle.sign(s.pki.developer()); }, {},
     TrustPolicy(team, false)},
    {"ExpiredCertificates",
     [](Scene &s) {
         // A leaf issued with the shape's last flag set, which the case's name calls expired; once
         // notarised, the bundle still passes.
         s.bundle.sign(extraIdentity(QStringLiteral("expired"),
                                     {QStringLiteral("Developer ID Application: Expired (Q7XK2M9D4R)"), team, false,
                                      {{Pki::applicationMarker}}, true}));
         s.bundle.notarize(s.pki.notary());
     },
     {}},

    // The requirement does not compile.
    {"QuoteInTeam", [](Scene &s) { s.bundle.release(s.pki); }, InstallError::notSigned(),
     TrustPolicy(QStringLiteral("Q7XK\"2M9D4R"), true)},
    {"UnknownClause", [](Scene &s) { s.bundle.release(s.pki); }, InstallError::notSigned(),
     TrustPolicy(QStringLiteral("Q7XK2M9D4R\" and certificate leaf[subject.CN] = \"x"), false)},

    // The seal is missing, broken or does not match the files.
    {"NoSeal", [](Scene &) {}, damaged("code object is not signed at all")},
    {"NoSignature",
     [](Scene &s) {
         s.bundle.release(s.pki);
         // With the signature file gone, the bundle reads as not signed at all, the same as one
         // never sealed.
         QFile::remove(s.bundle.file(BundleSeal::signatureFile));
     },
     damaged("code object is not signed at all")},
    {"SealFolderIsALink",
     [](Scene &s) {
         s.bundle.release(s.pki);
         const QString outside = s.scratch + QStringLiteral("/seal");
         // The seal folder moves out of the bundle and a link pointing to it takes its place; a
         // seal reached through a link is not read, so the bundle reads as unsigned.
         ASSERT_TRUE(QDir().rename(s.bundle.file(BundleSeal::folder), outside));
         ASSERT_TRUE(QFile::link(outside, s.bundle.file(BundleSeal::folder)));
     },
     damaged("code object is not signed at all")},
    {"ModifiedFile",
     [](Scene &s) {
         s.bundle.release(s.pki);
         // One byte appended, so the size changes as well as the content.
         appendBytes(s.bundle.file(TestBundle::resource), "!");
     },
     damaged("file modified: Contents/Resources/readme.txt")},
    {"ModifiedLastByteOfLargeFile",
     [](Scene &s) {
         QByteArray bytes(3 * 1024 * 1024 + 17, 'k');
         s.bundle.write(QStringLiteral("Contents/Resources/big.bin"), bytes);
         s.bundle.release(s.pki);
         // Same size with the last byte changed, so the file can only be caught by its content.
         bytes[bytes.size() - 1] = 'K';
         writeBytes(s.bundle.file(QStringLiteral("Contents/Resources/big.bin")), bytes);
     },
     damaged("file modified: Contents/Resources/big.bin")},
    {"ModifiedExecutable",
     [](Scene &s) {
         s.bundle.release(s.pki);
         appendBytes(s.bundle.file(s.bundle.executable()), "rm -rf ~\n");
     },
     damaged("file modified: Contents/MacOS/Foo")},
    {"AddedFile",
     [](Scene &s) {
         s.bundle.release(s.pki);
         s.bundle.write(QStringLiteral("Contents/Resources/extra.txt"), "extra");
     },
     damaged("file added: Contents/Resources/extra.txt")},
    {"AddedFileOutsideContents",
     [](Scene &s) {
         s.bundle.release(s.pki);
         // At the bundle's top level, outside Contents, an added file is still reported.
         s.bundle.write(QStringLiteral("README"), "extra");
     },
     damaged("file added: README")},
    {"AddedLink",
     [](Scene &s) {
         s.bundle.release(s.pki);
         // A new link is reported as an added file.
         relink(s.bundle.file(QStringLiteral("Contents/MacOS/helper")), QStringLiteral("Foo"));
     },
     damaged("file added: Contents/MacOS/helper")},
    {"RemovedFile",
     [](Scene &s) {
         s.bundle.release(s.pki);
         QFile::remove(s.bundle.file(TestBundle::resource));
     },
     damaged("file missing: Contents/Resources/readme.txt")},
    {"ExecuteBitRemoved",
     [](Scene &s) {
         s.bundle.release(s.pki);
         // Owner read and write only: the execute bit the seal recorded is gone.
         QFile::setPermissions(s.bundle.file(s.bundle.executable()), QFile::ReadOwner | QFile::WriteOwner);
     },
     damaged("execute bit changed: Contents/MacOS/Foo")},
    {"ExecuteBitAdded",
     [](Scene &s) {
         s.bundle.release(s.pki);
         // Only group execute is added, and that alone counts as a changed execute bit.
         QFile::setPermissions(s.bundle.file(TestBundle::resource),
                               QFile::ReadOwner | QFile::WriteOwner | QFile::ExeGroup);
     },
     damaged("execute bit changed: Contents/Resources/readme.txt")},
    {"ChangedLinkTarget",
     [](Scene &s) {
         s.bundle.release(s.pki);
         // The link stays a link; only its target differs.
         relink(s.bundle.file(TestBundle::link), QStringLiteral("../Info.plist"));
     },
     damaged("symbolic link modified: Contents/Resources/current")},
    {"LinkReplacedByFile",
     [](Scene &s) {
         s.bundle.release(s.pki);
         QFile::remove(s.bundle.file(TestBundle::link));
         // A regular file now stands where the sealed link was, and the detail still calls it a
         // modified link.
         s.bundle.write(TestBundle::link, "Kestu test resource\n");
     },
     damaged("symbolic link modified: Contents/Resources/current")},
    {"LinkLeavingTheBundle",
     [](Scene &s) { sealLink(s.bundle, QStringLiteral("Contents/Resources/escape"), QStringLiteral("../../..")); },
     damaged("symbolic link leaves the bundle: Contents/Resources/escape")},
    {"AbsoluteLink",
     [](Scene &s) { sealLink(s.bundle, QStringLiteral("Contents/Resources/escape"), QStringLiteral("/etc/passwd")); },
     damaged("symbolic link leaves the bundle: Contents/Resources/escape")},
    {"LinkLeavingThroughAnotherLink",
     [](Scene &s) {
         // "up" is the bundle itself; "up/../.." stays inside when read as text, but
         // the system resolves "up" first and lands above the bundle.
         relink(s.bundle.file(QStringLiteral("Contents/Resources/up")), QStringLiteral("../.."));
         sealLink(s.bundle, QStringLiteral("Contents/Resources/escape"), QStringLiteral("up/../.."));
     },
     damaged("symbolic link leaves the bundle: Contents/Resources/escape")},
    {"PipeInPlaceOfFile",
     [](Scene &s) {
         s.bundle.release(s.pki);
         QFile::remove(s.bundle.file(TestBundle::resource));
         // A named pipe under the resource's name; mkfifo returns 0 on success.
         ASSERT_EQ(::mkfifo(QFile::encodeName(s.bundle.file(TestBundle::resource)).constData(), 0644), 0);
     },
     damaged("unsupported file type: Contents/Resources/readme.txt")},
    {"IdentifierUnlikeInfoPlist",
     [](Scene &s) {
         sealEdited(s.bundle, [](QVariantMap &, QVariantMap &list) {
             // Only the seal's identifier is edited, so it differs from the one in Info.plist.
             list.insert(QStringLiteral("identifier"), QStringLiteral("dk.quorelmedia.other"));
         });
     },
     damaged("identifier \"dk.quorelmedia.other\" does not match Info.plist (\"dk.quorelmedia.foo\")")},
    {"FileListedWithoutHash",
     [](Scene &s) {
         sealEdited(s.bundle, [](QVariantMap &files, QVariantMap &) {
             // An entry with a size but no hash makes the whole list unreadable, not one file
             // modified.
             files.insert(TestBundle::resource, QVariantMap{{QStringLiteral("size"), 20}});
         });
     },
     damaged("sealed resource list is not readable")},
    {"SignatureOverOtherBytes",
     [](Scene &s) {
         s.bundle.release(s.pki);
         // A sound signature by the right key, but over bytes other than the resource list.
         const auto other = BundleSeal::signDetached("other bytes", s.pki.developer());
         ASSERT_TRUE(other.ok());
         writeBytes(s.bundle.file(BundleSeal::signatureFile), *other);
     },
     damaged("signature does not match Contents/_CodeSignature/CodeResources")},
    {"ResourceListEditedAfterSigning",
     [](Scene &s) {
         s.bundle.release(s.pki);
         s.bundle.write(QStringLiteral("Contents/Resources/extra.txt"), "extra");
         // The list is described anew with the extra file and written over the signed one without
         // re-signing. It then matches the files but not its signature.
         auto list = BundleSeal::describe(s.bundle.path());
         ASSERT_TRUE(list.ok());
         writeBytes(s.bundle.file(BundleSeal::resourcesFile), PropertyList::toXml(*list));
     },
     damaged("signature does not match Contents/_CodeSignature/CodeResources")},
    {"UnreadableSignature",
     [](Scene &s) {
         s.bundle.release(s.pki);
         // Bytes that are no signature at all give a different detail from a signature that does
         // not match.
         writeBytes(s.bundle.file(BundleSeal::signatureFile), "not a signature");
     },
     damaged("signature is not readable")},
    {"UnknownDigestAlgorithmInTheSignature",
     [](Scene &s) {
         s.bundle.release(s.pki);
         // The signed data's list of digest algorithms names one nobody knows; the
         // signer's own stays SHA-256.
         QByteArray der = readBytes(s.bundle.file(BundleSeal::signatureFile));
         const QByteArray sha256 = QByteArray::fromHex("0609608648016503040201");
         // Only the first occurrence is changed, the one the comment above takes as the signed
         // data's list. Replacing one byte in place keeps every length in the structure the same.
         const qsizetype at = der.indexOf(sha256);
         ASSERT_GE(at, 0);
         // The expected detail is a mismatch, not an unreadable signature.
         der[at + sha256.size() - 1] = 0x7f;
         writeBytes(s.bundle.file(BundleSeal::signatureFile), der);
     },
     damaged("signature does not match Contents/_CodeSignature/CodeResources")},

    // A sound seal by someone the policy does not accept.
    {"OtherTeam",
     [](Scene &s) {
         // A sound, notarised seal made with another team's key fails on the publisher, not as
         // damage.
         s.bundle.sign(s.pki.otherTeam());
         s.bundle.notarize(s.pki.notary());
     },
     InstallError::wrongPublisher()},
    {"DevelopmentCertificate",
     [](Scene &s) {
         s.bundle.sign(s.pki.development());
         s.bundle.notarize(s.pki.notary());
     },
     InstallError::wrongPublisher()},
    {"NotNotarised", [](Scene &s) { s.bundle.sign(s.pki.developer()); }, InstallError::wrongPublisher()},
    {"NotarisedByDeveloper",
     [](Scene &s) {
         s.bundle.sign(s.pki.developer());
         // Notarised with the developer's own key instead of the notary's.
         s.bundle.notarize(s.pki.developer());
     },
     InstallError::wrongPublisher()},
    {"NotarisationOfAnotherSignature",
     [](Scene &s) {
         s.bundle.release(s.pki);
         const auto other = BundleSeal::signDetached("other bytes", s.pki.notary());
         ASSERT_TRUE(other.ok());
         // A notary signature over bytes other than this bundle's seal.
         writeBytes(s.bundle.file(BundleSeal::notarizationFile), *other);
     },
     InstallError::wrongPublisher()},
    {"UnknownRoot", [](Scene &s) { s.bundle.release(foreignPki()); }, InstallError::wrongPublisher()},
    {"NotaryOfUnknownRoot",
     [](Scene &s) {
         s.bundle.sign(s.pki.developer());
         // The developer's seal chains to a trusted root, but the notary's chain leads to a root
         // that is not in the anchors.
         s.bundle.notarize(foreignPki().notary());
     },
     InstallError::wrongPublisher()},
    {"UnknownRootWithoutNotarisationPolicy", [](Scene &s) { s.bundle.sign(foreignPki().developer()); },
     InstallError::wrongPublisher(), TrustPolicy(team, false)},
    {"NoAnchors",
     [](Scene &s) {
         s.bundle.release(s.pki);
         // An anchor file that exists but holds nothing.
         s.anchors = s.scratch + QStringLiteral("/empty.pem");
         writeBytes(s.anchors, {});
     },
     InstallError::wrongPublisher()},
    {"AnchorFileMissing",
     [](Scene &s) {
         s.bundle.release(s.pki);
         // The anchor file is never created.
         s.anchors = s.scratch + QStringLiteral("/missing.pem");
     },
     InstallError::wrongPublisher()},
    {"UnknownCriticalExtension",
     [](Scene &s) {
         // A leaf whose shape lists a second entry beside the application marker; the check must
         // refuse it as the wrong publisher.
         s.bundle.sign(extraIdentity(QStringLiteral("strange"),
                                     {QStringLiteral("Developer ID Application: Strange (Q7XK2M9D4R)"), team, false,
                                      {{Pki::applicationMarker}, {"1.3.6.1.4.1.55555.1"}}}));
         s.bundle.notarize(s.pki.notary());
     },
     InstallError::wrongPublisher()},
};

class CodeSignatureCase : public ::testing::TestWithParam<Case> {};

TEST_P(CodeSignatureCase, Verify)
{
    const Case &c = GetParam();
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    // The bundle lives in scratch/apps, so the scratch root is free for files a case moves out of
    // the bundle.
    TestBundle bundle(scratch.filePath(QStringLiteral("apps")));
    Scene setup{bundle, TestPki::shared(), scratch.path(), TestPki::shared().anchors()};
    c.prepare(setup);
    // An ASSERT inside `prepare` ends only the lambda, so a fatal failure has to be caught here
    // before verifying.
    if (HasFatalFailure())
        return;

    TrustPolicy policy = c.policy;
    // The Scene's anchors replace any in the case's policy, which is how NoAnchors and
    // AnchorFileMissing take effect.
    policy.anchors = {setup.anchors};
    const auto result = CodeSignature::verify(bundle.path(), policy);
    if (!c.expected) {
        EXPECT_TRUE(result.ok()) << result.error().name() << ": " << result.error().detail().toStdString();
    } else {
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), *c.expected)
            << "got " << result.error().name() << ": " << result.error().detail().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Bundles, CodeSignatureCase, ::testing::ValuesIn(cases),
                         [](const auto &info) { return std::string(info.param.name); });

// A missing path, a plain file, an empty folder, a bundle whose Contents is a link to a folder
// outside it, and an empty path all give notSigned, not damaged.
TEST(CodeSignature, WhatIsNoBundleIsNotSigned)
{
    QTemporaryDir scratch;
    writeBytes(scratch.filePath(QStringLiteral("file.app")), "plain file");
    QDir().mkpath(scratch.filePath(QStringLiteral("Empty.app")));
    QDir().mkpath(scratch.filePath(QStringLiteral("Elsewhere/Contents")));
    QDir().mkpath(scratch.filePath(QStringLiteral("Linked.app")));
    QFile::link(scratch.filePath(QStringLiteral("Elsewhere/Contents")), scratch.filePath(QStringLiteral("Linked.app/Contents")));
    for (const QString &path : {scratch.filePath(QStringLiteral("missing.app")), scratch.filePath(QStringLiteral("file.app")),
                                scratch.filePath(QStringLiteral("Empty.app")), scratch.filePath(QStringLiteral("Linked.app")),
                                QString()}) {
        const auto result = CodeSignature::verify(path, TestPki::shared().policy());
        ASSERT_FALSE(result.ok()) << path.toStdString();
        EXPECT_EQ(result.error(), InstallError::notSigned()) << path.toStdString();
    }
}

// A link to the whole bundle is followed, and the bundle it leads to passes, unlike a seal folder
// reached through a link.
TEST(CodeSignature, BundleReachedThroughALinkIsChecked)
{
    QTemporaryDir scratch;
    TestBundle bundle(scratch.path());
    bundle.release();
    const QString alias = scratch.filePath(QStringLiteral("Alias.app"));
    ASSERT_TRUE(QFile::link(bundle.path(), alias));
    EXPECT_TRUE(CodeSignature::verify(alias, TestPki::shared().policy()).ok());
}

// Three checks of one path: pass, damaged after a byte is appended, then pass again after a new
// release, so no earlier result is reused.
TEST(CodeSignature, ChecksAfreshEachTime)
{
    QTemporaryDir scratch;
    TestBundle bundle(scratch.path());
    bundle.release();
    EXPECT_TRUE(CodeSignature::verify(bundle.path(), TestPki::shared().policy()).ok());
    appendBytes(bundle.file(TestBundle::resource), "!");
    EXPECT_EQ(CodeSignature::verify(bundle.path(), TestPki::shared().policy()).error().kind(), InstallError::Kind::damaged);
    bundle.release();
    EXPECT_TRUE(CodeSignature::verify(bundle.path(), TestPki::shared().policy()).ok());
}

// A good bundle and a damaged one are checked at once from several threads; any mix-up of results
// lands in `other`.
TEST(CodeSignature, WorkerThreadsCheckAtOnce)
{
    QTemporaryDir scratch;
    TestBundle good(scratch.filePath(QStringLiteral("good")));
    good.release();
    TestBundle bad(scratch.filePath(QStringLiteral("bad")));
    bad.release();
    appendBytes(bad.file(TestBundle::resource), "!");

    std::atomic<int> passed{0}, damaged{0}, other{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < 8; ++i) {
                // (t + i) % 2 alternates within each thread, so each of the four threads does four
                // good and four bad checks: 16 passes and 16 damaged out of 32.
                const bool checkGood = (t + i) % 2 == 0;
                const auto result = CodeSignature::verify(checkGood ? good.path() : bad.path(), TestPki::shared().policy());
                if (checkGood && result.ok())
                    ++passed;
                else if (!checkGood && !result.ok() && result.error().kind() == InstallError::Kind::damaged)
                    ++damaged;
                else
                    ++other;
            }
        });
    }
    for (std::thread &worker : workers)
        worker.join();
    EXPECT_EQ(passed.load(), 16);
    EXPECT_EQ(damaged.load(), 16);
    EXPECT_EQ(other.load(), 0);
}

TEST(CodeSignature, WithoutAnchorsNothingPasses)
{
    QTemporaryDir scratch;
    TestBundle bundle(scratch.path());
    bundle.release();
    // The shared PKI's policy carries its anchors. TrustPolicy::kestu() with no anchors, or with a
    // missing anchor file, refuses a good bundle as wrongPublisher.
    EXPECT_TRUE(CodeSignature::verify(bundle.path(), TestPki::shared().policy()).ok());
    EXPECT_EQ(CodeSignature::verify(bundle.path(), TrustPolicy::kestu()).error(), InstallError::wrongPublisher());
    const QString missing = scratch.filePath(QStringLiteral("none.pem"));
    EXPECT_EQ(CodeSignature::verify(bundle.path(), TrustPolicy::kestu({missing})).error(), InstallError::wrongPublisher());
}

TEST(BundleSeal, RefusesWhatCannotBeSealed)
{
    QTemporaryDir scratch;
    const TestPki &pki = TestPki::shared();
    TestBundle escaping(scratch.filePath(QStringLiteral("escaping")));
    // Four levels up from Contents/Resources leads out of the bundle.
    relink(escaping.file(QStringLiteral("Contents/Resources/escape")), QStringLiteral("../../../.."));
    EXPECT_EQ(BundleSeal::sign(escaping.path(), pki.developer()).error(),
              SigningError::linkLeavesBundle(escaping.file(QStringLiteral("Contents/Resources/escape"))));

    // Made with an empty identifier, so sealing fails on it, and a bundle that was never sealed
    // cannot be notarised.
    TestBundle anonymous(scratch.filePath(QStringLiteral("anonymous")), {.identifier = QString()});
    EXPECT_EQ(BundleSeal::sign(anonymous.path(), pki.developer()).error().kind(), SigningError::Kind::noIdentifier);
    EXPECT_EQ(BundleSeal::notarize(anonymous.path(), pki.notary()).error().kind(), SigningError::Kind::notSealed);

    TestBundle piped(scratch.filePath(QStringLiteral("piped")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(piped.file(QStringLiteral("Contents/pipe"))).constData(), 0644), 0);
    EXPECT_EQ(BundleSeal::sign(piped.path(), pki.developer()).error(),
              SigningError::unsupportedFile(piped.file(QStringLiteral("Contents/pipe"))));

    TestBundle good(scratch.filePath(QStringLiteral("good")));
    // The scratch folder holds bundles but is not one itself.
    EXPECT_EQ(BundleSeal::sign(scratch.path(), pki.developer()).error().kind(), SigningError::Kind::notABundle);
    // The notary's key with the developer's certificate: each is sound on its own, but they do not
    // belong together.
    const SigningIdentity mismatched{pki.notary().key, pki.developer().certificate, {}};
    EXPECT_EQ(BundleSeal::sign(good.path(), mismatched).error().kind(), SigningError::Kind::keyMismatch);
    const SigningIdentity noKey{scratch.filePath(QStringLiteral("none.key")), pki.developer().certificate, {}};
    EXPECT_EQ(BundleSeal::sign(good.path(), noKey).error().kind(), SigningError::Kind::badKey);
    // The key file is given as the chain, where certificates are expected.
    const SigningIdentity badChain{pki.developer().key, pki.developer().certificate, pki.developer().key};
    EXPECT_EQ(BundleSeal::sign(good.path(), badChain).error().kind(), SigningError::Kind::badCertificate);
}

TEST(BundleSeal, AnEncryptedKeySignsWithItsPassphraseAndNeverAsks)
{
    QTemporaryDir scratch;
    const SigningIdentity developer = TestPki::shared().developer();
    const QString locked = scratch.filePath(QStringLiteral("locked.key"));
    QProcess openssl;
    // Standard input closed: a library that asked on the terminal would fail, not wait.
    openssl.setStandardInputFile(QProcess::nullDevice());
    // openssl pkey writes the developer key encrypted with AES-256 under the passphrase given on
    // the command line.
    openssl.start(QStringLiteral("openssl"), {QStringLiteral("pkey"), QStringLiteral("-in"), developer.key,
                                              QStringLiteral("-aes256"), QStringLiteral("-passout"),
                                              QStringLiteral("pass:rigtig kode"), QStringLiteral("-out"), locked});
    ASSERT_TRUE(openssl.waitForFinished(30000));
    ASSERT_EQ(openssl.exitCode(), 0);

    struct Case {
        const char *name;
        QString key;
        std::optional<QByteArray> passphrase;
        std::optional<SigningError> error;
    };
    // A locked key with no passphrase gives keyLocked. A wrong passphrase gives wrongPassphrase,
    // and so does an empty one, so empty is not taken as none. A plain key ignores a passphrase it
    // does not need.
    const Case cases[] = {
        {"locked, no passphrase", locked, std::nullopt, SigningError::keyLocked(locked)},
        {"locked, wrong passphrase", locked, QByteArray("forkert"), SigningError::wrongPassphrase(locked)},
        {"locked, empty passphrase", locked, QByteArray(), SigningError::wrongPassphrase(locked)},
        {"locked, its passphrase", locked, QByteArray("rigtig kode"), std::nullopt},
        {"plain, a passphrase not needed", developer.key, QByteArray("forkert"), std::nullopt},
    };
    for (const Case &c : cases) {
        const SigningIdentity identity{c.key, developer.certificate, developer.chain, c.passphrase};
        const auto signature = BundleSeal::signDetached(QByteArray("katalog"), identity);
        if (c.error)
            EXPECT_EQ(signature.error(), *c.error) << c.name;
        else
            EXPECT_TRUE(signature.ok()) << c.name << ": " << signature.error().message().toStdString();
    }
}

TEST(BundleSeal, ResigningDropsTheNotarisation)
{
    QTemporaryDir scratch;
    TestBundle bundle(scratch.path());
    bundle.release();
    ASSERT_TRUE(QFile::exists(bundle.file(BundleSeal::notarizationFile)));
    // Signing again removes the notarisation file, so the freshly sealed bundle fails like an
    // unnotarised one.
    bundle.sign(TestPki::shared().developer());
    EXPECT_FALSE(QFile::exists(bundle.file(BundleSeal::notarizationFile)));
    EXPECT_EQ(CodeSignature::verify(bundle.path(), TestPki::shared().policy()).error(), InstallError::wrongPublisher());
}

} // namespace
