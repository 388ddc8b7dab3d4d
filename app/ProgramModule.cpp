#include "ProgramModule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace kestu::ProgramModule {

QString path(const Module &module)
{
    // /proc/self/exe names the file the kernel started, with every link resolved.
    const QFileInfo executable(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
    return QDir::cleanPath(executable.absolutePath() + QStringLiteral("/../Frameworks/")
                           + QLatin1String(module.fileName));
}

Result<Entry, ProgramModuleError> load(const QString &path, const Module &module)
{
    // Bound at once, so that a library of another build fails here rather than midway;
    // kept to itself, so that its copies of the engine never meet the executable's.
    void *library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return ProgramModuleError(ProgramModuleError::Kind::cannotLoad, path, QString::fromLocal8Bit(dlerror()));
    void *entry = dlsym(library, module.entryName);
    if (!entry) {
        dlclose(library);
        return ProgramModuleError(ProgramModuleError::Kind::noEntry, path);
    }
    return reinterpret_cast<Entry>(entry);
}

} // namespace kestu::ProgramModule
