#include "ModeDispatch.h"

namespace kestu {

ModeDispatch ModeDispatch::decide(const QStringList &arguments)
{
    if (arguments.contains(QStringLiteral("-publish")) || arguments.contains(QStringLiteral("-status")))
        return {Mode::headless, {}, {}};

    // Only the first occurrence counts; too few operands let the next rule decide.
    const qsizetype snapshots = arguments.indexOf(QStringLiteral("-snapshots"));
    if (snapshots >= 0 && snapshots + 1 < arguments.size())
        return {Mode::snapshots, arguments[snapshots + 1], {}};

    const qsizetype selfTest = arguments.indexOf(QStringLiteral("-selftest-ui"));
    if (selfTest >= 0 && selfTest + 2 < arguments.size())
        return {Mode::selfTest, arguments[selfTest + 2], arguments[selfTest + 1]};

    return {Mode::window, {}, {}};
}

} // namespace kestu
