/*
 * Runs device control objects against a simulated scanner and checks the codes, property values
 * and lock state they leave behind. A test calls plug() to put a scanner on the bus and then
 * CreateDevice(), or open() when the opening itself is not the subject. Within a test the scanner,
 * driver, host and clock are shared, so serials, EEPROM bytes and faults have to be set before the
 * call that is to meet them. Small derived models replace single steps with fixed answers, which
 * leaves the base logic around those steps as the thing under test.
 */
#include "PetrelFixture.h"

#include "qv/usb/UsbErrors.h"

#include <thread>

using namespace qv;
using namespace qv::device;
using namespace qv::device::devtest;
using namespace qv::scannersim;

namespace {

// A Petrel-line device that accepts any product, to reach the product-dependent base steps.
class AnyProductPetrel : public QVDevCtlPetrel {
public:
    using QVDevCtlPetrel::QVDevCtlPetrel;
    // Answers OK without looking at the scanner, so ids such as 4608 and 5535 get through the
    // opening.
    uint32_t DoCheckDeviceCondition() override { return QV_OK; }
    // A model whose custom properties fail for ids below 30 and succeed above.
    uint32_t DoWriteCustProp(uint16_t id, QV_PROPVALUE) override {
        // Recorded before the verdict, so an id that fails is listed too.
        // WritePropsReturnsTheFirstFailure relies on this to see that 30 was still tried after 25
        // failed.
        written.push_back(id);
        return id < 30 ? QV_ERR_CUST_PROP_WRITE : QV_OK;
    }
    // Reports success without a thread, so Start() can succeed while no page loop runs beside the
    // test.
    uint32_t CreateMainScanThread() override { return QV_OK; }
    uint32_t GetCurlewHardwareStatus(QVCurlew_HARDWARE_STATUS* st) override {
        // Each flag holds its own index, so a copied value names the byte it came from: 13 can
        // only be byte 13.
        for (int i = 0; i < 96; ++i)
            st->flags[i] = uint8_t(i);
        return QV_OK;
    }
    uint32_t CreateLCDStatusCheckThread() override {
        ++panelThreads;
        return QV_OK;
    }
    std::vector<uint16_t> written;
    int panelThreads = 0;
};

using DevCtlPetrel = SimDeviceFixture<>;
using DevCtlAny = SimDeviceFixture<AnyProductPetrel>;

// Id and name are set separately so that they can disagree. Names are padded with blanks to 16
// characters, as is the wrong name used further down.
SimConfig withProduct(uint16_t pid, const char* name = "PetrelX         ") {
    SimConfig c;
    c.productId = pid;
    c.productName = name;
    return c;
}

} // namespace

TEST_F(DevCtlPetrel, CreateDeviceIdentifiesTheScanner) {
    plug();
    // The serial goes in first because CreateDevice() forms the device id from it.
    sim->setSerialNumber(1234567);
    ASSERT_EQ(dev->CreateDevice(), QV_OK);
    EXPECT_TRUE(dev->DeviceOpened());
    QV_PROPVALUE v{};
    ASSERT_EQ(dev->ReadProps(PROP_FIRMWARE, &v), QV_OK);
    EXPECT_EQ(v.text(5), "0A00");
    ASSERT_EQ(dev->ReadProps(PROP_SERIAL, &v), QV_OK);
    // The last five digits stay and the leading 12 becomes the letter C.
    EXPECT_EQ(std::string(dev->DeviceID()), "C34567");
    ASSERT_EQ(dev->ReadProps(PROP_USB_VERSION, &v), QV_OK);
    EXPECT_EQ(v.get<uint16_t>(), 0x0200);
    EXPECT_EQ(dev->CreateDevice(), QV_ERR_ALREADY_OPEN);
    // Tried after the refused second opening, so the check covers that early return as well as the
    // successful one.
    EXPECT_EQ(driver->LockDevice(), QV_OK) << "the device lock was given back";
    driver->UnlockDevice();
    // Releasing closes the driver too. A second release finds nothing open and reports that as an
    // error.
    EXPECT_EQ(dev->ReleaseDevice(), QV_OK);
    EXPECT_FALSE(driver->IsValid());
    EXPECT_EQ(dev->ReleaseDevice(), QV_ERR_NOT_OPEN);
}

TEST_F(DevCtlPetrel, WrongProductNameIsRefusedAndClosed) {
    plug(withProduct(0x10E6, "PetrelX         "));
    // A refusal must leave nothing half open: the driver is closed and the lock is free for the
    // next attempt.
    EXPECT_EQ(dev->CreateDevice(), QV_ERR_WRONG_PRODUCT);
    EXPECT_FALSE(dev->DeviceOpened());
    EXPECT_FALSE(driver->IsValid());
    EXPECT_EQ(driver->LockDevice(), QV_OK);
}

TEST_F(DevCtlPetrel, NoScannerAndNoDriver) {
    // Never given a driver through Initialize(), so its opening ends before USB is touched.
    QVDevCtlPetrel lonely(&host, &clock);
    EXPECT_EQ(lonely.CreateDevice(), QV_ERR_NO_DRIVER);
    plug();
    // dev does have a driver, so this failure comes from the open call itself, and the USB cause
    // is kept in LastDriverError().
    bus.unplug(sim);
    EXPECT_EQ(dev->CreateDevice(), QV_ERR_OPEN_FAILED);
    EXPECT_EQ(dev->LastDriverError(), usb::kUsbErrNoDevice);
}

TEST_F(DevCtlPetrel, RemovalDuringOpenClosesWithTheFailingStepsCode) {
    plug();
    // The scanner goes away during the hardware-information exchange.
    sim->addFault({PipeSel::In, 0, CallFault::Removal, 0});
    // The caller gets the code of the interrupted step, while the USB reason stays readable
    // through LastDriverError().
    EXPECT_EQ(dev->CreateDevice(), QV_ERR_READ_DATA);
    EXPECT_FALSE(dev->DeviceOpened());
    EXPECT_FALSE(driver->IsValid());
    EXPECT_EQ(dev->LastDriverError(), usb::kUsbErrNoDevice);
    EXPECT_TRUE(bus.enumerate().empty());
    EXPECT_EQ(driver->LockDevice(), QV_OK) << "the device lock was given back";
    driver->UnlockDevice();
}

TEST_F(DevCtlPetrel, StalledPipeIsRecordedAsNoDevice) {
    plug();
    // EEPROM read of the device id (the DoCreateDevice step) stalls.
    sim->addFault({PipeSel::In, 9, CallFault::Stall, 0});
    const uint32_t rc = dev->CreateDevice();
    EXPECT_NE(rc, QV_OK);
    // The same value as after a real removal, so it cannot tell a stalled pipe from an unplugged
    // scanner.
    EXPECT_EQ(dev->LastDriverError(), usb::kUsbErrNoDevice);
    EXPECT_FALSE(dev->DeviceOpened());
    EXPECT_FALSE(driver->IsValid()) << "a failed opening closes the driver";
    EXPECT_EQ(sim->clearHaltCount(), 1) << "the stall was cleared";
}

TEST_F(DevCtlPetrel, CountersAreReadAndClearedThroughTheDiagnosticExchange) {
    open();
    // Three different numbers, so that counters read in the wrong order would show.
    sim->setCounters(5000, 300, 200);
    QV_PROPVALUE v{};
    ASSERT_EQ(dev->ReadProps(PROP_TOTAL_COUNT, &v), QV_OK);
    EXPECT_EQ(v.get<uint32_t>(), 5000u);
    ASSERT_EQ(dev->ReadProps(PROP_ROLLER_COUNT, &v), QV_OK);
    EXPECT_EQ(v.get<uint32_t>(), 300u);
    ASSERT_EQ(dev->ReadProps(PROP_PAD_COUNT, &v), QV_OK);
    EXPECT_EQ(v.get<uint32_t>(), 200u);
    // Both clears travel in one list. The total is checked afterwards because clearing the other
    // two must not touch it.
    const QV_PROP clear[] = {prop8(PROP_ROLLER_COUNT, 0), prop8(PROP_PAD_COUNT, 0)};
    ASSERT_EQ(dev->WriteProps(clear, 2), QV_OK);
    EXPECT_EQ(sim->rollerCount(), 0u);
    EXPECT_EQ(sim->padCount(), 0u);
    EXPECT_EQ(sim->totalCount(), 5000u);
    EXPECT_EQ(dev->ReadProps(19, &v), QV_ERR_CUST_PROP_READ) << "answered by the model";
}

TEST_F(DevCtlAny, WritePropsReturnsTheFirstFailure) {
    open(withProduct(4608));
    // 25 fails in DoWriteCustProp() and 30 succeeds. The first error is kept while the list runs
    // on to its end.
    const QV_PROP list[] = {prop16(PROP_X_RES, 300), prop8(25, 1), prop8(55, 1), prop8(30, 1)};
    EXPECT_EQ(dev->WriteProps(list, 4), QV_ERR_CUST_PROP_WRITE) << "a later success does not hide it";
    // 55 would have been recorded had it reached the model, so its absence shows that the base
    // class stops it.
    EXPECT_EQ(dev->written, (std::vector<uint16_t>{25, 30}));
    QV_PROPVALUE v{};
    ASSERT_EQ(dev->ReadProps(PROP_X_RES, &v), QV_OK);
    EXPECT_EQ(v.get<uint16_t>(), 300);
    ASSERT_EQ(dev->ReadProps(PROP_ESCAN_SUPPORT, &v), QV_OK);
    EXPECT_EQ(v.get<uint8_t>(), 0) << "55 is dropped";

    // A failing counter clear stops the list at once.
    sim->forceCheckCondition(5, 0x26, 0);
    // Unlike a failed custom property, a failed counter clear ends the list, so 600 is not stored
    // and the 300 from the first list remains.
    const QV_PROP list2[] = {prop8(PROP_ROLLER_COUNT, 0), prop16(PROP_X_RES, 600)};
    EXPECT_EQ(dev->WriteProps(list2, 2), QV_ERR_STATUS_NOT_GOOD);
    ASSERT_EQ(dev->ReadProps(PROP_X_RES, &v), QV_OK);
    EXPECT_EQ(v.get<uint16_t>(), 300) << "later entries unwritten";
    // A null list and a count of zero are both errors, not empty successes.
    EXPECT_EQ(dev->WriteProps(nullptr, 1), QV_ERR_PROP_LIST);
    EXPECT_EQ(dev->WriteProps(list, 0), QV_ERR_PROP_LIST);
}

TEST_F(DevCtlAny, DeviceIdFromTheEeprom) {
    // 12 gives C and 29 gives Y, 17 values but 22 letters apart, so the letter is no plain count
    // through the alphabet. 3000000 is past the range and gives dashes, while 0 gives six zeros.
    // 4608 puts its prefix in front; 0x1096 ignores the same bytes.
    struct Case {
        uint16_t pid;
        uint32_t serial;
        const char* prefix; // bytes 179, 180, 181, 185 for 4608
        const char* id;
    } cases[] = {
        {4608, 1234567, "AB1Z", "AB1ZC34567"}, {4608, 3000000, "", "------"},       {4608, 0, "", "000000"},
        {4608, 2999999, "", "Y99999"},         {0x1096, 1234567, "AB1Z", "C34567"},
    };
    // Moves on with each case, so that every scanner sits on a port of its own.
    uint32_t loc = 0x14100000;
    for (const auto& c : cases) {
        SimConfig cfg = withProduct(c.pid);
        cfg.locationId = loc;
        loc += 0x00100000;
        plug(cfg);
        sim->setSerialNumber(c.serial);
        if (*c.prefix) {
            sim->eeprom()[179] = uint8_t(c.prefix[0]);
            sim->eeprom()[180] = uint8_t(c.prefix[1]);
            sim->eeprom()[181] = uint8_t(c.prefix[2]);
            // The fourth character is not next to the others: bytes 182 to 184 are skipped.
            sim->eeprom()[185] = uint8_t(c.prefix[3]);
        }
        ASSERT_EQ(dev->CreateDevice(), QV_OK);
        EXPECT_EQ(std::string(dev->DeviceID()), c.id) << c.pid << " " << c.serial;
        // Needed before the next round, since CreateDevice() refuses a device that is already
        // open.
        dev->ReleaseDevice();
    }
}

TEST_F(DevCtlAny, StopAndStart) {
    open(withProduct(4608));
    EXPECT_EQ(dev->StopScan(), QV_OK);
    // The first request is still pending, so a second one is refused until Start() has cleared it.
    EXPECT_EQ(dev->StopScan(), QV_ERR_STOP_REQUESTED);
    const QV_PROP list[] = {prop8(PROP_SCAN_FACE, 1), prop16(PROP_X_RES, 300), prop16(PROP_Y_RES, 300),
                            prop16(PROP_PAPER_SIZE, 4)};
    dev->WriteProps(list, 4);
    // The computer is going to sleep: Start waits in 100 ms steps until it is awake.
    dev->SetSystemSleeping(true);
    // Watches the simulated clock, which moves on as Start() waits: after five steps of 100 ms it
    // reads 500000 and the sleep flag is dropped.
    std::thread waker([&] {
        while (clock.sleptMicros() < 500000)
            std::this_thread::yield();
        dev->SetSystemSleeping(false);
    });
    EXPECT_EQ(dev->Start(), QV_OK);
    waker.join();
    // At least, not exactly: Start() may take further steps before the waker thread gets to run.
    EXPECT_GE(clock.sleptMicros(), 500000u);
    EXPECT_FALSE(dev->StopRequested()) << "Start clears the request";
    EXPECT_EQ(dev->StopScan(), QV_OK);

    // Only the scan face changes; the other settings stay valid, so the error code belongs to the
    // value 4.
    const QV_PROP bad[] = {prop8(PROP_SCAN_FACE, 4)};
    dev->WriteProps(bad, 1);
    EXPECT_EQ(dev->Start(), 0xD0040025u);
    EXPECT_FALSE(dev->Scanning());
}

TEST(DevCtlBase, WaitForImageProcessArray) {
    qv::ManualClock clock(0);
    std::mutex m;
    EXPECT_EQ(QVDevCtl::WaitForImageProcessArray(&m, 0, 0, clock), QV_ERR_WAIT_TIMEOUT) << "free but no time";
    EXPECT_EQ(QVDevCtl::WaitForImageProcessArray(nullptr, 0, 100, clock), QV_ERR_GENERAL);
    // With -1 there is no time limit. Success leaves the mutex locked for the caller, which is why
    // the next call times out and the test unlocks at the end.
    EXPECT_EQ(QVDevCtl::WaitForImageProcessArray(&m, 0, -1, clock), QV_OK);
    // Held: gives up after the time-out, polling every 100 ms.
    EXPECT_EQ(QVDevCtl::WaitForImageProcessArray(&m, 0, 1000, clock), QV_ERR_WAIT_TIMEOUT);
    // Ten polls of 100 ms. The earlier calls added nothing, since the clock started at 0.
    EXPECT_EQ(clock.nowMillis(), 1000u);
    m.unlock();
}

TEST(DevCtlBase, HardwareTypeComments) {
    EXPECT_EQ(hardwareTypeComment(HW_THRUSH, false), " #ThrushM");
    EXPECT_EQ(hardwareTypeComment(HW_FALCON, true), " #Falcon (W)");
    // The flag that adds " (W)" to Falcon has no effect here, so it counts only for certain types.
    EXPECT_EQ(hardwareTypeComment(HW_KESTREL, true), " #Kestrel");
    EXPECT_EQ(hardwareTypeComment(99, false), " #Osprey");
}

namespace {
// A model that maps every failure to "nothing to report".
class ForgivingPetrel : public QVDevCtlPetrel {
public:
    using QVDevCtlPetrel::QVDevCtlPetrel;
    // Answers OK to whatever code it is given. If CreateDevice() returned this answer, the caller
    // would take a closed device for an open one.
    uint32_t DoCheckReturnError(uint32_t) override { return QV_OK; }
};
using DevCtlForgiving = SimDeviceFixture<ForgivingPetrel>;
} // namespace

TEST_F(DevCtlForgiving, FailedOpenIsNeverReportedAsSuccess) {
    plug(withProduct(0x10E6, "wrong name      "));
    EXPECT_EQ(dev->CreateDevice(), QV_ERR_WRONG_PRODUCT);
    EXPECT_FALSE(dev->DeviceOpened());
    EXPECT_FALSE(driver->IsValid());
}

TEST_F(DevCtlPetrel, ScanButtonIsReportedToTheSession) {
    open();
    // Starts as true, so the false below shows that the call writes its result even without a
    // press.
    bool pressed = true;
    EXPECT_EQ(dev->DoButtonDectect(&pressed), QV_OK);
    EXPECT_FALSE(pressed);
    sim->pressScanButton();
    EXPECT_EQ(dev->DoButtonDectect(&pressed), QV_OK);
    EXPECT_TRUE(pressed);
    // One click for two polls: the poll without a press told the host nothing.
    EXPECT_EQ(host.clicks.load(), 1);
}

TEST_F(DevCtlAny, RavenGenerationOpeningCopiesTheOccupancyAndStartsThePanelThread) {
    struct Host : FakeHost {
        bool wizardRunningAtStatus4() override { return true; }
    };
    plug(withProduct(5535));
    Host wizard;
    // Built by hand because it needs the wizard host. Declared after it, so it is destroyed first.
    AnyProductPetrel d(&wizard, &clock);
    ASSERT_EQ(d.Initialize(driver.get()), QV_OK);
    ASSERT_EQ(d.CreateDevice(), QV_OK);
    EXPECT_EQ(d.OccupancyField(0), 13) << "status byte 13: occupied by another host";
    // Consecutive bytes: field 0 comes from byte 13 and field 1 from byte 14.
    EXPECT_EQ(d.OccupancyField(1), 14);
    EXPECT_EQ(d.panelThreads, 1);
    d.ReleaseDevice();
}
