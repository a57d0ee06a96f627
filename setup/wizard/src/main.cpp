// The set-up wizard QVDazuWizard.
//
//   QVDazuWizard -setup | -add | -account | -wifi <serial number> | -plist | -DeviceType
//                [<device type>] [LCDStatus<panel status>]
//
// Started by the home application, the installer or the scan daemon; without a known mode it says
// that it cannot be opened and quits.

#include "AppDelegate.h"

#include "QuvindraXPCFrw/QVXPCKeys.h"
#include "dazu/common/BundleIds.h"
#include "qv/TestSwitches.h"
#include "qv/appevents/AppEvents.h"
#include "qv/appkit/AppKit.h"
#include "qv/appkit/WindowRecords.h"
#include "qv/defaults/Defaults.h"
#include "qv/launch/Launch.h"
#include "qv/wizard/WizardConstants.h"

#include "QVLog/QVLog.h"

#include <QApplication>
#include <QTimer>

namespace {

// The programs the wizard starts, beside its own executable unless the launch registry names them.
void registerCompanions(const QString& programDir) {
    auto& registry = qv::launch::Registry::shared();
    QString error;
    if (!registry.loadFromEnvironment(&error)) QVLOG_ERROR("%s", qPrintable(error));
    const struct {
        const char* bundleId;
        const char* executable;
        const char* registerName;
    } entries[] = {{qv::wizard::RESIDENT_BUNDLE_ID, "QvhResident", qv::xpc::QVXPC_PROCESS_DEVICE},
                   {qv::wizard::QVHOME_BUNDLE_ID, "QuvindraDazuMain", qv::xpc::QVXPC_PROCESS_DAZU},
                   {qv::wizard::FIRMUP_BUNDLE_ID, "QueltQvFirmwareUpdate", ""}};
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
    qv::Defaults::setApplicationDomain(QString::fromLatin1(qv::dazu::QVHOMEWIZARD_BUNDLEID));
    // Tests read the alerts (and choose the answer) instead of pressing buttons.
    if (const QString record =
            QString::fromStdString(qv::testswitches::testSwitchOr(qv::testswitches::kAlertRecord));
        !record.isEmpty())
        qv::appkit::AlertPresenter::setCurrent(std::make_unique<qv::appkit::RecordingAlertPresenter>(
            record,
            QString::fromStdString(qv::testswitches::testSwitchOr(qv::testswitches::kAlertAnswer)).toInt()));
    // Tests read what the windows show, and where, from the records.
    std::unique_ptr<qv::appkit::VisibleTextsRecord> texts;
    if (const QString record =
            QString::fromStdString(qv::testswitches::testSwitchOr(qv::testswitches::kWindowTextsRecord));
        !record.isEmpty())
        texts = std::make_unique<qv::appkit::VisibleTextsRecord>(record);
    std::unique_ptr<qv::appkit::VisibleTextsRecord> map;
    if (const QString record =
            QString::fromStdString(qv::testswitches::testSwitchOr(qv::testswitches::kWindowMapRecord));
        !record.isEmpty())
        map = std::make_unique<qv::appkit::VisibleTextsRecord>(record, &qv::appkit::windowMap);
    registerCompanions(QApplication::applicationDirPath());
    QString error;
    if (!qv::appevents::start(&error)) QVLOG_ERROR("event bus: %s", qPrintable(error));

    qv::wizard::AppDelegate delegate(app.arguments());
    QObject::connect(&app, &QCoreApplication::aboutToQuit,
                     [&delegate] { delegate.applicationWillTerminate(); });
    delegate.applicationWillFinishLaunching();
    if (delegate.isTerminating()) {
        delegate.applicationWillTerminate();
        return 0;
    }
    QTimer::singleShot(0, [&delegate] { delegate.applicationDidFinishLaunching(); });
    return app.exec();
}
