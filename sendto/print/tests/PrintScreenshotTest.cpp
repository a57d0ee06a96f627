// Pictures of the print layout pane that stands beside the print dialog's options, on a virtual X
// server, light and dark, compared with the goldens in tests/goldens. Skipped without Xvfb;
// QV_UPDATE_GOLDENS=<names> writes the goldens instead.
#include "sendto/print/PrintSendPlugin.h"

#include "qv/testing/Goldens.h"
#include "qv/testing/WidgetApp.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using qv::testing::VirtualDisplay;

namespace {

class PrintPaneScreenshots : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        qv::testing::testApp("PrintSendExtras_screenshot_tests");
        qv::testing::useGoldenFont();
    }
};

} // namespace

TEST_P(PrintPaneScreenshots, LayoutPane) {
    const bool dark = QLatin1String(GetParam()) == QLatin1String("dark");
    QPalette palette = qv::testing::windowPalette(dark);
    if (dark) {
        palette.setColor(QPalette::Base, QColor(30, 30, 30));
        palette.setColor(QPalette::Text, Qt::white);
        palette.setColor(QPalette::Button, QColor(70, 70, 70));
        palette.setColor(QPalette::ButtonText, Qt::white);
    }
    QApplication::setPalette(palette);
    std::unique_ptr<QWidget> pane(qv::sendto::print::makeAccessorizeView(nullptr));
    pane->resize(320, 160);
    pane->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
    const std::string name = std::string("print-layout-pane-") + GetParam();
    QWidget* shown = pane.get();
    qv::testing::compareWithGoldenOnceSettled([shown] { return shown->grab().toImage(); }, QV_GOLDEN_DIR,
                                              name.c_str());
}

INSTANTIATE_TEST_SUITE_P(Looks, PrintPaneScreenshots, ::testing::Values("light", "dark"),
                         [](const auto& info) { return std::string(info.param); });
