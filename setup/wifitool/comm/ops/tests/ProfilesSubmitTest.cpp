// The stored profiles, their apply and wait, their diagnosis, the authentication-code wait and the
// computer's language, run as the frame runs them against the Wi-Fi settings persona on the
// simulated USB bus.
#include "ComTestSupport.h"

namespace {

using namespace comtest;

class ProfilesSubmitTest : public ComFixture {
protected:
    void SetUp() override {
        ComFixture::SetUp();
        m_custom = std::make_shared<QueltCustomBase>();
        QueltAppContext::setTheTempCustomBase(m_custom);
    }
    void TearDown() override {
        QueltGlobal::shared().theConnectCancelFlag = false;
        ComFixture::TearDown();
    }
    WifiSettingsPersona& plugAt(const char* name, const char* version) {
        WifiSettingsPersona& p = plug(name);
        p.functionalVersion = version;
        QueltUSBFunctionalVL vl;
        vl.theFunctionalVL = QString::fromLatin1(version);
        QueltGlobal::shared().theUSBFunctionalVL.set(vl);
        QueltAppContext::setTheConnectStatus(1);
        return p;
    }
    void profiles(std::initializer_list<const char*> ssids) {
        m_persona->profiles.clear();
        for (const char* s : ssids)
            m_persona->profiles.push_back({s, "WPA2", "AES", "key-" + std::string(s), ""});
    }
    QueltCom::Status run(const std::function<QueltCom::Status()>& op) {
        QueltCom::Status st;
        runAsTheFrameDoes([&] { st = op(); });
        return st;
    }
    // The network names of the last profile list written, in its order.
    std::vector<std::string> lastListWritten() const {
        const auto& r = m_persona->settingRecords.back();
        std::vector<std::string> names;
        const int32_t n = int32_t(r[0] | r[1] << 8);
        for (int32_t i = 0; i < n && i < 5; ++i)
            names.emplace_back(reinterpret_cast<const char*>(r.data() + 16 + size_t(i) * 780));
        return names;
    }

    std::shared_ptr<QueltCustomBase> m_custom;
};

TEST_F(ProfilesSubmitTest, TheCurrentNetworksProfileMovesToTheFront) {
    WifiSettingsPersona& p = plugAt("Quvindra Robin", "02.01");
    profiles({"A", "B", "C", "D", "E"});
    p.ssid = "C";
    p.apStatus = 1;
    ASSERT_EQ(run([&] { return m_com.com_InitProfileInfo(nullptr); })->theResultCode(), 0);
    const auto built = QueltGlobal::shared().theProfileInfoList.get();
    ASSERT_TRUE(built);
    EXPECT_EQ(built->the_Count(), 5u);
    const size_t records = m_persona->settingRecords.size();
    auto st = run([&] { return m_com.com_Profile_Setting_Change(nullptr); });
    EXPECT_EQ(st->theResultCode(), 0);
    ASSERT_EQ(m_persona->settingRecords.size(), records + 1);
    EXPECT_EQ(lastListWritten(), (std::vector<std::string>{"C", "A", "B", "D", "E"}));

    // Already first: nothing is sent.
    profiles({"C", "A"});
    ASSERT_EQ(run([&] { return m_com.com_InitProfileInfo(nullptr); })->theResultCode(), 0);
    st = run([&] { return m_com.com_Profile_Setting_Change(nullptr); });
    EXPECT_EQ(st->theResultCode(), 0);
    EXPECT_EQ(m_persona->settingRecords.size(), records + 1);
}

TEST_F(ProfilesSubmitTest, TheApplyWaitsByTheProfileCount) {
    WifiSettingsPersona& p = plugAt("Quvindra Robin", "02.01");
    p.apStatus = 0; // never joins
    profiles({"A", "B", "C"});
    ASSERT_EQ(run([&] { return m_com.com_InitProfileInfo(nullptr); })->theResultCode(), 0);
    uint64_t before = m_clock->sleptMicros();
    auto st = run([&] { return m_com.com_Profile_Reflect(nullptr); });
    EXPECT_EQ(st->theResultCode(), 0);
    EXPECT_FALSE(st->theMessage());
    EXPECT_EQ(m_clock->sleptMicros() - before, 16'000'000u) << "eight extra reads, 2 s before each";
    EXPECT_EQ(logLines().filter("Retry out").size(), 1);

    // One profile: back after the first read.
    profiles({"A"});
    ASSERT_EQ(run([&] { return m_com.com_InitProfileInfo(nullptr); })->theResultCode(), 0);
    before = m_clock->sleptMicros();
    st = run([&] { return m_com.com_Profile_Reflect(nullptr); });
    EXPECT_EQ(m_clock->sleptMicros() - before, 0u);
    EXPECT_EQ(logLines().filter("Retry out").size(), 2);

    // The scanner answers the apply with 4097: that code without a message, no wait.
    p.resultWords[4115] = 0x1001;
    st = run([&] { return m_com.com_Profile_Reflect(nullptr); });
    EXPECT_EQ(st->theResultCode(), 4097);
    EXPECT_FALSE(st->theMessage());
    EXPECT_EQ(logLines().filter("Retry out").size(), 2);
}

TEST_F(ProfilesSubmitTest, AProfileDiagnosisReReadsAndWaitsForTheAddress) {
    WifiSettingsPersona& p = plugAt("Quvindra Robin", "02.01");
    QueltAppContext::setTheIPWait_s(5);
    p.apStatus = 1;
    p.dhcpMode = 1;
    p.ipAddr = "0.0.0.0";
    p.resultWords[4116] = 2; // diagnosis 12
    m_custom->theNSInt1 = 1;
    uint64_t before = m_clock->sleptMicros();
    auto st = run([&] { return m_com.com_Profile_Check(nullptr); });
    EXPECT_EQ(st->theResultCode(), 0);
    EXPECT_EQ(QueltGlobal::shared().theDiagResultCode, 12);
    EXPECT_EQ(m_clock->sleptMicros() - before, 5'000'000u);
    EXPECT_EQ(logLines().filter("Wait And ReCheck IP-Lease").size(), 1);

    // A connection-error diagnosis: stored, nothing read again.
    p.resultWords[4116] = 0x1002;
    before = m_clock->sleptMicros();
    st = run([&] { return m_com.com_Profile_Check(nullptr); });
    EXPECT_EQ(QueltGlobal::shared().theDiagResultCode, 0x1002);
    EXPECT_EQ(m_clock->sleptMicros() - before, 0u);
    EXPECT_EQ(logLines().filter("Wait And ReCheck IP-Lease").size(), 1);
}

TEST_F(ProfilesSubmitTest, ANewAuthenticationCodeIsWaitedForAMinute) {
    // The Tamarack family hands the code over USB; 4097 says the user has not yet confirmed it on
    // the scanner (22 to the tool).
    WifiSettingsPersona& p = plugAt("Quvindra Harrier", "02.01");
    p.authStatus = 4097;
    const uint64_t before = m_clock->sleptMicros();
    int64_t code = 0;
    runAsTheFrameDoes([&] { code = m_com.com_Get_Auth_Code(); });
    const uint64_t waited = m_clock->sleptMicros() - before;
    EXPECT_EQ(code, 9);
    EXPECT_GT(waited, 60'000'000u);
    EXPECT_LE(waited, 60'200'000u);
    EXPECT_EQ(logLines().filter("scn_Get_Auth_Code TIME_OUT.").size(), 1);
    EXPECT_EQ(logLines().filter("com_Get_Auth_Code_Cancel").size(), 1) << "the request is cancelled";
    EXPECT_TRUE(logLines().filter(QString::fromStdString(p.authCode)).isEmpty());
}

TEST(ComLanguage, TheComputersLanguageAsTheHelpPagesNameIt) {
    struct Case {
        const char* preferred;
        const char* code;
    } const cases[] = {{"gsw-CH", "de"}, {"zh-Hant-TW", "zh-Hant"}, {"zh-Hans-CN", "zh-Hans"},
                       {"sv", "sv"},     {"en-GB", "en"},           {"de-AT", "de"},
                       {"pt-BR", "pt"},  {"nb-NO", "nb-NO"}};
    for (const Case& c : cases)
        EXPECT_EQ(QueltCom::languageCodeFor(QString::fromLatin1(c.preferred)), c.code) << c.preferred;
}

} // namespace
