#pragma once

#include <QStringList>

namespace kestu::MenuCategories {

// The freedesktop menu categories of an app from its Info.plist's
// "LSApplicationCategoryType" ("public.app-category.productivity" → Office): a main
// category first, then the additional ones it allows. Empty for a type without a
// fitting category or an unknown one; the desktop then files the app under "Other".
QStringList of(const QString &applicationCategory);

} // namespace kestu::MenuCategories
