#include "Snapshots.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace kestu::Snapshots {

namespace {

[[noreturn]] void unavailable()
{
    const QString message = QCoreApplication::translate("Snapshots", "FEJL: denne tilstand findes ikke i denne udgave.");
    std::fprintf(stdout, "%s\n", message.toLocal8Bit().constData());
    std::fflush(stdout);
    std::exit(2);
}

} // namespace

void run(const QString &, const QStringList &)
{
    unavailable();
}

void selfTest(const QString &, const QString &)
{
    unavailable();
}

} // namespace kestu::Snapshots
