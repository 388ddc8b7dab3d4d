#include "SystemVersion.h"

#include <QRegularExpression>

#include <sys/utsname.h>

namespace kestu::SystemVersion {

QString fromKernelRelease(const QString &release)
{
    static const QRegularExpression leading(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const auto match = leading.match(release.trimmed());
    QStringList parts;
    for (int i = 1; i <= 3; ++i) {
        const QString piece = match.hasMatch() ? match.captured(i) : QString();
        parts.append(piece.isEmpty() ? QStringLiteral("0") : QString::number(piece.toULongLong()));
    }
    return parts.join(u'.');
}

AppVersion current()
{
    utsname name{};
    if (::uname(&name) != 0)
        return AppVersion(QStringLiteral("0.0.0"));
    return AppVersion(fromKernelRelease(QString::fromLocal8Bit(name.release)));
}

} // namespace kestu::SystemVersion
