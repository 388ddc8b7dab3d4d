#pragma once

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

// A system library opened at its first use (CurlOnDemand, CryptoOnDemand). Its soname
// is the one the engine was built against, looked up in the system's own library path,
// never a name from outside input. Without it nothing that needs it can run: the
// program ends as it would have if the library had been missing at start.
namespace kestu::OnDemandLibrary {

inline void *open(const char *soname)
{
    void *opened = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!opened) {
        std::fprintf(stderr, "%s\n", dlerror());
        std::abort();
    }
    return opened;
}

template <typename Function>
Function symbol(void *library, const char *soname, const char *name)
{
    void *found = dlsym(library, name);
    if (!found) {
        std::fprintf(stderr, "%s: %s\n", soname, dlerror());
        std::abort();
    }
    return reinterpret_cast<Function>(found);
}

} // namespace kestu::OnDemandLibrary
