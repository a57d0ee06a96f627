// The scanner status over USB from the simulated hardware status, the boot-mode test and the
// Harrier's panel state.

#include "RavenFixture.h"

#include "qv/firmware/FirmCommon.h"
#include "qv/firmware/QVFirmController.h"

#include <string>

using namespace qv;
using namespace qv::device;
using namespace qv::firmware;
using namespace qv::scannersim;

namespace {

// Each test first calls prepare, then sets hardware status bytes in the simulator and reads them
// back as the controller's status number. The controller gets the fixture's clock, so time it
// spends sleeping can be measured through that clock.
struct Status : fwtest::Raven {
    std::unique_ptr<QVFirmController> ctl;
    void prepare(int type, SimConfig cfg) {
        open(cfg, type);
        dev->UnlockDeviceNow();
        ctl = std::make_unique<QVFirmController>(type, &clock);
        ctl->setRavenDevCtl(dev.get());
    }
    // Counts the recorded commands whose first byte is 0xC2. Whatever ran earlier is in the record
    // too, so a test compares the counts before and after a call.
    size_t statusReads() const {
        size_t n = 0;
        for (const auto& c : sim->cdbs())
            n += c[0] == 0xC2;
        return n;
    }
};

} // namespace

TEST_F(Status, RobinBattery) {
    prepare(32, config(0x13F4, "Quvindra Robin  "));
    const struct {
        uint8_t level;
        // The accepted levels run from 81 to 100 inclusive: 80 and 101, one step outside on either
        // side, both give 8.
        int status;
    } cases[] = {{80, 8}, {81, 1}, {100, 1}, {101, 8}};
    for (const auto& c : cases) {
        sim->setHardwareStatusByte(17, 0x80);
        sim->setHardwareStatusByte(18, c.level);
        EXPECT_EQ(ctl->getCurrentScannerStatus(), c.status) << int(c.level);
        EXPECT_EQ(ctl->deviceConnected(), c.status == 1);
    }
    // Taking the lock succeeds only if the status queries above released theirs; the next line
    // releases this one again.
    EXPECT_EQ(dev->Driver()->LockDevice(), 0u) << "the lock is given back";
    dev->UnlockDeviceNow();
}

TEST_F(Status, BusyCondorIsAskedFourMoreTimes) {
    prepare(19, config(0x1632, "Quvindra Condor "));
    sim->setHardwareStatusByte(16, 0x10);
    const size_t before = statusReads();
    const uint64_t slept = clock.sleptMicros();
    EXPECT_EQ(ctl->getCurrentScannerStatus(), 7);
    // One first read and four repeats make five, with at least 4,000,000 microseconds slept
    // between them.
    EXPECT_EQ(statusReads() - before, 5u);
    EXPECT_GE(clock.sleptMicros() - slept, 4ull * 1000 * 1000);
    sim->setHardwareStatusByte(16, 0x20); // occupied by another computer
    EXPECT_EQ(ctl->getCurrentScannerStatus(), 7);
    sim->setHardwareStatusByte(16, 0x08); // updating over the network
    EXPECT_EQ(ctl->getCurrentScannerStatus(), 10);
    sim->setHardwareStatusByte(16, 0x00);
    EXPECT_EQ(ctl->getCurrentScannerStatus(), 1);
    EXPECT_TRUE(ctl->deviceConnected());
}

TEST_F(Status, HarrierBootModeAndPanel) {
    const struct {
        const char* revision;
        // The border lies at "0100", which still counts as boot mode, while "0101" does not.
        bool boot;
    } revisions[] = {{"0100", true}, {"0101", false}, {"0099", true}};
    for (const auto& r : revisions) {
        SimConfig cfg = config(0x031A, "Quvindra Harrier");
        cfg.firmware = r.revision;
        prepare(51, cfg);
        EXPECT_EQ(ctl->isBootMode(), r.boot) << r.revision;
        // Called by hand because every round opens a scanner of its own; the round's simulator is
        // then unplugged so that the next prepare meets only the new one.
        TearDown();
        bus.unplug(sim);
    }
    prepare(51, config(0x031A, "Quvindra Harrier"));
    const std::string setup = R"({"result_code": 0, "wizard_status": 2})";
    flash->setAppReply(20, std::vector<uint8_t>(setup.begin(), setup.end()));
    sim->setHardwareStatusByte(19, 0x80); // would read as occupied
    EXPECT_EQ(ctl->getCurrentScannerStatus(), 1) << "a panel in its set-up counts as ready";
    EXPECT_TRUE(ctl->deviceConnected());
    EXPECT_EQ(dev->Driver()->LockDevice(), 0u) << "the panel check's lock was given back";
    dev->UnlockDeviceNow();
    const std::string other = R"({"result_code": 0, "wizard_status": 3})";
    flash->setAppReply(20, std::vector<uint8_t>(other.begin(), other.end()));
    // Byte 19 is still 0x80 here, so changing wizard_status from 2 to 3 is what turns the result
    // from 1 to 15.
    EXPECT_EQ(ctl->getCurrentScannerStatus(), 15);
    EXPECT_EQ(ctl->setDeviceScreen(false), 0u);
    EXPECT_EQ(ctl->DoSetWizardMode(10), kFirmErrGeneral);
}
