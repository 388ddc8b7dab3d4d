// libFuzzer entry: a catalog and a detached signature of any bytes are judged sound or
// refused, never a crash. The input is split at the first NUL: the document before it,
// the signature after it. The seed is a real signed catalog.
#include "seal/CodeSignature.h"
#include "seal/TrustPolicy.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype split = input.indexOf('\0');
    const QByteArrayView document = split < 0 ? input : input.first(split);
    const QByteArrayView signature = split < 0 ? QByteArrayView() : input.sliced(split + 1);
    (void)kestu::CodeSignature::verifyDetached(document, signature, kestu::TrustPolicy(QStringLiteral("Q7XK2M9D4R"), false));
    return 0;
}
