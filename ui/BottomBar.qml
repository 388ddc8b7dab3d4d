import QtQuick
import QtQuick.Layouts
import Kestu.Model
import Kestu.Ui

// When the list was last checked (or that it could not be), where apps go with the
// publisher's link, and "Opdater alle" for more than one waiting update.
Rectangle {
    id: bar

    property AppModel model
    property WindowState decisions
    // Grows every 30 seconds, so that the checked line's minutes move on.
    property int tick: 0

    implicitHeight: 36
    color: Colors.bar

    Timer {
        interval: 30000
        repeat: true
        running: bar.visible
        onTriggered: bar.tick++
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        spacing: 10

        Row {
            objectName: "offline"
            visible: bar.decisions ? bar.decisions.showsOffline : false
            spacing: 5
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                name: "wifi.exclamationmark"
                pointSize: 11
                color: Colors.warning
            }
            Text {
                objectName: "offlineLine"
                anchors.verticalCenter: parent.verticalCenter
                text: bar.decisions ? bar.decisions.statusLine : ""
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                font.pointSize: Fonts.pt(11.5 * 0.75)
                color: Colors.secondary
            }
        }
        Text {
            objectName: "checkedLine"
            visible: bar.decisions ? !bar.decisions.showsOffline : true
            text: bar.decisions ? (bar.tick, bar.decisions.statusLine) : ""
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            font.pointSize: Fonts.pt(11.5 * 0.75)
            color: Colors.secondary
        }

        Item { Layout.fillWidth: true }

        Row {
            objectName: "installFolder"
            visible: bar.decisions ? bar.decisions.showsInstallFolder : false
            spacing: 4
            Text {
                objectName: "installFolderText"
                text: bar.decisions ? bar.decisions.installFolderText : ""
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                font.pointSize: Fonts.pt(11.5 * 0.75)
                color: Colors.secondary
            }
            LinkText {
                objectName: "publisherLink"
                text: bar.decisions ? bar.decisions.publisherName : ""
                font.pointSize: Fonts.pt(11.5 * 0.75)
                font.underline: true
                color: Colors.secondary
                onActivated: bar.decisions.openPublisherWebsite()
            }
        }

        AccentButtonStyle {
            objectName: "updateAll"
            visible: bar.decisions ? bar.decisions.showsUpdateAll : false
            Layout.leftMargin: 6
            text: bar.decisions ? bar.decisions.updateAllTitle : ""
            buttonHeight: 24
            fills: false
            onClicked: bar.model.updateAll()
        }
    }
}
