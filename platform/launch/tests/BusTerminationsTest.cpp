// The ends of suite programs on a private bus: a program that was connected before the watch began
// and one that joined after are both reported with their process and bundle identifier; a program
// outside the registry is not.
#include "qv/launch/BusTerminations.h"
#include "qv/launch/Launch.h"

#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"

#include <gtest/gtest.h>

#include <QList>
#include <QPair>

using qv::testing::waitUntil;

TEST(BusTerminations, SuiteProgramsEndingAreReportedWithTheirBundleIdentifier) {
    auto& registry = qv::launch::Registry::shared();
    registry.clear();
    registry.setProgram({"jp.co.quelt.test.Early", "/nowhere/EarlyTool", {}, {}});
    registry.setProgram({"jp.co.quelt.test.Late", "/nowhere/LateTool", {}, {}});
    qv::testing::BusPeer early("EarlyTool", {"--name", "QVXPC_PROCESS_TEST_EARLY"});
    ASSERT_TRUE(early.ready());

    qv::launch::BusTerminations watch;
    ASSERT_TRUE(watch.isWatching());
    QList<QPair<pid_t, QString>> ended;
    QObject::connect(&watch, &qv::launch::BusTerminations::terminated,
                     [&](pid_t pid, const QString& bundleId) {
                         ended.append({pid, bundleId});
                     });
    ASSERT_TRUE(waitUntil([&] { return watch.isFollowing(early.pid()); }, 20000));

    qv::testing::BusPeer late("LateTool", {"--name", "QVXPC_PROCESS_TEST_LATE"});
    qv::testing::BusPeer stranger("StrangerTool", {"--name", "QVXPC_PROCESS_TEST_STRANGER"});
    ASSERT_TRUE(late.ready());
    ASSERT_TRUE(stranger.ready());
    ASSERT_TRUE(waitUntil([&] { return watch.isFollowing(late.pid()); }, 20000));
    const pid_t latePid = late.pid(), earlyPid = early.pid();

    stranger.stop();
    late.stop();
    ASSERT_TRUE(waitUntil([&] { return ended.size() == 1; }, 20000));
    early.stop();
    ASSERT_TRUE(waitUntil([&] { return ended.size() == 2; }, 20000));
    EXPECT_EQ(ended[0], qMakePair(latePid, QString("jp.co.quelt.test.Late")));
    EXPECT_EQ(ended[1], qMakePair(earlyPid, QString("jp.co.quelt.test.Early")));
    EXPECT_FALSE(watch.isFollowing(earlyPid));
    registry.clear();
}
