#include "TestPki.h"

#include "Pki.h"

#include <gtest/gtest.h>

#include <QDir>

namespace kestu::test {

namespace {

// The temporary folder as the process found it: a test that points TMPDIR at a folder of
// its own for a while must not take the shared PKI's keys away with it.
const QString processTemporaryFolder = QDir::tempPath();

} // namespace

TestPki::TestPki(const QString &team)
    : m_team(team), m_folder(processTemporaryFolder + QStringLiteral("/kestu-pki-XXXXXX"))
{
    if (!m_folder.isValid()) {
        ADD_FAILURE() << "no scratch folder for the PKI";
        return;
    }
    if (const auto made = Pki::make(m_folder.path(), team); !made)
        ADD_FAILURE() << "PKI not made: " << made.error().message().toStdString();
}

const TestPki &TestPki::shared()
{
    static const TestPki pki;
    return pki;
}

QString TestPki::anchors() const
{
    return m_folder.filePath(QStringLiteral("root.pem"));
}

SigningIdentity TestPki::identity(const QString &name, const QString &chain) const
{
    return {m_folder.filePath(name + QStringLiteral(".key")), m_folder.filePath(name + QStringLiteral(".pem")),
            chain.isEmpty() ? QString() : m_folder.filePath(chain + QStringLiteral(".pem"))};
}

SigningIdentity TestPki::developer() const
{
    return identity(QStringLiteral("developer"), QStringLiteral("intermediate"));
}

SigningIdentity TestPki::development() const
{
    return identity(QStringLiteral("development"));
}

SigningIdentity TestPki::otherTeam() const
{
    return identity(QStringLiteral("otherteam"), QStringLiteral("intermediate"));
}

SigningIdentity TestPki::notary() const
{
    return identity(QStringLiteral("notary"));
}

ScopedAnchors::ScopedAnchors(const QString &pemFile)
    : m_previous(qgetenv("KESTU_ANCHORS")), m_hadPrevious(qEnvironmentVariableIsSet("KESTU_ANCHORS"))
{
    qputenv("KESTU_ANCHORS", pemFile.toLocal8Bit());
}

ScopedAnchors::~ScopedAnchors()
{
    if (m_hadPrevious)
        qputenv("KESTU_ANCHORS", m_previous);
    else
        qunsetenv("KESTU_ANCHORS");
}

} // namespace kestu::test
