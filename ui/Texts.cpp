#include "Texts.h"

#include "EntryText.h"
#include "IconLetter.h"
#include "entries/AppEntry.h"

#include <QKeySequence>

#include <algorithm>
#include <cmath>

namespace kestu {

Texts::Texts(QObject *parent) : QObject(parent) {}

const AppEntry *Texts::entryIn(const QVariant &value)
{
    if (value.metaType() != QMetaType::fromType<AppEntry>())
        return nullptr;
    return static_cast<const AppEntry *>(value.constData());
}

QString Texts::statusTitle(const QVariant &entry) const
{
    const AppEntry *e = entryIn(entry);
    return e ? EntryText::statusTitle(*e) : QString();
}

QString Texts::versionLine(const QVariant &entry) const
{
    const AppEntry *e = entryIn(entry);
    return e ? EntryText::versionLine(*e) : QString();
}

QString Texts::factsLine(const QVariant &entry) const
{
    const AppEntry *e = entryIn(entry);
    return e ? EntryText::factsLine(*e) : QString();
}

QString Texts::statusCase(const QVariant &entry) const
{
    const AppEntry *e = entryIn(entry);
    return e ? e->status.caseName() : QString();
}

QString Texts::iconLetter(const QString &name) const
{
    return IconLetter::of(name);
}

QString Texts::groupName(const QVariant &entry) const
{
    const AppEntry *e = entryIn(entry);
    return e ? tr("%1, %2").arg(e->app.name, EntryText::statusTitle(*e)) : QString();
}

QString Texts::shortcutText(const QVariant &shortcut)
{
    QKeySequence sequence;
    if (shortcut.typeId() == QMetaType::QString)
        sequence = QKeySequence(shortcut.toString());
    else if (shortcut.canConvert<int>() && shortcut.toInt() != 0) {
        // Of a standard key's bindings, the one people know (Ctrl+W rather than Ctrl+F4).
        const QList<QKeySequence> bindings = QKeySequence::keyBindings(QKeySequence::StandardKey(shortcut.toInt()));
        sequence = bindings.value(0);
        for (const QKeySequence &binding : bindings) {
            const QKeyCombination key = binding[0];
            if (key.keyboardModifiers() == Qt::ControlModifier && key.key() >= Qt::Key_A && key.key() <= Qt::Key_Z) {
                sequence = binding;
                break;
            }
        }
    }
    return sequence.toString(QKeySequence::NativeText);
}

int Texts::percent(double fraction)
{
    return int(std::lround(std::clamp(fraction, 0.0, 1.0) * 100));
}

QString Texts::downloadTitle(double fraction) const
{
    return tr("Henter … %1 %").arg(percent(fraction));
}

QString Texts::shortDownloadTitle(double fraction) const
{
    return tr("Henter %1 %").arg(percent(fraction));
}

} // namespace kestu
