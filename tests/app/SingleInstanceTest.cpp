#include "SingleInstance.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <thread>

using namespace kestu;
using namespace std::chrono_literals;

namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override { qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit()); }
    void TearDown() override
    {
        qunsetenv("XDG_RUNTIME_DIR");
        qunsetenv(SingleInstance::predecessorVariable);
    }
    QTemporaryDir runtime;
};

TEST_F(SingleInstanceTest, ASecondStartBringsTheFirstToTheFrontAndGivesWay)
{
    SingleInstance first("kestutest");
    ASSERT_EQ(first.claim(), SingleInstance::Claim::owner);
    int activations = 0;
    QObject::connect(&first, &SingleInstance::activationRequested, [&] { ++activations; });

    // The second start runs on its own thread, as another process would, while this
    // one's event loop answers it.
    std::atomic<int> claimed = -1;
    std::thread second([&] { claimed = int(SingleInstance("kestutest").claim()); });
    EXPECT_TRUE(kestu::test::eventually([&] { return activations == 1; }, 10s));
    second.join();
    EXPECT_EQ(claimed, int(SingleInstance::Claim::another));
}

TEST_F(SingleInstanceTest, AnotherNameOrAnEndedInstanceDoesNotStandInTheWay)
{
    {
        SingleInstance earlier("kestutest");
        ASSERT_EQ(earlier.claim(), SingleInstance::Claim::owner);
        SingleInstance other("another");
        EXPECT_EQ(other.claim(), SingleInstance::Claim::owner);
    }
    // The first has ended (its socket file may still be there): a new start is the one.
    SingleInstance later("kestutest");
    EXPECT_EQ(later.claim(), SingleInstance::Claim::owner);
}

TEST_F(SingleInstanceTest, ASuccessorWaitsForThePredecessorToEndHoweverLongItTakes)
{
    // The predecessor is this process: the successor, on its own thread, was started
    // by it and must neither ask it to come to the front nor give up.
    auto first = std::make_unique<SingleInstance>("kestutest");
    ASSERT_EQ(first->claim(), SingleInstance::Claim::owner);
    int activations = 0;
    QObject::connect(first.get(), &SingleInstance::activationRequested, [&] { ++activations; });
    qputenv(SingleInstance::predecessorVariable, QByteArray::number(QCoreApplication::applicationPid()));

    std::atomic<int> claimed = -1;
    std::thread second([&] {
        SingleInstance successor("kestutest");
        claimed = int(successor.claim());
    });
    // Longer than a start that asks the running one to come forward would try.
    kestu::test::eventually([] { return false; }, 9s);
    EXPECT_EQ(claimed, -1) << "still waiting";
    first.reset();
    second.join();
    EXPECT_EQ(claimed, int(SingleInstance::Claim::owner));
    EXPECT_EQ(activations, 0);
    EXPECT_TRUE(qEnvironmentVariableIsEmpty(SingleInstance::predecessorVariable)) << "not handed on to apps it opens";
}

TEST_F(SingleInstanceTest, AStartNotMadeByTheHolderStillGivesWay)
{
    SingleInstance first("kestutest");
    ASSERT_EQ(first.claim(), SingleInstance::Claim::owner);
    int activations = 0;
    QObject::connect(&first, &SingleInstance::activationRequested, [&] { ++activations; });
    qputenv(SingleInstance::predecessorVariable, "1"); // not the holder
    std::atomic<int> claimed = -1;
    std::thread second([&] { claimed = int(SingleInstance("kestutest").claim()); });
    EXPECT_TRUE(kestu::test::eventually([&] { return activations == 1; }, 10s));
    second.join();
    EXPECT_EQ(claimed, int(SingleInstance::Claim::another));
}

TEST_F(SingleInstanceTest, ALockThatCannotBeOpenedLeavesTheStartUnguardedAtOnce)
{
    // A folder where the lock file should be: opening it fails, whoever the user is.
    ASSERT_TRUE(QDir(runtime.path()).mkpath("kestutest.lock"));
    SingleInstance instance("kestutest");
    EXPECT_EQ(instance.claim(), SingleInstance::Claim::unguarded);
}

} // namespace
