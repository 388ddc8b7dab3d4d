pragma Singleton
import QtQuick
import Kestu.Ui

// The palette: the named colours of every window, each with a light and a dark value,
// and a pair of each for high contrast. The dark ones are used when the appearance
// setting says "dark", or says "system" while the desktop's colour scheme is dark; they
// change at once when either changes.
// (Named Colors: QtQuick's own Palette type would hide a singleton called Palette.)
QtObject {
    // "system", "dark" or "light", as the appearance setting stores them.
    property string appearance: "system"
    readonly property bool dark: appearance === "dark" || (appearance !== "light" && SystemAppearance.dark)
    // The desktop asks for high contrast: text and borders stand at least 7:1 against
    // their backgrounds (WCAG AAA), in either scheme.
    readonly property bool highContrast: SystemAppearance.highContrast
    // The desktop's text size against the one the window was drawn for (see Fonts).
    readonly property real textScale: SystemAppearance.textScale

    //                                   light      dark       high-contrast light and dark
    readonly property color window: pick("#f5f5f5", "#222222", "#ffffff", "#000000")
    readonly property color grid: pick("#ececec", "#1e1e1e", "#f2f2f2", "#000000")
    readonly property color bar: pick("#f0f0f0", "#282828", "#f7f7f7", "#0d0d0d")
    readonly property color panel: pick("#e6e6e6", "#242424", "#f0f0f0", "#121212")
    readonly property color card: pick("#ffffff", "#333333", "#ffffff", "#161616")
    readonly property color chosen: pick("#ffffff", "#4a4a4a", "#ffffff", "#2b2b2b")
    readonly property color accent: pick("#1a66d6", "#4a90ff", "#0040a8", "#9cc4ff")
    readonly property color ink: pick("#1a1a1a", "#f2f2f2", "#000000", "#ffffff")
    readonly property color secondary: pick("#5e5e5e", "#a6a6a6", "#303030", "#dcdcdc")
    readonly property color buttonFill: pick("#2b2b2b", "#ffffff", "#000000", "#ffffff")
    readonly property color buttonText: pick("#ffffff", "#1b1b1b", "#ffffff", "#000000")
    // Text on an accent or failure fill (accent buttons, highlighted counts and menu items).
    readonly property color accentText: pick("#ffffff", "#ffffff", "#ffffff", "#000000")

    // The platform's own text colours and signal colours, as macOS gives them.
    readonly property color primaryText: dark ? "#ffffff" : "#000000"
    readonly property color secondaryText: highContrast ? secondary : dark ? Qt.rgba(1, 1, 1, 0.55) : Qt.rgba(0, 0, 0, 0.5)
    readonly property color installed: pick("#34c759", "#30d158", "#06531a", "#7ee08c")
    readonly property color warning: pick("#ff9500", "#ff9f0a", "#7a3d00", "#ffc266")
    readonly property color failure: pick("#ff3b30", "#ff453a", "#a0001a", "#ffa8a0")

    readonly property color edge: highContrast ? (dark ? "#b8b8b8" : "#4a4a4a") : primary(0.10)
    // The keyboard focus outline, and the tooltips' plate and edge.
    readonly property color focusRing: highContrast ? accent : faded(accent, dark ? 0.85 : 0.6)
    readonly property color tipFill: pick("#fdfdfd", "#3a3a3a", "#ffffff", "#1c1c1c")
    readonly property color tipEdge: highContrast ? edge : primary(dark ? 0.22 : 0.16)
    readonly property color navy: Qt.rgba(0.086, 0.141, 0.329, 1.0)

    // The value for the scheme and contrast in effect.
    function pick(light, darkValue, contrastLight, contrastDark) {
        return highContrast ? (dark ? contrastDark : contrastLight) : (dark ? darkValue : light)
    }
    // The primary text colour at an opacity (fills of hovered and pressed controls).
    function primary(opacity) {
        return faded(primaryText, opacity)
    }
    // A colour with its opacity multiplied.
    function faded(colour, opacity) {
        return Qt.rgba(colour.r, colour.g, colour.b, colour.a * opacity)
    }
}
