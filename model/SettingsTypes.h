#pragma once

#include <QObject>
#include <QString>

namespace kestu {

// The settings' enumerations, known to the meta-object system so that views can
// use them. They sit in an inline namespace of their own, as Qt allows only one
// meta-object per namespace; the names read as kestu::Layout and so on.
inline namespace SettingsEnums {
Q_NAMESPACE

// How the main window shows the apps.
enum class Layout { grid, table };
Q_ENUM_NS(Layout)

// The order of the visible list.
enum class SortOrder { family, name, newest, status };
Q_ENUM_NS(SortOrder)

// The colour appearance of the windows.
enum class Appearance { system, dark, light };
Q_ENUM_NS(Appearance)

} // namespace SettingsEnums

// The texts stored in the user defaults.
QString rawValue(Layout layout);
QString rawValue(SortOrder sort);
QString rawValue(Appearance appearance);

// Exactly "table" is `table`; anything else is `grid`.
Layout layoutFrom(const QString &raw);
// An unknown text is `family`.
SortOrder sortOrderFrom(const QString &raw);
// "dark" and "light" as they are; anything else is `system`.
Appearance appearanceFrom(const QString &raw);

// Titles in the interface language.
QString title(SortOrder sort);
QString title(Appearance appearance);

} // namespace kestu
