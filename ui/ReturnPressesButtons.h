#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace kestu {

// Return and Enter press the button that has the keyboard's focus, as Space does, on
// every desktop (only some themes make them press buttons), and such a button keeps
// them from the window's own shortcuts (the settings sheet takes Return for "Færdig"
// only when no button has focus). The views that hold buttons make one; while any
// exists, it watches the application's key events.
class ReturnPressesButtons : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit ReturnPressesButtons(QObject *parent = nullptr);
    ~ReturnPressesButtons() override;

    // Whether `object` is a button that Space presses (any Qt Quick button, tab, radio
    // button or menu item), not a switch, whose state Return never changes.
    static bool isButton(const QObject *object);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace kestu
