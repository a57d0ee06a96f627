// QVMagAdjust: reads, changes and writes back the magnification value a USB scanner keeps in its
// memory (and the Plover's return-path value). Needs an administrator's authorisation; the scan
// daemon is asked to quit while it runs and is started again when it ends.
//
//   QVMagAdjust            the window
//   QVMagAdjust --check    the administrator check's helper: does nothing

#include "MagAdjustPlatform.h"
#include "QVMagAdjustController.h"

#include "qv/TestSwitches.h"
#include "qv/appkit/AppKit.h"
#include "qv/authorization/Authorization.h"
#include "qv/launch/Launch.h"

#include <QApplication>
#include <QTimer>

#include <cstring>
#include <syslog.h>

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], qv::authorization::Authorization::kCheckArgument) == 0) return 0;
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("QVMagAdjust"));
    app.setQuitOnLastWindowClosed(false);
    openlog("QVMagAdjust", LOG_PID, LOG_USER);
    QString loadError;
    if (!qv::launch::Registry::shared().loadFromEnvironment(&loadError))
        syslog(LOG_WARNING, "%s", qPrintable(loadError));
    // Program tests read what would be shown from a record file in place of the alerts.
    if (const std::string record = qv::testswitches::testSwitchOr(qv::testswitches::kAlertRecord);
        !record.empty())
        qv::appkit::AlertPresenter::setCurrent(std::make_unique<qv::appkit::RecordingAlertPresenter>(
            QString::fromStdString(record),
            std::atoi(qv::testswitches::testSwitchOr(qv::testswitches::kAlertAnswer, "0").c_str())));
    qv::magadjust::MagAdjustPlatform platform = qv::magadjust::machinePlatform();
    const auto ended = platform.ended;
    int result = 0;
    {
        qv::magadjust::QVMagAdjustController controller(std::move(platform));
        QTimer::singleShot(0, &app, [&controller] { controller.awakeFromNib(); });
        result = app.exec();
    }
    ended();
    return result;
}
