#include "TestArchives.h"

#include "platform/Process.h"
#include "platform/PropertyList.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <archive.h>
#include <archive_entry.h>

#include <sys/stat.h>
#include <unistd.h>

namespace kestu::test {

namespace {

archive *openZipWriter(const QString &zip)
{
    archive *writer = archive_write_new();
    archive_write_set_format_zip(writer);
    EXPECT_EQ(archive_write_open_filename(writer, QFile::encodeName(zip).constData()), ARCHIVE_OK);
    return writer;
}

void writeEntry(archive *writer, const ZipEntry &e)
{
    archive_entry *entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.name.constData());
    if (e.directory) {
        archive_entry_set_filetype(entry, AE_IFDIR);
        archive_entry_set_perm(entry, e.mode ? e.mode : 0755);
    } else if (!e.linkTarget.isEmpty()) {
        archive_entry_set_filetype(entry, AE_IFLNK);
        archive_entry_set_symlink(entry, e.linkTarget.constData());
        archive_entry_set_perm(entry, 0755);
    } else {
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, e.mode);
        archive_entry_set_size(entry, e.content.size());
    }
    EXPECT_EQ(archive_write_header(writer, entry), ARCHIVE_OK) << archive_error_string(writer);
    if (!e.content.isEmpty())
        archive_write_data(writer, e.content.constData(), size_t(e.content.size()));
    archive_entry_free(entry);
}

void closeWriter(archive *writer)
{
    archive_write_close(writer);
    archive_write_free(writer);
}

} // namespace

void makeZip(const QString &folder, const QString &zip)
{
    archive *writer = openZipWriter(zip);
    const QDir root(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    QStringList paths;
    while (it.hasNext())
        paths.append(it.next());
    paths.sort();
    for (const QString &path : paths) {
        const QFileInfo info(path);
        struct stat st {};
        ::lstat(QFile::encodeName(path).constData(), &st);
        ZipEntry e;
        e.name = root.relativeFilePath(path).toUtf8();
        e.mode = int(st.st_mode & 07777);
        if (info.isSymLink()) {
            char buffer[4096];
            const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer);
            e.linkTarget = QByteArray(buffer, int(n));
        } else if (info.isDir()) {
            e.name += '/';
            e.directory = true;
        } else {
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            e.content = f.readAll();
        }
        writeEntry(writer, e);
    }
    closeWriter(writer);
}

void makeRawZip(const QString &zip, const QList<ZipEntry> &entries)
{
    archive *writer = openZipWriter(zip);
    for (const ZipEntry &e : entries)
        writeEntry(writer, e);
    closeWriter(writer);
}

void makeDiskImage(const QString &folder, const QString &image, const QString &volumeName)
{
    const ProcessResult r = Process::run(
        "xorriso", {"-as", "mkisofs", "-quiet", "-R", "-V", volumeName, "-o", image, folder});
    ASSERT_EQ(r.status, 0) << "xorriso failed for " << folder.toStdString();
}

QString makeAppBundle(const QString &path, const QString &bundleID, const QString &version,
                      const QString &executable, const QByteArray &executableBytes)
{
    EXPECT_TRUE(QDir().mkpath(path + "/Contents/MacOS"));
    QVariantMap info{{"CFBundleIdentifier", bundleID}, {"CFBundleShortVersionString", version}};
    if (!executable.isEmpty()) {
        info.insert("CFBundleExecutable", executable);
        QFile exe(path + "/Contents/MacOS/" + executable);
        EXPECT_TRUE(exe.open(QIODevice::WriteOnly));
        exe.write(executableBytes);
        exe.close();
        exe.setPermissions(exe.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    }
    QFile plist(path + "/Contents/Info.plist");
    EXPECT_TRUE(plist.open(QIODevice::WriteOnly));
    plist.write(PropertyList::toXml(info));
    return path;
}

QByteArray thinMachO(quint32 cpuType, quint32 cpuSubtype, bool bit64)
{
    QByteArray bytes(32, '\0');
    auto *p = reinterpret_cast<uchar *>(bytes.data());
    qToLittleEndian<quint32>(bit64 ? 0xfeedfacf : 0xfeedface, p);
    qToLittleEndian<quint32>(cpuType, p + 4);
    qToLittleEndian<quint32>(cpuSubtype, p + 8);
    return bytes;
}

QByteArray universalMachO(const QList<std::pair<quint32, quint32>> &slices)
{
    QByteArray bytes(8 + 20 * slices.size(), '\0');
    auto *p = reinterpret_cast<uchar *>(bytes.data());
    qToBigEndian<quint32>(0xcafebabe, p);
    qToBigEndian<quint32>(quint32(slices.size()), p + 4);
    for (int i = 0; i < slices.size(); ++i) {
        qToBigEndian<quint32>(slices[i].first, p + 8 + 20 * i);
        qToBigEndian<quint32>(slices[i].second, p + 12 + 20 * i);
    }
    return bytes;
}

QByteArray elfHeader(quint16 machine, bool bigEndian)
{
    QByteArray bytes(64, '\0');
    bytes[0] = 0x7f;
    bytes[1] = 'E';
    bytes[2] = 'L';
    bytes[3] = 'F';
    bytes[4] = 2;
    bytes[5] = bigEndian ? 2 : 1;
    auto *p = reinterpret_cast<uchar *>(bytes.data());
    if (bigEndian)
        qToBigEndian<quint16>(machine, p + 18);
    else
        qToLittleEndian<quint16>(machine, p + 18);
    return bytes;
}

} // namespace kestu::test
