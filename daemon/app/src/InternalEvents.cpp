#include "InternalEvents.h"

#include "qv/device/QVDevTypes.h"

#include "MainThreadQueue.h"

#include <QStringList>

namespace qv::resident {

const void* g_pMainController = nullptr;

namespace {

struct EventRow {
    const char* name;
    uint32_t code;
    bool plain;        // SendNotificationQueueToMonitor accepts it
    bool withUserInfo; // SendNotificationQueueToMonitorToUSerInfo accepts it
};

constexpr EventRow kEvents[] = {
    {"AddDeviceByController", 0x41646263, false, false},              // 'Adbc'
    {"AppSettingDidLaunchNotification", 0x6173646C, false, true},     // 'asdl'
    {"AppSettingDidTerminalNotification", 0x61736474, false, true},   // 'asdt'
    {"CancelDoSearchablePDF", 0x53746F70, true, false},               // 'Stop'
    {"CreateSearchablePDFThreadError", 0x54684572, true, false},      // 'ThEr'
    {"DB Regist Error", 0x64627265, true, false},                     // 'dbre'
    {"DevBatterySleep", 0x64626173, true, true},                      // 'dbas'
    {"DevChange", 0x64766367, true, false},                           // 'dvcg'
    {"Device Change Occupy", 0x64636F63, false, true},                // 'dcoc'
    {"Device Change Occupy For Wifi", 0x64636F77, false, true},       // 'dcow'
    {"Device Mode Changed", 0x646D6368, false, true},                 // 'dmch'
    {"DevSleep", 0x64656173, true, true},                             // 'deas'
    {"Do Firm Update", 0x66756264, true, false},                      // 'fubd'
    {"Do Scan Finish For OCR", 0x766F7366, false, false},             // 'vosf'
    {"FALCON Cancel Scan", 0x62637363, true, true},                   // 'bcsc'
    {"FALCON Finish Scan", 0x62667363, true, true},                   // 'bfsc'
    {"FALCON Finish Scan Normal", 0x6266736E, true, true},            // 'bfsn'
    {"FALCON MultiFeed Setting", 0x626D6673, true, true},             // 'bmfs'
    {"FALCON wifi disconnect", 0x62776474, true, true},               // 'bwdt'
    {"FinchSeriesContinueScan", 0x73636373, false, true},             // 'sccs'
    {"Gannet Scan Countdown Canel", 0x67636463, true, false},         // 'gcdc'
    {"Gannet Scan Countdown Start", 0x67636473, true, false},         // 'gcds'
    {"HostID Change", 0x64636964, false, true},                       // 'dcid'
    {"Image Monitor Quit", 0x696D7174, true, false},                  // 'imqt'
    {"kUpdateScanSheetCount", 0x75737363, true, false},               // 'ussc'
    {"LCD Status Change", 0x6C636463, false, true},                   // 'lcdc'
    {"OccupyError", 0x6F657272, true, false},                         // 'oerr'
    {"OcurError", 0x736F6572, true, false},                           // 'soer'
    {"Open Preference Window Notification", 0x64636D73, true, false}, // 'dcms'
    {"Osprey class1 animation start", 0x6F737773, true, false},       // 'osws'
    {"Osprey Finish Combine Files", 0x63626665, false, true},         // 'cbfe'
    {"Osprey mekuri scan", 0x6F736D63, false, true},                  // 'osmc'
    {"Osprey stop button click", 0x71766263, true, false},            // 'qvbc'
    {"Profile Sync", 0x7066736E, true, false},                        // 'pfsn'
    {"Robin Battery Low", 0x72626274, false, true},                   // 'rbbt'
    {"Scan Finish For OCR", 0x766F6673, false, false},                // 'vofs'
    {"Scan From Device", 0x73666463, true, true},                     // 'sfdc'
    {"Scan From Profile", 0x73667066, true, true},                    // 'sfpf'
    {"Scan on Crop window", 0x4F6E4353, false, true},                 // 'OnCS'
    {"Scan Start and Load Paper", 0x4C6F5061, true, false},           // 'LoPa'
    {"ScanButtonAtContinueScanWndOpenning", 0x62616373, true, false}, // 'bacs'
    {"ScanButtonAtImageProcessing", 0x62616970, true, false},         // 'baip'
    {"ScanButtonAtPaperOut", 0x6261706F, true, false},                // 'bapo'
    {"ScanCancel", 0x7363636C, true, false},                          // 'sccl'
    {"ScanClick", 0x73636C6B, false, true},                           // 'sclk'
    {"ScanFinish", 0x7363666E, true, false},                          // 'scfn'
    {"Scanner Connect by USB", 0x73636275, true, true},               // 'scbu'
    {"ScanPaperOver", 0x7176736F, true, false},                       // 'qvso'
    {"SearchablePDFDoFinish", 0x436F6D70, true, false},               // 'Comp'
    {"SearchablePDFInitError", 0x496E4572, true, false},              // 'InEr'
    {"StatusAppStarting", 0x71766173, true, false},                   // 'qvas'
    {"StatusCarrierSheet", 0x71766373, true, false},                  // 'qvcs'
    {"StatusImageHandling", 0x71766968, true, false},                 // 'qvih'
    {"StatusScanning", 0x71767363, true, false},                      // 'qvsc'
    {"TerminateAppWhenUSBError", 0x73756465, true, false},            // 'sude'
    {"Timer Scan Countdown Start", 0x74736364, true, false},          // 'tscd'
    {"Timer Scan Pause", 0x74736370, true, false},                    // 'tscp'
    {"Update Dock Elements", 0x75706465, true, false},                // 'upde'
    {"UpdateScanStatus", 0x75647373, true, false},                    // 'udss'
    {"WifiAutoConnectedNotification", 0x77696163, false, true},       // 'wiac'
};

const EventRow* rowOfCode(uint32_t code) {
    for (const EventRow& row : kEvents)
        if (row.code == code) return &row;
    return nullptr;
}

void post(const char* name, const QVariantMap& userInfo, int style) {
    enqueueNotificationOnMainThread(Notification{QString::fromLatin1(name), g_pMainController, userInfo},
                                    style == kPostWhenIdle || style == kPostNow ? style : kPostASAP);
}

} // namespace

QString notificationNameForCode(uint32_t code) {
    const EventRow* row = rowOfCode(code);
    return row ? QString::fromLatin1(row->name) : QString();
}

QStringList internalEventNames() {
    QStringList names;
    for (const EventRow& row : kEvents)
        names << QString::fromLatin1(row.name);
    return names;
}

int SendNotificationQueueToMonitor(int code, int postingStyle) {
    const EventRow* row = rowOfCode(uint32_t(code));
    if (!row || !row->plain) return -50;
    post(row->name, {}, postingStyle);
    return 0;
}

int SendNotificationQueueToMonitorToUSerInfo(int code, int postingStyle, const QVariantMap* userInfo) {
    const EventRow* row = rowOfCode(uint32_t(code));
    if (!userInfo || !row || !row->withUserInfo) return -50;
    post(row->name, *userInfo, postingStyle);
    return 0;
}

int SendNotificationQueueToMonitorNoCoalescing(const QString&, const QVariantMap*) {
    return 0;
}

int GetCommandIDFromNotificationName(const QString& name) {
    for (const EventRow& row : kEvents)
        if (name == QLatin1String(row.name)) return int(row.code);
    return 0;
}

QString deviceErrorEventName(int64_t errorCode) {
    switch (errorCode) {
    case 0xD0010002:
        return QString::fromLatin1(kNameMultiDeviceConnect);
    case qv::device::QV_ERR_DEVICE_TIMEOUT:
        return QString::fromLatin1(kNameDeviceTimeOut);
    case qv::device::QV_ERR_IN_USE:
    case qv::device::QV_ERR_IN_USE_RAVEN:
    case qv::device::QV_ERR_IN_USE_ROBIN:
    case qv::device::QV_ERR_IN_USE_FALCON:
    case qv::device::QV_ERR_IN_USE_KESTREL:
    case qv::device::QV_ERR_IN_USE_CONDOR:
    case qv::device::QV_ERR_IN_USE_PLOVER:
    case qv::device::QV_ERR_IN_USE_MERLIN:
    case qv::device::QV_ERR_IN_USE_HARRIER:
        return QString::fromLatin1(kNameDeviceIsUsed);
    default:
        return {};
    }
}

int SendNotificationErrorCodeToMonitor(int64_t errorCode, int flag) {
    if (flag == 0) return 0;
    const QString name = deviceErrorEventName(errorCode);
    if (name.isEmpty()) return 0;
    enqueueNotificationOnMainThread(
        Notification{name, g_pMainController, QVariantMap{{kKeyErrorCodeKeystring, qint64(errorCode)}}},
        kPostASAP);
    return 0;
}

} // namespace qv::resident
