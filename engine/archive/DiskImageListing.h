#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace kestu {

// What 7-Zip's technical listing ("7zz l -slt") says of a file: the format it opened
// it as, and how many entries and bytes unpacking it would write.
struct DiskImageListing {
    QString type;       // the outermost format, e.g. "Iso" or "Dmg"
    qint64 entries = 0; // files, folders and links
    qint64 bytes = 0;   // the sizes of the files

    // Nothing when the text is not such a listing.
    static std::optional<DiskImageListing> parse(const QByteArray &output);
    // Whether the format is a disk image's (UDIF, or ISO 9660 with its extensions).
    bool isDiskImage() const;
};

} // namespace kestu
