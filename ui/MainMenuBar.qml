import QtQuick
import QtQuick.Controls
import Kestu.Model
import Kestu.Ui

// The main window's menu commands with their shortcuts (Ctrl where the Mac has Command).
// Alt and a title's underlined letter open its menu; the arrow keys move on, Return or
// Space choose.
MenuBar {
    id: bar

    required property AppModel model

    palette.window: Colors.bar
    palette.windowText: Colors.ink
    palette.base: Colors.card
    palette.text: Colors.ink
    palette.buttonText: Colors.ink
    palette.button: Colors.bar
    palette.highlight: Colors.accent
    palette.highlightedText: Colors.accentText
    palette.light: Colors.card
    palette.mid: Colors.edge
    palette.dark: Colors.edge

    // Assistive technology reads a title without its mnemonic mark.
    delegate: MenuBarItem {
        id: title
        // A menu closed with Escape under the pointer leaves the bar thinking it is
        // open, and the next click would only close it again: that click opens it.
        property bool menuWasOpen: false
        property bool retrying: false
        Accessible.name: text.replace("&", "")
        onPressed: menuWasOpen = menu !== null && menu.visible
        onTriggered: {
            if (!menuWasOpen && !retrying)
                Qt.callLater(title.openIfStillClosed)
            menuWasOpen = false
        }
        function openIfStillClosed() {
            if (!menu || menu.visible)
                return
            retrying = true
            triggered()
            retrying = false
        }
    }
    component NamedMenu: Menu {
        id: menu
        Binding {
            target: menu.contentItem && menu.contentItem.parent ? menu.contentItem.parent.Accessible : null
            property: "name"
            value: menu.title.replace("&", "")
        }
        // A menu opened from the keyboard starts on its first command, so that Return
        // chooses it as the arrow keys would have.
        onOpened: {
            currentIndex = 0
            if (itemAt(0))
                itemAt(0).forceActiveFocus(Qt.TabFocusReason)
        }
        // Each command shows its shortcut at the right.
        delegate: Component {
            MenuItem {
                id: command
                objectName: "menuCommand"
                readonly property string shortcutText: command.action ? Texts.shortcutText(command.action.shortcut) : ""
                contentItem: Item {
                    implicitWidth: title.implicitWidth + (keys.text !== "" ? 28 + keys.implicitWidth : 0)
                    implicitHeight: Math.max(title.implicitHeight, keys.implicitHeight)
                    Text {
                        id: title
                        anchors.verticalCenter: parent.verticalCenter
                        text: command.text
                        font: command.font
                        color: command.highlighted ? command.palette.highlightedText : command.palette.windowText
                        opacity: command.enabled ? 1.0 : 0.5
                    }
                    Text {
                        id: keys
                        objectName: "shortcutText"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: command.shortcutText
                        font: command.font
                        color: command.highlighted ? command.palette.highlightedText : Colors.secondary
                        opacity: command.enabled ? 1.0 : 0.5
                    }
                }
            }
        }
    }

    NamedMenu {
        title: "&Kestu Vezuzudi"
        Action {
            objectName: "aboutAction"
            text: qsTr("Om Kestu Vezuzudi")
            onTriggered: Udgiver.showAbout()
        }
        MenuSeparator {}
        Action {
            objectName: "settingsAction"
            text: qsTr("Indstillinger …")
            shortcut: "Ctrl+,"
            onTriggered: bar.model.showsSettings = true
        }
        MenuSeparator {}
        Action {
            text: qsTr("Afslut Kestu Vezuzudi")
            shortcut: StandardKey.Quit
            onTriggered: Qt.quit()
        }
    }
    NamedMenu {
        title: qsTr("&Arkiv")
        Action {
            objectName: "checkAction"
            text: qsTr("Søg efter opdateringer")
            shortcut: "Ctrl+R"
            onTriggered: bar.model.refresh()
        }
        Action {
            objectName: "updateAllAction"
            text: qsTr("Opdater alle")
            shortcut: "Ctrl+U"
            enabled: bar.model.apps.updatesCount > 0
            onTriggered: bar.model.updateAll()
        }
        MenuSeparator {}
        // The platform's own close command, which the Mac keeps in this menu.
        Action {
            text: qsTr("Luk vindue")
            shortcut: StandardKey.Close
            onTriggered: bar.Window.window.close()
        }
    }
    NamedMenu {
        title: qsTr("&Hjælp")
        Action {
            text: qsTr("Kontakt support …")
            onTriggered: Udgiver.writeToSupport()
        }
        Action {
            text: qsTr("QuorelApps på nettet")
            onTriggered: Udgiver.open(Udgiver.website)
        }
        MenuSeparator {}
        Action {
            text: qsTr("Privatliv")
            onTriggered: Udgiver.open(Udgiver.privacy)
        }
    }
}
