#pragma once
// Shared pieces of the alert and error presenter tests: the recording presenter, the addresses the
// help opens, a string table of the test and the notifications posted.

#include "dazu/common/Routes/HelpPages.h"
#include "dazu/common/Routes/MainWindowQueries.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVDispatch/SerialQueue.h"
#include "qv/appkit/AppKit.h"
#include "qv/testing/BusTestEnvironment.h"

#include <QApplication>

#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << s.toStdString();
}
QT_END_NAMESPACE

namespace errors_test {

// Widgets need the application object before the bus environment would make a plain one.
inline QApplication* app() {
    static QApplication* a = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "qvdazucommon_errors_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return a;
}
inline QApplication* const kApp = app();

// Runs the GUI thread's queue a few rounds, so that work queued by queued work is done too.
inline void drain() {
    for (int i = 0; i < 3; ++i) {
        auto done = std::make_shared<bool>(false);
        qv::mainQueueAsync([done] { *done = true; });
        ASSERT_TRUE(qv::testing::waitUntil([&] { return *done; }, 20000));
    }
}

// "<key> text" for every key; IDS_BTN_MOVE and the button titles read as the user sees them.
inline QString testText(const QString& key) {
    if (key == QLatin1String("IDS_BTN_MOVE")) return QStringLiteral("Move");
    if (key == QLatin1String("IDS_Title_Button_OK")) return QStringLiteral("OK");
    if (key == QLatin1String("IDS_Title_Button_Cancel")) return QStringLiteral("Cancel");
    if (key == QLatin1String("IDS_UserData_ImExport_Continue_Button_Title"))
        return QStringLiteral("Continue");
    return key + QStringLiteral(" text");
}

inline QString testTextOf(const char* key) {
    return testText(QLatin1String(key));
}

// Installs the recorder, the string table and a browser that records what it is asked to open.
class AlertFixture : public ::testing::Test {
protected:
    void SetUp() override {
        recorder = new qv::appkit::RecordingAlertPresenter({}, 0);
        qv::appkit::AlertPresenter::setCurrent(std::unique_ptr<qv::appkit::AlertPresenter>(recorder));
        qv::dazu::routesLocalizer() = testText;
        qv::dazu::resetHelpEnvironment();
        qv::dazu::helpEnvironment().openUrl = [this](const QUrl& url) {
            opened << url.toString();
            return true;
        };
        for (const char* name :
             {"TitleChangeFail", "ShouldSelectQCloudNotification", "shouldOpenUserFolderSettingWnd"})
            tokens << qv::NotificationCenter::defaultCenter().addObserver(QLatin1String(name), nullptr,
                                                                          [this](const qv::Notification& n) {
                                                                              posted << n.name;
                                                                              postedInfo << n.userInfo;
                                                                          });
    }
    void TearDown() override {
        for (auto token : tokens)
            qv::NotificationCenter::defaultCenter().removeObserver(token);
        qv::appkit::AlertPresenter::setCurrent(nullptr);
        qv::dazu::routesLocalizer() = [](const QString& key) { return key; };
        qv::dazu::resetHelpEnvironment();
    }
    const qv::appkit::Alert& lastAlert() const { return recorder->alerts().back(); }
    const qv::appkit::RecordingAlertPresenter::Shown& lastShown() const { return recorder->shown().back(); }

    qv::appkit::RecordingAlertPresenter* recorder = nullptr;
    QStringList opened;
    QStringList posted;
    QList<QVariantMap> postedInfo;
    QList<qv::ObserverToken> tokens;
};

} // namespace errors_test
