// The network update of the Harrier against the network scanner simulator's REST persona: the
// firmware in chunks with their progress, the retry in smaller chunks with the sign, a cancel during
// the upload, and the search for the scanner after its restart, all on a manual clock.

#include "qv/firmware/FirmCommon.h"
#include "qv/firmware/QVFirmController.h"
#include "qv/firmware/QVFirmNetDevCtl.h"

#include "QVNetworkComFrwk/QVNetworkComFrwk.h"
#include "QvSvcPCWIFI/QvSvcPCWIFIFrmwk.h"
#include "qv/Clock.h"
#include "qv/Paths.h"
#include "qv/netsim/RestPersona.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"

#include <QDir>

#include <gtest/gtest.h>

#include <QFile>

#include <functional>
#include <vector>

using namespace qv::firmware;
using qv::netsim::RestFault;
using qv::netsim::RestPersona;

namespace {

// The same value as kDevHarrier in FirmCommon.h.
constexpr int kHarrier = 51;
constexpr qsizetype MiB = 1024 * 1024;

// Keeps every progress value in order and hands it on to onProgress within the same call, so a
// test can step in while the upload is still running.
struct Sink : FirmProgressSink {
    std::vector<double> values;
    std::function<void(double)> onProgress;
    void progress(double value, int) override {
        values.push_back(value);
        if (onProgress) onProgress(value);
    }
    void remainTime(const QString&, int) override {}
    void finishing(int) override {}
    void dockProgress(int, int, int) override {}
};

// Test bytes in which a misplaced piece shows up: i * 7 repeats every 256 bytes and i >> 11 shifts
// the run by one every 2048, so the whole repeats only after 512 KiB. Chunks of 2 MiB are
// multiples of that, which is why the tests check the offsets as well as the contents. Different
// seeds keep the firmware and the sign file apart.
QByteArray pattern(qsizetype size, int seed) {
    QByteArray b(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        b[i] = char(seed + i * 7 + (i >> 11));
    return b;
}

// prepare builds the simulated scanner, the network device control and the controller around one
// manual clock, and opens the device. A test then makes the single call CM_WifiUpdate_HARRIER and
// afterwards compares its result with what the persona received and what the sink recorded.
class WifiHarrier : public ::testing::Test {
protected:
    std::shared_ptr<qv::ManualClock> clock = std::make_shared<qv::ManualClock>();
    std::unique_ptr<RestPersona> persona;
    QvSvcPCWIFIDeviceFinder finder;
    std::unique_ptr<QVFirmNetDevCtl> net;
    std::unique_ptr<QVFirmController> ctl;
    Sink sink;
    QByteArray firmware, sign;
    int connectTries = 0;
    // Clock times of the first and the latest search attempt; -1 means that none has been made
    // yet.
    double firstTry = -1, lastTry = -1;

    static void SetUpTestSuite() { qv::netsim::ensureCoreApplication(); }
    void SetUp() override {
        // Code that asks for the shared clock and code that was handed one must see the same time,
        // so the same object serves both. TearDown takes it back out.
        qv::Clock::setShared(clock);
        // The home settings' user id, which the reservation names.
        const QString prefs = QString::fromStdString(qv::paths::preferencesDir());
        ASSERT_TRUE(QDir().mkpath(prefs));
        ASSERT_TRUE(qv::plist::writePlist(prefs + "/jp.co.quelt.QuvindraDazuSetting.plist",
                                          QVariantMap{{"Common", QVariantMap{{"UserID", "00ab12cd"}}}},
                                          qv::plist::Format::Xml));
        // These flags are static and outlive the controller, so a cancel set by one test would
        // otherwise still be set in the next.
        for (auto* flag : {&QVFirmController::bCancelButtonShow, &QVFirmController::bCancelButtonClick,
                           &QVFirmController::bCancelWhenUpload, &QVFirmController::bCancelUpdating,
                           &QVFirmController::bCancelMSGShow, &QVFirmController::bRedUpdateOK,
                           &QVFirmController::isAllRed})
            *flag = false;
    }
    void TearDown() override {
        // The controller holds plain pointers to net and sink, so it goes first; an open device is
        // released before its owner is destroyed.
        ctl.reset();
        if (net && net->deviceOpen()) net->ReleaseDevice(true);
        net.reset();
        qv::Clock::setShared(nullptr);
    }

    // A Harrier at 0A00 that comes back at `after` once it has been down `restartSeconds`, a firmware
    // file of `size` bytes for 0A01 and, when `signSize` is not 0, its sign file.
    void prepare(qsizetype size, qsizetype signSize = 0, const QString& after = "0A01",
                 double restartSeconds = 60) {
        persona = std::make_unique<RestPersona>("0A00");
        persona->setVersionAfterUpdate(after);
        persona->setRestartSeconds(restartSeconds);
        const QString dir = QString::fromStdString(qv::testing::makeTempDir("wifi"));
        const QString image = dir + "/Harrier_0A01.bin";
        firmware = pattern(size, 3);
        write(image, firmware);
        if (signSize) {
            sign = pattern(signSize, 9);
            write(dir + "/Harrier_0A01.sign", sign);
        }
        // A test may call prepare more than once, so a device left open by the previous round is
        // released before net is replaced.
        if (net && net->deviceOpen()) net->ReleaseDevice(true);
        net = std::make_unique<QVFirmNetDevCtl>(&finder, nullptr, clock.get());
        net->setDevCtlType(kHarrier);
        net->setStartFile({{"FirmVer", "0A01"}});
        ctl = std::make_unique<QVFirmController>(kHarrier, clock.get());
        ctl->setNetworkDevCtl(net.get());
        ctl->setProgressSink(&sink);
        UpdateFileInputs in;
        in.deviceType = kHarrier;
        in.startFile = {{"UpdateMode", 1}, {"FirmPath", image}, {"FirmVer", "0A01"}};
        ctl->setUpdateFileInputs(in);
        ctl->gbDeviceInfo = {{"Ip", persona->address()}};
        QVFirmController::WifiWizard wizard;
        // The controller calls this while it looks for the scanner after the restart. An attempt
        // counts as successful, with 0, only when both the session and the device for the update
        // could be made; otherwise it gives 1. The times are noted before the attempt, so failed
        // ones count too.
        wizard.connectToWifiScanner = [this]() -> uint32_t {
            ++connectTries;
            lastTry = clock->now();
            if (firstTry < 0) firstTry = lastTry;
            if (net->createSession(ctl->gbDeviceInfo) != 0) return 1;
            return net->CreateDeviceForFirmUp() == 0 ? 0 : 1;
        };
        wizard.checkFirmVersion = [this]() -> int { return net->CheckDeviceCondition(); };
        ctl->setWifiWizard(wizard);
        ASSERT_EQ(net->CreateDevice(ctl->gbDeviceInfo, QString(), 30.0, nullptr), 0u);
        ASSERT_EQ(net->CreateDeviceForFirmUp(), 0u);
    }
    // Returns void because ASSERT_TRUE leaves the function with a plain return. The file is
    // closed, and its data flushed, when f goes out of scope, before the controller reads it.
    static void write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The uploaded pieces of one target in the order they were recorded: 1 is the firmware, 2 the
    // sign file.
    std::vector<RestPersona::Chunk> chunks(int target) {
        std::vector<RestPersona::Chunk> out;
        for (const auto& p : persona->state().chunks)
            if (p.target == target) out.push_back(p);
        return out;
    }
    // The progress values of the upload (between the record's reset to 0 and the update).
    std::vector<double> uploadPercents() const {
        std::vector<double> out;
        // A value is kept only when it is above the last one kept, so 0, 30, 30, 60, 90 gives 30,
        // 60, 90.
        for (double v : sink.values)
            if (v > 0 && v <= 90 && (out.empty() || out.back() < v)) out.push_back(v);
        return out;
    }
};

TEST_F(WifiHarrier, FiveMiBGoInTwoMiBChunksAt30_60And90PercentAndTheScannerComesBackAtTheNewVersion) {
    prepare(5 * MiB);
    EXPECT_EQ(ctl->CM_WifiUpdate_HARRIER(), 0u);

    const auto sent = chunks(1);
    ASSERT_EQ(sent.size(), 3u);
    // 5 MiB is split into 2 + 2 + 1, so the last chunk is shorter and each offset is the sum of
    // the sizes before it.
    const qint64 expected[][2] = {{0, 2 * MiB}, {2 * MiB, 2 * MiB}, {4 * MiB, MiB}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(sent[i].offset, expected[i][0]) << i;
        EXPECT_EQ(sent[i].size, expected[i][1]) << i;
        EXPECT_EQ(sent[i].total, 5 * MiB);
    }
    EXPECT_EQ(persona->state().firmware, firmware);
    // The numbers go out as decimal texts, the chunk as the file part named "upload_file".
    const auto uploads = persona->peer().requestsTo("/api/v2/maintenance/firmware-control/");
    const QVariantMap second = uploads.at(1).json().value("parameters").toMap();
    EXPECT_EQ(second.value("upload_info").toMap(),
              (QVariantMap{{"total_size", "5242880"}, {"current_size", "2097152"}, {"offset", "2097152"}}));
    EXPECT_TRUE(uploads.at(1).body.contains("filename=\"upload_file\""));

    // The percent follows the number of chunks, not the bytes: one of three chunks is a third of
    // 90, thus 30, whereas 2 of 5 MiB would give 36.
    EXPECT_EQ(uploadPercents(), (std::vector<double>{30, 60, 90}));
    const QVariantMap update = persona->state().updateParameters;
    EXPECT_EQ(update.value("target_firm"), 1);
    EXPECT_EQ(update.value("control_option"), 4);
    EXPECT_EQ(update.value("control_detail").toMap().value("write_target_acf"), 31);
    EXPECT_TRUE(chunks(2).empty()) << "no sign without the eMMC mode";
    ASSERT_FALSE(sink.values.empty());
    EXPECT_EQ(sink.values.back(), kProgressDone);
    EXPECT_FALSE(ctl->m_bUpdateFailed);
    EXPECT_TRUE(QVFirmController::bCancelUpdating);
    // The scanner stays down for 60 s, so the first attempts have to fail before one succeeds.
    EXPECT_GT(connectTries, 1) << "the scanner was found at once, during its restart";
}

TEST_F(WifiHarrier, AFailedChunkGivesMinus18AndTheUploadIsRepeatedIn128KiBChunksWithTheSign) {
    prepare(3 * MiB + 5, 300 * 1024);
    // With this flag set the sign file is uploaded as well, as target 2.
    net->m_bEmmcUpdate = true;
    // The second upload request is answered with status 500, and no later one is, since the whole
    // repeat gets through.
    persona->addFault({"/api/v2/maintenance/firmware-control/", "upload", 2, 1, RestFault::Answer, 500,
                       QVariantMap{{"title", "internal_error"}}});
    EXPECT_EQ(ctl->CM_WifiUpdate_HARRIER(), 0u);

    const RestPersona::State s = persona->state();
    // A lower bound, because the search after the restart creates sessions too.
    EXPECT_GE(s.sessions, 2) << "a new session for the repeat";
    // 3 MiB is 24 chunks of 128 KiB, and the 5 bytes left over make a 25th; the 2-MiB chunk sent
    // before the failure comes on top.
    const auto firm = chunks(1);
    // One 2-MiB chunk went before the failure; the repeat starts again at 0 in 128-KiB chunks.
    ASSERT_EQ(firm.size(), 1u + 25u);
    EXPECT_EQ(firm[0].size, 2 * MiB);
    EXPECT_EQ(firm[1].offset, 0);
    for (size_t i = 1; i + 1 < firm.size(); ++i)
        EXPECT_EQ(firm[i].size, 128 * 1024) << i;
    EXPECT_EQ(firm.back().size, 5);
    EXPECT_EQ(s.firmware, firmware);
    const auto signs = chunks(2);
    // 300 KiB goes as 128 + 128 + 44 KiB.
    ASSERT_EQ(signs.size(), 3u);
    EXPECT_EQ(signs[0].size, 128 * 1024);
    EXPECT_EQ(signs[2].size, 300 * 1024 - 256 * 1024);
    EXPECT_EQ(s.sign, sign);
    // The failed first upload must not have started an update of its own.
    EXPECT_EQ(s.updates, 1);
    EXPECT_EQ(sink.values.back(), kProgressDone);
}

TEST_F(WifiHarrier, ACancelDuringTheUploadEndsWithMinus17AfterTheChunkAndNoUpdate) {
    prepare(5 * MiB);
    // 30 is reported after the first of three chunks, so the cancel arrives in the middle of the
    // upload, and the controller must notice it before it sends the second.
    sink.onProgress = [](double v) {
        if (v == 30) QVFirmController::bCancelButtonClick = true;
    };
    EXPECT_EQ(ctl->CM_WifiUpdate_HARRIER(), uint32_t(-17));
    EXPECT_EQ(chunks(1).size(), 1u);
    EXPECT_EQ(persona->state().updates, 0);
    EXPECT_FALSE(persona->state().locked) << "the reservation was given back";
    EXPECT_EQ(sink.values.back(), kProgressCancelled);
    EXPECT_TRUE(ctl->m_bUpdateFailed);
    EXPECT_FALSE(ctl->m_bfirmUpdateStatus);
}

TEST_F(WifiHarrier, AScannerThatIsNotBackIn240SecondsOrBackAtAnotherVersionFails) {
    struct Case {
        const char* after;
        double restartSeconds;
        uint32_t result;
    };
    // The first scanner stays down far longer than the 240 s of searching. The second is back
    // after 60 s, but at 0A02 where the start file names 0A01, and that gives a different error
    // code.
    for (const Case c : {Case{"0A01", 100000, kFirmErrGeneral}, Case{"0A02", 60, 0xFFFFFFFFu}}) {
        // Both rounds share one fixture, so the counters and the recorded values start afresh;
        // otherwise the time span would reach back into the previous round.
        connectTries = 0, firstTry = lastTry = -1;
        sink.values.clear();
        prepare(MiB, 0, c.after, c.restartSeconds);
        EXPECT_EQ(ctl->CM_WifiUpdate_HARRIER(), c.result) << c.after;
        EXPECT_EQ(persona->state().updates, 1);
        EXPECT_EQ(sink.values.back(), kProgressFailed) << c.after;
        EXPECT_TRUE(ctl->m_bUpdateFailed);
        if (c.result == kFirmErrGeneral) {
            // A try a second, for a little more than 240 s on the clock.
            EXPECT_GT(lastTry - firstTry, 240.0);
            EXPECT_LE(lastTry - firstTry, 242.0);
            EXPECT_GE(connectTries, 240);
        }
    }
}

} // namespace
