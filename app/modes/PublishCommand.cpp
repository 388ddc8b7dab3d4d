#include "PublishCommand.h"

#include "desktop/TrustAnchors.h"
#include "platform/ErrorMessage.h"
#include "publish/CatalogSource.h"
#include "publish/PublishedIcon.h"
#include "publish/Publisher.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>

#include <optional>

namespace kestu::PublishCommand {

namespace {

// The moment a reproducible build fixes in SOURCE_DATE_EPOCH (seconds since 1970 in
// UTC); none when it is not set. Anything else there is refused rather than ignored: a
// CI job that means to fix the time should not quietly get the clock's.
std::optional<std::optional<QDateTime>> fixedTimeOf(const QByteArray &text)
{
    if (text.isEmpty())
        return std::optional<QDateTime>();
    bool ok = false;
    const qint64 seconds = text.trimmed().toLongLong(&ok);
    if (!ok || seconds < 0 || seconds > 253402300799) // up to the end of year 9999
        return std::nullopt;
    return std::optional<QDateTime>(QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC));
}

// A pass phrase as a file or variable holds it: one line, its line end not part of it.
QByteArray passphraseIn(QByteArray text)
{
    if (text.endsWith('\n'))
        text.chop(1);
    if (text.endsWith('\r'))
        text.chop(1);
    return text;
}
constexpr qint64 maxPassphrase = 4096;

} // namespace

int run(const QStringList &arguments, QTextStream &out)
{
    QTextStream notes(stderr);
    notes.setEncoding(QStringConverter::Utf8);
    const int status = run(arguments, out, notes);
    notes.flush();
    return status;
}

// Every line here is plain Danish in every interface language: scripts read them.
int run(const QStringList &arguments, QTextStream &out, QTextStream &notes)
{
    const qsizetype flag = arguments.indexOf(QStringLiteral("-publish"));
    if (flag < 0 || flag + 2 >= arguments.size()) {
        out << QStringLiteral("Brug: Kestulauncher -publish <kilde.json> <mappe>")
            << Qt::endl;
        return 2;
    }
    const QString source = CatalogSource::resolve(QDir::currentPath(), arguments.at(flag + 1));
    const QString folder = CatalogSource::resolve(QDir::currentPath(), arguments.at(flag + 2));

    // "-tjek": every check, nothing written; standard output then holds what would
    // change, and the lines of the checks themselves go beside it.
    const bool checkOnly = arguments.contains(QStringLiteral("-tjek"));
    QTextStream &logTo = checkOnly ? notes : out;
    Publisher publisher(TrustAnchors::kestu(), [&logTo](const QString &line) { logTo << line << Qt::endl; },
                        PublishedIcon::write);
    if (checkOnly)
        publisher.checkOnly([&out](const QString &line) { out << line << Qt::endl; });
    // "-fuldt": every release file opened and checked, whatever the last publication learned.
    publisher.setCheckEverything(arguments.contains(QStringLiteral("-fuldt")));
    publisher.noteWith([&notes](const QString &line) { notes << line << Qt::endl; });
    const auto fixedTime = fixedTimeOf(qgetenv("SOURCE_DATE_EPOCH"));
    if (!fixedTime) {
        out << QStringLiteral("FEJL: SOURCE_DATE_EPOCH skal være et antal sekunder siden 1970-01-01 00:00 UTC")
            << Qt::endl;
        return 2;
    }
    if (*fixedTime)
        publisher.setReproducible(true);
    // Signing: "-nøgle <key.pem> -certifikat <cert.pem>", optionally "-kæde <pem>",
    // "-nøglekode <file>" and "-gyldighed <days>".
    const auto option = [&](const QString &name) -> std::optional<QString> {
        const qsizetype at = arguments.indexOf(name);
        if (at < 0 || at + 1 >= arguments.size())
            return std::nullopt;
        return CatalogSource::resolve(QDir::currentPath(), arguments.at(at + 1));
    };
    const auto key = option(QStringLiteral("-nøgle"));
    const auto certificate = option(QStringLiteral("-certifikat"));
    if (key.has_value() != certificate.has_value()) {
        out << QStringLiteral("Brug: Kestulauncher -publish <kilde.json> <mappe> [-nøgle <nøgle.pem> -certifikat "
                              "<certifikat.pem> [-kæde <kæde.pem>] [-nøglekode <fil>] [-gyldighed <dage>]]")
            << Qt::endl;
        return 2;
    }
    if (key) {
        Publisher::Signing signing;
        signing.identity = {*key, *certificate, option(QStringLiteral("-kæde")).value_or(QString())};
        // The pass phrase of an encrypted key never stands on the command line, where
        // the process list and CI logs show it: a file names it, or the environment.
        if (const auto file = option(QStringLiteral("-nøglekode"))) {
            QFile in(*file);
            if (!in.open(QIODevice::ReadOnly)) {
                out << QStringLiteral("FEJL: Nøglekoden kan ikke læses: ") + *file + QStringLiteral(" (")
                           + in.errorString() + u')'
                    << Qt::endl;
                return 1;
            }
            signing.identity.passphrase = passphraseIn(in.read(maxPassphrase));
        } else if (qEnvironmentVariableIsSet("KESTU_NOEGLEKODE")) {
            signing.identity.passphrase = passphraseIn(qgetenv("KESTU_NOEGLEKODE"));
        }
        const qsizetype days = arguments.indexOf(QStringLiteral("-gyldighed"));
        if (days >= 0) {
            bool ok = false;
            signing.validDays = days + 1 < arguments.size() ? arguments.at(days + 1).toInt(&ok) : 0;
            if (!ok || signing.validDays < 1 || signing.validDays > 3650) {
                out << QStringLiteral("FEJL: -gyldighed skal være et antal dage fra 1 til 3650") << Qt::endl;
                return 2;
            }
        }
        publisher.signWith(signing);
    }
    const auto published = publisher.publish(source, folder, fixedTime->value_or(QDateTime::currentDateTimeUtc()));
    if (!published) {
        out << QStringLiteral("FEJL: ") + messageOf(published.error()) << Qt::endl;
        return 1;
    }

    qsizetype files = 0;
    qint64 bytes = 0;
    auto count = [&](const CatalogApp &app) {
        files += app.releases.size();
        for (const Release &release : app.releases)
            bytes += release.size;
    };
    for (const CatalogApp &app : published->apps)
        count(app);
    if (published->vezuzudi)
        count(*published->vezuzudi);
    out << QStringLiteral("%1/katalog.json: %2 apps, %3 filer, %4")
               .arg(folder)
               .arg(published->apps.size())
               .arg(files)
               // One notation whatever the locale: scripts compare and parse the line.
               .arg(QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat))
        << (checkOnly ? QStringLiteral(" (kontrol: intet er skrevet)") : QString()) << Qt::endl;
    if (published->serial && !checkOnly) {
        out << QStringLiteral("%1/%2: løbenummer %3, udløber %4")
                   .arg(folder, QLatin1String(Publisher::signatureFile))
                   .arg(*published->serial)
                   .arg(*published->expires)
            << Qt::endl;
    }
    return 0;
}

} // namespace kestu::PublishCommand
