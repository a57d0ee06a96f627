// The office-document programs WordBridge, PowerPointBridge and ExcelBridge (QV_OFFICE_BUILD names
// the build):
//
//   <program> <export-result list>
//
// Each PDF the list names becomes a Word, PowerPoint or Excel document through the OCR wrapper. Started
// by the registration engine (launch mode 6), the program reports the outcome with its hand-over
// notifications and ends after the engine's answer.

#include "STOfficeHelpers.h"
#include "STOfficeMainController.h"

#include "QVLog/QVLog.h"
#include "qv/TestSwitches.h"
#include "qv/appkit/AppKit.h"
#include "qv/notify/DistributedNotifications.h"

#include <QApplication>
#include <QTimer>

#include <memory>

using namespace qv::office;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QLatin1String(build().program));
    // Tests read the alerts (and choose the answer) instead of pressing buttons.
    if (const QString record =
            QString::fromStdString(qv::testswitches::testSwitchOr(qv::testswitches::kAlertRecord));
        !record.isEmpty())
        qv::appkit::AlertPresenter::setCurrent(std::make_unique<qv::appkit::RecordingAlertPresenter>(
            record,
            QString::fromStdString(qv::testswitches::testSwitchOr(qv::testswitches::kAlertAnswer)).toInt()));
    const auto quit = [] {
        QTimer::singleShot(0, qApp, [] {
            qv::notify::flushPosted();
            QCoreApplication::quit();
        });
    };
    std::unique_ptr<STOfficeMainController> controller;
    // applicationDidFinishLaunching
    QTimer::singleShot(0, qApp, [&] {
        const QStringList arguments = QCoreApplication::arguments();
        if (arguments.size() < 2) {
            qv::appkit::Alert alert;
            alert.key = QStringLiteral("STO_APP_LAUNCH_FAILED");
            alert.message = getLocalString(alert.key);
            alert.style = 1;
            alert.buttons = {getLocalString(QStringLiteral("STO_BUTTON_OK"))};
            qv::appkit::AlertPresenter::current().runModal(alert);
            return quit();
        }
        controller = std::make_unique<STOfficeMainController>();
        controller->quit = quit;
        if (!controller->readPlistInfo(arguments.at(1))) return quit();
        controller->openMainWindow();
    });
    const int rc = app.exec();
    controller.reset();
    return rc;
}
