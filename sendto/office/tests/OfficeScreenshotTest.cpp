// Pictures of WordBridge's settings window (its bundle loaded as a host loads it) on a virtual X
// server, light, dark and right to left, compared with the goldens in tests/goldens. Skipped without
// Xvfb; QV_UPDATE_GOLDENS=<names> writes the goldens instead.
#include "qv/Paths.h"
#include "qv/appkit/AppKit.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/TestEnv.h"
#include "qv/testing/WidgetApp.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QWidget>

#include <dlfcn.h>
#include <gtest/gtest.h>

using qv::testing::VirtualDisplay;

namespace {

class OfficeSettingsScreenshots : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        qv::testing::testApp("office_screenshot_tests");
        qv::testing::useGoldenFont();
    }
};

} // namespace

TEST_P(OfficeSettingsScreenshots, WordSettingsWindow) {
    const QString look = QLatin1String(GetParam());
    const bool dark = look == "dark";
    QPalette palette = qv::testing::windowPalette(dark);
    if (dark) {
        palette.setColor(QPalette::Base, QColor(30, 30, 30));
        palette.setColor(QPalette::Text, Qt::white);
        palette.setColor(QPalette::Button, QColor(70, 70, 70));
        palette.setColor(QPalette::ButtonText, Qt::white);
    }
    QApplication::setPalette(palette);
    QApplication::setLayoutDirection(look == "arabic" ? Qt::RightToLeft : Qt::LeftToRight);
    const QString libs = QString::fromStdString(qv::testing::makeTempDir("shot-libs"));
    QFile::link(QV_FAKE_HANDLER, libs + "/libQvSvcOCRHandler.so");
    const QString packages = libs + "/packages.plist";
    qv::plist::writePlist(
        packages,
        QVariantMap{
            {"Languages", QVariantList{QVariantMap{{"ID", 10}, {"Name", "English"}, {"bMarkerOCR", 0}},
                                       QVariantMap{{"ID", 12}, {"Name", "French"}, {"bMarkerOCR", 0}}}}},
        qv::plist::Format::Xml);
    qputenv("QV_LIBRARY_DIR", libs.toUtf8());
    qputenv("QV_FAKE_OCR_PACKAGES", packages.toUtf8());
    const QString prefs = QString::fromStdString(qv::paths::preferencesDir());
    QDir().mkpath(prefs);
    ASSERT_TRUE(qv::plist::writePlist(
        prefs + "/jp.co.quelt.WordBridgeSetting.plist",
        QVariantMap{{"LaunchMode", 4},
                    {"Quvindra Settings", QVariantMap{{"WordRenameBeforeSave", 0},
                                                      {"WordOpenDocument", 1},
                                                      {"WordDeleteScanFile", 0},
                                                      {"WordOcrLanguage", 10},
                                                      {"WordKeepLines", 0},
                                                      {"WordKeepTextColor", 1},
                                                      {"WordHighlightErrorsWithBackgroundColor", 0},
                                                      {"WordKeepImages", 1},
                                                      {"WordPictureQuality", 1}}}},
        qv::plist::Format::Xml));
    qv::appkit::AlertPresenter::setCurrent(
        std::make_unique<qv::appkit::RecordingAlertPresenter>(QString(), 0));
    void* handle = dlopen(QV_WORD_SETTINGS_BUNDLE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto entry = reinterpret_cast<int (*)(void**)>(dlsym(handle, "runSTWordConfig"));
    ASSERT_NE(entry, nullptr);
    void* controller = nullptr;
    ASSERT_EQ(entry(&controller), 0);
    auto* window = static_cast<QWidget*>(controller);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    if (QApplication::focusWidget()) QApplication::focusWidget()->clearFocus();
    const std::string name = std::string("word-settings-") + GetParam();
    qv::testing::compareWithGoldenOnceSettled([window] { return window->grab().toImage(); }, QV_GOLDEN_DIR,
                                              name.c_str());
    delete window;
    qv::appkit::AlertPresenter::setCurrent(nullptr);
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

INSTANTIATE_TEST_SUITE_P(Looks, OfficeSettingsScreenshots, ::testing::Values("light", "dark", "arabic"),
                         [](const auto& info) { return std::string(info.param); });
