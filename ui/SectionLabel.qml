import QtQuick
import Kestu.Ui

// A caption over a section: upper case, small, spaced, secondary.
Text {
    property string title
    text: title.toUpperCase()
    font.pixelSize: Fonts.px(11)
    font.weight: Font.DemiBold
    font.letterSpacing: 0.6
    color: Colors.secondary
}
