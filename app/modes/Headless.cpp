#include "Headless.h"

namespace kestu::Headless {

int run(const QStringList &arguments)
{
    if (arguments.contains(QStringLiteral("-publish")))
        return 2; // the publish command is not part of this build yet
    if (arguments.contains(QStringLiteral("-status")))
        return 2; // the status command is not part of this build yet
    return 2;
}

} // namespace kestu::Headless
