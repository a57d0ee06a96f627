// QuvindraWebSDKService: the local web service through which a web page, with the user's consent,
// scans on the user's scanner and fetches the scanned files. Started by the scan daemon; a start
// with a result file hands it to the running instance.
//
// Exit statuses: 0 normal end, -1 the region check failed, -2 another instance runs, -4 no port of
// 45537 to 45551 could be bound.

#include "AppDelegate.h"

#include "qv/TestSwitches.h"
#include "qv/appevents/AppEvents.h"
#include "qv/appkit/AppKit.h"
#include "qv/launch/Launch.h"

#include "QVLog/QVLog.h"

#include <QApplication>

#include <csignal>
#include <cstdio>

namespace {
void stderrSink(int level, const char* text) {
    if (level == qv::log::kDiagnosticLevel) return;
    std::fprintf(stderr, "%s\n", text);
}
} // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    qv::log::setLogSink(stderrSink, true);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QuvindraWebSDKService"));
#ifdef QV_WEBSDK_VERSION
    QApplication::setApplicationVersion(QStringLiteral(QV_WEBSDK_VERSION));
#endif
    QApplication::setQuitOnLastWindowClosed(false);
    if (const QString record =
            QString::fromStdString(qv::testswitches::testSwitchOr(qv::testswitches::kAlertRecord));
        !record.isEmpty())
        qv::appkit::AlertPresenter::setCurrent(std::make_unique<qv::appkit::RecordingAlertPresenter>(
            record,
            QString::fromStdString(qv::testswitches::testSwitchOr(qv::testswitches::kAlertAnswer)).toInt()));
    qv::launch::Registry::shared().loadFromEnvironment();
    // Nobody reaches the service before its launch is done.
    qv::appevents::holdReceiverUntilStart();

    int rc = 0;
    {
        qv::websdk::AppDelegate delegate(app.arguments());
        rc = delegate.applicationDidFinishLaunching();
        if (rc == 0) rc = app.exec();
    }
    qv::appevents::stop();
    return rc;
}
