// The hand-off helper: HandOffOneNote, HandOffTeams, HandOffSharePointOnline, HandOffNotion and
// HandOffApp, from one source (QV_HANDOFF_PROGRAM names the build):
//
//   <program> <export-result list>
//
// It ends with status 0 once the user has finished the hand-off; the registration engine learns of
// the end from the process's termination.

#include "sendto/handoff/HandOffAppWindowController.h"
#include "sendto/handoff/HandOffFiles.h"
#include "sendto/handoff/QVHandOffAppUtil.h"

#include "QVLog/QVLog.h"
#include "qv/TestSwitches.h"
#include "qv/appkit/AppKit.h"

#include <QApplication>
#include <QTimer>

#include <memory>

using namespace qv::sendto::handoff;

namespace {

// The start-up of the application delegate; the window controller when the helper runs on.
std::unique_ptr<HandOffAppWindowController> applicationDidFinishLaunching(const HandOffIdentity& identity,
                                                                          const QStringList& arguments) {
    g_dragAppName = QString::fromLatin1(identity.appName);
    g_dragAppTitleName = titleOf(identity);
    const auto quit = [] {
        g_AppCanTerminate = true;
        QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
    };
    if (arguments.size() < 2) {
        qv::appkit::Alert a;
        a.key = QStringLiteral("STO_APP_LAUNCH_FAILED");
        a.title = g_dragAppTitleName;
        a.message = g_dragAppTitleName;
        a.informative = getLocalString(QStringLiteral("STO_APP_LAUNCH_FAILED"));
        a.buttons = {getLocalString(QStringLiteral("QVMC_ALERT_OK_BUTTON"))};
        qv::appkit::AlertPresenter::current().runModal(a);
        quit();
        return nullptr;
    }
    g_oldPlistPath = arguments.at(1);
    const QStringList listed = getPlistArr(g_oldPlistPath);
    if (listed.isEmpty()) {
        QVLOG_ERROR("plist data error.");
        quit();
        return nullptr;
    }
    QStringList accepted;
    const QStringList folders = acceptedFoldersFor(g_oldPlistPath);
    for (const QString& p : QVHandOffAppUtil::getExistFiles(listed))
        if (isAcceptedFile(p, folders)) accepted << p;
    if (accepted.isEmpty()) {
        QVLOG_ERROR("file not exist.");
        quit();
        return nullptr;
    }
    auto controller = std::make_unique<HandOffAppWindowController>();
    controller->terminate = [] { QCoreApplication::quit(); };
    controller->refreshView(identity.bundle);
    return controller;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QStringLiteral(QV_HANDOFF_PROGRAM));
    // Tests read the alerts (and choose the answer) instead of pressing buttons.
    if (const QString record =
            QString::fromStdString(qv::testswitches::testSwitchOr(qv::testswitches::kAlertRecord));
        !record.isEmpty())
        qv::appkit::AlertPresenter::setCurrent(std::make_unique<qv::appkit::RecordingAlertPresenter>(
            record,
            QString::fromStdString(qv::testswitches::testSwitchOr(qv::testswitches::kAlertAnswer)).toInt()));
    const HandOffIdentity* identity = identityForProgram(QStringLiteral(QV_HANDOFF_PROGRAM));
    if (!identity) return 1;
    std::unique_ptr<HandOffAppWindowController> controller;
    const QStringList arguments = app.arguments();
    QTimer::singleShot(0, [&] { controller = applicationDidFinishLaunching(*identity, arguments); });
    const int status = app.exec();
    controller.reset();
    return g_AppCanTerminate ? 0 : status;
}
