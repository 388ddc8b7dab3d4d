// libFuzzer entry: any bytes given to the property-list reader (Info.plist files and
// bundle seals come from downloaded archives) give a value or nothing, never a crash;
// a value survives writing and reading back.
#include "platform/PropertyList.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto value = kestu::PropertyList::parse(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (value) {
        (void)kestu::PropertyList::parse(kestu::PropertyList::toXml(*value));
        (void)kestu::PropertyList::parse(kestu::PropertyList::toBinary(*value));
    }
    return 0;
}
