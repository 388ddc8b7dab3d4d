#include "ExecLine.h"

namespace kestu::ExecLine {

namespace {

// Inside double quotes a backslash escapes '"', '`', '$' and '\'; '%' is doubled so
// that it is not a field code.
QString quoted(const QString &argument)
{
    QString text = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            text += u'\\';
        if (c == u'%')
            text += u'%';
        text += c;
    }
    text += u'"';
    return text;
}

bool isPlain(const QString &argument)
{
    if (argument.isEmpty())
        return false;
    for (const QChar c : argument) {
        const bool letterOrDigit = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
        if (!letterOrDigit && !QStringView(u"-_./=+:,@").contains(c))
            return false;
    }
    return true;
}

} // namespace

QString escaped(const QString &value)
{
    QString text;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\': text += QStringLiteral("\\\\"); break;
        case '\n': text += QStringLiteral("\\n"); break;
        case '\t': text += QStringLiteral("\\t"); break;
        case '\r': text += QStringLiteral("\\r"); break;
        default: text += c;
        }
    }
    return text;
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
    QString line = quoted(program);
    for (const QString &argument : arguments)
        line += u' ' + (isPlain(argument) ? argument : quoted(argument));
    return escaped(line);
}

} // namespace kestu::ExecLine
