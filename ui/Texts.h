#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace kestu {

struct AppEntry;

// The shared texts and decisions of the style, for the views. An entry reaches QML as
// an opaque value (a QVariant holding an AppEntry) and comes back here unchanged; an
// argument that holds no entry gives empty texts.
class Texts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit Texts(QObject *parent = nullptr);

    // The entry held by a value, or nothing.
    static const AppEntry *entryIn(const QVariant &value);

    Q_INVOKABLE QString statusTitle(const QVariant &entry) const;
    Q_INVOKABLE QString versionLine(const QVariant &entry) const;
    Q_INVOKABLE QString factsLine(const QVariant &entry) const;
    // The status case's name as written in code ("updateAvailable"); empty for none.
    Q_INVOKABLE QString statusCase(const QVariant &entry) const;
    Q_INVOKABLE QString iconLetter(const QString &name) const;
    // What a screen reader calls a card or a table row: the app's name and its status.
    Q_INVOKABLE QString groupName(const QVariant &entry) const;
    // A menu command's shortcut as the desktop writes it ("Ctrl+Q"): from its text or a
    // standard key; empty for none.
    Q_INVOKABLE static QString shortcutText(const QVariant &shortcut);
    // The download's title: "Henter … 43 %" for 0.425, the percentage rounded.
    Q_INVOKABLE QString downloadTitle(double fraction) const;
    // The same for the table's narrow column: "Henter 43 %".
    Q_INVOKABLE QString shortDownloadTitle(double fraction) const;
    Q_INVOKABLE static int percent(double fraction);
};

} // namespace kestu
