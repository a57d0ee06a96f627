// The controller's command wrappers (what they add to the commands: byte order, the transfer unit,
// the information clear records, the settle after a write start) and its progress record.

#include "RavenFixture.h"

#include "qv/firmware/FirmCommon.h"
#include "qv/firmware/QVFirmController.h"

#include <cstring>

using namespace qv;
using namespace qv::device;
using namespace qv::firmware;
using namespace qv::scannersim;

namespace {

struct RecordingSink : FirmProgressSink {
    struct Report {
        double value;
        int status;
    };
    std::vector<double> values;
    std::vector<int> statuses;
    std::vector<QString> texts;
    void progress(double value, int) override { values.push_back(value); }
    void remainTime(const QString& text, int) override { texts.push_back(text); }
    void finishing(int) override {}
    void dockProgress(int, int, int status) override { statuses.push_back(status); }
};

struct Controller : fwtest::Raven {
    std::unique_ptr<QVFirmController> ctl;
    RecordingSink sink;
    void make(int type, SimConfig cfg) {
        open(cfg, type);
        ctl = std::make_unique<QVFirmController>(type, &clock);
        ctl->setRavenDevCtl(dev.get());
        ctl->setDeviceConnected(true);
        ctl->setProgressSink(&sink);
    }
    void makeRaven() { make(16, config()); }
};

FlashBlock block(uint8_t kind, uint16_t version, uint8_t firstByte) {
    FlashBlock b;
    b.sizeKiB = 4, b.kind = kind, b.version = version, b.checksum = uint16_t(version ^ 0x5555);
    b.address = 0x10000u * kind;
    b.data.assign(4096, firstByte);
    return b;
}

} // namespace

TEST_F(Controller, WithoutDeviceControl) {
    QVFirmController none(16, &clock);
    FLASHDATASOC r{};
    EXPECT_EQ(none.CM_GETXferFSize(), kFirmErrGeneral);
    EXPECT_EQ(none.CM_GetFlashInfomationData(&r), kFirmErrGeneral);
    EXPECT_EQ(none.CM_FlashWriteStart(), kFirmErrGeneral);
    EXPECT_EQ(none.CM_FlashWriteByUnit_Gannet(nullptr, 0, 1), kFirmErrGeneral);
    EXPECT_EQ(none.CM_GetHardWareInfoForRed(), 0u);
}

TEST_F(Controller, TransferUnitAndFirmUpFlags) {
    makeRaven();
    flash->setTransferUnits(0);
    ASSERT_EQ(ctl->CM_GETXferFSize(), 0u);
    EXPECT_EQ(dev->transferSize(), 32);
    flash->setTransferUnits(16);
    ASSERT_EQ(ctl->CM_GETXferFSize(), 0u);
    EXPECT_EQ(dev->transferSize(), 16);
    flash->setFirmUpReply(1);
    EXPECT_EQ(ctl->CM_FirmUpStart(), kFirmErrGeneral);
    flash->setFirmUpReply(0);
    EXPECT_EQ(ctl->CM_FirmUpStart(), 0u);
    uint8_t target[4] = {0};
    ASSERT_EQ(ctl->CM_GetTargetID(target), 0u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(target), 4), "0A00");
}

TEST_F(Controller, TargetFlashInfoInHostOrder) {
    makeRaven();
    flash->addBlock(block(0x00, 0x1300, 0x11));
    flash->addBlock(block(0x02, 0x1301, 0x22));
    flash->setMainVersion("0M01");
    auto v = std::make_unique<FLASHVERSIONSOC>();
    auto r = std::make_unique<FLASHDATASOC>();
    std::memset(v.get(), 0, sizeof *v);
    ASSERT_EQ(ctl->CM_GetTargetFlashInfo(v.get(), r.get()), 0u);
    EXPECT_EQ(r->count, 2);
    EXPECT_EQ(v->blockVersion[0], 0x1300);
    EXPECT_EQ(v->blockVersion[1], 0x1301);
    EXPECT_EQ(std::string(v->mainVersion, 4), "0M01");
}

TEST_F(Controller, InformationClearRecords) {
    makeRaven();
    for (int i = 0; i < 5; ++i)
        flash->addBlock(block(0x00, 0x0100, 0x33));
    auto raven = std::make_unique<FLASHDATASOC>();
    ASSERT_EQ(ctl->CM_GetFlashInfomationData(raven.get()), 0u);
    ASSERT_EQ(ctl->CM_FlashInformationClearSOC(raven.get()), 0u);
    std::vector<uint8_t> sent = flash->sentInformation();
    ASSERT_EQ(sent.size(), sizeof(FLASHDATASOC));
    EXPECT_EQ(sent[2] | sent[3], 0) << "the Raven's clear record has a count of 0";
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 8; ++k)
            ASSERT_EQ(sent[4 + 16 * i + k], i < 5 ? 0xFF : 0x00) << i << " " << k;

    // The Falcon form keeps the image and boot entries and clears the rest; the count is kept.
    auto falcon = std::make_unique<FLASHDATASOC_FALCON>();
    std::memset(falcon.get(), 0, sizeof *falcon);
    const uint8_t kinds[3] = {0x00, 0x02, 0x81};
    for (int i = 0; i < 3; ++i) {
        uint8_t* e = falcon->entries[i].b;
        e[0] = 0x13, e[1] = uint8_t(i), e[2] = 0xAB, e[3] = 0xCD, e[9] = kinds[i];
        e[10] = 1, e[11] = 2, e[12] = 3, e[13] = 4;
    }
    falcon->count = 3;
    ASSERT_EQ(ctl->CM_FlashInformationClearSOC_FALCON(falcon.get()), 0u);
    sent = flash->sentInformation();
    ASSERT_EQ(sent.size(), sizeof(FLASHDATASOC_FALCON));
    uint16_t count;
    std::memcpy(&count, sent.data() + 2, 2);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(std::vector<uint8_t>(sent.begin() + 4, sent.begin() + 12), std::vector<uint8_t>(8, 0xFF));
    for (int i = 1; i < 3; ++i)
        EXPECT_EQ(std::vector<uint8_t>(sent.begin() + 4 + 16 * i, sent.begin() + 12 + 16 * i),
                  (std::vector<uint8_t>{0x13, uint8_t(i), 0xAB, 0xCD, 1, 2, 3, 4}))
            << i;
}

TEST_F(Controller, CompareUpdateData) {
    std::vector<uint8_t> work(8 + 16, 7), read(16, 7);
    EXPECT_EQ(QVFirmController::CM_CompareUpdateData(work.data(), read.data(), 0, 0, 0), 0u);
    EXPECT_EQ(QVFirmController::CM_CompareUpdateData(work.data(), read.data(), 0, 0, 16), 0u);
    read[15] ^= 1;
    EXPECT_EQ(QVFirmController::CM_CompareUpdateData(work.data(), read.data(), 0, 0, 16), kFirmErrGeneral);
}

TEST_F(Controller, WriteStartSettlesAndWaitsForReady) {
    makeRaven();
    ctl->startProgress(&QVFirmController::g_stCBProgressPrm, 1, 1);
    const uint64_t before = clock.sleptMicros();
    ASSERT_EQ(ctl->CM_FlashWriteStart(), 0u);
    EXPECT_GE(clock.sleptMicros() - before, 6ull * 1000 * 1000);
    EXPECT_EQ(QVFirmController::g_stCBProgressPrm.nStatus, 2);
    // A scanner that stays not ready after the start: -3 after the settle and about ten seconds.
    sim->setUnitBusyPolls(1 << 30);
    const uint64_t start = clock.sleptMicros();
    EXPECT_EQ(ctl->CM_FlashWriteStart(), 0xFFFFFFFDu);
    const uint64_t spent = clock.sleptMicros() - start;
    EXPECT_GE(spent, 16ull * 1000 * 1000);
    EXPECT_LE(spent, 19ull * 1000 * 1000);
    sim->setUnitBusyPolls(0);
    // The settle leaves the lock taken, as it found it.
    EXPECT_NE(dev->Driver()->LockDevice(), 0u);
}

TEST_F(Controller, ProgressPublishing) {
    makeRaven();
    tag_CBProgressPrm_st& r = QVFirmController::g_stCBProgressPrm;
    ctl->startProgress(&r, 1, 2);
    sink = RecordingSink();
    // Writing: 1 % per 100 ms from 0, capped at 75 for step 2 on a Raven.
    r.nStatus = 2;
    r.ullOnePercentTime = 100;
    r.ullLastNotifyTime = clock.nowMicros();
    clock.advance(8.0);
    ctl->UpdateCB(&r);
    ASSERT_EQ(sink.values.size(), 1u);
    EXPECT_EQ(sink.values.back(), 75);
    EXPECT_EQ(sink.statuses.back(), 2);
    // The same percent within ten seconds is not published again; after ten it is.
    clock.advance(1.0);
    ctl->UpdateCB(&r);
    EXPECT_EQ(sink.values.size(), 1u);
    clock.advance(9.5);
    ctl->UpdateCB(&r);
    EXPECT_EQ(sink.values.size(), 2u);
    // Done: 101 with the status band 2.
    r.nStatus = 5;
    ctl->UpdateCB(&r);
    EXPECT_EQ(sink.values.back(), 101);
    EXPECT_EQ(sink.statuses.back(), 2);
}

TEST_F(Controller, RemainingTime) {
    makeRaven();
    tag_CBProgressPrm_st& r = QVFirmController::g_stCBProgressPrm;
    ctl->startProgress(&r, 1, 1);
    sink = RecordingSink();
    clock.advance(40.0);
    r.nUpdateTotalTime = 60000;
    r.nCurrentPercent = 50;
    r.ullStartTime = clock.nowMicros() - 30ull * 1000 * 1000;
    ctl->progressRemainTime(&r);
    EXPECT_EQ(r.nPreRemainTime, 30);
    clock.advance(1.0);
    ctl->progressRemainTime(&r);
    EXPECT_EQ(r.nPreRemainTime, 29);
    EXPECT_EQ(QVFirmController::smoothRemain(10, 30), 19); // far off: halfway
    EXPECT_EQ(QVFirmController::smoothRemain(5, 1), 3);    // 0 shown next, 5 estimated: halfway, towards zero
    EXPECT_EQ(ctl->remainTimeText(3700),
              QStringLiteral("UPDATE_PROC_REMAIN_TIMEUPDATE_REMAIN_TIME_MINUTE_SECOND 1 40"));
    EXPECT_EQ(ctl->remainTimeText(42), QStringLiteral("UPDATE_PROC_REMAIN_TIMEUPDATE_REMAIN_TIME_SECOND 42"));
    r.nCurrentPercent = 100;
    const size_t shown = sink.texts.size();
    ctl->progressRemainTime(&r);
    EXPECT_EQ(sink.texts.size(), shown);
}
