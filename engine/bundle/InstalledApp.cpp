#include "InstalledApp.h"

#include "platform/AppVersion.h"
#include "catalog/FieldHash.h"
#include "platform/PropertyList.h"

#include <QFileInfo>

namespace kestu {

namespace {

std::optional<QString> textValue(const QVariantMap &info, const QString &key)
{
    const auto it = info.constFind(key);
    if (it == info.constEnd() || it->typeId() != QMetaType::QString)
        return std::nullopt;
    return it->toString();
}

// A whole decimal number: an optional sign, then only ASCII digits, within 64 bits.
std::optional<qint64> buildNumber(const QString &text)
{
    QStringView digits(text);
    bool negative = false;
    if (digits.startsWith(u'+') || digits.startsWith(u'-')) {
        negative = digits.front() == u'-';
        digits = digits.mid(1);
    }
    if (digits.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c.unicode() - u'0';
        // Accumulate negatively so that the most negative value fits too.
        if (__builtin_mul_overflow(value, 10, &value) || __builtin_sub_overflow(value, digit, &value))
            return std::nullopt;
    }
    if (negative)
        return value;
    if (value == std::numeric_limits<qint64>::min())
        return std::nullopt;
    return -value;
}

} // namespace

std::optional<InstalledApp> InstalledApp::read(const QString &bundle)
{
    const auto info = PropertyList::readDictionary(bundle + QStringLiteral("/Contents/Info.plist"));
    if (!info)
        return std::nullopt;
    const auto bundleID = textValue(*info, QStringLiteral("CFBundleIdentifier"));
    if (!bundleID)
        return std::nullopt;

    InstalledApp app;
    app.url = bundle;
    app.bundleID = *bundleID;
    QString folder = bundle;
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    app.name = textValue(*info, QStringLiteral("CFBundleDisplayName"))
                   .value_or(textValue(*info, QStringLiteral("CFBundleName"))
                                 .value_or(QFileInfo(folder).completeBaseName()));
    app.version = textValue(*info, QStringLiteral("CFBundleShortVersionString")).value_or(QStringLiteral("0"));
    app.build = textValue(*info, QStringLiteral("CFBundleVersion"));
    app.minimumSystem = textValue(*info, QStringLiteral("LSMinimumSystemVersion"));
    return app;
}

bool InstalledApp::isOlder(const Release &release) const
{
    const AppVersion mine(version), theirs(release.version);
    if (mine != theirs)
        return mine < theirs;
    if (!build || !release.build || build->isEmpty())
        return false;
    const auto a = buildNumber(*build), b = buildNumber(*release.build);
    return a && b && *a < *b;
}

size_t qHash(const InstalledApp &a, size_t seed)
{
    return hashFields(seed, a.url, a.bundleID, a.name, a.version, a.build, a.minimumSystem);
}

} // namespace kestu
