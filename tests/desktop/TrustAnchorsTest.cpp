#include "desktop/TrustAnchors.h"
#include "support/TestPki.h"

#include <gtest/gtest.h>

using namespace kestu;
using namespace kestu::test;

namespace {

TEST(TrustAnchors, ComeFromTheNamedFileOrTheSystemFile)
{
    {
        const ScopedAnchors trust(QStringLiteral("/some/where/anchors.pem"));
        EXPECT_EQ(TrustAnchors::files(), QStringList{QStringLiteral("/some/where/anchors.pem")});
        EXPECT_EQ(TrustAnchors::kestu(), TrustPolicy::kestu({QStringLiteral("/some/where/anchors.pem")}));
    }
    const QByteArray previous = qgetenv("KESTU_ANCHORS");
    qunsetenv("KESTU_ANCHORS");
    // The test program is not inside an app bundle: only the system file remains.
    EXPECT_EQ(TrustAnchors::files(), QStringList{QStringLiteral("/etc/kestu/anchors.pem")});
    if (!previous.isNull())
        qputenv("KESTU_ANCHORS", previous);
}

} // namespace
