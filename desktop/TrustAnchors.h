#pragma once

#include "seal/TrustPolicy.h"

#include <QStringList>

namespace kestu::TrustAnchors {

// The PEM files whose certificates the launcher trusts: the file named by
// KESTU_ANCHORS when set; otherwise Contents/Resources/anchors.pem of its own bundle
// (when it has one) and /etc/kestu/anchors.pem.
QStringList files();

// The maker's policy with those anchors.
TrustPolicy kestu();

} // namespace kestu::TrustAnchors
