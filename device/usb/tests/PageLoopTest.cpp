/*
 * Runs whole scan batches against a simulated scanner and checks what reaches the host: pages,
 * errors, completions, events and files. A batch test opens the device, writes settings, loads
 * sheets and runs the loop, then compares the host's records with the sheets the fixture kept.
 * Failures are injected through sheets, pipe faults, the file hook or a device subclass. Host
 * records and the write counter outlive a batch, so tests with several batches clear what they
 * compare. A few tests call the JPEG height and temp file helpers directly.
 */
#include "PetrelFixture.h"

#include "qv/device/QVImageServices.h"
#include "qv/scannersim/JpegFixture.h"
#include "qv/testing/TestEnv.h"
#include "qv/usb/UsbErrors.h"

#include <cerrno>

using namespace qv;
using namespace qv::device;
using namespace qv::device::devtest;
using namespace qv::scannersim;

namespace {

// These are atomic because the test sets them while the hook runs on the scan loop's thread.
std::atomic<int> g_writes{0};
std::atomic<int> g_failAt{0};
std::atomic<int> g_errno{0};
// Fails exactly one write, the one whose number equals g_failAt. With g_failAt at 2 the calls
// return 0, the error, then 0 again. Counting starts at 1, so a g_failAt of 0 disables the fault.
int faultHook(const std::string&) {
    const int n = ++g_writes;
    return n == g_failAt.load() ? g_errno.load() : 0;
}

// A Petrel-line family fixture: scan settings written, sheets in the hopper, a batch started.
template <typename Device> struct BatchFixture : SimDeviceFixture<Device> {
    // Expected content, in feeding order: page i is compared with sheets[i]. Clear it together
    // with host.pages, or the indexes no longer match.
    std::vector<Sheet> sheets;

    void SetUp() override {
        this->host.working = qv::testing::makeTempDir("scan");
        // The counters are globals shared by all tests in the program, so each test starts them
        // afresh before installing the hook.
        g_writes = 0;
        g_failAt = 0;
        SetScanFileFaultHook(&faultHook);
    }
    void TearDown() override {
        // The release joins a loop that may still be running, so it comes before the hook is taken
        // away.
        if (this->dev && this->dev->DeviceOpened()) this->dev->ReleaseDevice();
        SetScanFileFaultHook(nullptr);
    }
    // Needs an open device. Face 1 scans the front, 2 the back and 3 both. A failed ASSERT in here
    // leaves only this helper, and the calling test carries on.
    void settings(uint8_t face, uint16_t dpi = 300, uint16_t paper = 4, uint8_t multiFeed = 0) {
        const QV_PROP list[] = {prop8(PROP_SCAN_FACE, face),      prop16(PROP_X_RES, dpi),
                                prop16(PROP_Y_RES, dpi),          prop16(PROP_PAPER_SIZE, paper),
                                prop8(PROP_MULTIFEED, multiFeed), prop8(PROP_COLOR_MODE, 1)};
        ASSERT_EQ(this->dev->WriteProps(list, 6), QV_OK);
    }
    void load(int n, bool duplex, int seed = 1) {
        for (int i = 0; i < n; ++i) {
            // Widths grow by 8 (64, 72, 80) and the seed by 1, so swapped or repeated pages do not
            // compare equal. A second call with the same seed starts again with the same images.
            Sheet s = makeSheet(64 + 8 * i, 48, seed + i, duplex);
            sheets.push_back(s);
            this->sim->addSheet(s);
        }
    }
    void expectPagesAreTheSheets(size_t count, bool duplex) {
        // This has to be an ASSERT, because the loop below indexes host.pages up to count. Sheets
        // beyond count are ignored, which lets tests of broken batches check just the pages before
        // the failure.
        ASSERT_EQ(this->host.pages.size(), count);
        for (size_t i = 0; i < count; ++i) {
            EXPECT_EQ(fileBytes(this->host.pages[i].frontUrl), sheets[i].front) << "page " << i;
            if (duplex)
                EXPECT_EQ(fileBytes(this->host.pages[i].backUrl), sheets[i].back) << "page " << i;
            else
                EXPECT_TRUE(this->host.pages[i].backUrl.empty());
            EXPECT_NE(this->host.pages[i].frontUrl.find("/ScanFiles/.stemp"), std::string::npos);
        }
    }
};

using PetrelBatch = BatchFixture<QVDevCtlPetrel>;

// A Petrel whose start of the second sheet fails, as a scanner that drops the command would.
class SecondStartFails : public QVDevCtlPetrel {
public:
    using QVDevCtlPetrel::QVDevCtlPetrel;
    // Counts over the life of the device object, not per batch. The second start returns the error
    // without calling the base class; the first, and any from the third on, go through.
    int starts = 0;
    uint32_t DoStartScan() override {
        return ++starts == 2 ? uint32_t(QV_ERR_SEND_COMMAND) : QVDevCtlPetrel::DoStartScan();
    }
};
using FailingStartBatch = BatchFixture<SecondStartFails>;

} // namespace

TEST_F(PetrelBatch, SimplexAndDuplexBatchesHandOnEveryPage) {
    for (bool duplex : {false, true}) {
        host.pages.clear();
        host.completes.clear();
        host.events.clear();
        sheets.clear();
        // The device is opened once and serves both passes, so the second pass also shows that a
        // finished batch leaves it ready for another.
        if (!dev) open();
        settings(duplex ? 3 : 1);
        load(3, duplex);
        runBatch();
        EXPECT_TRUE(host.errors.empty());
        // Exactly one completion is expected. Running out of paper after at least one page is a
        // normal end, not an error.
        EXPECT_EQ(host.completes, std::vector<bool>{true});
        expectPagesAreTheSheets(3, duplex);
        EXPECT_EQ(host.events.front(), EVT_STATUS_SCANNING);
        EXPECT_EQ(host.events.back(), EVT_PAPER_OVER);
        EXPECT_EQ(std::count(host.events.begin(), host.events.end(), EVT_LOAD_PAPER), 3);
        EXPECT_EQ(host.pages[0].multiFeed, -1) << "detection off";
        EXPECT_EQ(host.pages[0].resolution, 300u);
        EXPECT_EQ(driver->LockDevice(), QV_OK) << "the lock was released";
        // The check above took the lock itself. Without this unlock the next pass would find the
        // device busy.
        driver->UnlockDevice();
    }
}

TEST_F(PetrelBatch, OcrTimingLinesFrameTheBatchOnlyWhenAsked) {
    for (bool on : {false, true}) {
        host.ocrTimes = on;
        host.timingLines.clear();
        host.pages.clear();
        sheets.clear();
        if (!dev) open();
        settings(1);
        load(2, false);
        runBatch();
        // Two pages are required in both passes, so the empty log of the first pass comes from a
        // batch that really ran.
        ASSERT_EQ(host.pages.size(), 2u);
        if (!on) {
            EXPECT_TRUE(host.timingLines.empty());
            continue;
        }
        ASSERT_EQ(host.timingLines.size(), 3u);
        EXPECT_EQ(host.timingLines[0],
                  "------------------Quvindra Log For OCRProcess begin------------------\n");
        unsigned long long begin = 0, end = 0;
        // A result of 1 only proves that the number was read, since sscanf does not report a
        // mismatch in the text after it. The newline of the last line is therefore checked
        // separately.
        ASSERT_EQ(std::sscanf(host.timingLines[1].c_str(), "Scan is begin at %llu.\n", &begin), 1);
        ASSERT_EQ(std::sscanf(host.timingLines[2].c_str(), " Scan is end at %llu.\n", &end), 1);
        EXPECT_EQ(host.timingLines[2].back(), '\n');
        EXPECT_GE(end, begin);
    }
}

TEST_F(PetrelBatch, NoPageLoopStartsWithoutAScanHost) {
    plug();
    // The same scanner, opened by a device object that nobody listens to.
    auto orphan = std::make_unique<QVDevCtlPetrel>(nullptr, &clock);
    ASSERT_EQ(orphan->Initialize(driver.get()), QV_OK);
    ASSERT_EQ(orphan->CreateDevice(), QV_OK);
    const QV_PROP list[] = {prop8(PROP_SCAN_FACE, 1), prop16(PROP_X_RES, 300), prop16(PROP_Y_RES, 300),
                            prop16(PROP_PAPER_SIZE, 4), prop8(PROP_COLOR_MODE, 1)};
    ASSERT_EQ(orphan->WriteProps(list, 5), QV_OK);
    load(1, false);
    // Taken after the property writes, so that commands they may have sent do not count against
    // Start.
    const size_t commandsBefore = sim->cdbs().size();
    EXPECT_EQ(orphan->Start(), QV_ERR_BAD_ARGUMENT);
    EXPECT_FALSE(orphan->Scanning());
    EXPECT_EQ(sim->cdbs().size(), commandsBefore) << "no command reached the scanner";
    orphan->ReleaseDevice();
}

TEST_F(PetrelBatch, BackOnlyBatchScansAndReadsTheBackSide) {
    open();
    settings(2);
    load(2, true);
    runBatch();
    EXPECT_TRUE(host.errors.empty());
    EXPECT_EQ(host.completes, std::vector<bool>{true});
    ASSERT_EQ(host.pages.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        // The back image arrives in frontUrl: with one side scanned, the page's first file holds
        // that side and backUrl stays empty.
        EXPECT_EQ(fileBytes(host.pages[i].frontUrl), sheets[i].back) << "page " << i;
        EXPECT_TRUE(host.pages[i].backUrl.empty());
    }
    EXPECT_EQ(sim->lastDataOut(0x1B), std::vector<uint8_t>{0x80}) << "only the back window";
}

TEST_F(PetrelBatch, NoPaperOnTheFirstSheet) {
    open();
    settings(1);
    // Nothing was loaded. An empty hopper before the first page is an error without a completion,
    // while the same condition after some pages ends a batch normally.
    runBatch();
    EXPECT_EQ(host.errors, std::vector<uint32_t>{QV_ERR_NO_PAPER});
    EXPECT_TRUE(host.pages.empty());
    EXPECT_TRUE(host.completes.empty());
}

TEST_F(PetrelBatch, FeederFaultsInMidBatchKeepTheReadPages) {
    struct Case {
        SheetFault fault;
        uint32_t code;
    } cases[] = {{SheetFault::Jam, QV_ERR_PAPER_JAM},
                 {SheetFault::CoverOpen, QV_ERR_COVER_OPEN_LATER},
                 {SheetFault::MultiFeed, QV_ERR_DOUBLE_FEED}};
    uint32_t loc = 0x14100000;
    for (const auto& c : cases) {
        SimConfig cfg;
        // Each case gets its own location, 0x14200000 for the first, and a newly opened device, so
        // a fault from one case cannot carry over to the next.
        cfg.locationId = loc += 0x00100000;
        host.pages.clear();
        host.errors.clear();
        sheets.clear();
        if (dev && dev->DeviceOpened()) dev->ReleaseDevice();
        open(cfg);
        settings(1);
        for (int i = 0; i < 3; ++i) {
            Sheet s = makeSheet(64, 48, i, false);
            sheets.push_back(s);
            // The copy in sheets was made before the fault was set. Sheet 0 is read whole, sheet 1
            // breaks off after 100 bytes, and sheet 2 would show up as a further page if the loop
            // carried on.
            if (i == 1) { // the second sheet fails while it is read
                s.fault = c.fault;
                s.faultAfterBytes = 100;
            }
            sim->addSheet(s);
        }
        runBatch();
        EXPECT_EQ(host.errors, std::vector<uint32_t>{c.code}) << int(c.fault);
        // Only sheet 0 is handed on; the part of sheet 1 that was already read is dropped.
        expectPagesAreTheSheets(1, false);
        EXPECT_TRUE(host.completes.empty());
    }
}

TEST_F(PetrelBatch, CoverOpenOnTheFirstSheetIsNotTheLaterCode) {
    open();
    settings(1);
    Sheet s = makeSheet(64, 48, 3, false);
    // The same fault on a later sheet gives QV_ERR_COVER_OPEN_LATER, so the reported code depends
    // on the position in the batch.
    s.fault = SheetFault::CoverOpen;
    sim->addSheet(s);
    runBatch();
    EXPECT_EQ(host.errors, std::vector<uint32_t>{QV_ERR_COVER_OPEN});
}

TEST_F(PetrelBatch, CoverOpenedBetweenSheetsHandsOnThePageInHandFirst) {
    // The next sheet is loaded while a page is in hand; the cover opened before that load makes
    // it fail, and the page already read still reaches the session before the error.
    open();
    settings(1);
    load(4, false);
    std::vector<size_t> errorsSeenAtPage;
    // n counts handed pages from 1. When page 1 arrives, sheet 2 has already been fed, so opening
    // the cover here first hits the load of sheet 3. Page 2 is in hand by then and must be
    // delivered before the error, hence two pages and two zeros in errorsSeenAtPage.
    host.onPage = [&](size_t n) {
        errorsSeenAtPage.push_back(host.errors.size());
        if (n == 1) sim->setCoverOpen(true); // before sheet 3 is loaded
    };
    runBatch();
    EXPECT_EQ(host.errors, std::vector<uint32_t>{QV_ERR_COVER_OPEN_LATER});
    expectPagesAreTheSheets(2, false);
    EXPECT_EQ(errorsSeenAtPage, (std::vector<size_t>{0, 0})) << "pages before the report";
    EXPECT_TRUE(host.completes.empty());
    EXPECT_EQ(sim->sheetsFed(), 2u) << "the third sheet was never picked";
    EXPECT_EQ(driver->LockDevice(), QV_OK) << "the lock was released";
    driver->UnlockDevice();
}

TEST_F(FailingStartBatch, FailedStartOfTheNextSheetHandsOnThePageInHandFirst) {
    open();
    settings(1);
    load(3, false);
    std::vector<size_t> errorsSeenAtPage;
    // Records how many errors the host had when a page came. A 0 proves the order, which the final
    // lists alone cannot show.
    host.onPage = [&](size_t) { errorsSeenAtPage.push_back(host.errors.size()); };
    runBatch();
    EXPECT_EQ(host.errors, std::vector<uint32_t>{QV_ERR_SEND_COMMAND});
    expectPagesAreTheSheets(1, false);
    EXPECT_EQ(errorsSeenAtPage, std::vector<size_t>{0}) << "the page before the report";
    EXPECT_TRUE(host.completes.empty());
    // The count stays at 2, so the loop neither retries the failed start nor goes on to sheet 3.
    EXPECT_EQ(dev->starts, 2);
}

TEST_F(PetrelBatch, StopRequestDropsThePageInHandAndEndsNormally) {
    open();
    settings(1);
    load(4, false);
    host.onPage = [&](size_t n) {
        // The stop comes from inside the loop's own callback. Sheet 2 is already in hand at that
        // moment and is thrown away, so one page is delivered, the count of scanned papers is 1,
        // and the batch still reports a normal completion.
        if (n == 1) dev->StopScan();
    };
    runBatch();
    EXPECT_TRUE(host.errors.empty());
    EXPECT_EQ(host.completes, std::vector<bool>{true});
    EXPECT_EQ(host.pages.size(), 1u);
    EXPECT_EQ(host.scannedPaperCount.load(), 1);
}

TEST_F(PetrelBatch, PageFileFailuresEndTheBatchWithTheWritersCode) {
    struct Case {
        int err;
        uint32_t code;
    } cases[] = {
        {ENOSPC, QV_ERR_DISK_FULL}, {EACCES, QV_ERR_ACCESS_DENIED}, {ENAMETOOLONG, QV_ERR_PAGE_FILE}};
    uint32_t loc = 0x14100000;
    for (const auto& c : cases) {
        SimConfig cfg;
        cfg.locationId = loc += 0x00100000;
        if (dev && dev->DeviceOpened()) dev->ReleaseDevice();
        host.pages.clear();
        host.errors.clear();
        sheets.clear();
        open(cfg);
        settings(1);
        load(3, false);
        // The write count must restart for each case, or the second write of a later batch would
        // no longer be number 2. Page 1 is written, page 2 fails, and page 3 would be written if
        // the loop did not stop there.
        g_writes = 0;
        g_errno = c.err;
        g_failAt = 2; // the second page's file
        runBatch();
        EXPECT_EQ(host.errors, std::vector<uint32_t>{c.code}) << c.err;
        expectPagesAreTheSheets(1, false);
    }
}

TEST_F(PetrelBatch, RemovalInMidPageEndsOnceAndReleasesTheLock) {
    open();
    settings(1);
    load(3, false);
    sim->addFault({PipeSel::In, 40, CallFault::Removal, 0});
    runBatch();
    ASSERT_EQ(host.errors.size(), 1u);
    // The failed step of the exchange (here the status of a read), not a scanner condition.
    EXPECT_EQ(host.errors[0], QV_ERR_READ_STATUS) << std::hex << host.errors[0];
    EXPECT_EQ(driver->LastError(), usb::kUsbErrNoDevice);
    EXPECT_TRUE(host.completes.empty());
    // The lock can be taken even though the scanner is gone, so a removal must not leave it held
    // by the ended loop.
    EXPECT_EQ(driver->LockDevice(), QV_OK);
    driver->UnlockDevice();
    bus.deliverPending();
    // Releasing a device that has already been removed still succeeds.
    EXPECT_EQ(dev->ReleaseDevice(), QV_OK);
}

TEST_F(PetrelBatch, LampWarmUpIsWaitedForAndRemovalDuringItEnds) {
    open();
    settings(1);
    load(1, false);
    // A short warm-up is waited out without an error, and the page arrives as usual.
    sim->setLampWarmupPolls(5);
    runBatch();
    EXPECT_TRUE(host.errors.empty());
    EXPECT_EQ(host.pages.size(), 1u);

    // A lamp that never gets ready ends the batch at its deadline, not in an endless retry.
    host.completes.clear();
    sim->setLampWarmupPolls(1000000);
    load(1, false);
    // Elapsed time is read from the fixture's clock, not the wall clock. The wait has to last 120
    // seconds on it and may overrun by less than ten.
    const uint64_t before = clock.nowMillis();
    runBatch();
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_NE(host.errors[0], QV_OK);
    EXPECT_GE(clock.nowMillis() - before, 120000u) << "the retry pauses between tries";
    EXPECT_LT(clock.nowMillis() - before, 130000u);
    // The page list was not cleared, so this 1 is the page of the first batch and the timed-out
    // batch added none.
    EXPECT_EQ(host.pages.size(), 1u);
    EXPECT_TRUE(host.completes.empty());
    EXPECT_EQ(driver->LockDevice(), QV_OK) << "the lock was released";
    driver->UnlockDevice();

    // The long warm-up is still in force and no sheet is added, so the removal strikes while the
    // loop is waiting for the lamp. It must end that wait at once with the code of the failed
    // send.
    host.errors.clear();
    sim->addFault({PipeSel::Out, 60, CallFault::Removal, 0});
    runBatch();
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0], QV_ERR_SEND_COMMAND);
    EXPECT_EQ(host.pages.size(), 1u);
    EXPECT_EQ(driver->LockDevice(), QV_OK) << "the lock was released";
    driver->UnlockDevice();
}

TEST_F(PetrelBatch, ReleaseDuringABatchStopsAndJoinsTheLoop) {
    open();
    settings(1);
    load(20, false);
    std::atomic<bool> second{false};
    host.onPage = [&](size_t n) {
        // Page 2 parks the loop's thread in this callback. Release has to close the driver before
        // it joins: if it joined first, it would wait for the loop while the loop waited for the
        // close, and neither would finish.
        if (n != 2) return;
        second = true;
        // Hold the loop here until the release has closed the driver.
        while (driver->IsValid())
            std::this_thread::yield();
    };
    // Start is called directly because this thread must stay free to release the device while the
    // batch runs.
    ASSERT_EQ(dev->Start(), QV_OK);
    while (!second)
        std::this_thread::yield();
    EXPECT_EQ(dev->ReleaseDevice(), QV_OK); // closes, then joins the loop
    EXPECT_FALSE(dev->Scanning()) << "the loop has ended";
    // Twenty sheets were loaded, so the batch could not have run out of paper by itself; it ended
    // after page 2 because of the release.
    EXPECT_EQ(host.pages.size(), 2u);
    EXPECT_EQ(host.errors.size(), 1u) << "the session hears of the end once";
    EXPECT_TRUE(host.completes.empty());
}

TEST_F(PetrelBatch, ReleaseWhileTheLoopWaitsForTheDeviceLockStillJoins) {
    open();
    settings(1);
    load(2, false);
    ASSERT_EQ(driver->LockDevice(), QV_OK); // held elsewhere for good
    ASSERT_EQ(dev->Start(), QV_OK);
    // Waits until 30000 microseconds of sleep are recorded. Releasing earlier could close the
    // driver before the loop had reached the lock, and the case would not be tested.
    while (clock.sleptMicros() < 30000) // the loop is retrying the lock
        std::this_thread::yield();
    EXPECT_EQ(dev->ReleaseDevice(), QV_OK); // closes, then joins the waiting loop
    EXPECT_FALSE(dev->Scanning());
    EXPECT_EQ(host.errors, std::vector<uint32_t>{QV_ERR_NO_LOCK}) << "the session hears of it once";
    EXPECT_TRUE(host.pages.empty());
    // The test's own lock was held through the whole release, so the loop ended because the driver
    // closed and not because the lock came free.
    driver->UnlockDevice();
}

TEST(JpegHeight, RewritesTheFrameHeaderWithinBounds) {
    auto jpeg = makeJpeg(32, 24, 1);
    ASSERT_EQ(ChangeJPEGHeight(jpeg.data(), uint32_t(jpeg.size()), 700), QV_OK);
    JpegFacts f;
    ASSERT_TRUE(ReadJpegFacts(jpeg.data(), jpeg.size(), &f));
    EXPECT_EQ(f.height, 700);
    EXPECT_EQ(f.width, 32);
    // Cut to 16 bits, 70000 would become 4464, a believable height, so the value must be refused
    // instead of truncated.
    EXPECT_NE(ChangeJPEGHeight(jpeg.data(), uint32_t(jpeg.size()), 70000), QV_OK) << "does not fit 16 bits";
    EXPECT_NE(ChangeJPEGHeight(jpeg.data(), uint32_t(jpeg.size()), 0), QV_OK);
    // Cut before the frame header: the walk stops at the end of the data.
    for (uint32_t cut : {4u, 20u, 100u})
        EXPECT_NE(ChangeJPEGHeight(jpeg.data(), cut, 500), QV_OK) << cut;
    // The segment length claims 65535 bytes, but the data ends right after it. The walk must not
    // follow that length out of the buffer.
    std::vector<uint8_t> junk = {0xFF, 0xD8, 0xFF, 0xE0, 0xFF, 0xFF};
    EXPECT_NE(ChangeJPEGHeight(junk.data(), uint32_t(junk.size()), 10), QV_OK);
}

TEST(ScanFiles, NamesAreUniqueAndInScanFiles) {
    const std::string dir = qv::testing::makeTempDir("files");
    const uint8_t data[3] = {1, 2, 3};
    std::string a, b, p;
    ASSERT_EQ(WriteScanTempFile(data, 3, &a, dir, ".stemp", 2), QV_OK);
    ASSERT_EQ(WriteScanTempFile(data, 3, &b, dir, ".stemp", 2), QV_OK);
    // The last argument selects the file type: 1 gives a name ending in .pdf, 2 one ending in
    // .jpg.
    ASSERT_EQ(WriteScanTempFile(data, 3, &p, dir, "x", 1), QV_OK);
    EXPECT_NE(a, b);
    // The 17 characters after the directory are "/ScanFiles/" with 11 and ".stemp" with 6.
    EXPECT_EQ(a.substr(0, dir.size() + 17), dir + "/ScanFiles/.stemp");
    // The counter follows the second's stamp: the second file counts on only when both fall in one second.
    EXPECT_EQ(a.substr(a.size() - 7), "000.jpg");
    // The last 7 characters are a three-digit counter and ".jpg". If everything before them is
    // equal, both names carry the same stamp and the counter must have moved on to 001.
    const bool oneSecond = a.substr(0, a.size() - 7) == b.substr(0, b.size() - 7);
    EXPECT_EQ(b.substr(b.size() - 7), oneSecond ? "001.jpg" : "000.jpg");
    EXPECT_EQ(p.substr(p.size() - 4), ".pdf");
    EXPECT_EQ(fileBytes(a), std::vector<uint8_t>(data, data + 3));
    EXPECT_EQ(WriteScanTempFile(nullptr, 3, &a, dir, ".stemp", 2), QV_ERR_BAD_ARGUMENT);
}

TEST_F(PetrelBatch, EveryImageWaitHasAnEnd) {
    struct Case {
        SheetFault fault;
        uint32_t code;
    } cases[] = {{SheetFault::Busy, QV_ERR_PAPER_JAM}, {SheetFault::StrangeSense, QV_ERR_UNKNOWN_SENSE}};
    uint32_t loc = 0x14100000;
    for (const auto& c : cases) {
        SimConfig cfg;
        cfg.locationId = loc += 0x00100000;
        if (dev && dev->DeviceOpened()) dev->ReleaseDevice();
        host.errors.clear();
        open(cfg);
        settings(1);
        Sheet s = makeSheet(64, 48, 1, false);
        s.fault = c.fault;
        if (c.fault == SheetFault::Busy) {
            // About a billion polls outlast any wait, so the batch can end only through the loop's
            // own limit. A scanner that stays busy during the image read is reported as a paper
            // jam.
            s.busyPolls = 1 << 30; // busy for ever
            sim->setBusyAnswerCost(20000);
        }
        sim->addSheet(s);
        runBatchMovingTheClock();
        EXPECT_EQ(host.errors, std::vector<uint32_t>{c.code}) << int(c.fault);
        EXPECT_TRUE(host.pages.empty());
    }
}

TEST_F(PetrelBatch, ScannerThatStaysBusyEndsThePreparationAtItsDeadline) {
    open();
    settings(1);
    load(1, false);
    // Here the scanner itself is busy before any sheet is fed, unlike a sheet that stays busy
    // while its image is read. The preparation gives up with QV_ERR_STATUS_NOT_GOOD after 120 to
    // 130 seconds on the fixture's clock.
    sim->setUnitBusyPolls(1 << 30);
    sim->setBusyAnswerCost(20000);
    const uint64_t before = clock.nowMillis();
    runBatch();
    EXPECT_EQ(host.errors, std::vector<uint32_t>{QV_ERR_STATUS_NOT_GOOD});
    EXPECT_GE(clock.nowMillis() - before, 120000u);
    EXPECT_LT(clock.nowMillis() - before, 130000u);
    EXPECT_TRUE(host.pages.empty());
    EXPECT_EQ(sim->sheetsFed(), 0u);
    EXPECT_EQ(driver->LockDevice(), QV_OK) << "the lock was released";
    driver->UnlockDevice();
}

namespace {
class ExclusivePetrel : public QVDevCtlPetrel {
public:
    using QVDevCtlPetrel::QVDevCtlPetrel;
    // Swaps only the loop that the scan thread runs; opening, settings and Start stay those of the
    // base class.
    uint32_t CreateMainScanThread() override { return StartScanThread(&QVDevCtl::ScanPapers_Exclusive); }
};
using ExclusiveBatch = BatchFixture<ExclusivePetrel>;
} // namespace

TEST_F(ExclusiveBatch, PlainLoopHandsOnBuffersWithoutFiles) {
    open();
    settings(1);
    load(3, false);
    std::vector<uint32_t> lengths;
    runBatch();
    EXPECT_TRUE(host.errors.empty());
    EXPECT_EQ(host.completes, std::vector<bool>{true});
    ASSERT_EQ(host.pages.size(), 3u);
    for (const auto& p : host.pages)
        EXPECT_TRUE(p.frontUrl.empty());
    // This loop announces the scan and nothing more: no event for a loaded sheet and none for the
    // end of the paper.
    EXPECT_EQ(host.events, std::vector<uint32_t>{EVT_STATUS_SCANNING});
}

TEST_F(PetrelBatch, HarrierSessionBeginsAndEndsThroughTheScanner) {
    struct Recorder : QVDevCtlPetrel {
        using QVDevCtlPetrel::QVDevCtlPetrel;
        std::vector<std::pair<uint32_t, AppRequest>> calls;
        // Keeps a copy of each request instead of passing it on, so the test can look at the
        // contents after the call has returned.
        uint32_t PostExecAppProcess(uint32_t f, const AppRequest& r) override {
            calls.emplace_back(f, r);
            return QV_OK;
        }
    } rec(&host, &clock);
    // The plain host supplies no profile id, and without one the session cannot begin.
    EXPECT_EQ(rec.DoScanBeginForUSB(), QV_ERR_GENERAL) << "no profile id";
    struct Host : devtest::FakeHost {
        // Only key 24 has a value. Reading any other key gives nothing, so a "P-7" in the request
        // must have come from this one.
        std::optional<std::string> profileCommonKeyText(int key) override {
            return key == 24 ? std::optional<std::string>("P-7") : std::nullopt;
        }
        bool manualCombineSelected() override { return true; }
    } h2;
    Recorder rec2(&h2, &clock);
    EXPECT_EQ(rec2.DoScanBeginForUSB(), QV_OK);
    ASSERT_EQ(rec2.calls.size(), 1u);
    EXPECT_EQ(rec2.calls[0].first, 33u);
    EXPECT_EQ(std::get<std::string>(rec2.calls[0].second.at("prof_id")), "P-7");
    EXPECT_TRUE(std::get<bool>(rec2.calls[0].second.at("manual_combine")));
    plug();
    ASSERT_EQ(rec2.Initialize(driver.get()), QV_OK);
    ASSERT_EQ(driver->LockDevice(), QV_OK); // held elsewhere: the session still ends
    // Ending the session does not depend on getting the lock: request 32 is still posted, with no
    // fields, and the call succeeds.
    EXPECT_EQ(rec2.DeleteSessionForUSB(), QV_OK);
    EXPECT_EQ(rec2.calls.back().first, 32u);
    EXPECT_TRUE(rec2.calls.back().second.empty());
    // The busy answer shows that the lock taken above is still held. Had ending the session
    // unlocked the device without owning the lock, this call would have succeeded.
    EXPECT_EQ(driver->LockDevice(), QV_ERR_LOCK_BUSY) << "a lock it did not take is not released";
    driver->UnlockDevice();
}
