#pragma once

#include <QQuickImageProvider>

namespace kestu {

class IconStore;

// Serves the icon store's pictures as "image://appicon/<hex of the id>?<generation>"
// (IconStore::source), stretched to the requested size, on the engine's image reading
// thread rather than the main thread. The store must outlive the engine that owns the
// provider.
class IconImageProvider : public QQuickImageProvider {
public:
    explicit IconImageProvider(const IconStore &store);

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

private:
    const IconStore &m_store;
};

} // namespace kestu
