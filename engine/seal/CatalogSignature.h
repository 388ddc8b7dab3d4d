#pragma once

#include "TrustPolicy.h"
#include "catalog/CatalogStore.h"

#include <QString>

namespace kestu::CatalogSignature {

// A catalog is signed by the publisher's developer certificate as its apps are, and
// held to the same team; a catalog has no notarisation.
TrustPolicy policyFor(const TrustPolicy &apps);

// Checks a catalog's detached signature against `policy`.
CatalogStore::Authenticator authenticator(TrustPolicy policy);

// Makes `store` check signatures as the launcher does, with the serials it has
// accepted kept in `record`; an empty `record` keeps none (a one-off check).
void guard(CatalogStore &store, const TrustPolicy &apps, const QString &record,
           CatalogStore::RecordUse use = CatalogStore::RecordUse::keep);

} // namespace kestu::CatalogSignature
