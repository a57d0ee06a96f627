/*
 * Checks the wifi scanner control class without a scanner or a socket by giving it a link object
 * that answers from a script and records what it is asked. The fixture owns the script, make()
 * builds a device for a model type around a new link, and create() connects it; a test then
 * changes the script between calls and compares return codes, recorded bytes and the host's
 * notices. The device lock is taken before a release, which gives it back. The lock between
 * programs is a real file lock, so a test can hold it through its own descriptor.
 */
#include "FalconFixture.h"

#include "qv/device/QVDevCtlRavenWifi.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>
#include <deque>

using namespace qv;
using namespace qv::device;
using namespace qv::device::devtest;

namespace {

// The scanner's side of the framework's connection, scripted by the test.
struct FakeLink : QVWifiScannerLink {
    // Kept apart from the link because the device owns the link through a unique_ptr and make()
    // replaces both. The script and the records live on in the fixture, so counts add up over
    // several devices and tests compare differences.
    struct State {
        int reserves = 0, releases = 0, keepAliveStops = 0, closes = 0, statusReads = 0;
        uint32_t reserveResult = 0;
        // Must hold at least 16 characters, since getHardwareInfo copies 16 bytes without looking
        // at the length; shorter names are therefore padded with spaces. The revision below needs
        // four for the same reason.
        std::string product = "Quvindra Falcon ";
        std::string firmware = "0W00";
        std::deque<uint32_t> statusResults; // results of the next status reads (then 0)
        // Handed out through the status pointer when a scripted status read or job start fails; a
        // success leaves the caller's value alone.
        int failureStatus = 0;
        // The first 32 bytes answer every status read, the last 16 only one that asks for the host
        // id. setHostId() writes into that second part.
        uint8_t status[48] = {0};
        // SCSI fixed-format sense data: the key is in byte 2, the code in byte 12 and the
        // qualifier in byte 13.
        uint8_t sense[18] = {0};
        // Copies of the last requests sent. They start empty, so a test can clear one and then
        // prove that a refused call sent nothing.
        std::vector<uint8_t> preRead, params, window;
        int jobStarts = 0;
        uint32_t startJobResult = 0;
        uint8_t vital[144] = {0};
        uint8_t counters[32] = {0};
        // Resets are appended, which shows a repeated or an extra one, while power keeps just the
        // latest request.
        std::vector<uint8_t> resets, power;
        std::vector<uint32_t> profileCodes;
        std::deque<uint32_t> profileResults;
        // Announced to the device independently of the payload's real size, so that a test can
        // claim more data than it supplies.
        uint32_t profileLength = 0;
        std::vector<uint8_t> profilePayload;
    };
    explicit FakeLink(State* s) : st(s) {}
    uint32_t reserveScanner(const QVariantMap&, const QString&, uint8_t, CallBack, uint64_t,
                            uint32_t) override {
        ++st->reserves;
        return st->reserveResult;
    }
    // Counted together with reserveScanner, so the total shows reservations of either kind;
    // ReservedOnly() on the device tells them apart.
    uint32_t reserveScannerOnly(const QVariantMap&, const QString&, uint8_t, uint64_t, uint32_t) override {
        ++st->reserves;
        return 0;
    }
    // The comma expression counts the call and then yields 0, the success result.
    uint32_t releaseScanner(bool) override { return ++st->releases, 0; }
    uint32_t releaseScannerOnly(bool) override { return ++st->releases, 0; }
    uint32_t stopKeepAliveDeviceOnly() override { return ++st->keepAliveStops, 0; }
    void closeScannerCtrlConnection() override { ++st->closes; }
    // Takes one queued result a read. A queued 0 is a success like an empty queue, which lets a
    // test place a good read between failures. On a failure the reply stays unwritten and the
    // status pointer must be valid.
    uint32_t getHardwareStatus(uint8_t* reply, bool withHostId, int* status, bool) override {
        ++st->statusReads;
        if (!st->statusResults.empty()) {
            const uint32_t r = st->statusResults.front();
            st->statusResults.pop_front();
            if (r) {
                *status = st->failureStatus;
                return r;
            }
        }
        std::memcpy(reply, st->status, withHostId ? 48 : 32);
        return 0;
    }
    // Product and revision go where SCSI inquiry data has them, at bytes 16 and 32. The remaining
    // bytes are left as the caller had them.
    uint32_t getHardwareInfo(uint8_t* r, int*) override {
        std::memcpy(r + 16, st->product.data(), 16);
        std::memcpy(r + 32, st->firmware.data(), 4);
        return 0;
    }
    uint32_t requestSense(uint8_t* s, int*) override {
        std::memcpy(s, st->sense, 18);
        return 0;
    }
    uint32_t getDeviceId(uint8_t* r, int*) override {
        std::memset(r, 0, 12);
        // The tests expect this 42 back as SerialText(42) whenever the serial number is taken from
        // the scanner and not from the connection description.
        r[3] = 42;
        return 0;
    }
    uint32_t errorDisplay(uint16_t, uint32_t, bool, int*) override { return 0; }
    uint32_t cancelScan(int*) override { return 0; }
    uint32_t inquiry(uint8_t page, uint8_t* r, int*) override {
        // The clearing length must match the buffer the caller provides for the page: 96 bytes for
        // page 0, 144 for the others.
        std::memset(r, 0, page == 0 ? 96 : 144);
        if (page == 0xF0) std::memcpy(r, st->vital, 144);
        return 0;
    }
    uint32_t getDeviceInfomation(uint8_t* r) override {
        std::memset(r, 0, 70);
        r[69] = 0x5A;
        return 0;
    }
    uint32_t getMemory(uint8_t, uint32_t n, uint8_t* out, int*) override {
        std::memset(out, 0, n);
        // Only a read of 332 bytes or more reaches this marker; the condition keeps a shorter read
        // inside the caller's buffer.
        if (n > 331) out[331] = 1;
        return 0;
    }
    uint32_t getConsumablesInfo(uint8_t* r, int*) override {
        std::memcpy(r, st->counters, 32);
        return 0;
    }
    uint32_t resetConsumablesInfo(uint8_t selector, int*) override {
        st->resets.push_back(selector);
        return 0;
    }
    uint32_t setPowerInfo(const uint8_t* r, int*) override {
        st->power.assign(r, r + 2);
        return 0;
    }
    // Records the code before it looks at the scripted result, so failed attempts count too. On
    // success the length goes to byte 12 in the machine's byte order and the payload to byte 16,
    // and the caller's buffer must have room for both.
    uint32_t setupProfileInfo(uint32_t code, const uint8_t*, uint32_t, uint8_t* reply) override {
        st->profileCodes.push_back(code);
        if (!st->profileResults.empty()) {
            const uint32_t r = st->profileResults.front();
            st->profileResults.pop_front();
            if (r) return r;
        }
        std::memcpy(reply + 12, &st->profileLength, 4);
        std::memcpy(reply + 16, st->profilePayload.data(), st->profilePayload.size());
        return 0;
    }
    uint32_t setPreReadMode(const uint8_t* r, int*) override {
        st->preRead.assign(r, r + 32);
        return 0;
    }
    // Both blocks are stored in one call, so params and window always belong to the same request.
    uint32_t setParams(const uint8_t* p, const uint8_t* w, int*) override {
        st->params.assign(p, p + 32);
        st->window.assign(w, w + 48);
        return 0;
    }
    uint32_t startJob(uint8_t, int* status) override {
        ++st->jobStarts;
        if (st->startJobResult) *status = st->failureStatus;
        return st->startJobResult;
    }
    // Not owned. The state must outlive the link, which the fixture ensures by declaring it before
    // the device.
    State* st;
};

// The device class with its properties within reach of the test.
struct TestWifi : QVDevCtlRavenWifi {
    using QVDevCtlRavenWifi::QVDevCtlRavenWifi;
    Props& SetProps() { return m_props; }
};

// The order of the members matters: clock, host and link state come before the device, so the
// device is destroyed first, while what it points to still exists.
struct RavenWifi : ::testing::Test {
    qv::ManualClock clock;
    PanelHost host;
    FakeLink::State link;
    std::unique_ptr<TestWifi> dev;
    // Interface version 3 is accepted where 2 is refused. The serial number X1 differs from the 42
    // of the link on purpose: a test can tell from the text which source was used.
    const QVariantMap info{{"UseIFVersion", 3}, {"SerialNo", "X1"}, {"MacAddress", "02:00:00:00:00:01"}};

    // Builds the new device before the assignment destroys the old one. The link state is not
    // reset, so product, status and queued results carry over. The default type 17 goes with the
    // default product; another type needs its own product text before create().
    void make(uint8_t type = 17, bool withLink = true) {
        dev =
            std::make_unique<TestWifi>(&host, withLink ? std::make_unique<FakeLink>(&link) : nullptr, &clock);
        dev->setDevCtlType(type);
    }
    uint32_t create(const QVariantMap& i) { return dev->CreateDevice(i, "pw", 30.0, nullptr, host.myHostId); }
    // The serial number as the scan controller reads it (property 52).
    std::string serialProperty() {
        QV_PROPVALUE v{};
        // A marker text in place of an assertion makes the caller's comparison fail and shows why.
        if (dev->ReadProps(52, &v) != QV_OK) return "(unreadable)";
        return v.text(11);
    }
    // Covers just the device that exists at the end of a test; loops that build several release
    // the earlier ones themselves. The lock must be held before ReleaseDevice, and a device that
    // was not created has nothing to release.
    void TearDown() override {
        if (dev && dev->Created()) {
            dev->LockDeviceForCall();
            dev->ReleaseDevice(true);
        }
    }
    // Writes the id with its highest byte first. For 0x55, i = 0 to 6 store zeros and i = 7 shifts
    // by 0 and stores 0x55 in byte 39.
    void setHostId(uint64_t id) {
        for (int i = 0; i < 8; ++i)
            link.status[32 + i] = uint8_t(id >> (8 * (7 - i)));
    }
};

} // namespace

TEST_F(RavenWifi, OldInterfaceVersionIsRefusedBeforeAnyLock) {
    make();
    // An flock belongs to the open file and not to the process, so holding it through this
    // descriptor shuts out the device in the same process just as another program would.
    const int fd = ::open(QVDevCtlRavenWifi::WifiLockFilePath().c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0); // another program holds a network scanner
    EXPECT_EQ(create({{"UseIFVersion", 2}}), QV_WIFI_OLD_INTERFACE);
    EXPECT_EQ(link.reserves, 0);
    EXPECT_EQ(dev->LockDevice(), QV_OK) << "the device lock was not touched";
    dev->UnlockDevice();

    // With a valid version the held file lock is the next obstacle. The error comes before the
    // link is asked, so the reservation count stays at 0.
    EXPECT_EQ(create(info), uint32_t(QV_ERR_IN_USE_JOB));
    EXPECT_EQ(link.reserves, 0);
    ::close(fd);
    // Closing the descriptor dropped the file lock, and the same device object can be used for
    // another attempt after its two refusals.
    ASSERT_EQ(create(info), QV_OK);
    EXPECT_TRUE(dev->Created());
    EXPECT_STREQ(dev->DeviceID(), QVDevCtlCurlew::SerialText(42).c_str());
    EXPECT_EQ(serialProperty(), QVDevCtlCurlew::SerialText(42)) << "the scanner's record is kept by it";
}

TEST_F(RavenWifi, ASecondCreateChangesNothingAndReleaseGivesBothLocksBack) {
    make();
    ASSERT_EQ(create(info), QV_OK);
    // The refused second call must leave the first connection as it was: no second reservation
    // here, and the file lock is still held below.
    EXPECT_EQ(create(info), uint32_t(QV_ERR_ALREADY_OPEN));
    EXPECT_EQ(link.reserves, 1);
    // Another program cannot take the program lock while the scanner is reserved.
    const int fd = ::open(QVDevCtlRavenWifi::WifiLockFilePath().c_str(), O_RDWR);
    EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ASSERT_TRUE(dev->LockDeviceForCall());
    EXPECT_EQ(dev->ReleaseDevice(true), QV_OK);
    EXPECT_EQ(link.releases, 1);
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ::close(fd);
    EXPECT_EQ(dev->LockDevice(), QV_OK);
    // If the release had given the lock back twice, a counting lock would admit this second holder
    // as well.
    EXPECT_EQ(dev->LockDevice(), uint32_t(QV_ERR_LOCK_BUSY)) << "exactly one holder";
    dev->UnlockDevice();
}

// The product text is known only after the scanner has been reserved, so a mismatch has to undo
// the reservation and both locks. Here type 17 meets the Condor's name.
TEST_F(RavenWifi, AFailedConditionCheckReleasesTheScanner) {
    make();
    link.product = "Quvindra Condor ";
    EXPECT_EQ(create(info), uint32_t(QV_ERR_WRONG_PRODUCT));
    EXPECT_FALSE(dev->Created());
    EXPECT_EQ(link.releases, 1);
    EXPECT_EQ(dev->LockDevice(), QV_OK);
    EXPECT_EQ(dev->LockDevice(), uint32_t(QV_ERR_LOCK_BUSY));
    dev->UnlockDevice();
    make(); // the program lock was given back too
    link.product = "Quvindra Falcon ";
    EXPECT_EQ(create(info), QV_OK);
}

TEST_F(RavenWifi, WithoutTheFrameworkEveryOperationFailsGenerally) {
    make(17, false);
    // The null link must lead to an error code at creation and not to a call through the pointer.
    EXPECT_EQ(create(info), uint32_t(QV_ERR_GENERAL));
}

// The device remembers the last mapped status and uses it to interpret a later check-condition
// code: after -1, mapped to 24, the code becomes a reservation conflict, after 0 it passes
// unchanged. Other codes such as 0x10003 pass whatever the status is.
TEST_F(RavenWifi, ScannerStatusMappingAndReservationConflict) {
    make();
    struct Row {
        int status;
        uint8_t mapped;
    } rows[] = {{-1, 24}, {8, 8}, {2, 2}, {5, 0}, {0, 0}};
    for (const Row& r : rows)
        EXPECT_EQ(dev->SetAndConvertScannerStatus(r.status), r.mapped);
    // Set again because the loop ended with 0, which would hide the conflict.
    dev->SetAndConvertScannerStatus(-1);
    EXPECT_EQ(dev->DoCheckReturnError(QV_WIFI_CHECK_CONDITION), uint32_t(QV_ERR_RESERVATION_CONFLICT));
    dev->SetAndConvertScannerStatus(0);
    EXPECT_EQ(dev->DoCheckReturnError(QV_WIFI_CHECK_CONDITION), QV_WIFI_CHECK_CONDITION);
    EXPECT_EQ(dev->DoCheckReturnError(0x10003), 0x10003u);
}

// A request for sense also looks at the hardware status. With sense key 3 and qualifier 0x0D,
// status byte 3 decides: 0x80 turns the qualifier into 3, while 0x81, with the lowest bit set,
// leaves 0x0D.
TEST_F(RavenWifi, SenseQualifierOfAPaperStillInTheFeederBecomesThree) {
    make();
    ASSERT_EQ(create(info), QV_OK);
    link.sense[2] = 3;
    link.sense[13] = 0x0D;
    link.status[3] = 0x80;
    QVPetrel_SENSE s{};
    ASSERT_EQ(dev->RequestSense(&s), QV_OK);
    EXPECT_EQ(s.senseQualifier, 3);
    link.status[3] = 0x81;
    ASSERT_EQ(dev->RequestSense(&s), QV_OK);
    EXPECT_EQ(s.senseQualifier, 0x0D);
}

TEST_F(RavenWifi, ThreeFailuresInARowGiveOneDisconnectNotice) {
    make();
    ASSERT_EQ(create(info), QV_OK);
    link.statusResults = {QV_WIFI_SEND_RECEIVE, QV_WIFI_SEND_RECEIVE, QV_WIFI_SEND_RECEIVE};
    // Creation reads the status too, so the polls are measured as a difference. Four polls give
    // three reads: the fourth returns success without asking the scanner.
    const int reads = link.statusReads;
    bool pressed = false;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(dev->DoButtonDectect(&pressed), QV_WIFI_SEND_RECEIVE);
    EXPECT_EQ(host.count(wifinotes::Disconnect), 1u);
    EXPECT_EQ(dev->DoButtonDectect(&pressed), QV_OK);
    EXPECT_EQ(link.statusReads - reads, 3) << "no telegram after the third failure";
    EXPECT_EQ(host.count(wifinotes::Disconnect), 1u);
}

TEST_F(RavenWifi, AFailureSeriesBrokenByASuccessStartsOver) {
    make();
    ASSERT_EQ(create(info), QV_OK);
    // Two failures, a success, two failures. A count that ignored the success would reach three
    // and post the notice; with the reset it ends at 2.
    link.statusResults = {QV_WIFI_CONNECTION, QV_WIFI_CONNECTION, 0, QV_WIFI_CONNECTION, QV_WIFI_CONNECTION};
    bool pressed = false;
    for (int i = 0; i < 5; ++i)
        dev->DoButtonDectect(&pressed);
    EXPECT_EQ(host.count(wifinotes::Disconnect), 0u);
    EXPECT_EQ(dev->FailureCount(), 2);
    EXPECT_GE(link.closes, 5) << "the control connection is closed after every poll";
}

TEST_F(RavenWifi, AForeignHostIdPostsTheOccupyNoticeAndNothingElse) {
    make(50);
    link.product = "Quvindra Plover ";
    setHostId(host.myHostId);
    ASSERT_EQ(create(info), QV_OK);
    // The id is changed after creation, so the scanner appears to have been taken over by another
    // host. The button bit is set as well, to show that a foreign id suppresses the click; pressed
    // starts as true to prove that it is written.
    setHostId(0x55);
    link.status[4] = 0x01; // scan button
    bool pressed = true;
    EXPECT_EQ(dev->DoButtonDectect(&pressed), QV_OK);
    EXPECT_FALSE(pressed);
    EXPECT_EQ(host.count(wifinotes::OccupyForWifi), 1u);
    EXPECT_EQ(host.clicks.load(), 0);
    EXPECT_EQ(host.notes.size(), 1u);
}

TEST_F(RavenWifi, RavenAndRobinHaveNoPolledWatch) {
    for (uint8_t t : {16, 32}) {
        make(t);
        link.product = t == 16 ? "Quvindra Raven  " : "Quvindra Robin  ";
        ASSERT_EQ(create(info), QV_OK);
        // These two models return success from the poll without a status read, so the count must
        // stand still.
        const int reads = link.statusReads;
        bool pressed = false;
        EXPECT_EQ(dev->DoButtonDectect(&pressed), QV_OK);
        EXPECT_EQ(link.statusReads, reads);
        dev->LockDeviceForCall();
        dev->ReleaseDevice(true);
    }
}

TEST_F(RavenWifi, AButtonEventStartsAScanAndPanelErrorsGoAsTelegrams) {
    make();
    ASSERT_EQ(create(info), QV_OK);
    EXPECT_EQ(dev->CheckButtonClick(), QV_OK);
    EXPECT_EQ(host.clicks.load(), 0) << "no button in the status";
    // Bit 0 of status byte 4 is the scan button. The event path reads the status itself, so
    // without the bit the same call succeeds and reports no click.
    link.status[4] = 0x01;
    EXPECT_EQ(dev->CheckButtonClick(), QV_OK);
    EXPECT_EQ(host.clicks.load(), 1);
    EXPECT_EQ(dev->LockDevice(), QV_OK) << "the event gave the device lock back";
    dev->UnlockDevice();
    EXPECT_EQ(dev->ErrorDisplay(0xFFFF, 3, true), QV_OK);
}

TEST_F(RavenWifi, ThePloverFollowsTheCloudServiceTakingTheScannerAndLettingGo) {
    make(50);
    link.product = "Quvindra Plover ";
    setHostId(host.myHostId);
    ASSERT_EQ(create(info), QV_OK);
    const int reserves = link.reserves;
    bool pressed = false;
    // Bit 2 of status byte 16 tells of the cloud service. The device reacts to its change: when it
    // appears the keep-alive is stopped and the scanner reserved again, and when it goes a second
    // reservation follows.
    link.status[16] = 0x04; // the cloud service occupies the scanner
    ASSERT_EQ(dev->DoButtonDectect(&pressed), QV_OK);
    EXPECT_EQ(link.keepAliveStops, 1);
    link.status[16] = 0;
    ASSERT_EQ(dev->DoButtonDectect(&pressed), QV_OK);
    EXPECT_EQ(link.reserves - reserves, 2) << "re-reserved while held and once let go";
    EXPECT_FALSE(dev->ReservedOnly()) << "the Plover's re-reservation never keeps the connection open";
}

// The outcome depends on the model and on a stored code: the Plover without one stays open and
// pending, the Robin fails and is released, and the Plover with an accepted code is fully
// connected.
TEST_F(RavenWifi, RedAuthenticationWithoutAStoredCode) {
    QVariantMap red = info;
    red["DeviceREDMode"] = 8;
    // The Plover stays reserved and waits for the authentication.
    make(50);
    link.product = "Quvindra Plover ";
    link.firmware = "0L00";
    EXPECT_EQ(create(red), QV_WIFI_AUTH_PENDING);
    EXPECT_TRUE(dev->Created());
    EXPECT_TRUE(dev->AuthenticationPending());
    EXPECT_EQ(link.keepAliveStops, 1);
    EXPECT_EQ(dev->LockDevice(), QV_OK) << "the device lock was given back";
    dev->UnlockDevice();
    bool pressed = false;
    link.status[4] = 0x01;
    EXPECT_EQ(dev->DoButtonDectect(&pressed), QV_OK);
    EXPECT_FALSE(pressed) << "the watch waits for the authentication";
    dev->LockDeviceForCall();
    dev->ReleaseDevice(true);

    // The Robin cannot go on without one.
    make(32);
    link.product = "Quvindra Robin  ";
    link.firmware = "BE00";
    // The link state still holds the counts of the Plover above, so the single release is measured
    // against this value.
    const int releases = link.releases;
    EXPECT_EQ(create(red), uint32_t(QV_ERR_GENERAL));
    EXPECT_FALSE(dev->Created());
    EXPECT_EQ(link.releases, releases + 1);

    // A stored code the scanner accepts connects normally; the serial number is the dictionary's.
    make(50);
    // Firmware text and button bit remain from the earlier cases; only the product has to fit the
    // new device again.
    link.product = "Quvindra Plover ";
    host.authCode = "CODE";
    ASSERT_EQ(create(red), QV_OK);
    EXPECT_FALSE(dev->AuthenticationPending());
    EXPECT_STREQ(dev->DeviceID(), "X1");
    EXPECT_EQ(serialProperty(), "X1");
}

namespace {
// Copies the bytes because the position may not be aligned for a 16-bit read. The result is
// little-endian only on a little-endian machine, and two bytes must exist at the position.
uint16_t le16(const std::vector<uint8_t>& v, size_t at) {
    uint16_t x;
    std::memcpy(&x, v.data() + at, 2);
    return x;
}
} // namespace

// Lengths are in 1/1200 inch: the first row's width 9921 is 8.27 inches, an A4 page. The request
// carries the resolutions at bytes 0 and 2, the width at 4 and the length at 8. The last two rows
// differ only in the paper path, which adds 192 units, or 0.16 inch.
TEST_F(RavenWifi, PreReadAreaPerModelAndPaperCode) {
    struct Row {
        uint8_t type;
        const char* product;
        uint32_t paper;
        uint16_t res;
        uint8_t feedMode, paperPath;
        uint32_t width, length;
        // Differs from the chosen resolution in one row: the Robin with paper 0x8001 sends 300
        // when 200 is set.
        uint16_t sentRes;
    } rows[] = {
        {16, "Quvindra Raven  ", 1, 300, 0, 0, 9921, 14032, 300},
        {16, "Quvindra Raven  ", 0x8001, 200, 0, 0, 10448, 17628, 200},
        {32, "Quvindra Robin  ", 0x8001, 600, 0, 0, 10368, 17828, 600},
        {32, "Quvindra Robin  ", 0x8001, 200, 0, 0, 10368, 42307, 300},
        {32, "Quvindra Robin  ", 52, 300, 0, 0, 4736, 6992, 300},
        {17, "Quvindra Falcon ", 1, 300, 0, 0, 10448, 17628, 300},
        {17, "Quvindra Falcon ", 1, 600, 2, 0, 10448, 17828, 600},
        {19, "Quvindra Condor ", 1, 300, 2, 0, 10448, 145216, 300},
        {50, "Quvindra Plover ", 0x8003, 300, 0, 0, 10368, 145024, 300},
        {50, "Quvindra Plover ", 1, 300, 0, 0, 10368, 17232, 300},
        {50, "Quvindra Plover ", 1, 300, 0, 1, 10368, 17424, 300},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << int(r.type) << " paper " << std::hex << r.paper);
        make(r.type);
        link.product = r.product;
        ASSERT_EQ(create(info), QV_OK);
        dev->SetProps().paperSize = r.paper;
        dev->SetProps().xRes = r.res, dev->SetProps().yRes = int16_t(r.res);
        dev->ScanOptions().feedModeSelector = r.feedMode;
        dev->ScanOptions().paperPath = r.paperPath;
        ASSERT_EQ(dev->DoScanModeSetting(), QV_OK);
        ASSERT_EQ(link.preRead.size(), 32u);
        EXPECT_EQ(le16(link.preRead, 0), r.sentRes);
        EXPECT_EQ(le16(link.preRead, 2), r.sentRes);
        EXPECT_EQ(le32(link.preRead, 4), r.width);
        EXPECT_EQ(le32(link.preRead, 8), r.length);
        EXPECT_EQ(le16(link.preRead, 12), 5u);
        EXPECT_EQ(dev->isMultiScan(), r.type == 32 && r.paper == 0x8001);
        dev->LockDeviceForCall();
        dev->ReleaseDevice(true);
    }
    // A custom size in inches, and a code no model knows.
    make(16);
    link.product = "Quvindra Raven  ";
    ASSERT_EQ(create(info), QV_OK);
    dev->SetProps().paperSize = 0x8002;
    // 8.5 × 1200 = 10200 and 11 × 1200 = 13200 are the numbers expected in the request.
    dev->SetProps().customWidth = 8.5, dev->SetProps().customHeight = 11;
    ASSERT_EQ(dev->DoSetPreReadMode(), QV_OK);
    EXPECT_EQ(le32(link.preRead, 4), 10200u);
    EXPECT_EQ(le32(link.preRead, 8), 13200u);
    // Without this the previous request would still be there, and the check that paper code 6
    // sends nothing would mean nothing.
    link.preRead.clear();
    dev->SetProps().paperSize = 6;
    EXPECT_EQ(dev->DoSetPreReadMode(), uint32_t(QV_ERR_PAGE_SIZE));
    EXPECT_TRUE(link.preRead.empty());
}

TEST_F(RavenWifi, ScanParametersAndWindowOfTheRaven) {
    make(16);
    link.product = "Quvindra Raven  ";
    ASSERT_EQ(create(info), QV_OK);
    dev->SetProps().paperSize = 0x8001;
    dev->SetProps().multiFeed = 2;
    QVPetrel_WINDOW_INFO w{};
    w.width = 10448, w.length = 17628;
    // The chosen resolution fixes several bytes at once. 250 is not sent as such but becomes 150,
    // with quality 0 and table 0x90, whereas a chosen 150 gets quality 5 and table 0x80. The
    // long-path byte is set at 600 only.
    struct Row {
        uint16_t res;
        uint16_t sent;
        uint8_t quality;  // window byte 8 without JPEG keys
        uint8_t table;    // parameter byte 10
        uint8_t longPath; // parameter byte 13
    } rows[] = {
        {250, 150, 0, 0x90, 0}, {150, 150, 5, 0x80, 0}, {300, 300, 0, 0x90, 0}, {600, 600, 10, 0x80, 0x80}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.res);
        w.xRes = w.yRes = r.res;
        ASSERT_EQ(dev->SetWindow(&w, nullptr), QV_OK);
        ASSERT_EQ(link.window.size(), 48u);
        EXPECT_EQ(le16(link.window, 2), r.sent);
        EXPECT_EQ(le16(link.window, 4), r.sent);
        EXPECT_EQ(link.window[8], r.quality);
        EXPECT_EQ(link.params[10], r.table);
        EXPECT_EQ(link.params[13], r.longPath);
    }
    // Checked once, on the request left by the loop's last row at 600 dpi.
    EXPECT_EQ(link.window[0], 0x10);
    EXPECT_EQ(link.window[7], 0x81);
    EXPECT_EQ(le32(link.window, 10), 10448u);
    EXPECT_EQ(le32(link.window, 14), 17628u);
    EXPECT_EQ(link.params[1], 3);
    EXPECT_EQ(link.params[2], 1) << "automatic size";
    EXPECT_EQ(link.params[4], 0xD0) << "multi-feed detection on";
    EXPECT_EQ(link.params[6], 0xC1);
    EXPECT_EQ(link.params[31], 0x30);
    // The application's JPEG keys at 300 dpi.
    dev->ScanOptions().appInfo = {{"JepgQuality300", 7}};
    // The same 300 dpi gave quality 0 and table 0x90 in the loop. With the key present its value 7
    // goes straight into window byte 8 and the table byte changes to 0x80.
    w.xRes = w.yRes = 300;
    ASSERT_EQ(dev->SetWindow(&w, nullptr), QV_OK);
    EXPECT_EQ(link.window[8], 7);
    EXPECT_EQ(link.params[10], 0x80);
}

TEST_F(RavenWifi, APloverStartRefusedWhileTheCloudHoldsItIsOccupied) {
    make(50);
    link.product = "Quvindra Plover ";
    link.status[16] = 0x04; // occupied by the cloud service
    ASSERT_EQ(create(info), QV_OK);
    // The link reports a plain transfer error. The device turns it into "occupied" because the
    // status shows the cloud service; with that bit cleared below, the same error is returned
    // unchanged.
    link.startJobResult = QV_WIFI_SEND_RECEIVE;
    EXPECT_EQ(dev->DoBatch(true), QV_WIFI_ALREADY_OCCUPIED);
    EXPECT_FALSE(dev->BatchMode());
    link.status[16] = 0;
    make(50);
    link.product = "Quvindra Plover ";
    ASSERT_EQ(create(info), QV_OK);
    EXPECT_EQ(dev->DoBatch(true), QV_WIFI_SEND_RECEIVE);
}

TEST_F(RavenWifi, CounterResetSelectorsAndTheConnectionClosedEveryTime) {
    // The Plover has a selector for each counter, 2 for counter 1 and 1 for counter 0. The Falcon
    // and the Raven rows expect 3 for either.
    struct Row {
        uint8_t type;
        const char* product;
        uint8_t which, selector;
    } rows[] = {{50, "Quvindra Plover ", 1, 2},
                {50, "Quvindra Plover ", 0, 1},
                {17, "Quvindra Falcon ", 1, 3},
                {16, "Quvindra Raven  ", 0, 3}};
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.type));
        make(r.type);
        link.product = r.product;
        ASSERT_EQ(create(info), QV_OK);
        link.resets.clear();
        const int closes = link.closes;
        EXPECT_EQ(dev->DoClearCount(r.which), QV_OK);
        EXPECT_EQ(link.resets, std::vector<uint8_t>{r.selector});
        EXPECT_EQ(link.closes, closes + 1);
        dev->LockDeviceForCall();
        dev->ReleaseDevice(true);
    }
    // Not reserved: refused, and the connection is closed all the same.
    const int closes = link.closes;
    // The loop released its last device, so the call is refused before the null pointers matter.
    EXPECT_EQ(dev->DoGetCount(nullptr, nullptr, nullptr), uint32_t(QV_ERR_NOT_OPEN));
    EXPECT_EQ(link.closes, closes + 1);
}

TEST_F(RavenWifi, PloverCountersAddTheBigEndianTail) {
    make(50);
    link.product = "Quvindra Plover ";
    // The first three counters are in the machine's byte order, unlike the tail. The name hides
    // the fixture's host within this test.
    const uint32_t host[3] = {100, 20, 3};
    std::memcpy(link.counters, host, 12);
    const uint8_t tail[8] = {0, 0, 0, 7, 0, 0, 1, 0}; // third 7, first + 256
    std::memcpy(link.counters + 12, tail, 8);
    ASSERT_EQ(create(info), QV_OK);
    EXPECT_EQ(dev->DeviceInfoCapability(), 0x5A);
    EXPECT_TRUE(dev->PloverEEPROMFlag());
    uint32_t total = 0, roller = 0, pad = 0;
    ASSERT_EQ(dev->DoGetCount(&total, &roller, &pad), QV_OK);
    // 100 from the first counter plus 256 from the tail. The third counter is replaced and not
    // added to: 7 is expected, not 10.
    EXPECT_EQ(total, 356u);
    EXPECT_EQ(roller, 20u);
    EXPECT_EQ(pad, 7u);
}

TEST_F(RavenWifi, RobinPowerOffTimeCarriesItsFlagBit) {
    for (uint8_t type : {32, 16}) {
        make(type);
        link.product = type == 32 ? "Quvindra Robin  " : "Quvindra Raven  ";
        ASSERT_EQ(create(info), QV_OK);
        ASSERT_EQ(dev->DoSetDevicePowerOffTime(5, 1), QV_OK);
        // Five minutes become 0x85 for the Robin, which is 5 with the top bit set, and stay 0x05
        // for the Raven.
        EXPECT_EQ(link.power, (std::vector<uint8_t>{uint8_t(type == 32 ? 0x85 : 0x05), 0x01}));
        dev->LockDeviceForCall();
        dev->ReleaseDevice(true);
    }
}

TEST_F(RavenWifi, CondorVitalBitsChooseTheCompression) {
    make(19);
    link.product = "Quvindra Condor ";
    link.vital[125] = 0x02; // compression variant
    link.vital[126] = 0x80; // long paper
    ASSERT_EQ(create(info), QV_OK);
    QVPetrel_WINDOW_INFO w{};
    w.xRes = w.yRes = 200;
    ASSERT_EQ(dev->SetWindow(&w, nullptr), QV_OK);
    // Byte 7 is 0x82 here where the Raven's window has 0x81, and 200 dpi goes with quality 7.
    EXPECT_EQ(link.window[7], 0x82);
    EXPECT_EQ(link.window[8], 7);
    // The long-paper bit with the profile's value 49 makes the pre-read length the long one.
    dev->SetProps().paperSize = 1;
    dev->SetProps().yRes = 600;
    dev->ScanOptions().commonValue49 = 1;
    ASSERT_EQ(dev->DoSetPreReadMode(), QV_OK);
    EXPECT_EQ(le32(link.preRead, 8), 17828u);
}

TEST_F(RavenWifi, ProfileExchangeRetriesOnEightAndCapsTheReplyLength) {
    make(17);
    ASSERT_EQ(create(info), QV_OK);
    QByteArray reply;
    // Ten answers of 8 use up the attempts and the 8 itself is returned. With two of them, further
    // down, the third attempt succeeds, hence three recorded codes.
    link.profileResults.assign(10, 8);
    EXPECT_EQ(dev->ProfileConfiguration(0x1002, nullptr, 0, &reply), 8u);
    EXPECT_EQ(link.profileCodes.size(), 10u);
    EXPECT_EQ(dev->ProfileConfiguration(0x1002, nullptr, 0, nullptr), uint32_t(QV_ERR_GENERAL));
    link.profileCodes.clear();
    link.profileResults = {8, 8};
    link.profilePayload = {1, 2, 3};
    link.profileLength = 3;
    EXPECT_EQ(dev->ProfileConfiguration(0x1002, nullptr, 0, &reply), QV_OK);
    EXPECT_EQ(link.profileCodes.size(), 3u);
    EXPECT_EQ(reply, QByteArray("\x01\x02\x03", 3));
    // A length beyond the reply buffer is cut to it.
    link.profileLength = 0xFFFFFFFFu;
    ASSERT_EQ(dev->DoSetupProfileInfo(12, nullptr, 0, &reply), QV_OK);
    // The payload starts at byte 16 of the reply buffer, so the most that can be returned is the
    // buffer's size less 16, whatever length is announced.
    EXPECT_EQ(reply.size(), int(QVWifiScannerLink::kProfileReplySize - 16));
}

TEST_F(RavenWifi, HostIdQueryReadsTheRegisteredHostAndReleasesInEveryCase) {
    make(16);
    link.product = "Quvindra Raven  ";
    const uint64_t id = 0x0102030405060708ull;
    link.profilePayload.resize(8);
    // The reply holds the id in the machine's byte order, then the user name and a closing zero: 8
    // + 4 + 1 = 13 bytes.
    std::memcpy(link.profilePayload.data(), &id, 8);
    for (char c : std::string("Sato"))
        link.profilePayload.push_back(uint8_t(c));
    link.profilePayload.push_back(0);
    link.profileLength = uint32_t(link.profilePayload.size());
    QVariantMap result;
    // The query expects the device lock to be held and gives it back itself, which is why it can
    // be taken again before the second query.
    ASSERT_TRUE(dev->LockDeviceForCall());
    ASSERT_EQ(dev->DoGetHostIDInfo(&result, info, QString(), 30, nullptr), QV_OK);
    EXPECT_EQ(result.value("HostID").toULongLong(), id);
    EXPECT_EQ(result.value("UserName").toString(), "Sato");
    EXPECT_EQ(link.profileCodes, std::vector<uint32_t>{12});
    EXPECT_FALSE(dev->Created());
    EXPECT_EQ(link.releases, 1);
    // A failed exchange still releases the scanner and both locks.
    link.profileResults = {0x10002};
    ASSERT_TRUE(dev->LockDeviceForCall());
    result.clear();
    EXPECT_EQ(dev->DoGetHostIDInfo(&result, info, QString(), 30, nullptr), 0x10002u);
    EXPECT_TRUE(result.isEmpty());
    EXPECT_EQ(link.releases, 2);
    EXPECT_FALSE(dev->Created());
    EXPECT_EQ(dev->LockDevice(), QV_OK);
    dev->UnlockDevice();
    const int fd = ::open(QVDevCtlRavenWifi::WifiLockFilePath().c_str(), O_RDWR);
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ::close(fd);
}
