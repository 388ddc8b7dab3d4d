#pragma once

#include "entries/AppEntry.h"
#include "catalog/Catalog.h"
#include "model/AppModel.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kestu {

// What the detail sheet shows of one app, looked up anew in the model whenever the
// catalog, the installed apps or the prerelease setting change: the summary, the
// facts and the releases with notes.
class DetailContent : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kestu::AppModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QString appId READ appId WRITE setAppId NOTIFY appIdChanged)
    Q_PROPERTY(bool hasEntry READ hasEntry NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    // {label, value} maps, in order.
    Q_PROPERTY(QVariantList facts READ facts NOTIFY changed)
    // {version, beta, day, notes, needsSystem} maps, highest version first, only those
    // with notes; needsSystem is empty unless the release needs a newer system than this.
    Q_PROPERTY(QVariantList releases READ releases NOTIFY changed)

public:
    struct Fact {
        QString label;
        QString value;
        bool operator==(const Fact &) const = default;
    };

    explicit DetailContent(QObject *parent = nullptr);

    AppModel *model() const { return m_model; }
    void setModel(AppModel *model);
    const QString &appId() const { return m_appId; }
    void setAppId(const QString &id);

    bool hasEntry() const { return m_entry.has_value(); }
    QString summary() const;
    QVariantList facts() const;
    QVariantList releases() const;

    // The facts of an entry; `catalog` is the loaded one, if any.
    static QList<Fact> factsOf(const AppEntry &entry, const std::optional<Catalog> &catalog);
    // Processor types as the facts name them: "Apple Silicon og Intel".
    static QString architecturesText(const QStringList &architectures);
    // The releases of the notes section: prereleases only when wanted, highest first,
    // only those with notes.
    static QList<Release> releasesWithNotes(const CatalogApp &app, bool includingPrereleases);
    // The mark of a release that does not run on `system` ("kræver et nyere system · Linux
    // 6.1"), so that its notes do not read as offered; empty when it runs.
    static QString systemNote(const Release &release, const AppVersion &system);

signals:
    void modelChanged();
    void appIdChanged();
    void changed();

private:
    void refresh();

    QPointer<AppModel> m_model;
    QString m_appId;
    std::optional<AppEntry> m_entry;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace kestu
