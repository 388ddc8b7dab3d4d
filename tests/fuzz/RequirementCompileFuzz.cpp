// libFuzzer entry: any text given as a designated requirement compiles or is refused,
// never a crash or a hang.
#include "seal/Requirement.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    (void)kestu::Requirement::compile(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
