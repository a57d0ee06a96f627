// The Raven command set against the simulated scanner and its firmware persona: what goes on the
// wire, how replies, status blocks and sense data turn into result codes, and hostile replies.

#include "RavenFixture.h"

#include <cstring>
#include <memory>
#include <random>

using namespace qv;
using namespace qv::device;
using namespace qv::firmware;
using namespace qv::scannersim;
using qv::firmware::fwtest::Raven;

TEST_F(Raven, ClosedDeviceSendsNothing) {
    plug();
    uint8_t reply[64];
    FLASHDATASOC info{};
    std::vector<uint8_t> buffer = workBuffer(1);
    EXPECT_EQ(dev->GetFirmVersion(reply), QV_ERR_NOT_OPEN);
    EXPECT_EQ(dev->FlashInformationRead(&info), QV_ERR_NOT_OPEN);
    EXPECT_EQ(dev->FlashWrite(buffer.data(), 0, 1), QV_ERR_NOT_OPEN);
    EXPECT_EQ(dev->FlashWriteStart(), QV_ERR_NOT_OPEN);
    EXPECT_EQ(dev->TestUnitReady(), QV_ERR_NOT_OPEN);
    EXPECT_TRUE(sim->cdbs().empty());
}

TEST_F(Raven, IdentityCheckByProduct) {
    const struct {
        uint16_t pid;
        const char* name;
        uint32_t rc;
    } cases[] = {
        {0x132B, "Quvindra Raven  ", QV_OK},
        {0x132B, "Quvindra Curlew ", QV_OK},
        {0x132B, "Quvindra Robin  ", QV_ERR_WRONG_PRODUCT},
        {0x162C, "Quvindra Plover ", QV_OK},
        {0x031A, "Quvindra Harrier", QV_OK},
        {0x1234, "Quvindra Raven  ", QV_ERR_WRONG_PRODUCT},
    };
    for (const auto& c : cases) {
        plug(config(c.pid, c.name));
        EXPECT_EQ(dev->CreateDevice(), c.rc) << c.name << " " << c.pid;
        if (c.rc == QV_OK) {
            EXPECT_STREQ(dev->firmwareRevision(), "0A00");
            dev->ReleaseDevice();
        } else {
            EXPECT_FALSE(dev->DeviceOpened());
        }
        bus.unplug(sim);
    }
}

TEST_F(Raven, FramingAndStatusBlocks) {
    open();
    // A status block that does not start with 'S' is a failed status read.
    sim->addFault({PipeSel::In, 0, CallFault::BadStatusSignature});
    EXPECT_EQ(dev->TestUnitReady(), QV_ERR_READ_STATUS);
    // The status byte is masked with 0x3E: a raw 0x03 is a check condition.
    sim->setStatusExtraBits(0x01);
    sim->forceCheckCondition(3, 0x80, 0x02);
    const uint32_t rc = dev->TestUnitReady();
    EXPECT_EQ(rc, QV_ERR_STATUS_NOT_GOOD);
    EXPECT_EQ(dev->LastStatus(), 0x02);
    sim->setStatusExtraBits(0);
}

TEST_F(Raven, SenseMapping) {
    const struct {
        uint8_t key, asc, ascq;
        uint32_t code;
    } cases[] = {
        {3, 0x80, 0x02, 0xD0040005}, {5, 0x2C, 0x01, 0xD004001A}, {5, 0x2C, 0x02, 0xD0040016},
        {3, 0x00, 0x01, 0xD0040004}, {2, 0x04, 0x01, 0xD004000C}, {0x0B, 0x80, 0x03, 0xD0040040},
        {4, 0x00, 0x06, 0xD004000F}, {5, 0x00, 0x77, 0xD0040004}, {9, 0, 0, 0xD004001A},
    };
    open();
    for (const auto& c : cases) {
        sim->forceCheckCondition(c.key, c.asc, c.ascq);
        const uint32_t rc = dev->TestUnitReady();
        ASSERT_EQ(rc, QV_ERR_STATUS_NOT_GOOD);
        EXPECT_EQ(dev->DoCheckReturnError(rc), c.code)
            << int(c.key) << "/" << int(c.asc) << "/" << int(c.ascq);
    }
    // Reservation conflict, and the codes that pass through.
    dev->setLastStatus(0x18);
    EXPECT_EQ(dev->DoCheckReturnError(QV_ERR_STATUS_NOT_GOOD), QV_ERR_RESERVATION_CONFLICT);
    EXPECT_EQ(dev->lastIoError(), 0u);
    dev->setLastStatus(0x08);
    EXPECT_EQ(dev->DoCheckReturnError(QV_ERR_STATUS_NOT_GOOD), QV_ERR_STATUS_NOT_GOOD);
    EXPECT_EQ(dev->DoCheckReturnError(0), 0u);
    EXPECT_EQ(dev->DoCheckReturnError(QV_ERR_READ_DATA), QV_ERR_READ_DATA);
    // The Harrier's paper protection from the extra code.
    QVPetrel_SENSE s{};
    s.senseKey = 3, s.senseQualifier = 1, s.deviceErrorCode = 0x003F;
    const char* text = nullptr;
    EXPECT_EQ(QVDevCtlRaven::MapSenseForFirmware(s, 52, &text), 0xD00400F1u);
    EXPECT_EQ(QVDevCtlRaven::MapSenseForFirmware(s, 48, &text), 0xD0040004u);
    s = {};
    EXPECT_EQ(QVDevCtlRaven::MapSenseForFirmware(s, 16, &text), QV_ERR_NO_SENSE);
    EXPECT_EQ(text, nullptr);
}

TEST_F(Raven, ReadinessWait) {
    plug();
    sim->setUnitBusyPolls(2);
    const uint64_t before = clock.sleptMicros();
    ASSERT_EQ(dev->CreateDevice(), QV_OK);
    EXPECT_GE(clock.sleptMicros() - before, 6000u);
    dev->ReleaseDevice();
    // A scanner that never gets ready is given up after the bound.
    sim->setUnitBusyPolls(1 << 30);
    EXPECT_EQ(dev->CreateDevice(), kErrNotReadyReply);
    EXPECT_FALSE(dev->DeviceOpened());
    sim->setUnitBusyPolls(0);
}

TEST_F(Raven, KeywordCommands) {
    open();
    flash->setTransferUnits(16);
    uint8_t xfer[4] = {9, 9, 9, 9};
    ASSERT_EQ(dev->GetXferFSize(xfer), QV_OK);
    EXPECT_EQ(xfer[3], 16);
    std::vector<uint8_t> version(96, 0);
    std::memcpy(version.data(), "0M01", 4);
    std::memcpy(version.data() + 24, "SCFBOOT1", 8);
    flash->setVersionReply(version);
    uint8_t reply[96] = {0};
    ASSERT_EQ(dev->GetFirmVersion_FALCON(reply), QV_OK);
    EXPECT_EQ(std::memcmp(reply, version.data(), 80), 0);
    EXPECT_EQ(reply[80], 0);

    uint8_t accepted = 9;
    flash->setFirmUpReply(1);
    ASSERT_EQ(dev->DoSetFirmUpStart(&accepted), QV_OK);
    EXPECT_EQ(accepted, 1);
    // The end is sent only for the Robin or in Red mode.
    const size_t before = flash->received().size();
    accepted = 9;
    ASSERT_EQ(dev->DoSetFirmUpEnd(&accepted), QV_OK);
    EXPECT_EQ(accepted, 0);
    EXPECT_EQ(flash->received().size(), before);

    // The first read date: year % 100, month, day, hour, minute, second after a zero byte.
    ASSERT_EQ(dev->SetSelfTestDate(31, 3, 5, 14, 7, 9), QV_OK);
    const auto sent = flash->received().back().params;
    ASSERT_EQ(sent.size(), 23u);
    EXPECT_EQ(std::string(sent.begin(), sent.begin() + 16), "FIRST READ DATE ");
    EXPECT_EQ(std::vector<uint8_t>(sent.begin() + 16, sent.end()),
              (std::vector<uint8_t>{0, 31, 3, 5, 14, 7, 9}));

    // A short reply is never handed on.
    flash->replaceNextReply({0, 0});
    std::memset(reply, 0xEE, sizeof reply);
    EXPECT_EQ(dev->GetFirmVersion(reply), QV_ERR_READ_DATA);
    EXPECT_EQ(reply[0], 0xEE);
}

TEST_F(Raven, HarrierBatchPage) {
    const struct {
        const char* id;
        uint64_t first, second;
    } cases[] = {
        {"0123456789abcdef0011223344556677", 0x0123456789abcdefull, 0x0011223344556677ull},
        {"a1b2c3d4e5f6", 0xa1b2c3d4e5f6ull, 0},
        {"", 0, 0},
    };
    open(config(0x031A, "Quvindra Harrier"), 51);
    for (const auto& c : cases) {
        dev->setLocalId(c.id);
        ASSERT_EQ(dev->DoBatch(true), QV_OK);
        const std::vector<uint8_t> p = sim->lastDataOut(0x15);
        ASSERT_EQ(p.size(), 42u);
        EXPECT_EQ(p[4], 0x27);
        EXPECT_EQ(p[5], 0x24);
        EXPECT_EQ(p[6], 1);
        EXPECT_EQ(p[9], 4);
        uint64_t a = 0, b = 0;
        for (int i = 0; i < 8; ++i)
            a = a << 8 | p[10 + i], b = b << 8 | p[18 + i];
        EXPECT_EQ(a, c.first) << c.id;
        EXPECT_EQ(b, c.second) << c.id;
    }
}

TEST_F(Raven, BlockWritesInChunks) {
    open();
    FlashBlock block;
    block.sizeKiB = 64;
    flash->addBlock(block);
    ASSERT_EQ(dev->FlashWriteStart(), QV_OK);
    dev->setTransferSize(32);
    std::vector<uint8_t> buffer = workBuffer(64);
    const size_t before = flash->received().size();
    ASSERT_EQ(dev->FlashWrite(buffer.data(), 0, 64), QV_OK);
    const auto sent = sentAfter(before);
    ASSERT_EQ(sent.size(), 2u);
    ASSERT_EQ(sent[0].params.size(), 32776u);
    ASSERT_EQ(sent[1].params.size(), 32776u);
    for (size_t i = 0; i < 8; ++i) {
        if (i != 7) {
            EXPECT_EQ(sent[0].params[i], sent[1].params[i]) << i;
        }
    }
    EXPECT_EQ(sent[0].params[7], 0x00);
    EXPECT_EQ(sent[1].params[7], 0x20);
    EXPECT_EQ(lastCdb(), (std::vector<uint8_t>{0x1D, 0, 0, 0x80, 0x08, 0}));
    EXPECT_EQ(flash->blocks()[0].data, std::vector<uint8_t>(buffer.begin() + 8, buffer.end() - 1));

    // Read back in one chunk of 16 units, and by unit.
    std::vector<uint8_t> back(16 * 1024, 0);
    ASSERT_EQ(dev->FlashRead(back.data(), 0, 16), QV_OK);
    EXPECT_EQ(lastCdb(), (std::vector<uint8_t>{0x1C, 0, 0, 0x40, 0, 0}));
    EXPECT_TRUE(std::equal(back.begin(), back.end(), buffer.begin() + 8));
    std::vector<uint8_t> unit(2048, 0);
    ASSERT_EQ(dev->FlashReadByUnit(unit.data(), 0, 3, 2), QV_OK);
    EXPECT_TRUE(std::equal(unit.begin(), unit.end(), buffer.begin() + 8 + 3 * 1024));
    // A unit write of no units sends the header alone.
    ASSERT_EQ(dev->FlashWriteByUnit(nullptr, 0, 0, 0), QV_OK);
    EXPECT_EQ(lastCdb(), (std::vector<uint8_t>{0x1D, 0, 0, 0, 0x08, 0}));
    // A block the scanner does not have is refused by it.
    EXPECT_EQ(dev->DoCheckReturnError(dev->FlashWriteByUnit(buffer.data() + 8, 5, 0, 1)), 0xD0040013u);
    ASSERT_EQ(dev->FlashWriteEnd(), QV_OK);
}

TEST_F(Raven, InformationRecords) {
    open();
    FlashBlock b;
    b.address = 0x00120000, b.sizeKiB = 64, b.kind = 0x02, b.version = 0x1300, b.checksum = 0xFEFF;
    flash->addBlock(b);
    flash->addBlock(b);
    FLASHDATASOC record{};
    ASSERT_EQ(dev->FlashInformationRead(&record), QV_OK);
    EXPECT_EQ(lastCdb(), (std::vector<uint8_t>{0x1C, 0, 0, 0x43, 0xC4, 0}));
    EXPECT_EQ(record.count, 0x0200); // as it arrives: big-endian 2
    EXPECT_EQ(record.entries[1].address(), 0x00120000u);
    EXPECT_EQ(record.entries[1].version(), 0x1300);
    EXPECT_EQ(record.entries[1].sizeKiB(), 64);
    FLASHDATASOC_SNAPSHOT snap{};
    ASSERT_EQ(dev->FlashInformationSendSnapShot(&snap), QV_OK);
    EXPECT_EQ(snap.head[0], 0xF9);
    EXPECT_EQ(snap.head[1], 0x01);
    EXPECT_EQ(flash->sentInformation(true).size(), 4100u);
    EXPECT_EQ(lastCdb(), (std::vector<uint8_t>{0x1D, 0, 0, 0x10, 0x04, 0}));
    FLASHVERSIONSOC version{};
    flash->setSnapshotVersion(std::vector<uint8_t>(16, 'V'));
    ASSERT_EQ(dev->FlashVersionRead(&version), QV_OK);
    EXPECT_EQ(std::memcmp(version.mainVersion, "VVVV", 4), 0);
}

TEST_F(Raven, EmmcTransfers) {
    open(config(0x162C, "Quvindra Plover "), 50);
    auto transfer = std::make_unique<tag_eMMC_Transfer_st>();
    for (size_t i = 0; i < sizeof transfer->data; ++i)
        transfer->data[i] = uint8_t(i ^ (i >> 9));
    transfer->length = 254;
    transfer->position = 0;
    ASSERT_EQ(dev->EMMCDataSaveEx(kEmmcFirmData, transfer.get()), QV_OK);
    EXPECT_EQ(flash->received().back().params.size(), 260104u);
    EXPECT_EQ(lastCdb(), (std::vector<uint8_t>{0x1D, 0, 0x03, 0xF8, 0x08, 0}));
    EXPECT_EQ(flash->emmcStore().size(), 254u * 1024);

    transfer->length = 300;
    transfer->position = 0x01020304;
    ASSERT_EQ(dev->EMMCDataSaveSign(transfer.get()), QV_OK);
    const auto sign = flash->received().back().params;
    ASSERT_EQ(sign.size(), 308u);
    EXPECT_EQ(std::vector<uint8_t>(sign.begin(), sign.begin() + 8),
              (std::vector<uint8_t>{0xF8, 0x22, 0x01, 0x2C, 1, 2, 3, 4}));
    EXPECT_EQ(lastCdb(), (std::vector<uint8_t>{0x1D, 0, 0, 0x01, 0x34, 0}));

    const struct {
        uint16_t mode, count;
        std::vector<uint8_t> params;
    } writes[] = {{1, 254, {0xF8, 0x21, 0x01, 0, 0xFE, 0, 0, 0}}, {0, 0, {0xF8, 0x21, 0, 0, 0, 0x01, 0, 0}}};
    for (const auto& w : writes) {
        ASSERT_EQ(dev->EMMCWriteEx(w.mode, w.count), QV_OK);
        EXPECT_EQ(flash->received().back().params, w.params);
    }
    ASSERT_EQ(dev->EMMCWriteEx_PLOVER(1), QV_OK);
    EXPECT_EQ(flash->received().back().params, (std::vector<uint8_t>{0xFA, 0x21, 0x01, 0, 0, 0, 0, 0}));
    flash->setBusyRuns(1);
    EXPECT_EQ(dev->EMMCWriteExForRecv(0), kErrStillWorking);
    EXPECT_EQ(dev->EMMCWriteExForRecv(0), QV_OK);
}

TEST_F(Raven, ProgressJudgement) {
    open(config(0x031A, "Quvindra Harrier"), 51);
    // A refused sign: the progress says NG at once.
    flash->refuseSign(true);
    auto transfer = std::make_unique<tag_eMMC_Transfer_st>();
    transfer->length = 16;
    ASSERT_EQ(dev->EMMCDataSaveSign(transfer.get()), QV_OK);
    EXPECT_EQ(dev->ProgressStatusJudge(), kErrEmmcFailed);
    flash->refuseSign(false);
    ASSERT_EQ(dev->EMMCDataSaveSign(transfer.get()), QV_OK);
    // Working for three polls, then done: two 10-second waits on the clock.
    flash->setBusyRuns(3);
    const uint64_t before = clock.sleptMicros();
    EXPECT_EQ(dev->ProgressStatusJudge(), QV_OK);
    EXPECT_GE(clock.sleptMicros() - before, 30ull * 1000 * 1000);
    // Ten polls that all say working end as success, the Plover form without the long waits.
    flash->setBusyRuns(10);
    const uint64_t plover = clock.sleptMicros();
    EXPECT_EQ(dev->ProgressStatusJudge_PLOVER(), QV_OK);
    EXPECT_LT(clock.sleptMicros() - plover, 1000000u);
    flash->setBusyRuns(0);
    // Replies the table does not know.
    const struct {
        std::vector<uint8_t> reply;
        uint32_t code;
    } replies[] = {{{0x11, 0}, kErrNotReadyReply}, {{0x55, 0}, QV_ERR_READ_DATA}, {{0x00}, QV_ERR_READ_DATA}};
    for (const auto& r : replies) {
        flash->replaceNextReply(r.reply);
        EXPECT_EQ(dev->ProgressStatusJudge_PLOVER(), r.code);
    }
}

// Hostile replies: data flipped or cut, made-up residues and status bytes; every command answers a
// code and never copies more than it asked for (ASan watches the buffers).
TEST_F(Raven, HostileRepliesGiveCleanCodes) {
    open();
    FlashBlock block;
    block.sizeKiB = 8;
    flash->addBlock(block);
    sim->setHostileReplies(77, 3);
    std::mt19937 rng(5);
    for (int round = 0; round < 300; ++round) {
        uint8_t version[96];
        FLASHDATASOC_PLOVER info;
        FLASHVERSIONSOC snapshot;
        std::vector<uint8_t> data(8 * 1024 + 16, 0);
        uint8_t xfer[4];
        uint32_t rc = 0;
        switch (rng() % 6) {
        case 0:
            rc = dev->GetFirmVersion_HARRIER(version);
            break;
        case 1:
            rc = dev->FlashInformationRead_PLOVER(&info);
            break;
        case 2:
            rc = dev->FlashVersionRead(&snapshot);
            break;
        case 3:
            rc = dev->FlashReadByUnit(data.data(), 0, 0, 8);
            break;
        case 4:
            rc = dev->GetXferFSize(xfer);
            break;
        default:
            rc = dev->ProgressStatusJudge_PLOVER();
            break;
        }
        if (rc != QV_OK) (void)dev->DoCheckReturnError(rc);
        EXPECT_EQ(data[8 * 1024], 0) << "nothing written past the asked length";
    }
    sim->setHostileReplies(0, 0);
}
