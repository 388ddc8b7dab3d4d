#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;

namespace kestu {

// The keyboard in the list of apps (the grid or the table, `view`):
// - the card or row with the focus is scrolled into sight, with room below and above
//   for the next one, so that Tab goes on to the apps out of sight;
// - the cards and rows are stacked in reading order, which is the order Tab takes;
// - when an action takes the focused control away (an install puts its progress where
//   "Installér" was, a question closes), the focus goes to the same app's new first
//   button instead of to nothing, which would send the next Tab to the window's top.
class ListFocus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged)
    // The app whose card or row had the focus last, or whose menu or question is open.
    Q_PROPERTY(QString app READ app NOTIFY appChanged)

public:
    // Room kept beyond the focused card or row.
    static constexpr qreal margin = 20;

    explicit ListFocus(QObject *parent = nullptr);

    QQuickItem *view() const { return m_view; }
    void setView(QQuickItem *view);
    QString app() const { return m_app; }

    // The content position that shows [top, bottom] with `margin` around it, moving
    // `contentY` as little as it can, within [minimum, maximum] (the view's ends).
    static qreal contentYToShow(qreal contentY, qreal viewHeight, qreal top, qreal bottom, qreal minimum,
                                qreal maximum);
    // The card or row (a child of the view's content) that holds `item`, or nothing.
    static QQuickItem *delegateOf(QQuickItem *view, QQuickItem *item);
    // The card or row of an app among those made, or nothing.
    static QQuickItem *delegateFor(QQuickItem *view, const QString &app);
    // Where the focus goes on a card or row: the first button of its action area,
    // else its first control.
    static QQuickItem *primaryControl(QQuickItem *delegate);

signals:
    void viewChanged();
    void appChanged();

private:
    void watchWindow();
    void follow();
    void reveal(QQuickItem *delegate);
    void restack();
    void restore();
    void setApp(const QString &app);

    QPointer<QQuickItem> m_view;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_windowConnection;
    QMetaObject::Connection m_childrenConnection;
    QString m_app;
    // Whether the focus was last in a popup (a menu, a question) of the window.
    bool m_inPopup = false;
    // Whether the keyboard put the focus there (then the new focus is marked too).
    bool m_byKeyboard = false;
    bool m_restorePending = false;
    bool m_restackPending = false;
};

} // namespace kestu
