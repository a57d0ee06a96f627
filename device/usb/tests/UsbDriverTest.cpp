/*
 * Tests the USB driver below the command layer: finding a scanner by IDs and location, transfer
 * errors, the two locks, and closing while a read is pending. A driver needs its IDs and location
 * before OpenDevice, and raw transfers are refused until it is open. An exchange is a 31-byte
 * command block, data if there is any, and a 13-byte status block. Most tests run on a simulated
 * bus with a manual clock, so that time-outs of a minute or more cost no real time; the last one
 * uses its own hanging link and a second thread.
 */
#include "FakeHost.h"

#include "qv/device/QVDevTypes.h"
#include "qv/scannersim/ScannerSim.h"
#include "qv/usb/UsbErrors.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace qv;
using namespace qv::device;
using namespace qv::scannersim;

namespace {

// Drivers get the bus, host and clock from here by reference or pointer, so they are created
// inside the tests and are gone before these members are.
struct DriverFixture : ::testing::Test {
    qv::ManualClock clock;
    SimBus bus;
    devtest::FakeHost host;

    std::shared_ptr<SimScanner> plugScanner(uint32_t location, SimConfig cfg = SimConfig()) {
        // The location argument replaces whatever the configuration held, so a caller sets only
        // the other fields.
        cfg.locationId = location;
        auto s = std::make_shared<SimScanner>(cfg, &clock);
        bus.plug(s);
        return s;
    }
    // Returns the driver configured but not opened, so a test can check the open itself.
    std::unique_ptr<QVUSBDriver> driverAt(uint32_t location, uint16_t product = 0x1096) {
        auto d = std::make_unique<QVUSBDriver>(bus, &host, &clock);
        d->SetIDs(0x2F1A, product);
        d->SetLocationID(location);
        return d;
    }
    // One TEST UNIT READY exchange through the raw pipes.
    static uint32_t testUnitReady(QVUSBDriver& d, uint8_t* status) {
        // The bytes after the first are zero, so the command at offset 19 has opcode 0x00, Test
        // Unit Ready.
        uint8_t block[31] = {0x43};
        uint32_t rc = d.RawWriteData(block, 31);
        // On a failed write status is left untouched and no read is tried.
        if (rc) return rc;
        uint8_t st[13] = {0};
        uint32_t n = 0;
        rc = d.RawReadData(st, 13, &n);
        *status = st[9];
        // Status means something only when this is QV_OK; after a failed read it comes from the
        // zeroed buffer or from partial data.
        return rc;
    }
};

} // namespace

TEST_F(DriverFixture, SemaphoreNamesCountUpPerDriver) {
    // The counter is shared by all drivers in the process, so without the reset the numbers would
    // depend on which tests ran before. Each driver takes two, one for each lock.
    QVUSBDriver::ResetSemaphoreCounterForTests();
    QVUSBDriver a(bus, &host, &clock), b(bus, &host, &clock);
    EXPECT_EQ(a.DeviceLockName(), "/qvusbd.devicelock0");
    EXPECT_EQ(a.InterfaceLockName(), "/qvusbd.interfacelock1");
    EXPECT_EQ(b.DeviceLockName(), "/qvusbd.devicelock2");
    EXPECT_EQ(b.InterfaceLockName(), "/qvusbd.interfacelock3");
}

TEST_F(DriverFixture, DefaultProductFollowsTheDefaultDeviceType) {
    // The optional fourth constructor argument is a device type that selects the product ID held
    // until SetIDs replaces it.
    EXPECT_EQ(QVUSBDriver(bus, &host, &clock).ProductID(), 794); // type 51 by default
    EXPECT_EQ(QVUSBDriver(bus, &host, &clock, 23).ProductID(), 4749);
    EXPECT_EQ(QVUSBDriver(bus, &host, &clock, 99).ProductID(), 4608);
}

TEST_F(DriverFixture, OpensOnlyTheScannerAtTheStoredLocation) {
    plugScanner(0x14100000);
    auto wanted = plugScanner(0x14200000);
    auto elsewhere = driverAt(0x14300000);
    // Both scanners have matching IDs, so only the location can rule them out.
    EXPECT_EQ(elsewhere->OpenDevice(), QV_ERR_GENERAL);
    EXPECT_EQ(elsewhere->LastError(), usb::kUsbErrNoDevice);
    EXPECT_FALSE(elsewhere->IsValid());

    auto d = driverAt(0x14200000);
    ASSERT_EQ(d->OpenDevice(), QV_OK);
    EXPECT_TRUE(d->IsValid());
    EXPECT_EQ(d->InPipe(), 0x81);
    EXPECT_EQ(d->OutPipe(), 0x02);
    EXPECT_EQ(d->USBType(), 0x0200);
    uint8_t status = 0xFF;
    EXPECT_EQ(testUnitReady(*d, &status), QV_OK);
    EXPECT_EQ(status, 0);
    // The command arrived at the scanner at 0x14200000, which shows that the location and not the
    // order of plugging decided.
    EXPECT_EQ(wanted->cdbs().size(), 1u);
}

TEST_F(DriverFixture, RefusesDevicesWithoutBothBulkPipes) {
    using usb::Direction;
    using usb::TransferType;
    // An input pipe alone, two input pipes, and an output pipe of the wrong transfer type: neither
    // the number of endpoints nor the direction alone is enough.
    const std::vector<std::vector<usb::UsbEndpoint>> layouts = {
        {{0x81, Direction::In, TransferType::Bulk, 512, 0}},
        {{0x81, Direction::In, TransferType::Bulk, 512, 0},
         {0x82, Direction::In, TransferType::Bulk, 512, 0}},
        {{0x01, Direction::Out, TransferType::Interrupt, 64, 1},
         {0x81, Direction::In, TransferType::Bulk, 512, 0}},
    };
    uint32_t loc = 0x15100000;
    for (const auto& eps : layouts) {
        SimConfig cfg;
        cfg.endpoints = eps;
        plugScanner(loc, cfg);
        auto d = driverAt(loc);
        EXPECT_EQ(d->OpenDevice(), QV_ERR_GENERAL) << eps.size() << " endpoints";
        EXPECT_FALSE(d->IsValid());
        // The scanners of earlier rounds stay plugged in, so each layout gets a location of its
        // own.
        loc += 0x00100000;
    }
}

TEST_F(DriverFixture, ScannerHeldByAnotherProgramReportsBusy) {
    SimConfig cfg;
    cfg.heldByOtherProgram = true;
    plugScanner(0x14100000, cfg);
    auto d = driverAt(0x14100000);
    EXPECT_EQ(d->OpenDevice(), QV_ERR_GENERAL);
    // The return code is the same as for a missing scanner; only LastError tells busy from absent.
    EXPECT_EQ(d->LastError(), usb::kUsbErrBusy);
}

TEST_F(DriverFixture, ClosedDriverRefusesTransfersAndClosesOnce) {
    plugScanner(0x14100000);
    auto d = driverAt(0x14100000);
    uint8_t buf[8];
    uint32_t n = 1234;
    EXPECT_EQ(d->RawReadData(buf, sizeof buf, &n), QV_ERR_NOT_VALID);
    EXPECT_EQ(n, 1234u) << "length untouched";
    EXPECT_EQ(d->RawWriteData(buf, sizeof buf), QV_ERR_NOT_VALID);
    d->CloseDevice(); // nothing open: nothing happens
    ASSERT_EQ(d->OpenDevice(), QV_OK);
    d->CloseDevice();
    // A second close must do nothing, because the first has already given up the link.
    d->CloseDevice();
    EXPECT_FALSE(d->IsValid());
    EXPECT_EQ(d->RawWriteData(buf, sizeof buf), QV_ERR_NOT_VALID);
    // The link was released: the scanner can be opened again.
    EXPECT_EQ(d->OpenDevice(), QV_OK);
}

TEST_F(DriverFixture, TransferFaultsRecordTheLastError) {
    auto s = plugScanner(0x14100000);
    auto d = driverAt(0x14100000);
    ASSERT_EQ(d->OpenDevice(), QV_OK);
    uint8_t status = 0;

    // Time-out: the clock moves by the transfer time-out of the current model.
    host.hardwareType = HW_HARRIER;
    s->addFault({PipeSel::Out, 0, CallFault::Timeout, 0});
    // Taken before the exchange, so the difference is the time-out itself: 120000 ms for this
    // model. The write times out, so the status read never starts.
    const uint64_t before = clock.nowMillis();
    EXPECT_EQ(testUnitReady(*d, &status), QV_ERR_GENERAL);
    EXPECT_EQ(d->LastError(), usb::kUsbErrTimeout);
    EXPECT_EQ(clock.nowMillis() - before, 120000u);
    host.hardwareType = HW_PETREL_XM;
    // The time-out follows the host's current hardware type without reopening the driver.
    EXPECT_EQ(d->TransferTimeoutMs(), 60000u);

    // Stall: the halt is cleared so that the next exchange runs.
    s->addFault({PipeSel::In, 0, CallFault::Stall, 0});
    EXPECT_EQ(testUnitReady(*d, &status), QV_ERR_GENERAL);
    EXPECT_EQ(d->LastError(), usb::kUsbErrStall);
    // The count is 1 in total, so the earlier time-out did not clear a halt; only the stall did.
    EXPECT_EQ(s->clearHaltCount(), 1);
    EXPECT_EQ(testUnitReady(*d, &status), QV_OK);
    EXPECT_EQ(d->LastError(), usb::kUsbErrStall) << "success leaves the last error alone";
}

TEST_F(DriverFixture, LocksAreNonBlockingAndExclusive) {
    QVUSBDriver d(bus, &host, &clock);
    EXPECT_EQ(d.LockDevice(), QV_OK);
    // The lock is not recursive: even the driver that holds it is told it is busy, at once and
    // without waiting.
    EXPECT_EQ(d.LockDevice(), QV_ERR_LOCK_BUSY);
    EXPECT_EQ(d.UnlockDevice(), QV_OK);
    EXPECT_EQ(d.LockDevice(), QV_OK);
    EXPECT_EQ(d.LockInterface(), QV_OK) << "the two locks are independent";
    EXPECT_EQ(d.LockInterface(), QV_ERR_LOCK_BUSY);
}

TEST_F(DriverFixture, TransferWaitsForTheInterfaceLockWithinItsTimeout) {
    plugScanner(0x14100000);
    auto d = driverAt(0x14100000);
    ASSERT_EQ(d->OpenDevice(), QV_OK);
    // RawWriteData takes this lock itself, so a caller that holds it blocks its own transfer until
    // the time-out runs out.
    ASSERT_EQ(d->LockInterface(), QV_OK); // a holder that never lets go
    uint8_t block[31] = {0x43};
    EXPECT_EQ(d->RawWriteData(block, 31), QV_ERR_GENERAL) << "never runs without the lock";
    EXPECT_EQ(d->LastError(), usb::kUsbErrBusy);
    // The wait is made of sleeps on the manual clock: 60000 ms * 1000 = 60 seconds in
    // microseconds.
    EXPECT_GE(clock.sleptMicros(), 60000ull * 1000);
    d->UnlockInterface();
}

TEST_F(DriverFixture, OverrunDuringAScanStepsUpTheTransferWorkaround) {
    // Replaces the host's scanning flag and counts the calls to the workaround, so that the same
    // overrun can be tried in both states.
    struct Host : devtest::FakeHost {
        bool scanning = false;
        int steps = 0;
        bool anyDeviceScanning() override { return scanning; }
        void stepUpImageTransferWorkaround() override { ++steps; }
    } h;
    auto s = plugScanner(0x14100000);
    QVUSBDriver d(bus, &h, &clock);
    d.SetIDs(0x2F1A, 0x1096);
    d.SetLocationID(0x14100000);
    ASSERT_EQ(d.OpenDevice(), QV_OK);
    auto inquiryTooSmall = [&] {
        uint8_t block[31] = {0x43};
        // Offset 19 is the start of the command, so this is an Inquiry, and offset 23 is its
        // length byte: 0x60 = 96 bytes are requested while the buffer below holds 10.
        block[19] = 0x12;
        block[23] = 0x60;
        EXPECT_EQ(d.RawWriteData(block, 31), QV_OK);
        uint8_t small[10];
        uint32_t n = 0;
        EXPECT_EQ(d.RawReadData(small, sizeof small, &n), QV_ERR_GENERAL);
        EXPECT_EQ(d.LastError(), usb::kUsbErrOverrun);
        uint8_t st[13];
        // The status is still fetched after the overrun so that the next round starts with a fresh
        // exchange; its result does not matter here.
        d.RawReadData(st, 13, &n);
    };
    inquiryTooSmall();
    EXPECT_EQ(h.steps, 0) << "not scanning";
    h.scanning = true;
    inquiryTooSmall();
    EXPECT_EQ(h.steps, 1);
}

namespace {
// A link whose reads hang until they are cancelled, as a scanner that stopped answering does. A
// read that is never cancelled gives up after a few seconds so that a fault fails the test instead
// of hanging it.
class HangingLink final : public usb::UsbLink {
public:
    explicit HangingLink(usb::UsbDeviceInfo info) : m_info(info) {}
    const usb::UsbDeviceInfo& info() const override { return m_info; }
    std::vector<usb::UsbEndpoint> endpoints() const override {
        return {{0x02, usb::Direction::Out, usb::TransferType::Bulk, 512, 0},
                {0x81, usb::Direction::In, usb::TransferType::Bulk, 512, 0}};
    }
    bool highSpeed() const override { return true; }
    // Writes report full success, so that only reads can hang.
    uint32_t bulkWrite(uint8_t, const void*, uint32_t length, uint32_t, uint32_t* sent) override {
        *sent = length;
        return usb::kUsbOk;
    }
    uint32_t bulkRead(uint8_t, void*, uint32_t, uint32_t, uint32_t* received) override {
        *received = 0;
        std::unique_lock<std::mutex> lock(m_mutex);
        // Set under the mutex and announced before waiting, so the test thread can tell that the
        // read is in progress. The wait then releases the mutex, which lets cancel() take it.
        m_reading = true;
        m_cv.notify_all();
        // The predicate covers a cancel that came before the wait began as well as wake-ups
        // without a cause.
        const bool cancelled = m_cv.wait_for(lock, std::chrono::seconds(5), [&] { return m_cancelled; });
        return cancelled ? usb::kUsbErrAborted : usb::kUsbErrTimeout;
    }
    uint32_t clearHalt(uint8_t) override { return usb::kUsbOk; }
    void cancel() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_cancelled = true;
        m_cv.notify_all();
    }
    void close() override {} // releases the device; a transfer still pending is not woken by it
    void waitUntilReading() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait(lock, [&] { return m_reading; });
    }

private:
    usb::UsbDeviceInfo m_info;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_reading = false;
    // Never reset, so once cancelled, later reads on this link return at once.
    bool m_cancelled = false;
};

class HangingBackend final : public usb::UsbBackend {
public:
    usb::UsbDeviceInfo device{0x2F1A, 0x1096, 0x14100000, 1};
    // Does not own the link; the driver does. It is usable only while the driver keeps the link,
    // so the test touches it before the close.
    HangingLink* link = nullptr;
    std::vector<usb::UsbDeviceInfo> enumerate() override { return {device}; }
    std::unique_ptr<usb::UsbLink> open(const usb::UsbDeviceInfo& d, uint32_t*) override {
        auto l = std::make_unique<HangingLink>(d);
        link = l.get();
        return l;
    }
    uint32_t startHotplug(usb::HotplugHandler) override { return 0; }
    void stopHotplug() override {}
};
} // namespace

TEST(DriverClose, CancelsATransferInProgressAndTakesItsLockBack) {
    HangingBackend backend;
    devtest::FakeHost host;
    QVUSBDriver d(backend, &host); // real clock: the reader gives the lock back on its own thread
    d.SetIDs(0x2F1A, 0x1096);
    d.SetLocationID(0x14100000);
    ASSERT_EQ(d.OpenDevice(), QV_OK);
    uint32_t readResult = 0;
    std::thread reader([&] {
        uint8_t buf[13];
        uint32_t n = 0;
        readResult = d.RawReadData(buf, sizeof buf, &n);
    });
    // Without this the close could run before the read had started, and there would be nothing to
    // cancel.
    backend.link->waitUntilReading();
    d.CloseDevice();
    // The join has to come before readResult is looked at, since the other thread writes it.
    reader.join();
    EXPECT_EQ(readResult, QV_ERR_GENERAL);
    EXPECT_EQ(d.LastError(), usb::kUsbErrAborted) << "cancelled, not timed out";
    EXPECT_FALSE(d.IsValid());
    // Had the cancelled read or the close kept the lock, this would return QV_ERR_LOCK_BUSY.
    EXPECT_EQ(d.LockInterface(), QV_OK) << "the interface lock is free after the close";
}
