#include "ReturnPressesButtons.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>

namespace kestu {

ReturnPressesButtons::ReturnPressesButtons(QObject *parent) : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

ReturnPressesButtons::~ReturnPressesButtons()
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool ReturnPressesButtons::isButton(const QObject *object)
{
    // A switch is a setting, not a button: Return goes on to the default action (in the
    // settings, "Færdig"), as in a dialog, and never flips it.
    return object && object->inherits("QQuickAbstractButton") && !object->inherits("QQuickSwitch");
}

bool ReturnPressesButtons::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool returnKey = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (!returnKey || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || !isButton(watched)
        || !static_cast<QQuickItem *>(watched)->hasActiveFocus())
        return false;
    if (type == QEvent::ShortcutOverride) {
        // The key goes to the button, not to a shortcut.
        event->accept();
        return true;
    }
    QKeyEvent space(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), key->isAutoRepeat());
    QCoreApplication::sendEvent(watched, &space);
    return true;
}

} // namespace kestu
