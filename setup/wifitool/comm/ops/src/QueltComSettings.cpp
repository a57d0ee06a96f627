// The communication layer's remaining network settings and the scanner's maintenance: the IP
// address with the DNS servers, the proxy, the mobile connection, the Wi-Fi diagnosis and the
// restore of the Wi-Fi settings.
#include "wifitool/QueltCom.h"

#include "wifitool/QueltAppContext.h"
#include "wifitool/QueltComController.h"
#include "wifitool/QueltCustomBase.h"
#include "wifitool/QueltGlobal.h"
#include "wifitool/QueltLog.h"
#include "wifitool/QueltScannerIF.h"
#include "wifitool/QueltSub.h"
#include "wifitool/QueltWindowUty.h"

#include <qv/Clock.h>

using IF = QueltScannerIF;

namespace {

QueltGlobal& g() {
    return QueltGlobal::shared();
}

void trace(const char* title, const QString& text) {
    QueltLog::writeTraceLog(QString::fromLatin1(title), text);
}

// An input error: code 0 and the message, nothing sent.
QueltCom::Status inputError(const char* key, const char* help, const QueltCom::Target& target) {
    return QueltStatus::statusWithResultCode(
        0,
        QueltMessage::messageWithString(QString::fromLatin1(key), QStringLiteral(""),
                                        QString::fromLatin1(QueltCom::kOkButtonKey), QString(), QString(),
                                        QueltMessage::kCritical, true, QString::fromLatin1(help)),
        target);
}

std::shared_ptr<QueltCustomBase> orEmpty(std::shared_ptr<QueltCustomBase> c) {
    return c ? c : std::make_shared<QueltCustomBase>();
}

bool brackenOrHawthorn(const QString& device) {
    return QueltAppContext::isSupportBrackenSerials(device) || QueltAppContext::isSupportForHawthorn(device);
}

// A number typed by the user in a range: false for an empty text or one outside it.
bool numberIn(const QString& text, int64_t low, int64_t high, int32_t* value) {
    if (text.isEmpty()) return false;
    *value = QueltSub::intValue(text);
    return *value >= low && *value <= high;
}

constexpr int32_t kDefaultMobilePort = 53220;

} // namespace

int64_t QueltCom::readBack(bool withStartupMode) {
    if (!QueltAppContext::isSupportFuncVersion(3)) return IF::scn_Device_Info();
    int64_t code = IF::scn_Get_WifiMode();
    if (code != 0) return code;
    const auto mode = g().theUSBWifiMode.get();
    code = mode && mode->theWifiMode == 1 ? IF::scn_Ap_System_Info() : IF::scn_Device_Info();
    if (code == 0 && withStartupMode) code = IF::scn_Startup_WifiMode();
    return code;
}

QueltCom::Status QueltCom::com_IpAddr_Submit(Target target) {
    trace("com_IpAddr_Submit:", QStringLiteral("Enter"));
    const auto c = orEmpty(m_app->customOfPage(QueltPageId::IpAddr));
    const QString device = IF::scn_GetDeviceName();
    int64_t dnsMode = 0;
    QString primary, secondary;
    int64_t code = 0;
    if (c->theText1 == QLatin1String("0")) {
        switch (QueltWindowUty::checkIPv4SettingWithIpAddress(c->theText2, c->theText3, c->theText4)) {
        case 1:
            return inputError("00001-043", "WST_MSG_E0301", target);
        case 2:
            return inputError("00001-044", "WST_MSG_E0302", target);
        case 3:
            return inputError("00001-045", "WST_MSG_E0303", target);
        default:
            break;
        }
        const bool dnsByHand =
            (QueltAppContext::isSupportBrackenSerials(device) ||
             QueltAppContext::isSupportForHawthorn(QueltAppContext::get_UsbDeviceName4Wiz())) &&
            c->theText5 == QLatin1String("1");
        if (dnsByHand) {
            const int answer = QueltWindowUty::checkDNSSetting(c->theText6, c->theText7);
            if (answer == 1) return inputError("05454-094", "WST_MSG_E0413", target);
            dnsMode = 1;
            primary = QueltSub::removeZeroSuppress(c->theText6);
            if (!c->theText7.isEmpty())
                secondary =
                    answer == 2 ? QStringLiteral("0.0.0.0") : QueltSub::removeZeroSuppress(c->theText7);
        }
        code = IF::scn_IP_Setting(0, QueltSub::removeZeroSuppress(c->theText2),
                                  QueltSub::removeZeroSuppress(c->theText3),
                                  QueltSub::removeZeroSuppress(c->theText4));
    } else {
        code = IF::scn_IP_Setting(1, c->theText2, c->theText3, c->theText4);
        dnsMode = QueltAppContext::isSupportForTamarack(device) ? 2 : -1;
    }
    if (code == 0 && brackenOrHawthorn(IF::scn_GetDeviceName()))
        code = IF::scn_Set_DnsInfo(uint32_t(dnsMode), primary, secondary);
    if (code == 0) code = ifNeedDo_scn_Possession_Configfile_ex_WithIsNeedGetDeviceInfo(true);
    if (code == 0) {
        const auto info = g().theUSBScannerInfo.get();
        if (info && info->theDhcpMode == 1 && info->theIpAddr == QLatin1String("0.0.0.0")) {
            // The scanner has not yet been given an address: once more after the wait.
            qv::Clock::shared()->sleepMicros(uint64_t(std::max<int64_t>(0, QueltAppContext::theIPWait_s())) *
                                             1000000);
            code = ifNeedDo_scn_Possession_Configfile_ex_WithIsNeedGetDeviceInfo(true);
        }
    }
    return pageStatus(code, target);
}

QueltCom::Status QueltCom::com_Get_Proxy_Setting(Target target) {
    trace("com_Get_Proxy_Setting:", QStringLiteral("Enter"));
    int64_t code = ifNeedDo_scn_Possession_Configfile_ex_WithIsNeedGetDeviceInfo(false);
    if (code == 0) code = IF::scn_Get_ProxyInfo();
    return pageStatus(code, target);
}

QueltCom::Status QueltCom::com_Proxy_Submit(Target target) {
    trace("com_Proxy_Submit:", QStringLiteral("Enter"));
    const auto c = orEmpty(m_app->customOfPage(QueltPageId::Proxy));
    int64_t code = 0;
    if (c->theText1 != QLatin1String("1")) {
        code = IF::scn_Set_ProxyInfo(0, QString(), 8080, 0, QString(), QString());
    } else {
        QString host;
        switch (QueltWindowUty::checkProxySettingWithHostNameOrIpAddr(c->theText2)) {
        case 0:
            host = QueltSub::removeZeroSuppress(c->theText2);
            break;
        case 1:
            host = c->theText2;
            break;
        default:
            return inputError("05454-092", "WST_MSG_E0411", target);
        }
        int32_t port = 0;
        if (!numberIn(c->theText3, 1, 65535, &port)) return inputError("00001-072", "WST_MSG_E0316", target);
        uint32_t auth = 0;
        QString user, password;
        if (c->theText4 == QLatin1String("1")) {
            if (c->theText5.isEmpty()) return inputError("05454-093", "WST_MSG_E0412", target);
            auth = 1;
            user = c->theText5;
            password = c->theText6;
        }
        code = IF::scn_Set_ProxyInfo(1, host, uint32_t(port), auth, user, password);
    }
    if (code == 0) code = ifNeedDo_scn_Possession_Configfile_ex_WithIsNeedGetDeviceInfo(true);
    return pageStatus(code, target);
}

QueltCom::Status QueltCom::com_Mobile_Submit(Target target) {
    trace("com_Mobile_Submit:", QStringLiteral("Enter"));
    const auto c = orEmpty(QueltAppContext::theTempCustomBase());
    if (c->theText1.isEmpty()) return inputError("00001-046", "WST_MSG_E0304", target);
    const bool noPassword = brackenOrHawthorn(IF::scn_GetDeviceName());
    if (noPassword) {
        c->theText2 = QString();
    } else {
        if (c->theText2.isEmpty()) return inputError("00001-047", "WST_MSG_E0305", target);
        if (c->theText2 != c->theText3) return inputError("00001-022", "WST_MSG_E0306", target);
    }
    const int32_t show = c->theText4 == QLatin1String("0") ? 0 : 1;
    int64_t code = ifNeedDo_scn_Possession_Configfile_ex_WithIsNeedGetDeviceInfo(false);
    if (code != 0) return pageStatus(code, target);
    int32_t port = kDefaultMobilePort;
    if (QueltAppContext::isSupportFuncVersion(1)) {
        if (c->theText5 == QLatin1String(" ")) {
            const auto mobile = g().theUSBMobileInfo.get();
            if (mobile) port = int32_t(mobile->theReadyNotificationPort);
        } else if (!numberIn(c->theText5, kDefaultMobilePort, 65535, &port)) {
            return inputError("00001-072", "WST_MSG_E0316", target);
        }
    }
    code = IF::scn_Mobile_Setting(c->theText1, noPassword ? QString() : c->theText2, show, port);
    if (code == 0) code = readBack(false);
    return pageStatus(code, target);
}

QueltCom::Status QueltCom::com_Diag_Submit(Target target) {
    trace("com_Diag_Submit:", QStringLiteral("Enter"));
    int32_t diag = 0;
    int64_t code = IF::scn_Wifi_Diagnostic(&diag);
    if (diag >= 11 && diag <= 15) code = ifNeedDo_scn_Possession_Configfile_ex_WithIsNeedGetDeviceInfo(true);
    g().theDiagResultCode = diag;
    return QueltStatus::statusWithResultCode(diag, code != 0 ? resultMessage(code) : nullptr, target);
}

bool QueltCom::isQuvindraAuklet(const QString& serialNo) {
    if (serialNo.size() < 3) return false;
    const QString head = serialNo.left(3);
    return head >= QLatin1String("D2A") && head <= QLatin1String("ZZZ");
}

QString QueltCom::changeToAUKLETAfRestore(const QString& name) {
    static const QString robin = QStringLiteral("Quvindra Robin");
    static const QString auklet = QStringLiteral("Quvindra Auklet");
    if (!name.startsWith(robin)) return name;
    return auklet + name.mid(robin.size());
}

QueltCom::Status QueltCom::com_Restore_Submit(Target target) {
    static const char* const title = "com_Restore_Submit:";
    trace(title, QStringLiteral("Enter"));
    int64_t code = ifNeedDo_scn_Possession_Configfile_ex_WithIsNeedGetDeviceInfo(false);
    if (code == 0) code = IF::scn_Setting_Init();
    if (code == 0 && QueltAppContext::isSupportFuncVersion(1)) code = IF::scn_WifiConnectPC_Info();
    if (code == 0) code = readBack(true);
    if (code == 0) {
        const auto mode = g().theUSBWifiMode.get();
        QString serial;
        if (mode && mode->theWifiMode != 0) {
            if (const auto ap = g().theUSBApSystemInfo.get()) serial = ap->theSerialNo;
        } else if (const auto info = g().theUSBScannerInfo.get()) {
            serial = info->theSerialNo;
        }
        if (g().isREDDevice && QueltAppContext::isSupportFuncVersion(3))
            IF::scn_Set_AuthCode2PlistForRestore(serial);
        if (QueltAppContext::get_UsbDeviceName4Wiz() == QLatin1String("Quvindra Robin") &&
            isQuvindraAuklet(serial)) {
            // The restore gave the scanner the Robin's names: the Auklet's go back, or 110.
            const auto info = g().theUSBScannerInfo.get();
            const auto mobile = g().theUSBMobileInfo.get();
            const QString name = info ? changeToAUKLETAfRestore(info->theScannerName) : QString();
            int64_t r = name.isNull() || !mobile
                            ? -1
                            : IF::scn_Mobile_Setting(name, mobile->thePwdKey, int32_t(mobile->thePwdDsp),
                                                     int32_t(mobile->theReadyNotificationPort));
            if (r == 0) r = IF::scn_Ap_Setting_Info();
            const auto ap = r == 0 ? g().theUSBApSettingInfo.get() : nullptr;
            if (r == 0 && !ap) r = -1;
            if (r == 0)
                r = IF::scn_Ap_Wifi_Setting(changeToAUKLETAfRestore(ap->theSSID), int32_t(ap->theStealth),
                                            int32_t(ap->theChannel), ap->theAuth, ap->theCipher,
                                            ap->theSecKey, int32_t(ap->theSecKeyDsp));
            if (r == 0) r = ifNeedDo_scn_Possession_Configfile_ex_WithIsNeedGetDeviceInfo(true);
            if (r != 0) {
                trace(title, QStringLiteral("Auklet names not restored ret=%1").arg(r));
                code = 110;
            }
        }
    }
    if (QueltAppContext::theIsProtoType() && QueltAppContext::theProto_WifiPcMode() != 0)
        QueltAppContext::setTheProto_WifiPcMode(1);
    return pageStatus(code, target);
}
