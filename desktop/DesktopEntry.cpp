/*
 * Writes and reads freedesktop desktop entry files. The setters record lines through put(), each
 * keyed by group, key and locale and holding its value unescaped. setGroup() decides which group
 * later setters use and the order of groups in the output. text() walks the groups in that order
 * and checks each group, key, locale and value before escaping it, so any failure gives an error
 * and no bytes. parse() and read() go the other way, rebuilding an entry whose values have the
 * string escapes undone.
 */
#include "DesktopEntry.h"

#include <QStringDecoder>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

namespace kestu {

namespace {

// Control characters have no escape in the format; tab, newline and return do.
bool isCarried(const QString &value)
{
    // Invalid UTF-16 cannot be written as UTF-8. Tab, newline and return pass because escaped()
    // turns them into escapes.
    if (!value.isValidUtf16())
        return false;
    for (const QChar c : value) {
        if (c.category() == QChar::Other_Control && c != u'\t' && c != u'\n' && c != u'\r')
            return false;
    }
    return true;
}

bool needsQuotes(const QString &argument)
{
    // The reserved characters of the Exec syntax; an argument holding none of them can stand bare.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument must be quoted, or it would vanish from the command line.
    if (argument.isEmpty())
        return true;
    for (const QChar c : argument) {
        if (reserved.contains(c))
            return true;
    }
    return false;
}

QString unescaped(QStringView value)
{
    QString result;
    result.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A lone backslash at the very end is kept as it stands.
        if (c != u'\\' || i + 1 == value.size()) {
            result += c;
            continue;
        }
        // For example "a\sb" gives "a b", while "x\;y" keeps its backslash for whoever reads the
        // list.
        const QChar next = value[++i];
        switch (next.unicode()) {
        case 's': result += u' '; break;
        case 'n': result += u'\n'; break;
        case 't': result += u'\t'; break;
        case 'r': result += u'\r'; break;
        case '\\': result += u'\\'; break;
        // Others (a list's "\;") belong to the value's type; they stay as written.
        default: result += c; result += next;
        }
    }
    return result;
}

} // namespace

bool DesktopEntry::isKey(const QString &key)
{
    if (key.isEmpty())
        return false;
    for (const QChar c : key) {
        const char16_t u = c.unicode();
        if (!((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-'))
            return false;
    }
    return true;
}

bool DesktopEntry::isLocale(const QString &locale)
{
    // lang_COUNTRY.ENCODING@MODIFIER, each part after lang optional.
    static const auto letters = [](QStringView part, bool digits) {
        if (part.isEmpty() || part.size() > 16)
            return false;
        for (const QChar c : part) {
            const char16_t u = c.unicode();
            const bool letter = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
            if (!letter && !(digits && ((u >= '0' && u <= '9') || u == '-')))
                return false;
        }
        return true;
    };
    QStringView rest(locale);
    QStringView modifier, encoding, country;
    // Parts are peeled off from the end: for "sr_RS.UTF-8@latin" the modifier is "latin", the
    // encoding "UTF-8", the country "RS" and the language "sr".
    if (const qsizetype at = rest.indexOf(u'@'); at >= 0) {
        modifier = rest.mid(at + 1);
        rest = rest.left(at);
        if (!letters(modifier, true))
            return false;
    }
    if (const qsizetype dot = rest.indexOf(u'.'); dot >= 0) {
        encoding = rest.mid(dot + 1);
        rest = rest.left(dot);
        if (!letters(encoding, true))
            return false;
    }
    if (const qsizetype underscore = rest.indexOf(u'_'); underscore >= 0) {
        country = rest.mid(underscore + 1);
        rest = rest.left(underscore);
        if (!letters(country, false))
            return false;
    }
    // The language part is letters only, at most 8 of them.
    return letters(rest, false) && rest.size() <= 8;
}

bool DesktopEntry::isGroup(const QString &group)
{
    if (group.isEmpty() || group.size() > 256 || !isCarried(group))
        return false;
    for (const QChar c : group) {
        // A bracket inside the name would break the "[group]" header line.
        if (c == u'[' || c == u']' || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

void DesktopEntry::setGroup(const QString &group)
{
    m_group = group;
    // A group set again keeps its first position.
    if (!m_groups.contains(group))
        m_groups.append(group);
}

void DesktopEntry::put(Line line)
{
    for (Line &existing : m_lines) {
        // A line with the same group, key and locale is replaced in place, so lines keep the order
        // in which they were first set.
        if (existing.group == line.group && existing.key == line.key && existing.locale == line.locale) {
            existing = std::move(line);
            return;
        }
    }
    m_lines.append(std::move(line));
}

void DesktopEntry::set(const QString &key, const QString &value)
{
    put({m_group, key, QString(), value, std::nullopt});
}

void DesktopEntry::set(const QString &key, const QString &locale, const QString &value)
{
    put({m_group, key, locale, value, std::nullopt});
}

void DesktopEntry::setList(const QString &key, const QStringList &items)
{
    // The joined value serves value() and the length check; the items are kept so that text() can
    // escape each one separately.
    put({m_group, key, QString(), items.join(u';'), items});
}

std::optional<QString> DesktopEntry::value(const QString &key, const QString &locale, const QString &group) const
{
    for (const Line &line : m_lines) {
        if (line.group == group && line.key == key && line.locale == locale)
            return line.value;
    }
    return std::nullopt;
}

QString DesktopEntry::escaped(const QString &value)
{
    QString result;
    result.reserve(value.size() + 8);
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        switch (c.unicode()) {
        case '\\': result += QStringLiteral("\\\\"); break;
        case '\n': result += QStringLiteral("\\n"); break;
        case '\t': result += QStringLiteral("\\t"); break;
        case '\r': result += QStringLiteral("\\r"); break;
        case ' ':
            // Only a space at either end is escaped: " a b " becomes "\sa b\s", and a lone " "
            // becomes "\s".
            result += i == 0 || i == value.size() - 1 ? QStringLiteral("\\s") : QStringLiteral(" ");
            break;
        default: result += c;
        }
    }
    return result;
}

QString DesktopEntry::quotedArgument(const QString &argument)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        // Inside double quotes, the Exec syntax needs a backslash before these four characters.
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        // '%' is doubled so that a launcher does not read it as a field code such as %f.
        if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    quoted += u'"';
    return quoted;
}

QString DesktopEntry::execValue(const QString &program, const QStringList &arguments)
{
    QString value = quotedArgument(program);
    for (const QString &argument : arguments) {
        value += u' ';
        if (needsQuotes(argument))
            value += quotedArgument(argument);
        else
            value += QString(argument).replace(u'%', QStringLiteral("%%"));
    }
    return value;
}

Result<QByteArray, DesktopEntryError> DesktopEntry::text() const
{
    QString out;
    for (const QString &group : m_groups) {
        // An unusable group, key, locale or value stops the whole text and names the offender, so
        // no partial file is produced.
        if (!isGroup(group))
            return DesktopEntryError::unusableKey(group);
        // Groups after the first are separated by a blank line.
        if (!out.isEmpty())
            out += u'\n';
        out += u'[' + group + QStringLiteral("]\n");
        for (const Line &line : m_lines) {
            if (line.group != group)
                continue;
            if (!isKey(line.key))
                return DesktopEntryError::unusableKey(line.key);
            if (!line.locale.isEmpty() && !isLocale(line.locale))
                return DesktopEntryError::unusableLocale(line.locale);
            const QString name = line.locale.isEmpty() ? line.key : line.key + u'[' + line.locale + u']';
            // The length and character checks run on the unescaped value; a list is checked as its
            // ';'-joined form.
            if (line.value.size() > maxValueLength)
                return DesktopEntryError::tooLong(name);
            if (!isCarried(line.value))
                return DesktopEntryError::unusableValue(name);
            QString value;
            if (line.items) {
                for (const QString &item : *line.items)
                    value += escaped(item).replace(u';', QStringLiteral("\\;")) + u';';
            } else
                value = escaped(line.value);
            out += name + u'=' + value + u'\n';
        }
    }
    return out.toUtf8();
}

std::optional<DesktopEntry> DesktopEntry::parse(const QByteArray &bytes)
{
    // With a stateless decoder, any invalid UTF-8 sequence sets hasError, and the whole file is
    // refused.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    DesktopEntry entry;
    // The default constructor starts with the main group; clearing the list lets the file's own
    // group order be recorded.
    entry.m_groups.clear();
    bool inGroup = false;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            const QString group = line.mid(1, line.size() - 2).toString();
            // The first group must be the main group; later groups may have any name.
            if (!inGroup && group != mainGroup)
                return std::nullopt;
            inGroup = true;
            entry.setGroup(group);
            continue;
        }
        // A key line before any group header means the bytes are not an entry.
        if (!inGroup)
            return std::nullopt;
        const qsizetype equals = line.indexOf(u'=');
        // A line without '=', or one with nothing before it, is skipped, not refused.
        if (equals <= 0)
            continue;
        QStringView name = line.left(equals).trimmed();
        QString locale;
        // A name like "Comment[da]" splits into key "Comment" and locale "da"; a '[' at the start
        // is not taken as a locale.
        if (const qsizetype open = name.indexOf(u'['); open > 0 && name.endsWith(u']')) {
            locale = name.mid(open + 1, name.size() - open - 2).toString();
            name = name.left(open);
        }
        // Keys and locales are not checked here. A list value keeps its "\;" escapes and is stored
        // as one string, not as items.
        entry.set(name.toString(), locale, unescaped(line.mid(equals + 1).trimmed()));
    }
    if (!inGroup)
        return std::nullopt;
    return entry;
}

std::optional<DesktopEntry> DesktopEntry::read(const QString &path)
{
    // Without blocking or following a link: the folder is the user's.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    QByteArray bytes;
    bool whole = false;
    // The type and size come from the opened descriptor, so they describe the same file that is
    // then read.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= maxFileSize) {
        bytes.resize(qsizetype(info.st_size));
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
            // An error or an early end of file stops the loop, and the short result is then
            // refused below.
            if (n <= 0)
                break;
            done += n;
        }
        whole = done == bytes.size();
    }
    ::close(fd);
    if (!whole)
        return std::nullopt;
    return parse(bytes);
}

} // namespace kestu
