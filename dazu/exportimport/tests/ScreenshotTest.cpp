// Pictures of the wizard's start page and of the export progress at 3 of 10 on a virtual X server, in
// English and Arabic, light and dark, compared with the goldens in tests/goldens within a tolerance.
// Skipped without Xvfb. QV_UPDATE_GOLDENS=<names> writes the goldens instead.
#include "dazu/exportimport/ViewControllers/QVHImportOrExportDataWindowCtl.h"
#include "dazu/exportimport/ViewControllers/QVHMoveTypeViewCtl.h"
#include "dazu/exportimport/ViewControllers/QVProgressForImExportWndCtl.h"

#include "dazu/common/QVHProgressIndicator.h"
#include "dazu/common/UI/QVButtons.h"

#include "qv/appkit/AppKit.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/WidgetApp.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QRadioButton>
#include <QThread>

#include <gtest/gtest.h>

using namespace qv::dazu;
using qv::testing::VirtualDisplay;

namespace {

bool waitUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(20000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

class WizardScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        qv::testing::testApp("qvdazuexportimport_screenshot_tests");
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(12);
        QApplication::setFont(font);
        QVHImportOrExportDataWindowCtl::windowStateSender() = [](qint64) {};
        QVProgressForImExportWndCtl::requests() = {[](const QString&, const QString&) {},
                                                   [](const QString&, const QString&) {},
                                                   [](std::function<void()>) {}};
        wizard = QVHImportOrExportDataWindowCtl::shareWndCtl();
    }
    void TearDown() override {
        if (!wizard) return;
        QVProgressForImExportWndCtl::shareWndCtl()->endProgressWindow();
        wizard->close();
        QApplication::setPalette(qv::testing::windowPalette(false));
        QLocale::setDefault(QLocale::c());
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }
    void setUp(bool arabic, bool dark) {
        QLocale::setDefault(arabic ? QLocale(QLocale::Arabic, QLocale::Egypt)
                                   : QLocale(QLocale::English, QLocale::UnitedStates));
        QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        QApplication::setPalette(qv::testing::windowPalette(dark));
        wizard->close();
        wizard->openWizard();
        EXPECT_TRUE(waitUntil([&] { return wizard->isVisible(); }));
        wizard->doThemeChange();
    }
    QImage startPage(bool arabic, bool dark) {
        setUp(arabic, dark);
        wizard->moveTypeViewCtrl()->exportCell()->click();
        QApplication::processEvents();
        return wizard->grab().toImage();
    }
    QImage progress(bool dark) {
        setUp(false, dark);
        QVProgressForImExportWndCtl* p = QVProgressForImExportWndCtl::shareWndCtl();
        p->runProgressWindow(1, wizard, QStringLiteral("Quvindra Zove/Bills"),
                             QStringLiteral("/home/user/Exported.qvma"));
        EXPECT_TRUE(waitUntil([&] { return p->isVisible(); }));
        p->setProgressInfo({{QStringLiteral("COMPLETE_COUNT"), 3},
                            {QStringLiteral("TOTAL_COUNT"), 10},
                            {QStringLiteral("REST_TIME"), 125}},
                           QStringLiteral("S-1"));
        EXPECT_TRUE(waitUntil([&] { return p->progressIndicator->doubleValue() == 3; }));
        QApplication::processEvents();
        return p->grab().toImage();
    }
    QVHImportOrExportDataWindowCtl* wizard = nullptr;
};

} // namespace

TEST_F(WizardScreenshot, StartPageInEnglishAndArabicLightAndDark) {
    struct Case {
        bool arabic, dark;
        const char* golden;
    };
    for (const Case& k : {Case{false, false, "start-page"}, Case{false, true, "start-page-dark"},
                          Case{true, false, "start-page-arabic"}})
        qv::testing::compareWithGolden(startPage(k.arabic, k.dark), QStringLiteral(QV_GOLDEN_DIR), k.golden);
}

TEST_F(WizardScreenshot, ExportProgressLightAndDark) {
    qv::testing::compareWithGolden(progress(false), QStringLiteral(QV_GOLDEN_DIR), "progress-export");
    qv::testing::compareWithGolden(progress(true), QStringLiteral(QV_GOLDEN_DIR), "progress-export-dark");
}
