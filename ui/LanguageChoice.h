#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace kestu {

// The settings window's language pop-up: the stored choice, and changing it, which
// restarts the program in the new language.
class LanguageChoice : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // "auto", "da" or "en", as stored under "sprog".
    Q_PROPERTY(QString value READ value NOTIFY valueChanged)
    // The stored choice's place in `values`, for the pop-up.
    Q_PROPERTY(int index READ index NOTIFY valueChanged)
    Q_PROPERTY(QStringList values READ values CONSTANT)

public:
    explicit LanguageChoice(QObject *parent = nullptr);

    QString value() const;
    int index() const;
    static QStringList values();
    // Stores and relaunches only when the choice changes; returns whether it did.
    Q_INVOKABLE bool choose(const QString &value);

signals:
    void valueChanged();
};

} // namespace kestu
