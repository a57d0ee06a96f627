// The setting commands' framing against the touch-panel persona: busy polling on the manual clock,
// re-locking, the status codes, the Tamarack chunks and reads, the batch sessions and the tool's
// USB error numbers.
#include "UsbTestSupport.h"

#include "wifitool/ScannerIFCommon.h"

#include "QvSvcPCWIFI/Bytes.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <vector>

using namespace usbtest;
using namespace wifitool;

namespace {

class FramingTest : public UsbFixture {
protected:
    // A scanner of that name, opened by the driver, the wizard working with it.
    std::shared_ptr<qv::scannersim::TouchPanelSim> openPanel(const char* name = "Quvindra Robin") {
        auto panel = plugPanel(name);
        const QString wizard = QString::fromLatin1(name);
        QueltAppContext::setUsbDeviceNameSource([wizard] { return wizard; });
        EXPECT_TRUE(begin());
        EXPECT_TRUE(QueltUSBDriver::sharedInstance().theHasFound());
        return panel;
    }
    // A no-operand request for an opcode.
    static std::vector<uint8_t> request(uint32_t op) {
        std::vector<uint8_t> r(kSendNoOpeSize);
        QueltUSBSetting::setSEND_NOOPE_ST(r.data(), op, 0, 0);
        return r;
    }
    int64_t run(uint32_t op, double timeout, std::vector<uint8_t>* reply = nullptr) {
        std::vector<uint8_t> send = request(op);
        std::vector<uint8_t> recv(kReplyHeadSize + 64);
        const int64_t rc = QueltUSBSetting::cmdExec(timeout, send.data(), uint32_t(send.size()), recv.data(),
                                                    uint32_t(recv.size()), "GetScannerInfo");
        if (reply) *reply = recv;
        return rc;
    }
};

TEST_F(FramingTest, BusyRepliesAreReadAgainEveryHalfSecond) {
    auto panel = openPanel();
    panel->setBusyReplies(6);
    panel->setSetupReply(4, 0, {'R', 'o', 'b'});
    std::vector<uint8_t> reply;
    EXPECT_EQ(run(4, 10, &reply), 0);
    EXPECT_EQ(panel->setupRequests().size(), 1u) << "the request is not sent again while busy";
    EXPECT_EQ(panel->busyAnswers(), 6);
    EXPECT_EQ(m_clock->sleptMicros(), 3000000u);
    EXPECT_EQ(reply[20], 'R');
    EXPECT_EQ(QueltGlobal::shared().theUSBDriver.load(), &QueltUSBDriver::sharedInstance());
    const std::vector<uint8_t>& sent = panel->setupRequests()[0];
    EXPECT_EQ(std::string(sent.begin(), sent.begin() + 16), "SETUP NET CMD   ");
    EXPECT_EQ(sent[17], 16); // request size: the operation header only
    EXPECT_EQ(qvpcwifi::getLE32(sent.data() + 20), 4u);
}

TEST_F(FramingTest, StatusBytesTable) {
    struct Case {
        std::vector<uint8_t> statuses;
        double timeout;
        int64_t code;
        size_t requests;
    } const cases[] = {
        {{1}, 0, 9, 1},      {{1, 1, 1, 1, 1}, 1.9, 9, 1}, {{0x80}, 5, 128, 1}, {{0x81}, 5, 7, 1},
        {{0x82}, 5, 130, 1}, {{0x42}, 5, 91, 1},           {{0x83}, 5, 0, 2},   {{0x83, 0x83}, 5, 0, 3},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        auto panel = openPanel();
        panel->scriptSetupStatuses(4, c.statuses);
        SCOPED_TRACE(testing::Message() << "first status " << int(c.statuses[0]) << " timeout " << c.timeout);
        EXPECT_EQ(run(4, c.timeout), c.code);
        EXPECT_EQ(panel->setupRequests().size(), c.requests);
        if (c.statuses[0] == 0x83) {
            EXPECT_EQ(panel->setupStarts(), int(c.requests) - 1);
            EXPECT_EQ(g_BatchMode & kBatchSetup, kBatchSetup);
        }
    }
}

TEST_F(FramingTest, AFailedRelockGives131) {
    auto panel = openPanel();
    panel->scriptSetupStatuses(4, {0x83});
    panel->setPhaseReply(0x81);
    EXPECT_EQ(run(4, 5), 131);
    EXPECT_EQ(panel->setupRequests().size(), 1u);
}

TEST_F(FramingTest, TransferTimeOutGivesOneAndOtherFailures90) {
    openPanel();
    // The first read is the send's status block; the second the reply.
    m_scanners[0]->addFault({qv::scannersim::PipeSel::In, 1, qv::scannersim::CallFault::Timeout});
    EXPECT_EQ(run(4, 5), 1);
    EXPECT_EQ(QueltUSBDriver::sharedInstance().theLastError(), QueltUSBDriver::kErrTimeout);
    m_scanners[0]->addFault({qv::scannersim::PipeSel::Out, 0, qv::scannersim::CallFault::Stall});
    EXPECT_EQ(run(4, 5), 90);
    EXPECT_EQ(QueltUSBDriver::sharedInstance().theLastError(), QueltUSBDriver::kErrWrite);
}

TEST_F(FramingTest, LockAndUnlockTheSettingSession) {
    auto panel = openPanel();
    EXPECT_EQ(QueltUSBSetting::LockScanner(), 0);
    EXPECT_EQ(g_BatchMode.load(), kBatchSetup);
    EXPECT_EQ(QueltUSBSetting::UnlockScanner(), 0);
    EXPECT_EQ(g_BatchMode.load(), 0u);
    panel->setPhaseReply(0x85);
    EXPECT_EQ(QueltUSBSetting::LockScanner(), 0x85);
    EXPECT_EQ(g_BatchMode.load(), kBatchSetup) << "set once the reply was read";
    EXPECT_EQ(panel->setupStarts(), 2);
    EXPECT_EQ(panel->setupEnds(), 1);
}

TEST_F(FramingTest, BatchStartFromTheSettingSession) {
    auto panel = openPanel("Quvindra Falcon");
    g_BatchMode = kBatchSetup;
    EXPECT_EQ(QueltUSBSetting::DoBatch(true, 2), 0);
    EXPECT_EQ(panel->setupEnds(), 1);
    EXPECT_EQ(g_BatchMode.load(), 0x02u);
    const std::vector<uint8_t> page = m_scanners[0]->lastDataOut(0x15);
    ASSERT_EQ(page.size(), 12u);
    EXPECT_EQ(page[4], 0x2C);
    EXPECT_EQ(page[6], 0x16);
    // The end of a mode that is not open sends nothing.
    const size_t cdbs = m_scanners[0]->cdbs().size();
    EXPECT_EQ(QueltUSBSetting::DoBatch(false, 4), 0);
    EXPECT_EQ(m_scanners[0]->cdbs().size(), cdbs);
    EXPECT_EQ(QueltUSBSetting::DoBatch(false, 2), 0);
    EXPECT_EQ(g_BatchMode.load(), 0u);
    EXPECT_EQ(m_scanners[0]->lastDataOut(0x15)[6], 0x17);
}

TEST_F(FramingTest, TamarackBodyGoesOutInChunksOf4056) {
    auto panel = openPanel("Quvindra Harrier");
    panel->setAppPostResponder([](uint32_t, const std::vector<uint8_t>&) {
        qv::scannersim::TouchPanelSim::AppReply r;
        const std::string json = "{\"result_code\":0}";
        r.data.assign(json.begin(), json.end());
        return r;
    });
    const QByteArray body(9000, 'j');
    TamarackHead head;
    head.opeCode = 10;
    head.total = 9000;
    std::vector<uint8_t> recv(kTamarackBuffer);
    uint32_t total = 0;
    EXPECT_EQ(QueltUSBSetting::cmdPostInfoForTamarack(30, head,
                                                      reinterpret_cast<const uint8_t*>(body.constData()),
                                                      9000, recv.data(), &total, "SetWifiSetting"),
              0);
    const auto& chunks = panel->appPostChunks();
    ASSERT_EQ(chunks.size(), 3u);
    const uint32_t offsets[] = {0, 4056, 8112}, lengths[] = {4056, 4056, 888};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(chunks[size_t(i)].offset, offsets[i]);
        EXPECT_EQ(chunks[size_t(i)].length, lengths[i]);
        EXPECT_EQ(chunks[size_t(i)].total, 9000u);
        EXPECT_EQ(chunks[size_t(i)].code, 10u);
    }
    EXPECT_EQ(panel->lastAppMessage().size(), 9000u);
    EXPECT_EQ(total, 17u);
}

TEST_F(FramingTest, TamarackReadAsksAgainFromWhatArrived) {
    auto panel = openPanel("Quvindra Harrier");
    std::vector<uint8_t> data(5000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t('a' + i % 26);
    panel->setAppGetResponder([&data](uint32_t, const std::vector<uint8_t>&) {
        qv::scannersim::TouchPanelSim::AppReply r;
        r.data = data;
        return r;
    });
    QByteArray json;
    TamarackHead head;
    ASSERT_EQ(QueltUSBSetting::setSEND_TAMARACKHEAD_ST(&head, {{"section", "network"}}, &json, 9, 1), 0);
    QByteArray collected;
    uint32_t total = 0;
    EXPECT_EQ(
        QueltUSBSetting::cmdGetInfoForTamarack(30, head, reinterpret_cast<const uint8_t*>(json.constData()),
                                               uint32_t(json.size()), &collected, &total, "GetScannerInfo"),
        0);
    const auto& asks = panel->appGetAsks();
    ASSERT_EQ(asks.size(), 2u);
    EXPECT_EQ(asks[0].received, 0u);
    EXPECT_EQ(asks[1].received, 4076u);
    EXPECT_EQ(total, 5000u);
    EXPECT_EQ(collected, QByteArray(reinterpret_cast<const char*>(data.data()), 5000));
    EXPECT_EQ(panel->lastAppRequest(), std::vector<uint8_t>(json.begin(), json.end()));
}

TEST_F(FramingTest, TamarackReplyAboveOneMebibyteIsATransferError) {
    auto panel = openPanel("Quvindra Harrier");
    panel->setAppGetResponder([](uint32_t, const std::vector<uint8_t>&) {
        qv::scannersim::TouchPanelSim::AppReply r;
        r.data.assign(1024 * 1024 + 1, 'x');
        return r;
    });
    TamarackHead head;
    head.opeCode = 9;
    QByteArray collected;
    uint32_t total = 0;
    EXPECT_EQ(
        QueltUSBSetting::cmdGetInfoForTamarack(30, head, nullptr, 0, &collected, &total, "GetScannerInfo"),
        90);
    EXPECT_EQ(panel->appGetAsks().size(), 1u);
}

TEST_F(FramingTest, TamarackBusyIncludes0x81AndLastsItsTimeOut) {
    auto panel = openPanel("Quvindra Harrier");
    panel->setBusyReplies(-1);
    TamarackHead head;
    head.opeCode = 9;
    QByteArray collected;
    uint32_t total = 0;
    EXPECT_EQ(
        QueltUSBSetting::cmdGetInfoForTamarack(2, head, nullptr, 0, &collected, &total, "GetScannerInfo"), 9);
    EXPECT_EQ(m_clock->sleptMicros(), 2000000u);
}

TEST(TamarackResultTest, ResultOrErrorCodeIsMapped) {
    struct Case {
        const char* reply;
        int64_t run, code;
    } const cases[] = {{"", 90, 90},
                       {"{\"error_code\":16}", 91, 1},
                       {"{\"result_code\":258,\"error_code\":16}", 91, 258},
                       {"{\"other\":1}", 91, 0},
                       {"{\"result_code\":\"16\"}", 91, 0},
                       {"not json", 91, 90}};
    for (const Case& c : cases)
        EXPECT_EQ(QueltUSBSetting::resultCodeForTamarack(QByteArray(c.reply), c.run, 4), c.code) << c.reply;
}

TEST_F(FramingTest, StoredErrorReplacesStoredWarning) {
    // Two targets (warning 1); the first has no bulk-in pipe (error 5).
    auto noIn = panelScanner("Quvindra Robin", 0x14100000);
    noIn.endpoints = {{0x02, qv::usb::Direction::Out, qv::usb::TransferType::Bulk, 512, 0}};
    m_scanners.push_back(std::make_shared<qv::scannersim::SimScanner>(noIn, m_clock.get()));
    m_bus->plug(m_scanners.back());
    plugPanel("Quvindra Raven", 0x14200000);
    ASSERT_TRUE(begin());
    QueltUSBDriver& d = QueltUSBDriver::sharedInstance();
    EXPECT_EQ(d.theLastWarning(), QueltUSBDriver::kWarnMulti);
    EXPECT_EQ(d.theLastError(), QueltUSBDriver::kErrPipes);
    EXPECT_EQ(d.theDeviceName(), "Quvindra Raven");
    QueltUSBSetting::GetLastUSBError();
    EXPECT_EQ(QueltGlobal::shared().theLastUsbError, 94);
}

TEST_F(FramingTest, ReturnedSecretIsDescrambledInPlace) {
    uint8_t field[193] = {};
    ASSERT_TRUE(
        ScannerIFCommon::scrambleField(field, sizeof field, "wifi-key", ScannerIFCommon::getEncryptionKey()));
    EXPECT_TRUE(QueltUSBSetting::decodeSecKey(field, sizeof field));
    EXPECT_STREQ(reinterpret_cast<const char*>(field), "wifi-key");
    uint8_t odd[8] = {'1', '2', 0};
    EXPECT_FALSE(QueltUSBSetting::decodePassword(odd, sizeof odd));
}

// The INI file helpers beside the framing: a write makes its folder and lands whole; a read takes one
// key of one section, and a file that cannot be parsed reads as 0 or nothing.
TEST(IniFileHelpersTest, WriteMakesItsFolderAndReadsTakeOneKey) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString dir = home.filePath("a/b");
    const QString path = dir + "/QueltQvWifiToolQCApi.ini";
    const QByteArray text = "[RetVal]\nLockScanner = 7\nName = Robin\n[Other]\nLockScanner = 3\n";
    ASSERT_TRUE(QueltUSBSetting::putInifile(reinterpret_cast<const uint8_t*>(text.constData()),
                                            uint32_t(text.size()), dir, path));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), text);
    EXPECT_EQ(QueltUSBSetting::getInifileInt("RetVal", "LockScanner", path), 7);
    EXPECT_EQ(QueltUSBSetting::getInifileInt("Other", "LockScanner", path), 3);
    EXPECT_EQ(QueltUSBSetting::getInifileString("RetVal", "Name", path), "Robin");
    EXPECT_EQ(QueltUSBSetting::getInifileInt("RetVal", "Missing", path), 0);
    EXPECT_TRUE(QueltUSBSetting::getInifileString("RetVal", "Missing", path).isNull());

    const QByteArray broken = "[RetVal\nLockScanner = 7\n";
    ASSERT_TRUE(QueltUSBSetting::putInifile(reinterpret_cast<const uint8_t*>(broken.constData()),
                                            uint32_t(broken.size()), QString(), path));
    EXPECT_EQ(QueltUSBSetting::getInifileInt("RetVal", "LockScanner", path), 0);
    EXPECT_TRUE(QueltUSBSetting::getInifileString("RetVal", "LockScanner", path).isNull());
    EXPECT_EQ(QueltUSBSetting::getInifileInt("RetVal", "LockScanner", home.filePath("absent.ini")), 0);
    // A folder where the file should be: the write fails and says so.
    EXPECT_FALSE(QueltUSBSetting::putInifile(reinterpret_cast<const uint8_t*>(text.constData()),
                                             uint32_t(text.size()), QString(), dir));
}

} // namespace
