// kestusign: makes a PKI for sealing app bundles, seals and notarises bundles, and
// checks them as the launcher does. Exit status 0 on success, 1 when a check or the
// work fails, 2 for a usage error; a failure is explained in one line.
#include "Pki.h"

#include "seal/BundleSeal.h"
#include "seal/CodeSignature.h"
#include "seal/TrustPolicy.h"

#include <QCoreApplication>
#include <QDir>
#include <QMap>
#include <QStringList>

#include <cstdio>
#include <optional>

using namespace kestu;

namespace {

// The anchors the tool trusts: the file named by KESTU_ANCHORS; otherwise
// Contents/Resources/anchors.pem of its own bundle (when it runs from one) and
// /etc/kestu/anchors.pem.
QStringList anchorFiles()
{
    const QString named = qEnvironmentVariable("KESTU_ANCHORS");
    if (!named.isEmpty())
        return {named};
    QStringList files;
    QDir bundle(QCoreApplication::applicationDirPath());
    if (bundle.cdUp() && bundle.cdUp() && bundle.dirName().endsWith(QLatin1String(".app")))
        files.append(bundle.path() + QStringLiteral("/Contents/Resources/anchors.pem"));
    files.append(QStringLiteral("/etc/kestu/anchors.pem"));
    return files;
}

enum Status { ok = 0, failed = 1, usage = 2 };

const char synopsis[] = "kestusign pki DIR --team T\n"
                        "kestusign sign BUNDLE --key K --cert C [--chain PEM]\n"
                        "kestusign notarize BUNDLE --key K --cert C [--chain PEM]\n"
                        "kestusign verify BUNDLE [--team T] [--no-notarization]\n";

void printLine(FILE *stream, const QString &text)
{
    std::fprintf(stream, "%s\n", text.toLocal8Bit().constData());
}

int usageError(const QString &reason)
{
    printLine(stderr, QStringLiteral("kestusign: %1").arg(reason));
    return usage;
}

int failure(const QString &reason)
{
    printLine(stderr, QStringLiteral("kestusign: %1").arg(reason));
    return failed;
}

struct Command {
    QString path;
    QMap<QString, QString> values; // options with a value
    bool noNotarization = false;
};

// Reads "PATH --option value ..." with the options `valued` (each at most once) and,
// for verify, the flag --no-notarization.
std::optional<Command> parse(const QStringList &arguments, const QStringList &valued, bool flagAllowed,
                             QString &problem)
{
    Command command;
    bool havePath = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--no-notarization") && flagAllowed) {
            command.noNotarization = true;
        } else if (valued.contains(argument)) {
            if (i + 1 >= arguments.size()) {
                problem = QCoreApplication::translate("kestusign", "%1 mangler en værdi").arg(argument);
                return std::nullopt;
            }
            if (command.values.contains(argument)) {
                problem = QCoreApplication::translate("kestusign", "%1 er angivet to gange").arg(argument);
                return std::nullopt;
            }
            command.values.insert(argument, arguments.at(++i));
        } else if (argument.startsWith(QLatin1String("--"))) {
            problem = QCoreApplication::translate("kestusign", "ukendt tilvalg %1").arg(argument);
            return std::nullopt;
        } else if (!havePath) {
            command.path = argument;
            havePath = true;
        } else {
            problem = QCoreApplication::translate("kestusign", "uventet argument %1").arg(argument);
            return std::nullopt;
        }
    }
    if (!havePath) {
        problem = QCoreApplication::translate("kestusign", "stien mangler");
        return std::nullopt;
    }
    return command;
}

int run(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return usageError(QCoreApplication::translate("kestusign", "en kommando mangler; brug --help"));
    const QString name = arguments.first();
    const QStringList rest = arguments.mid(1);
    if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
        std::fputs(synopsis, stdout);
        return ok;
    }

    QString problem;
    if (name == QLatin1String("pki")) {
        const auto command = parse(rest, {QStringLiteral("--team")}, false, problem);
        if (!command)
            return usageError(problem);
        const QString team = command->values.value(QStringLiteral("--team"));
        if (team.isEmpty())
            return usageError(QCoreApplication::translate("kestusign", "--team mangler"));
        if (auto made = Pki::make(command->path, team); !made)
            return failure(made.error().message());
        return ok;
    }
    if (name == QLatin1String("sign") || name == QLatin1String("notarize")) {
        const auto command = parse(rest, {QStringLiteral("--key"), QStringLiteral("--cert"), QStringLiteral("--chain")},
                                   false, problem);
        if (!command)
            return usageError(problem);
        for (const QString &option : {QStringLiteral("--key"), QStringLiteral("--cert")}) {
            if (command->values.value(option).isEmpty())
                return usageError(QCoreApplication::translate("kestusign", "%1 mangler").arg(option));
        }
        const SigningIdentity identity{command->values.value(QStringLiteral("--key")),
                                       command->values.value(QStringLiteral("--cert")),
                                       command->values.value(QStringLiteral("--chain"))};
        const auto done = name == QLatin1String("sign") ? BundleSeal::sign(command->path, identity)
                                                         : BundleSeal::notarize(command->path, identity);
        if (!done)
            return failure(done.error().message());
        return ok;
    }
    if (name == QLatin1String("verify")) {
        const auto command = parse(rest, {QStringLiteral("--team")}, true, problem);
        if (!command)
            return usageError(problem);
        const TrustPolicy policy(command->values.value(QStringLiteral("--team"), TrustPolicy::kestu().teamID),
                                 !command->noNotarization, anchorFiles());
        const auto verified = CodeSignature::verify(command->path, policy);
        if (verified) {
            std::puts("OK");
            return ok;
        }
        const InstallError &error = verified.error();
        QString line = QString::fromLatin1(error.name());
        if (!error.detail().isEmpty())
            line += QStringLiteral(": ") + error.detail();
        printLine(stdout, line);
        return failed;
    }
    return usageError(QCoreApplication::translate("kestusign", "ukendt kommando %1; brug --help").arg(name));
}

} // namespace

int main(int argc, char **argv)
{
    // The application object gives the program's own bundle, where anchors may live.
    QCoreApplication app(argc, argv);
    return run(app.arguments().mid(1));
}
