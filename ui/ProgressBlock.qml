import QtQuick
import QtQuick.Layouts
import Kestu.Ui

// A running operation: its title over a progress line, and a cancel button that is
// there only while the operation can be cancelled (a download with a fraction).
RowLayout {
    id: block

    property string title
    property bool determinate: true
    property real fraction: 0
    signal cancel()

    spacing: 10

    ColumnLayout {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignVCenter
        spacing: 5
        Text {
            objectName: "progressTitle"
            Layout.fillWidth: true
            text: block.title
            font.pointSize: Fonts.pt(11.5 * 0.75)
            font.weight: Font.Medium
            color: Colors.secondary
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        ProgressLine {
            objectName: "progressLine"
            Layout.fillWidth: true
            Accessible.name: block.title
            determinate: block.determinate
            fraction: block.fraction
            running: block.visible
        }
    }
    SymbolButton {
        objectName: "cancel"
        symbol: "xmark"
        help: qsTr("Afbryd")
        size: 24
        color: Colors.secondary
        opacity: block.determinate ? 1.0 : 0.0
        enabled: block.determinate
        onClicked: block.cancel()
    }
}
