// The USB driver's watch, its device lock and its transfers, on the simulator's bus.
#include "UsbTestSupport.h"

#include <QProcess>

#include <sys/file.h>

using namespace usbtest;

namespace {

class DriverTest : public UsbFixture {};

TEST_F(DriverTest, TwoTargetsGiveTheMultiConnectionWarning) {
    plugPanel("Quvindra Robin", 0x14100000);
    plugPanel("Quvindra Raven", 0x14200000);
    ASSERT_TRUE(begin());
    QueltUSBDriver& d = QueltUSBDriver::sharedInstance();
    // Both panels count as connected and as targets; it is the second target that raises the
    // warning.
    EXPECT_EQ(d.theConnNum(), 2u);
    EXPECT_EQ(d.theTargetNum(), 2u);
    EXPECT_EQ(d.theLastWarning(), QueltUSBDriver::kWarnMulti);
    // The log line names the panel plugged in second, and must appear exactly once.
    EXPECT_EQ(logLines().filter("Quvindra Corvid Series is multi connected.[Quvindra Raven]").size(), 1);
    // This call brings the driver's state into QueltGlobal, so it has to come before the check;
    // the multi-connection warning shows up there as 30.
    QueltUSBSetting::GetLastUSBError();
    EXPECT_EQ(QueltGlobal::shared().theLastUsbError, 30);
}

TEST_F(DriverTest, DevicesThatAreNotTargetsAreCountedButNotOpened) {
    struct Case {
        const char* name;
        uint64_t conn, target;
        int32_t warning;
    } const cases[] = {{"Quvindra RavenX", 1, 0, QueltUSBDriver::kWarnNoTarget},
                       {"Quvindra Finch", 1, 0, QueltUSBDriver::kWarnNoTarget},
                       {"Other Scanner", 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The driver is a shared instance, so each case rebuilds the fixture to keep counts and
        // devices of the previous one out.
        TearDown();
        SetUp();
        plugPanel(c.name);
        ASSERT_TRUE(begin());
        QueltUSBDriver& d = QueltUSBDriver::sharedInstance();
        EXPECT_EQ(d.theConnNum(), c.conn);
        EXPECT_EQ(d.theTargetNum(), c.target);
        EXPECT_EQ(d.theLastWarning(), c.warning);
        EXPECT_FALSE(d.theHasFound());
        EXPECT_EQ(m_connected, 0);
    }
}

TEST_F(DriverTest, ForeignVendorIsSkippedWithoutTheMultiCheck) {
    plugPanel("Quvindra Robin", 0x14100000);
    // Carries a target's name but vendor 0x1234, so only the vendor can be the reason it is
    // skipped.
    auto foreign = std::make_shared<qv::scannersim::SimScanner>(
        panelScanner("Quvindra Raven", 0x14300000, 0x1234), m_clock.get());
    m_bus->plug(foreign);
    ASSERT_TRUE(begin());
    QueltUSBDriver& d = QueltUSBDriver::sharedInstance();
    EXPECT_TRUE(d.theHasFound());
    EXPECT_EQ(d.theDeviceName(), "Quvindra Robin");
    EXPECT_EQ(d.theLastWarning(), 0);
    EXPECT_TRUE(logLines().filter("multi connected").isEmpty());
    EXPECT_EQ(m_connected, 1);
}

TEST_F(DriverTest, EndLoopWithNothingOpenCallsDisconnectedOnce) {
    ASSERT_TRUE(begin());
    QueltUSBDriver::sharedInstance().endLoop();
    EXPECT_EQ(m_disconnected, 1);
    // A second endLoop finds the watch already ended and must not report the disconnection again.
    QueltUSBDriver::sharedInstance().endLoop();
    EXPECT_EQ(m_disconnected, 1);
    EXPECT_FALSE(QueltUSBDriver::sharedInstance().theHasBegun());
}

TEST_F(DriverTest, RemovingAnotherDeviceKeepsTheOpenScanner) {
    plugPanel("Quvindra Robin", 0x14100000);
    ASSERT_TRUE(begin());
    // Plugged in after begin(), so the running watch has to pick it up.
    plugPanel("Quvindra RavenX", 0x14200000);
    QueltUSBDriver& d = QueltUSBDriver::sharedInstance();
    EXPECT_EQ(d.theConnNum(), 2u);
    m_bus->unplug(m_scanners[1]);
    // Removing the device that is not open sets the count to 0 and clears the warning, yet the
    // open scanner stays usable.
    EXPECT_EQ(d.theConnNum(), 0u);
    EXPECT_EQ(d.theLastWarning(), 0);
    EXPECT_TRUE(d.theHasFound());
    EXPECT_EQ(m_disconnected, 0);
    m_bus->unplug(m_scanners[0]);
    EXPECT_FALSE(d.theHasFound());
    EXPECT_EQ(m_disconnected, 1);
    EXPECT_FALSE(d.writeData(reinterpret_cast<const uint8_t*>("x"), 1));
}

TEST_F(DriverTest, LockHeldByAnotherProgramWaitsItsBoundThenFails) {
    const QString lockPath =
        QString::fromStdString(qv::paths::runtimeDir()) + "/" + QueltUSBDriver::kLockName;
    // A separate process holds the lock, standing for another program that uses the scanner.
    QProcess holder;
    // The holder says it holds the lock, then waits for its input to close.
    holder.start("flock", {"-x", lockPath, "sh", "-c", "echo held; read line"});
    ASSERT_TRUE(holder.waitForStarted());
    // Ten seconds, multiplied by the slowdown factor when one is set; an unset variable reads as 0
    // and is raised to 1.
    const int waitMs = 10000 * std::max(1, qEnvironmentVariableIntValue("QV_CHECKER_SLOWDOWN"));
    // Waiting for the "held" output makes sure the lock is taken before begin() tries it.
    ASSERT_TRUE(holder.waitForReadyRead(waitMs))
        << "the lock holder did not report within " << waitMs << " ms";
    plugPanel("Quvindra Robin");
    EXPECT_FALSE(begin());
    EXPECT_EQ(m_lockWaits, 10);
    // Ten waits of 300000 microseconds make 3 seconds, counted on the fixture's clock.
    EXPECT_EQ(m_clock->sleptMicros(), 10u * 300000u);
    EXPECT_EQ(QueltUSBDriver::sharedInstance().theLastError(), QueltUSBDriver::kErrLockBusy);
    EXPECT_FALSE(QueltUSBDriver::sharedInstance().theHasFound());
    QueltUSBSetting::GetLastUSBError();
    EXPECT_EQ(QueltGlobal::shared().theLastUsbError, 50);
    // Closing the input ends the holder's read, so it exits and its lock goes with it.
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(waitMs));
    // The holder is gone: the lock is free again.
    EXPECT_TRUE(begin());
}

} // namespace
