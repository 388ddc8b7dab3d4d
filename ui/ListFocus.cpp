#include "ListFocus.h"

#include "FocusTrap.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>

namespace kestu {

namespace {

QQuickItem *contentOf(QQuickItem *view)
{
    return view ? view->property("contentItem").value<QQuickItem *>() : nullptr;
}

// The popup (menu, sheet, question) that `item` sits in, or nothing: a popup's item is
// made by the popup and lies in the window's overlay, outside the view.
QObject *popupOf(QQuickItem *item)
{
    for (QQuickItem *around = item; around; around = around->parentItem()) {
        if (qstrcmp(around->metaObject()->className(), "QQuickPopupItem") == 0)
            return around->parent() ? around->parent() : around;
    }
    return nullptr;
}

bool isMade(QQuickItem *delegate)
{
    // Cards and rows waiting in the view's pool for reuse are hidden.
    return delegate->isVisible() && !delegate->property("appId").toString().isEmpty();
}

} // namespace

ListFocus::ListFocus(QObject *parent) : QObject(parent) {}

void ListFocus::setView(QQuickItem *view)
{
    if (m_view == view)
        return;
    if (m_view)
        disconnect(m_view, nullptr, this, nullptr);
    m_view = view;
    if (m_view)
        connect(m_view, &QQuickItem::windowChanged, this, &ListFocus::watchWindow);
    watchWindow();
    emit viewChanged();
}

void ListFocus::watchWindow()
{
    QQuickWindow *window = m_view ? m_view->window() : nullptr;
    if (window == m_window)
        return;
    disconnect(m_windowConnection);
    m_window = window;
    if (m_window)
        m_windowConnection = connect(m_window, &QQuickWindow::activeFocusItemChanged, this, &ListFocus::follow);
}

void ListFocus::setApp(const QString &app)
{
    if (m_app == app)
        return;
    m_app = app;
    emit appChanged();
}

qreal ListFocus::contentYToShow(qreal contentY, qreal viewHeight, qreal top, qreal bottom, qreal minimum,
                                qreal maximum)
{
    qreal y = contentY;
    if (bottom + margin > y + viewHeight)
        y = bottom + margin - viewHeight;
    // The top wins over the bottom when both cannot be shown.
    if (top - margin < y)
        y = top - margin;
    return std::clamp(y, minimum, std::max(minimum, maximum));
}

QQuickItem *ListFocus::delegateOf(QQuickItem *view, QQuickItem *item)
{
    QQuickItem *content = contentOf(view);
    if (!content)
        return nullptr;
    for (QQuickItem *around = item; around; around = around->parentItem()) {
        if (around->parentItem() == content)
            return around->property("appId").isValid() ? around : nullptr;
    }
    return nullptr;
}

QQuickItem *ListFocus::delegateFor(QQuickItem *view, const QString &app)
{
    QQuickItem *content = contentOf(view);
    if (!content || app.isEmpty())
        return nullptr;
    for (QQuickItem *child : content->childItems()) {
        if (isMade(child) && child->property("appId").toString() == app)
            return child;
    }
    return nullptr;
}

QQuickItem *ListFocus::primaryControl(QQuickItem *delegate)
{
    if (!delegate)
        return nullptr;
    const QList<QQuickItem *> all = FocusTrap::stops(delegate);
    for (QQuickItem *stop : all) {
        for (QQuickItem *around = stop->parentItem(); around && around != delegate; around = around->parentItem()) {
            if (around->objectName() == QLatin1String("actions"))
                return stop;
        }
    }
    return all.value(0);
}

void ListFocus::follow()
{
    if (!m_window || !m_view)
        return;
    QQuickItem *focused = m_window->activeFocusItem();
    // A click put the focus somewhere else: that is where it belongs.
    const bool clicked = QGuiApplication::mouseButtons() != Qt::NoButton;
    const auto restoreLater = [this] {
        if (m_restorePending)
            return;
        m_restorePending = true;
        // Once the action's new controls are made.
        QTimer::singleShot(0, this, &ListFocus::restore);
    };
    if (QQuickItem *delegate = delegateOf(m_view, focused)) {
        setApp(delegate->property("appId").toString());
        m_inPopup = false;
        // The focused control went (an action replaced it): the focus fell back to a
        // scope of the card or row, a loader of its action area.
        if (!focused->activeFocusOnTab()) {
            if (!clicked)
                restoreLater();
            return;
        }
        m_byKeyboard = focused->property("visualFocus").toBool();
        reveal(delegate);
        restack();
        return;
    }
    if (QObject *popup = focused ? popupOf(focused) : nullptr) {
        // A menu opened from a card or row is about that app; a question keeps the app
        // the focus came from.
        auto *opener = popup->property("parent").value<QQuickItem *>();
        if (QQuickItem *delegate = delegateOf(m_view, opener)) {
            setApp(delegate->property("appId").toString());
            m_byKeyboard = m_byKeyboard || focused->property("visualFocus").toBool();
        }
        m_inPopup = true;
        return;
    }
    const bool nothing = !focused || !focused->activeFocusOnTab();
    if (!m_app.isEmpty() && !clicked && (nothing || m_inPopup)) {
        restoreLater();
        return;
    }
    m_inPopup = false;
    if (!nothing)
        setApp({});
}

void ListFocus::restore()
{
    m_restorePending = false;
    if (!m_window || !m_view)
        return;
    QQuickItem *focused = m_window->activeFocusItem();
    // Something else took the focus meanwhile: a sheet, a question, the user.
    if (focused && (popupOf(focused) || (focused->activeFocusOnTab() && delegateOf(m_view, focused))))
        return;
    m_inPopup = false;
    QQuickItem *control = primaryControl(delegateFor(m_view, m_app));
    if (!control) {
        setApp({});
        return;
    }
    control->forceActiveFocus(m_byKeyboard ? Qt::TabFocusReason : Qt::OtherFocusReason);
}

void ListFocus::reveal(QQuickItem *delegate)
{
    const qreal contentY = m_view->property("contentY").toReal();
    const qreal height = m_view->height();
    const qreal originY = m_view->property("originY").toReal();
    const qreal minimum = originY - m_view->property("topMargin").toReal();
    const qreal maximum = originY + m_view->property("contentHeight").toReal()
                        + m_view->property("bottomMargin").toReal() - height;
    const qreal y = contentYToShow(contentY, height, delegate->y(), delegate->y() + delegate->height(), minimum,
                                   maximum);
    if (!qFuzzyCompare(y, contentY))
        m_view->setProperty("contentY", y);
}

void ListFocus::restack()
{
    QQuickItem *content = contentOf(m_view);
    if (!content)
        return;
    if (!m_childrenConnection) {
        // Cards made later (as the list scrolls) join the order too.
        m_childrenConnection = connect(content, &QQuickItem::childrenChanged, this, [this] {
            if (m_restackPending || m_app.isEmpty())
                return;
            m_restackPending = true;
            QTimer::singleShot(0, this, [this] {
                m_restackPending = false;
                restack();
            });
        });
    }
    // Tab follows the stacking order of siblings; a view adds the cards it makes at the
    // end, and reuses old ones where they were.
    QList<QQuickItem *> delegates;
    for (QQuickItem *child : content->childItems()) {
        if (child->property("appId").isValid())
            delegates.append(child);
    }
    QList<QQuickItem *> ordered = delegates;
    std::stable_sort(ordered.begin(), ordered.end(), [](QQuickItem *a, QQuickItem *b) {
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    if (ordered == delegates)
        return;
    delegates = ordered;
    for (qsizetype i = 1; i < delegates.size(); ++i)
        delegates[i]->stackAfter(delegates[i - 1]);
}

} // namespace kestu
