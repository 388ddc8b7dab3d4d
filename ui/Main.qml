import QtQuick
import QtQuick.Controls
import Kestu.Model
import Kestu.Ui

// The main window: the root view over the model, in the appearance the settings ask for.
ApplicationWindow {
    id: window

    required property AppModel model
    required property AppSettings settings
    required property IconStore icons

    title: "Kestu Vezuzudi"
    width: 1180
    height: 780
    minimumWidth: rootView.minimumWidth
    minimumHeight: 560
    visible: true
    color: Colors.grid

    menuBar: MainMenuBar { model: window.model }

    Binding {
        target: Colors
        property: "appearance"
        value: window.settings.appearance === Settings.Appearance.dark ? "dark"
             : window.settings.appearance === Settings.Appearance.light ? "light" : "system"
    }

    RootView {
        id: rootView
        objectName: "rootView"
        anchors.fill: parent
        model: window.model
        settings: window.settings
        icons: window.icons
    }
}
