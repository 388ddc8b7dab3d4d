import QtQuick
import QtQuick.Templates as T
import Kestu.Ui

// The vertical scroll bar of the lists: a thin rounded thumb at the right edge, shown
// only while the content does not all fit.
T.ScrollBar {
    id: bar

    objectName: "scrollBar"
    orientation: Qt.Vertical
    policy: T.ScrollBar.AlwaysOn
    visible: size < 1.0
    implicitWidth: 8
    padding: 1
    contentItem: Rectangle {
        objectName: "scrollThumb"
        implicitWidth: 6
        radius: 3
        color: Colors.primary(bar.pressed ? 0.45 : 0.30)
    }
}
