// libFuzzer entry: any bytes must give a catalog or a CatalogError, and a catalog that
// decodes must survive a round trip through encoding.
#include "catalog/Catalog.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto result = kestu::Catalog::decode(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!result.ok()) {
        (void)result.error().message();
        return 0;
    }
    const auto again = kestu::Catalog::decode(result->encoded());
    if (!again.ok() || !(*again == *result))
        std::abort();
    for (const kestu::CatalogApp &app : result->apps) {
        for (const kestu::Release &release : app.releases) {
            (void)release.location(QUrl(QStringLiteral("https://quorel.example/kestu/katalog.json")));
            (void)release.day();
        }
    }
    return 0;
}
