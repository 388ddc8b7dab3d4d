#pragma once

#include <QStringList>
#include <QVariantList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace kestu {

// The launcher's own publisher for the views (QML `Udgiver`): addresses, version,
// About panel, support e-mail.
class PublisherInfo : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Udgiver)
    QML_SINGLETON
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString supportAddress READ supportAddress CONSTANT)
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QUrl website READ website CONSTANT)
    Q_PROPERTY(QUrl privacy READ privacy CONSTANT)
    Q_PROPERTY(QUrl support READ support CONSTANT)
    Q_PROPERTY(QStringList creditLines READ creditLines CONSTANT)
    Q_PROPERTY(QVariantList creditLinks READ creditLinks CONSTANT)

public:
    explicit PublisherInfo(QObject *parent = nullptr);

    QString name() const;
    QString supportAddress() const;
    QString version() const;
    QUrl website() const;
    QUrl privacy() const;
    QUrl support() const;
    // The About panel's credits, and the links of their last line as {title, address}.
    QStringList creditLines() const;
    QVariantList creditLinks() const;

    Q_INVOKABLE void showAbout() const;
    Q_INVOKABLE void writeToSupport() const;
    // Web addresses only (the About panel's and the row's links).
    Q_INVOKABLE void open(const QUrl &address) const;
};

} // namespace kestu
