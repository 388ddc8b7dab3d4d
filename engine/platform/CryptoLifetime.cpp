#include "CryptoLifetime.h"

#include <openssl/crypto.h>

namespace kestu::CryptoLifetime {

void skipCleanupAtExit()
{
    // Only the first initialisation's options count.
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
}

} // namespace kestu::CryptoLifetime
