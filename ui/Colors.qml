pragma Singleton
import QtQuick
import Kestu.Ui

// The palette: the named colours of every window, each with a light and a dark value.
// The dark ones are used when the appearance setting says "dark", or says "system"
// while the platform's colour scheme is dark; they change at once when either changes.
// (Named Colors: QtQuick's own Palette type would hide a singleton called Palette.)
QtObject {
    // "system", "dark" or "light", as the appearance setting stores them.
    property string appearance: "system"
    readonly property bool dark: appearance === "dark" || (appearance !== "light" && SystemAppearance.dark)

    readonly property color window: dark ? "#222222" : "#f5f5f5"
    readonly property color grid: dark ? "#1e1e1e" : "#ececec"
    readonly property color bar: dark ? "#282828" : "#f0f0f0"
    readonly property color panel: dark ? "#242424" : "#e6e6e6"
    readonly property color card: dark ? "#333333" : "#ffffff"
    readonly property color chosen: dark ? "#4a4a4a" : "#ffffff"
    readonly property color accent: dark ? "#4a90ff" : "#1a66d6"
    readonly property color ink: dark ? "#f2f2f2" : "#1a1a1a"
    readonly property color secondary: dark ? "#a6a6a6" : "#5e5e5e"
    readonly property color buttonFill: dark ? "#ffffff" : "#2b2b2b"
    readonly property color buttonText: dark ? "#1b1b1b" : "#ffffff"

    // The platform's own text colours and signal colours, as macOS gives them.
    readonly property color primaryText: dark ? "#ffffff" : "#000000"
    readonly property color secondaryText: dark ? Qt.rgba(1, 1, 1, 0.55) : Qt.rgba(0, 0, 0, 0.5)
    readonly property color installed: dark ? "#30d158" : "#34c759"
    readonly property color warning: dark ? "#ff9f0a" : "#ff9500"
    readonly property color failure: dark ? "#ff453a" : "#ff3b30"

    readonly property color edge: primary(0.10)
    // The keyboard focus outline, and the tooltips' plate and edge.
    readonly property color focusRing: faded(accent, dark ? 0.85 : 0.6)
    readonly property color tipFill: dark ? "#3a3a3a" : "#fdfdfd"
    readonly property color tipEdge: primary(dark ? 0.22 : 0.16)
    readonly property color navy: Qt.rgba(0.086, 0.141, 0.329, 1.0)

    // The primary text colour at an opacity (fills of hovered and pressed controls).
    function primary(opacity) {
        return faded(primaryText, opacity)
    }
    // A colour with its opacity multiplied.
    function faded(colour, opacity) {
        return Qt.rgba(colour.r, colour.g, colour.b, colour.a * opacity)
    }
}
