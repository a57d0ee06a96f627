#include "FalconFixture.h"

#include <cstring>

using namespace qv;
using namespace qv::device;
using namespace qv::device::devtest;
using namespace qv::scannersim;

namespace {
struct Falcon : FalconFixture {};
} // namespace

TEST_F(Falcon, ErrorDisplaySendsTheCountListAndRefusesThePloverAndKestrel) {
    openAs(kFalcon);
    ASSERT_EQ(dev->ErrorDisplay(0xFFFF, 12, true), QV_OK);
    std::vector<uint8_t> want = cat(bytesOf("DISP ERROR      ", 16), {0x80, 0, 0xFF, 0xFF, 0, 0, 0, 0x0C});
    EXPECT_EQ(panel->lastParams("DISP ERROR      "), want);
    EXPECT_EQ(lastCdb(0x1D), (std::vector<uint8_t>{0x1D, 0, 0, 0, 0x18, 0, 0, 0, 0, 0, 0, 0}));
    dev->ReleaseDevice();
    for (const FalconModel& m : {kPlover, kKestrel}) {
        openAs(m);
        const size_t before = cdbCount();
        EXPECT_EQ(dev->ErrorDisplay(85, 0, false), uint32_t(QV_ERR_NOT_AVAILABLE));
        EXPECT_EQ(dev->ClearCounter(true), uint32_t(QV_ERR_NOT_AVAILABLE));
        EXPECT_EQ(cdbCount(), before);
        dev->ReleaseDevice();
    }
}

TEST_F(Falcon, ScannerControlBytesPerFamily) {
    struct Row {
        FalconModel m;
        uint16_t parameter;
        uint8_t code;
        uint8_t feedMode;
        std::vector<uint8_t> cdb;
    } rows[] = {
        {kFalcon, 15, 2, 0, {0xF1, 0x0F, 0x02, 0, 0, 0, 0, 0, 0, 0}},
        {kHarrier, 15, 2, 0, {0xF1, 0, 0, 0, 0x12, 0, 0, 0, 0, 0}},
        {kMerlin, 0, 5, 0, {0xF1, 0, 0, 0, 0x01, 0, 0, 0, 0, 0}},
        {kHarrier, 0, 0, 1, {0xF1, 0, 0, 0, 0x10, 0x02, 0, 0, 0, 0}},
        {kPlover, 10, 0, 0, {0xF1, 0x0A, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Row& r : rows) {
        openAs(r.m);
        dev->SetFeedModeValue(r.feedMode);
        ASSERT_EQ(dev->ScannerControl(r.parameter, r.code), QV_OK) << r.m.name;
        auto c = lastCdb(0xF1);
        c.resize(10);
        EXPECT_EQ(c, r.cdb) << r.m.name;
        dev->ReleaseDevice();
    }
    openAs(kKestrel);
    const size_t before = cdbCount();
    EXPECT_EQ(dev->ScannerControl(15, 2), uint32_t(QV_ERR_NOT_AVAILABLE));
    EXPECT_EQ(cdbCount(), before);
}

TEST_F(Falcon, ClearCounterSelectsTheCounterPage) {
    openAs(kCondor);
    ASSERT_EQ(dev->ClearCounter(true), QV_OK);
    EXPECT_EQ(sim->modePages()[0x2F], (std::vector<uint8_t>{0x2F, 0x06, 1, 0, 0, 0, 0, 0}));
}

TEST_F(Falcon, LCDThreadStartsAndStopsAndDestroyWithoutOneDoesNothing) {
    openAs(kFalcon);
    dev->DestroyLCDStatusCheckThread();
    EXPECT_FALSE(dev->LCDStatusThreadRunning());
    ASSERT_EQ(dev->CreateLCDStatusCheckThread(), QV_OK);
    EXPECT_TRUE(dev->LCDStatusThreadRunning());
    dev->DestroyLCDStatusCheckThread();
    EXPECT_FALSE(dev->LCDStatusThreadRunning());
}

TEST_F(Falcon, NotCreatedAnswersWithoutTraffic) {
    openAs(kFalcon);
    dev->ReleaseDevice();
    const size_t before = cdbCount();
    EXPECT_EQ(dev->ErrorDisplay(85, 0, false), uint32_t(QV_ERR_NOT_OPEN));
    EXPECT_EQ(dev->SetupNetStart(), uint32_t(QV_ERR_NOT_OPEN));
    EXPECT_EQ(dev->RegHostIDData(1), uint32_t(QV_ERR_NOT_OPEN));
    EXPECT_EQ(cdbCount(), before);
}

// --- host id

TEST_F(Falcon, HostIdRegistrationBytesAndDataStatus) {
    openAs(kFalcon);
    const uint64_t hostId = 0x0102030405060708ull;
    ASSERT_EQ(dev->RegHostIDData(__builtin_bswap64(hostId)), QV_OK);
    EXPECT_EQ(panel->lastParams("REG HOSTID DATA "),
              cat(bytesOf("REG HOSTID DATA ", 16), {1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(lastCdb(0x1D)[4], 0x20);
    panel->setHostIdDataStatus(0x80);
    EXPECT_EQ(dev->RegHostIDData(1), QV_OK);
    panel->setHostIdDataStatus(0x81);
    EXPECT_EQ(dev->RegHostIDData(1), 0x81u);
    panel->setHostIdDataStatus(0);
    ASSERT_EQ(dev->ClearHostIDData(), QV_OK);
    EXPECT_EQ(panel->lastParams("CLR HOSTID ADATA"), bytesOf("CLR HOSTID ADATA", 16));
}

TEST_F(Falcon, HostIdLengthOutsideItsRangeIsRefusedButStored) {
    openAs(kFalcon);
    for (uint16_t bad : {0, 505}) {
        panel->setHostIdLength(bad);
        uint32_t length = 77;
        EXPECT_EQ(dev->GetHostIDLen(&length), uint32_t(QV_ERR_READ_DATA));
        EXPECT_EQ(length, bad);
    }
    panel->setHostIdLength(504);
    uint32_t length = 0;
    EXPECT_EQ(dev->GetHostIDLen(&length), QV_OK);
    EXPECT_EQ(length, 504u);
    panel->setHostIdData({9, 8, 7});
    uint8_t record[3] = {0};
    ASSERT_EQ(dev->GetHostIDData(record, 3), QV_OK);
    EXPECT_EQ(record[0], 9);
    EXPECT_EQ(lastCdb(0x1C)[4], 3);
}

// --- panel settings and configuration area

TEST_F(Falcon, PanelSettingKeywordsAndTheirInvertedBytes) {
    openAs(kFalcon);
    ASSERT_EQ(dev->SetDisplayPaperDustInfo(true), QV_OK);
    EXPECT_EQ(panel->lastParams("SET PAP DST INFO"), cat(bytesOf("SET PAP DST INFO", 16), {0}));
    EXPECT_EQ(lastCdb(0x1D)[4], 0x10);
    ASSERT_EQ(dev->SetDisplayPaperDustInfo(false), QV_OK);
    EXPECT_EQ(panel->paperDust(), 1);
    bool show = true;
    ASSERT_EQ(dev->GetDisplayPaperDustInfo(&show), QV_OK);
    EXPECT_FALSE(show);
    EXPECT_EQ(lastCdb(0x1D)[4], 0x0F);
    panel->setPaperDust(0);
    ASSERT_EQ(dev->GetDisplayPaperDustInfo(&show), QV_OK);
    EXPECT_TRUE(show);

    ASSERT_EQ(dev->SetQuickMode(2), QV_OK);
    EXPECT_EQ(panel->lastParams("SET QUICK MODE  ").back(), 2);
    EXPECT_EQ(lastCdb(0x1D)[4], 0x11);
    const size_t before = cdbCount();
    EXPECT_EQ(dev->GetQuickMode(nullptr), uint32_t(QV_ERR_BAD_ARGUMENT));
    EXPECT_EQ(cdbCount(), before);
    uint8_t mode = 0;
    ASSERT_EQ(dev->GetQuickMode(&mode), QV_OK);
    EXPECT_EQ(mode, 2);

    std::vector<uint8_t> rt(48, 0);
    rt[0] = 0x01, rt[1] = 0x02, rt[20] = 0, rt[21] = 0, rt[22] = 0x01, rt[23] = 0x00;
    panel->setReadTime(rt);
    tag_recv_getreadtime_st record{};
    ASSERT_EQ(dev->GetReadTime2(&record), QV_OK);
    EXPECT_EQ(record.value0(), 0x0102);
    EXPECT_EQ(record.value(20), 0x100u);
}

TEST_F(Falcon, ConfigurationAreaCountersColourAndDeviceInformation) {
    openAs(kMerlin);
    auto& area = panel->confArea();
    const uint8_t counters[12] = {0, 0, 0, 5, 0, 0, 1, 0, 0, 1, 0, 0};
    std::memcpy(area.data() + 2704, counters, 12);
    uint32_t total = 0, roller = 0, pad = 0;
    ASSERT_EQ(dev->getCountForTAMARACK(&total, &roller, &pad), QV_OK);
    EXPECT_EQ(pad, 5u);
    EXPECT_EQ(roller, 256u);
    EXPECT_EQ(total, 65536u);
    EXPECT_EQ(panel->lastParams("CONF DATA READ  "),
              cat(bytesOf("CONF DATA READ  ", 16), {0x0A, 0x90, 0x00, 0x0C}));
    EXPECT_EQ(lastCdb(0x1C)[4], 0x0C);

    ASSERT_EQ(dev->DoClearCount(1), QV_OK);
    EXPECT_EQ(panel->lastParams("CONF DATA SEND  "),
              cat(bytesOf("CONF DATA SEND  ", 16), {0x0A, 0x94, 0x00, 0x04, 0, 0, 0, 0}));
    EXPECT_EQ(panel->confSaves(), 1);
    EXPECT_EQ(area[2708 + 2], 0);
    const size_t before = cdbCount();
    EXPECT_EQ(dev->DoClearCount(2), uint32_t(QV_ERR_GENERAL));
    EXPECT_EQ(cdbCount(), before);

    area[42] = 2;
    uint8_t colour = 0;
    ASSERT_EQ(dev->getDeviceModelColor(&colour), QV_OK);
    EXPECT_EQ(colour, 2);

    struct Row {
        uint8_t area, b3, b26, b6146;
        uint8_t wantArea;
        bool wantSpec, wantWifiOff;
    } rows[] = {{4, 0, 0x30, 0, 0, false, false},
                {6, 0x10, 0x10, 0, 0, true, true},
                {7, 0, 0, 0x80, 7, false, true},
                {5, 0, 0x20, 0, 5, false, false}};
    for (const Row& r : rows) {
        area[1] = r.area, area[3] = r.b3, area[26] = r.b26, area[6146] = r.b6146;
        ASSERT_EQ(dev->GetEmmcInfoForTamarack(), QV_OK);
        EXPECT_EQ(dev->AreaCode(), r.wantArea);
        EXPECT_EQ(dev->DeviceSpecFlag(), r.wantSpec);
        EXPECT_EQ(dev->WifiDisabled(), r.wantWifiOff);
    }
}

TEST_F(Falcon, OpeningAHarrierReadsItsDeviceInformationFromTheConfigurationArea) {
    panel->confArea()[1] = 3;
    panel->confArea()[26] = 0x10;
    openAs(kHarrier);
    EXPECT_EQ(dev->AreaCode(), 3);
    EXPECT_TRUE(dev->WifiDisabled());
    QV_PROPVALUE v{};
    ASSERT_EQ(dev->ReadProps(57, &v), QV_OK);
    EXPECT_EQ(v.get<uint8_t>(), 3);
}

TEST_F(Falcon, HarrierCounterClearGoesToTheKeywordClear) {
    openAs(kHarrier);
    ASSERT_EQ(dev->DoClearCount(2), QV_OK);
    EXPECT_EQ(sim->diagnosticKeywords().back(), "READ COUNT CLR 2");
}

// --- profile-information stream

namespace {
std::vector<uint8_t> pattern(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = uint8_t(seed + i * 7 + (i >> 8));
    return v;
}
} // namespace

TEST_F(Falcon, ProfileStreamSplitsAndReassemblesAtItsChunkSizes) {
    openAs(kCondor);
    const std::vector<uint8_t> request = pattern(40000, 3), answer = pattern(39984, 11);
    uint32_t seenCode = 0;
    std::vector<uint8_t> seenRequest;
    panel->setProfileResponder([&](uint32_t code, const std::vector<uint8_t>& req) {
        seenCode = code, seenRequest = req;
        return TouchPanelSim::ProfileReply{0, answer};
    });
    uint8_t* reply = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(dev->ProfileConfiguration(0x1001, request.data(), 40000, &reply, &length), QV_OK);
    EXPECT_EQ(seenCode, 0x1001u);
    EXPECT_EQ(seenRequest, request);
    ASSERT_EQ(panel->profileWrites().size(), 2u);
    EXPECT_EQ(panel->profileWrites()[0].offset, 0u);
    EXPECT_EQ(panel->profileWrites()[0].length, 32736u);
    EXPECT_EQ(panel->profileWrites()[1].offset, 32736u);
    EXPECT_EQ(panel->profileWrites()[1].length, 7280u);
    ASSERT_EQ(panel->profileReads().size(), 2u);
    EXPECT_EQ(panel->profileReads()[0].length, 32760u);
    EXPECT_EQ(panel->profileReads()[1].offset, 32760u);
    EXPECT_EQ(panel->profileReads()[1].length, 7240u);
    ASSERT_EQ(length, 39984u);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(reply, reply + length), answer);
    std::free(reply);
    EXPECT_EQ(panel->profileEnds(), 1);
}

TEST_F(Falcon, ProfileReplyOfAtMostSixteenBytesLeavesTheCallersBuffer) {
    openAs(kFalcon);
    uint8_t mine[4] = {1, 2, 3, 4};
    uint8_t* reply = mine;
    uint32_t length = 77;
    const uint8_t data[4] = {0, 0, 0, 1};
    ASSERT_EQ(dev->ProfileConfiguration(0x100A, data, 4, &reply, &length), QV_OK);
    EXPECT_EQ(reply, mine);
    EXPECT_EQ(length, 77u);
    EXPECT_EQ(dev->ProfileConfiguration(0x100A, data, 4, nullptr, &length), uint32_t(QV_ERR_GENERAL));
}

TEST_F(Falcon, ProfileStreamOfABusyScannerIsRetriedFifteenTimes) {
    openAs(kFalcon);
    panel->setBusyReplies(-1);
    uint8_t* reply = nullptr;
    uint32_t length = 0;
    const uint64_t slept = clock.sleptMicros();
    EXPECT_EQ(dev->ProfileConfiguration(10, nullptr, 0, &reply, &length), QV_ERR_BUSY_EXCEEDED);
    EXPECT_EQ(panel->profileExchanges(), 15);
    // Each attempt: ten asks of the start step (100 ms apart), then the retry pause.
    EXPECT_EQ(panel->busyAnswers(), 15 * 10);
    EXPECT_GE(clock.sleptMicros() - slept, 15u * (10 * 100000 + 200000));
    EXPECT_EQ(reply, nullptr);
    EXPECT_EQ(length, 0u);
}

TEST_F(Falcon, ProfileOperateResultOfTheFirstReadChunkByCode) {
    openAs(kFalcon);
    panel->setProfileResponder([](uint32_t, const std::vector<uint8_t>&) {
        return TouchPanelSim::ProfileReply{5, pattern(100, 1)};
    });
    uint8_t* reply = nullptr;
    uint32_t length = 0;
    EXPECT_EQ(dev->ProfileConfiguration(0x1001, nullptr, 0, &reply, &length), 5u);
    EXPECT_EQ(reply, nullptr);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(dev->ProfileConfiguration(1, nullptr, 0, &reply, &length), uint32_t(QV_ERR_READ_DATA));
    panel->setProfileResponder([](uint32_t, const std::vector<uint8_t>&) {
        return TouchPanelSim::ProfileReply{1, pattern(100, 1)};
    });
    EXPECT_EQ(dev->ProfileConfiguration(1, nullptr, 0, &reply, &length), QV_ERR_OPERATE_RESERVE);
}

TEST_F(Falcon, ProfileReplyLengthIsCappedBeforeAnythingIsAllocated) {
    openAs(kFalcon);
    panel->setProfileAnnouncedLength(0xFFFFFFF0u);
    uint8_t* reply = nullptr;
    uint32_t length = 0;
    EXPECT_EQ(dev->ProfileConfiguration(1, nullptr, 0, &reply, &length), uint32_t(QV_ERR_READ_DATA));
    EXPECT_EQ(reply, nullptr);
    EXPECT_EQ(panel->profileReads().size(), 0u);
    EXPECT_EQ(panel->profileEnds(), 1) << "the exchange is still closed";
}

TEST_F(Falcon, PloverHasNoProfileStream) {
    openAs(kPlover);
    const size_t before = cdbCount();
    uint8_t* reply = nullptr;
    uint32_t length = 0;
    EXPECT_EQ(dev->ProfileConfiguration(1, nullptr, 0, &reply, &length), QV_ERR_NOT_AVAILABLE);
    EXPECT_EQ(cdbCount(), before);
}

// --- counters through the scan controller's objects

namespace {
// A network device object: open, on Wi-Fi, counting its own lock.
struct NetObject : QVDevCtl {
    explicit NetObject(QVScanHost* h, bool onWifi) : QVDevCtl(h), wifi(onWifi) { m_bDeviceOpened = true; }
    bool LockDeviceForCall() override { return ++locks, true; }
    void UnlockDeviceForCall() override { ++unlocks; }
    bool OnWifi() const override { return wifi; }
    bool wifi;
    int locks = 0, unlocks = 0;
};
} // namespace

TEST_F(Falcon, CounterPropertiesOfTheHarrierComeFromTheConfigurationArea) {
    openAs(kHarrier);
    const uint8_t counters[12] = {0, 0, 0, 9, 0, 0, 0, 8, 0, 0, 0, 7};
    std::memcpy(panel->confArea().data() + 2704, counters, 12);
    sim->setCounters(100, 200, 300);
    host.touch = dev.get();
    struct Row {
        uint16_t id;
        uint32_t want;
    } rows[] = {{33, 7}, {34, 8}, {35, 9}};
    for (const Row& r : rows) {
        QV_PROPVALUE v{};
        ASSERT_EQ(dev->ReadProps(r.id, &v), QV_OK);
        EXPECT_EQ(v.get<uint32_t>(), r.want) << r.id;
    }
    host.touch = nullptr; // without the open touch-panel object the device's own count is read
    QV_PROPVALUE v{};
    ASSERT_EQ(dev->ReadProps(33, &v), QV_OK);
    EXPECT_EQ(v.get<uint32_t>(), 100u);
}

TEST_F(Falcon, CounterReadsTakeTheLockOfTheNetworkObjectOnWifi) {
    openAs(kFalcon);
    NetObject usbOnly(&host, false), wifi(&host, true);
    host.wifi = &usbOnly;
    host.tamarack = &wifi;
    QV_PROPVALUE v{};
    ASSERT_EQ(dev->ReadProps(34, &v), QV_OK);
    EXPECT_EQ(usbOnly.locks, 0);
    EXPECT_EQ(wifi.locks, 1);
    EXPECT_EQ(wifi.unlocks, 1);
    host.wifi = host.tamarack = nullptr;
}

// --- button and status watch

namespace {
struct Watch : FalconFixture {
    void setHostId(uint64_t id) {
        for (int i = 0; i < 8; ++i)
            sim->setHardwareStatusByte(32 + size_t(i), uint8_t(id >> (8 * (7 - i))));
    }
    bool poll() {
        bool pressed = false;
        EXPECT_EQ(dev->DoButtonDectect(&pressed), QV_OK);
        return pressed;
    }
    size_t occupyNotes(bool connected) const {
        size_t n = 0;
        for (const auto& note : host.notes)
            n += note.name == panelnotes::DeviceChangeOccupy &&
                 note.info.value(panelnotes::IsDeviceConnect).toBool() == connected;
        return n;
    }
};
} // namespace

TEST_F(Watch, AForeignHostIdGivesExactlyOneNoticeAfterAConnect) {
    openAs(kFalcon);
    dev->SetSingleMode(true);
    sim->setHardwareStatusByte(21, 0x10); // single mode
    setHostId(host.myHostId);
    poll();
    poll();
    EXPECT_EQ(occupyNotes(true), 1u);
    setHostId(0x1111);
    for (int i = 0; i < 3; ++i)
        poll();
    ASSERT_EQ(occupyNotes(false), 1u);
    for (const auto& note : host.notes) {
        if (!note.info.value(panelnotes::IsDeviceConnect).toBool()) {
            EXPECT_TRUE(note.info.value(panelnotes::IsSingleOccupy).toBool());
        }
    }
    EXPECT_FALSE(dev->HostMatched());
    setHostId(host.myHostId);
    poll();
    EXPECT_EQ(occupyNotes(true), 2u);
}

TEST_F(Watch, ThePloverHandsTheScannerToTheCloudServiceAndTakesItBack) {
    openAs(kPlover);
    setHostId(host.myHostId);
    poll();
    auto batches = [&] {
        size_t n = 0;
        for (const auto& c : sim->cdbs())
            n += c[0] == 0x15;
        return n;
    };
    size_t before = batches();
    sim->setHardwareStatusByte(16, 0x04); // the cloud service occupies the scanner
    poll();
    EXPECT_EQ(batches() - before, 1u) << "the batch is begun with the button reason";
    before = batches();
    sim->setHardwareStatusByte(16, 0); // and lets it go
    poll();
    EXPECT_EQ(batches() - before, 1u) << "taken back once the cloud service let go";

    // With the cloud mode chosen, the scanner is handed to the cloud service: no batch is begun.
    host.cloudMode = 1;
    host.ploverCloud = true;
    sim->setHardwareStatusByte(6, 0x20); // cloud enabled
    poll();                              // remembered
    before = batches();
    poll();
    ASSERT_EQ(host.cloudChanges.size(), 1u);
    EXPECT_EQ(host.cloudChanges[0].value(panelnotes::HardWareType).toInt(), 50);
    EXPECT_FALSE(host.cloudChanges[0].value(panelnotes::IsDeviceConnect).toBool());
    EXPECT_EQ(batches(), before);
}

TEST_F(Watch, ProfileUserIdPayloadIsPushedAtMostEveryTenSeconds) {
    openAs(kCondor);
    host.payload = "user-42";
    poll(); // records the time only
    EXPECT_TRUE(host.pushes.empty());
    clock.advance(5);
    poll();
    EXPECT_TRUE(host.pushes.empty());
    clock.advance(5);
    poll();
    ASSERT_EQ(host.pushes.size(), 1u);
    EXPECT_EQ(host.pushes[0].first, 0x1002u);
    EXPECT_EQ(host.pushes[0].second, QByteArray("user-42"));
    clock.advance(9);
    poll();
    EXPECT_EQ(host.pushes.size(), 1u);
}

TEST_F(Watch, AScanButtonWhileAnotherClientHoldsTheScannerStartsNoScan) {
    openAs(kFalcon);
    sim->setHardwareStatusByte(16, 0x40); // occupied by another client
    sim->pressScanButton();
    EXPECT_FALSE(poll());
    EXPECT_EQ(host.clicks.load(), 0);
    sim->setHardwareStatusByte(16, 0);
    sim->pressScanButton();
    EXPECT_TRUE(poll());
    EXPECT_EQ(host.clicks.load(), 1);
}

TEST_F(Watch, APressWithMultiFeedSavePendingShowsTheCountFirst) {
    openAs(kFalcon);
    host.paperCount = 5;
    dev->SetMultiFeedSavePending(true);
    sim->pressScanButton();
    EXPECT_TRUE(poll());
    const auto params = panel->lastParams("DISP ERROR      ");
    ASSERT_EQ(params.size(), 24u);
    EXPECT_EQ(params[23], 4) << "the count minus one";
    EXPECT_EQ(host.saveImageCalls, std::vector<int>{0});
}

TEST_F(Watch, APanelInUseBitThatDropsIsHeldBackForTheRestOfTheSecond) {
    openAs(kFalcon);
    sim->setHardwareStatusByte(20, 0x80);
    sim->setHardwareStatusByte(16, 0x40);
    poll();
    sim->setHardwareStatusByte(20, 0);
    sim->setHardwareStatusByte(16, 0);
    sim->pressScanButton();
    EXPECT_FALSE(poll()) << "still occupied in this second";
    clock.advance(1);
    sim->pressScanButton();
    EXPECT_TRUE(poll());
}

TEST_F(Watch, AFailedStatusReadChangesNothing) {
    openAs(kFalcon);
    sim->addFault({PipeSel::In, 0, CallFault::Stall, 1});
    bool pressed = true;
    EXPECT_NE(dev->DoButtonDectect(&pressed), QV_OK);
    EXPECT_FALSE(pressed);
    EXPECT_TRUE(host.notes.empty());
}

TEST_F(Falcon, PanelStateThreadPostsTheChangeToTheWizardsPanelStateOnce) {
    openAs(kFalcon);
    host.hardwareType = 17;
    host.wizardAt4 = true;
    host.wizardMode = 2;
    ASSERT_EQ(dev->CreateLCDStatusCheckThread(), QV_OK);
    // Each pass waits 200 ms on the clock before it asks.
    for (int pass = 0; pass < 4; ++pass) {
        ASSERT_TRUE(clock.waitForWaiters(1, 30));
        clock.advance(0.2);
    }
    ASSERT_TRUE(clock.waitForWaiters(1, 30));
    dev->DestroyLCDStatusCheckThread();
    EXPECT_GE(host.wizardQueries.load(), 3);
    EXPECT_EQ(host.count(panelnotes::LCDStatusChange), 1u);
    EXPECT_EQ(dev->LastLCDStatus(), 2);
}

TEST_F(Falcon, PanelStatePassesAreNotWrittenToTheCommandLog) {
    openAs(kFalcon);
    host.hardwareType = 17;
    host.wizardAt4 = true;
    host.log = true;
    ASSERT_EQ(dev->CreateLCDStatusCheckThread(), QV_OK);
    for (int pass = 0; pass < 3; ++pass) {
        ASSERT_TRUE(clock.waitForWaiters(1, 30));
        EXPECT_TRUE(QVDevCtlCommandLog::Paused()) << "a pass is under way";
        clock.advance(0.2);
    }
    ASSERT_TRUE(clock.waitForWaiters(1, 30));
    dev->DestroyLCDStatusCheckThread();
    EXPECT_GE(host.wizardQueries.load(), 2);
    EXPECT_EQ(host.unloggedQueries.load(), host.wizardQueries.load());
    EXPECT_FALSE(QVDevCtlCommandLog::Paused()) << "the log is on again once the thread ends";

    // With the command log off, a pass leaves it as it is.
    host.log = false;
    ASSERT_EQ(dev->CreateLCDStatusCheckThread(), QV_OK);
    ASSERT_TRUE(clock.waitForWaiters(1, 30));
    EXPECT_FALSE(QVDevCtlCommandLog::Paused());
    dev->DestroyLCDStatusCheckThread();
}

TEST_F(Falcon, EndJobKeepsASingleModeScannerAndReleasesTheOthers) {
    openAs(kFalcon);
    auto batchPages = [&] {
        size_t n = 0;
        for (const auto& c : sim->cdbs())
            n += c[0] == 0x15;
        return n;
    };
    dev->SetSingleMode(true);
    size_t before = batchPages();
    ASSERT_EQ(dev->DoEndJobAndReleaseAfterScan(), QV_OK);
    const size_t single = batchPages() - before;
    dev->SetSingleMode(false);
    before = batchPages();
    ASSERT_EQ(dev->DoEndJobAndReleaseAfterScan(), QV_OK);
    EXPECT_EQ(batchPages() - before, single + 1) << "the release with the button reason follows";
}

TEST_F(Watch, HarrierHostInformationDecidesTheReservationNotices) {
    openAs(kHarrier);
    sim->setHardwareStatusByte(21, 0x10); // mode selector 0x10: single mode
    host.myHostInfo = QString(32, '0');
    poll(); // the mode change is pending first
    sim->setHardwareStatusByte(24, 0xAB);
    for (int i = 0; i < 3; ++i)
        poll();
    EXPECT_EQ(occupyNotes(false), 0u) << "never connected, so nothing to withdraw";
    sim->setHardwareStatusByte(24, 0);
    poll();
    EXPECT_EQ(occupyNotes(true), 1u);
    sim->setHardwareStatusByte(24, 0xAB);
    poll();
    poll();
    EXPECT_EQ(occupyNotes(false), 1u);
}
