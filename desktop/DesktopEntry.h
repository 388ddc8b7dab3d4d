#pragma once

#include "DesktopEntryError.h"
#include "platform/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kestu {

// The text of a freedesktop desktop entry: groups of keys in the order they were set,
// written with the format's escapes, and refused whole when a key, language or value
// cannot be carried (never a partial file). Also reads an entry back, for the few keys
// a program asks of a file it finds. For example:
//   DesktopEntry entry;
//   entry.set("Type", "Application");
//   entry.set("Name", name);
//   entry.set("Comment", "da", tagline);
//   entry.set("Exec", DesktopEntry::execValue(program, {"-loginLaunch", "YES"}));
//   entry.setList("Categories", {"Office"});
//   const auto bytes = entry.text();
class DesktopEntry {
public:
    static inline const QString mainGroup = QStringLiteral("Desktop Entry");
    // Longer values are refused; no key of a real entry comes near.
    static constexpr qsizetype maxValueLength = 8192;
    // Larger files are not read as entries.
    static constexpr qint64 maxFileSize = 64 * 1024;

    DesktopEntry() = default;

    // The keys set from now on go into this group (added after the others when new),
    // e.g. "Desktop Action update". The main group comes first.
    void setGroup(const QString &group);

    // A value of type string, iconstring, boolean or number; escaped when written. A key
    // set again keeps its place and takes the new value.
    void set(const QString &key, const QString &value);
    // A localestring in one language: key[locale]=value.
    void set(const QString &key, const QString &locale, const QString &value);
    // A list of strings: each item escaped (';' too) and closed by ';'.
    void setList(const QString &key, const QStringList &items);

    // The value as read or set, escapes undone; nothing when the group or key is absent.
    std::optional<QString> value(const QString &key, const QString &locale = {},
                                 const QString &group = mainGroup) const;

    // The file's bytes in UTF-8, or the first key, language or value it cannot carry.
    Result<QByteArray, DesktopEntryError> text() const;

    // An entry from a file's bytes; nothing when they are not one (not UTF-8, or the
    // first group is not the main group). Lines that are not "key=value" are skipped.
    static std::optional<DesktopEntry> parse(const QByteArray &bytes);
    // The same for a regular file of at most maxFileSize bytes; links are not followed.
    static std::optional<DesktopEntry> read(const QString &path);

    // The value of an Exec key that runs `program` with `arguments`: the program always
    // in double quotes, other arguments quoted when they hold a reserved character;
    // inside quotes '"', '`', '$' and '\' get a backslash, and '%' is doubled everywhere
    // so that it is no field code. set() adds the string escapes on top.
    static QString execValue(const QString &program, const QStringList &arguments = {});
    static QString quotedArgument(const QString &argument);
    // The escapes of a string value: "\\", "\n", "\t", "\r", and "\s" for a space at
    // either end (which readers would otherwise trim).
    static QString escaped(const QString &value);

    // Whether the text can be a key ("A-Za-z0-9-"), a language code (lang_COUNTRY.ENCODING@MODIFIER)
    // or a group name (printable, no brackets).
    static bool isKey(const QString &key);
    static bool isLocale(const QString &locale);
    static bool isGroup(const QString &group);

private:
    struct Line {
        QString group;
        QString key;
        QString locale;
        QString value; // unescaped
        std::optional<QStringList> items;
    };

    void put(Line line);

    QString m_group = mainGroup;
    QStringList m_groups{mainGroup};
    QList<Line> m_lines;
};

} // namespace kestu
