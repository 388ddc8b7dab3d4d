// The kestusign tool as scripts use it: its commands, exit statuses and output.
#include "support/TestBundle.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace kestu;
using namespace kestu::test;

namespace {

// Default values (status -1, empty out and err) are what kestusign() returns when the process
// times out or does not exit normally, so any check for status 0, 1 or 2 fails on such a run.
struct Outcome {
    int status = -1;
    QString out;
    QString err;
};

// Runs a kestusign program with `anchors` as KESTU_ANCHORS (unset when empty).
Outcome kestusign(const QStringList &arguments, const QString &anchors = {},
              const QString &program = QStringLiteral(KESTUSIGN))
{
    QProcess process;
    // Copying the system environment keeps everything else the child needs. Removing KESTU_ANCHORS
    // when `anchors` is empty stops a run from picking up a value set in the shell that runs the
    // tests.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (anchors.isEmpty())
        environment.remove(QStringLiteral("KESTU_ANCHORS"));
    else
        environment.insert(QStringLiteral("KESTU_ANCHORS"), anchors);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // The wait is up to 60 seconds. A timeout or an abnormal exit returns the default Outcome
    // instead of a partial one. Output is read only after the process has finished.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

class Kestusign : public ::testing::Test {
protected:
    // Each test gets its own PKI, made by the tool's pki command inside a fresh temporary
    // directory. ASSERT stops the test, with the tool's stderr, if that step fails. `anchors` is
    // set to the generated root.pem, so verify runs trust only that root.
    void SetUp() override
    {
        ASSERT_TRUE(scratch.isValid());
        pki = scratch.filePath(QStringLiteral("pki"));
        const Outcome made = kestusign({QStringLiteral("pki"), pki, QStringLiteral("--team"), QStringLiteral("Q7XK2M9D4R")});
        ASSERT_EQ(made.status, 0) << made.err.toStdString();
        anchors = pki + QStringLiteral("/root.pem");
    }

    // Builds a path inside the pki directory: file("developer.key") gives
    // "<scratch>/pki/developer.key".
    QString file(const QString &name) const { return pki + QLatin1Char('/') + name; }

    // `leaf` names a key/certificate pair without its extension. For example, sign(b, "developer",
    // "intermediate") passes developer.key and developer.pem, plus --chain intermediate.pem. No
    // anchors are passed, so KESTU_ANCHORS is unset for signing.
    Outcome sign(const QString &bundle, const QString &leaf, const QString &chain = {})
    {
        QStringList arguments{QStringLiteral("sign"), bundle, QStringLiteral("--key"), file(leaf + QStringLiteral(".key")),
                              QStringLiteral("--cert"), file(leaf + QStringLiteral(".pem"))};
        if (!chain.isEmpty())
            arguments << QStringLiteral("--chain") << file(chain + QStringLiteral(".pem"));
        return kestusign(arguments);
    }

    // Always notarises with the notary.key and notary.pem pair from the generated PKI.
    Outcome notarize(const QString &bundle)
    {
        return kestusign({QStringLiteral("notarize"), bundle, QStringLiteral("--key"), file(QStringLiteral("notary.key")),
                          QStringLiteral("--cert"), file(QStringLiteral("notary.pem"))});
    }

    // Declared first, so it is built before `pki` and `anchors` are filled in SetUp. Destroying it
    // at the end of the test removes the PKI and any bundles made under it.
    QTemporaryDir scratch;
    QString pki;
    QString anchors;
};

TEST_F(Kestusign, PkiWritesEveryCertificateAndPrivateKeys)
{
    for (const char *name : {"root", "intermediate", "developer", "development", "otherteam", "notary"}) {
        const QString key = file(QString::fromLatin1(name) + QStringLiteral(".key"));
        EXPECT_TRUE(QFile::exists(file(QString::fromLatin1(name) + QStringLiteral(".pem")))) << name;
        ASSERT_TRUE(QFile::exists(key)) << name;
        // Masking with the group and other bits must leave nothing set, so no one but the owner
        // can read or write any generated private key.
        EXPECT_EQ(QFile::permissions(key) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                  QFile::Permissions()) << name;
    }
}

TEST_F(Kestusign, SignsNotarisesAndVerifies)
{
    TestBundle bundle(scratch.filePath(QStringLiteral("apps")));
    Outcome run = sign(bundle.path(), QStringLiteral("developer"), QStringLiteral("intermediate"));
    ASSERT_EQ(run.status, 0) << run.err.toStdString();

    // Before notarisation, a default verify fails with status 1 and "wrongPublisher". Adding
    // --no-notarization passes. This shows the default check requires notarisation and reports its
    // absence as a publisher failure.
    run = kestusign({QStringLiteral("verify"), bundle.path()}, anchors);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, QStringLiteral("wrongPublisher\n"));
    run = kestusign({QStringLiteral("verify"), bundle.path(), QStringLiteral("--no-notarization")}, anchors);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, QStringLiteral("OK\n"));

    run = notarize(bundle.path());
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    run = kestusign({QStringLiteral("verify"), bundle.path()}, anchors);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, QStringLiteral("OK\n"));
    // Even a notarised bundle fails when --team names a team other than the one in the developer
    // certificate.
    run = kestusign({QStringLiteral("verify"), bundle.path(), QStringLiteral("--team"), QStringLiteral("OTHERTEAM1")}, anchors);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, QStringLiteral("wrongPublisher\n"));

    // Appending to the executable after sealing must be reported as "damaged", naming the file by
    // its path relative to the bundle.
    QFile executable(bundle.file(bundle.executable()));
    ASSERT_TRUE(executable.open(QIODevice::Append));
    executable.write("exit 1\n");
    executable.close();
    run = kestusign({QStringLiteral("verify"), bundle.path()}, anchors);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, QStringLiteral("damaged: file modified: Contents/MacOS/Foo\n"));

    // A path that does not exist is reported as notSigned with status 1, not as a usage error.
    run = kestusign({QStringLiteral("verify"), scratch.filePath(QStringLiteral("missing.app"))}, anchors);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, QStringLiteral("notSigned\n"));
}

TEST_F(Kestusign, FailedWorkIsExplainedInOneLine)
{
    TestBundle bundle(scratch.filePath(QStringLiteral("apps")));
    // The runs execute in array order and every one must fail. The cases are: a chain file that
    // does not exist, a key that does not match its certificate, the apps directory passed in
    // place of the bundle, notarising the still-unsigned bundle, and a pki target below a regular
    // file.
    const Outcome runs[] = {
        sign(bundle.path(), QStringLiteral("developer"), QStringLiteral("nonexistent")),
        kestusign({QStringLiteral("sign"), bundle.path(), QStringLiteral("--key"), file(QStringLiteral("notary.key")),
                   QStringLiteral("--cert"), file(QStringLiteral("developer.pem"))}),
        sign(scratch.filePath(QStringLiteral("apps")), QStringLiteral("developer")),
        notarize(bundle.path()),
        kestusign({QStringLiteral("pki"), file(QStringLiteral("root.pem")) + QStringLiteral("/sub"), QStringLiteral("--team"),
                   QStringLiteral("T")}),
    };
    for (const Outcome &run : runs) {
        EXPECT_EQ(run.status, 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("kestusign: "))) << run.err.toStdString();
        // Each failure must explain itself in exactly one stderr line that starts with "kestusign:
        // ".
        EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString();
    }
    // After all these failures the bundle still has no signature file, so a failed sign leaves no
    // seal behind.
    EXPECT_FALSE(QFile::exists(bundle.file(QStringLiteral("Contents/_CodeSignature/CodeSignature"))));
}

class KestusignUsage : public ::testing::TestWithParam<QStringList> {};

// Bad command lines must exit with 2, which keeps them apart from status 1, the status for work
// that was tried and failed.
TEST_P(KestusignUsage, IsRefusedWithStatusTwo)
{
    const Outcome run = kestusign(GetParam());
    EXPECT_EQ(run.status, 2) << GetParam().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("kestusign: "))) << run.err.toStdString();
}

// The cases cover: no command, an unknown command, missing positional arguments, --team without a
// value, sign without --cert, notarize without a bundle, verify with zero or two bundles, an
// unknown option, and a repeated --team.
INSTANTIATE_TEST_SUITE_P(
    Arguments, KestusignUsage,
    ::testing::Values(QStringList{}, QStringList{QStringLiteral("seal")}, QStringList{QStringLiteral("pki")},
                      QStringList{QStringLiteral("pki"), QStringLiteral("/tmp/x")},
                      QStringList{QStringLiteral("pki"), QStringLiteral("/tmp/x"), QStringLiteral("--team")},
                      QStringList{QStringLiteral("sign"), QStringLiteral("Foo.app"), QStringLiteral("--key"),
                                  QStringLiteral("k")},
                      QStringList{QStringLiteral("notarize"), QStringLiteral("--key"), QStringLiteral("k"),
                                  QStringLiteral("--cert"), QStringLiteral("c")},
                      QStringList{QStringLiteral("verify")},
                      QStringList{QStringLiteral("verify"), QStringLiteral("A.app"), QStringLiteral("B.app")},
                      QStringList{QStringLiteral("verify"), QStringLiteral("A.app"), QStringLiteral("--strict")},
                      QStringList{QStringLiteral("verify"), QStringLiteral("A.app"), QStringLiteral("--team"),
                                  QStringLiteral("X"), QStringLiteral("--team"), QStringLiteral("Y")}));

// A program inside an app bundle trusts the anchors in its own Contents/Resources.
TEST_F(Kestusign, TrustsTheAnchorsOfItsOwnBundle)
{
    // The bundle is signed and notarised first, so the only thing that changes between the two
    // verify runs below is the copied tool's anchors.
    TestBundle bundle(scratch.filePath(QStringLiteral("apps")));
    ASSERT_EQ(sign(bundle.path(), QStringLiteral("developer"), QStringLiteral("intermediate")).status, 0);
    ASSERT_EQ(notarize(bundle.path()).status, 0);

    const QString tool = scratch.filePath(QStringLiteral("Tool.app"));
    ASSERT_TRUE(QDir().mkpath(tool + QStringLiteral("/Contents/MacOS")));
    ASSERT_TRUE(QDir().mkpath(tool + QStringLiteral("/Contents/Resources")));
    const QString program = tool + QStringLiteral("/Contents/MacOS/kestusign");
    ASSERT_TRUE(QFile::copy(QStringLiteral(KESTUSIGN), program));

    // Runs the copy inside Tool.app with KESTU_ANCHORS unset, so it must find anchors by itself.
    Outcome run = kestusign({QStringLiteral("verify"), bundle.path()}, {}, program);
    // A system-wide anchors file could decide this first result, so the result is only checked
    // when that file is absent.
    if (!QFile::exists(QStringLiteral("/etc/kestu/anchors.pem"))) {
        EXPECT_EQ(run.out, QStringLiteral("wrongPublisher\n"));
    }
    // Once the generated root is placed as anchors.pem in the tool's own Contents/Resources, the
    // same verify passes.
    ASSERT_TRUE(QFile::copy(anchors, tool + QStringLiteral("/Contents/Resources/anchors.pem")));
    run = kestusign({QStringLiteral("verify"), bundle.path()}, {}, program);
    EXPECT_EQ(run.status, 0) << run.out.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("OK\n"));
}

} // namespace
