// The address, proxy, mobile, diagnosis and restore submissions run as the frame runs them, against
// the Wi-Fi settings persona on the simulated USB bus: what is checked before anything is sent, what
// the scanner is sent, and what is read back.
#include "ComTestSupport.h"

namespace {

using namespace comtest;

int32_t le32At(const std::vector<uint8_t>& r, size_t at) {
    return r.size() < at + 4 ? INT32_MIN
                             : int32_t(r[at] | r[at + 1] << 8 | r[at + 2] << 16 | uint32_t(r[at + 3]) << 24);
}

class SettingsSubmitTest : public ComFixture {
protected:
    void SetUp() override {
        ComFixture::SetUp();
        m_custom = std::make_shared<QueltCustomBase>();
    }
    WifiSettingsPersona& plugAt(const char* name, const char* version, const char* serialPrefix = "") {
        WifiSettingsPersona& p = plug(name, 1234567, serialPrefix);
        p.functionalVersion = version;
        QueltUSBFunctionalVL vl;
        vl.theFunctionalVL = QString::fromLatin1(version);
        QueltGlobal::shared().theUSBFunctionalVL.set(vl);
        QueltAppContext::setTheConnectStatus(1);
        return p;
    }
    void on(QueltPageId page) { m_app.customs[page] = m_custom; }
    void texts(std::initializer_list<const char*> values) {
        QString* fields[] = {&m_custom->theText1, &m_custom->theText2, &m_custom->theText3,
                             &m_custom->theText4, &m_custom->theText5, &m_custom->theText6,
                             &m_custom->theText7};
        int i = 0;
        for (const char* v : values)
            *fields[i++] = QString::fromLatin1(v);
    }
    QueltCom::Status run(const std::function<QueltCom::Status()>& op) {
        QueltCom::Status st;
        runAsTheFrameDoes([&] { st = op(); });
        return st;
    }
    static QString messageOf(const QueltCom::Status& st) {
        return st->theMessage() ? st->theMessage()->theTargetMsg1 : QString();
    }

    std::shared_ptr<QueltCustomBase> m_custom;
};

TEST_F(SettingsSubmitTest, TheAddressIsCheckedThenSentWithTheDnsModeOfTheModel) {
    plugAt("Quvindra Falcon", "02.01");
    on(QueltPageId::IpAddr);
    struct Case {
        std::initializer_list<const char*> entries;
        const char* message; // null: sent
        int32_t dnsMode;     // the DNS record's mode when sent
    } const cases[] = {
        {{"0", "192.168.10.30", "255.255.255.0", "192.168.10.256"}, "00001-045", 0},
        {{"0", "192.168.10.30", "255.255.255.254", "192.168.10.1"}, "00001-044", 0},
        {{"0", "127.0.0.1", "255.255.255.0", "192.168.10.1"}, "00001-043", 0},
        {{"0", "192.168.10.30", "255.255.255.0", "192.168.10.1", "1", "0.0.0.0"}, "05454-094", 0},
        {{"0", "192.168.010.030", "255.255.255.0", "192.168.10.1"}, nullptr, 0},
        {{"0", "192.168.10.30", "255.255.255.0", "192.168.10.1", "1", "192.168.10.2", "00.0.0"}, nullptr, 1},
        {{"1", "", "", ""}, nullptr, -1}, // DHCP: sent as typed, unchecked
    };
    size_t records = m_persona->settingRecords.size();
    for (const Case& c : cases) {
        *m_custom = QueltCustomBase();
        texts(c.entries);
        const auto st = run([&] { return m_com.com_IpAddr_Submit(nullptr); });
        EXPECT_EQ(st->theResultCode(), 0) << *c.entries.begin() << " " << c.entries.begin()[1];
        if (c.message) {
            EXPECT_EQ(messageOf(st), c.message);
            EXPECT_EQ(m_persona->settingRecords.size(), records) << c.message << ": nothing is sent";
            continue;
        }
        EXPECT_FALSE(st->theMessage()) << messageOf(st).toStdString();
        // The address record, then the DNS record.
        ASSERT_EQ(m_persona->settingRecords.size(), records + 2);
        EXPECT_EQ(le32At(m_persona->settingRecords.back(), 0), c.dnsMode);
        records = m_persona->settingRecords.size();
    }
    const QStringList sent = logLines().filter("scn_IP_Setting:").filter("Dhcp=");
    ASSERT_EQ(sent.size(), 3);
    EXPECT_TRUE(
        sent[0].contains("Dhcp=0 IpAddr=192.168.10.30 NetMask=255.255.255.0 Gateway=192.168.10.1 ret=0"));
    EXPECT_TRUE(sent[2].contains("Dhcp=1 IpAddr= NetMask= Gateway= ret=0"));
}

TEST_F(SettingsSubmitTest, DhcpOnATamarackScannerSendsDnsModeTwoWithoutServers) {
    plugAt("Quvindra Harrier", "02.01");
    on(QueltPageId::IpAddr);
    texts({"1"});
    const auto st = run([&] { return m_com.com_IpAddr_Submit(nullptr); });
    EXPECT_EQ(st->theResultCode(), 0) << messageOf(st).toStdString();
    EXPECT_EQ(logLines().filter("SetDNSInfo").size(), 1);
    const std::vector<uint8_t>& posted = m_panel->lastAppMessage();
    const std::string text(posted.begin(), posted.end());
    ASSERT_NE(text.find("\"dns\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"ipv4_mode\":2"), std::string::npos) << text;
    EXPECT_EQ(text.find("ipv4_primary_host"), std::string::npos) << text;
}

TEST_F(SettingsSubmitTest, ADhcpScannerWithoutAnAddressIsReadAgainAfterTheWait) {
    WifiSettingsPersona& p = plugAt("Quvindra Robin", "01.03");
    on(QueltPageId::IpAddr);
    p.dhcpMode = 1;
    p.ipAddr = "0.0.0.0";
    QueltAppContext::setTheIPWait_s(7);
    texts({"1"});
    const uint64_t before = m_clock->sleptMicros();
    const auto st = run([&] { return m_com.com_IpAddr_Submit(nullptr); });
    EXPECT_EQ(st->theResultCode(), 0) << "an address still missing is no error";
    EXPECT_GE(m_clock->sleptMicros() - before, 7'000'000u);
    EXPECT_EQ(logLines().filter("scn_Set_DnsInfo").size(), 0) << "a Robin takes no DNS setting";
}

TEST_F(SettingsSubmitTest, TheProxyIsCheckedThenSent) {
    plugAt("Quvindra Robin", "01.03");
    on(QueltPageId::Proxy);
    struct Case {
        std::initializer_list<const char*> entries;
        const char* message; // null: sent
        int32_t use, port;
    } const cases[] = {
        {{""}, nullptr, 0, 8080},
        {{"1", "proxy.example.test", "0"}, "00001-072", 0, 0},
        {{"1", "proxy.example.test", "65536"}, "00001-072", 0, 0},
        {{"1", "proxy.example.test", ""}, "00001-072", 0, 0},
        {{"1", "-proxy", "8080"}, "05454-092", 0, 0},
        {{"1", "proxy.example.test", "3128", "1", ""}, "05454-093", 0, 0},
        {{"1", "proxy.example.test", "1"}, nullptr, 1, 1},
        {{"1", "192.168.010.005", "65535", "1", "alice", "pa55"}, nullptr, 1, 65535},
    };
    size_t records = m_persona->settingRecords.size();
    for (const Case& c : cases) {
        *m_custom = QueltCustomBase();
        texts(c.entries);
        const auto st = run([&] { return m_com.com_Proxy_Submit(nullptr); });
        EXPECT_EQ(st->theResultCode(), 0);
        if (c.message) {
            EXPECT_EQ(messageOf(st), c.message);
            EXPECT_EQ(m_persona->settingRecords.size(), records);
            continue;
        }
        EXPECT_FALSE(st->theMessage()) << messageOf(st).toStdString();
        ASSERT_EQ(m_persona->settingRecords.size(), records + 1);
        const auto& r = m_persona->settingRecords.back();
        EXPECT_EQ(le32At(r, 0), c.use);
        EXPECT_EQ(le32At(r, 260), c.port);
        records = m_persona->settingRecords.size();
    }
    const auto& last = m_persona->settingRecords.back();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(last.data() + 4)), "192.168.10.5");
    EXPECT_TRUE(logLines().filter("pa55").isEmpty()) << "the proxy password is never logged";
}

TEST_F(SettingsSubmitTest, TheMobileConnectionTakesItsPortAndPasswordByModel) {
    plugAt("Quvindra Robin", "01.03");
    QueltAppContext::setTheTempCustomBase(m_custom);
    // The page shows what the scanner holds: its records are read first.
    ASSERT_EQ(run([&] { return m_com.com_GetInfo_Submit(nullptr); })->theResultCode(), 0);
    struct Case {
        const char* port;
        const char* message;   // null: sent
        const char* portShown; // the port sent
    } const cases[] = {
        {" ", nullptr, "Port=53221"},     {"53219", "00001-072", nullptr},  {"", "00001-072", nullptr},
        {"53220", nullptr, "Port=53220"}, {"65535", nullptr, "Port=65535"},
    };
    for (const Case& c : cases) {
        texts({"Front desk", "1234", "1234", "1", c.port});
        const auto st = run([&] { return m_com.com_Mobile_Submit(nullptr); });
        EXPECT_EQ(st->theResultCode(), 0) << c.port;
        if (c.message) {
            EXPECT_EQ(messageOf(st), c.message) << c.port;
            continue;
        }
        EXPECT_FALSE(st->theMessage()) << c.port << " " << messageOf(st).toStdString();
        EXPECT_TRUE(logLines().filter("scn_Mobile_Setting").last().contains(c.portShown)) << c.port;
    }
    // The passwords must be given and agree.
    texts({"Front desk", "1234", "4321", "1", " "});
    EXPECT_EQ(messageOf(run([&] { return m_com.com_Mobile_Submit(nullptr); })), "00001-022");
    texts({"", "1234", "1234"});
    EXPECT_EQ(messageOf(run([&] { return m_com.com_Mobile_Submit(nullptr); })), "00001-046");
}

TEST_F(SettingsSubmitTest, ABrackenScannersMobileConnectionTakesNoPassword) {
    // The page's password field is cleared.
    plugAt("Quvindra Falcon", "01.03");
    QueltAppContext::setTheTempCustomBase(m_custom);
    texts({"Front desk", "1234", "9999", "0", "53220"});
    const auto st = run([&] { return m_com.com_Mobile_Submit(nullptr); });
    EXPECT_FALSE(st->theMessage()) << messageOf(st).toStdString();
    EXPECT_TRUE(m_custom->theText2.isNull());
    EXPECT_TRUE(logLines()
                    .filter("scn_Mobile_Setting")
                    .last()
                    .contains("ScanName=Front desk Password= PasswordDsp=0"));
}

TEST_F(SettingsSubmitTest, TheDiagnosisReportsItsResultWithTheReReadsMessage) {
    plugAt("Quvindra Robin", "01.03");
    m_persona->resultWords[0x1009] = 2; // diagnosis result 12
    auto st = run([&] { return m_com.com_Diag_Submit(nullptr); });
    EXPECT_EQ(st->theResultCode(), 12);
    EXPECT_FALSE(st->theMessage());
    EXPECT_EQ(QueltGlobal::shared().theDiagResultCode, 12);
    // The re-read fails (the possession it owes is refused): its message, while the code stays
    // the diagnosis result.
    QueltAppContext::setTheIsNeedGetDeviceInfo(true);
    m_panel->setPhaseReply(0x80);
    st = run([&] { return m_com.com_Diag_Submit(nullptr); });
    EXPECT_EQ(st->theResultCode(), 12);
    ASSERT_TRUE(st->theMessage());
    QString message, button, help;
    QueltCom::setErrMsg(128, &message, &button, &help);
    EXPECT_EQ(st->theMessage()->theTargetMsg1, message);
}

TEST_F(SettingsSubmitTest, ARestoredAukletGetsItsNamesBack) {
    EXPECT_FALSE(QueltCom::isQuvindraAuklet("D29A"));
    EXPECT_TRUE(QueltCom::isQuvindraAuklet("D2A0"));
    EXPECT_FALSE(QueltCom::isQuvindraAuklet("D2"));
    EXPECT_EQ(QueltCom::changeToAUKLETAfRestore("Quvindra Robin-12"), "Quvindra Auklet-12");
    EXPECT_EQ(QueltCom::changeToAUKLETAfRestore("Quvindra Rob"), "Quvindra Rob");

    WifiSettingsPersona& p = plugAt("Quvindra Robin", "01.03", "D2A");
    p.apSsid = "Quvindra Robin-0001";
    auto st = run([&] { return m_com.com_Restore_Submit(nullptr); });
    EXPECT_EQ(st->theResultCode(), 0) << messageOf(st).toStdString();
    EXPECT_EQ(logLines().filter("scn_Mobile_Setting").filter("ScanName=Quvindra Auklet").size(), 1);
    EXPECT_EQ(logLines().filter("scn_Ap_Wifi_Setting").filter("Ssid=Quvindra Auklet-0001").size(), 1);

    // Any failure of the renaming is 110, whatever the scanner answered.
    p.resultWords[4353] = 16;
    st = run([&] { return m_com.com_Restore_Submit(nullptr); });
    EXPECT_EQ(st->theResultCode(), 110);
    EXPECT_EQ(messageOf(st), "05461-001");
}

TEST_F(SettingsSubmitTest, AnotherRobinIsNotRenamedAfterARestore) {
    plugAt("Quvindra Robin", "01.03", "D29");
    const auto st = run([&] { return m_com.com_Restore_Submit(nullptr); });
    EXPECT_EQ(st->theResultCode(), 0);
    EXPECT_EQ(logLines().filter("scn_Mobile_Setting").size(), 0);
}

} // namespace
