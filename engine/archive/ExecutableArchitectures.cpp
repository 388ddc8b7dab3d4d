/*
 * Identifies the processor architectures of an executable from its first bytes. fromHeader
 * requires at least 20 bytes, then hands ELF files, recognised by their four-byte signature, to
 * elf() and everything else to machO(), which accepts only the thin and universal Mach-O magic
 * numbers. Both turn CPU codes into names, and the result is sorted. of() only reads headerBytes
 * from the file, enough for a universal table of 32 wide slices.
 */
#include "ExecutableArchitectures.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>

namespace kestu::ExecutableArchitectures {

namespace {

constexpr quint32 abi64 = 0x01000000;
constexpr quint32 abi64_32 = 0x02000000;
constexpr quint32 cpuX86 = 7, cpuArm = 12, cpuPowerPC = 18;

// At most this many slices in a universal file; more is some other format (a Java
// class file shares the magic number).
constexpr quint32 maxSlices = 32;

// Thin Mach-O fields are read in the byte order their magic number gives; the universal table is
// read big-endian here.
quint32 readU32(const uchar *p, bool bigEndian)
{
    return bigEndian ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
}

QStringList machO(const QByteArray &head)
{
    const auto *p = reinterpret_cast<const uchar *>(head.constData());
    const quint32 magic = qFromBigEndian<quint32>(p);
    QStringList names;
    auto add = [&](quint32 type, quint32 subtype) {
        const QString name = machOName(type, subtype);
        if (!name.isEmpty())
            names.append(name);
    };
    switch (magic) {
    case 0xfeedface: case 0xfeedfacf: // thin, big-endian
        add(readU32(p + 4, true), readU32(p + 8, true));
        break;
    case 0xcefaedfe: case 0xcffaedfe: // thin, little-endian
        add(readU32(p + 4, false), readU32(p + 8, false));
        break;
    case 0xcafebabe: case 0xcafebabf: { // universal: a big-endian table of slices
        const bool wide = magic == 0xcafebabf;
        const quint32 count = readU32(p + 4, true);
        // A zero count, or one above maxSlices, is rejected as not Mach-O.
        if (count == 0 || count > maxSlices)
            return {};
        const qsizetype entrySize = wide ? 32 : 20;
        // The whole table must lie in the bytes read: two narrow 20-byte slices need 8 + 40 = 48
        // bytes, and 32 wide 32-byte slices need 1032, exactly headerBytes.
        if (head.size() < 8 + entrySize * qsizetype(count))
            return {};
        const auto *t = p + 8;
        for (quint32 i = 0; i < count; ++i)
            add(readU32(t + i * entrySize, true), readU32(t + i * entrySize + 4, true));
        break;
    }
    default:
        return {};
    }
    return names;
}

QStringList elf(const QByteArray &head)
{
    const auto *p = reinterpret_cast<const uchar *>(head.constData());
    // Byte 5 of the identification equal to 2 selects big-endian, and any other value is read as
    // little-endian; the machine field sits at offset 18, inside the 20 bytes fromHeader requires.
    const bool bigEndian = p[5] == 2;
    const quint16 machine = bigEndian ? qFromBigEndian<quint16>(p + 18) : qFromLittleEndian<quint16>(p + 18);
    switch (machine) {
    case 62: return {QStringLiteral("x86_64")};
    case 183: return {QStringLiteral("arm64")};
    case 3: return {QStringLiteral("i386")};
    case 40: return {QStringLiteral("arm")};
    case 20: return {QStringLiteral("ppc")};
    case 21: return {QStringLiteral("ppc64")};
    case 243: return {QStringLiteral("riscv64")};
    default: return {};
    }
}

} // namespace

QString machOName(quint32 cpuType, quint32 cpuSubtype)
{
    // Masking keeps the low 24 bits, so a subtype of 0x80000002 is compared as 2 and gives
    // "arm64e".
    const quint32 subtype = cpuSubtype & 0x00ffffff; // without the capability bits
    switch (cpuType) {
    case cpuX86: return QStringLiteral("i386");
    case cpuX86 | abi64: return subtype == 8 ? QStringLiteral("x86_64h") : QStringLiteral("x86_64");
    case cpuArm | abi64: return subtype == 2 ? QStringLiteral("arm64e") : QStringLiteral("arm64");
    case cpuArm | abi64_32: return QStringLiteral("arm64_32");
    case cpuArm:
        switch (subtype) {
        case 6: return QStringLiteral("armv6");
        case 9: return QStringLiteral("armv7");
        case 11: return QStringLiteral("armv7s");
        case 12: return QStringLiteral("armv7k");
        default: return QStringLiteral("arm");
        }
    case cpuPowerPC: return QStringLiteral("ppc");
    case cpuPowerPC | abi64: return QStringLiteral("ppc64");
    default: return {};
    }
}

QStringList fromHeader(const QByteArray &head)
{
    if (head.size() < 20)
        return {};
    // Anything that is not ELF goes to machO(), which returns nothing for an unknown magic.
    QStringList names = head.startsWith("\x7f" "ELF") ? elf(head) : machO(head);
    std::sort(names.begin(), names.end());
    return names;
}

QStringList of(const QString &executable)
{
    QFile file(executable);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return fromHeader(file.read(headerBytes));
}

} // namespace kestu::ExecutableArchitectures
