#include "EntryText.h"

#include "model/Language.h"
#include "model/AppModel.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>

namespace kestu::EntryText {

namespace {

QLocale interfaceLocale()
{
    return QLocale(Language::current() == u"da" ? QStringLiteral("da_DK") : QStringLiteral("en_US"));
}

} // namespace

QString statusTitle(const AppEntry &entry)
{
    switch (entry.status.kind()) {
    case AppStatus::Kind::available:
        return QCoreApplication::translate("EntryText", "Kan installeres");
    case AppStatus::Kind::comingSoon:
        if (entry.app.isOnHold())
            return QCoreApplication::translate("EntryText", "Kan snart hentes");
        return QCoreApplication::translate("EntryText", "Kommer snart");
    case AppStatus::Kind::upToDate:
        if (entry.release)
            return QCoreApplication::translate("EntryText", "Installeret · nyeste version");
        return QCoreApplication::translate("EntryText", "Installeret");
    case AppStatus::Kind::updateAvailable:
        return QCoreApplication::translate("EntryText", "Opdatering klar");
    case AppStatus::Kind::updateSkipped:
        return QCoreApplication::translate("EntryText", "Version %1 springes over").arg(
            entry.release ? entry.release->version : QString());
    case AppStatus::Kind::needsNewerSystem:
        return QCoreApplication::translate("EntryText", "Kræver Linux %1").arg(entry.status.minimumSystem());
    }
    return {};
}

QString versionLine(const AppEntry &entry)
{
    if (entry.status.kind() == AppStatus::Kind::updateAvailable && entry.installed && entry.release)
        return entry.installed->version + QStringLiteral(" → ") + entry.release->version;
    if (entry.installed)
        return entry.installed->version;
    if (entry.release)
        return entry.release->version;
    return QStringLiteral("–");
}

QString factsLine(const AppEntry &entry)
{
    // The facts belong to the version the line names: an installed copy that is not
    // being offered an update (gone back, skipped, newer than the list) has its own
    // release's date and size, or none when the catalog does not list it.
    std::optional<Release> described = entry.release;
    if (entry.installed && entry.status.kind() != AppStatus::Kind::updateAvailable) {
        described.reset();
        for (const Release &release : entry.app.releases) {
            if (AppVersion(release.version) == AppVersion(entry.installed->version)) {
                described = release;
                break;
            }
        }
    }
    if (described) {
        const QString version = QCoreApplication::translate("EntryText", "Version %1").arg(versionLine(entry));
        return QStringList{version, AppModel::dayString(described->day()), sizeText(described->size)}.join(
            QStringLiteral(" · "));
    }
    if (entry.installed)
        return QCoreApplication::translate("EntryText", "Version %1").arg(entry.installed->version);
    // Coming soon only because its one release is a beta: say where betas are turned on.
    if (entry.status.kind() == AppStatus::Kind::comingSoon && !entry.app.isOnHold() &&
        std::any_of(entry.app.releases.cbegin(), entry.app.releases.cend(),
                    [](const Release &release) { return release.isPrerelease(); }))
        return QCoreApplication::translate("EntryText", "Beta findes: slå betaversioner til i Indstillinger");
    return QCoreApplication::translate("EntryText", "Ikke udgivet endnu");
}

QString sizeText(qint64 bytes)
{
    struct Unit {
        const char *name;
        double bytes;
        int decimals;
    };
    static constexpr std::array<Unit, 3> units{{{"kB", 1e3, 0}, {"MB", 1e6, 1}, {"GB", 1e9, 2}}};

    const double count = double(std::max<qint64>(bytes, 0));
    size_t index = count < 1e6 ? 0 : count < 1e9 ? 1 : 2;
    double value = 0;
    for (;; ++index) {
        const double scale = std::pow(10.0, units[index].decimals);
        value = std::round(count / units[index].bytes * scale) / scale;
        // 999 999 bytes round to 1000 kB: that is 1 MB.
        if (value < 1000 || index + 1 == units.size())
            break;
    }
    // Below 10 kB one decimal tells a small patch's size (1.8 kB, not 2 kB).
    int decimals = units[index].decimals;
    if (index == 0 && value < 10) {
        value = std::round(count / units[0].bytes * 10) / 10;
        decimals = value < 10 ? 1 : 0;
    }
    // Anything above nothing shows as at least 1 kB.
    if (bytes > 0 && value == 0)
        value = 1;

    QString number = interfaceLocale().toString(value, 'f', decimals);
    const QChar point = interfaceLocale().decimalPoint().at(0);
    if (number.contains(point)) {
        while (number.endsWith(u'0'))
            number.chop(1);
        if (number.endsWith(point))
            number.chop(1);
    }
    return number + u' ' + QLatin1String(units[index].name);
}

} // namespace kestu::EntryText
