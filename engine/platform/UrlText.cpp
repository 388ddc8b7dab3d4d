#include "UrlText.h"

#include <QRegularExpression>

namespace kestu::UrlText {

std::optional<QString> writtenScheme(const QString &text)
{
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.\\-]*):"));
    const auto match = scheme.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

} // namespace kestu::UrlText
