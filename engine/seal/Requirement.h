#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace kestu {

// A compiled code-signing requirement: clauses that must all hold, in the small
// language that a bundle seal can answer:
//   anchor apple generic
//   certificate N[field.OID] exists
//   certificate N[subject.OU] = "TEXT"
//   notarized
// joined by `and`. N is `leaf`, `root` or a position counted from the leaf (0).
struct Requirement {
    struct Clause {
        enum class Kind { anchorAppleGeneric, certificateField, certificateUnit, notarized };
        static constexpr int root = -1;

        Kind kind = Kind::anchorAppleGeneric;
        int certificate = 0; // position from the leaf, or `root`
        QString text;        // the OID of a field, or the unit's value

        bool operator==(const Clause &) const = default;
    };

    // Nothing when the text is not in the language above.
    static std::optional<Requirement> compile(const QString &text);

    QList<Clause> clauses;
};

} // namespace kestu
