import QtQuick
import QtQuick.Controls as C
import QtQuick.Layouts
import Kestu.Model
import Kestu.Ui

// The launcher's own update: its version, a failure if the last try failed, and the
// button (or a spinner while it runs).
Rectangle {
    id: bar

    property AppModel model
    property WindowState decisions

    implicitHeight: 40
    color: Colors.faded(Colors.accent, 0.10)

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        spacing: 10

        Symbol {
            name: "arrow.down.circle.fill"
            pointSize: 14
            color: Colors.accent
        }
        Text {
            objectName: "launcherTitle"
            text: bar.decisions ? bar.decisions.launcherTitle : ""
            font.pixelSize: Fonts.px(13)
            font.weight: Font.Medium
            color: Colors.ink
        }
        Text {
            objectName: "launcherFailure"
            visible: text !== ""
            text: bar.decisions ? bar.decisions.launcherFailure : ""
            Layout.fillWidth: true
            Layout.maximumWidth: implicitWidth
            font.pixelSize: Fonts.px(12)
            color: Colors.failure
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Item { Layout.fillWidth: true }
        Spinner {
            objectName: "launcherSpinner"
            visible: bar.decisions ? bar.decisions.launcherBusy : false
        }
        AccentButtonStyle {
            objectName: "launcherButton"
            visible: bar.decisions ? !bar.decisions.launcherBusy : true
            text: qsTr("Opdater og genstart")
            Accessible.description: bar.decisions ? bar.decisions.launcherTitle : ""
            buttonHeight: 26
            fills: false
            onClicked: bar.model.install("kestulauncher")
        }
    }
}
