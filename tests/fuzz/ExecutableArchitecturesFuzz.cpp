// libFuzzer entry: any first bytes of an executable give a list of names, never a crash.
#include "archive/ExecutableArchitectures.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    (void)kestu::ExecutableArchitectures::fromHeader(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
