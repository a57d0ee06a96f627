// The Wi-Fi network submissions run as the frame runs them, against the Wi-Fi settings persona on
// the simulated USB bus: WPS with its budgets and its cancel, the settings with their retries and
// re-reads, the input errors that send nothing, and the choice of the page that follows.
#include "ComTestSupport.h"

#include "wifitool/QueltCustomBase.h"

#include <qv/strings/LocalizedString.h>

#include <cstdlib>

namespace {

using namespace comtest;

int requestsOf(const qv::scannersim::TouchPanelSim& panel, uint32_t op) {
    int n = 0;
    for (const auto& r : panel.setupRequests())
        if (r.size() >= 24 &&
            (uint32_t(r[20]) | uint32_t(r[21]) << 8 | uint32_t(r[22]) << 16 | uint32_t(r[23]) << 24) == op)
            ++n;
    return n;
}

class WLANSubmitTest : public ComFixture {
protected:
    void SetUp() override {
        ComFixture::SetUp();
        m_custom = std::make_shared<QueltCustomBase>();
        QueltAppContext::setTheTempCustomBase(m_custom);
    }
    void TearDown() override {
        QueltGlobal::shared().theWpsCancelFlag = false;
        ComFixture::TearDown();
    }
    // A scanner below functional version 3: its settings are its one station setting.
    void plugOlder(const char* name = "Quvindra Robin") {
        plug(name).functionalVersion = "01.03";
        QueltUSBFunctionalVL vl;
        vl.theFunctionalVL = QStringLiteral("01.03");
        QueltGlobal::shared().theUSBFunctionalVL.set(vl);
        QueltAppContext::setTheConnectStatus(1);
    }
    void chooseAccessPoint(const char* ssid, const char* sec, const char* enc) {
        QueltUSBAPInfoList list;
        QueltUSBAPInfo ap;
        ap.theESSID = QString::fromLatin1(ssid);
        ap.theSeqType = QString::fromLatin1(sec);
        ap.theEncType = QString::fromLatin1(enc);
        ap.theSignalLevel = -40;
        list.theAPInfoList = {ap};
        list.theTotalCnt = 1;
        QueltGlobal::shared().theWLANApList.set(
            QueltWLANApInfoList::WLANApInfoListWithUSBAPInfo(list, QueltUSBScannerInfo()));
    }
    QueltCom::Status run(const std::function<QueltCom::Status()>& op) {
        QueltCom::Status st;
        runAsTheFrameDoes([&] { st = op(); });
        return st;
    }
    // Has the user cancel the WPS registration at the first sleep that ends `micros` into it
    // (the operation's own clock, so the moment is the same on any machine).
    void cancelAfter(uint64_t micros) {
        qv::Clock::setShared(std::make_shared<CancellingClock>(m_clock, micros));
    }

    // The fixture's clock, raising the cancel flag once the time slept through it has reached a mark.
    class CancellingClock final : public qv::Clock {
    public:
        CancellingClock(std::shared_ptr<qv::ManualClock> clock, uint64_t mark)
            : m_clock(std::move(clock)), m_mark(m_clock->sleptMicros() + mark) {}
        uint64_t nowMicros() override { return m_clock->nowMicros(); }
        void sleepMicros(uint64_t micros) override {
            m_clock->sleepMicros(micros);
            if (m_clock->sleptMicros() >= m_mark) QueltGlobal::shared().theWpsCancelFlag = true;
        }
        bool waitUntilMicros(uint64_t deadline, const std::atomic<bool>& keepRunning) override {
            return m_clock->waitUntilMicros(deadline, keepRunning);
        }
        void wakeAll() override { m_clock->wakeAll(); }

    private:
        std::shared_ptr<qv::ManualClock> m_clock;
        uint64_t m_mark;
    };

    // The scanner interface's trace line of each station setting sent.
    QStringList settingLines() const {
        return logLines().filter("scn_Wifi_Setting:withSecType").filter(" SeqType=");
    }

    std::shared_ptr<QueltCustomBase> m_custom;
};

TEST_F(WLANSubmitTest, WpsEndsWithinItsBudgetOfTimeAndPolls) {
    plugOlder();
    // No time at all: the start goes out, then 9 at once.
    QueltAppContext::setTheWpsTimeout_s(0);
    auto st = run([&] { return m_com.com_WLAN_WPSPush(nullptr, 0); });
    EXPECT_EQ(st->theResultCode(), 9);
    ASSERT_TRUE(st->theMessage());
    EXPECT_EQ(requestsOf(*m_panel, 0x1004), 1);
    EXPECT_EQ(logLines().filter("WPS over retry max.").size(), 1);

    // A scanner that keeps answering "busy": 9 after 2 x 3 polls half a second apart.
    QueltAppContext::setTheWpsTimeout_s(3);
    m_panel->scriptSetupStatuses(0x1004, std::vector<uint8_t>(20, 1));
    const uint64_t before = m_clock->sleptMicros();
    st = run([&] { return m_com.com_WLAN_WPSPush(nullptr, 0); });
    EXPECT_EQ(st->theResultCode(), 9);
    EXPECT_EQ(m_clock->sleptMicros() - before, 3'000'000u);
    EXPECT_EQ(logLines().filter("WPS over retry max.").size(), 2);
    EXPECT_EQ(requestsOf(*m_panel, 0x1007), 0) << "no cancel without the user's";
}

TEST_F(WLANSubmitTest, ACancelIsSentToTheScannerAndConfirmed) {
    plugOlder();
    QueltAppContext::setTheWpsTimeout_s(30);
    m_panel->scriptSetupStatuses(0x1005, std::vector<uint8_t>(200, 1));
    m_custom->theText1 = QStringLiteral("12345670");
    cancelAfter(2'000'000);
    auto st = run([&] { return m_com.com_WLAN_WPSPin(nullptr, 0); });
    qv::Clock::setShared(m_clock);
    // Confirmed with 0: the scanner is read again and nothing is shown.
    EXPECT_EQ(st->theResultCode(), 0);
    EXPECT_FALSE(st->theMessage());
    EXPECT_EQ(requestsOf(*m_panel, 0x1005), 1);
    EXPECT_EQ(requestsOf(*m_panel, 0x1007), 1);
    EXPECT_EQ(logLines().filter("WPS canceled.").size(), 1);
    EXPECT_TRUE(logLines().filter("12345670").isEmpty()) << "the PIN is never logged";

    // Cancelled before the start: nothing is started, the cancel still goes out; a cancel the
    // scanner never confirms gives 5 once the budget is used.
    QueltAppContext::setTheWpsTimeout_s(2);
    m_panel->scriptSetupStatuses(0x1007, std::vector<uint8_t>(20, 1));
    QueltGlobal::shared().theWpsCancelFlag = true;
    st = run([&] { return m_com.com_WLAN_WPSPush(nullptr, 0); });
    EXPECT_EQ(st->theResultCode(), 5);
    EXPECT_EQ(requestsOf(*m_panel, 0x1004), 0);
    EXPECT_EQ(requestsOf(*m_panel, 0x1007), 2);
    EXPECT_EQ(logLines().filter("Canceled.").size(), 1);
    EXPECT_EQ(logLines().filter("WPS Cancel over retry max.").size(), 1);
}

TEST_F(WLANSubmitTest, RegistrationAtTheScannersAccessPointShowsTheDirectConnectionWording) {
    plugOlder();
    QueltAppContext::setTheWpsTimeout_s(5);
    m_persona->resultWords[4355] = 0x1100;
    auto st = run([&] { return m_com.com_WLAN_WPSPush(nullptr, 1); });
    EXPECT_EQ(st->theResultCode(), 0x1100);
    ASSERT_TRUE(st->theMessage());
    QString message, button, help;
    QueltCom::setDCErrMsg(0x1100, &message, &button, &help);
    EXPECT_EQ(st->theMessage()->theTargetMsg1, message);
    EXPECT_EQ(st->theMessage()->theHelpId, help);
    // The same code as a station shows the plain wording.
    m_persona->resultWords[0x1004] = 0x1100;
    st = run([&] { return m_com.com_WLAN_WPSPush(nullptr, 0); });
    ASSERT_TRUE(st->theMessage());
    EXPECT_NE(st->theMessage()->theTargetMsg1, message);
}

TEST_F(WLANSubmitTest, TheChosenAccessPointIsWrittenAsTheScannerTakesIt) {
    plugOlder();
    // WEP from the list goes out as a shared key; refused (4100), once more as open.
    chooseAccessPoint("Lobby", "SHARED", "WEP");
    m_custom->theText1 = QStringLiteral("0123456789abcdef0123456789");
    m_persona->resultWords[0x1006] = 0x1004;
    auto st = run([&] { return m_com.com_WLAN_SSID_Submit(nullptr); });
    EXPECT_EQ(st->theResultCode(), 4100);
    EXPECT_TRUE(st->theMessage());
    QStringList lines = settingLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains("Ssid=Lobby SeqType=SHARED EncType=WEP SecKey=**************************"));
    EXPECT_TRUE(lines[1].contains("SeqType=OPEN EncType=WEP"));
    EXPECT_EQ(QueltGlobal::shared().theWlanSetting.theSetting_Sec(), "OPEN");

    // An open network: security "OPEN" and no key.
    m_persona->resultWords.erase(0x1006);
    chooseAccessPoint("Guest", "WPA2", "NONE");
    m_custom->theText1 = QStringLiteral("left-over");
    st = run([&] { return m_com.com_WLAN_SSID_Submit(nullptr); });
    EXPECT_EQ(st->theResultCode(), 0);
    EXPECT_FALSE(st->theMessage());
    lines = settingLines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[2].contains("Ssid=Guest SeqType=OPEN EncType=NONE SecKey= ret=0"))
        << lines[2].toStdString();

    // A registration the scanner answers with 4097 counts as done only on the newer scanners.
    chooseAccessPoint("Office", "WPA2", "AES");
    m_custom->theText1 = QStringLiteral("office-key");
    m_persona->resultWords[0x1006] = 0x1001;
    st = run([&] { return m_com.com_WLAN_SSID_Submit(nullptr); });
    EXPECT_EQ(st->theResultCode(), 4097);
    EXPECT_TRUE(st->theMessage());
    // The flag of the 802.1X sheet is used up by every call.
    QueltAppContext::setTheIsFrom8021XInput(true);
    m_custom->theText1 = QStringLiteral("short");
    st = run([&] { return m_com.com_WLAN_SSID_Submit(nullptr); });
    EXPECT_FALSE(QueltAppContext::theIsFrom8021XInput());
}

TEST_F(WLANSubmitTest, InputErrorsAndTheNetworkGuardSendNothing) {
    plugOlder();
    struct Case {
        const char* ssid;
        const char* sec;
        const char* enc;
        std::string key;
        int64_t code;
        const char* message; // null: the setting goes out
    } const cases[] = {
        {"", "WPA2", "AES", "office-key", 0, "00001-048"},
        {"Office", "WPA2", "AES", "short12", 0, "00001-042"},
        {"Office", "WPA2", "AES", std::string(65, 'a'), 0, "00001-042"},
        {"Office", "WPA2", "AES", "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdeg", 0,
         "00001-059"},
        {"Office", "WPA2", "AES", "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef", 0,
         nullptr},
        {"Office", "WPA2", "TKIP", "eight ch", 0, nullptr},
    };
    int sent = 0;
    for (const Case& c : cases) {
        m_custom->theText1 = QString::fromLatin1(c.ssid);
        m_custom->theText2 = QString::fromLatin1(c.sec);
        m_custom->theText3 = QString::fromLatin1(c.enc);
        m_custom->theText4 = QString::fromStdString(c.key);
        const auto st = run([&] { return m_com.com_WLAN_Manual_Submit(nullptr); });
        EXPECT_EQ(st->theResultCode(), c.code) << c.ssid << " " << c.key;
        if (c.message) {
            ASSERT_TRUE(st->theMessage()) << c.key;
            EXPECT_EQ(st->theMessage()->theTargetMsg1, c.message) << c.key;
        } else {
            EXPECT_FALSE(st->theMessage()) << c.key;
            ++sent;
        }
        EXPECT_EQ(settingLines().size(), sent) << c.key;
    }

    // A second setting over the network during one visit of the page: -2, nothing sent.
    QueltAppContext::setTheConnectStatus(2);
    QueltAppContext::setTheIsNetFirstCom(true);
    const auto st = run([&] { return m_com.com_WLAN_Manual_Submit(nullptr); });
    EXPECT_EQ(st->theResultCode(), -2);
    EXPECT_FALSE(st->theMessage());
    EXPECT_EQ(settingLines().size(), sent);
}

TEST_F(WLANSubmitTest, ManualRegistrationCountsAsDoneAndEnterpriseSettingsCheckTheirInput) {
    plugOlder();
    m_custom->theText1 = QStringLiteral("Office");
    m_custom->theText2 = QStringLiteral("WPA2");
    m_custom->theText3 = QStringLiteral("AES");
    m_custom->theText4 = QStringLiteral("office-key");
    m_persona->resultWords[0x1006] = 0x1001;
    auto st = run([&] { return m_com.com_WLAN_Manual_Submit(nullptr); });
    EXPECT_EQ(st->theResultCode(), 4097);
    EXPECT_FALSE(st->theMessage());

    // IEEE 802.1X: the method by its label, each with the input it needs.
    m_custom->theText2 = QStringLiteral("WPA2-E");
    m_custom->theText5 = qv::strings::localizedString("00011-028"); // TLS
    m_custom->theNSInt3 = -1;
    st = run([&] { return m_com.com_WLAN_Manual_Submit(nullptr); });
    ASSERT_TRUE(st->theMessage());
    EXPECT_EQ(st->theMessage()->theTargetMsg1, "00001-099");
    EXPECT_EQ(st->theMessage()->theHelpId, "WST_MSG_E0317");
    m_custom->theText5 = qv::strings::localizedString("00011-027"); // PEAP
    st = run([&] { return m_com.com_WLAN_Manual_Submit(nullptr); });
    ASSERT_TRUE(st->theMessage());
    EXPECT_EQ(st->theMessage()->theTargetMsg1, "00001-095");
    m_custom->theText6 = QStringLiteral("alice");
    st = run([&] { return m_com.com_WLAN_Manual_Submit(nullptr); });
    ASSERT_TRUE(st->theMessage());
    EXPECT_EQ(st->theMessage()->theTargetMsg1, "00001-047");
    m_custom->theText7 = QStringLiteral("s3cret-pass");
    st = run([&] { return m_com.com_WLAN_Manual_Submit(nullptr); });
    EXPECT_EQ(st->theResultCode(), 0);
    EXPECT_FALSE(st->theMessage());
    EXPECT_EQ(requestsOf(*m_panel, 0x100D), 1);
    EXPECT_TRUE(logLines().filter("s3cret-pass").isEmpty()) << "the password is never logged";
}

TEST_F(WLANSubmitTest, TheNextPageFollowsTheScannersAddressAndTheProxies) {
    for (int64_t no : {13, 26, 43, 46})
        m_app.wlanTargets[no] = QueltTarget::targetWithPage(nullptr, no, 2, nullptr, -1);
    const auto scanner = [](int64_t dhcp, const char* ip) {
        QueltUSBScannerInfo info;
        info.theDhcpMode = dhcp;
        info.theIpAddr = QString::fromLatin1(ip);
        QueltGlobal::shared().theUSBScannerInfo.set(info);
    };
    const auto next = [&] { return run([&] { return m_com.com_DHCP_Check(nullptr); })->theTarget(); };
    for (const char* v : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "no_proxy"})
        unsetenv(v);

    scanner(1, "0.0.0.0");
    ASSERT_TRUE(next());
    EXPECT_EQ(next()->theNo(), 26);
    scanner(0, "192.168.10.20");
    EXPECT_EQ(next()->theNo(), 13);
    // An address of its own: the proxy check decides. Neither side uses a proxy: the complete page.
    scanner(1, "192.168.10.20");
    EXPECT_EQ(next()->theNo(), 46);
    ASSERT_TRUE(QueltGlobal::shared().thePCProxyInfo.get());
    EXPECT_EQ(QueltGlobal::shared().thePCProxyInfo.get()->theProxyServer, 0);
    // The scanner uses one: the proxy page.
    QueltUSBProxyInfo proxy;
    proxy.theProxyServer = 1;
    QueltGlobal::shared().theUSBProxyInfo.set(proxy);
    EXPECT_EQ(next()->theNo(), 43);
    QueltGlobal::shared().theUSBProxyInfo.clear();
    // This computer uses one: its host and port are kept for the proxy page.
    setenv("https_proxy", "http://proxy.example.test:3128", 1);
    setenv("http_proxy", "http://proxy.example.test:3128", 1);
    EXPECT_EQ(next()->theNo(), 43);
    unsetenv("https_proxy");
    unsetenv("http_proxy");
    const auto pc = QueltGlobal::shared().thePCProxyInfo.get();
    ASSERT_TRUE(pc);
    EXPECT_EQ(pc->theProxyServer, 1);
    EXPECT_EQ(pc->theProxyIpAddr, "proxy.example.test");
    EXPECT_EQ(pc->theProxyPort, 3128);
    EXPECT_EQ(logLines().filter("DHCP=ON IP=192.168.10.20").size(), 3);
}

} // namespace
