#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariant>

namespace kestu::test {

// The desktop portal's settings interface (org.freedesktop.portal.Settings) in this
// process on a test's own bus: ReadAll answers with the settings held here, and
// change() stores a value and announces it with SettingChanged, as a desktop does
// when its user changes a preference.
class StandInPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    // Serves on the bus at `address` under its own connection; check isServing().
    explicit StandInPortal(const QString &address);
    ~StandInPortal() override;

    bool isServing() const { return m_serving; }
    // Stores a value without a word, as the desktop had it before the program started.
    void set(const QString &space, const QString &key, const QVariant &value);
    void change(const QString &space, const QString &key, const QVariant &value);

    int readAllCalls() const { return m_readAllCalls; }

public slots:
    QMap<QString, QVariantMap> ReadAll(const QStringList &spaces);

private:
    QString m_connectionName;
    QMap<QString, QVariantMap> m_settings;
    bool m_serving = false;
    int m_readAllCalls = 0;
};

} // namespace kestu::test
