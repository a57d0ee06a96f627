// ScanToQVDazu: the review window the registration engine opens after a scan that goes to the
// document store.
//
//   ScanToQVDazu [export-result plist]
//
// The export result comes in an open-documents event ('aevt'/'odoc', the path under '----'); a
// start through the launch layer passes it as the argument, which counts as that event. Only a
// start by the registration engine is taken: any other start shows one message and quits.

#include "STQVDazuMainControllor.h"

#include "qv/TestSwitches.h"
#include "qv/appevents/AppEvents.h"
#include "qv/appkit/AppKit.h"

#include <QApplication>
#include <QTimer>

#include <unistd.h>

using namespace qv::sendto::tostore;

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

    AppDelegate delegate;
    delegate.applicationWillFinishLaunching(::getppid());
    namespace ae = qv::appevents;
    ae::installHandler(
        ae::fourCharCode("aevt"), ae::fourCharCode("odoc"),
        [&delegate](const ae::Event& event) {
            delegate.handleOpenDocuments(event.parameters.value(QStringLiteral("----")).toStringList());
            return QVariantMap();
        },
        ae::Delivery::MainThread);

    const QStringList documents = app.arguments().mid(1);
    QTimer::singleShot(0, [&delegate, documents] {
        if (!documents.isEmpty())
            delegate.handleOpenDocuments(documents);
        else
            delegate.applicationDidFinishLaunching();
    });
    return app.exec();
}
