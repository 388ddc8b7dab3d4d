// A separate process that moves an installed app to the trash the way the launcher's
// uninstall does, so that a test can read the order of its system calls.
//
//   uninstall_driver <app>
#include "desktop/Trash.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments().mid(1);
    QTextStream err(stderr);
    if (args.size() != 1) {
        err << "usage: uninstall_driver <app>\n";
        return 2;
    }
    if (!kestu::Trash::moveToTrash(args[0])) {
        err << "not moved to the trash: " << args[0] << '\n';
        return 1;
    }
    // The success report, which a test can find among the system calls.
    std::fputs("i papirkurven\n", stdout);
    std::fflush(stdout);
    return 0;
}
