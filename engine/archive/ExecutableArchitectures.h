#pragma once

#include <QString>
#include <QStringList>

namespace kestu::ExecutableArchitectures {

// The processor architectures of an executable, sorted: every slice of a thin or
// universal Mach-O file ("arm64", "x86_64", "arm64e", "i386", "ppc"...), or the
// machine of an ELF file. Empty when the file is unreadable or of another kind.
QStringList of(const QString &executable);

// The same from the first bytes of such a file (`headerBytes` of them are enough).
QStringList fromHeader(const QByteArray &start);
inline constexpr qsizetype headerBytes = 8 + 32 * 32;

// The Mach-O name for a CPU type and subtype; empty when unknown.
QString machOName(quint32 cpuType, quint32 cpuSubtype);

} // namespace kestu::ExecutableArchitectures
