#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace kestu::test {

// Packs a folder's contents (entries relative to it, links kept as links, modes kept)
// into a ZIP archive with libarchive.
void makeZip(const QString &folder, const QString &zip);

// One raw entry of a hand-made ZIP archive, for archives no honest tool would make.
struct ZipEntry {
    QByteArray name;
    QByteArray content;          // file content
    QByteArray linkTarget = {};  // non-empty: a symbolic link
    bool directory = false;
    int mode = 0644;
};
void makeRawZip(const QString &zip, const QList<ZipEntry> &entries);

// Packs a folder's contents into an ISO 9660 image with Rock Ridge (xorriso), the
// kind of disk image 7-Zip unpacks with links and modes intact.
void makeDiskImage(const QString &folder, const QString &image, const QString &volumeName = "KESTU");

// A minimal app bundle: Contents/Info.plist and, when `executable` is given,
// Contents/MacOS/<executable> holding `executableBytes` with execute bits set.
QString makeAppBundle(const QString &path, const QString &bundleID, const QString &version,
                      const QString &executable = {}, const QByteArray &executableBytes = "#!/bin/sh\necho hi\n");

// Headers of executables for the architecture reader.
QByteArray thinMachO(quint32 cpuType, quint32 cpuSubtype, bool bit64 = true);
QByteArray universalMachO(const QList<std::pair<quint32, quint32>> &slices);
QByteArray elfHeader(quint16 machine, bool bigEndian = false);

} // namespace kestu::test
