// The floor under any command-line mode: a Qt program that makes its QCoreApplication,
// reads its arguments and ends. bench/compare sets `Kestulauncher -status` on an empty
// catalog beside it.
#include <QCoreApplication>
#include <QStringList>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    return arguments.contains(QStringLiteral("-status")) ? 0 : 2;
}
