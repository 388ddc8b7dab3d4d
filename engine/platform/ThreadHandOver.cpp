#include "ThreadHandOver.h"

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace kestu::handover {

void give([[maybe_unused]] const void *item)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(const_cast<void *>(item));
#endif
}

void take([[maybe_unused]] const void *item)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(const_cast<void *>(item));
#endif
}

} // namespace kestu::handover
