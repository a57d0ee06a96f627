#pragma once

// The scan window tests' fixture: the window as the home application shows it, over the real scan
// daemon on a private bus with two scanners in its setting file, the real profile store and entry
// controller, on a private X server. Each test program carries the home application's file name,
// so that the daemon answers it.
#include "QVDispatch/NotificationCenter.h"
#include "QVLog/QVLog.h"
#include "ScanWindowHarness.h"
#include "dazu/common/QVWaitingController.h"
#include "dazu/common/TutorialWindow/QVTutorialConfig.h"
#include "dazu/common/UI/QVSwitcher.h"
#include "qv/appkit/AppKit.h"
#include "qv/defaults/CloudModeFile.h"
#include "qv/defaults/Defaults.h"
#include "qv/plist/QtPlist.h"
#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/scanwindow/QVConnectTroubleHelpView.h"
#include "qv/profiles/scanwindow/QVScanAreaView.h"
#include "qv/profiles/scanwindow/QVScanAreaViewForTamarack.h"
#include "qv/profiles/scanwindow/QVScanCheckAgainWndController.h"
#include "qv/profiles/scanwindow/QVScanFooterAreaView.h"
#include "qv/profiles/scanwindow/QVScanSettingPanel.h"
#include "qv/profiles/scanwindow/QVScanViewWindowController.h"
#include "qv/profiles/scanwindow/QVScannerAreaView.h"
#include "qv/profiles/scanwindow/QVWaitingForTokenController.h"
#include "qv/profiles/scanwindow/ScanViewReducer.h"
#include "qv/profiles/scanwindow/SocialSignIn.h"
#include "qv/profiles/store/ProfileCommonTypes.h"
#include "qv/profiles/store/ProfileStore.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/WidgetApp.h"
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QUrlQuery>
#include <QWidgetAction>
#include <gtest/gtest.h>

using namespace qv::profiles;
using namespace qv::profiles::scanwindow;
using qv::testing::VirtualDisplay;

namespace scanwindow_test {

class ScanWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!VirtualDisplay::shared().ok()) return;
        qv::testing::testApp("QuvindraDazuMain");
        QApplication::setStyle(QStringLiteral("Fusion"));
        qv::testing::useGoldenFont();
        failure = scanwindow_test::start();
        auto presenter = std::make_unique<qv::appkit::RecordingAlertPresenter>(QString(), 0);
        alerts = presenter.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(presenter));
    }
    static void TearDownTestSuite() {
        scanwindow_test::stop();
        qv::appkit::AlertPresenter::setCurrent(nullptr);
    }
    static inline qv::appkit::RecordingAlertPresenter* alerts = nullptr;
    static inline QString failure;

    void SetUp() override {
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        QApplication::setPalette(qv::testing::windowPalette(false));
        qv::dazu::QVTutorialConfig::shareInstance()->writeTutorial_tutorialSwitch(false);
    }

    QVScanViewWindowController* scan() const {
        return qobject_cast<QVScanViewWindowController*>(scanwindow_test::scanController());
    }

    // The window as the menu-bar program's request opens it, showing the front scanner's profiles.
    // The window stays open from test to test (the daemon is slow to answer an open that follows a
    // close at once); the tests that close it open it again.
    QVScanViewWindowController* open() {
        if (auto* s = scan(); s && s->window() && s->window()->isVisible()) return s;
        scanwindow_test::openFromMenu();
        EXPECT_TRUE(scanwindow_test::waitFor(
            [&] {
                auto* s = scan();
                return s && s->window() && s->window()->isVisible() && s->currentCollectionVC() &&
                       s->currentCollectionVC()->count() == 7;
            },
            scanwindow_test::kDaemonWaitMs));
        auto* s = scan();
        if (s && s->window()) {
            s->window()->activateWindow();
            scanwindow_test::waitFor([&] { return QApplication::activeWindow() == s->window(); }, 3000);
        }
        return s;
    }

    // Closes the window and waits until the store has no window open.
    void closeWindow() {
        auto* s = scan();
        if (s && s->window() && s->window()->isVisible()) {
            s->closeScanWindow();
            EXPECT_TRUE(scanwindow_test::waitFor([&] { return !s->window()->isVisible(); }));
        }
        EXPECT_TRUE(scanwindow_test::waitFor([] {
            return QVProfileCommon::getCurrentWindowID(QVProfileCommon::currentState()).first ==
                   QVProfileWndID::none;
        }));
    }

    static QPoint centre(QWidget* w) { return w->rect().center(); }
};

} // namespace scanwindow_test
