#include "ExecLine.h"

#include "DesktopEntry.h"

namespace kestu::ExecLine {

// The quoting and the escapes are the desktop entry writer's, so that the launcher's own
// entry, its login item and the apps' entries start programs alike.
QString escaped(const QString &value)
{
    return DesktopEntry::escaped(value);
}

bool isWritable(const QString &value)
{
    for (const QChar c : value) {
        if ((c.unicode() < 0x20 && c != u'\n' && c != u'\t' && c != u'\r') || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

QString of(const QString &program, const QStringList &arguments)
{
    return DesktopEntry::escaped(DesktopEntry::execValue(program, arguments));
}

} // namespace kestu::ExecLine
