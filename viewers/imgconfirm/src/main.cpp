// The image-check host (QVImgConfirm, and the home application's copy QVImgConfirmForDazuMain).
//
//   QVImgConfirm <crop list>... <flag> <OCR language id> <OCR open mode> <SSE2 1|0>
//   QVImgConfirmForDazuMain <ignored> <flag> <language> <mode> <SSE2> --send-info <archive>
//
// The home application hands its send-info over as the last two arguments; it stands for the
// open-documents request and is taken only from the home application's own editor folder.

#include "QVMCAppController.h"
#include "QVMCCommonFunc.h"

#include "QuvindraXPCFrw/QVXPCKeys.h"
#include "qv/TestSwitches.h"
#include "qv/appevents/AppEvents.h"
#include "qv/appkit/AppKit.h"
#include "qv/defaults/Defaults.h"
#include "qv/launch/Launch.h"

#include <QApplication>
#include <QTimer>

using namespace qv::imgconfirm;

namespace {

void registerCompanions(const QString& programDir) {
    auto& registry = qv::launch::Registry::shared();
    QString error;
    if (!registry.loadFromEnvironment(&error)) hostLog(error);
    const struct {
        QString bundleId;
        const char* executable;
        const char* registerName;
    } entries[] = {{daemonBundleId(), "QvhResident", qv::xpc::QVXPC_PROCESS_DEVICE},
                   {homeAppBundleId(), "QuvindraDazuMain", qv::xpc::QVXPC_PROCESS_DAZU}};
    for (const auto& e : entries)
        if (!registry.program(e.bundleId))
            registry.setProgram({e.bundleId,
                                 programDir + u'/' + QString::fromLatin1(e.executable),
                                 {},
                                 QString::fromLatin1(e.registerName)});
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(true);
    qv::Defaults::setApplicationDomain(QStringLiteral("jp.co.quelt.QVImgConfirm"));
    // Tests read the alerts (and choose the answer) instead of pressing buttons.
    if (const QString record =
            QString::fromStdString(qv::testswitches::testSwitchOr(qv::testswitches::kAlertRecord));
        !record.isEmpty())
        qv::appkit::AlertPresenter::setCurrent(std::make_unique<qv::appkit::RecordingAlertPresenter>(
            record,
            QString::fromStdString(qv::testswitches::testSwitchOr(qv::testswitches::kAlertAnswer)).toInt()));
    registerCompanions(QApplication::applicationDirPath());
    QString error;
    if (!qv::appevents::start(&error)) hostLog(QStringLiteral("event bus: %1").arg(error));

    QStringList arguments = app.arguments();
    QString sendInfo;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--send-info")); at > 0) {
        if (at + 1 < arguments.size()) sendInfo = arguments.at(at + 1);
        arguments.remove(at, std::min<qsizetype>(2, arguments.size() - at));
    }

    QVMCAppController controller;
    controller.awakeFromNib();
    controller.applicationWillFinishLaunching();
    if (!sendInfo.isEmpty()) controller.handleOpenApplicationEvent(sendInfo);
    QTimer::singleShot(0, &controller,
                       [&controller, arguments] { controller.applicationDidFinishLaunching(arguments); });
    return app.exec();
}
