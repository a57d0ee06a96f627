// Pictures of the mail window (two scanned JPEG pages, the first shown) on a virtual X server, light
// and dark, compared with the goldens in tests/goldens. Skipped without Xvfb; QV_UPDATE_GOLDENS=<names>
// writes the goldens instead.
#include "STMMainController.h"
#include "sendto/mail/STMPlistInfo.h"

#include "qv/appkit/AppKit.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/TestEnv.h"
#include "qv/testing/WidgetApp.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

using qv::testing::VirtualDisplay;

namespace {

// Draws a white page with one blue bar whose height on the page depends on `band`: band 0 puts it
// at y = 20, band 3 at y = 140. This makes the two pages distinguishable in the picture.
QString page(const QString& folder, const char* name, int band) {
    QImage image(240, 320, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(20, 20 + 40 * band, 200, 30, QColor(30, 90, 160));
    // Painting must be finished before the image is saved.
    painter.end();
    const QString path = QDir(folder).filePath(QString::fromLatin1(name));
    image.save(path, "JPEG", 95);
    return path;
}

class MailWindowScreenshots : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and keeps the test body from running, so no application is
        // started without a display.
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        qv::testing::testApp("MailSendPlugin_screenshot_tests");
        qv::testing::useGoldenFont();
    }
};

} // namespace

TEST_P(MailWindowScreenshots, Window) {
    const bool dark = QLatin1String(GetParam()) == QLatin1String("dark");
    // The palette is set before the window is built, so its widgets start out with the right
    // colours. The dark look overrides four roles of the base palette.
    QPalette palette = qv::testing::windowPalette(dark);
    if (dark) {
        palette.setColor(QPalette::Base, QColor(30, 30, 30));
        palette.setColor(QPalette::Text, Qt::white);
        palette.setColor(QPalette::Button, QColor(70, 70, 70));
        palette.setColor(QPalette::ButtonText, Qt::white);
    }
    QApplication::setPalette(palette);
    qv::sendto::mail::setLaunchMode(4);
    const QString settings = qv::sendto::mail::mailSettingFilePath(4);
    QDir().mkpath(QFileInfo(settings).absolutePath());
    // A complete settings record is written first, so the window does not depend on what an
    // earlier run left behind.
    ASSERT_TRUE(qv::plist::writePlist(
        settings,
        QVariantMap{{"Quvindra Settings",
                     QVariantMap{{"STMPreview", 1}, {"STMDeleteFile", 1}, {"STMMaxFileSize", 3}}},
                    {"LaunchMode", 4}},
        qv::plist::Format::Xml));
    const QString folder = QString::fromStdString(qv::testing::makeTempDir("mailshots"));
    // Alerts go to a recording presenter while the controller lives, since a real alert would wait
    // for an answer that nobody gives. The inner block destroys the controller before the
    // presenter is taken away again.
    qv::appkit::AlertPresenter::setCurrent(
        std::make_unique<qv::appkit::RecordingAlertPresenter>(QString(), 0));
    {
        qv::sendto::mail::STMMainController controller(
            {page(folder, "Invoice.jpg", 0), page(folder, "Receipt.jpg", 3)}, {});
        // Replaced before runWindow(), so that a request to quit does nothing to the test process.
        controller.quitApplication = [](int) {};
        controller.runWindow();
        QDialog* window = controller.window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // A focus frame or a blinking text cursor would make the picture differ from one grab to
        // the next.
        if (QApplication::focusWidget()) QApplication::focusWidget()->clearFocus();
        const std::string name = std::string("mail-window-") + GetParam();
        // The grab is passed as a function so that it can be repeated until the window has
        // settled. The name matches the parameter, as in "mail-window-dark".
        qv::testing::compareWithGoldenOnceSettled([window] { return window->grab().toImage(); },
                                                  QV_GOLDEN_DIR, name.c_str());
    }
    qv::appkit::AlertPresenter::setCurrent(nullptr);
}

// The generator uses the parameter itself as the test's suffix, so a single look can be selected
// by name.
INSTANTIATE_TEST_SUITE_P(Looks, MailWindowScreenshots, ::testing::Values("light", "dark"),
                         [](const auto& info) { return std::string(info.param); });
