// The scanner change watch: when it holds an action back, and what it does once the scanner was
// read again, with the same scanner and with another one.
#include "wifitool/QueltAction.h"
#include "wifitool/QueltAppContext.h"
#include "wifitool/QueltCom.h"
#include "wifitool/QueltComController.h"
#include "wifitool/QueltGlobal.h"
#include "wifitool/QueltMessageWindow.h"
#include "wifitool/QueltTarget.h"
#include "wifitool/QueltWatchChangeScana.h"

#include <qv/appkit/AppKit.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

namespace {

void ensureApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "wifitool_app_tests";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
}

class NoController final : public QueltComController {
public:
    int64_t didCheckDeviceInfo(bool) override { return 0; }
    bool checkDeviceTypeUniformity() override { return true; }
    void InitUSBDriver() override {}
    void changeMessageWindow() override {}
    void ShowGuruguruWindow() override {}
    bool hasGuruGuruWnd() override { return false; }
    int stopQVManager() override { return 0; }
    void WriteQVWizardDevicesData() override {}
    void didStartSubmitRetryWithReason(int, std::shared_ptr<QueltStatus>) override {}
};

// Frames and pages as the watch sees them, recording what it asked.
class Host final : public QueltWatchChangeScana::Host {
public:
    const QueltPage* mainTab = nullptr;
    bool wizard = false, individual = false, actionOpenAnswer = true;
    std::unique_ptr<QWidget> window;
    std::vector<int64_t> openedByNo;
    std::vector<std::shared_ptr<QueltTarget>> openedTargets;
    int sheetsEnded = 0, resets = 0, softApOpens = 0, tabUpdates = 0, closes = 0;

    bool isMainTabPage(const QueltPage* page) override { return page == mainTab; }
    bool isWizardFrame(const QueltPage*) override { return wizard; }
    bool isIndividualFrame(const QueltPage*) override { return individual; }
    QWidget* frameWindow(const QueltPage*) override { return window.get(); }
    void endAttachedSheet(const QueltPage*) override { ++sheetsEnded; }
    void actionOpenWithTarget(const QueltPage*, std::shared_ptr<QueltTarget> t) override {
        openedTargets.push_back(std::move(t));
    }
    bool actionOpen(const QueltPage*, int64_t no) override {
        openedByNo.push_back(no);
        return actionOpenAnswer;
    }
    void closeFrame(const QueltPage*) override { ++closes; }
    void resetPageFlags() override { ++resets; }
    QString mainTabSubmitTitle() override { return QStringLiteral("Next"); }
    void openSoftAPMenuAction0() override { ++softApOpens; }
    void updateMainTabView() override { ++tabUpdates; }
};

class WatchChangeScana : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApplication();
        m_host.window = std::make_unique<QWidget>();
        QueltAppContext::reset();
        QueltGlobal::shared().resetForTests();
        QueltFuncVersion::install();
        QueltAppContext::setTheIsNeedGetDeviceInfo(true);
        QueltAppContext::setTheConnectStatus(1);
        auto* recorder = new qv::appkit::RecordingAlertPresenter(QString(), 0);
        m_alerts = recorder;
        qv::appkit::AlertPresenter::setCurrent(std::unique_ptr<qv::appkit::AlertPresenter>(recorder));
        m_host.mainTab = pageAt(0);
    }
    void TearDown() override {
        m_host.window.reset();
        qv::appkit::AlertPresenter::setCurrent(nullptr);
        QueltGlobal::shared().resetForTests();
        QueltAppContext::reset();
    }
    // Pages are only told apart by the watch, never looked into.
    const QueltPage* pageAt(int i) { return reinterpret_cast<const QueltPage*>(&m_pageTokens[i]); }
    static void scanner(const char* stationMac, const char* apMac, int64_t mode, const char* version) {
        QueltUSBScannerInfo info;
        info.theMacAddr = QString::fromLatin1(stationMac);
        QueltGlobal::shared().theUSBScannerInfo.set(info);
        QueltUSBApSystemInfo ap;
        ap.theMacAddr = QString::fromLatin1(apMac);
        QueltGlobal::shared().theUSBApSystemInfo.set(ap);
        QueltUSBWifiMode m;
        m.theWifiMode = mode;
        QueltGlobal::shared().theUSBWifiMode.set(m);
        QueltUSBFunctionalVL vl;
        vl.theFunctionalVL = QString::fromLatin1(version);
        QueltGlobal::shared().theUSBFunctionalVL.set(vl);
    }

    NoController m_controller;
    std::shared_ptr<QueltCom> m_com = std::make_shared<QueltCom>(&m_controller);
    Host m_host;
    QueltWatchChangeScana m_watch{m_com, &m_host};
    qv::appkit::RecordingAlertPresenter* m_alerts = nullptr;
    int m_pageTokens[4] = {};
};

TEST_F(WatchChangeScana, TheActionIsHeldBackOnlyWhenTheScannerMayHaveChanged) {
    scanner("00:11:22:33:44:55", "00:11:22:33:44:66", 0, "02.01");
    struct Case {
        const char* what;
        std::function<void()> set;
        int64_t no;
        int page;
    } const cases[] = {
        {"skip", [this] { m_watch.setTheIsSkipCheck(true); }, 12, 1},
        {"main tab submit", [] {}, 0, 0},
        {"nothing to read", [] { QueltAppContext::setTheIsNeedGetDeviceInfo(false); }, 12, 1},
        {"wizard", [this] { m_host.wizard = true; }, 12, 1},
        {"network", [] { QueltAppContext::setTheConnectStatus(2); }, 12, 1},
    };
    for (const Case& c : cases) {
        c.set();
        EXPECT_FALSE(m_watch.checkChangeScana(pageAt(c.page), c.no, nullptr)) << c.what;
        EXPECT_FALSE(m_watch.isDoingCheck()) << c.what;
        EXPECT_EQ(m_watch.getOrgTargetNo(), 0) << c.what << ": nothing is held";
        m_watch.setTheIsSkipCheck(false);
        m_host.wizard = false;
        QueltAppContext::setTheIsNeedGetDeviceInfo(true);
        QueltAppContext::setTheConnectStatus(1);
    }
    const auto substitute = m_watch.checkChangeScana(pageAt(1), 12, nullptr);
    ASSERT_TRUE(substitute);
    EXPECT_EQ(substitute->theNo(), QueltWatchChangeScana::kCheckTargetNo);
    EXPECT_EQ(substitute->theType(), 4);
    ASSERT_TRUE(substitute->theAction());
    EXPECT_EQ(substitute->theAction()->theString, "00012-002");
    EXPECT_TRUE(substitute->theAction()->theOperation);
    EXPECT_TRUE(m_watch.isDoingCheck());
    EXPECT_EQ(m_watch.getOrgTargetNo(), 12);
}

TEST_F(WatchChangeScana, TheSameScannerResumesTheHeldAction) {
    scanner("00:11:22:33:44:55", "00:11:22:33:44:66", 0, "02.01");
    ASSERT_TRUE(m_watch.checkChangeScana(pageAt(1), 12, nullptr));
    m_watch.autoMovePage(pageAt(1));
    EXPECT_EQ(m_host.openedByNo, std::vector<int64_t>{12});
    EXPECT_TRUE(m_host.openedTargets.empty());
    // Refused by number: a plain target of number 0 instead.
    m_host.actionOpenAnswer = false;
    ASSERT_TRUE(m_watch.checkChangeScana(pageAt(1), 13, nullptr));
    m_watch.autoMovePage(pageAt(1));
    ASSERT_EQ(m_host.openedTargets.size(), 1u);
    EXPECT_EQ(m_host.openedTargets[0]->theNo(), 0);
    EXPECT_EQ(m_host.openedTargets[0]->theType(), 4);
    // Held as a target: that target again.
    const auto held = QueltTarget::targetWithPage(nullptr, 27, 4, nullptr);
    ASSERT_TRUE(m_watch.checkChangeScana(pageAt(1), 27, held));
    m_watch.autoMovePage(pageAt(1));
    ASSERT_EQ(m_host.openedTargets.size(), 2u);
    EXPECT_EQ(m_host.openedTargets[1], held);
    EXPECT_TRUE(m_alerts->alerts().isEmpty());
    EXPECT_EQ(m_host.resets, 0);
}

TEST_F(WatchChangeScana, AnotherScannerStopsTheFlowWithTheAlert) {
    // Held back in station mode; the scanner now reports access-point mode at functional version
    // 3, whose address is compared.
    scanner("00:11:22:33:44:55", "00:11:22:33:44:66", 0, "02.01");
    ASSERT_TRUE(m_watch.checkChangeScana(pageAt(1), 12, nullptr));
    scanner("00:11:22:33:44:55", "00:11:22:33:44:66", 1, "02.01");
    m_host.individual = true;
    m_watch.autoMovePage(pageAt(1));
    EXPECT_TRUE(m_host.openedByNo.empty());
    EXPECT_EQ(m_host.sheetsEnded, 1);
    EXPECT_EQ(m_host.resets, 1) << "the pages' work flags are reset";
    ASSERT_EQ(m_alerts->alerts().size(), 1);
    const qv::appkit::Alert& alert = m_alerts->alerts().first();
    EXPECT_EQ(alert.key, "00001-151");
    EXPECT_EQ(alert.style, 2);
    EXPECT_EQ(alert.buttons.size(), 1);
    EXPECT_FALSE(alert.hasHelp());
    ASSERT_EQ(m_alerts->shown().size(), 1);
    EXPECT_TRUE(m_alerts->shown().first().sheet);
    EXPECT_EQ(m_alerts->shown().first().parent, m_host.window.get());
    // Its end: the tabs are filled again and the frame of its own closes.
    EXPECT_EQ(m_host.tabUpdates, 0) << "not before the alert ended";
    QCoreApplication::processEvents();
    EXPECT_EQ(m_host.tabUpdates, 1);
    EXPECT_EQ(m_host.softApOpens, 1);
    EXPECT_EQ(m_host.closes, 1);

    // No records: no address, never the same scanner.
    QueltGlobal::shared().resetForTests();
    ASSERT_TRUE(m_watch.checkChangeScana(pageAt(1), 12, nullptr));
    m_watch.autoMovePage(pageAt(1));
    EXPECT_EQ(m_alerts->alerts().size(), 2);
    QCoreApplication::processEvents();
}

TEST_F(WatchChangeScana, AMessageShowsItsTextsAndAnswersThePlatformsCodes) {
    const auto m = QueltMessage::messageWithString(QStringLiteral("00011-026"), QStringLiteral("no-such-key"),
                                                   QStringLiteral("00002-001"), QStringLiteral("B2"),
                                                   QStringLiteral("B3"), QueltMessage::kInformational, true,
                                                   QStringLiteral("WST_MSG_E0300"));
    const qv::appkit::Alert alert = QueltMessageWindow::alertOf(*m);
    EXPECT_EQ(alert.message, "EAP-MD5");
    EXPECT_EQ(alert.informative, "no-such-key") << "a key without a text is shown as it is";
    EXPECT_EQ(alert.buttons.size(), 3);
    EXPECT_EQ(alert.style, 1);
    EXPECT_EQ(alert.helpAnchor, "WST_MSG_E0300");
    const auto noHelp =
        QueltMessage::messageWithString(QStringLiteral("00011-026"), QString(), QString(), QString(),
                                        QString(), QueltMessage::kWarning, true, QString());
    EXPECT_FALSE(QueltMessageWindow::alertOf(*noHelp).hasHelp());

    for (const auto& [button, code] : {std::pair{0, 1}, {1, 0}, {2, -1}}) {
        qv::appkit::AlertPresenter::setCurrent(
            std::make_unique<qv::appkit::RecordingAlertPresenter>(QString(), button));
        int got = 99;
        QueltMessageWindow::showSheet(m_host.window.get(), *m, [&got](int c) { got = c; });
        QCoreApplication::processEvents();
        EXPECT_EQ(got, code) << "button " << button;
    }
}

} // namespace
