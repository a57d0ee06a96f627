// The send-to launchers DirSaveLauncher, MailSendLauncher and PrintSendLauncher, from one source:
//
//   <launcher> [document]...
//
// The documents (for the mail and print launchers one export-result plist; for the folder launcher
// any number of paths) come as the arguments or in an open-documents event ('aevt'/'odoc', the
// paths under '----').

#include "STLauncherController.h"

#include "qv/TestSwitches.h"
#include "qv/appevents/AppEvents.h"
#include "qv/appkit/AppKit.h"

#include <QApplication>
#include <QTimer>

#include <unistd.h>

using namespace qv::sendto;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // Tests read the alerts (and choose the answer) instead of pressing buttons.
    if (const QString record =
            QString::fromStdString(qv::testswitches::testSwitchOr(qv::testswitches::kAlertRecord));
        !record.isEmpty())
        qv::appkit::AlertPresenter::setCurrent(std::make_unique<qv::appkit::RecordingAlertPresenter>(
            record,
            QString::fromStdString(qv::testswitches::testSwitchOr(qv::testswitches::kAlertAnswer)).toInt()));

    STLauncherController controller(QV_SEND_LAUNCHER_KIND);
    controller.applicationWillFinishLaunching(::getppid());

    namespace ae = qv::appevents;
    ae::installHandler(
        ae::fourCharCode("aevt"), ae::fourCharCode("odoc"),
        [&controller](const ae::Event& event) {
            controller.handleOpenDocuments(event.parameters.value(QStringLiteral("----")).toStringList(),
                                           event.senderPid);
            return QVariantMap();
        },
        ae::Delivery::MainThread);
    ae::installHandler(
        ae::fourCharCode("qvec"), ae::fourCharCode("qvrg"),
        [&controller](const ae::Event&) {
            return QVariantMap{{QStringLiteral("aarc"), controller.appleEventRegist2Quvindra()}};
        },
        ae::Delivery::MainThread);

    const QStringList documents = app.arguments().mid(1);
    QTimer::singleShot(0, [&controller, documents] {
        controller.applicationDidFinishLaunching();
        if (!documents.isEmpty() && !controller.refusalShown())
            controller.handleOpenDocuments(documents, ::getppid());
    });
    return app.exec();
}
