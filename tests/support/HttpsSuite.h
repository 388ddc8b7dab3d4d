#pragma once

#include "support/TestServer.h"
#include "support/TestTls.h"

#include <gtest/gtest.h>

namespace kestu::test {

// A test suite whose servers speak HTTPS with certificates of one test authority that
// the whole suite trusts (through SSL_CERT_FILE), with proxies kept away from 127.0.0.1.
class HttpsSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        TestServer::bypassProxies();
        authority = new TrustedCertificateAuthority;
    }
    static void TearDownTestSuite()
    {
        delete authority;
        authority = nullptr;
    }

    static inline TrustedCertificateAuthority *authority = nullptr;
};

} // namespace kestu::test
