// The collector's USB side on the scanner simulator: the shared lock, the pipes, the readers' request
// sizes and files, and whole USB passes (also with broken replies and a scanner pulled out).

#include "qv/Clock.h"
#include "qv/devicetrace/RAVEN_USBSetting.h"
#include "qv/devicetrace/USBDriver.h"
#include "qv/devicetrace/UsbPass.h"
#include "qv/scannersim/DiagnosticSim.h"
#include "qv/scannersim/ScannerSim.h"
#include "qv/usb/DeviceLock.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>

using namespace qv::devicetrace;
using namespace qv::scannersim;

namespace {

// Reads n bytes from `at`, the most significant first: 01 E2 40 gives 0x01E240, or 123456. A field
// reaching past the end of a short request throws from at() and so fails the test. More than four
// bytes would push the first ones out of the 32-bit result.
uint32_t be(const std::vector<uint8_t>& d, size_t at, size_t n) {
    uint32_t v = 0;
    for (size_t i = 0; i < n; ++i)
        v = v << 8 | d.at(at + i);
    return v;
}

// Fixture for a simulated bus with no scanner plugged in yet. The code under test is reached
// through static functions and one shared driver, whose state outlives a test, so set-up and
// tear-down must put back the clock, the backend and the connection around each test.
class UsbReaders : public ::testing::Test {
protected:
    void SetUp() override {
        qv::Clock::setShared(m_clock);
        ASSERT_TRUE(m_folder.isValid());
        RAVEN_USBSetting::resetState();
        RAVEN_USBSetting::setTemporaryFolder(m_folder.path());
        USBDriver::sharedInstance().setBackend(m_bus);
    }
    void TearDown() override {
        // The release comes first, while the bus and the clock of this test are still installed.
        // Several tests have already released by then, so a second release has to be harmless.
        RAVEN_USBSetting::ReleaseUSBConnection();
        USBDriver::sharedInstance().setBackend(nullptr);
        qv::Clock::setShared(nullptr);
    }
    // Plugs in one more scanner and returns its diagnostic records. The scanner shares that
    // object, so a test may fill the records after plugging and later read the requests logged in
    // it. An empty endpoint list keeps the simulator's default pipes.
    std::shared_ptr<DiagnosticSim> plug(const char* name, std::vector<qv::usb::UsbEndpoint> endpoints = {}) {
        SimConfig config;
        config.family = Family::Curlew;
        config.productName = name;
        if (!endpoints.empty()) config.endpoints = endpoints;
        auto scanner = std::make_shared<SimScanner>(config, m_clock.get());
        auto diagnostics = std::make_shared<DiagnosticSim>();
        scanner->setExtension(diagnostics);
        m_scanners.push_back(scanner);
        m_bus->plug(scanner);
        return diagnostics;
    }
    // Connects to the model's scanner and names the files after the scanner found.
    void connect(const char* model) {
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on
        // without a connection or a file prefix.
        ASSERT_EQ(RAVEN_USBSetting::InitUSBConnection(QString::fromLatin1(model)), 0);
        RAVEN_USBSetting::setPrefixName(RAVEN_USBSetting::GetDeviceName());
    }
    QStringList files() const { return QDir(m_folder.path()).entryList(QDir::Files, QDir::Name); }
    // A file that is missing or cannot be opened reads as empty, so a test that must tell the two
    // apart looks in files() as well.
    QByteArray file(const QString& name) const {
        QFile f(m_folder.path() + u'/' + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The data requests of a kind's keyword, as (offset, chunk) pairs.
    static std::vector<std::pair<uint32_t, uint32_t>> dataRequests(const DiagnosticSim& d,
                                                                   const char* keyword) {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        // The length is tested first because the chunk size is read from bytes 22 and 23 and the
        // offset from bytes 24 to 27, the last of a 28-byte request. The keyword must fill all 16
        // bytes, padded with spaces, as its terminator is not compared.
        for (const auto& r : d.requests)
            if (r.size() == 28 && std::memcmp(r.data(), keyword, 16) == 0)
                out.emplace_back(be(r, 24, 4), be(r, 22, 2));
        return out;
    }

    // Declared before the bus and the scanners, and so destroyed after them: each scanner is given
    // a raw pointer to this clock.
    std::shared_ptr<qv::ManualClock> m_clock = std::make_shared<qv::ManualClock>();
    std::shared_ptr<SimBus> m_bus = std::make_shared<SimBus>();
    // In plugging order, so back() is the scanner of the latest plug() call. The tests that unplug
    // or break a scanner rely on that.
    std::vector<std::shared_ptr<SimScanner>> m_scanners;
    QTemporaryDir m_folder;
};

TEST_F(UsbReaders, TheSharedLockHeldElsewhereIsTriedTenTimesThenTheScannerIsNotFound) {
    plug("Quvindra Raven");
    // A second lock object in the same process stands in for the other tool, so the lock has to
    // exclude other objects and not just other processes.
    qv::usb::DeviceLock other;
    ASSERT_TRUE(other.open());
    ASSERT_TRUE(other.tryTake());
    const uint64_t before = m_clock->sleptMicros();
    EXPECT_EQ(RAVEN_USBSetting::InitUSBConnection(QStringLiteral("Quvindra Raven")), kUsbNotFound);
    // Ten waits of 300 ms make exactly 3 s, so there is a wait after the last attempt too. Any
    // other sleep added to the connection would break this equality.
    EXPECT_EQ(m_clock->sleptMicros() - before, 10u * 300000u);
    EXPECT_FALSE(USBDriver::sharedInstance().IsValid());
    RAVEN_USBSetting::ReleaseUSBConnection();
    other.release();
    EXPECT_EQ(RAVEN_USBSetting::InitUSBConnection(QStringLiteral("Quvindra Raven")), 0);
    EXPECT_TRUE(USBDriver::sharedInstance().holdsLock());
    // Released once: another tool takes it at its first attempt.
    RAVEN_USBSetting::ReleaseUSBConnection();
    EXPECT_FALSE(USBDriver::sharedInstance().holdsLock());
    EXPECT_TRUE(other.tryTake());
}

TEST_F(UsbReaders, ConnectionCodes) {
    // `code` is what the connection returns; `error` and `warning` are what the driver keeps
    // afterwards. Two matching scanners set only the warning, and missing pipes only the error.
    struct Case {
        const char* what;
        std::vector<const char*> plugged;
        std::vector<qv::usb::UsbEndpoint> endpoints;
        int64_t code;
        int32_t error, warning;
    };
    const std::vector<qv::usb::UsbEndpoint> inOnly{
        {0x81, qv::usb::Direction::In, qv::usb::TransferType::Bulk, 512, 0}};
    // A Curlew also counts as wanted when a Raven is asked for, while a Robin does not. That is
    // why Raven plus Curlew is a multiple connection and a Robin alone is not found.
    const std::vector<Case> cases{
        {"no scanner", {}, {}, kUsbNotFound, 0, 0},
        {"another model only", {"Quvindra Robin"}, {}, kUsbNotFound, 0, 0},
        {"a bulk-in pipe only", {"Quvindra Raven"}, inOnly, kUsbCreateDevice, USBDriver::kErrPipes, 0},
        {"two wanted scanners",
         {"Quvindra Raven", "Quvindra Curlew"},
         {},
         kUsbMultiConnect,
         0,
         USBDriver::kWarnMulti},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Nothing is unplugged in this loop, so each case needs an empty bus. Otherwise the Raven
        // of the pipe case would still be there in the next one.
        m_bus = std::make_shared<SimBus>();
        USBDriver::sharedInstance().setBackend(m_bus);
        for (const char* name : c.plugged)
            plug(name, c.endpoints);
        EXPECT_EQ(RAVEN_USBSetting::InitUSBConnection(QStringLiteral("Quvindra Raven")), c.code);
        EXPECT_EQ(USBDriver::sharedInstance().theLastError(), c.error);
        EXPECT_EQ(USBDriver::sharedInstance().theLastWarning(), c.warning);
        RAVEN_USBSetting::ReleaseUSBConnection();
    }
}

TEST_F(UsbReaders, ARavenPassFindingACurlewNamesEveryFileAfterTheCurlew) {
    auto d = plug("Quvindra Curlew");
    for (int i = 0; i < 3; ++i)
        d->flash[{2, 0}].push_back(std::vector<uint8_t>(100, uint8_t(i)));
    d->files["/var/scanner/app/log/data.tgz"] = std::vector<uint8_t>(10, 1);
    PassValues pass;
    EXPECT_EQ(GetScannerSupportData(&pass, QStringLiteral("Quvindra Raven")), 0)
        << qPrintable(pass.errorText);
    EXPECT_EQ(pass.deviceName, QStringLiteral("Quvindra Curlew"));
    EXPECT_EQ(pass.scannerCount, 1);
    const QStringList names = files();
    // Without this, the loop over the names would pass on an empty folder.
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names)
        EXPECT_TRUE(name.startsWith(QStringLiteral("Quvindra Curlew_"))) << qPrintable(name);
    for (const char* name : {"Inquiry.bin", "GetHWStatus.bin", "EEPROM.bin", "EEPROMEX.bin", "EEPROMBkup.bin",
                             "FirmVL.bin", "LIFETIME.bin", "ScfLog000.bin", "ScfLog001.bin", "ScfLog002.bin",
                             "MemDump00.bin", "MemDump06.bin", "PRNU.bin", "LinuxLog_data.tgz"})
        EXPECT_TRUE(names.contains(QStringLiteral("Quvindra Curlew_") + name)) << name;
    // The Raven's sizes: the firmware versions of 64 bytes behind the 32-byte model-name header,
    // which carries the name asked for.
    EXPECT_EQ(file(QStringLiteral("Quvindra Curlew_FirmVL.bin")).size(), 32 + 64);
    EXPECT_TRUE(file(QStringLiteral("Quvindra Curlew_FirmVL.bin")).startsWith("Quvindra Raven\0"));
    // The whole list is compared, so a second shell command, or a repeat of this one, fails the
    // test.
    EXPECT_EQ(d->shellCommands, std::vector<std::string>{"/usr/local/scanner/bin/app/appgettrc -c data"});
    EXPECT_EQ(d->count("SETUP NET START "), 1);
    EXPECT_EQ(d->count("SETUP NET END   "), 1);
    // Checked before TearDown releases anything, so the pass itself must have given the lock back.
    EXPECT_FALSE(USBDriver::sharedInstance().holdsLock());
}

TEST_F(UsbReaders, ARobinWithAnAukletSerialNumberWritesEveryFileAsTheAuklet) {
    auto d = plug("Quvindra Robin");
    // The serial number is spread over the EEPROM: the prefix at 92, a letter at 120 and a
    // three-byte number at 100, highest byte first. Together they read D2A, B and 123456, and the
    // D2A scanner is reported as an Auklet although its product name says Robin.
    std::memcpy(d->eeprom.data() + 92, "D2A", 3);
    d->eeprom[120] = 'B';
    d->eeprom[100] = 0x01, d->eeprom[101] = 0xE2, d->eeprom[102] = 0x40; // 123456
    PassValues pass;
    // The return code is left unchecked, as this test is about the names alone.
    GetScannerSupportData(&pass, QStringLiteral("Quvindra Robin"));
    EXPECT_EQ(pass.deviceName, QStringLiteral("Quvindra Auklet"));
    EXPECT_EQ(formatSerialNumber(pass.info), QStringLiteral("D2AB123456"));
    const QStringList names = files();
    EXPECT_TRUE(names.contains(QStringLiteral("Quvindra Auklet_EEPROM.bin")));
    EXPECT_TRUE(names.contains(QStringLiteral("Quvindra Auklet_Inquiry.bin")));
    for (const QString& name : names)
        EXPECT_FALSE(name.startsWith(QStringLiteral("Quvindra Robin"))) << qPrintable(name);
}

TEST_F(UsbReaders, AModelOutsideTheVersionTableSendsTheRequestAndWritesNoFile) {
    auto d = plug("Quvindra Raven");
    connect("Quvindra Raven");
    // The model passed in decides, not the scanner connected: a Raven is on the bus, yet asking
    // for a Lark sends the request and returns before any reply is read.
    EXPECT_EQ(RAVEN_USBSetting::GetFirmVersion(QStringLiteral("Quvindra Lark")), kUsbUnavailableDevice);
    EXPECT_EQ(d->count("GET FIRMVERSION "), 1);
    EXPECT_EQ(d->receives, 0);
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(UsbReaders, AnEmmcBackupOfLength100IsKeptInItsWholeArea) {
    auto d = plug("Quvindra Harrier");
    d->backupLength = 100;
    // The whole backup is filled, beyond the 100 bytes it declares, so the zeros expected later
    // show that the reader stops at the declared length. In the file, the header takes 32 bytes,
    // the data runs to 132, and 8192 - 100 = 8092 zeros follow.
    std::fill(d->backup.begin(), d->backup.end(), 0xAB);
    connect("Quvindra Harrier");
    EXPECT_EQ(RAVEN_USBSetting::GetEEPROM_Backup(), 0);
    const QByteArray bytes = file(QStringLiteral("Quvindra Harrier_eMMCBkup.bin"));
    ASSERT_EQ(bytes.size(), 32 + 8192);
    EXPECT_EQ(bytes.mid(32, 100), QByteArray(100, char(0xAB)));
    EXPECT_EQ(bytes.mid(132), QByteArray(8092, 0));
    EXPECT_EQ(d->count("DIAG END        "), 1);
}

TEST_F(UsbReaders, FlashRecordsTravelIn512ByteChunksAndAnEmptyOneEndsTheReader) {
    auto d = plug("Quvindra Raven");
    std::vector<uint8_t> log(1025);
    for (size_t i = 0; i < log.size(); ++i)
        log[i] = uint8_t(i * 7);
    d->flash[{2, 0}] = {log};
    // The third dump has data on purpose: it must stay unread because the empty second one ends
    // the reader.
    d->flash[{0, 0}] = {std::vector<uint8_t>(10, 1), {}, std::vector<uint8_t>(10, 3)};
    connect("Quvindra Raven");
    EXPECT_EQ(RAVEN_USBSetting::GetFlashLog(1, 0), 0);
    using Chunks = std::vector<std::pair<uint32_t, uint32_t>>;
    // 1025 bytes leave one byte after two full chunks. That last request is rounded up to 2, yet
    // the file must still hold exactly 1025 bytes.
    EXPECT_EQ(dataRequests(*d, "GET DEV LOGM DAT"), (Chunks{{0, 512}, {512, 512}, {1024, 2}}));
    EXPECT_EQ(file(QStringLiteral("Quvindra Raven_ScfLog000.bin")),
              QByteArray(reinterpret_cast<const char*>(log.data()), 1025));
    EXPECT_EQ(RAVEN_USBSetting::GetFlashDump(1, 0), 0);
    // The closing request is still sent, once, when an empty record stops the reader early.
    EXPECT_EQ(d->count("GET DUMP END    "), 1);
    EXPECT_TRUE(files().contains(QStringLiteral("Quvindra Raven_ScfDump000.bin")));
    EXPECT_FALSE(files().contains(QStringLiteral("Quvindra Raven_ScfDump001.bin")));
    EXPECT_FALSE(files().contains(QStringLiteral("Quvindra Raven_ScfDump002.bin")));
    // The reading dump is not asked for when the inquiry page did not offer it.
    const size_t sent = d->requests.size();
    EXPECT_EQ(RAVEN_USBSetting::GetFlashDump(1, 1), 0);
    EXPECT_EQ(d->requests.size(), sent);
}

TEST_F(UsbReaders, AScannerFileStillFlaggedForMoreAfterTwoFullPiecesIsAskedAThirdTime) {
    auto d = plug("Quvindra Raven");
    // 8160 is exactly two pieces of 4080 bytes, so the end of the file falls on a piece boundary.
    // The third request must add no bytes to the result.
    d->files["/var/scanner/app/log/data.tgz"] = std::vector<uint8_t>(8160, 0x42);
    connect("Quvindra Raven");
    EXPECT_EQ(RAVEN_USBSetting::GetSupportData(100, QStringLiteral("/var/scanner/app/log/data.tgz")), 0);
    EXPECT_EQ(d->count("SETUP NET CMD   "), 3);
    EXPECT_EQ(file(QStringLiteral("Quvindra Raven_LinuxLog_data.tgz")), QByteArray(8160, 0x42));
}

TEST_F(UsbReaders, TheEmmcTraceLogIsAskedAgainWhileNotReadyAndReadAgainWhileInProgress) {
    auto d = plug("Quvindra Harrier");
    d->appArchives["trace"] = std::vector<uint8_t>(5000, 0x10);
    d->appArchives["panic"] = std::vector<uint8_t>(10, 0x20);
    // Each reply uses up one status. 0x11 means the request itself is sent again; 0x81 means only
    // the reply is read again. So the first two replies cost a new request each, and the third
    // request is read four times: three times in progress, then with data.
    d->appStatuses = {0x11, 0x11, 0x81, 0x81, 0x81};
    connect("Quvindra Harrier");
    EXPECT_EQ(RAVEN_USBSetting::GetEMMCLinuxLog(), 0);
    std::vector<uint32_t> offsets;
    for (const auto& r : d->requests)
        if (std::memcmp(r.data(), "EXEC APP FUNC   ", 16) == 0) offsets.push_back(be(r, 24, 4));
    // Trace: three requests at 0, then the second piece; panic: one request.
    EXPECT_EQ(offsets, (std::vector<uint32_t>{0, 0, 0, 4080, 0}));
    // Three first replies, three repeated reads while in progress, one for the second trace piece
    // (5000 - 4080 = 920 bytes) and one for the panic log.
    EXPECT_EQ(d->receives, 3 + 3 + 1 + 1);
    EXPECT_EQ(file(QStringLiteral("Quvindra Harrier_LinuxLog_data(trace).tgz")), QByteArray(5000, 0x10));
    EXPECT_EQ(file(QStringLiteral("Quvindra Harrier_LinuxLog_data(panic).tgz")), QByteArray(10, 0x20));
}

TEST_F(UsbReaders, CommandLayerStatuses) {
    struct Case {
        std::vector<uint8_t> statuses;
        int64_t code;
    };
    // Status 1 means busy and is polled again; 0x81 ends the command as failed here, unlike in the
    // trace log, where it means in progress. The lists of 200 are longer than the polls allowed,
    // so the simulator does not run out of statuses before the time limit.
    for (const Case& c : std::vector<Case>{{{}, 0},
                                           {{0x80}, kUsbStatus80},
                                           {{1, 0x81}, kUsbCmdFailed},
                                           {std::vector<uint8_t>(200, 1), kUsbCmdTimeout},
                                           {std::vector<uint8_t>(200, 16), 16}}) {
        auto d = plug("Quvindra Raven");
        d->commandStatuses = c.statuses;
        connect("Quvindra Raven");
        uint8_t request[40] = {};
        RAVEN_USBSetting::setPlistCmdHead(request, 20);
        RAVEN_USBSetting::setPlistSendInnerData(request, 0xF001, 4);
        uint8_t answer[36];
        EXPECT_EQ(RAVEN_USBSetting::cmdExec(100, request, sizeof request, answer, sizeof answer, {}), c.code);
        // A poll a second: the time limit of 100 s ends a scanner that stays busy.
        EXPECT_LE(d->receives, 102);
        RAVEN_USBSetting::ReleaseUSBConnection();
        // Each round plugs in a new scanner; leaving the old one would make the next connection a
        // multiple one.
        m_bus->unplug(m_scanners.back());
    }
    auto d = plug("Quvindra Raven");
    // Here the command itself succeeds and the refusal is in the answer, so the 16 comes back as
    // kUsbAppRejected, not as the bare number that a command status of 16 gives.
    d->codeSetResult = 16;
    connect("Quvindra Raven");
    EXPECT_EQ(RAVEN_USBSetting::CodeSetMode(100, 1), kUsbAppRejected);
}

TEST_F(UsbReaders, BrokenRepliesAndAScannerPulledOutEndThePassWithACodeAndFreeTheLock) {
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        auto d = plug(seed % 2 ? "Quvindra Raven" : "Quvindra Harrier");
        d->flash[{2, 0}] = {std::vector<uint8_t>(3000, 1)};
        d->appArchives["trace"] = std::vector<uint8_t>(9000, 2);
        d->files["/var/scanner/app/log/data.tgz"] = std::vector<uint8_t>(9000, 3);
        d->flashBlocks = 3;
        d->flashTable.assign(52, 4);
        // Set after the records are filled and before the pass, so the broken replies fall on
        // multi-piece transfers: each of the 9000-byte archives needs more than one piece.
        m_scanners.back()->setHostileReplies(seed, 3);
        PassValues pass;
        // The code is not checked, since what a seed breaks may or may not stop the pass. What
        // counts is that the pass returns and the lock is free.
        GetScannerSupportData(&pass, QLatin1String(seed % 2 ? "Quvindra Raven" : "Quvindra Harrier"));
        EXPECT_FALSE(USBDriver::sharedInstance().holdsLock());
        m_bus->unplug(m_scanners.back());
    }
    plug("Quvindra Raven");
    m_scanners.back()->addFault({PipeSel::Any, 40, CallFault::Removal});
    PassValues pass;
    // Unlike broken replies, a removal must be reported, both as the return value and as the first
    // code kept in the pass values.
    EXPECT_NE(GetScannerSupportData(&pass, QStringLiteral("Quvindra Raven")), 0);
    EXPECT_NE(pass.firstCode, 0);
    EXPECT_FALSE(USBDriver::sharedInstance().holdsLock());
}

} // namespace
