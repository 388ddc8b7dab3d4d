#pragma once

#include "model/AppModel.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace kestu {

// What the main window shows, worked out from the model and its settings: which case
// fills the list area, the empty list's title, the bottom bar's parts, the launcher's
// own update bar and the confirmation dialog's texts. The views only bind to it.
class WindowState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kestu::AppModel *model READ model WRITE setModel NOTIFY modelChanged)

    // "loading", "failed", "table", "grid" or "empty".
    Q_PROPERTY(QString listCase READ listCase NOTIFY changed)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY changed)
    Q_PROPERTY(QString emptySymbol READ emptySymbol NOTIFY changed)

    Q_PROPERTY(bool highlightsUpdates READ highlightsUpdates NOTIFY changed)
    Q_PROPERTY(QStringList filterTitles READ filterTitles CONSTANT)
    Q_PROPERTY(QStringList sortTitles READ sortTitles CONSTANT)
    Q_PROPERTY(QString sortTitle READ sortTitle NOTIFY changed)

    // The bottom bar's status line: the last check, a check running, or its problem
    // (then `showsOffline` and a warning symbol).
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY changed)
    Q_PROPERTY(bool showsOffline READ showsOffline NOTIFY changed)
    // The failure page's headline: the list could not be fetched, or came and could not
    // be used.
    Q_PROPERTY(QString failedTitle READ failedTitle NOTIFY changed)
    Q_PROPERTY(bool showsInstallFolder READ showsInstallFolder NOTIFY changed)
    Q_PROPERTY(QString installFolderText READ installFolderText NOTIFY changed)
    Q_PROPERTY(QString publisherName READ publisherName NOTIFY changed)
    Q_PROPERTY(QUrl publisherWebsite READ publisherWebsite NOTIFY changed)
    Q_PROPERTY(int idleUpdates READ idleUpdates NOTIFY changed)
    Q_PROPERTY(bool showsUpdateAll READ showsUpdateAll NOTIFY changed)
    Q_PROPERTY(QString updateAllTitle READ updateAllTitle NOTIFY changed)

    Q_PROPERTY(bool showsLauncherBar READ showsLauncherBar NOTIFY changed)
    Q_PROPERTY(QString launcherTitle READ launcherTitle NOTIFY changed)
    Q_PROPERTY(QString launcherFailure READ launcherFailure NOTIFY changed)
    Q_PROPERTY(bool launcherBusy READ launcherBusy NOTIFY changed)

    Q_PROPERTY(bool asks READ asks NOTIFY changed)
    Q_PROPERTY(QString questionTitle READ questionTitle NOTIFY changed)
    Q_PROPERTY(QString questionMessage READ questionMessage NOTIFY changed)
    Q_PROPERTY(QString questionConfirm READ questionConfirm NOTIFY changed)
    Q_PROPERTY(QString questionCancel READ questionCancel NOTIFY changed)
    Q_PROPERTY(bool questionDestroys READ questionDestroys NOTIFY changed)
    // Whether the app the question is about runs now.
    Q_PROPERTY(bool questionAppRuns READ questionAppRuns NOTIFY changed)

public:
    explicit WindowState(QObject *parent = nullptr);

    AppModel *model() const { return m_model; }
    void setModel(AppModel *model);

    QString listCase() const;
    QString emptyTitle() const;
    QString emptySymbol() const;

    bool highlightsUpdates() const;
    QStringList filterTitles() const;
    QStringList sortTitles() const;
    QString sortTitle() const;

    QString statusLine() const;
    QString failedTitle() const;
    bool showsOffline() const;
    bool showsInstallFolder() const;
    QString installFolderText() const;
    QString publisherName() const;
    // The catalog's address of the publisher, when it is one a link may open.
    QUrl publisherWebsite() const;
    Q_INVOKABLE void openPublisherWebsite() const;
    int idleUpdates() const;
    bool showsUpdateAll() const { return idleUpdates() > 1; }
    QString updateAllTitle() const;

    bool showsLauncherBar() const;
    QString launcherTitle() const;
    QString launcherFailure() const;
    bool launcherBusy() const;

    bool asks() const;
    QString questionTitle() const;
    QString questionMessage() const;
    QString questionConfirm() const;
    QString questionCancel() const;
    bool questionDestroys() const;
    bool questionAppRuns() const;

    // The name the file manager shows for a folder.
    static QString folderName(const QString &folder);

    // The detail sheet's height in a window this high: 600, growing with a taller window
    // so that the notes need less scrolling, up to where a sheet stops being one.
    Q_INVOKABLE static int detailSheetHeight(qreal windowHeight);

signals:
    void modelChanged();
    void changed();

private:
    // The messages of the questions about the kept versions, and about leaving.
    QString keptMessage() const;
    QString leavingMessage() const;

    QPointer<AppModel> m_model;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace kestu
