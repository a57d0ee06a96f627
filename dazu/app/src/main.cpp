// QuvindraDazuMain: the home application.

#include "AppDelegate.h"
#include "Companions.h"
#include "MainMenu.h"
#include "SingleInstance.h"

#include "QVLog/QVLog.h"
#include "QVReduxKit/SharedStore.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/mainwindow/MainWindowInstall.h"
#include "dazu/mainwindow/VisibleTexts.h"
#include "dazu/state/QVFolderDataManager.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/TestSwitches.h"
#include "qv/appkit/AppKit.h"
#include "qv/defaults/Defaults.h"
#include "qv/launch/Launch.h"

#include <QApplication>

#include <chrono>
#include <csignal>
#include <future>
#include <memory>

using namespace qv::dazu::app;

namespace {

int envInt(const qv::testswitches::Switch& which, int fallback) {
    bool ok = false;
    const int value = QString::fromStdString(qv::testswitches::testSwitchOr(which)).toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

// What a second instance hands over: its first URL, else a reopen.
QByteArray forwardedLine(const QStringList& arguments) {
    for (const QString& argument : arguments.mid(1))
        if (argument.contains(QStringLiteral("://"))) return "open " + argument.toUtf8();
    return "reopen";
}

// Waits, bounded, until the shared store's queue has reduced what was dispatched before the
// program's objects are destroyed: a reducer still running then would meet them half gone.
void drainSharedStore() {
    auto reached = std::make_shared<std::promise<void>>();
    std::future<void> done = reached->get_future();
    qv::redux::QVStore::SharedStoreInfo::queue()->async([reached] { reached->set_value(); });
    done.wait_for(std::chrono::seconds(5));
}

} // namespace

int main(int argc, char** argv) {
    qv::launch::startChildrenWithOneMatrixThread();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(true);
    qv::Defaults::setApplicationDomain(QString::fromLatin1(qv::kHomeAppBundleId));

    SingleInstance instance;
    if (!instance.acquire()) {
        QVLOG_WARN("A same application has been already launched");
        if (!SingleInstance::forward(forwardedLine(app.arguments())))
            QVLOG_WARN("the running instance did not take the hand-over");
        return 0;
    }
    std::signal(SIGPIPE, SIG_IGN);
    // The shared sheets and alerts show the application's own texts, not their keys.
    qv::dazu::routesLocalizer() = [](const QString& key) { return localizedString(key); };
    qv::dazu::QVFolderDataManager::localizer() = [](const QString& key) { return localizedString(key); };

    // Tests read the alerts instead of pressing their buttons.
    if (const QString record =
            QString::fromStdString(qv::testswitches::testSwitchOr(qv::testswitches::kAlertRecord));
        !record.isEmpty())
        qv::appkit::AlertPresenter::setCurrent(std::make_unique<qv::appkit::RecordingAlertPresenter>(record));
    // ... and the windows' texts instead of reading the screen.
    std::unique_ptr<qv::dazu::VisibleTextsRecord> texts;
    if (const QString record =
            QString::fromStdString(qv::testswitches::testSwitchOr(qv::testswitches::kWindowTextsRecord));
        !record.isEmpty())
        texts = std::make_unique<qv::dazu::VisibleTextsRecord>(record);
    // ... and where the windows show what, for a test that points and clicks from outside.
    std::unique_ptr<qv::dazu::VisibleTextsRecord> map;
    if (const QString record =
            QString::fromStdString(qv::testswitches::testSwitchOr(qv::testswitches::kWindowMapRecord));
        !record.isEmpty())
        map = std::make_unique<qv::dazu::VisibleTextsRecord>(record, &qv::dazu::windowMap);

    registerCompanionPrograms(QApplication::applicationDirPath());
    StartupTiming timing;
    timing.busRoundMs = envInt(qv::testswitches::kBusRoundMs, timing.busRoundMs);
    timing.busRounds = envInt(qv::testswitches::kBusRounds, timing.busRounds);
    timing.companionIntervalMs = envInt(qv::testswitches::kCompanionIntervalMs, timing.companionIntervalMs);
    timing.companionWait = static_cast<unsigned>(
        envInt(qv::testswitches::kCompanionWait, static_cast<int>(timing.companionWait)));

    AppDelegate delegate(app.arguments(), timing);
    // The main window, the notices' creators and the support inquiry sheet.
    qv::dazu::installMainWindow(delegate);
    instance.listen([&delegate](const QByteArray& line) { delegate.handleForwardedMessage(line); });
    if (!delegate.applicationWillFinishLaunching()) return 0;
    delegate.applicationDidFinishLaunching();
    if (delegate.isTerminating()) return 0;
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate,
                     [&delegate] { delegate.applicationWillTerminate(); });
    QObject::connect(&app, &QGuiApplication::applicationStateChanged, &delegate,
                     [&delegate](Qt::ApplicationState state) {
                         if (state == Qt::ApplicationActive) delegate.applicationDidBecomeActive();
                     });
    const int code = app.exec();
    drainSharedStore();
    return code;
}
