// The Wi-Fi login sheet in process, offscreen: the password lengths each encryption kind takes and
// enables Connect for, the user-name row by security kind, the entry the password is read from, and
// Connect and Cancel through the page flow (entries emptied, the names sent once).

#include "QVWifiLoginWindowController.h"
#include "QVWizardWindowController.h"

#include "qv/appkit/AppKit.h"
#include "qv/testing/WaitUntil.h"
#include "qv/wizard/SettingsFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace qv::wizard;

namespace {

QApplication& app() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
    static int argc = 1;
    static char name[] = "qvwizard_wifilogin_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *a;
}

class WifiLogin : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        QFile::remove(wizardStatusPlistPath());
        qv::appkit::AlertPresenter::setCurrent(std::make_unique<qv::appkit::RecordingAlertPresenter>());
        client = std::make_unique<QVCommunicationClient>(nullptr);
        c = std::make_unique<QVWizardWindowController>(client.get());
        c->terminateApplication = [] {};
        c->willConnectDevice = DeviceType::Device_CONDOR;
        c->showWindow();
        w = c->qvWifiWndController();
        w->show();
    }
    void TearDown() override {
        c.reset();
        qv::appkit::AlertPresenter::setCurrent(nullptr);
    }
    // Types into the hidden-character entry as the user does; returns what it holds then.
    QString type(const QString& typed) {
        QLineEdit* entry = w->txtInputSecurePassword;
        entry->clear();
        entry->setFocus();
        QTest::keyClicks(entry, typed);
        return entry->text();
    }

    std::unique_ptr<QVCommunicationClient> client;
    std::unique_ptr<QVWizardWindowController> c;
    QVWifiLoginWindowController* w = nullptr;
};

} // namespace

TEST_F(WifiLogin, EachEncryptionKindTakesItsPasswordLengths) {
    EXPECT_EQ(w->wifiEncryptType(), WifiEncryptType::WEP_16) << "the first kind";
    EXPECT_FALSE(w->btnConnect->isEnabled());
    struct Case {
        std::optional<WifiEncryptType> kind;
        int longest;
        QList<int> enabling; // the lengths up to the longest that enable Connect
    };
    QList<int> eightOn, oneOn;
    for (int n = 8; n <= 63; ++n)
        eightOn << n;
    for (int n = 1; n <= 64; ++n)
        oneOn << n;
    const Case cases[] = {{WifiEncryptType::WEP_16, 26, {10, 26}},
                          {WifiEncryptType::WEP, 13, {5, 13}},
                          {WifiEncryptType::AES_TKIP, 63, eightOn},
                          {WifiEncryptType::AES_TKIP_16, 64, {64}},
                          {WifiEncryptType::None, 64, oneOn}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(*k.kind));
        w->setWifiEncryptType(k.kind);
        for (int n = 1; n <= k.longest; ++n) {
            // Any printable text counts for the hexadecimal kinds too.
            EXPECT_EQ(type(QString(n, u'g')).size(), n);
            EXPECT_EQ(w->btnConnect->isEnabled(), k.enabling.contains(n)) << n;
        }
        EXPECT_EQ(type(QString(k.longest + 1, u'g')).size(), k.longest) << "one more is refused";
        // A leading space is refused, a later one is taken.
        EXPECT_EQ(type(QStringLiteral(" abc")), "abc");
        EXPECT_EQ(type(QStringLiteral("a b")), "a b");
    }
    // Without a kind: the longest limit, and Connect keeps its state.
    w->setWifiEncryptType(WifiEncryptType::None);
    type(QStringLiteral("x"));
    ASSERT_TRUE(w->btnConnect->isEnabled());
    w->setWifiEncryptType(std::nullopt);
    EXPECT_EQ(type(QString(70, u'g')).size(), 64);
    EXPECT_TRUE(w->btnConnect->isEnabled());
    // The user name never changes Connect; no text field disables it.
    w->setWifiEncryptType(WifiEncryptType::WEP);
    type(QStringLiteral("abcd"));
    EXPECT_FALSE(w->btnConnect->isEnabled());
    QTest::keyClicks(w->txtInputUser, QStringLiteral("abcde"));
    EXPECT_FALSE(w->btnConnect->isEnabled());
    type(QStringLiteral("abcde"));
    ASSERT_TRUE(w->btnConnect->isEnabled());
    w->setButtonNextEnable(w->btnCancel);
    EXPECT_FALSE(w->btnConnect->isEnabled());
}

TEST_F(WifiLogin, TheUserNameRowFollowsTheSecurityKindAndTheVisibleEntryIsRead) {
    EXPECT_FALSE(w->txtInputUser->isHidden()) << "the first kind is an enterprise one";
    const int enterpriseY = [&] {
        w->layout()->activate();
        return w->txtInputSecurePassword->y();
    }();
    struct Case {
        WifiSecurityType kind;
        bool userRow;
    };
    for (const Case& k :
         {Case{WifiSecurityType::WPA_Enterprise, true}, Case{WifiSecurityType::WPA2_PSK_Personal, false},
          Case{WifiSecurityType::Shared_Key, false}, Case{WifiSecurityType::Open_System, false},
          Case{WifiSecurityType::WPA2_Enterprise, true}, Case{WifiSecurityType::_802_1X, true},
          Case{WifiSecurityType::WPA_PSK_Personal, false}, Case{WifiSecurityType::WPA_Enterprise, true}}) {
        SCOPED_TRACE(int(k.kind));
        w->btnChkShowPWD->setChecked(true);
        w->updateLayout(k.kind);
        EXPECT_EQ(!w->txtInputUser->isHidden(), k.userRow);
        EXPECT_EQ(!w->txtUser->isHidden(), k.userRow);
        EXPECT_FALSE(w->btnChkShowPWD->isChecked());
        EXPECT_FALSE(w->btnConnect->isEnabled());
        EXPECT_TRUE(w->txtInputPassword->isHidden());
        w->layout()->activate();
        if (k.userRow)
            EXPECT_EQ(w->txtInputSecurePassword->y(), enterpriseY) << "back in its first place";
        else
            EXPECT_LT(w->txtInputSecurePassword->y(), enterpriseY) << "up in the user name's place";
    }
    // Each entry keeps its own text; the password is the visible one's.
    type(QStringLiteral("hidden-1"));
    w->btnChkShowPWD->click();
    EXPECT_FALSE(w->txtInputPassword->isHidden());
    EXPECT_TRUE(w->txtInputSecurePassword->isHidden());
    EXPECT_EQ(w->getPassword(), QString());
    QTest::keyClicks(w->txtInputPassword, QStringLiteral("shown-2"));
    EXPECT_EQ(w->getPassword(), "shown-2");
    w->btnChkShowPWD->click();
    EXPECT_EQ(w->getPassword(), "hidden-1");
}

TEST_F(WifiLogin, ConnectSendsTheNamesOnceAndCancelEmptiesTheEntries) {
    QVDevice chosen = initialDeviceRecord();
    chosen.DeviceSerialNo = QStringLiteral("SIMN000032");
    chosen.MacAddress = QStringLiteral("02:00:00:00:00:20");
    chosen.DeviceType = qint64(DeviceType::Device_CONDOR);
    c->qvBrackenSelectViewController()->selectedBracken = chosen;
    c->setWizardWinodw(WindowIndex::ConnectWattingView);
    w->setWifiEncryptType(WifiEncryptType::AES_TKIP);
    QTest::keyClicks(w->txtInputUser, QStringLiteral("alice"));
    type(QStringLiteral("s3cret pass"));
    w->btnConnect->click();
    const QVariantMap sent = client->lastRequest();
    EXPECT_EQ(sent.value("ACTION").toString(), "ACTION_DEVICE_WIFI_INPUT");
    EXPECT_EQ(sent.value("Username").toString(), "alice");
    EXPECT_EQ(sent.value("Password").toString(), "s3cret pass");
    EXPECT_EQ(sent.value("DeviceSerialNo").toString(), "SIMN000032");
    EXPECT_EQ(sent.value("MacAddress").toString(), "02:00:00:00:00:20");
    EXPECT_EQ(sent.value("DeviceType").toLongLong(), 19);
    for (QLineEdit* entry :
         {w->txtInputUser.data(), w->txtInputPassword.data(), w->txtInputSecurePassword.data()})
        EXPECT_TRUE(entry->text().isEmpty()) << entry->objectName().toStdString();
    EXPECT_FALSE(w->isVisible());
    // An empty user name is sent as one, an empty password not at all.
    w->show();
    w->btnConnect->setEnabled(true);
    w->btnConnect->click();
    EXPECT_EQ(client->lastRequest().value("Username"), QString());
    EXPECT_FALSE(client->lastRequest().contains("Password"));
    // The answer is a Wi-Fi connection's answer.
    c->setWizardWinodw(WindowIndex::ConnectWattingView);
    client->receive(QVariantMap{{"SESSIONID", client->lastSessionID()}, {"ERROR_CODE", 29}});
    EXPECT_TRUE(qv::testing::waitUntil([&] { return c->lastXPCConnectInfo.errCode == 29; }));

    // Without a chosen scanner nothing is sent and the list page shows the connection error.
    c->qvBrackenSelectViewController()->selectedBracken.reset();
    const QString session = client->lastSessionID();
    w->show();
    w->btnConnect->setEnabled(true);
    w->btnConnect->click();
    EXPECT_EQ(client->lastSessionID(), session);
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::BrackenSelectView);
    // Started with "-wifi" the handed serial number is the scanner.
    c->gWizardArguments = QStringLiteral("-wifi");
    c->gWizardWifiArgDeviceSN = QStringLiteral("SIMN000011");
    w->show();
    w->btnConnect->setEnabled(true);
    w->btnConnect->click();
    EXPECT_EQ(client->lastRequest().value("DeviceSerialNo").toString(), "SIMN000011");

    // Cancel empties the entries and leads to the waiting page; without the page flow it does nothing.
    w->show();
    QTest::keyClicks(w->txtInputUser, QStringLiteral("bob"));
    type(QStringLiteral("another"));
    c->setWizardWinodw(WindowIndex::BrackenSelectView);
    w->btnCancel->click();
    EXPECT_TRUE(w->txtInputUser->text().isEmpty());
    EXPECT_TRUE(w->txtInputSecurePassword->text().isEmpty());
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::ConnectWattingView);
    w->delegate = nullptr;
    w->show();
    w->btnCancel->click();
    EXPECT_TRUE(w->isVisible());
}
