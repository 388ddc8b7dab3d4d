import QtQuick
import QtQuick.Layouts
import Kestu.Ui

// A symbol, a title, maybe a detail and a button, centred in the room given.
Item {
    id: empty

    property string symbol
    property string title
    property string detail
    property string actionTitle
    signal action()

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 420)
        spacing: 10

        Symbol {
            objectName: "emptySymbol"
            Layout.alignment: Qt.AlignHCenter
            name: empty.symbol
            pointSize: 34
            color: Colors.secondary
        }
        Text {
            objectName: "emptyTitle"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: parent.width
            text: empty.title
            font.pixelSize: Fonts.px(16)
            font.weight: Font.DemiBold
            color: Colors.ink
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "emptyDetail"
            visible: empty.detail !== ""
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: 420
            Layout.fillWidth: true
            text: empty.detail
            font.pixelSize: Fonts.px(13)
            color: Colors.secondary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        PrimaryButtonStyle {
            objectName: "emptyAction"
            visible: empty.actionTitle !== ""
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 6
            text: empty.actionTitle
            buttonHeight: 34
            fills: false
            onClicked: empty.action()
        }
    }
}
