#include "LanguageChoice.h"

#include "model/Language.h"

#include <algorithm>

namespace kestu {

LanguageChoice::LanguageChoice(QObject *parent) : QObject(parent) {}

QString LanguageChoice::value() const
{
    return Language::choice();
}

QStringList LanguageChoice::values()
{
    return {QStringLiteral("auto"), QStringLiteral("da"), QStringLiteral("en")};
}

int LanguageChoice::index() const
{
    return int(std::max<qsizetype>(0, values().indexOf(value())));
}

bool LanguageChoice::choose(const QString &value)
{
    const bool changed = Language::choose(value);
    if (changed)
        emit valueChanged();
    return changed;
}

} // namespace kestu
