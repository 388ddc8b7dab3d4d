#pragma once

#include "TrustPolicy.h"
#include "bundle/InstallError.h"
#include "platform/Result.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace kestu::CodeSignature {

// Checks the app bundle at `bundlePath` against `policy`, afresh from the disk:
// notSigned when the path is no bundle or the policy's requirement does not compile;
// damaged(detail) when the seal is missing, broken or does not match the files;
// wrongPublisher when the seal is sound but the signer does not meet the
// requirement. Safe to call from any thread.
Result<void, InstallError> verify(const QString &bundlePath, const TrustPolicy &policy);

// Checks a detached CMS signature over `content` (a catalog, say) against `policy`:
// damaged(detail) when it does not read or does not match, wrongPublisher when the
// signer does not meet the requirement (a notarisation clause never holds here).
Result<void, InstallError> verifyDetached(QByteArrayView content, QByteArrayView signature, const TrustPolicy &policy);

} // namespace kestu::CodeSignature
