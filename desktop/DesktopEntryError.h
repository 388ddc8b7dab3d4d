#pragma once

#include <QString>

namespace kestu {

// Why an app gets no menu entry, or why one was not written or removed.
class DesktopEntryError {
public:
    enum class Kind {
        unusableKey,    // a key or group name the format cannot carry ("=", "[", spaces…)
        unusableLocale, // a language code that is not one
        unusableValue,  // a value with characters an entry cannot carry, or none at all
        tooLong,        // a value longer than any sane entry has
        unusableID,     // a bundle identifier that cannot name a file in the menu folders
        notApp,         // the folder is no app bundle, or not the one named
        noExecutable,   // the bundle names no program that can be started
        unreadableIcon, // the bundle's icon does not read as an image
        usersOwn,       // an entry of that name is the user's own: never touched
        cannotWrite,    // the file system refused
        linked,         // a folder of the menu or the icon theme is a symbolic link: not followed
    };

    static DesktopEntryError unusableKey(const QString &key) { return {Kind::unusableKey, key, {}}; }
    static DesktopEntryError unusableLocale(const QString &locale) { return {Kind::unusableLocale, locale, {}}; }
    static DesktopEntryError unusableValue(const QString &key) { return {Kind::unusableValue, key, {}}; }
    static DesktopEntryError tooLong(const QString &key) { return {Kind::tooLong, key, {}}; }
    static DesktopEntryError unusableID(const QString &id) { return {Kind::unusableID, id, {}}; }
    static DesktopEntryError notApp(const QString &bundle) { return {Kind::notApp, bundle, {}}; }
    static DesktopEntryError noExecutable(const QString &bundle) { return {Kind::noExecutable, bundle, {}}; }
    static DesktopEntryError unreadableIcon(const QString &path) { return {Kind::unreadableIcon, path, {}}; }
    static DesktopEntryError usersOwn(const QString &path) { return {Kind::usersOwn, path, {}}; }
    static DesktopEntryError linked(const QString &path) { return {Kind::linked, path, {}}; }
    static DesktopEntryError cannotWrite(const QString &path, const QString &reason)
    {
        return {Kind::cannotWrite, path, reason};
    }

    Kind kind() const { return m_kind; }
    // The key, locale, id or path the case is about (shown with its control characters
    // replaced, as outside input); the system's reason for cannotWrite.
    const QString &subject() const { return m_subject; }
    const QString &reason() const { return m_reason; }

    // The case's name as written in code, for logs and tests.
    static const char *name(Kind kind);
    const char *name() const { return name(m_kind); }

    // Outside text as a log line may show it: control characters replaced, cut short.
    static QString shown(const QString &text);

    // The message in the interface language.
    QString message() const;

    bool operator==(const DesktopEntryError &) const = default;

private:
    DesktopEntryError(Kind kind, QString subject, QString reason);

    Kind m_kind;
    QString m_subject;
    QString m_reason;
};

} // namespace kestu
