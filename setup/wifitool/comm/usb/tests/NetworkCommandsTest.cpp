// The access-point, Wi-Fi mode, profile and network-setting commands against the Wi-Fi settings
// persona, and their records as the record classes read them.
#include "UsbTestSupport.h"

#include "wifitool/QueltUSBApRecords.h"
#include "wifitool/QueltUSBLists.h"

#include "QvSvcPCWIFI/Bytes.h"

#include <qv/scannersim/WifiSettingsPersona.h>

#include <vector>

using namespace usbtest;
using namespace wifitool;
using qv::scannersim::WifiSettingsPersona;
using qvpcwifi::getLE32;

namespace {

class NetworkCommandsTest : public UsbFixture {
protected:
    WifiSettingsPersona& open(const char* name) {
        m_panel = plugPanel(name);
        m_persona = std::make_unique<WifiSettingsPersona>(name);
        m_persona->install(*m_panel);
        const QString wizard = QString::fromLatin1(name);
        QueltAppContext::setUsbDeviceNameSource([wizard] { return wizard; });
        EXPECT_TRUE(begin());
        return *m_persona;
    }
    uint32_t lastOpcode() const { return getLE32(m_panel->setupRequests().back().data() + 20); }
    std::shared_ptr<qv::scannersim::TouchPanelSim> m_panel;
    std::unique_ptr<WifiSettingsPersona> m_persona;
};

TEST_F(NetworkCommandsTest, AccessPointRecordsAndTheirChannels) {
    WifiSettingsPersona& p = open("Quvindra Robin");
    std::vector<uint8_t> sys(kRecvApSystemInfoSize);
    ASSERT_EQ(QueltUSBSetting::GetAPSystemInfo(5, sys.data(), uint32_t(sys.size())), 0);
    const QueltUSBApSystemInfo a = QueltUSBApSystemInfo::usbApSystemInfo(sys.data() + 20, sys.size() - 20);
    EXPECT_EQ(a.theSSID, "QV-Direct");
    EXPECT_EQ(a.theSecKey, "direct-key");
    EXPECT_EQ(a.theChannel, p.apCurrentChannel);
    std::vector<uint8_t> set(kRecvApSettingInfoSize);
    ASSERT_EQ(QueltUSBSetting::GetAPSettingInfo(5, set.data(), uint32_t(set.size())), 0);
    const QueltUSBApSettingInfo s = QueltUSBApSettingInfo::usbApSettingInfo(set.data() + 20, set.size() - 20);
    EXPECT_EQ(s.theChannel, p.apChannel);
    EXPECT_EQ(s.theSecKey, "direct-key");
    EXPECT_FALSE(logLines().join('\n').contains("direct-key"));
}

TEST_F(NetworkCommandsTest, WifiModeChangeOpcodeByFamily) {
    struct Case {
        const char* scanner;
        uint32_t op;
    } const cases[] = {{"Quvindra Robin", 4359}, {"Quvindra Falcon", 4362}, {"Quvindra Plover", 4370}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scanner);
        TearDown();
        SetUp();
        WifiSettingsPersona& p = open(c.scanner);
        EXPECT_EQ(QueltUSBSetting::ChangeWifiMode(5, 1), 0);
        EXPECT_EQ(lastOpcode(), c.op);
        EXPECT_EQ(p.wifiMode, 1);
        int32_t mode = -1;
        EXPECT_EQ(QueltUSBSetting::GetWifiMode(5, &mode), 0);
        EXPECT_EQ(mode, 1);
    }
}

TEST_F(NetworkCommandsTest, HawthornModeChangeWaitsUpTo80Seconds) {
    open("Quvindra Plover");
    m_panel->setBusyReplies(-1);
    EXPECT_EQ(QueltUSBSetting::ChangeWifiMode(5, 1), 9);
    EXPECT_EQ(lastOpcode(), 4370u);
    EXPECT_EQ(m_clock->sleptMicros(), 80000000u);
}

TEST_F(NetworkCommandsTest, TamarackWifiModeFollowsTheUsageMode) {
    WifiSettingsPersona& p = open("Quvindra Harrier");
    struct Case {
        int32_t usage, device, expected;
    } const cases[] = {{1, 1, 1}, {3, 10, 10}, {2, 1, 3}, {0, 1, 3}};
    for (const Case& c : cases) {
        p.usageMode = c.usage;
        p.wifiMode = c.device;
        int32_t mode = -1;
        EXPECT_EQ(QueltUSBSetting::GetWifiMode(30, &mode), 0);
        EXPECT_EQ(mode, c.expected) << "usage " << c.usage;
    }
    EXPECT_EQ(QueltUSBSetting::ChangeWifiMode(30, 1), 0);
}

TEST_F(NetworkCommandsTest, ProfileListArrivesWithPlainSecrets) {
    WifiSettingsPersona& p = open("Quvindra Robin");
    p.profiles = {{"Home", "WPA2", "AES", "home-key", ""}, {"Corp", "WPA2-E", "AES", "", "corp-pass"}};
    std::vector<uint8_t> rec(kRecvProfileListSize);
    ASSERT_EQ(QueltUSBSetting::GetProfileInfo(5, rec.data(), uint32_t(rec.size())), 0);
    const QueltUSBProfileList l = QueltUSBProfileList::usbProfileList(rec.data() + 20, rec.size() - 20);
    ASSERT_EQ(l.theProfileList.size(), 2);
    EXPECT_EQ(l.theProfileList[0].theSecKey, "home-key");
    EXPECT_EQ(l.theProfileList[1].thePasswd, "corp-pass");
    EXPECT_FALSE(logLines().join('\n').contains("corp-pass"));
    ASSERT_EQ(QueltUSBSetting::SetProfiles(5, l), 0);
    EXPECT_EQ(lastOpcode(), 4114u);
    const size_t sent = p.settingRecords.size();
    EXPECT_EQ(QueltUSBSetting::RegisterProfile(5, 0, "", "WPA2", "AES", {}, {}, {}, {}, {}, {}, {}, 0), 91);
    EXPECT_EQ(p.settingRecords.size(), sent) << "nothing sent";
}

TEST_F(NetworkCommandsTest, DnsAndProxyPlainAndTamarack) {
    for (const char* scanner : {"Quvindra Robin", "Quvindra Harrier"}) {
        SCOPED_TRACE(scanner);
        TearDown();
        SetUp();
        WifiSettingsPersona& p = open(scanner);
        p.useDns = 1;
        p.dnsPrimary = "10.0.0.53";
        p.useProxy = 1;
        p.proxyHost = "proxy.example";
        p.proxyPort = 3128;
        p.proxyUser = "user";
        p.proxyPassword = "proxy-pass";
        std::vector<uint8_t> dns(kRecvDnsSize);
        ASSERT_EQ(QueltUSBSetting::GetDNSInfo(30, dns.data(), uint32_t(dns.size())), 0);
        const QueltUSBDnsInfo d = QueltUSBDnsInfo::usbDns(dns.data() + 20, dns.size() - 20);
        EXPECT_EQ(d.theDnsServer, 1);
        EXPECT_EQ(d.thePrimaryDns, "10.0.0.53");
        EXPECT_EQ(d.theSecondaryDns, "");
        std::vector<uint8_t> proxy(kRecvProxySize);
        ASSERT_EQ(QueltUSBSetting::GetProxyInfo(30, proxy.data(), uint32_t(proxy.size())), 0);
        const QueltUSBProxyInfo x = QueltUSBProxyInfo::usbProxy(proxy.data() + 20, proxy.size() - 20);
        EXPECT_EQ(x.theProxyIpAddr, "proxy.example");
        EXPECT_EQ(x.theProxyPort, 3128);
        EXPECT_EQ(x.theAuthPassword, "proxy-pass");
        EXPECT_EQ(QueltUSBSetting::SetDNSInfo(30, 1, "10.0.0.53", QString()), 0);
        EXPECT_EQ(QueltUSBSetting::SetProxyInfo(30, 1, "proxy.example", 3128, 1, "user", "proxy-pass"), 0);
    }
}

TEST_F(NetworkCommandsTest, AuthenticationCodeAndSingleValues) {
    WifiSettingsPersona& p = open("Quvindra Harrier");
    uint8_t code[64] = {};
    p.authStatus = 4097;
    EXPECT_EQ(QueltUSBSetting::GetAuthCodeForTamarack(30, code), 22);
    EXPECT_STREQ(reinterpret_cast<const char*>(code), "AUTHCODE-0001");
    p.authStatus = 2;
    EXPECT_EQ(QueltUSBSetting::GetAuthCodeForTamarack(30, code), 1);
    p.authStatus = 0;
    EXPECT_EQ(QueltUSBSetting::GetAuthCodeForTamarack(30, code), 0);
    EXPECT_EQ(QueltUSBSetting::GetAuthCodeRequestForTamarack(30), 0);

    TearDown();
    SetUp();
    WifiSettingsPersona& r = open("Quvindra Robin");
    uint8_t raw[64] = {};
    ASSERT_EQ(QueltUSBSetting::GetAuthCode(5, raw), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(raw), "AUTHCODE-0001");
    EXPECT_EQ(QueltUSBSetting::setRoamingInfo(5, 2), 0);
    int32_t v = 0;
    EXPECT_EQ(QueltUSBSetting::getRoamingInfo(5, &v), 0);
    EXPECT_EQ(v, 2);
    EXPECT_EQ(QueltUSBSetting::setConnectFrequencyInfo(5, 1), 0);
    EXPECT_EQ(QueltUSBSetting::getConnectFrequencyInfo(5, &v), 0);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(QueltUSBSetting::ChangeEncryptMode(5, 1), 0);
    uint8_t enc[kRecvEncryptModeSize] = {};
    EXPECT_EQ(QueltUSBSetting::GetStartupEncryptMode(5, enc, sizeof enc), 0);
    EXPECT_EQ(getLE32(enc + 20), 1u);
    // A failed reading leaves the caller's value.
    r.resultWords[273] = 16;
    v = 7;
    EXPECT_EQ(QueltUSBSetting::getRoamingInfo(5, &v), 1);
    EXPECT_EQ(v, 7);
}

TEST_F(NetworkCommandsTest, AccessPointWpsPoll) {
    WifiSettingsPersona& p = open("Quvindra Robin");
    p.resultWords[4355] = 4356;
    ASSERT_EQ(QueltUSBSetting::StartAPWPSPush(), 0);
    EXPECT_EQ(QueltUSBSetting::SenceAPWPSPush(), 4356);
    ASSERT_EQ(QueltUSBSetting::StartAPWPSPin("1234"), 0);
    m_panel->scriptSetupStatuses(4356, {1});
    EXPECT_EQ(QueltUSBSetting::SenceAPWPSPin(), 3);
    ASSERT_EQ(QueltUSBSetting::StartProfileWPSPush(), 0);
    EXPECT_EQ(QueltUSBSetting::SenceAPWPSPush(), 97);
}

} // namespace
