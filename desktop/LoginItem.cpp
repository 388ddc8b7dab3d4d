#include "LoginItem.h"

#include "desktop/Defaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kestu::LoginItem {

namespace {

// Desktop entries are small; a larger file is not one of ours and reads as plain text.
constexpr qint64 maxLineLength = 64 * 1024;

// Quotes one argument of an Exec key: inside double quotes a backslash escapes
// '"', '`', '$' and '\'; '%' is doubled so that it is not a field code.
QString quotedArgument(const QString &argument)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    quoted += u'"';
    return quoted;
}

// The escapes of a desktop entry's string values, applied after the quoting.
QString escapedValue(const QString &value)
{
    QString escaped;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\': escaped += QStringLiteral("\\\\"); break;
        case '\n': escaped += QStringLiteral("\\n"); break;
        case '\t': escaped += QStringLiteral("\\t"); break;
        case '\r': escaped += QStringLiteral("\\r"); break;
        default: escaped += c;
        }
    }
    return escaped;
}

} // namespace

QString desktopFile()
{
    return Defaults::configFolder() + QStringLiteral("/autostart/dk.quorelmedia.kestulauncher.desktop");
}

QString execLine(const QString &program)
{
    return escapedValue(quotedArgument(program) + QStringLiteral(" -loginLaunch YES"));
}

bool isEnabled()
{
    QFile file(desktopFile());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine(maxLineLength)).trimmed();
        if (line.startsWith(u'[')) {
            inMainGroup = line == u"[Desktop Entry]";
            continue;
        }
        if (!inMainGroup || !line.startsWith(u"Hidden"))
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0 && line.left(equals).trimmed() == u"Hidden" && line.mid(equals + 1).trimmed() == u"true")
            return false;
    }
    return true;
}

Result<void, QString> setEnabled(bool enabled)
{
    const QString path = desktopFile();
    if (!enabled) {
        QFile file(path);
        if (!QFileInfo::exists(path) || file.remove())
            return {};
        return QStringLiteral("%1: %2").arg(path, file.errorString());
    }

    const QString program = QCoreApplication::applicationFilePath();
    if (program.isEmpty())
        return QStringLiteral("the program's own path is unknown");
    const QString folder = QFileInfo(path).path();
    if (!QDir().mkpath(folder))
        return QStringLiteral("%1: the folder cannot be made").arg(folder);

    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Kestu Vezuzudi\n"
                                         "Exec=%1\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(execLine(program));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("%1: %2").arg(path, file.errorString());
    const QByteArray bytes = entry.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit())
        return QStringLiteral("%1: %2").arg(path, file.errorString());
    return {};
}

} // namespace kestu::LoginItem
