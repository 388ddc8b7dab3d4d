import QtQuick
import QtQuick.Templates as T
import Kestu.Ui

// The small on/off switch of the settings rows, accent-coloured when on.
T.Switch {
    id: control

    implicitWidth: 32
    implicitHeight: 18
    padding: 0
    focusPolicy: Qt.TabFocus
    opacity: enabled ? 1 : 0.4

    indicator: Rectangle {
        width: control.width
        height: control.height
        radius: height / 2
        color: control.checked ? Colors.accent : Colors.primary(0.14)
        Behavior on color { enabled: !SystemAppearance.reducedMotion; ColorAnimation { duration: 120 } }
        Rectangle {
            width: parent.height - 4
            height: width
            radius: width / 2
            y: 2
            x: control.checked ? parent.width - width - 2 : 2
            color: "white"
            border.width: 1
            border.color: Qt.rgba(0, 0, 0, 0.08)
            Behavior on x { enabled: !SystemAppearance.reducedMotion; NumberAnimation { duration: 120 } }
        }
    }
    FocusRing { radius: height / 2 + 3 }
    contentItem: Item {}
    Accessible.role: Accessible.CheckBox
    Accessible.name: text
}
