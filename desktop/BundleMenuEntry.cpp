/*
 * Builds the menu entry for one installed app bundle. make() resolves the bundle's absolute path
 * and reads Contents/Info.plist, and requires the plist's identifier to match the catalog's. It
 * then takes the name, comment, executable and icon from the plist, with the catalog's texts as
 * the fallback. Each value is refused through checked(), isPlainName() or a file test. The
 * accepted values go into a DesktopEntry in a fixed key order, and the entry's text() is rendered
 * last, so the stored bytes match the entry. Any refusal returns a DesktopEntryError and no entry.
 */
#include "BundleMenuEntry.h"

#include "MenuCategories.h"
#include "platform/PropertyList.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace kestu {

namespace {

// Only a string value with some non-blank text counts; a number, a list or a missing key gives
// nothing, so the caller falls back. The text is returned untrimmed.
std::optional<QString> textValue(const QVariantMap &info, const QString &key)
{
    const QVariant value = info.value(key);
    if (value.typeId() != QMetaType::QString || value.toString().trimmed().isEmpty())
        return std::nullopt;
    return value.toString();
}

// One line of plain text: no control characters, no line or paragraph separators.
bool isOneLine(const QString &text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    }
    // A lone surrogate cannot be encoded as UTF-8, so text whose UTF-16 is not valid is also
    // refused.
    return text.isValidUtf16();
}

std::optional<DesktopEntryError> checked(const QString &key, const QString &text, qsizetype limit)
{
    // Length is tested first, so an overlong value is reported as too long even when it is also
    // blank.
    if (text.size() > limit)
        return DesktopEntryError::tooLong(key);
    if (text.trimmed().isEmpty() || !isOneLine(text))
        return DesktopEntryError::unusableValue(key);
    return std::nullopt;
}

// A file name inside the bundle's own folder.
bool isPlainName(const QString &name)
{
    // A slash, "." or ".." would let the name leave the folder the caller joins it to; 255 is the
    // common limit of one file name.
    return !name.isEmpty() && name.size() <= 255 && !name.contains(u'/') && name != u"." && name != u".."
           && isOneLine(name);
}

// GLib looks for an entry's program before it turns "%%" into "%", and so would drop
// an entry whose program path holds one; such a program is started by the shell, which
// gets the path as an argument, where "%%" is read right.
QString execValue(const QString &executable)
{
    // Without a '%', the path goes straight in as the program. With one, the shell script 'exec
    // "$0"' starts it, and the path becomes the shell's $0, which execValue quotes with its '%'
    // doubled.
    if (!executable.contains(u'%'))
        return DesktopEntry::execValue(executable);
    return DesktopEntry::execValue(QStringLiteral("/bin/sh"),
                                   {QStringLiteral("-c"), QStringLiteral("exec \"$0\""), executable});
}

} // namespace

bool BundleMenuEntry::isUsableID(const QString &id)
{
    if (id.isEmpty() || id.size() > maxIDLength)
        return false;
    // For example "org.demo.Tool" splits into three parts and passes; "Tool" has one part and
    // "org..Tool" has an empty one, and both fail.
    const QStringList parts = id.split(u'.');
    if (parts.size() < 2)
        return false;
    for (const QString &part : parts) {
        if (part.isEmpty())
            return false;
        for (const QChar c : part) {
            const char16_t u = c.unicode();
            if (!((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '-'))
                return false;
        }
    }
    // By now every character is ASCII, so this only refuses an id that starts with '_' or '-'.
    const QChar first = id.front();
    if (!first.isLetterOrNumber())
        return false;
    static const QStringList imageExtensions{QStringLiteral("png"), QStringLiteral("svg"), QStringLiteral("svgz"),
                                             QStringLiteral("xpm")};
    // Only the last part is compared, ignoring case: "org.demo.PNG" fails and "org.png.Tool"
    // passes.
    return !imageExtensions.contains(parts.last().toLower());
}

Result<BundleMenuEntry, DesktopEntryError> BundleMenuEntry::make(const QString &bundle, const CatalogApp &app)
{
    BundleMenuEntry made;
    // Made absolute and cleaned, so "apps/../Tool.app/" run from /home/u becomes
    // "/home/u/Tool.app". Every later path is built on this one.
    made.bundle = QDir::cleanPath(QFileInfo(bundle).absoluteFilePath());
    if (made.bundle.size() > maxPathLength)
        return DesktopEntryError::tooLong(marker);
    if (!isOneLine(made.bundle))
        return DesktopEntryError::unusableValue(marker);

    const auto info = PropertyList::readDictionary(made.bundle + QStringLiteral("/Contents/Info.plist"));
    const auto id = info ? textValue(*info, QStringLiteral("CFBundleIdentifier")) : std::nullopt;
    // A missing or unreadable Info.plist, a non-string identifier and an identifier other than the
    // catalog's all count as "not the app".
    if (!id || *id != app.bundleID)
        return DesktopEntryError::notApp(made.bundle);
    if (!isUsableID(*id))
        return DesktopEntryError::unusableID(*id);
    made.bundleID = *id;

    // Display name, then bundle name, then the catalog's name; a blank or non-string plist value
    // falls through to the next.
    const QString name = textValue(*info, QStringLiteral("CFBundleDisplayName"))
                             .value_or(textValue(*info, QStringLiteral("CFBundleName")).value_or(app.name));
    if (const auto refused = checked(QStringLiteral("Name"), name, maxNameLength))
        return *refused;

    // The tagline, else the summary: English or the only text as the default, and
    // both languages by name when both are there. An empty one gives no comment.
    const LocalizedText &comment = app.tagline.text(QStringLiteral("en")).trimmed().isEmpty() && app.summary
                                       ? *app.summary
                                       : app.tagline;
    QList<std::pair<QString, QString>> comments; // locale, text
    // A comment that only repeats the name says nothing (and the desktop's checker warns).
    if (const QString fallback = comment.text(QStringLiteral("en"));
        !fallback.trimmed().isEmpty() && fallback.trimmed().compare(name.trimmed(), Qt::CaseInsensitive) != 0) {
        // The default Comment comes first with an empty locale; the [da] and [en] pair is added
        // only when both texts exist.
        comments.append({QString(), fallback});
        const QString da = comment.values.value(QStringLiteral("da"));
        const QString en = comment.values.value(QStringLiteral("en"));
        if (!da.trimmed().isEmpty() && !en.trimmed().isEmpty()) {
            comments.append({QStringLiteral("da"), da});
            comments.append({QStringLiteral("en"), en});
        }
    }
    for (const auto &[locale, text] : std::as_const(comments)) {
        const QString key = locale.isEmpty() ? QStringLiteral("Comment") : QStringLiteral("Comment[%1]").arg(locale);
        // Every comment is checked before any key is set, so a refused one leaves no half-filled
        // entry.
        if (const auto refused = checked(key, text, maxCommentLength))
            return *refused;
    }

    const auto executable = textValue(*info, QStringLiteral("CFBundleExecutable"));
    // CFBundleExecutable must be a plain file name, and the program it names must be a regular
    // file with execute permission.
    if (!executable || !isPlainName(*executable))
        return DesktopEntryError::noExecutable(made.bundle);
    made.executable = made.bundle + QStringLiteral("/Contents/MacOS/") + *executable;
    if (const QFileInfo program(made.executable); !program.isFile() || !program.isExecutable())
        return DesktopEntryError::noExecutable(made.bundle);

    // A bundle whose icon is missing or unreadable still gets its entry, with the
    // generic icon.
    if (auto iconName = textValue(*info, QStringLiteral("CFBundleIconFile")); iconName && isPlainName(*iconName)) {
        // "Tool" becomes "Tool.icns"; "Tool.png" keeps its extension.
        if (QFileInfo(*iconName).suffix().isEmpty())
            *iconName += QStringLiteral(".icns");
        const QString path = made.bundle + QStringLiteral("/Contents/Resources/") + *iconName;
        const QFileInfo file(path);
        // Any failure here leaves icon empty, and the entry uses genericIcon instead of being
        // refused.
        if (file.isFile() && file.size() <= maxIconBytes && QImageReader(path).canRead())
            made.icon = path;
    }

    DesktopEntry &entry = made.entry;
    entry.set(QStringLiteral("Type"), QStringLiteral("Application"));
    entry.set(QStringLiteral("Name"), name);
    for (const auto &[locale, text] : std::as_const(comments))
        entry.set(QStringLiteral("Comment"), locale, text);
    entry.set(QStringLiteral("Exec"), execValue(made.executable));
    entry.set(QStringLiteral("TryExec"), made.executable);
    // When the bundle has its own icon, the Icon key names the bundle id, not the file path.
    entry.set(QStringLiteral("Icon"), made.icon ? made.bundleID : genericIcon);
    entry.set(QStringLiteral("Terminal"), QStringLiteral("false"));
    // A category that maps to no menu categories leaves the Categories key out.
    if (const auto category = textValue(*info, QStringLiteral("LSApplicationCategoryType"))) {
        if (const QStringList categories = MenuCategories::of(*category); !categories.isEmpty())
            entry.setList(QStringLiteral("Categories"), categories);
    }
    // The bare executable name, not its path.
    entry.set(QStringLiteral("StartupWMClass"), *executable);
    entry.set(idKey, made.bundleID);
    entry.set(marker, made.bundle);
    // text() checks every key, locale and value again; its refusal is passed on unchanged.
    auto text = entry.text();
    if (!text)
        return text.error();
    made.text = std::move(text).value();
    return made;
}

} // namespace kestu
