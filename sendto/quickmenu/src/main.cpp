// The quick menu: ActionPicker <scan-result plist> <scan-information file>
//
// Started by the registration engine after a scan whose profile sends the files to an application.

#include "QQMAppController.h"
#include "QQMAppLaunchNotification.h"
#include "QQMAppLauncher.h"
#include "QQMCenter.h"
#include "QQMMainController.h"

#include "QVLog/QVLog.h"
#include "QuvindraXPCFrw/QVXPCKeys.h"
#include "qv/TestSwitches.h"
#include "qv/appevents/AppEvents.h"
#include "qv/appkit/AppKit.h"
#include "qv/defaults/Defaults.h"
#include "qv/launch/Launch.h"

#include <QApplication>
#include <QTimer>

using namespace qv::quickmenu;

namespace {

void registerCompanions(const QString& programDir) {
    auto& registry = qv::launch::Registry::shared();
    QString error;
    if (!registry.loadFromEnvironment(&error)) QVLOG_ERROR("%s", qPrintable(error));
    const struct {
        const char* bundleId;
        const char* executable;
        const char* registerName;
    } entries[] = {{"jp.co.quelt.QvhRegister", "QvhRegister", qv::xpc::QVXPC_PROCESS_DBREGISTE},
                   {"jp.co.quelt.QvhResident", "QvhResident", qv::xpc::QVXPC_PROCESS_DEVICE}};
    for (const auto& e : entries)
        if (!registry.program(QString::fromLatin1(e.bundleId)))
            registry.setProgram({QString::fromLatin1(e.bundleId),
                                 programDir + u'/' + QString::fromLatin1(e.executable),
                                 {},
                                 QString::fromLatin1(e.registerName)});
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    qv::Defaults::setApplicationDomain(QStringLiteral("jp.co.quelt.ActionPicker"));
    // Tests read the alerts (and choose the answer) instead of pressing buttons.
    if (const QString record =
            QString::fromStdString(qv::testswitches::testSwitchOr(qv::testswitches::kAlertRecord));
        !record.isEmpty())
        qv::appkit::AlertPresenter::setCurrent(std::make_unique<qv::appkit::RecordingAlertPresenter>(
            record,
            QString::fromStdString(qv::testswitches::testSwitchOr(qv::testswitches::kAlertAnswer)).toInt()));
    registerCompanions(QApplication::applicationDirPath());
    // The event bus opens once the launch is done: a status query answered earlier could come before
    // the engine and the daemon are watched, and an engine that ended then would go unnoticed. The
    // handlers the controllers install meanwhile wait for the start below.
    qv::appevents::holdReceiverUntilStart();

    QQMAppController controller;
    QObject::connect(&app, &QGuiApplication::applicationStateChanged, &controller,
                     [&controller](Qt::ApplicationState state) {
                         controller.setApplicationActive(state == Qt::ApplicationActive);
                     });
    // The engine's answers count only from the engine that is watched.
    QQMAppLaunchNotification observers([&controller] { return controller.watchedEngine(); });
    // The window opens once the start files are read; its close paths end the program.
    QQMAppLauncher launcher;
    QQMMainController mainController(&launcher, &observers);
    mainController.setEnginePid([&controller] { return controller.watchedEngine(); });
    QObject::connect(&controller, &QQMAppController::initQMToMainController, &mainController,
                     [&mainController](QQMFiles* files) { mainController.initQM(files); });
    QObject::connect(&mainController, &QQMMainController::terminate, &controller,
                     [&controller] { controller.terminateNow(); });
    const QStringList arguments = app.arguments();
    QTimer::singleShot(0, &controller, [&controller, arguments] {
        controller.applicationDidFinishLaunching(arguments);
        QString error;
        if (!qv::appevents::start(&error)) QVLOG_ERROR("event bus: %s", qPrintable(error));
    });
    const int code = app.exec();
    controller.applicationWillTerminate();
    return code;
}
