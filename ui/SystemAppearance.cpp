#include "SystemAppearance.h"

#include "desktop/AppearancePortal.h"

#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <vector>

namespace kestu {

namespace {

// The point size GNOME's and most desktops' interface fonts come at; the window's
// sizes were drawn for it.
constexpr qreal usualPointSize = 11.0;

QPointer<AppearancePortal> &followedPortal()
{
    static QPointer<AppearancePortal> portal;
    return portal;
}

std::vector<SystemAppearance *> &liveAppearances()
{
    static std::vector<SystemAppearance *> all;
    return all;
}

} // namespace

SystemAppearance::SystemAppearance(QObject *parent) : QObject(parent)
{
    if (qApp)
        qApp->installEventFilter(this);
    liveAppearances().push_back(this);
    attach();
}

SystemAppearance::~SystemAppearance()
{
    std::erase(liveAppearances(), this);
}

void SystemAppearance::follow(AppearancePortal *portal)
{
    followedPortal() = portal;
    for (SystemAppearance *appearance : liveAppearances())
        appearance->attach();
}

qreal SystemAppearance::textScaleFor(qreal pointSize, qreal textScaling)
{
    const qreal byFont = pointSize > 0 ? pointSize / usualPointSize : 1.0;
    // Smaller than drawn would undercut the sizes the window was made readable at.
    return std::clamp(std::max(byFont, 1.0) * std::max(textScaling, 1.0), 1.0, 2.0);
}

void SystemAppearance::attach()
{
    if (m_portal)
        disconnect(m_portal, nullptr, this, nullptr);
    m_portal = followedPortal();
    if (m_portal)
        connect(m_portal, &AppearancePortal::changed, this, &SystemAppearance::update);
    update();
}

bool SystemAppearance::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qApp
        && (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::ApplicationFontChange))
        update();
    return QObject::eventFilter(watched, event);
}

void SystemAppearance::update()
{
    const AppearancePreferences preferences = m_portal ? m_portal->preferences() : AppearancePreferences{};
    const bool dark = preferences.dark.value_or(QGuiApplication::palette().color(QPalette::Window).lightnessF() < 0.5);
    const qreal pointSize = preferences.fontPointSize.value_or(QGuiApplication::font().pointSizeF());
    const qreal textScale = textScaleFor(pointSize, preferences.textScaling);
    if (dark == m_dark && preferences.highContrast == m_highContrast && preferences.reducedMotion == m_reducedMotion
        && qFuzzyCompare(textScale, m_textScale))
        return;
    m_dark = dark;
    m_highContrast = preferences.highContrast;
    m_reducedMotion = preferences.reducedMotion;
    m_textScale = textScale;
    emit changed();
}

} // namespace kestu
