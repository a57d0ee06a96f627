// QVCloudHelper: the sign-out helper the suite's uninstaller starts.
//
//   QVCloudHelper -uninstall
//
// Without "-uninstall" it logs "no mode" and ends. The exit status: 0 signed out or nothing to do,
// 1 signed out here although the service did not confirm the delete, 2 the local sign-out failed.

#include "AppDelegate.h"

#include "QVLog/QVLog.h"
#include "qv/cloud/info/QVDazuQCloudUtil.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace {

// The uninstaller keeps the helper's standard error with its own log.
void stderrSink(int level, const char* text) {
    if (level == qv::log::kDiagnosticLevel) return;
    std::fprintf(stderr, "%s\n", text);
}

} // namespace

int main(int argc, char** argv) {
    qv::log::setLogSink(stderrSink, true);
    // This program's builds of the store and of the controller.
    qv::cloud::QVDazuQCloudUtil::setBuild(qv::cloud::QCloudUtilBuild::signOutHelper());
    qv::cloud::QVDazuQCloudController::setBuild(qv::cloud::QCloudControllerBuild::signOutHelper());
    QCoreApplication app(argc, argv);
    qv::cloud::helper::AppDelegate delegate;
    QTimer::singleShot(
        0, [&delegate] { delegate.applicationDidFinishLaunching(QCoreApplication::arguments()); });
    const int status = app.exec();
    return status;
}
