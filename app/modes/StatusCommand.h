#pragma once

#include <QStringList>
#include <QTextStream>

namespace kestu::StatusCommand {

// "-status [address] [-beta]": prints, for every app of a freshly fetched catalog,
// the installed version, the offered version and the status. Returns the exit status.
int run(const QStringList &arguments, QTextStream &out);

// `text` made exactly `width` characters (grapheme clusters) wide: cut, or padded
// on the right with blanks.
QString fitted(const QString &text, int width);

} // namespace kestu::StatusCommand
