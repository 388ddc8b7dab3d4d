// A separate process that downloads and installs one release the way the launcher
// does, so that a test can kill it at any moment; and that sweeps as the launcher's
// next start would.
//
//   install_driver install <url> <size> <sha256> <version> <existing app> <folder> <downloads>
//   install_driver goback <kept version> <existing app> <keep folder>
//   install_driver patch <patch> <from version> <version> <existing app>
//   install_driver sweep <downloads> <folder> [<keep folder>]
#include "bundle/Checksum.h"
#include "install/DeltaUpdate.h"
#include "download/Downloader.h"
#include "install/Installer.h"
#include "install/KeptVersions.h"
#include "install/Leftovers.h"
#include "platform/ErrorMessage.h"
#include "platform/HeldFolder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>
#include <QUrl>

#include <cstdio>

using namespace kestu;

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments().mid(1);
    QTextStream err(stderr);
    if ((args.size() == 3 || args.size() == 4) && args[0] == "sweep") {
        Leftovers::sweep(args[1], {args[2]});
        if (args.size() == 4)
            KeptVersions(args[3]).sweep();
        return 0;
    }
    if (args.size() == 4 && args[0] == "goback") {
        const TrustPolicy policy = TrustPolicy::kestu({qEnvironmentVariable("KESTU_ANCHORS")});
        const auto back = Installer(policy).goBack(KeptVersions(args[3]), "dk.quorelmedia.foo", args[1], args[2]);
        if (!back.ok()) {
            err << messageOf(back.error()) << '\n';
            return 1;
        }
        std::fputs("tilbage\n", stdout);
        std::fflush(stdout);
        return 0;
    }
    if (args.size() == 5 && args[0] == "patch") {
        CatalogApp app;
        app.id = "foo";
        app.name = "Foo";
        app.bundleID = "dk.quorelmedia.foo";
        const auto digest = Checksum::sha256(args[1]);
        const ReleaseDelta delta{args[2], QFileInfo(args[1]).fileName(), QFileInfo(args[1]).size(),
                                 digest.ok() ? *digest : QString()};
        Release release;
        release.version = args[3];
        release.size = 1LL << 30;
        const TrustPolicy policy = TrustPolicy::kestu({qEnvironmentVariable("KESTU_ANCHORS")});
        const auto patched = DeltaUpdate::update(args[1], delta, app, release, args[4], policy);
        if (!patched.ok()) {
            err << messageOf(patched.error()) << '\n';
            return 1;
        }
        std::fputs("opdateret\n", stdout);
        std::fflush(stdout);
        return 0;
    }
    if (args.size() != 8 || args[0] != "install") {
        err << "usage: install_driver install <url> <size> <sha256> <version> <app> <folder> <downloads>\n";
        return 2;
    }
    const QUrl url(args[1]);
    auto operation = HeldFolder::make(args[7], QString::fromLatin1(Leftovers::operationPrefix));
    if (!operation.ok()) {
        err << operation.error().message() << '\n';
        return 1;
    }
    const QString file = operation->path() + u'/' + QFileInfo(url.path()).fileName();
    if (auto fetched = Downloader().download(url, file, args[2].toLongLong(), {}); !fetched.ok()) {
        err << messageOf(fetched.error()) << '\n';
        return 1;
    }
    CatalogApp app;
    app.id = "foo";
    app.name = "Foo";
    app.bundleID = "dk.quorelmedia.foo";
    Release release;
    release.version = args[4];
    release.file = QFileInfo(file).fileName();
    release.sha256 = args[3];
    // The test names the anchors it trusts, as the launcher's own setting would.
    const TrustPolicy policy = TrustPolicy::kestu({qEnvironmentVariable("KESTU_ANCHORS")});
    const auto installed = Installer(policy).install(file, app, release, args[5], args[6]);
    if (!installed.ok()) {
        err << messageOf(installed.error()) << '\n';
        return 1;
    }
    // The success report, which a test can find among the system calls.
    std::fputs("installeret\n", stdout);
    std::fflush(stdout);
    return 0;
}
