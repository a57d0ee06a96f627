// The controller and the other programs: the check and closing of the programs that would hold the
// scanner, the download helper's reports and its status poll, the wizard settings path and the
// diagnostic log of the network frameworks.

#include "qv/firmware/QVFirmController.h"

#include "QVNetworkComFrwk/QVNetworkComFrwk.h"
#include "QvSvcPCWIFI/QvSvcPCWIFIFrmwk.h"
#include "qv/Paths.h"
#include "qv/device/QVDevCtlCommandLog.h"
#include "qv/firmware/FirmCommon.h"
#include "qv/firmware/FirmPrograms.h"
#include "qv/launch/Launch.h"

#include <QFile>
#include <QFileInfo>

#include <string>

namespace qv::firmware {

namespace {
constexpr long kUserCancelled = -10086;

bool processRunning(const char* name, bool* unreadable) {
    bool found = false;
    if (!CheckAppIsLaunchedEx(QLatin1String(name), &found)) {
        *unreadable = true;
        return true; // an unreadable table counts as running
    }
    return found;
}

QString startText(const QVariantMap& start, const char* key) {
    const QVariant v = start.value(QLatin1String(key));
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}
} // namespace

int QVFirmController::closeQVManager() {
    const QString id = QLatin1String(kOlderManagerBundleId);
    const pid_t pid = runningPidOfBundle(id);
    if (pid <= 0) return 0;
    if (const auto program = qv::launch::Registry::shared().program(id))
        m_quvindraAppPath = program->executable;
    // A first ask, then up to 20 more a second apart.
    return closeProcessWithBundleID(id, 21) == 0 ? 0 : kErrNotEnded;
}

int QVFirmController::checkRelateApplicationStatus() {
    const QVariantMap& start = m_fileInputs.startFile;
    auto result = [this](int code) {
        return code >= 1 && code <= 4 && m_deviceType == kDevHarrier ? 5 : code;
    };
    bool unreadable = false;
    const QString daemon = QLatin1String(kScanDaemonBundleId);
    const QString exitApp = startText(start, "ExitAppPath");
    auto closeExitApp = [&]() -> bool {
        if (exitApp.isEmpty()) return true;
        return closeAppPath(exitApp) == 0;
    };
    switch (m_startMode) {
    case 1: {
        bool managerRuns = false;
        CheckAppIsLaunchedEx(QLatin1String(kOlderManagerName), &managerRuns);
        if (managerRuns || runningPidOfBundle(QLatin1String(kOlderManagerBundleId)) > 0) {
            m_bIsQuvindraLaunched = true;
            if (closeQVManager() != 0) {
                m_bIsQuvindraLaunched = false;
                return result(1);
            }
        }
        if (processRunning(kWifiToolProcess, &unreadable)) return result(2);
        if (runningPidOfBundle(daemon) > 0 && closeProcessWithBundleID(daemon) != 0) return result(4);
        break;
    }
    case 2: {
        bool managerRuns = false;
        CheckAppIsLaunchedEx(QLatin1String(kOlderManagerName), &managerRuns);
        if (managerRuns) return result(1);
        if (!closeExitApp()) return result(2);
        if (runningPidOfBundle(daemon) > 0 && closeProcessWithBundleID(daemon) != 0) return result(4);
        break;
    }
    case 4: {
        bool managerRuns = false;
        CheckAppIsLaunchedEx(QLatin1String(kOlderManagerEvernoteName), &managerRuns);
        if (managerRuns) return result(1);
        if (!closeExitApp()) return result(2);
        break;
    }
    default:
        break;
    }
    if (processRunning(kLogCollectorProcess, &unreadable)) return result(3);
    return 0;
}

QString QVFirmController::getWizardPlistPath() const {
    const std::string support = qv::paths::applicationSupportDir();
    if (support.empty()) {
        if (logMode()) FIRMLOG(kFirmErrGeneral, "Failed to create strUserAppSupportFolder");
        return QString();
    }
    return QString::fromStdString(support) +
           QStringLiteral("/Quelt/Quvindra/Quvindra Zove/Wizard/QueltQvWizard.plist");
}

void QVFirmController::handleReceivedAppleEvent(const QVariantList& items) {
    FIRMLOG(0, "接收到消息并开始处理");
    gbDLIsReceive = true;
    QVariantMap report;
    if (items.size() % 2 != 0) FIRMLOG(kFirmErrGeneral, "Descriptor does not have an even number of items!");
    for (qsizetype i = 0; i + 1 < items.size(); i += 2) {
        const QVariant& key = items[i];
        const QVariant& value = items[i + 1];
        if (key.typeId() != QMetaType::QString) continue;
        const int type = value.typeId();
        if (type != QMetaType::Double && type != QMetaType::Int && type != QMetaType::LongLong &&
            type != QMetaType::QString) {
            FIRMLOG(kFirmErrGeneral, ("Unsupported descriptor type: " + std::to_string(type)).c_str());
            continue;
        }
        report.insert(key.toString(), value);
        FIRMLOG(
            0, ("------Key: " + key.toString() + ", -------Value: " + value.toString()).toUtf8().constData());
    }
    const int status = report.value(QStringLiteral("downLoadStatus")).toInt();
    const double total = report.value(QStringLiteral("totalSize")).toDouble();
    const double done = report.value(QStringLiteral("downSize")).toDouble();
    if (status == 2) {
        m_dlTotalSize = total;
        gbDLByWizardStatus = 2;
        return;
    }
    if (status != 0) {
        if (m_dlFirstPer == 0) {
            m_nStartTime = getCurrentTimes();
            m_dlFirstPer = done;
            m_dlTotalSize = total;
            gbDLByWizardStatus = 3;
        } else {
            gbDLByWizardStatus = 1;
        }
        const double span = m_dlTotalSize - m_dlFirstPer;
        gbDLPerByWizard = span > 0 ? (done - m_dlFirstPer) / span * 100 : 0;
        FIRMLOG(0, QStringLiteral("nCBPer: %1").arg(gbDLPerByWizard, 0, 'f', 6).toUtf8().constData());
        return;
    }
    gbDLByWizardStatus = 0;
    const long error = long(report.value(QStringLiteral("errorCode")).toLongLong());
    if (error != 0 && gbDLError != kUserCancelled) gbDLError = error;
}

void QVFirmController::progressIsWizardRun() {
    if (runningPidOfBundle(QStringLiteral("jp.co.quelt.Quvindra.QVFirmUpForWizard")) > 0) return;
    gbDLByWizardStatus = getWizardPlist().value(QStringLiteral("status")).toInt() == 2 ? 2 : 0;
}

void QVFirmController::progressWizardUpdateCB(const QString& desPath) {
    tag_CBProgressPrm_st& r = g_stCBProgressPrm;
    auto begin = [&] {
        startProgress(&r, 0, 0);
        startRemainTimer(&QVFirmController::progressRemainTime, &r);
    };
    switch (gbDLByWizardStatus) {
    case 0:
        QFile::remove(desPath);
        FIRMLOG(0, "delete bin wizard 2");
        errorOccupyByWizard = true;
        downloading = false;
        stopRemainTimer();
        break;
    case 3:
        FIRMLOG(0, "Wizard Download Started");
        begin();
        break;
    case 1:
        if (!remainTimerRunning()) begin();
        r.nStatus = 7;
        UpdateCB(&r);
        break;
    case 2:
        FIRMLOG(0, "Wizard Download Finished");
        r.nStatus = 5;
        UpdateCB(&r);
        downloading = false;
        stopRemainTimer();
        if (double(QFileInfo(desPath).size()) != m_dlTotalSize) {
            QFile::remove(desPath);
            FIRMLOG(0, "delete bin wizard 1");
            dlByWizardStatus = -16;
        }
        break;
    default:
        break;
    }
}

void QVFirmController::setWifiLogInfo() {
    if (!logMode()) return;
    const std::string deviceLog = qv::device::QVDevCtlCommandLog::GetLogFilePath();
    if (deviceLog.empty()) return;
    QvSvcPCWIFIFrmwk::setLogInfo(QString::fromStdString(deviceLog), 3, 10240);
    if (m_deviceType != kDevHarrier) return;
    const QString harrier =
        QFileInfo(QString::fromStdString(deviceLog)).absolutePath() + QStringLiteral("/DeviceLogHarrier.log");
    QFile file(harrier);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        FIRMLOG(0, ("DeviceLogHarrier.log create success: " + harrier).toUtf8().constData());
    else
        FIRMLOG(kFirmErrGeneral, "DeviceLogHarrier.log create failed");
    file.close();
    FIRMLOG(0, ("+++++strFilePath = " + harrier).toUtf8().constData());
    QVNetworkComFrwk::setLogInfo(harrier, 3, 10240);
}

} // namespace qv::firmware
