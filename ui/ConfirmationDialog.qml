import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Kestu.Model
import Kestu.Ui

// The window's question (quit to update, remove, go back, clear the kept versions,
// restart or quit while an install runs), as a modal alert on the sheets' panel over the
// dimmed window: both buttons close it; only the primary one acts. Escape is the cancel
// button; Return presses the default one, which has focus: the primary one, unless it
// destroys something, then the cancel button. Tab stays inside.
T.Popup {
    id: dialog

    property AppModel model
    property WindowState decisions

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: 340
    // A template popup has no height of its own: the panel takes its content's.
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    padding: 20
    modal: true
    dim: true
    focus: true
    visible: decisions ? decisions.asks : false
    closePolicy: T.Popup.CloseOnEscape
    onClosed: if (dialog.model && dialog.decisions.asks) dialog.model.dismissQuestion()
    readonly property bool cancelIsDefault: decisions ? decisions.questionDestroys : false
    onOpened: (dialog.cancelIsDefault ? cancelButton : confirm).forceActiveFocus()

    T.Overlay.modal: Rectangle {
        objectName: "dialogDim"
        color: Qt.rgba(0, 0, 0, 0.25)
    }

    background: Rectangle {
        objectName: "dialogPanel"
        radius: 12
        color: Colors.window
        border.width: 1
        border.color: Colors.edge
    }

    // Assistive technology reads the question as the dialog's name and its message as the
    // description (a popup carries them on its item).
    Binding {
        target: dialog.contentItem && dialog.contentItem.parent ? dialog.contentItem.parent.Accessible : null
        property: "name"
        value: dialog.decisions ? dialog.decisions.questionTitle : ""
    }
    Binding {
        target: dialog.contentItem && dialog.contentItem.parent ? dialog.contentItem.parent.Accessible : null
        property: "description"
        value: dialog.decisions ? dialog.decisions.questionMessage : ""
    }

    readonly property FocusTrap focusTrap: FocusTrap {
        scope: dialog.contentItem
        active: dialog.opened
    }

    contentItem: ColumnLayout {
        spacing: 10
        Keys.onReturnPressed: dialog.cancelIsDefault ? dialog.model.dismissQuestion() : dialog.model.confirmQuestion()
        Keys.onEnterPressed: dialog.cancelIsDefault ? dialog.model.dismissQuestion() : dialog.model.confirmQuestion()

        Text {
            objectName: "questionTitle"
            Layout.fillWidth: true
            text: dialog.decisions ? dialog.decisions.questionTitle : ""
            font.pixelSize: Fonts.px(14)
            font.weight: Font.Bold
            color: Colors.ink
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        Text {
            objectName: "questionMessage"
            Layout.fillWidth: true
            text: dialog.decisions ? dialog.decisions.questionMessage : ""
            font.pixelSize: Fonts.px(12)
            color: dialog.decisions && dialog.decisions.questionAppRuns ? Colors.failure : Colors.ink
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        RowLayout {
            Layout.topMargin: 8
            spacing: 8
            QuietButtonStyle {
                id: cancelButton
                objectName: "questionCancel"
                text: dialog.decisions ? dialog.decisions.questionCancel : ""
                buttonHeight: 28
                fills: true
                focus: dialog.cancelIsDefault
                onClicked: dialog.model.dismissQuestion()
            }
            StyledButton {
                id: confirm
                objectName: "questionConfirm"
                text: dialog.decisions ? dialog.decisions.questionConfirm : ""
                buttonHeight: 28
                focus: !dialog.cancelIsDefault
                fill: dialog.decisions && dialog.decisions.questionDestroys ? Colors.failure : Colors.accent
                labelColor: Colors.accentText
                onClicked: dialog.model.confirmQuestion()
            }
        }
    }
}
