import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestu.Ui

// The launcher's own publisher in the settings' "Om" section: name, a line with the
// support address that can be selected and copied, and the three links.
ColumnLayout {
    id: row
    spacing: 10

    ColumnLayout {
        Layout.leftMargin: 14
        Layout.rightMargin: 14
        Layout.topMargin: 12
        spacing: 2
        Text {
            text: Udgiver.name
            font.pixelSize: Fonts.px(13)
            font.weight: Font.DemiBold
            color: Colors.ink
        }
        TextEdit {
            objectName: "publisherAddress"
            text: qsTr("Udgiver af Kestu-apperne · %1").arg(Udgiver.supportAddress)
            readOnly: true
            selectByMouse: true
            selectByKeyboard: true
            font.pointSize: Fonts.pt(11.5 * 0.75)
            color: Colors.secondary
            selectionColor: Colors.accent
            selectedTextColor: Colors.accentText
        }
    }
    RowLayout {
        Layout.leftMargin: 14
        Layout.rightMargin: 14
        Layout.bottomMargin: 12
        spacing: 8
        QuietButtonStyle {
            buttonHeight: 28
            text: qsTr("Hjemmeside")
            onClicked: Udgiver.open(Udgiver.website)
        }
        QuietButtonStyle {
            buttonHeight: 28
            text: qsTr("Kontakt support …")
            onClicked: Udgiver.writeToSupport()
        }
        QuietButtonStyle {
            buttonHeight: 28
            text: qsTr("Privatliv")
            onClicked: Udgiver.open(Udgiver.privacy)
        }
    }
}
