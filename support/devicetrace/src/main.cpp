// DeviceTracePull: reads a scanner's own diagnostic data for support, in three passes (a sheet-fed
// scanner over USB, the overhead scanner over USB, the network scanner the scan daemon last reached
// over Wi-Fi), each leaving a summary log and a dated archive in the output folder. The scan daemon
// and the Wi-Fi set-up tool hold scanners open, so they are asked to quit first; the daemon is started
// again at the end.
//
//   DeviceTracePull [-p OUTPUT_FOLDER/] [-l ARCHIVE] [-d]      exit 0, or the last failing step's code

#include "DeviceTraceUsb.h"
#include "qv/devicetrace/DeviceTrace.h"
#include "qv/devicetrace/QVDevCtlRavenWifi.h"
#include "qv/devicetrace/RAVEN_USBSetting.h"
#include "qv/devicetrace/SuitePrograms.h"
#include "qv/devicetrace/UsbPass.h"

#include "QuvindraXPCFrw/QVXPCKeys.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/launch/Launch.h"
#include "qv/launch/Processes.h"
#include "qv/plist/QtPlist.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <csignal>
#include <exception>
#include <stdexcept>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

using namespace qv::devicetrace;

namespace {

QString wifiToolProcess() {
    return QStringLiteral("QueltQvWifiTool");
}

// The temporary folder of the run: a new folder of its own among the user's large work files (the
// runtime folder is a small memory file system, and memory dumps reach megabytes). Empty when it
// cannot be made.
QString temporaryFolder() {
    return QString::fromStdString(qv::paths::makeTempDir(qv::paths::workDir(), "DeviceTracePull-"));
}

QString wifiInfoPath() {
    return QString::fromStdString(qv::paths::applicationSupportDir()) +
           QStringLiteral("/Quelt/Quvindra Zove/DeviceTracePullWifiInfo.plist");
}

// The scan daemon of this session, installed beside the collector's folder.
qv::launch::Program daemonProgram() {
    return scanDaemonProgram(QCoreApplication::applicationDirPath() +
                             QStringLiteral("/../../bin/QvhResident"));
}

int ExitQVApplicationProcess() {
    try {
        if (!quitScanDaemon(daemonProgram())) return kErrOtherProgramRuns;
        for (const pid_t pid : ownProcessesNamed(wifiToolProcess())) {
            bool ended = false;
            for (int i = 0; i < 10 && !ended; ++i) {
                ::kill(pid, SIGTERM);
                for (int w = 0; w < 10 && processAlive(pid); ++w)
                    QThread::msleep(100);
                ended = !processAlive(pid);
            }
            if (!ended) return kErrOtherProgramRuns;
        }
        return 0;
    } catch (const std::exception& e) {
        syslog(LOG_ERR, "ExitQVApplicationProcess exception: %s", e.what());
        return kErrException;
    }
}

int LaunchQVApplicationProcess() {
    try {
        relaunchScanDaemon(daemonProgram());
    } catch (const std::exception& e) {
        syslog(LOG_ERR, "LaunchQVApplicationProcess exception: %s", e.what());
        return kErrException;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    openlog("DeviceTracePull", LOG_PID, LOG_USER);
    QString loadError;
    if (!qv::launch::Registry::shared().loadFromEnvironment(&loadError))
        syslog(LOG_WARNING, "%s", qPrintable(loadError));
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromUtf8(argv[i]);

    int exitCode = 0;
    const QString temporary = temporaryFolder();
    try {
        if (temporary.isEmpty()) throw std::runtime_error("the temporary folder cannot be made");
        RAVEN_USBSetting::setTemporaryFolder(temporary);
        installUsbBackend();
        const QVariantMap wifiInfo =
            QFileInfo::exists(wifiInfoPath()) ? qv::plist::readPlist(wifiInfoPath()).toMap() : QVariantMap();
        for (int passNumber = 1; passNumber <= 3; ++passNumber) {
            PassValues pass;
            Options options;
            if (const int error = SetupCommandLineInfo(arguments, QDir::currentPath(), &options)) {
                exitCode = ExchangeErrorCode(error);
                syslog(LOG_ERR, "ERROR SetupCommandLineInfo : %d %d", error, exitCode);
                break;
            }
            if (const int error = ExitQVApplicationProcess()) {
                exitCode = ExchangeErrorCode(error);
                syslog(LOG_ERR, "ERROR ExitQVApplicationProcess : %d %d", error, exitCode);
                break;
            }
            int64_t result = 0;
            QString asked;
            if (passNumber == 1) {
                for (const QString& model : usbModelTable()) {
                    asked = model;
                    PassValues tried;
                    result = GetScannerSupportData(&tried, model);
                    pass = tried;
                    if (result == 0 || tried.scannerCount > 0) break;
                }
            } else if (passNumber == 2) {
                asked = QLatin1String(kOverheadModel);
                result = GetScannerSupportData(&pass, asked);
            } else if (wifiInfo.isEmpty()) {
                asked = QLatin1String(kRobinModel);
                result = 20;
                ErrorFunctionName(20, &pass.errorText, QStringLiteral("GetScannerSupportDataByWifi"),
                                  &pass.firstCode);
            } else {
                asked = wifiInfo.value(QStringLiteral("ProductID")).toString().trimmed();
                const bool authenticated = wifiInfo.value(QStringLiteral("DeviceREDMode")).toLongLong() & 8;
                result = authenticated && asked != QLatin1String("Quvindra Harrier")
                             ? GetRedRavenDevSupportDataByWifi(&pass, wifiInfo)
                             : GetScannerSupportDataByWifi(&pass, wifiInfo);
            }
            if (result != 0) {
                exitCode = ExchangeErrorCode(result);
                syslog(LOG_ERR, "ERROR GetScannerSupportData : %d %d", int(result), exitCode);
            }
            QString deviceName = pass.deviceName;
            if (deviceName.isEmpty())
                deviceName = asked == QLatin1String(kOverheadModel) ? QStringLiteral("NoDevice(Osprey)")
                                                                    : QStringLiteral("NoDevice(Robin)");
            const QString logDevice = passNumber == 3 ? deviceName + QStringLiteral("_Wifi") : deviceName;
            const QString logName = logDevice + u'_' +
                                    QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")) +
                                    QStringLiteral(".log");
            if (const int error =
                    OutputSupportLogData(pass, result, passNumber < 3, wifiInfo, temporary, logName)) {
                exitCode = ExchangeErrorCode(error);
                syslog(LOG_ERR, "ERROR OutputSupportLogData : %d %d", error, exitCode);
            }
            if (const int error = CreateCompressionData(temporary, logName, options, pass.deviceName)) {
                exitCode = ExchangeErrorCode(error);
                syslog(LOG_ERR, "ERROR CreateCompressionData : %d %d", error, exitCode);
            }
        }
    } catch (const std::exception& e) {
        syslog(LOG_ERR, "main exception: %s", e.what());
        exitCode = ExchangeErrorCode(kErrException);
    }
    if (!temporary.isEmpty()) QDir(temporary).removeRecursively();
    LaunchQVApplicationProcess();
    syslog(LOG_NOTICE, "Collection is completed : %d", exitCode);
    return exitCode;
}
