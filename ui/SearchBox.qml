import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Kestu.Model
import Kestu.Ui

// The search field with its magnifying glass and, while there is text, a clear button.
Rectangle {
    id: box

    property AppModel model

    implicitWidth: 220
    implicitHeight: 30
    Layout.preferredWidth: 220
    Layout.preferredHeight: 30
    radius: 8
    color: Colors.card
    border.width: 1
    border.color: Colors.edge

    // The field shows focus however it got it, as text fields do.
    FocusRing {
        control: field
        shown: field.activeFocus
        radius: 11
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 9
        anchors.rightMargin: 9
        spacing: 6

        Symbol {
            name: "magnifyingglass"
            pointSize: 12
            color: Colors.secondary
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            TextInput {
                id: field
                objectName: "searchField"
                anchors.fill: parent
                text: box.model ? box.model.search : ""
                onTextEdited: box.model.search = text
                activeFocusOnTab: true
                // Escape empties the field; an empty one lets it through.
                Keys.onEscapePressed: (event) => {
                    if (text === "") {
                        event.accepted = false
                        return
                    }
                    box.model.search = ""
                }
                font.pixelSize: Fonts.px(13)
                color: Colors.ink
                selectByMouse: true
                selectionColor: Colors.faded(Colors.accent, 0.35)
                selectedTextColor: Colors.ink
                verticalAlignment: TextInput.AlignVCenter
                clip: true
                Accessible.role: Accessible.EditableText
                Accessible.name: placeholder.text
            }
            Text {
                id: placeholder
                objectName: "searchPlaceholder"
                anchors.fill: parent
                verticalAlignment: Text.AlignVCenter
                visible: field.text === ""
                text: qsTr("Søg i apps")
                font: field.font
                color: Colors.secondary
                elide: Text.ElideRight
            }
        }
        T.AbstractButton {
            objectName: "clearSearch"
            visible: box.model ? box.model.search !== "" : false
            implicitWidth: 16
            implicitHeight: 16
            padding: 0
            contentItem: Symbol {
                name: "xmark.circle.fill"
                pointSize: 12
                color: Colors.secondary
            }
            FocusRing { radius: 11 }
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Ryd søgningen")
            onClicked: box.model.search = ""
        }
    }
}
