import QtQuick
import Kestu.Ui

// The keyboard focus mark of the style's controls: an accent outline just outside the
// control, shown while the keyboard has put focus there (a click does not show it).
Rectangle {
    // The control it marks; its parent unless told.
    property Item control: parent
    property bool shown: control ? control.visualFocus === true : false

    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: -3
    radius: 10
    z: 100
    color: "transparent"
    border.width: 2
    border.color: Colors.focusRing
    visible: shown
}
