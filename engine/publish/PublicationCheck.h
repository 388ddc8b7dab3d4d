#pragma once

#include "CatalogSwitch.h"
#include "catalog/Catalog.h"

#include <QStringList>

#include <optional>

// What a check run reports: how the catalog would change, and where the folder was
// changed by hand since the last publication.
namespace kestu::PublicationCheck {

// One line per release and patch that would be added, changed or dropped, and per app
// whose entry would change otherwise (texts, icon, hold), comparing the catalog served
// now with the one a publication would write. `updated`, serials and expiry are left
// out: they change with every publication.
QStringList differences(const std::optional<Catalog> &before, const Catalog &after);

// One line for each public file that no longer belongs to the publication: a
// "katalog.json" that is a plain file or was edited in place (its record names other
// bytes), a compressed copy that is not the catalog beside it, a signature that is not
// the one written with the catalog (as the record of the served generation says).
QStringList handChanges(const QString &folder, const CatalogSwitch::Pair &served);

} // namespace kestu::PublicationCheck
