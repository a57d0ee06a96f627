#include "wifitool/QueltCom.h"

#include "wifitool/QueltAppContext.h"
#include "wifitool/QueltComController.h"
#include "wifitool/QueltGlobal.h"
#include "wifitool/QueltLog.h"
#include "wifitool/QueltMainThread.h"
#include "wifitool/QueltScannerIF.h"
#include "wifitool/QueltTarget.h"
#include "wifitool/QueltUSBDriver.h"

#include <PingProc.h>
#include <qv/Clock.h>

#include <QCoreApplication>
#include <QThread>

#include <arpa/inet.h>

#include <atomic>
#include <initializer_list>
#include <mutex>

using IF = QueltScannerIF;

namespace {

std::mutex g_pingMutex;
QueltCom::PingHelperFactory g_pingFactory;

// Set once an operation has had the main thread start the USB driver; never cleared in a run.
std::atomic<bool> isUSBRunLoopRunning{false};

QueltGlobal& g() {
    return QueltGlobal::shared();
}

void trace(const char* title, const QString& text) {
    QueltLog::writeTraceLog(QString::fromLatin1(title), text);
}

bool oneOf(int64_t code, std::initializer_list<int64_t> codes) {
    for (int64_t c : codes)
        if (c == code) return true;
    return false;
}

// Last USB errors that do not clear by themselves.
bool notRetryError(int64_t e) {
    return oneOf(e, {30, 50, 93, 94});
}
// The last USB error lets the operation go on to the scanner.
bool usable(int64_t e) {
    return e == 0 || e == 20;
}

double now() {
    return qv::Clock::shared()->now();
}
void sleepSeconds(double s) {
    qv::Clock::shared()->sleepMicros(uint64_t(s * 1e6));
}

QString deviceName() {
    return QueltUSBDriver::sharedInstance().theDeviceName();
}

void onMainThread(std::function<void()> fn, bool wait) {
    QueltMainThread::run(std::move(fn), wait);
}

} // namespace

QueltCom::QueltCom(QueltComController* controller) : m_app(controller) {}

void QueltCom::resetUsbDriverStartForTests() {
    isUSBRunLoopRunning = false;
}

std::shared_ptr<QueltMessage> QueltCom::resultMessage(int64_t code) {
    QString message, button, help;
    setErrMsg(code, &message, &button, &help);
    if (message.isNull()) return nullptr;
    return QueltMessage::messageWithString(message, QStringLiteral(""), button, QString(), QString(),
                                           QueltMessage::kCritical, true, help);
}

QueltCom::Status QueltCom::pageStatus(int64_t code, const Target& target) const {
    return QueltStatus::statusWithResultCode(code, code == 0 ? nullptr : resultMessage(code), target);
}

void QueltCom::startUsbDriver() {
    if (isUSBRunLoopRunning) return;
    onMainThread([this] { m_app->InitUSBDriver(); }, true);
    isUSBRunLoopRunning = true;
}

bool QueltCom::stopScanManager(const char* title, bool always) {
    if (!always && g().theQVManagerStop) return true;
    if (m_app->stopQVManager() == 0) return true;
    trace(title, QStringLiteral("stopQVManager Error"));
    return false;
}

int64_t QueltCom::ifNeedDo_scn_Possession_Configfile_ex_WithIsNeedGetDeviceInfo(bool getInfo) {
    if (QueltAppContext::theIsNeedGetDeviceInfo()) {
        int64_t code = 0;
        if (QueltAppContext::isSupportBrackenSerials(deviceName())) {
            // The device check may ask for time (8448): it is asked again each second for 6 s.
            const double start = now();
            for (;;) {
                code = m_app->didCheckDeviceInfo(true);
                if (code == 0) {
                    code = IF::scn_Possession_Configfile_ex();
                    if (code == 0) break;
                } else if (code != 8448) {
                    return code;
                }
                sleepSeconds(1);
                if (now() - start > 6.0) return code;
            }
        } else {
            code = IF::scn_Possession_Configfile_ex();
            if (code != 0) return code;
        }
        QueltAppContext::setTheIsNeedGetDeviceInfo(false);
        QueltAppContext::setTheIsConfigFixMode(false);
        return 0;
    }
    if (!getInfo) return 0;
    if (!QueltAppContext::isSupportFuncVersion(3)) return IF::scn_Device_Info();
    int64_t code = IF::scn_Get_WifiMode();
    if (code == 0) {
        const auto mode = g().theUSBWifiMode.get();
        code = mode && mode->theWifiMode == 1 ? IF::scn_Ap_System_Info() : IF::scn_Device_Info();
    }
    if (code == 0) code = IF::scn_Startup_WifiMode();
    return code;
}

void QueltCom::com_Start_SubmitRetry(Target target) {
    static const char* const title = "com_Start_SubmitRetry:";
    trace(title, QStringLiteral("Enter"));
    const auto report = [&](int reason, int64_t code) {
        trace(title, QStringLiteral("Reason=%1, resultCode=%2").arg(reason).arg(code));
        QueltAppContext::setTheTempResultCode(0);
        m_app->didStartSubmitRetryWithReason(reason,
                                             QueltStatus::statusWithResultCode(code, nullptr, target));
    };
    const auto stopped = [&] {
        trace(title, QStringLiteral("Stop."));
        g().theComStartStop = false;
        report(3, 0);
    };
    if (g().theComStartStop) return stopped();

    int64_t code = 0;
    for (;;) {
        if (g().theComStartCancelFlag) {
            trace(title, QStringLiteral("Canceled."));
            return report(2, code);
        }
        if (QueltUSBDriver::sharedInstance().theHasFound()) {
            if (QueltAppContext::theIsWizMode() && !m_app->checkDeviceTypeUniformity())
                return report(1, 8452);
            bool classify = true;
            if (QueltAppContext::isSupportBrackenSerials(deviceName())) {
                code = m_app->didCheckDeviceInfo(false);
                if (code == 0) code = IF::scn_Possession_Configfile_ex();
                if (code != 0 && code == QueltAppContext::theTempResultCode()) {
                    classify = false; // its message is already shown
                } else if (oneOf(code, {8192, 8193, 8194, 8450})) {
                    QueltAppContext::setTheIsNeedGetDeviceInfo(false);
                    m_app->WriteQVWizardDevicesData();
                    return report(0, code);
                } else if (code == 8448 || code == 8451) {
                    if (!g().theComStartStop) {
                        QueltAppContext::setTheTempResultCode(code);
                        onMainThread([this] { m_app->changeMessageWindow(); }, false);
                    }
                    classify = false;
                }
            } else {
                code = IF::scn_Possession_Configfile_ex();
            }
            if (classify) {
                if (code == 0) {
                    QueltAppContext::setTheIsNeedGetDeviceInfo(false);
                    m_app->WriteQVWizardDevicesData();
                    return report(0, code);
                }
                if (oneOf(code, {-1, 1, 91, 92, 93, 94, 95, 100, 8452})) return report(1, code);
            }
        }
        sleepSeconds(1);
        if (g().theComStartStop) return stopped();
    }
}

void QueltCom::com_Start_Switch_SubmitRetry(Target target) {
    static const char* const title = "com_Start_Switch_SubmitRetry:";
    trace(title, QStringLiteral("Enter"));
    int64_t code = IF::scn_Get_WifiMode();
    if (code == 0) {
        const auto mode = g().theUSBWifiMode.get();
        code = mode && mode->theWifiMode != 0 ? IF::scn_Ap_System_Info() : IF::scn_Device_Info();
    }
    const int reason = code == 0 ? 0 : 1;
    trace(title, QStringLiteral("Reason=%1, resultCode=%2").arg(reason).arg(code));
    m_app->didStartSubmitRetryWithReason(reason, QueltStatus::statusWithResultCode(code, nullptr, target));
}

QueltCom::Status QueltCom::com_Start_forWizard(Target target) {
    static const char* const title = "com_Start_forWizard:";
    trace(title, QStringLiteral("Enter"));
    if (!stopScanManager(title, false))
        return QueltStatus::statusWithResultCode(
            -1,
            QueltMessage::messageWithString(QStringLiteral("00001-039"), QStringLiteral(""),
                                            QString::fromLatin1(kOkButtonKey), QString(), QString(),
                                            QueltMessage::kCritical, true, QStringLiteral("WST_MSG_E0403")),
            target);
    startUsbDriver();
    IF::scn_Last_USBError();
    const int64_t e = g().theLastUsbError;
    if (usable(e)) {
        const int64_t code = IF::scn_Possession_Configfile_ex();
        if (code == 0) {
            QueltAppContext::setTheIsNeedGetDeviceInfo(false);
            return QueltStatus::statusWithResultCode(0, nullptr, target);
        }
        const bool withMessage = oneOf(code, {1, 91, 92, 93, 94, 95, 100});
        return QueltStatus::statusWithResultCode(code, withMessage ? resultMessage(code) : nullptr, target);
    }
    if (notRetryError(e)) return QueltStatus::statusWithResultCode(-1, resultMessage(e), target);
    return QueltStatus::statusWithResultCode(e, nullptr, target);
}

QueltCom::Status QueltCom::com_Start_forStandard(Target target) {
    static const char* const title = "com_Start_forStandard:";
    trace(title, QStringLiteral("Enter"));
    IF::scn_Last_USBError();
    const int64_t e = g().theLastUsbError;
    if (!usable(e)) return QueltStatus::statusWithResultCode(e, nullptr, target);
    const QString name = deviceName();
    if (QueltAppContext::isSupportBrackenSerials(name)) {
        onMainThread([this] { m_app->ShowGuruguruWindow(); }, false);
        const int64_t check = m_app->didCheckDeviceInfo(false);
        if (check != 0) return QueltStatus::statusWithResultCode(check, nullptr, target);
    } else if (QueltAppContext::isSupportForHawthorn(name) && !m_app->hasGuruGuruWnd()) {
        onMainThread([this] { m_app->ShowGuruguruWindow(); }, false);
    }
    const int64_t code = IF::scn_Possession_Configfile_ex();
    if (code != 0) return QueltStatus::statusWithResultCode(code, nullptr, target);
    const auto mode = g().theUSBWifiMode.get();
    QueltAppContext::setTheIsNeedGetDeviceInfo(mode && mode->theWifiMode == 10);
    return QueltStatus::statusWithResultCode(0, nullptr, target);
}

QueltCom::StatusEx1 QueltCom::tryWith(const char* title, const std::function<int64_t(int64_t*)>& run) {
    startUsbDriver();
    IF::scn_Last_USBError();
    const int64_t e = g().theLastUsbError;
    int64_t second = -1;
    int64_t code = e;
    if (usable(e))
        code = run(&second);
    else
        trace(title, notRetryError(e) ? QStringLiteral("not retry error") : QStringLiteral("retry error"));
    return QueltStatusEx1::statusWithResultCode(code, nullptr, nullptr, second);
}

QueltCom::StatusEx1 QueltCom::com_Try_GetInfo_AndsStopRunLoop() {
    static const char* const title = "com_Try_GetInfo_AndsStopRunLoop";
    trace(title, QStringLiteral("Enter"));
    if (!stopScanManager(title, true)) return QueltStatusEx1::statusWithResultCode(-1, nullptr, nullptr, -1);
    StatusEx1 st = tryWith(title, [](int64_t* second) {
        const int64_t code = IF::scn_Possession_Configfile_ex();
        if (code == 0 && QueltAppContext::isSupportFuncVersion(1)) *second = IF::scn_WifiConnectPC_Info();
        IF::scn_Possession_Cancel();
        return code;
    });
    const int64_t e = g().theLastUsbError;
    if (!usable(e) && notRetryError(e))
        return QueltStatusEx1::statusWithResultCode(-1, nullptr, nullptr, st->theResultsCodeEx1());
    return st;
}

QueltCom::StatusEx1 QueltCom::com_Try_GetInfo_And_PossessionCancel() {
    static const char* const title = "com_Try_GetInfo_And_PossessionCancel";
    trace(title, QStringLiteral("Enter"));
    if (!stopScanManager(title, false)) return QueltStatusEx1::statusWithResultCode(-1, nullptr, nullptr, -1);
    return tryWith(title, [this](int64_t* second) {
        const int64_t code = IF::scn_Possession_Configfile_ex();
        if (code == 0) {
            if (QueltAppContext::isSupportFuncVersion(1)) *second = IF::scn_WifiConnectPC_Info();
            m_app->WriteQVWizardDevicesData();
        }
        IF::scn_Possession_Cancel();
        return code;
    });
}

QueltCom::StatusEx1 QueltCom::com_Try_InitDevice() {
    static const char* const title = "com_Try_InitDevice";
    trace(title, QStringLiteral("Enter"));
    if (!stopScanManager(title, false)) return QueltStatusEx1::statusWithResultCode(-1, nullptr, nullptr, -1);
    return tryWith(title, [](int64_t*) { return g().theLastUsbError.load(); });
}

QueltCom::StatusEx1 QueltCom::com_Try_GetDeviceInfo() {
    static const char* const title = "com_Try_GetDeviceInfo";
    trace(title, QStringLiteral("Enter"));
    return tryWith(title, [this](int64_t*) {
        const int64_t code = com_GetDeviceStatus();
        if (code == 0) IF::scn_Possession_Cancel();
        return code;
    });
}

QueltCom::StatusEx1 QueltCom::com_Try_SetWifiMode() {
    static const char* const title = "com_Try_SetWifiMode";
    trace(title, QStringLiteral("Enter"));
    return tryWith(title, [](int64_t*) { return IF::scn_Set_WifiMode(); });
}

QueltCom::StatusEx1 QueltCom::com_Try_GetProfileSaveMode(uint32_t* mode) {
    static const char* const title = "com_Try_GetProfileSaveMode:";
    trace(title, QStringLiteral("Enter"));
    return tryWith(title, [mode](int64_t*) { return IF::scn_Get_ProfileMode(mode); });
}

QueltCom::StatusEx1 QueltCom::com_Try_setProfileSaveMode() {
    static const char* const title = "com_Try_setProfileSaveMode";
    trace(title, QStringLiteral("Enter"));
    return tryWith(title, [](int64_t*) { return IF::scn_Set_ProfileMode(); });
}

QueltCom::StatusEx1 QueltCom::com_Try_GetWifiDisableMode(uint32_t* mode) {
    static const char* const title = "com_Try_GetWifiDisableMode:";
    trace(title, QStringLiteral("Enter"));
    return tryWith(title, [mode](int64_t*) { return IF::scn_Get_WifiDisableMode(mode); });
}

int64_t QueltCom::com_GetDeviceStatus() {
    trace("com_GetDeviceStatus", QStringLiteral("Enter"));
    const double start = now();
    int64_t code = 0;
    do {
        code = IF::scn_Get_DeviceStatus();
        if (code == 0) {
            code = IF::scn_Possession_Configfile_ex_ForBracken();
            if (code == 0) return 0;
        }
        sleepSeconds(1);
    } while (now() - start <= 6.0);
    return code;
}

QueltCom::Status QueltCom::com_Prepare_Submit(Target target) {
    trace("com_Prepare_Submit:", QStringLiteral("Enter"));
    int64_t code = ifNeedDo_scn_Possession_Configfile_ex_WithIsNeedGetDeviceInfo(true);
    if (code == 0) code = IF::scn_AP_Info();
    return pageStatus(code, target);
}

QueltCom::Status QueltCom::com_Prepare_Abort(Target target) {
    trace("com_Prepare_Abort:", QStringLiteral("Enter"));
    const int64_t cancel = IF::scn_Possession_Cancel();
    const int64_t unlock = IF::scn_Unlock_Device();
    return QueltStatus::statusWithResultCode(unlock != 0 ? unlock : cancel, nullptr, target);
}

QueltCom::Status QueltCom::com_ChangeWifiModeToAP(Target target) {
    trace("com_ChangeWifiModeToAP:", QStringLiteral("Enter"));
    int64_t code = IF::scn_Change_WifiMode(0);
    if (code == 0) {
        IF::scn_Edit_ConnectFrequencyInfo(2, 0); // the band goes back to automatic; its outcome is not shown
        code = ifNeedDo_scn_Possession_Configfile_ex_WithIsNeedGetDeviceInfo(true);
    }
    return pageStatus(code, target);
}

QueltCom::Status QueltCom::com_GetInfo_Submit(Target target) {
    trace("com_GetInfo_Submit:", QStringLiteral("Enter"));
    return pageStatus(ifNeedDo_scn_Possession_Configfile_ex_WithIsNeedGetDeviceInfo(true), target);
}

QueltCom::Status QueltCom::com_WaitAndGetInfo_Submit(Target target) {
    trace("com_WaitAndGetInfo_Submit:", QStringLiteral("Enter"));
    sleepSeconds(double(QueltAppContext::theIPWait_s()));
    return pageStatus(ifNeedDo_scn_Possession_Configfile_ex_WithIsNeedGetDeviceInfo(true), target);
}

QueltCom::Status QueltCom::com_Possession(Target target) {
    trace("com_Possession:", QStringLiteral("Enter"));
    return pageStatus(IF::scn_Possession(), target);
}

QueltCom::Status QueltCom::com_Possession_Cancel(Target target) {
    trace("com_Possession_Cancel:", QStringLiteral("Enter"));
    return pageStatus(IF::scn_Possession_Cancel(), target);
}

QueltCom::Status QueltCom::com_SimpleWait(Target target) {
    sleepSeconds(0.1);
    return QueltStatus::statusWithResultCode(0, nullptr, target);
}

void QueltCom::setPingHelperFactory(PingHelperFactory factory) {
    std::lock_guard<std::mutex> lock(g_pingMutex);
    g_pingFactory = std::move(factory);
}

QueltCom::Status QueltCom::com_Ping(Target target) {
    static const char* const title = "com_Ping:";
    trace(title, QStringLiteral("Enter"));
    QueltAppContext::setTheIsGetICMPresponse(false);
    const QString address = QueltAppContext::theIPaddress4ICMP();
    in_addr parsed{};
    if (::inet_pton(AF_INET, address.toLatin1().constData(), &parsed) != 1) {
        // Only an address of four numbers is pinged; a name is never looked up.
        trace(title, QStringLiteral("thePing == nil"));
        return QueltStatus::statusWithResultCode(0, nullptr, target);
    }
    PingHelperFactory factory;
    {
        std::lock_guard<std::mutex> lock(g_pingMutex);
        factory = g_pingFactory;
    }
    using qv::resident::scan::PingProc;
    const auto make = [&] {
        return factory ? std::make_unique<PingProc>(factory) : std::make_unique<PingProc>();
    };
    QString text;
    bool response = false;
    // The runner needs a run loop of its own while it waits: it runs on a thread that has one,
    // and this operation's thread waits for it.
    QThread* rounds = QThread::create([&] {
        auto ping = make();
        ping->runWithHostName(address, int(QueltAppContext::theIcmp1Count()),
                              double(float(QueltAppContext::theIcmp1Interval()) / 10.0f));
        if (!ping->theIsGetResponse()) {
            text += QStringLiteral("Ping more oneset ");
            ping = make();
            text += QStringLiteral("done\n");
            ping->runWithHostName(address, int(QueltAppContext::theIcmp2Count()),
                                  double(float(QueltAppContext::theIcmp2Interval()) / 10.0f));
        }
        response = ping->theIsGetResponse();
        text += ping->theTryTrace();
        text += QStringLiteral("GetResponse=%1, Type=%2, Code=%3")
                    .arg(response ? QStringLiteral("YES") : QStringLiteral("NO"))
                    .arg(ping->theICMP_Type())
                    .arg(ping->theICMP_Code());
    });
    rounds->start();
    rounds->wait();
    delete rounds;
    QueltAppContext::setTheIsGetICMPresponse(response);
    trace(title, text);
    return QueltStatus::statusWithResultCode(0, nullptr, target);
}
