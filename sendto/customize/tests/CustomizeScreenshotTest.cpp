// Pictures of the customisation window and the custom-application list on a virtual X server,
// light, dark and right to left, compared with the goldens in tests/goldens. Skipped without Xvfb;
// QV_UPDATE_GOLDENS=<names> writes the goldens instead.
#include "sendto/customize/NewCustomBundle.h"
#include "sendto/qmsettings/NewQQMPlist.h"

#include "qv/defaults/Defaults.h"
#include "qv/launch/Launch.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/TestEnv.h"
#include "qv/testing/WidgetApp.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>

using namespace qv::customize;
using qv::testing::VirtualDisplay;

namespace {

// Searches the visible top-level widgets by object name and gives the first match. A window that
// exists but is hidden counts as absent, so a null result fails the test's assertion.
QWidget* window(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible()) return w;
    return nullptr;
}

// Runs once per look. SetUp lays down the files the bundle reads, loads it from its shared library
// and leaves the instance in `bundle`; the test body then only drives windows.
class CustomizeScreenshots : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // A skip here leaves SetUp before anything is created. TearDown still runs, and resetting
        // the empty `bundle` does nothing.
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        qv::testing::testApp("NewQVforSmartQM_screenshot_tests");
        qv::testing::useGoldenFont();
        const QString look = GetParam();
        // Only "dark" changes colours; "arabic" keeps the light palette and differs by layout
        // direction alone.
        QPalette palette = qv::testing::windowPalette(look == "dark");
        if (look == "dark") {
            palette.setColor(QPalette::Base, QColor(30, 30, 30));
            palette.setColor(QPalette::Text, Qt::white);
            palette.setColor(QPalette::Button, QColor(70, 70, 70));
            palette.setColor(QPalette::ButtonText, Qt::white);
        }
        // Palette and direction belong to the whole application, so they are set for every look,
        // before any window is built. Otherwise one look would carry over into the next.
        QApplication::setPalette(palette);
        QApplication::setLayoutDirection(look == "arabic" ? Qt::RightToLeft : Qt::LeftToRight);

        const QString root = QString::fromStdString(qv::testing::makeTempDir("shots"));
        ::setenv("QV_SHARE_DIR", (root + "/share").toUtf8().constData(), 1);
        QDir().mkpath(root + "/share/ActionPicker");
        QDir().mkpath(getPrefsPath());
        // Settings left by an earlier look would change the picture, so each run starts without
        // the file.
        QFile::remove(getQMSettingFileName());
        releaseAppData();
        qv::launch::Registry::shared().setProgram({"jp.co.quelt.QuvindraDazu", "/bin/true", {}, {}});
        // One group with two entries and one empty group, so the picture covers both cases. The
        // first id is the one registered as a program above.
        const QVariantList groups{
            QVariantMap{{"AppList", QVariantList{"jp.co.quelt.QuvindraDazu", "jp.co.quelt.QM.Save2Document"}},
                        {"Label", "Home"}},
            QVariantMap{{"AppList", QVariantList{}}, {"Label", "Other"}}};
        ASSERT_TRUE(qv::plist::writePlist(root + "/share/ActionPicker/NewQMGroupSetting.plist",
                                          QVariantMap{{"Groups", groups}}, qv::plist::Format::Xml));
        QVariantList custom;
        // Gives commands 100 to 102, names "Viewer 1" to "Viewer 3" and support formats 0 to 2, so
        // each row uses a different format.
        for (int i = 0; i < 3; ++i)
            custom << QVariantMap{{"Application Command", 100 + i},
                                  {"Application Name", QString("Viewer %1").arg(i + 1)},
                                  {"Application Description", "Opens scans"},
                                  {"Application Location", "/bin/true"},
                                  {"Support Format", i}};
        ASSERT_TRUE(qv::plist::writePlist(
            getPrefsPath() + "/jp.co.quelt.QuvindraDazuSetting.plist",
            QVariantMap{{"Common", QVariantMap{{"Extension App List", QVariantList{}},
                                               {"CloudService App List", QVariantList{}},
                                               {"Application List", custom}}}},
            qv::plist::Format::Xml));
        // RTLD_NOW makes an unresolved symbol fail here, with the reason from dlerror, instead of
        // in the middle of a test.
        handle = ::dlopen(QV_CUSTOMIZE_BUNDLE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << ::dlerror();
        auto principal =
            reinterpret_cast<CustomBundlePrincipalFunction>(::dlsym(handle, kCustomBundlePrincipalSymbol));
        ASSERT_NE(principal, nullptr);
        // The fixture owns the returned object, whose code lives in the loaded library; it must be
        // destroyed while that is still mapped.
        bundle.reset(principal());
    }
    void TearDown() override {
        bundle.reset();
        ::unsetenv("QV_SHARE_DIR");
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }
    void* handle = nullptr;
    std::unique_ptr<NewCustomBundle> bundle;
};

TEST_P(CustomizeScreenshots, WindowAndCustomApplicationList) {
    // The call has to return with the window still open, because the next line looks for it among
    // the visible ones.
    ASSERT_EQ(bundle->runCustSettingWndForQM({{kArgDeviceType, 50}, {kFromQM, true}}), 0);
    QWidget* settings = window("CustomizeSettingWindow");
    ASSERT_NE(settings, nullptr);
    const QString look = GetParam();
    // The widget is rendered into an image directly, so other windows on the display do not get
    // into the picture.
    qv::testing::compareWithGolden(settings->grab().toImage(), QStringLiteral(QV_GOLDEN_DIR),
                                   qPrintable("customize-window-" + look));
    // The click is delivered synchronously, so the list window must be visible as soon as this
    // returns; nothing waits for it.
    QTest::mouseClick(settings->findChild<QPushButton*>("m_btnAddOrRemove"), Qt::LeftButton);
    QWidget* list = window("AppListWindow");
    ASSERT_NE(list, nullptr);
    qv::testing::compareWithGolden(list->grab().toImage(), QStringLiteral(QV_GOLDEN_DIR),
                                   qPrintable("customize-applist-" + look));
    list->close();
    QTest::keyClick(settings, Qt::Key_Escape);
}

// Each value is both the look and the end of the golden names, for example "customize-window-dark"
// and "customize-applist-dark". A new look therefore needs two new goldens.
INSTANTIATE_TEST_SUITE_P(Looks, CustomizeScreenshots, ::testing::Values("light", "dark", "arabic"));

} // namespace
