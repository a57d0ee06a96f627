// The collector's network side: the account, code and password look-ups, the network device class
// and its passes against the network scanner simulator, and the Tamarack class against the REST
// persona.

#include "ConnTestSupport.h"

#include "qv/Paths.h"
#include "qv/device/QVDevCtlRavenWifi.h"
#include "qv/devicetrace/QVCommonFunc.h"
#include "qv/devicetrace/QVDevCtlRavenWifi.h"
#include "qv/devicetrace/QVDevCtlTamarack.h"
#include "qv/devicetrace/RAVEN_USBSetting.h"
#include "qv/keychain/Keychain.h"
#include "qv/netsim/RestPersona.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <random>
#include <sys/file.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

using namespace qv::devicetrace;
using conntest::Persona;

namespace {

void writePlist(const std::string& path, const QVariantMap& map) {
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
    ASSERT_TRUE(qv::plist::writePlist(QString::fromStdString(path), map, qv::plist::Format::Xml));
}

std::string authCodePath() {
    return qv::paths::joinPath(qv::paths::dataDirs().front(),
                               "Quelt/Quvindra/Zove/Config/DeviceAuthCode.plist");
}

bool wifiLockFree() {
    const int fd = ::open(qv::device::QVDevCtlRavenWifi::WifiLockFilePath().c_str(), O_RDWR | O_CREAT, 0600);
    const bool free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0) ::close(fd);
    return free;
}

class Lookups : public ::testing::Test {
protected:
    void SetUp() override { qv::keychain::setDefaultStore(m_store); }
    void TearDown() override { qv::keychain::setDefaultStore(nullptr); }
    std::shared_ptr<qv::keychain::InMemoryStore> m_store = std::make_shared<qv::keychain::InMemoryStore>();
};

TEST_F(Lookups, TheLocalIdAndTheConnectorComeFromTheHomeSettings) {
    QFile::remove(QVCommonFunc::getQVDazuSettingFilePath());
    EXPECT_EQ(QVCommonFunc::getconnectorId(), (QVariantMap{{"local_id", ""}}));
    EXPECT_TRUE(QVCommonFunc::getLocalId().isEmpty());

    const std::string settings = QVCommonFunc::getQVDazuSettingFilePath().toStdString();
    EXPECT_TRUE(QString::fromStdString(settings).endsWith("/jp.co.quelt.QuvindraDazuSetting.plist"));
    writePlist(settings, {{"Common", QVariantMap{{"Other", 1}}}});
    EXPECT_TRUE(QVCommonFunc::getLocalId().isNull()) << "no entry is told apart from no file";
    writePlist(settings, {{"Common", QVariantMap{{"UserID", "00ABCDEF12345678"}}}});
    EXPECT_EQ(QVCommonFunc::getconnectorId(), (QVariantMap{{"local_id", "00ABCDEF12345678"}}));
}

TEST_F(Lookups, AuthenticationCodesBySerialNumber) {
    QFile::remove(QString::fromStdString(authCodePath()));
    EXPECT_TRUE(QVCommonFunc::getDeviceAuthCodeBySerialNo("SIM0000001").isNull());
    writePlist(authCodePath(), {{"SIM0000001", "c2VjcmV0"}});
    EXPECT_EQ(QVCommonFunc::getDeviceAuthCodeBySerialNo("SIM0000001"), "c2VjcmV0");
    EXPECT_TRUE(QVCommonFunc::getDeviceAuthCodeBySerialNo("OTHER").isNull());
    EXPECT_TRUE(QVCommonFunc::getDeviceAuthCodeBySerialNo(QString()).isNull());
}

TEST_F(Lookups, ScannerPasswords) {
    const QString mac = "02:00:00:00:00:01";
    struct Case {
        const char* name;
        const char* password;
    } names[] = {{"  Robin-1234 ", "1234"}, {"Ab1234", "1234"}, {"12345", "2345"}, {"Abcd", ""}, {"", ""}};
    for (const Case& c : names)
        EXPECT_EQ(wifiScannerPassword({{"MacAddress", mac}, {"Name", c.name}}), c.password) << c.name;

    // A password only the older manager stored is found and from then on kept as the suite's own.
    m_store->save({mac.toStdString(), mac.toStdString(), kManagerPasswordDescription, ""}, "older");
    QString password;
    EXPECT_EQ(copyKeyChainPassword(&password, mac), 0);
    EXPECT_EQ(password, "older");
    std::string own;
    EXPECT_EQ(
        m_store->find({mac.toStdString(), mac.toStdString(), kPasswordDescription, kPasswordService}, &own),
        0);
    EXPECT_EQ(own, "older");
    EXPECT_EQ(wifiScannerPassword({{"MacAddress", mac}, {"Name", "Robin-1234"}}), "older");

    // A keyring that refuses access is not asked for the older item.
    m_store->failWith(qv::keychain::kAuthorizationDenied);
    EXPECT_EQ(copyKeyChainPassword(&password, mac), qv::keychain::kAuthorizationDenied);
    m_store->failWith(0);
    EXPECT_EQ(copyPassword(&password, "", mac), -50);
}

// The scripted diagnostic answers of a network scanner: flash items, the flash table, memory.
struct Diagnostics {
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> maintenance;         // CDB bytes 0-15 and the data written, per request
    std::vector<std::pair<uint32_t, uint32_t>> flashReads; // offset and size of the flash-table reads
    uint32_t flashBlocks = 0;
    int flashItems = 0;
    std::vector<uint32_t> itemLengths;
    uint32_t failMemoryAt = 0;
    size_t memoryReads = 0;

    bool answer(const uint8_t* cdb, const std::vector<uint8_t>& written, uint32_t readSize,
                std::vector<uint8_t>& data, uint8_t& status) {
        std::lock_guard lock(mutex);
        if (cdb[0] == 0xE2) {
            std::vector<uint8_t> r(cdb, cdb + 16);
            r.insert(r.end(), written.begin(), written.end());
            maintenance.push_back(r);
            const uint8_t op = cdb[2] & ~0x20;
            // Starts and ends answer 2 bytes, counts and lengths 4, whatever size was asked for.
            data.assign(readSize, 0);
            if (op == 0 || op == 4 || op == 6 || op == 10) data = {uint8_t(flashItems ? 1 : 0), 0};
            if (op == 1 || op == 7) data = {uint8_t(flashItems), 0, 0, 0};
            if (op == 2 || op == 8) {
                const size_t item =
                    std::count_if(maintenance.begin(), maintenance.end(),
                                  [&](const auto& m) {
                                      return (m[2] & ~0x20) == op && (m[2] & 0x20) == (cdb[2] & 0x20);
                                  }) -
                    1;
                const uint32_t l = item < itemLengths.size() ? itemLengths[item] : 0;
                data = {uint8_t(l >> 24), uint8_t(l >> 16), uint8_t(l >> 8), uint8_t(l)};
            }
            if (op == 3 || op == 9)
                for (size_t i = 0; i < data.size(); ++i)
                    data[i] = uint8_t(0x40 + i % 7);
            return true;
        }
        if (cdb[0] == 0xE4) { // the flash table
            flashReads.emplace_back(uint32_t(written[4]) << 8 | written[5], readSize);
            data.assign(readSize, 0);
            if (readSize == 4)
                data = {0, 0, uint8_t(flashBlocks >> 8), uint8_t(flashBlocks)};
            else if (written[4] == 0 && written[5] == 0 && readSize >= 4)
                data[2] = uint8_t(flashBlocks >> 8), data[3] = uint8_t(flashBlocks);
            return true;
        }
        if (cdb[0] == 0xE5 && cdb[2] == 6) { // memory
            const uint32_t address = uint32_t(written[0]) << 24 | uint32_t(written[1]) << 16 |
                                     uint32_t(written[2]) << 8 | written[3];
            ++memoryReads;
            if (failMemoryAt && address == failMemoryAt) {
                status = 2;
                return true;
            }
            data.assign(readSize, uint8_t(address >> 16));
            return true;
        }
        return false;
    }
};

class WifiPass : public conntest::Fixture {
protected:
    void SetUp() override {
        conntest::Fixture::SetUp();
        ASSERT_TRUE(m_folder.isValid());
        RAVEN_USBSetting::resetState();
        RAVEN_USBSetting::setTemporaryFolder(m_folder.path());
        qv::keychain::setDefaultStore(std::make_shared<qv::keychain::InMemoryStore>());
        QFile::remove(QString::fromStdString(authCodePath()));
    }
    void TearDown() override {
        qv::keychain::setDefaultStore(nullptr);
        conntest::Fixture::TearDown();
    }
    int scanner(const char* product, bool tls = false, uint8_t vendor122 = 0, uint8_t vendor123 = 0) {
        Persona p;
        p.productId = product;
        p.name = "Office scanner";
        p.tcp.inquiryName = product;
        p.tcp.vendorInquiry.assign(144, 0);
        p.tcp.vendorInquiry[122] = vendor122;
        p.tcp.vendorInquiry[123] = vendor123;
        p.tcp.diagnostics = [this](const uint8_t* cdb, const std::vector<uint8_t>& w, uint32_t n,
                                   std::vector<uint8_t>& d,
                                   uint8_t& s) { return m_diag.answer(cdb, w, n, d, s); };
        return addScanner(p, tls);
    }
    // The Wi-Fi information of a scanner (authenticated mode for a TLS persona).
    QVariantMap wifiInfo(int i) {
        QVariantMap m = info(i);
        m.insert("SerialNo", "SIM0000001");
        m.insert("Name", "Office scanner");
        return m;
    }
    QStringList files() const { return QDir(m_folder.path()).entryList(QDir::Files, QDir::Name); }
    qint64 size(const QString& name) const { return QFileInfo(m_folder.path() + "/" + name).size(); }
    QByteArray content(const QString& name) const {
        QFile f(m_folder.path() + "/" + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_folder;
    Diagnostics m_diag;
};

TEST_F(WifiPass, AnUnknownProductIsRefusedBeforeAnythingIsSent) {
    const int i = scanner("Quvindra Kestrel");
    PassValues pass;
    EXPECT_EQ(GetScannerSupportDataByWifi(&pass, wifiInfo(i)), int64_t(kWifiGeneral));
    EXPECT_EQ(pass.errorText, "GetScannerSupportDataByWifi = Unexpected error(0xf0000001)");
    EXPECT_EQ(ExchangeErrorCode(pass.firstCode), -99);
    EXPECT_TRUE(files().isEmpty());
    EXPECT_TRUE(sim->tcpReceived().empty());
    PassValues red;
    EXPECT_EQ(GetRedRavenDevSupportDataByWifi(&red, wifiInfo(scanner("Quvindra Falcon "))),
              int64_t(kWifiGeneral));
}

TEST_F(WifiPass, ARobinGetsItsFourRecordsAndTheLocksAreFreeAfter) {
    const int i = scanner("Quvindra Robin  ");
    PassValues pass;
    EXPECT_EQ(GetScannerSupportDataByWifi(&pass, wifiInfo(i)), 0) << pass.errorText.toStdString();
    EXPECT_EQ(pass.deviceName, "Quvindra Robin");
    EXPECT_EQ(pass.scannerCount, 1);
    EXPECT_EQ(files(), (QStringList{"Quvindra Robin_FirmVL.bin", "Quvindra Robin_GetHWStatus.bin",
                                    "Quvindra Robin_Inquiry.bin"}));
    EXPECT_EQ(size("Quvindra Robin_Inquiry.bin"), 32 + 96 + 144);
    EXPECT_EQ(size("Quvindra Robin_GetHWStatus.bin"), 32 + 32);
    EXPECT_EQ(size("Quvindra Robin_FirmVL.bin"), 32 + 64);
    EXPECT_TRUE(
        content("Quvindra Robin_Inquiry.bin").startsWith(QByteArray("Quvindra Robin") + QByteArray(18, 0)));
    EXPECT_TRUE(wifiLockFree());
}

TEST_F(WifiPass, TheDaemonsLockHeldElsewhereKeepsTheScannerUntouched) {
    const int i = scanner("Quvindra Robin  ");
    const int fd = ::open(qv::device::QVDevCtlRavenWifi::WifiLockFilePath().c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    QVDevCtlRavenWifi device;
    device.setDevCtlType(QVDevCtlRavenWifi::kRobin);
    EXPECT_EQ(device.CreateDevice(wifiInfo(i), "", 30), kWifiScannerLocked);
    ::close(fd);
    EXPECT_TRUE(sim->tcpReceived().empty());
    EXPECT_EQ(device.ReleaseDevice(true), kWifiNotOpen);
}

TEST_F(WifiPass, AuthenticatedModeWithoutACodeReleasesTheScannerAndBothLocks) {
    const int i = scanner("Quvindra Robin  ", true);
    PassValues pass;
    EXPECT_EQ(GetRedRavenDevSupportDataByWifi(&pass, wifiInfo(i)), int64_t(kWifiGeneral));
    EXPECT_EQ(pass.errorText, "CreateDevice = Unexpected error(0xf0000001)");
    EXPECT_TRUE(files().isEmpty());
    EXPECT_TRUE(wifiLockFree());
    std::vector<uint32_t> app;
    for (const auto& r : requests(false))
        app.push_back(r.command());
    EXPECT_EQ(app.front(), 0x11u);
    EXPECT_TRUE(conntest::eventually([&] {
        const auto r = requests(false);
        return !r.empty() && r.back().command() == 0x12;
    })) << "the reservation was not released";

    // With the code stored, the scanner checks it and is read.
    sim->clearTcpReceived();
    writePlist(authCodePath(), {{"SIM0000001", QString::fromLatin1(QByteArray(64, 'k').toBase64())}});
    PassValues again;
    EXPECT_EQ(GetRedRavenDevSupportDataByWifi(&again, wifiInfo(i)), 0) << again.errorText.toStdString();
    EXPECT_TRUE(wifiLockFree());
}

TEST_F(WifiPass, NoPasswordOrCodeReachesTheCollection) {
    const QByteArray password = "PW-MARKER-7731", code = "AUTH-MARKER-5519-" + QByteArray(47, 'q');
    const int i = scanner("Quvindra Robin  ", true);
    const QVariantMap wifi = wifiInfo(i);
    const std::string mac = wifi.value("MacAddress").toString().toStdString();
    qv::keychain::defaultStore().save({mac, mac, kPasswordDescription, kPasswordService},
                                      password.toStdString());
    writePlist(authCodePath(), {{"SIM0000001", QString::fromLatin1(code.toBase64())}});
    PassValues pass;
    EXPECT_EQ(GetRedRavenDevSupportDataByWifi(&pass, wifi), 0) << pass.errorText.toStdString();
    ASSERT_FALSE(files().isEmpty());
    EXPECT_EQ(OutputSupportLogData(pass, 0, false, wifi, m_folder.path(), "Quvindra Robin_Wifi_1.log"), 0);
    for (const QString& f : files()) {
        const QByteArray bytes = content(f);
        for (const QByteArray& secret : {password, code, code.toBase64()})
            EXPECT_FALSE(bytes.contains(secret)) << f.toStdString() << " holds " << secret.toStdString();
    }
}

TEST_F(WifiPass, ANewerModelIsReadInFull) {
    // A Falcon without the reading-dump and boot-log flags; three SCF flash-log items whose second
    // has length 0; a flash table of 300 blocks; the memory read failing in the fourth region.
    m_diag.flashItems = 3;
    m_diag.itemLengths = {1025, 0, 7};
    m_diag.flashBlocks = 300;
    m_diag.failMemoryAt = 0x30540000;
    const int i = scanner("Quvindra Falcon ");
    PassValues pass;
    EXPECT_EQ(GetScannerSupportDataByWifi(&pass, wifiInfo(i)), int64_t(kWifiSendFailed));
    EXPECT_EQ(pass.errorText, "GetMemoryDump = SEND DIAGNOSTIC command error");
    EXPECT_TRUE(wifiLockFree());

    const QString p = "Quvindra Falcon_";
    // The flash table: 4,804 bytes read as 4,064 and 740, the block count low byte first.
    EXPECT_EQ(m_diag.flashReads,
              (std::vector<std::pair<uint32_t, uint32_t>>{{0, 4}, {0, 4064}, {4064, 740}}));
    const QByteArray table = content(p + "FlashInfo(SOC).bin");
    ASSERT_EQ(table.size(), 32 + 4804);
    EXPECT_EQ(uint8_t(table[32 + 2]), 300 & 0xFF);
    EXPECT_EQ(uint8_t(table[32 + 3]), 300 >> 8);
    // Item 000 holds exactly its 1,025 bytes; the zero length ends the reader with the end telegram.
    EXPECT_EQ(size(p + "ScfLog000.bin"), 1025);
    EXPECT_FALSE(files().contains(p + "ScfLog001.bin"));
    EXPECT_FALSE(files().contains(p + "ScfReadingDump000.bin"));
    std::vector<std::pair<uint8_t, uint32_t>> scfLog; // operation and read size
    for (const auto& m : m_diag.maintenance)
        if (m[2] >= 6 && m[2] <= 10)
            scfLog.emplace_back(m[2],
                                uint32_t(m[8]) << 24 | uint32_t(m[9]) << 16 | uint32_t(m[10]) << 8 | m[11]);
    EXPECT_EQ(scfLog, (std::vector<std::pair<uint8_t, uint32_t>>{
                          {6, 2}, {7, 4}, {8, 4}, {9, 512}, {9, 512}, {9, 2}, {8, 4}, {10, 4}}));
    // Memory: the first three regions stay.
    EXPECT_TRUE(files().contains(p + "MemDump02.bin"));
    EXPECT_FALSE(files().contains(p + "MemDump03.bin"));
    EXPECT_EQ(size(p + "MemDump00.bin"), 32 + 12 + 0x2800);
    const QByteArray dump = content(p + "MemDump01.bin");
    EXPECT_EQ(dump.mid(32, 12), QByteArray::fromHex("01000000"
                                                    "00009830"
                                                    "00000200"));
    for (const char* name : {"Inquiry.bin", "GetHWStatus.bin", "FirmVL.bin", "EEPROM.bin", "EEPROMEX.bin",
                             "EEPROMBkup.bin", "LIFETIME.bin", "PRNU.bin"})
        EXPECT_TRUE(files().contains(p + name)) << name;
    EXPECT_EQ(size(p + "FirmVL.bin"), 32 + 80);
    EXPECT_EQ(size(p + "LIFETIME.bin"), 32 + 256);
}

// Broken answers to every diagnostic read (any bytes, counts and lengths beyond every buffer, failed
// statuses): each reader ends with its code, nothing overruns a buffer, and the release gives
// everything back.
TEST_F(WifiPass, BrokenAnswersEndTheReadersWithTheirCodes) {
    int opened = 0;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        std::mt19937 random(seed);
        std::mutex mutex;
        Persona p;
        p.productId = "Quvindra Falcon ";
        p.tcp.inquiryName = "Quvindra Falcon ";
        p.tcp.diagnostics = [&](const uint8_t* cdb, const std::vector<uint8_t>&, uint32_t n,
                                std::vector<uint8_t>& d, uint8_t& status) {
            std::lock_guard lock(mutex);
            if (cdb[0] == 0x12 || cdb[0] == 0x03) return false; // the product and the sense stay right
            const uint8_t op = cdb[2] & ~0x20;
            d.assign(cdb[0] == 0xE2 && (op == 0 || op == 4 || op == 6 || op == 10)  ? 2
                     : cdb[0] == 0xE2 && (op == 1 || op == 2 || op == 7 || op == 8) ? 4
                                                                                    : n,
                     0);
            for (uint8_t& b : d)
                b = uint8_t(random() % 3 == 0 ? 0xFF : random());
            if (cdb[0] == 0xE2 && (op == 2 || op == 8)) {
                const uint32_t lengths[] = {0, 1, 511, 513, 1025, 0x04000001, 0xFFFFFFFF};
                const uint32_t l = lengths[random() % 7];
                d = {uint8_t(l >> 24), uint8_t(l >> 16), uint8_t(l >> 8), uint8_t(l)};
            }
            if (random() % 8 == 0) status = 2;
            return true;
        };
        const int i = addScanner(p);
        QVDevCtlRavenWifi device;
        device.setDevCtlType(QVDevCtlRavenWifi::kFalcon);
        device.setPrefixName("Quvindra Falcon");
        if (device.CreateDevice(wifiInfo(i), "", 30) == 0) {
            ++opened;
            for (uint32_t rc : {device.GetInquiry(), device.GetHWStatus(), device.GetFirmVersion(),
                                device.GetEEPROM(), device.GetEEPROM_Backup(), device.GetLifeTimeLog(),
                                device.GetFlashInfo("Quvindra Falcon"), device.GetFlashLog(1, 0),
                                device.GetFlashDump(2, 1), device.GetMemoryDump("Quvindra Falcon")})
                EXPECT_TRUE(rc == 0 || rc == kWifiSendFailed || rc == kWifiNoBuffer) << seed << " " << rc;
            EXPECT_EQ(device.ReleaseDevice(true), 0u) << seed;
        }
        EXPECT_TRUE(wifiLockFree()) << seed;
        const QByteArray table = content("Quvindra Falcon_FlashInfo(SOC).bin");
        EXPECT_LE(table.size(), 32 + int(QVDevCtlRavenWifi::kFlashInfoBytes)) << seed;
        sim.reset();
        conntest::Fixture::TearDown();
        conntest::Fixture::SetUp();
    }
    EXPECT_EQ(opened, 12);
}

// The Tamarack family over the REST persona: what the persona does not answer itself is scripted.
class TamarackPass : public WifiPass {
protected:
    void SetUp() override {
        WifiPass::SetUp();
        qv::netsim::ensureCoreApplication();
        m_rest = std::make_unique<qv::netsim::RestPersona>(QStringLiteral("0A00"), m_product);
        m_rest->setMore([this](const qv::netsim::RestRequest& r) { return more(r); });
        // The suite's user id: the scanner's REST requests name it.
        writePlist(QVCommonFunc::getQVDazuSettingFilePath().toStdString(),
                   {{"Common", QVariantMap{{"UserID", "00ABCDEF12345678"}}}});
    }
    void TearDown() override {
        m_rest.reset();
        WifiPass::TearDown();
    }
    static QVariantList numbers(int n, int value = 0) {
        QVariantList l;
        for (int i = 0; i < n; ++i)
            l << (value < 0 ? i % 251 : value);
        return l;
    }
    qv::netsim::RestAnswer more(const qv::netsim::RestRequest& r) {
        const std::string path = r.path();
        if (path == "/api/v2/device-info" && r.query().find("firm_version") != std::string::npos)
            return qv::netsim::jsonAnswer(
                {{"parsed",
                  QVariantMap{{"firm_version", QVariantMap{{"main_version", "0A00-main"},
                                                           {"scf_boot_sub_version", "sb-123456789"}}}}}});
        if (path == "/api/v2/device-info" && r.query().find("eep=raw") != std::string::npos)
            return qv::netsim::jsonAnswer({{"raw", QVariantMap{{"eep", numbers(8192, -1)}}}});
        if (path == "/api/v2/device-info" && r.query().find("eep_default") != std::string::npos)
            return qv::netsim::jsonAnswer({{"raw", QVariantMap{{"eep_default", numbers(100, 7)}}}});
        if (path == "/api/v2/maintenance/log/" && r.mode() == "collect") {
            const QVariantMap info = r.json().value("parameters").toMap().value("collect_info").toMap();
            const int target = info.value("target").toInt();
            const int size = info.value("data_size").toString().toInt();
            {
                std::lock_guard lock(m_mutex);
                m_targets.push_back(target);
            }
            QVariantList data = numbers(size, 0);
            if (target == 0 || target == 4 || target == 6 || target == 10) data = {1, 0};
            if (target == 1 || target == 7 || target == 51) data = {0, 0, 0, 0};
            if (target == 53 && m_memoryFails)
                return qv::netsim::jsonAnswer({{"title", "internal_error"}}, 500);
            return qv::netsim::jsonAnswer({{"result_data", data}});
        }
        if (path == "/api/v2/maintenance/log")
            return {200, QByteArray("archive of ") + QByteArray::fromStdString(r.query()), false, false};
        return {0, {}, false, false};
    }
    QVariantMap harrierInfo(int redMode = 0) {
        return {{"Ip", m_rest->address()},
                {"DeviceREDMode", redMode},
                {"SerialNo", "SIM0000002"},
                {"ProductID", "Quvindra Harrier"}};
    }
    std::vector<int> targets() {
        std::lock_guard lock(m_mutex);
        return m_targets;
    }

    QString m_product = QStringLiteral("Quvindra Harrier");
    bool m_memoryFails = true;
    std::unique_ptr<qv::netsim::RestPersona> m_rest;
    std::mutex m_mutex;
    std::vector<int> m_targets;
};

TEST_F(TamarackPass, AHarrierIsReadAndReleased) {
    PassValues pass;
    EXPECT_EQ(GetScannerSupportDataByWifi(&pass, harrierInfo()), int64_t(kWifiSendFailed));
    EXPECT_EQ(pass.errorText, "GetMemoryDump = SEND DIAGNOSTIC command error");
    EXPECT_EQ(pass.deviceName, "Quvindra Harrier");
    const auto state = m_rest->state();
    EXPECT_FALSE(state.locked);
    EXPECT_TRUE(state.sessionId.isEmpty()) << "the session was not ended";
    EXPECT_TRUE(wifiLockFree());

    const QString p = "Quvindra Harrier_";
    // The firmware versions: 96 bytes in their fields, an absent version left zero.
    const QByteArray firm = content(p + "FirmVL.bin");
    ASSERT_EQ(firm.size(), 32 + 96);
    EXPECT_EQ(firm.mid(32, 24), QByteArray("0A00-main").leftJustified(24, '\0'));
    EXPECT_EQ(firm.mid(32 + 24, 8), QByteArray("sb-12345"));
    EXPECT_EQ(firm.mid(32 + 88, 8), QByteArray(8, '\0'));
    // The serial-number record from the EEPROM: bytes 11-13 and 7-10.
    EXPECT_EQ(pass.info[1], 11);
    EXPECT_EQ(pass.info[3], 13);
    EXPECT_EQ(pass.info[6], 7);
    EXPECT_EQ(pass.info[9], 10);
    EXPECT_EQ(size(p + "eMMC.bin"), 32 + 8192);
    EXPECT_EQ(size(p + "eMMCBkup.bin"), 32 + 100);
    EXPECT_EQ(size(p + "LIFETIME.bin"), 32 + 512);
    EXPECT_EQ(size(p + "PRNU.bin"), 32 + 2304);
    EXPECT_TRUE(content(p + "LinuxLog_data(panic).tgz").contains("target=panic"));
    EXPECT_TRUE(content(p + "LinuxLog_data(trace).tgz").contains("target=trace"));
    // Counts of 0: the end request is still sent, no item and no shading file.
    const std::vector<int> t = targets();
    for (const std::vector<int>& run : {std::vector<int>{6, 7, 10}, std::vector<int>{0, 1, 4}})
        EXPECT_NE(std::search(t.begin(), t.end(), run.begin(), run.end()), t.end()) << run.front();
    EXPECT_EQ(std::count(t.begin(), t.end(), 51), 4);
    for (const QString& f : files())
        EXPECT_FALSE(f.contains("Shading") || f.contains("ScfLog") || f.contains("MemDump"))
            << f.toStdString();
}

TEST_F(TamarackPass, AnotherProductOfTheFamilyIsRefusedAfterItsSessionEnds) {
    m_rest.reset();
    m_product = QStringLiteral("Quvindra Merlin ");
    m_rest = std::make_unique<qv::netsim::RestPersona>(QStringLiteral("0A00"), m_product);
    m_rest->setMore([this](const qv::netsim::RestRequest& r) { return more(r); });
    QVDevCtlTamarack device;
    EXPECT_EQ(device.CreateDevice(harrierInfo(), QVCommonFunc::getconnectorId()), kWifiWrongProduct);
    EXPECT_FALSE(device.opened());
    EXPECT_TRUE(m_rest->state().sessionId.isEmpty());
    EXPECT_TRUE(wifiLockFree());
}

TEST_F(TamarackPass, AuthenticatedModeWithoutACodeOpensNoSession) {
    QVDevCtlTamarack device;
    EXPECT_EQ(device.CreateDevice(harrierInfo(8), QVCommonFunc::getconnectorId()), kWifiGeneral);
    EXPECT_EQ(m_rest->state().sessions, 0);
    EXPECT_TRUE(wifiLockFree());
    EXPECT_EQ(device.LockDevice(), 0u) << "the device lock was not given back";
    device.UnlockDevice();
    EXPECT_EQ(device.CreateDevice({{"DeviceREDMode", 0}}, {}), kWifiNoAddress);
}

} // namespace
