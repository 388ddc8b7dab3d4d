#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace kestu {

// Keeps the keyboard inside a sheet or a dialog while it is open: Tab and Shift+Tab
// move between the controls under `scope` and wrap around, so that nothing in the
// window behind can be reached (and set off with Space) until it closes. Of several
// open ones in a window, the one opened last holds.
class FocusTrap : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)

public:
    explicit FocusTrap(QObject *parent = nullptr);
    ~FocusTrap() override;

    QQuickItem *scope() const { return m_scope; }
    void setScope(QQuickItem *scope);
    bool isActive() const { return m_active; }
    void setActive(bool active);

    // The controls under `scope` that Tab stops at, in the order Tab visits them (the
    // items' own order): shown, enabled and taking focus from Tab.
    static QList<QQuickItem *> stops(QQuickItem *scope);
    // The stop after (or before) `from`, wrapping round; the first (or last) when
    // `from` is none of them; nothing when there are none.
    static QQuickItem *next(QQuickItem *scope, QQuickItem *from, bool forward);

signals:
    void scopeChanged();
    void activeChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();

    QPointer<QQuickItem> m_scope;
    QPointer<QQuickWindow> m_window;
    bool m_active = false;
    QMetaObject::Connection m_windowConnection;
    // The open traps, the one opened last at the end.
    static inline QList<FocusTrap *> s_open;
};

} // namespace kestu
