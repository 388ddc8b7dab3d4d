import QtQuick
import QtQuick.Templates as T
import Kestu.Ui

// A sheet over the window: the content on the window's background in the sheet
// style, shown while `shown` holds; closing it by Escape or a click beside it asks
// the owner to dismiss it. While it is open, Tab moves only between its controls.
T.Popup {
    id: host

    property bool shown
    property Component sheet
    property real sheetWidth: 520
    property real sheetHeight: 600
    // What assistive technology calls the sheet.
    property string title
    signal dismissed()

    parent: T.Overlay.overlay
    x: Math.round((parent ? parent.width - width : 0) / 2)
    y: 0
    width: sheetWidth
    height: Math.min(sheetHeight, parent ? parent.height - 20 : sheetHeight)
    padding: 0
    modal: true
    // The keyboard comes along: Escape closes it and Tab stays inside.
    focus: true
    visible: shown
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    onClosed: if (shown) dismissed()

    T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.25) }

    background: Rectangle {
        radius: 10
        color: Colors.window
        border.width: 1
        border.color: Colors.edge
    }

    readonly property FocusTrap focusTrap: FocusTrap {
        scope: host.contentItem
        active: host.opened
    }

    // A popup takes no attached properties of its own: its item carries the name.
    Binding {
        target: host.contentItem && host.contentItem.parent ? host.contentItem.parent.Accessible : null
        property: "name"
        value: host.title
    }

    contentItem: Loader {
        active: host.shown
        sourceComponent: host.sheet
    }
}
