import QtQuick
import QtQuick.Layouts
import Kestu.Model
import Kestu.Ui

// Title, layout switch, refresh and settings.
Rectangle {
    id: bar

    property AppModel model
    property AppSettings settings

    implicitHeight: 50
    color: Colors.bar

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        spacing: 10

        Row {
            objectName: "windowTitle"
            Accessible.role: Accessible.StaticText
            Accessible.name: "Kestu Vezuzudi"
            Text {
                text: "Kestu"
                font.pixelSize: Fonts.px(15)
                font.weight: Font.Bold
                color: Colors.ink
            }
            Text {
                text: " Vezuzudi"
                font.pixelSize: Fonts.px(15)
                color: Colors.secondary
            }
        }

        Item { Layout.fillWidth: true }

        Rectangle {
            implicitWidth: switchRow.implicitWidth + 6
            implicitHeight: switchRow.implicitHeight + 6
            radius: 9
            color: Colors.primary(0.06)
            Row {
                id: switchRow
                anchors.centerIn: parent
                spacing: 2
                LayoutButton {
                    objectName: "gridButton"
                    symbol: "square.grid.2x2"
                    title: qsTr("Vis som gitter")
                    isChosen: bar.settings && bar.settings.layout === Settings.Layout.grid
                    onClicked: bar.settings.layout = Settings.Layout.grid
                }
                LayoutButton {
                    objectName: "tableButton"
                    symbol: "list.bullet"
                    title: qsTr("Vis som tabel")
                    isChosen: bar.settings && bar.settings.layout === Settings.Layout.table
                    onClicked: bar.settings.layout = Settings.Layout.table
                }
            }
        }

        SymbolButton {
            objectName: "refreshButton"
            symbol: "arrow.clockwise"
            help: qsTr("Søg efter opdateringer")
            size: 30
            enabled: !(bar.model && bar.model.isChecking)
            opacity: enabled ? 1.0 : 0.4
            onClicked: bar.model.refresh()
        }
        SymbolButton {
            objectName: "settingsButton"
            symbol: "gearshape"
            help: qsTr("Indstillinger")
            size: 30
            onClicked: bar.model.showsSettings = true
        }
    }
}
