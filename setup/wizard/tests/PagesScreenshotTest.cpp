// Pictures of the wizard's pages on a virtual X server, compared with the goldens in tests/goldens
// within a tolerance: the model list of a first start in an Arabic interface, whose page runs from
// the right. Skipped without Xvfb. QV_UPDATE_GOLDENS=<names> writes the goldens instead.

#include "QVWizardWindowController.h"

#include "qv/appkit/AppKit.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/WidgetApp.h"
#include "qv/wizard/SettingsFiles.h"
#include "qv/wizard/controls/ListViews.h"

#include <QApplication>
#include <QFile>
#include <QTableView>

#include <gtest/gtest.h>

using namespace qv::wizard;
using qv::testing::VirtualDisplay;

namespace {

class WizardPagesScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        qv::testing::testApp("qvwizard_screenshot_tests");
        qv::testing::useGoldenFont();
        QApplication::setPalette(qv::testing::windowPalette(false));
        QFile::remove(wizardStatusPlistPath());
        qv::appkit::AlertPresenter::setCurrent(std::make_unique<qv::appkit::RecordingAlertPresenter>());
    }
    void TearDown() override {
        c.reset();
        client.reset();
        qv::appkit::AlertPresenter::setCurrent(nullptr);
        QLocale::setDefault(QLocale::c());
    }
    std::unique_ptr<QVCommunicationClient> client;
    std::unique_ptr<QVWizardWindowController> c;
};

} // namespace

// In Arabic the model list's page runs from the right: its title, the list's rows (the name on the
// right, the pictures on the left) and the buttons, Next on the left.
TEST_F(WizardPagesScreenshot, TheModelListInArabicRunsFromTheRight) {
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    client = std::make_unique<QVCommunicationClient>(nullptr);
    c = std::make_unique<QVWizardWindowController>(client.get());
    c->terminateApplication = [] {};
    c->gWizardArguments = "-setup";
    c->showWindow();
    QCoreApplication::processEvents();
    ASSERT_EQ(c->getWindowIndex(), WindowIndex::DeviceSelectView);
    auto* first = c->qvDeviceSelectViewController();
    const QWidget* page = first->view();
    EXPECT_EQ(page->layoutDirection(), Qt::RightToLeft);
    // Next lies left of Cancel, and a row's name right of its pictures.
    EXPECT_LT(first->btnNext->mapTo(page, QPoint()).x(), first->btnCancel->mapTo(page, QPoint()).x());
    auto* cell = qobject_cast<QVDeviceListCellView*>(
        first->tableDeviceList->indexWidget(first->tableDeviceList->model()->index(0, 0)));
    ASSERT_NE(cell, nullptr);
    EXPECT_GT(cell->txtName->x(), cell->imgClose->x());
    EXPECT_GT(cell->imgClose->x(), cell->imgOPen->x());
    QWidget* window = c->window();
    qv::testing::compareWithGoldenOnceSettled([window] { return window->grab().toImage(); },
                                              QStringLiteral(QV_GOLDEN_DIR), "wizard-page-0-arabic");
}
