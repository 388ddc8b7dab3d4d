#pragma once

#include "entries/AppEntry.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kestu::Snapshots::Roles {

// The apps of the demonstration catalog that the pictures show installed.
inline const QString installedA = QStringLiteral("lyd");
inline const QString installedB = QStringLiteral("noter");
inline const QString installedC = QStringLiteral("kalender");
inline const QString installedD = QStringLiteral("foto");

// Up to two apps the pictures show downloading and checking: apps an install or an
// update could really reach, those not yet installed first, each in catalog order.
// An app without a release for this system, or held back, is never shown as busy.
QStringList busy(const QList<AppEntry> &entries);

} // namespace kestu::Snapshots::Roles
