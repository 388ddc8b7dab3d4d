#pragma once

#include "seal/BundleSeal.h"
#include "seal/TrustPolicy.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace kestu::test {

// A code-signing PKI made at run time in a scratch folder (keys are never committed):
// the anchor, a Developer ID intermediate, and the identities below, as
// `kestusign pki` writes them.
class TestPki {
public:
    // A fresh PKI of its own (its own root) for `team`. Failures are reported to
    // GoogleTest.
    explicit TestPki(const QString &team = QStringLiteral("Q7XK2M9D4R"));

    // The process's PKI for the program's own team, made on first use.
    static const TestPki &shared();

    const QString &team() const { return m_team; }
    QString folder() const { return m_folder.path(); }
    // The PEM file of the anchor: what KESTU_ANCHORS names to trust this PKI.
    QString anchors() const;
    // The maker's policy trusting this PKI's anchor.
    TrustPolicy policy() const { return TrustPolicy::kestu({anchors()}); }

    // Developer ID Application of `team`, with the intermediate as chain.
    SigningIdentity developer() const;
    // A leaf of `team` without the Developer ID markers, issued by the root.
    SigningIdentity development() const;
    // Developer ID Application of the team "OTHERTEAM1".
    SigningIdentity otherTeam() const;
    // The notary, issued by the root, carrying the notary marker.
    SigningIdentity notary() const;
    // Any NAME.key / NAME.pem pair of the folder, with an optional chain file.
    SigningIdentity identity(const QString &name, const QString &chain = {}) const;

private:
    QString m_team;
    QTemporaryDir m_folder;
};

// Sets KESTU_ANCHORS for its lifetime and restores the former value afterwards.
// Make it before any verification starts on another thread.
class ScopedAnchors {
public:
    explicit ScopedAnchors(const QString &pemFile);
    ~ScopedAnchors();
    ScopedAnchors(const ScopedAnchors &) = delete;
    ScopedAnchors &operator=(const ScopedAnchors &) = delete;

private:
    QByteArray m_previous;
    bool m_hadPrevious;
};

} // namespace kestu::test
