import QtQuick
import Kestu.Ui

// The accent-coloured button of updates.
StyledButton {
    fill: Colors.accent
    labelColor: Colors.accentText
}
