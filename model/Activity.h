#pragma once

#include "entries/AppEntry.h"

#include <QList>
#include <QObject>
#include <QString>

namespace kestu {

// What is happening to one app: an operation fetching its file, the installer at
// work, or the message of the last failure. No value means idle.
class Activity {
    Q_GADGET

public:
    enum class Kind { downloading, failed, verifying };
    Q_ENUM(Kind)
    // What "Prøv igen" runs for a failure: the install or update, or the user's own
    // action that failed; `nothing` where trying again cannot help.
    enum class Retry { install, remove, open, reveal, goBack, nothing };

    static Activity downloading(double fraction) { return Activity(Kind::downloading, fraction, {}); }
    // A failed install or update, which "Prøv igen" runs again.
    static Activity failed(const QString &message) { return Activity(Kind::failed, 0, message); }
    // A failure of something that is not an install (open, show, remove, go back): said
    // on the card; trying again runs `again`, never an install.
    static Activity failedOther(const QString &message, Retry again = Retry::nothing)
    {
        return Activity(Kind::failed, 0, message, again);
    }
    static Activity verifying() { return Activity(Kind::verifying, 0, {}); }

    Kind kind() const { return m_kind; }
    double fraction() const { return m_fraction; }
    const QString &message() const { return m_message; }
    bool isFailed() const { return m_kind == Kind::failed; }
    bool canRetry() const { return isFailed() && m_retry != Retry::nothing; }
    Retry retry() const { return m_retry; }

    bool operator==(const Activity &) const = default;

private:
    Activity(Kind kind, double fraction, QString message, Retry retry = Retry::install)
        : m_kind(kind), m_fraction(fraction), m_message(std::move(message)), m_retry(retry) {}

    Kind m_kind;
    double m_fraction;
    QString m_message;
    Retry m_retry;
};

// A confirmation the window asks of the user before an operation: about one app (quit
// to update, remove, go back), about the kept versions (clear them, or stop keeping
// and clear them), or about leaving while operations run (restart, quit).
class Question {
    Q_GADGET

public:
    enum class Kind { quitToUpdate, uninstall, goBack, clearKept, stopKeeping, restart, quit };
    Q_ENUM(Kind)

    Question(Kind kind, AppEntry entry) : m_kind(kind), m_entries{std::move(entry)} {}
    // A question about no one app; for restart and quit, `busy` are the apps whose
    // operation would stop, and `language` the choice a restart is for.
    explicit Question(Kind kind, QList<AppEntry> busy = {}, QString language = {})
        : m_kind(kind), m_entries(std::move(busy)), m_language(std::move(language)) {}

    Kind kind() const { return m_kind; }
    bool isAboutApp() const { return m_kind == Kind::quitToUpdate || m_kind == Kind::uninstall || m_kind == Kind::goBack; }
    // The app asked about; only for questions about an app.
    const AppEntry &entry() const { return m_entries.front(); }
    const QList<AppEntry> &busy() const { return m_entries; }
    const QString &language() const { return m_language; }
    // Whether confirming loses something (an app, kept versions, running operations):
    // then the cancel button is the default.
    bool destroys() const { return m_kind != Kind::quitToUpdate && m_kind != Kind::goBack; }
    // "luk-<id>", "fjern-<id>", "tilbage-<id>", "ryd", "behold-ikke", "genstart" or "afslut".
    QString identity() const
    {
        switch (m_kind) {
        case Kind::quitToUpdate: return QStringLiteral("luk-") + entry().id();
        case Kind::uninstall: return QStringLiteral("fjern-") + entry().id();
        case Kind::goBack: return QStringLiteral("tilbage-") + entry().id();
        case Kind::clearKept: return QStringLiteral("ryd");
        case Kind::stopKeeping: return QStringLiteral("behold-ikke");
        case Kind::restart: return QStringLiteral("genstart");
        case Kind::quit: break;
        }
        return QStringLiteral("afslut");
    }

    bool operator==(const Question &) const = default;

private:
    Kind m_kind;
    QList<AppEntry> m_entries;
    QString m_language;
};

} // namespace kestu
