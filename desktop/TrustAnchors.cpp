/*
 * Lists the PEM files of trusted anchors and builds the maker's trust policy from them, in that
 * order.
 */
#include "TrustAnchors.h"

#include "MainBundle.h"

namespace kestu::TrustAnchors {

QStringList files()
{
    // A set KESTU_ANCHORS replaces both default files instead of adding to them.
    const QString named = qEnvironmentVariable("KESTU_ANCHORS");
    if (!named.isEmpty())
        return {named};
    QStringList files;
    if (const auto bundle = MainBundle::path())
        files.append(*bundle + QStringLiteral("/Contents/Resources/anchors.pem"));
    files.append(QStringLiteral("/etc/kestu/anchors.pem"));
    return files;
}

TrustPolicy kestu()
{
    return TrustPolicy::kestu(files());
}

} // namespace kestu::TrustAnchors
