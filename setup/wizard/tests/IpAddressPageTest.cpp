// The IP address page in process: each field's range with its correction after the message, leading
// zeros read as the number, and what Next sends.

#include "QVWizardWindowController.h"

#include "qv/appkit/AppKit.h"
#include "qv/strings/LocalizedString.h"
#include "qv/testing/WaitUntil.h"
#include "qv/wizard/SettingsFiles.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace qv::wizard;

namespace {

QApplication& app() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
    static int argc = 1;
    static char name[] = "qvwizard_ip_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *a;
}

class IpAddressPage : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        QFile::remove(wizardStatusPlistPath());
        auto owned = std::make_unique<qv::appkit::RecordingAlertPresenter>();
        alerts = owned.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(owned));
        client = std::make_unique<QVCommunicationClient>(nullptr);
        c = std::make_unique<QVWizardWindowController>(client.get());
        c->terminateApplication = [] {};
        c->willConnectDevice = DeviceType::Device_FALCON;
        c->showWindow();
        c->setWizardWinodw(WindowIndex::IpAddressSetView);
        page = c->qvIpAddressSetViewController();
    }
    void TearDown() override {
        c.reset();
        qv::appkit::AlertPresenter::setCurrent(nullptr);
    }
    // Types `digits` into field `i` as the user does; the message's button is pressed.
    void type(int i, const QString& digits) {
        page->txtIpInput[i]->clear();
        page->txtIpInput[i]->setFocus();
        // Each character as its own key press (the key list knows only ASCII).
        for (const QChar c : digits)
            QTest::sendKeyEvent(QTest::Click, page->txtIpInput[i], Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    qv::appkit::RecordingAlertPresenter* alerts = nullptr;
    std::unique_ptr<QVCommunicationClient> client;
    std::unique_ptr<QVWizardWindowController> c;
    QVIpAddressSetController* page = nullptr;
};

} // namespace

TEST_F(IpAddressPage, EachFieldIsCorrectedToItsRange) {
    struct Case {
        int field;
        const char* typed;
        const char* shown; // after the message's button
        bool message;
    };
    const Case cases[] = {
        {0, "0", "1", true},
        {0, "127", "126", true},
        {0, "230", "223", true},
        {0, "1", "1", false},
        {0, "126", "126", false},
        {0, "128", "128", false},
        {0, "223", "223", false},
        {1, "256", "255", true},
        {2, "999", "255", true},
        {1, "0", "0", false},
        {2, "255", "255", false},
        {3, "0", "1", true},
        {3, "255", "254", true},
        {3, "254", "254", false},
        {1, "12a4", "124", false},
        // Arabic-Indic digits are digits: 300 is corrected as typed in ASCII.
        {1, "\u0663\u0660\u0660", "255", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.field) + " " + k.typed);
        const qsizetype before = alerts->alerts().size();
        type(k.field, k.typed);
        EXPECT_EQ(page->txtIpInput[k.field]->text(), k.shown);
        EXPECT_EQ(alerts->alerts().size(), before + (k.message ? 1 : 0));
    }
    EXPECT_EQ(alerts->alerts().back().message,
              qv::strings::localizedString("IDS_MSG_IP_INPUT_SHEET_MSG_ERROR_TXT"));
}

TEST_F(IpAddressPage, LeadingZerosReadAsTheNumberAndNextSendsTheAddress) {
    EXPECT_FALSE(page->btnNext->isEnabled());
    for (const auto& [i, digits] : {std::pair{0, "010"}, std::pair{1, "001"}, std::pair{2, "002"}})
        type(i, digits);
    EXPECT_FALSE(page->btnNext->isEnabled()) << "a field is empty";
    EXPECT_EQ(c->getIpAddress2String(), "");
    EXPECT_EQ(page->txtIpInput[0]->text(), "010") << "an empty field leaves the others as typed";
    type(3, "003");
    EXPECT_TRUE(page->btnNext->isEnabled());
    EXPECT_EQ(c->getIpAddress2String(), "10.1.2.3");
    EXPECT_EQ(page->txtIpInput[0]->text(), "10");
    page->nextButtonAction();
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::ConnectWattingView);
    EXPECT_EQ(c->pendingConnectDelayMs(ConnectMode::IpAddressConnectMode), 0);
    QCoreApplication::processEvents();
    const QVariantMap sent = client->lastRequest();
    EXPECT_EQ(sent.value("ACTION").toString(), "ACTION_DEVICE_WIFI_CONNECT");
    EXPECT_EQ(sent.value("IP").toString(), "10.1.2.3");
    EXPECT_EQ(sent.value("ConnectionType").toLongLong(), 2);

    // An address out of range is never sent: the list page shows the connection error instead.
    page->txtIpInput[0]->setText("127");
    c->connectBrackenFromXPC(QVariant(qint64(2)));
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::BrackenSelectView);
    EXPECT_EQ(c->qvBrackenSelectViewController()->viewStatus, BrackenConnectViewStatus::WifiConnectError);
}

// The Wi-Fi connect page with the computer's Wi-Fi off: the warning comes once, a moment after the
// page shows, and not again when the page shows again.
TEST_F(IpAddressPage, TheComputersWifiOffWarnsOnce) {
    auto* page12 = static_cast<QVWifiConnectViewController*>(c->page(WindowIndex::WifiConnectView));
    page12->alertDelayMs = 50;
    page12->bWIFI = false;
    const qsizetype before = alerts->alerts().size();
    c->setWizardWinodw(WindowIndex::WifiConnectView);
    EXPECT_EQ(alerts->alerts().size(), before) << "not at once";
    ASSERT_TRUE(qv::testing::waitUntil([&] { return alerts->alerts().size() == before + 1; }));
    EXPECT_EQ(alerts->alerts().back().message,
              qv::strings::localizedString("IDS_TXT_COMPUTER_NOT_CONNECTED_TO_WIFI"));
    // Shown again, the page stays quiet: it keeps the flag that the warning came.
    c->setWizardWinodw(WindowIndex::OpenQuvindraView);
    c->setWizardWinodw(WindowIndex::WifiConnectView);
    EXPECT_TRUE(page12->bWIFI);
    EXPECT_EQ(alerts->alerts().size(), before + 1);
}
