#pragma once

#include "ProgramModuleError.h"
#include "platform/Result.h"

#include <QString>

namespace kestu::ProgramModule {

// The modes that need more than Qt Core and the catalog live in libraries of their own
// in the bundle's Contents/Frameworks, so that `-status` never loads Qt Quick, the
// widgets, Qt Gui or libarchive: the window with the snapshots and the self-test, and
// the publish command. Each entry takes over the whole process.
using Entry = int (*)(int argc, char **argv);

struct Module {
    const char *fileName; // in Contents/Frameworks
    const char *entryName; // the one symbol the library exports
};
inline constexpr Module window{"libkestu_window.so", "kestu_window_main"};
inline constexpr Module publish{"libkestu_publish.so", "kestu_publish_main"};

// Where the module lies: in the Frameworks folder beside the running executable's, found
// through the kernel's link to it, never through the arguments or the environment.
QString path(const Module &module);

// Loads the library at `path` and finds the module's entry.
Result<Entry, ProgramModuleError> load(const QString &path, const Module &module);

} // namespace kestu::ProgramModule
