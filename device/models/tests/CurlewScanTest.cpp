#include "CurlewFixture.h"

#include "qv/device/DevLog.h"

#include "qv/scannersim/JpegFixture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>

using namespace qv;
using namespace qv::device;
using namespace qv::device::devtest;
using namespace qv::scannersim;

namespace {

std::vector<uint8_t> pattern(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = uint8_t(seed + i * 7);
    return v;
}

Sheet rawSheet(size_t front, size_t back, SheetFault fault = SheetFault::None) {
    Sheet s;
    s.front = pattern(front, 1);
    s.back = pattern(back, 2);
    s.fault = fault;
    s.lines = 1000;
    return s;
}

// One page read of a Curlew-family scanner: the sheet is fed and started, then read.
struct CurlewRead : Curlew {
    uint8_t* front = nullptr;
    uint8_t* back = nullptr;
    uint32_t frontLength = 0, backLength = 0;
    void TearDown() override {
        std::free(front);
        std::free(back);
        Curlew::TearDown();
    }
    void feed(uint8_t face, Sheet sheet) {
        ASSERT_EQ(settings(face, 300, 1), QV_OK);
        sim->addSheet(std::move(sheet));
        bool first = true, end = false;
        ASSERT_EQ(dev->DoLoadPaperEx(&first, &end, nullptr, 0, nullptr), QV_OK);
        ASSERT_EQ(dev->DoStartScan(), QV_OK);
    }
    uint32_t read() {
        std::free(front);
        std::free(back);
        front = back = nullptr;
        frontLength = backLength = 0;
        return dev->DoGetImageData(&front, &frontLength, &back, &backLength);
    }
    bool sideIs(const uint8_t* data, uint32_t length, const std::vector<uint8_t>& expect) {
        return length == expect.size() && (length == 0 || std::memcmp(data, expect.data(), length) == 0);
    }
};

} // namespace

TEST_F(CurlewRead, SidesArriveWholeWhateverTheirLengthAgainstTheChunk) {
    // Lengths on a chunk boundary end with an empty short read whose residue is the whole chunk.
    struct Row {
        uint16_t pid;
        const char* name;
        uint8_t face;
        size_t front, back;
    } rows[] = {{968, "Quvindra Robin  ", 1, 1000, 0},        {968, "Quvindra Robin  ", 1, 65536, 0},
                {968, "Quvindra Robin  ", 2, 0, 70000},       {4907, "Quvindra Raven  ", 3, 150000, 90000},
                {4907, "Quvindra Raven  ", 3, 131072, 65536}, {968, "Quvindra Robin  ", 3, 10, 200000}};
    for (const Row& r : rows) {
        openAs(curlewConfig(r.pid, r.name));
        feed(r.face, rawSheet(r.front, r.back));
        ASSERT_EQ(read(), QV_OK) << r.pid << " " << r.front;
        if (r.face == 2) {
            // A back-only scan reads its one side as the front buffer.
            EXPECT_TRUE(sideIs(front, frontLength, pattern(r.back, 2)));
        } else {
            EXPECT_TRUE(sideIs(front, frontLength, pattern(r.front, 1))) << frontLength;
        }
        if (r.face == 3) {
            EXPECT_TRUE(sideIs(back, backLength, pattern(r.back, 2))) << backLength;
        } else {
            EXPECT_EQ(back, nullptr);
        }
        dev->ReleaseDevice();
    }
}

TEST_F(CurlewRead, FailedReadsLeaveNoBuffers) {
    struct Row {
        uint8_t face;
        SheetFault fault;
        size_t cap;
        uint32_t expect;
    } rows[] = {
        {1, SheetFault::NoEndOfMedium, 0, QV_ERR_STATUS_NOT_GOOD}, // short read without end of medium
        {3, SheetFault::Jam, 0, QV_ERR_PAPER_JAM},
        {3, SheetFault::CoverOpen, 0, QV_ERR_COVER_OPEN},
        {1, SheetFault::None, 100000, QV_ERR_PAPER_JAM}, // a side longer than the cap
    };
    for (const Row& r : rows) {
        openAs(ravenConfig());
        if (r.cap) dev->SetImageSideCap(r.cap);
        Sheet s = rawSheet(300000, 300000, r.fault);
        s.faultAfterBytes = 70000;
        feed(r.face, std::move(s));
        EXPECT_EQ(read(), r.expect) << int(r.fault);
        EXPECT_EQ(front, nullptr);
        EXPECT_EQ(back, nullptr);
        EXPECT_EQ(frontLength + backLength, 0u);
        dev->ReleaseDevice();
    }
}

TEST_F(CurlewRead, ReadinessGivesUpAfter875PollsAndTwentyFiveSeconds) {
    // Both limits must be passed: many quick polls, or few slow ones, still wait.
    struct Row {
        int busyPolls;
        uint64_t costMicros; // time the scanner takes to answer busy (the Robin sleeps 20 ms between)
        uint8_t errorNumber;
        uint32_t expect;
    } rows[] = {{1200, 0, 0, QV_OK},                     // 1200 polls in 24 s
                {870, 80000, 0, QV_OK},                  // 87 s but fewer than 875 polls
                {100000, 0, 0, QV_ERR_PAPER_JAM},        // busy for ever
                {100000, 0, 80, QV_ERR_PAGE_TOO_SHORT}}; // the Robin found no paper edge
    for (const Row& r : rows) {
        openAs(robinConfig());
        sim->setBusyAnswerCost(r.costMicros);
        sim->setHardwareStatusByte(7, r.errorNumber);
        Sheet s = rawSheet(5000, 0);
        s.busyPolls = r.busyPolls;
        feed(1, std::move(s));
        const uint64_t start = clock.nowMillis();
        EXPECT_EQ(read(), r.expect) << r.busyPolls;
        if (r.expect != QV_OK) {
            EXPECT_GE(clock.nowMillis() - start, 25000u);
            EXPECT_EQ(front, nullptr);
        }
        dev->ReleaseDevice();
    }
}

TEST_F(CurlewRead, LoadReportsTheFeederAndMultiFeedAndWaitsOnlyOnNewerModels) {
    openAs(robinConfig());
    ASSERT_EQ(settings(1, 300, 1), QV_OK);
    bool first = true, end = false;
    EXPECT_EQ(dev->DoLoadPaperEx(&first, &end, nullptr, 0, nullptr), uint32_t(QV_ERR_NO_PAPER));
    EXPECT_TRUE(first);

    sim->addSheet(rawSheet(100, 0));
    ASSERT_EQ(dev->DoLoadPaperEx(&first, &end, nullptr, 0, nullptr), QV_OK);
    EXPECT_FALSE(first);
    EXPECT_TRUE(dev->PaperLoaded());
    EXPECT_EQ(countOpcode(0xF1), 0u) << "the Robin does not wait for the previous sheet";
    EXPECT_EQ(dev->DoLoadPaperEx(&first, &end, nullptr, 0, nullptr), QV_OK);
    EXPECT_TRUE(end) << "an empty feeder after a sheet is the paper end";

    openAs(ravenConfig());
    const QV_PROP mf[] = {prop8(PROP_MULTIFEED, 2)};
    ASSERT_EQ(dev->WriteProps(mf, 1), QV_OK);
    sim->addSheet(rawSheet(100, 0));
    sim->addSheet(rawSheet(100, 0));
    first = true, end = false;
    ASSERT_EQ(dev->DoLoadPaperEx(&first, &end, nullptr, 0, nullptr), QV_OK);
    sim->setHardwareStatusByte(6, 0x01); // multi-feed bit
    sim->setHardwareStatusByte(7, 85);
    const size_t fed = sim->sheetsFed();
    EXPECT_EQ(dev->DoLoadPaperEx(&first, &end, nullptr, 0, nullptr), uint32_t(QV_ERR_MULTIFEED_AT_LOAD));
    EXPECT_EQ(sim->sheetsFed(), fed + 1) << "the sheet is fed all the same";
    EXPECT_GE(countOpcode(0xF1), 1u) << "the Raven waits for the previous sheet";
}

TEST_F(CurlewRead, RobinAdjustmentReadsTheMeasuredLengthOnlyForMeasuredSizes) {
    openAs(robinConfig());
    struct Row {
        uint16_t paper;
        uint8_t infoOrLength; // 0x80 image-data information, 0x81 paper length
    } rows[] = {{PAPER_AUTO, 0x80}, {PAPER_BUSINESS_CARD, 0x80}, {1, 0x81}};
    for (const Row& r : rows) {
        feed(1, rawSheet(100, 0));
        ASSERT_EQ(settings(1, 300, r.paper), QV_OK);
        QV_IMAGEDATA_INFO info{};
        ASSERT_EQ(dev->DoAdjustmentAfterPageScan(true, &info), QV_OK);
        EXPECT_EQ(lastCdb(0x28)[2], r.infoOrLength) << r.paper;
        ASSERT_EQ(dev->DoAdjustmentAfterPageScan(false, &info), QV_OK);
        EXPECT_EQ(lastCdb(0x28)[2], r.infoOrLength) << "later pages keep the first page's choice";
        ASSERT_EQ(read(), QV_OK);
    }
}

namespace {

// Carrier-sheet judgement of each page in turn, with a hook run at each judgement.
struct ScriptedImages : FakeImages {
    std::vector<uint32_t> halves;
    size_t next = 0;
    std::function<void(size_t)> onJudge;
    bool IsCarrierSheet(const QVIMG& img, uint32_t a, uint32_t b, const QV_A3_PAGE_SIZE_PROPERTY& a3,
                        uint32_t* half, uint32_t* type) override {
        const bool r = FakeImages::IsCarrierSheet(img, a, b, a3, half, type);
        if (next < halves.size()) *half = halves[next];
        if (onJudge) onJudge(next);
        ++next;
        return r;
    }
};

// A Robin with automatic paper size: its batches run the multi-scan loop.
struct RobinMultiScan : Curlew {
    ScriptedImages images;
    void SetUp() override {
        Curlew::SetUp();
        openAs(robinConfig());
        ASSERT_EQ(settings(1, 300, PAPER_AUTO), QV_OK);
        ASSERT_TRUE(dev->isMultiScan());
        host.images = &images;
        host.continuousScan = 1;
    }
    void load(int n, int height) {
        for (int i = 0; i < n; ++i)
            sim->addSheet(makeSheet(64, height, 1 + i, false));
    }
};

} // namespace

TEST_F(RobinMultiScan, NextSheetIsLoadedBeforeThePageInHandGoesOn) {
    load(3, 48);
    std::vector<size_t> fedAtPage;
    host.onPage = [&](size_t) { fedAtPage.push_back(sim->sheetsFed()); };
    runBatch();
    EXPECT_TRUE(host.errors.empty());
    ASSERT_EQ(host.completes.size(), 1u);
    ASSERT_EQ(host.pages.size(), 3u);
    EXPECT_EQ(fedAtPage, (std::vector<size_t>{2, 3, 3}));
    EXPECT_EQ(dev->ScannedPaperCount(), 3u);
}

TEST_F(RobinMultiScan, LoadFailureAfterAPageHandsItOnWithTheErrorThenEndsTheBatch) {
    load(2, 1800);
    images.carrier = false;
    images.onJudge = [&](size_t n) {
        if (n == 0) sim->setCoverOpen(true); // the next sheet will not feed
    };
    runBatch();
    ASSERT_EQ(host.pages.size(), 1u);
    EXPECT_EQ(host.pages[0].deviceError, uint32_t(QV_ERR_COVER_OPEN));
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0], uint32_t(QV_ERR_COVER_OPEN_LATER)) << "cover open after the first sheet";
}

TEST_F(RobinMultiScan, CarrierSheetHalvesArePairedAcrossPages) {
    struct Row {
        std::vector<uint32_t> halves;
        size_t pages;
        uint32_t error; // 0: a normal end
        uint8_t flag;   // the pairing flag afterwards
    } rows[] = {{{1, 2}, 2, 0, 3},
                {{2, 1}, 2, 0, 3},
                {{1, 1}, 1, 87, 0}}; // the broken pair last: its error end drops the half
    for (const Row& r : rows) {
        host.pages.clear(), host.errors.clear(), host.completes.clear();
        host.a3Flag = 0;
        images.halves = r.halves;
        images.next = 0;
        images.carrier = true;
        images.csType = 1;
        load(2, 1800);
        runBatch();
        EXPECT_EQ(host.pages.size(), r.pages) << r.halves[0] << r.halves[1];
        if (r.error) {
            ASSERT_EQ(host.errors.size(), 1u);
            EXPECT_EQ(host.errors[0], r.error);
        } else {
            EXPECT_TRUE(host.errors.empty());
        }
        EXPECT_EQ(host.a3Flag, r.flag);
    }
}

namespace {

// The messages of the device log while it lives.
struct LogCapture {
    std::mutex m;
    std::vector<std::string> lines;
    LogCapture() {
        SetConsoleLogSink([this](const DevLogLine& l) {
            std::lock_guard<std::mutex> g(m);
            lines.push_back(l.message);
        });
    }
    ~LogCapture() { SetConsoleLogSink(nullptr); }
    bool has(const std::string& text) {
        std::lock_guard<std::mutex> g(m);
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }
};

constexpr uint32_t kUpdatePositions[9] = {2, 3, 4, 5, 7, 83, 84, 85, 221};

} // namespace

TEST_F(Curlew, EepromUpdateWritesTheTableRowOfItsKeyOrTheDefaultsOnce) {
    struct Row {
        const char* table;
        bool writesLost;
        std::vector<uint8_t> expect;
        const char* log;
    } rows[] = {
        {";comment\nQRSTT00042,1,2,3,4,5,6,7,8,9\n", false, {1, 2, 3, 4, 5, 6, 7, 8, 9}, "Update completed"},
        {"QRSTT00043,1,2,3,4,5,6,7,8,9\n",
         false,
         {0x86, 0x04, 0x09, 0x08, 0x88, 0x0C, 0x08, 0x1F, 0x19},
         "Update completed"},
        {"", true, {0, 0, 0, 0, 0, 0, 0, 0, 0}, "EEPROM check operation failed"},
    };
    for (const Row& r : rows) {
        openAs(ravenConfig());
        std::vector<uint8_t>& e = sim->eeprom();
        e[92] = 'Q', e[93] = 'R', e[94] = 'S', e[120] = 'T';
        sim->setSerialNumber(2500042); // T00042
        sim->setEepromWritesLost(r.writesLost);
        dev->SetCSVTable(r.table);
        LogCapture log;
        dev->DoEEPRomUpdate();
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(sim->eeprom()[kUpdatePositions[i]], r.expect[i])
                << r.table << " byte " << kUpdatePositions[i];
        EXPECT_TRUE(log.has(r.log)) << r.table;
        dev->ReleaseDevice();
    }
    // Bytes 85 and 221 already set: nothing is written.
    openAs(ravenConfig());
    sim->eeprom()[85] = 1, sim->eeprom()[221] = 1;
    const size_t before = sim->diagnosticKeywords().size();
    dev->DoEEPRomUpdate();
    const auto keywords = sim->diagnosticKeywords();
    EXPECT_EQ(std::count(keywords.begin() + long(before), keywords.end(), "DEBUG,E2T,WRT  W"), 0);
}

TEST_F(Curlew, NoDeviceRobinHoldsItsFirstA3HalfAndEndsTheWalk) {
    const std::string raw = qv::testing::makeTempDir("raw");
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
        const auto jpeg = makeJpeg(40, 32, 1);
        std::ofstream(raw + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
    }
    host.noDevice = true;
    QVTestModeSettings settingsOfTest;
    settingsOfTest.rawFolderPath = raw;
    host.testMode = settingsOfTest;
    FakeImages images;
    images.halfCode = 1;
    images.csType = 1;
    host.images = &images;
    host.csProcessMode = 1;
    host.a3PageSize.procType = 2;
    host.a3PageSize.outputImageSize = 100;
    host.a3PageSize.A3custPageSize.A3custPageSize3 = {297.5, 420.25};
    plugAs(robinConfig());
    ASSERT_EQ(dev->CreateDevice(), QV_OK);
    ASSERT_EQ(settings(1, 300, PAPER_LONG), QV_OK);
    ASSERT_EQ(dev->Start(), QV_OK);
    ASSERT_EQ(host.pages.size(), 1u) << "the walk stops at the first half";
    // The scan controller's A3 page-size record reaches both framework calls as it was.
    for (const QV_A3_PAGE_SIZE_PROPERTY* seen : {&images.readA3, &images.testA3}) {
        EXPECT_EQ(seen->procType, 2);
        EXPECT_EQ(seen->outputImageSize, 100);
        EXPECT_EQ(seen->A3custPageSize.A3custPageSize3.dHorizontal, 297.5);
        EXPECT_EQ(seen->A3custPageSize.A3custPageSize3.dVertical, 420.25);
    }
    EXPECT_EQ(host.pages[0].a3Info.a3Half, 1);
    EXPECT_EQ(host.a3Flag, uint8_t(A3PairFlag::FirstHalfSeen));
    EXPECT_TRUE(host.errors.empty());

    // With the half's partner never coming, the next walk pairs the first sheet with that half.
    dev->DeleteLastScannedA3SheetImageForRobin();
    host.a3Flag = uint8_t(A3PairFlag::FirstHalfSeen);
    host.pages.clear();
    dev->Start();
    EXPECT_EQ(host.errors, std::vector<uint32_t>{87u}) << "a second first half cannot be the partner";
}

TEST_F(CurlewRead, HostileRepliesNeverHangCrashOrLeaveBuffers) {
    // Whatever the scanner answers, every call returns, and a failed read holds no image.
    for (uint64_t seed = 1; seed <= 24; ++seed) {
        openAs(seed % 2 ? ravenConfig() : robinConfig());
        ASSERT_EQ(settings(seed % 3 == 0 ? 1 : 3, 300, 1), QV_OK);
        for (int i = 0; i < 3; ++i)
            sim->addSheet(rawSheet(150000, 90000));
        sim->setHostileReplies(seed, 3);
        for (int round = 0; round < 3; ++round) {
            bool first = round == 0, end = false;
            dev->DoLoadPaperEx(&first, &end, nullptr, 0, nullptr);
            dev->DoStartScan();
            if (read() != QV_OK) {
                EXPECT_EQ(front, nullptr) << seed;
                EXPECT_EQ(back, nullptr) << seed;
            }
            QV_IMAGEDATA_INFO info{};
            dev->DoAdjustmentAfterPageScan(round == 0, &info);
            dev->DoEndPaperCheck(false);
            bool pressed = false;
            dev->DoButtonDectect(&pressed);
            uint32_t battery = 0, power = 0;
            dev->GetBatteryInfo(&battery, &power);
            dev->DoBatch(round % 2 == 0);
        }
        sim->setHostileReplies(0, 0);
        dev->ReleaseDevice();
    }
}

TEST_F(RobinMultiScan, HostileRepliesEndEachBatchWithOneReport) {
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        host.errors.clear(), host.completes.clear(), host.pages.clear();
        load(3, 48);
        sim->setHostileReplies(seed, 4);
        runBatch();
        sim->setHostileReplies(0, 0);
        EXPECT_EQ(host.errors.size() + host.completes.size(), 1u) << seed;
        EXPECT_FALSE(dev->Scanning());
        if (!dev->DeviceOpened() && dev->CreateDevice() != QV_OK) break; // the scanner was given up on
        ASSERT_EQ(settings(1, 300, PAPER_AUTO), QV_OK);
    }
}
