/*
 * Reads 7-Zip's technical listing in two sections: the text between the "--" and "----------"
 * separators gives the format type, and the lines after the second separator give an entry count
 * and a summed byte size. Parsing fails unless both separators and a non-empty type are found.
 */
#include "DiskImageListing.h"

#include <QList>

#include <limits>

namespace kestu {

std::optional<DiskImageListing> DiskImageListing::parse(const QByteArray &output)
{
    // The archive's own properties come after "--", its entries after "----------",
    // each entry a block of "Key = value" lines starting with "Path = ".
    const qsizetype properties = output.indexOf("\n--\n");
    // Searched from the properties marker on, so that a dashed line earlier in the text is not
    // taken for it.
    const qsizetype items = output.indexOf("\n----------\n", properties < 0 ? 0 : properties);
    if (properties < 0 || items < 0)
        return std::nullopt;

    DiskImageListing listing;
    for (const QByteArray &line : output.mid(properties, items - properties).split('\n')) {
        if (line.startsWith("Type = ")) {
            listing.type = QString::fromUtf8(line.mid(7)).trimmed();
            break;
        }
    }
    if (listing.type.isEmpty())
        return std::nullopt;

    // The separator is 12 bytes long, so this starts right after it.
    for (const QByteArray &line : output.mid(items + 12).split('\n')) {
        if (line.startsWith("Path = ")) {
            ++listing.entries;
        } else if (line.startsWith("Size = ")) {
            bool ok = false;
            const qint64 size = line.mid(7).trimmed().toLongLong(&ok);
            // Sizes that fail to parse, or are zero, are ignored; the sum saturates at the qint64
            // maximum instead of overflowing.
            if (ok && size > 0)
                listing.bytes = size > std::numeric_limits<qint64>::max() - listing.bytes
                    ? std::numeric_limits<qint64>::max()
                    : listing.bytes + size;
        }
    }
    return listing;
}

bool DiskImageListing::isDiskImage() const
{
    return type == u"Dmg" || type == u"Iso";
}

} // namespace kestu
