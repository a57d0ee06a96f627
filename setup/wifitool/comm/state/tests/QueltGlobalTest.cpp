// The global state's functional-version tests and its stop flag across threads.
#include "wifitool/QueltGlobal.h"
#include "wifitool/QueltAppContext.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// The state outlives each test because it belongs to the process. It is reset on both sides, so a
// test neither inherits records or a name source nor leaves them behind.
class QueltGlobalTest : public ::testing::Test {
protected:
    void SetUp() override {
        QueltGlobal::shared().resetForTests();
        QueltAppContext::reset();
    }
    void TearDown() override {
        QueltGlobal::shared().resetForTests();
        QueltAppContext::reset();
    }
};

TEST_F(QueltGlobalTest, FunctionalVersionTestsFallBackWithoutARecord) {
    QueltGlobal& g = QueltGlobal::shared();
    EXPECT_EQ(g.theUSBFunctionalVL.get(), nullptr);
    // With no record the version counts as 01.01, which reaches index 0 and misses index 1
    // (01.02).
    EXPECT_TRUE(QueltFuncVersion::isSupportFuncVersion(0, "Quvindra Robin"));
    EXPECT_FALSE(QueltFuncVersion::isSupportFuncVersion(1, "Quvindra Robin"));
    EXPECT_TRUE(QueltFuncVersion::isUnSupportFuncVersion(7, "Quvindra Robin")); // counts as 03.04

    g.theUSBFunctionalVL.set(QueltUSBFunctionalVL{"02.01"});
    // Index 3 is 02.01 itself, so an equal version is supported, and index 4 (02.02) is the first
    // that is not.
    EXPECT_TRUE(QueltFuncVersion::isSupportFuncVersion(3, "Quvindra Robin"));
    EXPECT_FALSE(QueltFuncVersion::isSupportFuncVersion(4, "Quvindra Robin"));
    // The Raven and the Bracken family at 02.01 or above count as 01.03.
    EXPECT_FALSE(QueltFuncVersion::isSupportFuncVersion(3, "Quvindra Raven"));
    EXPECT_FALSE(QueltFuncVersion::isSupportFuncVersion(3, "Quvindra Harrier"));
    EXPECT_TRUE(QueltFuncVersion::isSupportFuncVersion(2, "Quvindra Harrier"));
    // Counted as 01.03, the first name is equal to index 2 and not above it; the second keeps
    // 02.01 and is above it.
    EXPECT_FALSE(QueltFuncVersion::isUnSupportFuncVersion(2, "Quvindra Raven"));
    EXPECT_TRUE(QueltFuncVersion::isUnSupportFuncVersion(2, "Quvindra Robin"));

    QueltFuncVersion::install();
    // The name source is set after install, which works because the installed test asks for the
    // name when it is called.
    QueltAppContext::setUsbDeviceNameSource([] { return QStringLiteral("Quvindra Robin"); });
    EXPECT_TRUE(QueltAppContext::isSupportFuncVersion(3));
}

TEST_F(QueltGlobalTest, AReaderKeepsTheRecordItGot) {
    QueltGlobal& g = QueltGlobal::shared();
    QueltUSBScannerInfo first;
    first.theScannerName = "first";
    g.theUSBScannerInfo.set(first);
    // This pointer shares ownership of the first record. The later set replaces the pointer in the
    // field and leaves the record itself unchanged.
    const auto held = g.theUSBScannerInfo.get();
    QueltUSBScannerInfo second;
    second.theScannerName = "second";
    g.theUSBScannerInfo.set(second);
    EXPECT_EQ(held->theScannerName, "first");
    EXPECT_EQ(g.theUSBScannerInfo.get()->theScannerName, "second");
}

TEST_F(QueltGlobalTest, StopFlagIsSeenByAPollingThread) {
    QueltGlobal& g = QueltGlobal::shared();
    // Getter and setter lock the same mutex, so the loop is sure to see the new value. It may
    // start before or after the flag is set; both orders end.
    std::thread poller([&g] {
        while (!g.stopInitPossessionStatus())
            std::this_thread::yield();
    });
    g.setStopInitPossessionStatus(true);
    // The test hangs here, instead of failing a check, if the poller does not see the flag.
    poller.join();
    EXPECT_TRUE(g.stopInitPossessionStatus());
}

} // namespace
