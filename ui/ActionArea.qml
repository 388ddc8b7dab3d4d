import QtQuick
import QtQuick.Layouts
import Kestu.Model
import Kestu.Ui

// The one place that offers what fits an app's state (install, update, open) or shows
// the operation running on it (download, check, failure). Shared by the card, the
// table row (compact) and the detail view.
Item {
    id: area

    property AppModel appModel
    property string appId
    property var entry
    property int status: AppStatus.Kind.available
    property string offeredVersion
    property int activityKind: -1
    property real progress: 0
    property string failure
    // An unfinished download waits: the next install or update continues it.
    property bool canContinue: false
    // A failure that "Prøv igen" runs again (the install, or the action that failed).
    property bool canRetry: true
    // A failure of something else than an install, whose message "Luk" puts away.
    property bool canDismiss: false
    property bool compact: false

    readonly property real buttonHeight: compact ? 28 : 34
    readonly property bool idle: activityKind === -1

    implicitHeight: area.activityKind === Activity.Kind.failed && activity.item
                    ? Math.max(buttonHeight, activity.item.implicitHeight) : buttonHeight
    // What its buttons need to show their whole titles.
    implicitWidth: area.idle ? (statusButtons.item ? statusButtons.item.implicitWidth : 0)
                             : (activity.item ? activity.item.implicitWidth : 0)
    Layout.fillWidth: true
    Layout.preferredHeight: implicitHeight

    // The activity's block is made only while it runs: most apps are idle.
    Loader {
        id: activity
        anchors.fill: parent
        active: !area.idle
        sourceComponent: {
            switch (area.activityKind) {
            case Activity.Kind.downloading: return downloadingBlock
            case Activity.Kind.verifying: return verifyingBlock
            default: return failedRow
            }
        }
    }

    Component {
        id: downloadingBlock
        ProgressBlock {
            objectName: "downloading"
            title: area.compact ? Texts.shortDownloadTitle(area.progress) : Texts.downloadTitle(area.progress)
            determinate: true
            fraction: area.progress
            onCancel: area.appModel.cancel(area.appId)
        }
    }
    Component {
        id: verifyingBlock
        ProgressBlock {
            objectName: "verifying"
            // The table's narrow column takes the short word.
            title: area.compact ? qsTr("Installerer …") : qsTr("Kontrollerer og installerer …")
            determinate: false
            onCancel: area.appModel.cancel(area.appId)
        }
    }
    Component {
        id: failedRow
        RowLayout {
            objectName: "failed"
            spacing: 8

            Symbol {
                objectName: "failureSymbol"
                name: "exclamationmark.triangle.fill"
                pointSize: 12
                color: Colors.failure
                // Read as the message where the message itself is not shown.
                Accessible.role: Accessible.StaticText
                Accessible.name: area.failure
                Accessible.ignored: !area.compact
                HoverHandler { id: symbolHover }
                // Only for a message that is not all there to read.
                HelpTip {
                    objectName: "failureTip"
                    visible: symbolHover.hovered && (area.compact || failureText.truncated)
                    text: area.failure
                }
            }
            Text {
                id: failureText
                objectName: "failureMessage"
                visible: !area.compact
                Accessible.role: Accessible.StaticText
                Accessible.name: area.failure
                Layout.fillWidth: true
                text: area.failure
                font.pixelSize: Fonts.px(11)
                color: Colors.ink
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                HoverHandler { id: messageHover }
                HelpTip {
                    objectName: "failureTip"
                    visible: messageHover.hovered && failureText.truncated
                    text: area.failure
                }
            }
            Item { Layout.fillWidth: area.compact; Layout.minimumWidth: 4; Layout.preferredWidth: 4 }
            QuietButtonStyle {
                objectName: "retry"
                visible: area.canRetry
                text: qsTr("Prøv igen")
                buttonHeight: 26
                fills: false
                // An install needs a release; the other actions need none.
                enabled: area.offeredVersion !== "" || area.canDismiss
                onClicked: area.appModel.retry(area.appId)
            }
            // Not an install that failed: the message can be put away; in a table row only
            // when there is no room taken by "Prøv igen".
            QuietButtonStyle {
                objectName: "dismiss"
                visible: area.canDismiss && !(area.compact && area.canRetry)
                text: qsTr("Luk")
                buttonHeight: 26
                fills: false
                onClicked: area.appModel.cancel(area.appId)
            }
        }
    }

    // Only the status's own button is made.
    Loader {
        id: statusButtons
        objectName: "statusButtons"
        anchors.fill: parent
        active: area.idle
        visible: active
        sourceComponent: {
            switch (area.status) {
            case AppStatus.Kind.available: return installButton
            case AppStatus.Kind.comingSoon: return comingSoonButton
            case AppStatus.Kind.upToDate: return openButton
            case AppStatus.Kind.updateAvailable: return updateButtons
            case AppStatus.Kind.updateSkipped: return skippedButtons
            default: return needsNewerSystemButton
            }
        }
    }

    Component {
        id: installButton
        RowLayout {
            spacing: 8
            PrimaryButtonStyle {
                objectName: "install"
                text: qsTr("Installér")
                buttonHeight: area.buttonHeight
                fills: !(area.canContinue && !area.compact)
                onClicked: area.appModel.install(area.appId)
            }
            ContinueNote { shown: area.canContinue && !area.compact }
        }
    }
    component ContinueNote: Text {
        property bool shown
        objectName: "canContinue"
        visible: shown
        Layout.fillWidth: shown
        text: qsTr("Kan fortsættes")
        font.pixelSize: Fonts.px(11)
        color: Colors.secondary
        elide: Text.ElideRight
    }
    Component {
        id: comingSoonButton
        QuietButtonStyle {
            objectName: "comingSoon"
            text: Texts.statusTitle(area.entry)
            buttonHeight: area.buttonHeight
            fills: true
            enabled: false
        }
    }
    Component {
        id: openButton
        QuietButtonStyle {
            objectName: "open"
            text: qsTr("Åbn")
            buttonHeight: area.buttonHeight
            fills: true
            onClicked: area.appModel.open(area.appId)
        }
    }
    Component {
        id: updateButtons
        RowLayout {
            spacing: 8
            AccentButtonStyle {
                objectName: "update"
                text: qsTr("Opdater")
                buttonHeight: area.buttonHeight
                onClicked: area.appModel.update(area.appId)
            }
            QuietButtonStyle {
                objectName: "openBesideUpdate"
                visible: !area.compact
                text: qsTr("Åbn")
                buttonHeight: 34
                fills: false
                onClicked: area.appModel.open(area.appId)
            }
            ContinueNote { shown: area.canContinue && !area.compact }
        }
    }
    // A skipped update: the app opens as usual, and the skip can be taken back here.
    Component {
        id: skippedButtons
        RowLayout {
            spacing: 8
            QuietButtonStyle {
                objectName: "open"
                text: qsTr("Åbn")
                buttonHeight: area.buttonHeight
                fills: area.compact
                onClicked: area.appModel.open(area.appId)
            }
            QuietButtonStyle {
                objectName: "showUpdateAgain"
                visible: !area.compact
                text: qsTr("Vis opdateringen igen")
                buttonHeight: area.buttonHeight
                fills: true
                onClicked: area.appModel.showUpdateAgain(area.appId)
            }
        }
    }
    Component {
        id: needsNewerSystemButton
        QuietButtonStyle {
            objectName: "needsNewerSystem"
            text: qsTr("Kan ikke installeres på denne computer")
            buttonHeight: area.buttonHeight
            fills: true
            enabled: false
        }
    }
}
