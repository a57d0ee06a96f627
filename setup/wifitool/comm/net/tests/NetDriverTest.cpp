// The network driver and the network setting commands against a network scanner persona in 127/8,
// whose Wi-Fi tool records the Wi-Fi settings persona answers.
#include "NetTestSupport.h"

#include "wifitool/QueltAppContext.h"
#include "wifitool/QueltGlobal.h"
#include "wifitool/QueltLog.h"
#include "wifitool/QueltNetDriver.h"
#include "wifitool/QueltNetSetting.h"
#include "wifitool/QueltUSBLists.h"
#include "wifitool/QueltUSBScannerInfo.h"
#include "wifitool/ScannerIFCommon.h"

#include "QvSvcPCWIFI/Bytes.h"
#include "QvSvcPCWIFI/Defaults.h"
#include "QvSvcPCWIFI/QvSvcPCWIFIFrmwk.h"
#include "qv/netsim/NetScannerSim.h"

#include <qv/scannersim/WifiSettingsPersona.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

using qv::netsim::NetScannerSim;
using qv::netsim::Persona;
using qv::scannersim::WifiSettingsPersona;
using qvpcwifi::getLE32;
using namespace wifitool;

namespace {

void ensureApplication() {
    static int argc = 1;
    static char name[] = "wifitool-net-tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

class NetDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApplication();
        QueltAppContext::reset();
        QueltAppContext::setTheLogLevel(4);
        NetScannerSim::Options o;
        std::tie(m_recvPort, o.searchPort) = nettest::useFreePortsAndInjectedPc();
        m_sim = std::make_unique<NetScannerSim>(o);
        Persona p;
        p.productId = "Quvindra Robin  ";
        p.tcp.wifiTool = [this](std::vector<uint8_t>& record) {
            // The answer time-out in force while the scanner answers.
            m_seenTimeout = QueltNetDriver::sharedInstance().lastAnswerTimeout();
            m_persona.answerNetRecord(record);
        };
        m_index = m_sim->addPersona(p);
        ASSERT_TRUE(m_sim->startTcp(m_index));
        m_sim->start();
        QueltNetDriver::sharedInstance().resetFramework();
    }
    void TearDown() override {
        QueltNetDriver::sharedInstance().releaseDevice(1);
        QueltNetDriver::sharedInstance().resetFramework();
        m_sim.reset();
        QvSvcPCWIFIHostInfo::setInterfaceProvider(nullptr);
        QvSvcPCWIFIDefaults::setOverrides({});
        QueltAppContext::reset();
    }
    QVariantMap device() const {
        const Persona& p = m_sim->persona(m_index);
        return {{"KeyCode", p.keyCode},
                {"Ip", QString::fromStdString(p.address)},
                {"Port1", QString::number(p.controlPort)},
                {"Port2", QString::number(p.appPort)},
                {"MacAddress", qvpcwifi::macTextUpper(p.mac.data())},
                {"ProductID", QString::fromStdString(p.productId)},
                {"PassWordExist", 0},
                {"UseIFVersion", int(p.interfaceVersion)},
                {"DeviceREDMode", 0},
                {"DeviceSECMode", 0}};
    }
    size_t wifiToolCommands() {
        size_t n = 0;
        for (const auto& r : m_sim->tcpReceived())
            if (!r.control && r.command() == 0x40) ++n;
        return n;
    }
    uint16_t m_recvPort = 0;
    std::unique_ptr<NetScannerSim> m_sim;
    int m_index = -1;
    WifiSettingsPersona m_persona{"Quvindra Robin"};
    std::atomic<uint32_t> m_seenTimeout{0};
};

TEST(NetDriverHostIdTest, HexadecimalTexts) {
    struct Case {
        QString text;
        uint64_t number;
    } const cases[] = {
        {"1A2B", 0x1A2B}, {QString(), 0}, {"x1A", 0}, {"", 0}, {"0011223344556677", 0x11223344556677},
        {"12G4", 0x12}};
    for (const Case& c : cases)
        EXPECT_EQ(QueltNetDriver::hostIdNumber(c.text), c.number) << c.text.toStdString();
}

TEST_F(NetDriverTest, ReservedScannerAnswersTheSettingCommands) {
    QueltNetDriver& d = QueltNetDriver::sharedInstance();
    ASSERT_EQ(d.createDevice(device(), QString(), "1A2B"), 0u);
    EXPECT_TRUE(d.theKeepAlive());

    m_persona.mobilePassword = "4321";
    int32_t size = 0;
    ASSERT_EQ(QueltNetSetting::GetConfigfileSize(12.9, &size), 0);
    EXPECT_EQ(m_seenTimeout.load(), 12u);
    EXPECT_EQ(QueltGlobal::shared().theNetDriver.load(), &d);
    EXPECT_EQ(d.lastAnswerTimeout(), 30u) << "set back after the exchange";
    uint8_t conf[kConfDataSize] = {};
    ASSERT_EQ(QueltNetSetting::GetConfigfile(12, size, true, conf), 0);
    const QueltUSBMobileInfo m = QueltUSBMobileInfo::usbMobileInfo(conf, sizeof conf);
    EXPECT_EQ(m.thePwdKey, "4321");
    EXPECT_EQ(m.theReadyNotificationPort, 53221);

    std::vector<uint8_t> buffer(kNetCommandSize);
    ASSERT_EQ(QueltNetSetting::GetScannerInfo_8021X(12, buffer.data()), 0);
    const QueltUSBScannerInfo s = QueltUSBScannerInfo::usbScannerInfo_8021X(buffer.data() + 16, 4080);
    EXPECT_EQ(s.theScannerName, "Quvindra Robin");
    EXPECT_EQ(s.theSSID, "Office");

    m_persona.profiles = {{"Home", "WPA2", "AES", "home-key", ""}};
    ASSERT_EQ(QueltNetSetting::GetProfileInfo(12, buffer.data()), 0);
    const QueltUSBProfileList l = QueltUSBProfileList::usbProfileList(buffer.data() + 16, 3916);
    ASSERT_EQ(l.theProfileList.size(), 1);
    EXPECT_EQ(l.theProfileList[0].theSecKey, "home-key");
    EXPECT_EQ(QueltNetSetting::SetProfiles(12, l), 0);

    ASSERT_EQ(QueltNetSetting::StartApWPSPin(12, "1234567890"), 0);
    const std::vector<uint8_t>& pin = m_persona.settingRecords.back();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pin.data()), 8), "12345678");
    EXPECT_EQ(pin[8], 0);
    EXPECT_EQ(m_persona.netOpcodes.back(), 4356u);
}

TEST_F(NetDriverTest, ResultWordsAndTheUncheckedModeChange) {
    QueltNetDriver& d = QueltNetDriver::sharedInstance();
    ASSERT_EQ(d.createDevice(device(), QString(), QString()), 0u);
    m_persona.resultWords[4359] = 16;
    m_persona.resultWords[4358] = 16;
    EXPECT_EQ(QueltNetSetting::ChangeWifiMode(12, 1), 0);
    EXPECT_EQ(QueltNetSetting::SetStartupWifiMode(12, 1), 1);
    m_persona.configSize = 4081;
    int32_t size = 0;
    EXPECT_EQ(QueltNetSetting::GetConfigfileSize(12, &size), 1);
    m_persona.configSize = 4080;
    EXPECT_EQ(QueltNetSetting::GetConfigfileSize(12, &size), 0);
}

TEST_F(NetDriverTest, LossNoticeRefusesTheNextCommandUnsent) {
    QueltNetDriver& d = QueltNetDriver::sharedInstance();
    ASSERT_EQ(d.createDevice(device(), QString(), QString()), 0u);
    d.setConnectProductId("Quvindra Robin  ");
    QueltNetDriver::QVWifiDeviceConnectCallback(device(), 3);
    QueltNetDriver::QVWifiDeviceConnectCallback(device(), 8);
    EXPECT_TRUE(d.theKeepAlive());
    EXPECT_EQ(d.theDeviceName(), "Quvindra Robin  ");
    const size_t sent = wifiToolCommands();
    QueltNetDriver::QVWifiDeviceConnectCallback(device(), 9);
    EXPECT_FALSE(d.theKeepAlive());
    EXPECT_EQ(d.theDeviceName(), "");
    int32_t mode = 0;
    EXPECT_EQ(QueltNetSetting::GetWifiMode(12, &mode), 90);
    EXPECT_EQ(wifiToolCommands(), sent);
    d.setConnectProductId(QString());
    EXPECT_FALSE(d.theDeviceName().isNull());
}

TEST_F(NetDriverTest, CertificateChunksAndAuthenticationCodes) {
    QueltNetDriver& d = QueltNetDriver::sharedInstance();
    ASSERT_EQ(d.createDevice(device(), QString(), QString()), 0u);
    QTemporaryDir dir;
    QFile f(dir.filePath("ca.cer"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(8001, 'c'));
    f.close();
    ASSERT_EQ(QueltNetSetting::UploadCertificateFile(12, f.fileName(), "ca.cer"), 0);
    ASSERT_EQ(m_persona.settingRecords.size(), 3u);
    const uint32_t offsets[] = {0, 4000, 8000}, sizes[] = {4000, 4000, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(getLE32(m_persona.settingRecords[size_t(i)].data() + 40), offsets[i]);
        EXPECT_EQ(getLE32(m_persona.settingRecords[size_t(i)].data() + 44), sizes[i]);
    }
    QFile empty(dir.filePath("empty.cer"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_EQ(QueltNetSetting::UploadCertificateFile(12, empty.fileName(), "x"), 100);

    uint8_t code[64] = {};
    ASSERT_EQ(QueltNetSetting::GetAuthCode(12, code), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(code), "AUTHCODE-0001");
    const QString b64 = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(code), 64).toBase64());
    ASSERT_EQ(QueltNetSetting::CheckAuthCode(12, b64), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m_persona.settingRecords.back().data())),
              "AUTHCODE-0001");
}

TEST_F(NetDriverTest, CommandsThatMapTheirWordAndThoseThatDoNot) {
    ASSERT_EQ(QueltNetDriver::sharedInstance().createDevice(device(), QString(), QString()), 0u);
    struct Case {
        const char* name;
        uint32_t op;
        std::function<int64_t()> run;
        bool checked;
    } const cases[] = {
        {"RegisterCertificateFile", 4108,
         [] { return QueltNetSetting::RegisterCertificateFile(12, 2, "ca", {}); }, true},
        {"DeleteCertificateFile", 4110, [] { return QueltNetSetting::DeleteCertificateFile(12, 2, "ca"); },
         true},
        {"SetEHInfo", 4106, [] { return QueltNetSetting::SetEHInfo(12, 53220); }, true},
        {"SetAPWifiSetting", 4353,
         [] { return QueltNetSetting::SetAPWifiSetting(12, "AP", 0, 6, "WPA2", "AES", "ap-key", 1); }, true},
        {"SetAPIpAddress", 4354,
         [] { return QueltNetSetting::SetAPIpAddress(12, "192.168.0.1", "255.255.255.0", 1, 24, "a", "b"); },
         false},
        {"ChangeWPSStatus", 4357, [] { return QueltNetSetting::ChangeWPSStatus(12, 1); }, false},
        {"RegisterProfile", 4111,
         [] {
             return QueltNetSetting::RegisterProfile(12, 0, "N", "WPA2", "AES", {}, {}, {}, {}, {}, "k", {},
                                                     0);
         },
         false},
        {"StartProfileWPSPush", 4112, [] { return QueltNetSetting::StartProfileWPSPush(12); }, false},
        {"StartProfileWPSPin", 4113, [] { return QueltNetSetting::StartProfileWPSPin(12, "1234"); }, false},
        {"ReflectProfiles", 4115, [] { return QueltNetSetting::ReflectProfiles(12); }, false},
        {"WifiDiagnosticProfile", 4116, [] { return QueltNetSetting::WifiDiagnosticProfile(12, 1); }, true},
        {"ResetInvalidation", 4117, [] { return QueltNetSetting::ResetInvalidation(12, 1); }, true},
        {"GetAuthCodeRequest", 4372, [] { return QueltNetSetting::GetAuthCodeRequest(12); }, true},
        {"GetAuthCodeCancel", 4373, [] { return QueltNetSetting::GetAuthCodeCancel(12); }, true},
        {"SettingInitialize", 4104, [] { return QueltNetSetting::SettingInitialize(12); }, true},
    };
    for (const Case& c : cases) {
        m_persona.resultWords[c.op] = 16;
        EXPECT_EQ(c.run(), c.checked ? 1 : 0) << c.name;
        EXPECT_EQ(m_persona.netOpcodes.back(), c.op) << c.name;
    }
    // The Plover's access point takes the base record with the long key in a 264-byte command.
    m_persona.resultWords[4119] = 0;
    EXPECT_EQ(QueltNetSetting::SetAPWifiSettingForPLOVER(12, "QV-Direct", "WPA2", "AES", "direct-key"), 0);
    EXPECT_EQ(m_persona.netOpcodes.back(), 4119u);
    EXPECT_EQ(QueltNetSetting::GetFirmWareInfo_Red(12), "0H00");
    EXPECT_EQ(QueltNetSetting::GetFirmInfo(12), 0);
    EXPECT_FALSE(QueltAppContext::theIsROBINBCPFirm());
}

// Every exchange leaves one trace line with its command's name, opcode and result; keys,
// passwords, PINs and codes appear only as asterisks, in that line and anywhere in the log folder.
TEST_F(NetDriverTest, EveryExchangeIsTracedWithItsSecretsMasked) {
    const QString logFile = QueltLog::GetLogFilePath();
    const auto newLines = [&logFile](qint64 from) {
        QFile f(logFile);
        if (!f.open(QIODevice::ReadOnly) || !f.seek(from)) return QStringList();
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    };
    const auto titled = [](const QStringList& lines, const QString& title) {
        QStringList out;
        for (const QString& l : lines)
            if (l.section('\t', 2, 2) == title) out << l.section('\t', 3);
        return out;
    };
    const QString authCode =
        QString::fromLatin1(QByteArray("AUTHCODE-0001").leftJustified(64, '\0').toBase64());
    struct Case {
        const char* title;
        QString secret;
        std::function<int64_t(const QString&)> run;
        QString expected; // the line's end
    } const cases[] = {
        {"InitScanner", "possess-pass",
         [](const QString& p) { return QueltNetSetting::InitScanner(5, "127.0.0.2", p, "1A2B", 0.5, 3); },
         "password=************ ret=0"},
        {"SetSystemSetting", "sys-pass",
         [](const QString& p) { return QueltNetSetting::SetSystemSetting(12, "Desk", p, 1); },
         "opeCode=4098 size=136 name=Desk password=******** dsp=1 ret=0"},
        {"SetSystemSetting", "seventeen-chars-x",
         [](const QString& p) { return QueltNetSetting::SetSystemSetting(12, "Desk", p, 1); },
         "password=***************** dsp=1 ret=95 (not sent)"},
        {"StartApWPSPin", "8765432109",
         [](const QString& p) { return QueltNetSetting::StartApWPSPin(12, p); },
         "opeCode=4356 size=8 pin=******** ret=0"},
        {"StartProfileWPSPin", "13572468",
         [](const QString& p) { return QueltNetSetting::StartProfileWPSPin(12, p); }, "pin=******** ret=0"},
        {"RegisterCertificateFile", "cert-pass",
         [](const QString& p) { return QueltNetSetting::RegisterCertificateFile(12, 0, "cl.p12", p); },
         "kind=0 fileID=cl.p12 password=********* ret=0"},
        {"SetAPWifiSetting", "ap-secret-key",
         [](const QString& p) {
             return QueltNetSetting::SetAPWifiSetting(12, "QV-Direct", 0, 6, "WPA2", "AES", p, 1);
         },
         "secKey=************* dsp=1 ret=0"},
        {"SetAPWifiSettingForPLOVER", "plover-secret",
         [](const QString& p) {
             return QueltNetSetting::SetAPWifiSettingForPLOVER(12, "QV-Direct", "WPA2", "AES", p);
         },
         "opeCode=4119 size=248 ssid=QV-Direct secType=WPA2 encType=AES secKey=************* ret=0"},
        {"RegisterProfile", "profile-secret",
         [](const QString& p) {
             return QueltNetSetting::RegisterProfile(12, 1, "Home", "WPA2", "AES", "PEAP", "MSCHAPv2",
                                                     "alice", p, {}, p, {}, 0);
         },
         "password=************** anonymous= secKey=************** clCert= caCheck=0 ret=0"},
        {"CheckAuthCode", authCode, [](const QString& c) { return QueltNetSetting::CheckAuthCode(12, c); },
         "opeCode=4374 size=64 code=" + QString(authCode.size(), '*') + " ret=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const qint64 before = QFileInfo(logFile).size();
        const int64_t rc = c.run(c.secret);
        const QStringList lines = newLines(before);
        const QStringList mine = titled(lines, c.title);
        ASSERT_EQ(mine.size(), 1) << lines.join('\n').toStdString();
        EXPECT_TRUE(mine[0].endsWith(c.expected)) << mine[0].toStdString();
        EXPECT_TRUE(mine[0].endsWith(QStringLiteral("ret=%1").arg(rc)) ||
                    mine[0].endsWith(QStringLiteral("ret=%1 (not sent)").arg(rc)));
    }
    // A code read as well; then no secret of any of them is anywhere in the log folder.
    ASSERT_EQ(QueltNetSetting::GetAuthCode(12, std::vector<uint8_t>(64).data()), 0);
    for (const QString& name : QDir(QueltLog::getLogDir()).entryList(QDir::Files)) {
        QFile f(QueltLog::getLogDir() + '/' + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        for (const Case& c : cases)
            EXPECT_FALSE(text.contains(c.secret.left(8))) << name.toStdString() << ": " << c.title;
        EXPECT_FALSE(text.contains("AUTHCODE")) << name.toStdString();
    }
}

} // namespace
