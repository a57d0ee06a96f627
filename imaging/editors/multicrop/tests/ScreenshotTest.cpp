// Pictures of the multi-crop editor's window on a virtual X server: the all-areas mode light and
// dark, the detail mode with a turned area, and the Arabic window (mirrored, local digits),
// compared with the goldens in tests/goldens. Skipped without Xvfb; QV_UPDATE_GOLDENS=<names>
// writes the goldens instead.

#include "QVMCBundle.h"
#include "QVMCMainWindowController.h"
#include "QVMCPaperView.h"

#include "../../../server/shared/tests/ScanSettingsFixture.h"
#include "EditorFixture.h"
#include "qv/appkit/AppKit.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/TestEnv.h"
#include "qv/testing/WidgetApp.h"

#include <QApplication>
#include <QMainWindow>

#include <gtest/gtest.h>

using namespace qv::multicrop;
using qv::testing::VirtualDisplay;

namespace {

// Loads the editor bundle inside the test process, puts its view into a fixed-size host window and
// compares grabs of that window with stored pictures. The parameter names the look, which SetUp
// turns into a palette and a default locale before any widget exists. Both settings are
// process-wide, so each SetUp chooses them anew. The tests work through the bundle's controller,
// which is valid only while the bundle lives.
class MultiCropScreenshots : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        // Has to be set before the bundle is loaded below.
        qputenv("QV_MULTICROP_NO_MENUS", "1");
        qv::testing::testApp("qvpiececutter_screenshot_tests");
        qv::testing::useGoldenFont();
        ::setenv("QV_LIBRARY_DIR", QV_TEST_LIBRARY_DIR, 1);
        // "light" matches neither test below and so gets the plain palette and the C locale.
        const QString look = GetParam();
        QApplication::setPalette(qv::testing::windowPalette(look == "dark"));
        QLocale::setDefault(look == "arabic" ? QLocale(QLocale::Arabic, QLocale::Egypt) : QLocale::c());
        // Replaces the presenter for the whole process; TearDown clears it again.
        qv::appkit::AlertPresenter::setCurrent(std::make_unique<qv::appkit::RecordingAlertPresenter>());
        const QString dir = QString::fromStdString(qv::testing::makeTempDir("shots"));
        QVariantMap settings = qvh::fixtures::scanSettingsDict(40, 2);
        for (const char* block :
             {"Document Settings", "Card Settings", "Receipt Settings", "Photo Settings"}) {
            QVariantMap b = settings.value(block).toMap();
            b.insert("Resolution", 3);
            b.insert("Scan Mode", 0);
            settings.insert(block, b);
        }
        ASSERT_TRUE(qv::plist::writePlist(dir + "/ScanSettings.plist", settings, qv::plist::Format::Xml));
        QStringList paths;
        for (int s = 0; s < 2; ++s) {
            const QString image = dir + QString("/sheet%1.jpg").arg(s + 1);
            QVariantList records;
            // The first sheet has three cards and the second two; each record takes its corners
            // from the shape that was painted.
            for (const auto& c : editortest::makeSheet(image, 3 - s))
                records << QVariantMap{{"Original Image Path", image}, {"Rect", editortest::rectOf(c)}};
            paths << dir + QString("/CropInfo_%1.plist").arg(s + 1);
            ASSERT_TRUE(qv::plist::writePlist(paths.last(),
                                              QVariantMap{{"Scanned Settings", dir + "/ScanSettings.plist"},
                                                          {"Device Type", 40},
                                                          {"Crop Mode", 1},
                                                          {"Crop Image Info", records}},
                                              qv::plist::Format::Xml));
        }
        host = std::make_unique<QMainWindow>();
        host->setObjectName("QVImgConfirmWindow");
        // The grab has the window's size, so a fixed size keeps it equal to that of the golden.
        host->setFixedSize(900, 620);
        bundle = std::make_unique<QVMCBundle>();
        // The bundle is given its lists first, then loads its interface; the toolbar and main view
        // are requested only after that.
        ASSERT_TRUE(bundle->InitWithInfoFiles(paths));
        ASSERT_TRUE(bundle->LoadNib());
        bundle->addToolbar(host.get());
        bundle->setLaunchFlg(1);
        host->setCentralWidget(bundle->GetMainView(QSize(900, 560)));
        host->show();
        host->activateWindow();
        // Borrowed from the bundle, so it is not deleted in TearDown and must not be used after
        // it.
        c = bundle->controller();
        c->windowDidResize();
    }
    // The bundle goes first, while the host window that shows its view still exists. After a
    // skipped SetUp both pointers are null and the resets do nothing.
    void TearDown() override {
        bundle.reset();
        host.reset();
        QLocale::setDefault(QLocale::c());
        qv::appkit::AlertPresenter::setCurrent(nullptr);
    }

    std::unique_ptr<QMainWindow> host;
    std::unique_ptr<QVMCBundle> bundle;
    QVMCMainWindowController* c = nullptr;
};

TEST_P(MultiCropScreenshots, AllAreasMode) {
    c->windowDidResize();
    // The grab is passed as a function so that it can be repeated until the picture stops
    // changing; the golden's name is "all-areas-" plus the look.
    qv::testing::compareWithGoldenOnceSettled([&] { return host->grab().toImage(); }, QV_GOLDEN_DIR,
                                              (QString("all-areas-") + GetParam()).toUtf8().constData());
}

INSTANTIATE_TEST_SUITE_P(Looks, MultiCropScreenshots, ::testing::Values("light", "dark", "arabic"));

// A suite name of its own lets this test run with "light" alone instead of all three looks.
class MultiCropDetailScreenshot : public MultiCropScreenshots {};

TEST_P(MultiCropDetailScreenshot, DetailModeWithATurnedArea) {
    // The area is chosen and turned in the all-areas mode, before the switch to the detail mode.
    c->paperView()->resetCropAreaInAll(1);
    c->right90BtnClick();
    c->halfRightBtnClick();
    c->detailedBtnClick();
    qv::testing::compareWithGoldenOnceSettled([&] { return host->grab().toImage(); }, QV_GOLDEN_DIR,
                                              "detail-turned");
}

INSTANTIATE_TEST_SUITE_P(Light, MultiCropDetailScreenshot, ::testing::Values("light"));

} // namespace
