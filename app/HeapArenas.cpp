#include "HeapArenas.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>

namespace kestu::HeapArenas {

void limitToCores()
{
    const long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
    ::mallopt(M_ARENA_MAX, int(std::max(2L, cores)));
}

} // namespace kestu::HeapArenas
