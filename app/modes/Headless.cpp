#include "Headless.h"

#include "PublishCommand.h"
#include "StatusCommand.h"

#include <cstdio>

namespace kestu::Headless {

int run(const QStringList &arguments)
{
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    const int status = run(arguments, out);
    out.flush();
    return status;
}

int run(const QStringList &arguments, QTextStream &out)
{
    if (arguments.contains(QStringLiteral("-publish")))
        return PublishCommand::run(arguments, out);
    if (arguments.contains(QStringLiteral("-status")))
        return StatusCommand::run(arguments, out);
    return 2;
}

} // namespace kestu::Headless
