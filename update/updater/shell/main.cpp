// RKXUpdater: the online updater. No argument runs visibly, "YES" silently on schedule,
// "RunFromInstaller" silently after the suite installer.

#include "RKXGlobalData.h"
#include "RKXMainController.h"
#include "RKXUIController.h"

#include "qv/TestSwitches.h"
#include "qv/appkit/AppKit.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("RKXUpdater"));
    app.setQuitOnLastWindowClosed(false);
    RKXGlobalData::setRunModeFromArguments(app.arguments().mid(1));
    // Program tests read what would be shown from a record file in place of the alerts.
    if (const std::string record = qv::testswitches::testSwitchOr(qv::testswitches::kAlertRecord);
        !record.empty())
        qv::appkit::AlertPresenter::setCurrent(
            std::make_unique<qv::appkit::RecordingAlertPresenter>(QString::fromStdString(record)));
    RKXMainController controller;
    // Program tests install into a prefix of their own.
    if (const std::string prefix = qv::testswitches::testSwitchOr(qv::testswitches::kUpdatePrefix);
        !prefix.empty())
        controller._installPrefix = QString::fromStdString(prefix);
    RKXUIController windows(controller);
    controller.registerObservers();
    QTimer::singleShot(0, &app, [&controller] { controller.awakeFromNib(); });
    return app.exec();
}
