#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace kestu {

class AppearancePortal;

// What the desktop decides about the window's looks, following changes while the
// program runs: the colour scheme, high contrast, reduced motion and the text size.
// The desktop's settings portal (see follow()) says so where it can; without one (or
// where it states no colour scheme) the application palette decides the scheme, a dark
// window colour meaning a dark scheme, as Qt 6.4 has no colour-scheme hint.
class SystemAppearance : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(bool highContrast READ highContrast NOTIFY changed)
    Q_PROPERTY(bool reducedMotion READ reducedMotion NOTIFY changed)
    Q_PROPERTY(qreal textScale READ textScale NOTIFY changed)

public:
    explicit SystemAppearance(QObject *parent = nullptr);
    ~SystemAppearance() override;

    bool dark() const { return m_dark; }
    bool highContrast() const { return m_highContrast; }
    bool reducedMotion() const { return m_reducedMotion; }
    // How much larger than designed the window's texts are drawn: the desktop's
    // interface font against the usual 11 points, times its large-text factor; never
    // smaller than designed, and at most twice.
    qreal textScale() const { return m_textScale; }

    // Every instance, now and later, follows the portal's preferences (null: none).
    static void follow(AppearancePortal *portal);

    // The text scale for a desktop font of `pointSize` (0 when unknown) and a
    // large-text factor.
    static qreal textScaleFor(qreal pointSize, qreal textScaling);

signals:
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void attach();
    void update();

    QPointer<AppearancePortal> m_portal;
    bool m_dark = false;
    bool m_highContrast = false;
    bool m_reducedMotion = false;
    qreal m_textScale = 1.0;
};

} // namespace kestu
