#include "LoginItem.h"

#include "desktop/Defaults.h"
#include "desktop/DesktopEntry.h"
#include "desktop/MainBundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>

namespace kestu::LoginItem {

namespace {

// Desktop entries are small; a larger file is not one of ours and reads as plain text.
constexpr qint64 maxLineLength = 64 * 1024;

const QStringList loginArguments{QStringLiteral("-loginLaunch"), QStringLiteral("YES")};

} // namespace

QString desktopFile()
{
    return Defaults::configFolder() + QStringLiteral("/autostart/dk.quorelmedia.kestulauncher.desktop");
}

QString execLine(const QString &program)
{
    return DesktopEntry::escaped(DesktopEntry::execValue(program, loginArguments));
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
        if (!inMainGroup)
            continue;
        // The desktop's start-up settings turn an item off either way; both are the
        // user's choice, so either one counts as off.
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if ((key == u"Hidden" && value == u"true") || (key == u"X-GNOME-Autostart-enabled" && value == u"false"))
            return false;
    }
    return true;
}

namespace {

// The entry that starts the program the launcher's own entry starts (see MainBundle).
Result<QByteArray, QString> entryText()
{
    const QString program = MainBundle::executable();
    if (program.isEmpty())
        return QStringLiteral("the program's own path is unknown");
    DesktopEntry entry;
    entry.set(QStringLiteral("Type"), QStringLiteral("Application"));
    entry.set(QStringLiteral("Name"), QStringLiteral("Kestu Vezuzudi"));
    entry.set(QStringLiteral("Exec"), DesktopEntry::execValue(program, loginArguments));
    // A bundle removed without the launcher's help leaves this file behind; with
    // TryExec the session skips it instead of failing to start it at every login.
    entry.set(QStringLiteral("TryExec"), program);
    entry.set(QStringLiteral("X-GNOME-Autostart-enabled"), QStringLiteral("true"));
    auto text = entry.text();
    if (!text)
        return text.error().message();
    return *text;
}

Result<void, QString> write(const QString &path, const QByteArray &bytes)
{
    const QString folder = QFileInfo(path).path();
    if (!QDir().mkpath(folder))
        return QStringLiteral("%1: the folder cannot be made").arg(folder);
    // QSaveFile writes where a link points: a link under the file's name goes first,
    // so that the file written is the launcher's own and nothing outside changes.
    if (QFileInfo(path).isSymLink() && !QFile::remove(path))
        return QStringLiteral("%1: the link there cannot be removed").arg(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("%1: %2").arg(path, file.errorString());
    if (file.write(bytes) != bytes.size() || !file.commit())
        return QStringLiteral("%1: %2").arg(path, file.errorString());
    return {};
}

} // namespace

Result<void, QString> setEnabled(bool enabled)
{
    const QString path = desktopFile();
    if (!enabled) {
        QFile file(path);
        if (!QFileInfo::exists(path) || file.remove())
            return {};
        return QStringLiteral("%1: %2").arg(path, file.errorString());
    }
    const auto entry = entryText();
    if (!entry)
        return entry.error();
    return write(path, *entry);
}

Result<void, QString> refresh()
{
    const auto entry = entryText();
    if (!entry || !isEnabled())
        return {};
    QFile file(desktopFile());
    if (file.open(QIODevice::ReadOnly) && file.size() <= maxLineLength && file.readAll() == *entry)
        return {};
    return write(desktopFile(), *entry);
}

} // namespace kestu::LoginItem
