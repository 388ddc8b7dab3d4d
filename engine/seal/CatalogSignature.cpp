/*
 * Applies the app-signature checks to catalogs. A catalog's detached signature is checked with
 * CodeSignature::verifyDetached under a policy built from the apps' team and anchors, and any
 * failure becomes a CatalogError; guard() installs that check on a CatalogStore.
 */
#include "CatalogSignature.h"

#include "CodeSignature.h"


namespace kestu::CatalogSignature {

TrustPolicy policyFor(const TrustPolicy &apps)
{
    return TrustPolicy(apps.teamID, false, apps.anchors);
}

CatalogStore::Authenticator authenticator(TrustPolicy policy)
{
    return [policy = std::move(policy)](QByteArrayView document, QByteArrayView signature) -> std::optional<CatalogError> {
        const auto checked = CodeSignature::verifyDetached(document, signature, policy);
        if (checked.ok())
            return std::nullopt;
        const InstallError &error = checked.error();
        // Only a damaged result passes its detail on; every other failure reads as "not the
        // publisher's".
        return CatalogError::badSignature(error.kind() == InstallError::Kind::damaged ? error.detail()
                                                                                      : QStringLiteral("not the publisher's"));
    };
}

void guard(CatalogStore &store, const TrustPolicy &apps, const QString &record, CatalogStore::RecordUse use)
{
    store.checkSignatures(authenticator(policyFor(apps)), record, use);
}

} // namespace kestu::CatalogSignature
