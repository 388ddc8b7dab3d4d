import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Kestu.Model
import Kestu.Ui

// The settings, as the sheet over the main window shows them while the model's
// `showsSettings` is true. Every control writes its setting at once; the language
// relaunches when it changes (after asking, while an install runs); removing what is
// kept asks first; "Færdig" and Return close the sheet, and Return never flips a switch.
Item {
    id: sheet

    property AppModel model
    property AppSettings settings
    property IconStore icons

    implicitWidth: 500
    implicitHeight: 700

    // What is kept is measured each time the sheet shows, off the main thread.
    onVisibleChanged: if (visible && model) model.measureKept()
    Component.onCompleted: if (visible && model) model.measureKept()

    // "Færdig" is the default action; Escape dismisses the sheet as well.
    Shortcut {
        sequences: ["Return", "Enter", "Escape"]
        enabled: sheet.visible
        onActivated: sheet.model.showsSettings = false
    }

    component Section: ColumnLayout {
        property string title
        default property alias rows: rowColumn.data
        Layout.fillWidth: true
        spacing: 8
        SectionLabel { title: parent.title }
        Panel {
            padding: 0
            contentItem: ColumnLayout {
                id: rowColumn
                spacing: 0
            }
        }
    }
    component Divider: Rectangle {
        Layout.fillWidth: true
        Layout.leftMargin: 14
        Layout.preferredHeight: 1
        color: Colors.edge
    }
    component SwitchRow: SettingsRow {
        id: switchRow
        // The setting's name in AppSettings.
        property string setting
        // How a change is made; the setting is written at once unless a row says otherwise.
        property var change: on => sheet.settings[switchRow.setting] = on
        // Fixed by the administrator: shown, not changeable.
        readonly property bool locked: sheet.settings.isLocked(switchRow.setting)
        // Why the setting does not act now, where something holds it back.
        property string reason
        note: locked ? sheet.settings.lockedNote : reason
        SettingSwitch {
            objectName: "switch-" + switchRow.setting
            text: switchRow.title
            enabled: !switchRow.locked
            Accessible.description: [switchRow.detail, switchRow.note].filter(text => text !== "").join(" ")
            checked: sheet.settings[switchRow.setting]
            onToggled: {
                switchRow.change(checked)
                // Show what the setting holds now (a refused login item stays off).
                checked = Qt.binding(() => sheet.settings[switchRow.setting])
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 1
        spacing: 0

        // Header
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 22
            Layout.rightMargin: 22
            Layout.topMargin: 22
            Layout.bottomMargin: 16
            spacing: 14
            LauncherIcon {
                objectName: "launcherIcon"
                size: 52
            }
            ColumnLayout {
                spacing: 2
                Text {
                    text: qsTr("Indstillinger")
                    font.pixelSize: Fonts.px(22)
                    font.weight: Font.Bold
                    color: Colors.ink
                }
                Text {
                    objectName: "versionText"
                    text: "Kestu Vezuzudi " + Udgiver.version
                    font.pointSize: Fonts.pt(12.5 * 0.75)
                    color: Colors.secondary
                }
            }
            Item { Layout.fillWidth: true }
        }

        Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Colors.edge }

        ScrollView {
            id: scroll
            objectName: "settingsScroll"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            ScrollBar.vertical.policy: ScrollBar.AlwaysOn
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
            clip: true
            Component.onCompleted: ScrollBar.vertical.Accessible.name = qsTr("Indstillinger")

            // The control the keyboard reaches is scrolled into view: Tab never moves to
            // something the user cannot see.
            function reveal(item) {
                const flick = scroll.contentItem
                let inside = item
                while (inside && inside !== flick.contentItem)
                    inside = inside.parent
                if (!inside)
                    return
                const area = item.mapToItem(flick.contentItem, 0, 0, item.width, item.height)
                if (area.y < flick.contentY)
                    flick.contentY = Math.max(0, area.y - 12)
                else if (area.y + area.height > flick.contentY + flick.height)
                    flick.contentY = Math.min(flick.contentHeight - flick.height, area.y + area.height - flick.height + 12)
            }
            Connections {
                target: sheet.Window.window
                function onActiveFocusItemChanged() {
                    if (sheet.Window.window.activeFocusItem)
                        scroll.reveal(sheet.Window.window.activeFocusItem)
                }
            }

            ColumnLayout {
                x: 22
                width: scroll.availableWidth - 44
                spacing: 18

                Item { Layout.preferredHeight: 0 }

                Panel {
                    padding: 0
                    contentItem: SettingsRow {
                        title: qsTr("Sprog")
                        note: language.enabled ? "" : sheet.settings.lockedNote
                        ComboBox {
                            id: language
                            objectName: "languageChoice"
                            enabled: !sheet.settings.isLocked("language")
                            Accessible.name: qsTr("Sprog")
                            textRole: "title"
                            valueRole: "value"
                            model: [
                                { value: "auto", title: qsTr("Følg systemet") },
                                { value: "da", title: "Dansk" },
                                { value: "en", title: "English" },
                            ]
                            // The index comes from C++: indexOfValue() reads -1 until the
                            // model is in place, which showed the first entry after a start.
                            currentIndex: LanguageChoice.index
                            // The model asks first when an install would be cut off.
                            onActivated: index => {
                                sheet.model.chooseLanguage(LanguageChoice.values[index])
                                currentIndex = Qt.binding(() => LanguageChoice.index)
                            }
                            implicitHeight: 28
                            font.pixelSize: Fonts.px(13)
                            // Plain text, not the style's read-only field: assistive
                            // technology sees one control, the named box.
                            contentItem: Text {
                                leftPadding: 8
                                rightPadding: language.indicator ? language.indicator.width + 4 : 8
                                text: language.displayText
                                font: language.font
                                color: Colors.ink
                                verticalAlignment: Text.AlignVCenter
                                elide: Text.ElideRight
                            }
                            background: Rectangle {
                                implicitWidth: 140
                                radius: 6
                                color: language.down ? Colors.primary(0.14) : Colors.primary(0.07)
                                border.width: 1
                                border.color: Colors.edge
                            }
                            palette.button: Colors.card
                            palette.buttonText: Colors.ink
                            palette.text: Colors.ink
                            palette.window: Colors.card
                            palette.base: Colors.card
                            palette.windowText: Colors.ink
                            palette.highlight: Colors.accent
                            palette.highlightedText: Colors.accentText
                            palette.mid: Colors.edge
                            palette.dark: Colors.secondary
                            palette.light: Colors.card
                            FocusRing { radius: 9 }
                        }
                    }
                }

                Section {
                    objectName: "updatesSection"
                    title: qsTr("Opdateringer")
                    // An address the administrator fixed is shown, so that the user
                    // knows where the apps come from.
                    SettingsRow {
                        objectName: "lockedAddressRow"
                        visible: sheet.settings.lockedAddress !== ""
                        title: qsTr("Katalog")
                        detail: sheet.settings.lockedAddress
                        note: sheet.settings.lockedNote
                    }
                    Divider { visible: sheet.settings.lockedAddress !== "" }
                    SwitchRow {
                        title: qsTr("Søg selv efter opdateringer")
                        detail: qsTr("Når Kestu Vezuzudi åbner, og et par gange om dagen, mens den kører.")
                        setting: "checksAutomatically"
                    }
                    Divider {}
                    SwitchRow {
                        title: qsTr("Hent og installér opdateringer automatisk")
                        detail: qsTr("En app, der er åben, opdateres først, når du selv beder om det.")
                        setting: "installsAutomatically"
                        reason: sheet.model ? sheet.model.installsWaitReason : ""
                    }
                    Divider {}
                    SwitchRow {
                        title: qsTr("Giv besked, når en app har en opdatering")
                        setting: "notifies"
                    }
                    Divider {}
                    SwitchRow {
                        title: qsTr("Medtag betaversioner")
                        detail: qsTr("Tidlige udgaver, der kan have fejl.")
                        setting: "includesPrereleases"
                    }
                }

                Section {
                    title: qsTr("I baggrunden")
                    SwitchRow {
                        title: qsTr("Bliv i statusområdet, når vinduet lukkes")
                        setting: "staysInMenuBar"
                    }
                    Divider {}
                    SwitchRow {
                        title: qsTr("Åbn Kestu Vezuzudi, når jeg logger ind")
                        setting: "startsAtLogin"
                    }
                }

                Section {
                    objectName: "keptSection"
                    title: qsTr("Tidligere versioner")
                    SwitchRow {
                        title: qsTr("Behold den tidligere version")
                        detail: qsTr("Så du kan gå tilbage, hvis en opdatering ikke virker for dig.")
                        setting: "keepsPrevious"
                        // Off lets go of what is kept: the model asks first.
                        change: on => sheet.model.keepPrevious(on)
                    }
                    Divider { visible: sheet.model.hasKept }
                    SettingsRow {
                        objectName: "keptRow"
                        visible: sheet.model.hasKept
                        title: sheet.model.keptSizeText
                        QuietButtonStyle {
                            objectName: "clearKeptButton"
                            text: qsTr("Ryd")
                            Accessible.description: qsTr("Fjern de tidligere versioner")
                            onClicked: sheet.model.askToClearKept()
                        }
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    SectionLabel { title: qsTr("Om") }
                    Panel {
                        padding: 0
                        contentItem: PublisherRow {}
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    SectionLabel { title: qsTr("Udseende") }
                    Rectangle {
                        objectName: "appearanceSegments"
                        Accessible.role: Accessible.Grouping
                        Accessible.name: qsTr("Udseende")
                        implicitWidth: segments.implicitWidth + 4
                        implicitHeight: 28
                        radius: 7
                        color: Colors.primary(0.07)
                        border.width: 1
                        border.color: Colors.edge
                        Row {
                            id: segments
                            anchors.centerIn: parent
                            spacing: 2
                            Repeater {
                                model: [
                                    { value: Settings.Appearance.system, title: qsTr("Følg systemet") },
                                    { value: Settings.Appearance.dark, title: qsTr("Mørkt") },
                                    { value: Settings.Appearance.light, title: qsTr("Lyst") },
                                ]
                                // Radio buttons to assistive technology, the chosen one checked.
                                delegate: T.RadioButton {
                                    id: segment
                                    required property var modelData
                                    readonly property bool chosen: sheet.settings.appearance === modelData.value
                                    objectName: "appearance-" + modelData.value
                                    implicitWidth: label.implicitWidth + 24
                                    implicitHeight: 24
                                    focusPolicy: Qt.TabFocus
                                    checked: chosen
                                    onClicked: sheet.settings.appearance = modelData.value
                                    Accessible.name: modelData.title
                                    FocusRing { radius: 8 }
                                    background: Rectangle {
                                        radius: 5
                                        color: segment.chosen ? Colors.chosen : "transparent"
                                        border.width: segment.chosen ? 1 : 0
                                        border.color: Colors.edge
                                    }
                                    contentItem: Text {
                                        id: label
                                        text: segment.modelData.title
                                        font.pixelSize: Fonts.px(12)
                                        font.weight: segment.chosen ? Font.DemiBold : Font.Normal
                                        color: Colors.ink
                                        horizontalAlignment: Text.AlignHCenter
                                        verticalAlignment: Text.AlignVCenter
                                    }
                                }
                            }
                        }
                    }
                }

                Item { Layout.preferredHeight: 0 }
            }
        }

        Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Colors.edge }

        // Footer
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 62
            color: Colors.bar
            radius: 9
            Rectangle { anchors.top: parent.top; width: parent.width; height: 10; color: Colors.bar }

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 22
                anchors.rightMargin: 22
                spacing: 0
                QuietButtonStyle {
                    objectName: "quitButton"
                    text: qsTr("Afslut Kestu Vezuzudi")
                    onClicked: Qt.quit()
                }
                Item { Layout.fillWidth: true }
                PrimaryButtonStyle {
                    objectName: "doneButton"
                    fills: false
                    text: qsTr("Færdig")
                    onClicked: sheet.model.showsSettings = false
                }
            }
        }
    }
}
