#include "SettingsTypes.h"

#include <QCoreApplication>

namespace kestu {

QString rawValue(Layout layout)
{
    switch (layout) {
    case Layout::grid: return QStringLiteral("grid");
    case Layout::table: return QStringLiteral("table");
    }
    return QStringLiteral("grid");
}

QString rawValue(SortOrder sort)
{
    switch (sort) {
    case SortOrder::family: return QStringLiteral("family");
    case SortOrder::name: return QStringLiteral("name");
    case SortOrder::newest: return QStringLiteral("newest");
    case SortOrder::status: return QStringLiteral("status");
    }
    return QStringLiteral("family");
}

QString rawValue(Appearance appearance)
{
    switch (appearance) {
    case Appearance::system: return QStringLiteral("system");
    case Appearance::dark: return QStringLiteral("dark");
    case Appearance::light: return QStringLiteral("light");
    }
    return QStringLiteral("system");
}

Layout layoutFrom(const QString &raw)
{
    return raw == u"table" ? Layout::table : Layout::grid;
}

SortOrder sortOrderFrom(const QString &raw)
{
    for (const SortOrder sort : {SortOrder::family, SortOrder::name, SortOrder::newest, SortOrder::status}) {
        if (raw == rawValue(sort))
            return sort;
    }
    return SortOrder::family;
}

Appearance appearanceFrom(const QString &raw)
{
    if (raw == u"dark")
        return Appearance::dark;
    if (raw == u"light")
        return Appearance::light;
    return Appearance::system;
}

QString title(SortOrder sort)
{
    switch (sort) {
    case SortOrder::family: return QCoreApplication::translate("AppSettings", "Familiens rækkefølge");
    case SortOrder::name: return QCoreApplication::translate("AppSettings", "Navn");
    case SortOrder::newest: return QCoreApplication::translate("AppSettings", "Nyeste først");
    case SortOrder::status: return QCoreApplication::translate("AppSettings", "Tilstand");
    }
    return {};
}

QString title(Appearance appearance)
{
    switch (appearance) {
    case Appearance::system: return QCoreApplication::translate("AppSettings", "Følg systemet");
    case Appearance::dark: return QCoreApplication::translate("AppSettings", "Mørkt");
    case Appearance::light: return QCoreApplication::translate("AppSettings", "Lyst");
    }
    return {};
}

} // namespace kestu
