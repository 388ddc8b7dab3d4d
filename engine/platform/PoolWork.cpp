#include "PoolWork.h"

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace kestu::poolwork {

void handOver([[maybe_unused]] const void *job)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(const_cast<void *>(job));
#endif
}

void takeOver([[maybe_unused]] const void *job)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(const_cast<void *>(job));
#endif
}

} // namespace kestu::poolwork
