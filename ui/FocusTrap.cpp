#include "FocusTrap.h"

#include <QKeyEvent>
#include <QQuickWindow>

#include <functional>

namespace kestu {

FocusTrap::FocusTrap(QObject *parent) : QObject(parent) {}

FocusTrap::~FocusTrap()
{
    s_open.removeAll(this);
    if (m_window)
        m_window->removeEventFilter(this);
}

void FocusTrap::setScope(QQuickItem *scope)
{
    if (m_scope == scope)
        return;
    disconnect(m_windowConnection);
    m_scope = scope;
    if (m_scope)
        m_windowConnection = connect(m_scope, &QQuickItem::windowChanged, this, &FocusTrap::follow);
    emit scopeChanged();
    follow();
}

void FocusTrap::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    s_open.removeAll(this);
    if (m_active)
        s_open.append(this);
    emit activeChanged();
    follow();
}

// Watches the key presses of the scope's window while the trap is active.
void FocusTrap::follow()
{
    QQuickWindow *window = m_active && m_scope ? m_scope->window() : nullptr;
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
}

QList<QQuickItem *> FocusTrap::stops(QQuickItem *scope)
{
    QList<QQuickItem *> found;
    if (!scope)
        return found;
    std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
        for (QQuickItem *child : item->childItems()) {
            if (!child->isVisible() || !child->isEnabled())
                continue;
            if (child->activeFocusOnTab())
                found.append(child);
            visit(child);
        }
    };
    visit(scope);
    return found;
}

QQuickItem *FocusTrap::next(QQuickItem *scope, QQuickItem *from, bool forward)
{
    const QList<QQuickItem *> all = stops(scope);
    if (all.isEmpty())
        return nullptr;
    // Focus may sit inside a stop (a field's own text item): that stop counts.
    qsizetype at = -1;
    for (QQuickItem *item = from; item && at < 0; item = item->parentItem())
        at = all.indexOf(item);
    if (at < 0)
        return forward ? all.first() : all.last();
    const qsizetype count = all.size();
    return all[(at + (forward ? 1 : count - 1)) % count];
}

bool FocusTrap::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || watched != m_window || !m_scope)
        return false;
    // Only the trap opened last in this window holds.
    for (auto it = s_open.crbegin(); it != s_open.crend(); ++it) {
        if ((*it)->m_window == m_window) {
            if (*it != this)
                return false;
            break;
        }
    }
    auto *key = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers others = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if ((key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) || others != Qt::NoModifier)
        return false;
    const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
    if (QQuickItem *target = next(m_scope, m_window->activeFocusItem(), forward))
        target->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace kestu
