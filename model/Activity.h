#pragma once

#include "entries/AppEntry.h"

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

    static Activity downloading(double fraction) { return Activity(Kind::downloading, fraction, {}); }
    // A failed install or update, which "Prøv igen" runs again.
    static Activity failed(const QString &message) { return Activity(Kind::failed, 0, message); }
    // A failure of something that is not an install (open, show, remove): said on the
    // card, but trying again means the user's own action, not an install.
    static Activity failedOther(const QString &message) { return Activity(Kind::failed, 0, message, false); }
    static Activity verifying() { return Activity(Kind::verifying, 0, {}); }

    Kind kind() const { return m_kind; }
    double fraction() const { return m_fraction; }
    const QString &message() const { return m_message; }
    bool isFailed() const { return m_kind == Kind::failed; }
    bool canRetry() const { return isFailed() && m_retryable; }

    bool operator==(const Activity &) const = default;

private:
    Activity(Kind kind, double fraction, QString message, bool retryable = true)
        : m_kind(kind), m_fraction(fraction), m_message(std::move(message)), m_retryable(retryable) {}

    Kind m_kind;
    double m_fraction;
    QString m_message;
    bool m_retryable;
};

// A confirmation the window asks of the user before an operation.
class Question {
    Q_GADGET

public:
    enum class Kind { quitToUpdate, uninstall, goBack };
    Q_ENUM(Kind)

    Question(Kind kind, AppEntry entry) : m_kind(kind), m_entry(std::move(entry)) {}

    Kind kind() const { return m_kind; }
    const AppEntry &entry() const { return m_entry; }
    // "luk-<id>", "fjern-<id>" or "tilbage-<id>".
    QString identity() const
    {
        switch (m_kind) {
        case Kind::quitToUpdate: return QStringLiteral("luk-") + m_entry.id();
        case Kind::uninstall: return QStringLiteral("fjern-") + m_entry.id();
        case Kind::goBack: break;
        }
        return QStringLiteral("tilbage-") + m_entry.id();
    }

    bool operator==(const Question &) const = default;

private:
    Kind m_kind;
    AppEntry m_entry;
};

} // namespace kestu
