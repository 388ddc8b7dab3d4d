import QtQuick
import Kestu.Ui

// Words that open an address, as a link in running text: the Tab key reaches them and
// marks them, Space and Return open them, and so does a click; assistive technology
// reads them as a link.
Text {
    id: link

    signal activated()

    activeFocusOnTab: true
    Keys.onSpacePressed: activated()
    Keys.onReturnPressed: activated()
    Keys.onEnterPressed: activated()

    Accessible.role: Accessible.Link
    Accessible.name: text
    Accessible.focusable: true
    Accessible.onPressAction: activated()

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: link.activated()
    }
    // Only the Tab key gives a text focus, so focus is always the keyboard's.
    FocusRing {
        shown: link.activeFocus
        radius: 5
    }
}
