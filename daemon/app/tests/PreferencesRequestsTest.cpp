// The preferences window's requests as the daemon answers them: everything the window shows at
// opening (nothing while a scan runs), the scanner list a save asks for, and the set-up wizard's
// scanners on USB. The test program connects as the daemon; a scripted peer plays the home
// application and records the answers.

#include "UiRequestsFixture.h"

using namespace qv::resident;
using qv::testing::BusPeer;
using qv::testing::waitUntil;

namespace {

constexpr char kSerial[] = "PR0001";

class PreferencesRequestsTest : public qv::resident::testing::UiRequestsFixture {
protected:
    void SetUp() override {
        setUpFor(kSerial, 16);
        config.common[kComUserName] = "Front desk";
        config.profileList = {QVariantMap{{"ProfileID", "P1"}}};
    }
};

} // namespace

TEST_F(PreferencesRequestsTest, TheOpeningAnswerCarriesWhatTheWindowShows) {
    struct Case {
        const char* what;
        QVariantMap templates;
        int isOpenEnv;
        bool icons;
        int windowStatus;
    } cases[] = {
        {"a check that opens no window", {}, 0, false, 0},
        {"the window opens; the templates' icons", {{"UserIconList", QStringList{"001", "002"}}}, 1, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.m_siSettingWindowStatus = 0;
        config.templateInfo = c.templates;
        const QVariantMap answer = ask("ACTION_ENVSETTING_OPEN", {{"isOpenEnv", c.isOpenEnv}});
        EXPECT_EQ(answer.value("ERROR_CODE", -1).toInt(), 0);
        EXPECT_EQ(answer.value("Common").toMap().value(QString::number(kComUserName)).toString(),
                  "Front desk");
        EXPECT_EQ(answer.value("Profiles").toList().size(), 1);
        EXPECT_EQ(answer.value("Devices").toList().size(), 1);
        EXPECT_EQ(answer.value("SelectDevice").toMap().value("DeviceSerialNo").toString(), kSerial);
        EXPECT_FALSE(answer.contains("Templates"));
        EXPECT_EQ(answer.contains("UserIconList"), c.icons);
        if (c.icons) {
            EXPECT_EQ(answer.value("UserIconList").toStringList(), (QStringList{"001", "002"}));
        }
        EXPECT_EQ(ui.m_siSettingWindowStatus, c.windowStatus);
    }
}

TEST_F(PreferencesRequestsTest, NoOpeningAnswerWhileAScanRuns) {
    ui.m_bIsScanning = true;
    const QString unanswered = send("ACTION_ENVSETTING_OPEN", {{"isOpenEnv", 1}});
    // A later request's answer has come: the opening's would have come before it.
    ask("ACTION_DAZU_WIZARD_DEVICE_CONNECT");
    EXPECT_FALSE(answerTo("ACTION_ENVSETTING_OPEN", unanswered));
    EXPECT_EQ(ui.m_siSettingWindowStatus, 0);
    ui.m_bIsScanning = false;
    EXPECT_EQ(ask("ACTION_ENVSETTING_OPEN", {{"isOpenEnv", 1}}).value("ERROR_CODE", -1).toInt(), 0);
}

TEST_F(PreferencesRequestsTest, TheScannersOnUsbForTheWizardAndASave) {
    // No USB here: the wizard learns of no scanner, and no panel status is made up.
    const QVariantMap wizard = ask("ACTION_DAZU_WIZARD_DEVICE_CONNECT");
    ASSERT_TRUE(wizard.contains("USBConnectDevice"));
    EXPECT_TRUE(wizard.value("USBConnectDevice").toList().isEmpty());
    EXPECT_FALSE(wizard.contains("LCDStatus"));

    // A save adds the list only when asked for it.
    config.envSettingSaveResult = 0;
    const QVariantMap plain = ask("ACTION_ENVSETTING_SAVE", {{"Common", QVariantMap{}}, {"isNeedDevice", 0}});
    EXPECT_FALSE(plain.contains("USBConnectDevice"));
    const QVariantMap asked = ask("ACTION_ENVSETTING_SAVE", {{"Common", QVariantMap{}}, {"isNeedDevice", 1}});
    EXPECT_EQ(asked.value("ERROR_CODE", -1).toInt(), 0);
    EXPECT_TRUE(asked.contains("USBConnectDevice"));
}

// A counter reset needs the attached scanner: without one, or for another, it answers 22; held by
// the single-occupy hand-over, 23; a scanner that does not take the reset, 24.
TEST_F(PreferencesRequestsTest, ACounterResetIsAnsweredByTheAttachedScanner) {
    EXPECT_EQ(code("ACTION_DEVICE_EXPEND_RESET", {{"DeviceSerialNo", kSerial}, {"ResetType", 1}}), 22);
    scan.setSingleOccupy(1);
    EXPECT_EQ(code("ACTION_DEVICE_EXPEND_RESET", {{"DeviceSerialNo", kSerial}, {"ResetType", 1}}), 23);
    scan.setSingleOccupy(0);
    connectScanner(16);
    EXPECT_EQ(code("ACTION_DEVICE_EXPEND_RESET", {{"DeviceSerialNo", "OTHER1"}, {"ResetType", 2}}), 22);
    // The bare device object refuses the counter write, as a scanner that fails it does.
    for (int type : {1, 2})
        EXPECT_EQ(code("ACTION_DEVICE_EXPEND_RESET", {{"DeviceSerialNo", kSerial}, {"ResetType", type}}), 24);
}

// The update button's check answers with the request and its code. It looks at the scanner the
// connection has open, not at what the user interface shows: this program opens none, so there is
// no scanner to update either way (the checks of connected scanners run on the daemon program).
TEST_F(PreferencesRequestsTest, TheFirmwareCheckAnswersTheUpdateButton) {
    const QVariantMap answer = ask("ACTION_DEVICE_FIRMUPDATE", {{"DeviceSerialNo", kSerial}});
    EXPECT_EQ(answer.value("ERROR_CODE", 0).toInt(), -9998);
    EXPECT_EQ(answer.value("DeviceSerialNo").toString(), kSerial);
    connectScanner(16);
    EXPECT_EQ(code("ACTION_DEVICE_FIRMUPDATE", {{"DeviceSerialNo", kSerial}}), -9998);
}
