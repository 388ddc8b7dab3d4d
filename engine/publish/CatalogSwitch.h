#pragma once

#include "PublishError.h"
#include "platform/FileError.h"
#include "platform/Result.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <variant>

namespace kestu::CatalogSwitch {

// The generations of the catalog inside the publication folder, and the one link
// among them that names the current generation.
inline constexpr const char *generationsFolder = ".katalog";
inline constexpr const char *currentLink = "aktuel";

// A link the switch did not make (a public name or "aktuel" leading anywhere else, a
// link where a file or folder of it should be) is `linked`: never followed, never
// taken over.
using Failure = std::variant<PublishError, FileError>;

struct Pair {
    std::optional<QByteArray> catalog;
    std::optional<QByteArray> signature;
    // The publisher's record written in the same generation (see PublicationRecord);
    // none when the catalog is not served through a generation of ours.
    std::optional<QByteArray> record;
    // The compressed copy as served, when it is a plain file or our link.
    std::optional<QByteArray> compressed;
    // Whether "katalog.json" is our link (not a plain file).
    bool ours = false;
};

// The pair the folder serves now, read through the switch's own links only, and only
// from regular files: what a planted link leads to is never read, and the run that
// asked is refused before it writes anything.
Result<Pair, Failure> served(const QString &folder);

// Makes `catalog` and `signature` (none for an unsigned catalog) the folder's
// "katalog.json" and "katalog.json.sig" together, in one step, with the catalog's gzip
// copy "katalog.json.gz" beside them for servers that send a stored compressed copy.
//
// Two names cannot be renamed at once, so the pair is written into a new generation
// folder ".katalog/<n>/" and put on the disk there; the public names are relative links
// through ".katalog/aktuel", and renaming a new "aktuel" over the old one switches both.
// A reader, a crash or a kill sees the old pair or the new one, never one of each, and
// an unsigned catalog's missing signature goes with the same rename. Plain files left
// there by an earlier publisher are first taken into a generation of their own, as they
// are (never what a link of someone else's leads to), and then replaced by the links.
// The generation before the new one stays, since a reader may be between its two
// requests; older ones, and those of runs that never got to switch, are removed.
// `record`, when given, goes into the same generation and switches with the pair.
Result<void, Failure> publish(const QString &folder, const QByteArray &catalog,
                                const std::optional<QByteArray> &signature,
                                const std::optional<QByteArray> &record = std::nullopt);

} // namespace kestu::CatalogSwitch
