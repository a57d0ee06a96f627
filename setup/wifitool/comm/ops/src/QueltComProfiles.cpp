// The communication layer's stored Wi-Fi profiles, Wi-Fi modes, roaming and frequency band, the
// encryption mode, the computer's language and the authentication codes of RED-mode scanners.
#include "wifitool/QueltCom.h"

#include "wifitool/QueltAppContext.h"
#include "wifitool/QueltComController.h"
#include "wifitool/QueltCustomBase.h"
#include "wifitool/QueltGlobal.h"
#include "wifitool/QueltLog.h"
#include "wifitool/QueltNetDriver.h"
#include "wifitool/QueltScannerIF.h"
#include "wifitool/QueltTarget.h"
#include "wifitool/QueltUSBDriver.h"
#include "wifitool/QueltWindowUty.h"

#include <DeviceAuthCodes.h>
#include <qv/Clock.h>

#include <QLocale>

#include <cstring>

using IF = QueltScannerIF;
namespace authcodes = qv::config::QVCommonFunc;

namespace {

QueltGlobal& g() {
    return QueltGlobal::shared();
}

void trace(const char* title, const QString& text) {
    QueltLog::writeTraceLog(QString::fromLatin1(title), text);
}

double now() {
    return qv::Clock::shared()->now();
}

void sleepSeconds(double s) {
    qv::Clock::shared()->sleepMicros(uint64_t(s * 1e6));
}

std::shared_ptr<QueltCustomBase> orEmpty(std::shared_ptr<QueltCustomBase> c) {
    return c ? c : std::make_shared<QueltCustomBase>();
}

int64_t wifiMode() {
    const auto mode = g().theUSBWifiMode.get();
    return mode ? mode->theWifiMode : 0;
}

// The extra information reads after an apply, by the scanner's profile count.
int64_t extraReadsAfterApply() {
    static const int64_t table[] = {0, 0, 3, 8, 13, 18};
    const auto list = g().theUSBProfileList.get();
    if (!list || list->theTotalCnt < 0 || list->theTotalCnt > 5) return 0;
    return table[list->theTotalCnt];
}

QueltCom::Status plain(int64_t code, const QueltCom::Target& target) {
    return QueltStatus::statusWithResultCode(code, nullptr, target);
}

} // namespace

QueltCom::Status QueltCom::com_InitProfileInfo(Target target) {
    trace("com_InitProfileInfo:", QStringLiteral("Enter"));
    int64_t code = ifNeedDo_scn_Possession_Configfile_ex_WithIsNeedGetDeviceInfo(false);
    if (code == 0) code = IF::scn_Get_WifiMode();
    if (code == 0) code = wifiMode() == 1 ? IF::scn_Ap_System_Info() : IF::scn_Device_Info();
    if (code == 0) code = IF::scn_Profile_Info();
    if (code != 0) return pageStatus(code, target);
    int64_t connected = -1;
    const auto info = g().theUSBScannerInfo.get();
    if (wifiMode() == 0 && info && info->theAPStatus != 0) connected = info->theProfileNo;
    const auto list = g().theUSBProfileList.get();
    g().theProfileInfoList.set(QueltProfileInfoList::QueltProfileInfoListWithUSBProfileList(
        list ? *list : QueltUSBProfileList(), connected));
    return plain(0, target);
}

QueltCom::Status QueltCom::com_Profile_Setting(Target target) {
    trace("com_Profile_Setting:", QStringLiteral("Enter"));
    const auto list = m_app->theTempUSBProfList4Com();
    if (!list) {
        // Nothing prepared: nothing to write.
        trace("com_Profile_Setting:", QStringLiteral("no profile list"));
        return plain(0, target);
    }
    return pageStatus(IF::scn_Profile_Setting_withList(*list), target);
}

QueltCom::Status QueltCom::com_Profile_Setting_Change(Target target) {
    trace("com_Profile_Setting_Change:", QStringLiteral("Enter"));
    const auto info = g().theUSBScannerInfo.get();
    const QString ssid = info ? info->theSSID : QString();
    auto stored = g().theUSBProfileList.get();
    if (!stored || stored->theProfileList.isEmpty() || ssid.isEmpty() ||
        stored->theProfileList.first().theSSID == ssid)
        return plain(0, target);
    const int64_t code = IF::scn_Profile_Info();
    if (code != 0) return pageStatus(code, target);
    stored = g().theUSBProfileList.get();
    QueltUSBProfileList sent;
    if (stored) {
        sent.theProfileList = stored->theProfileList;
        sent.theTotalCnt = stored->theTotalCnt;
    }
    for (qsizetype i = 0; i < sent.theProfileList.size(); ++i) {
        if (sent.theProfileList[i].theSSID == ssid) {
            sent.theProfileList.move(i, 0);
            break;
        }
    }
    return pageStatus(IF::scn_Profile_Setting_withList(sent), target);
}

QueltCom::Status QueltCom::com_Profile_Reflect_Base(Target target) {
    trace("com_Profile_Reflect_Base:", QStringLiteral("Enter"));
    return pageStatus(IF::scn_Profile_Reflect(), target);
}

QueltCom::Status QueltCom::com_Profile_OnlyReflect(Target target) {
    trace("com_Profile_OnlyReflect:", QStringLiteral("Enter"));
    Status st = com_Profile_Reflect_Base(target);
    if (st->theResultCode() == 4097 || st->theResultCode() == 9) return plain(st->theResultCode(), target);
    return st;
}

QueltCom::Status QueltCom::com_Profile_Reflect(Target target) {
    trace("com_Profile_Reflect:", QStringLiteral("Enter"));
    if (!QueltAppContext::isSupportForHawthorn(QueltAppContext::get_UsbDeviceName4Wiz())) {
        Status st = com_Profile_Reflect_Base(target);
        if (st->theResultCode() == 4097) return plain(4097, target);
        if (st->theResultCode() != 0 && st->theResultCode() != 9) return st;
    }
    return com_Profile_Polling_AfterReflect(target);
}

QueltCom::Status QueltCom::com_Profile_Polling_AfterReflect(Target target) {
    static const char* const title = "com_Profile_Polling_AfterReflect:";
    trace(title, QStringLiteral("Enter"));
    const int64_t reads = extraReadsAfterApply();
    Status st = com_GetInfo_Submit(target);
    if (st->theResultCode() != 0) return st;
    for (int64_t i = 0;; ++i) {
        if (g().theConnectCancelFlag) {
            trace(title, QStringLiteral("Cancel-1"));
            return st;
        }
        const auto info = g().theUSBScannerInfo.get();
        if (info && info->theAPStatus != 0) {
            trace(title, QStringLiteral("Connect!"));
            return st;
        }
        if (i == reads) {
            trace(title, QStringLiteral("Retry out"));
            return st;
        }
        for (int k = 0; k < 4; ++k) {
            sleepSeconds(0.5);
            if (g().theConnectCancelFlag) {
                trace(title, QStringLiteral("Cancel-2"));
                return st;
            }
        }
        st = com_GetInfo_Submit(target);
        if (st->theResultCode() != 0) return st;
    }
}

QueltCom::Status QueltCom::com_Profile_ForceExit(Target target) {
    trace("com_Profile_ForceExit:", QStringLiteral("Enter"));
    if (QueltAppContext::isSupportFuncVersion(3) && m_app->profileListIsChanged()) {
        const auto list = g().theProfileInfoList.get();
        if (list && list->the_IsPriorityChange()) com_Profile_Setting(target);
        com_Profile_Reflect_Base(target);
    }
    return plain(0, target);
}

QueltCom::Status QueltCom::com_Profile_Check(Target target) {
    static const char* const title = "com_Profile_Check:";
    trace(title, QStringLiteral("Enter"));
    int32_t diag = 0;
    int64_t code =
        IF::scn_Profile_Check(&diag, int32_t(orEmpty(QueltAppContext::theTempCustomBase())->theNSInt1));
    if (diag >= 11 && diag <= 15) {
        code = ifNeedDo_scn_Possession_Configfile_ex_WithIsNeedGetDeviceInfo(true);
        const auto info = g().theUSBScannerInfo.get();
        if (code == 0 && diag <= 13 && info && info->theAPStatus != 0 && info->theDhcpMode == 1 &&
            info->theIpAddr == QLatin1String("0.0.0.0")) {
            trace(title, QStringLiteral("Wait And ReCheck IP-Lease"));
            sleepSeconds(double(std::max<int64_t>(0, QueltAppContext::theIPWait_s())));
            code = ifNeedDo_scn_Possession_Configfile_ex_WithIsNeedGetDeviceInfo(true);
        }
    }
    g().theDiagResultCode = diag;
    return pageStatus(code, target);
}

QueltCom::Status QueltCom::com_IpAddr_Check(Target target) {
    trace("com_IpAddr_Check:", QStringLiteral("Enter"));
    const auto c = orEmpty(QueltAppContext::theTempCustomBase());
    if (c->theText1 != QLatin1String("0")) return plain(0, target);
    const char* key = nullptr;
    const char* help = nullptr;
    switch (QueltWindowUty::checkIPv4SettingWithIpAddress(c->theText2, c->theText3, c->theText4)) {
    case 1:
        key = "00001-043", help = "WST_MSG_E0301";
        break;
    case 2:
        key = "00001-044", help = "WST_MSG_E0302";
        break;
    case 3:
        key = "00001-045", help = "WST_MSG_E0303";
        break;
    default:
        return plain(0, target);
    }
    return QueltStatus::statusWithResultCode(
        0,
        QueltMessage::messageWithString(QString::fromLatin1(key), QStringLiteral(""),
                                        QString::fromLatin1(kOkButtonKey), QString(), QString(),
                                        QueltMessage::kCritical, true, QString::fromLatin1(help)),
        target);
}

QueltCom::Status QueltCom::com_Get_WifiMode(Target target) {
    trace("com_Get_WifiMode:", QStringLiteral("Enter"));
    int64_t code = ifNeedDo_scn_Possession_Configfile_ex_WithIsNeedGetDeviceInfo(false);
    if (code == 0) code = IF::scn_Get_WifiMode();
    return pageStatus(code, target);
}

QueltCom::Status QueltCom::com_Get_DRC_Info(Target target) {
    trace("com_Get_DRC_Info:", QStringLiteral("Enter"));
    int64_t code = ifNeedDo_scn_Possession_Configfile_ex_WithIsNeedGetDeviceInfo(false);
    if (code == 0) code = IF::scn_Ap_System_Info();
    return pageStatus(code, target);
}

QueltCom::Status QueltCom::com_Startup_WifiMode(Target target) {
    trace("com_Startup_WifiMode:", QStringLiteral("Enter"));
    int64_t code = ifNeedDo_scn_Possession_Configfile_ex_WithIsNeedGetDeviceInfo(false);
    if (code == 0) code = IF::scn_Startup_WifiMode();
    return pageStatus(code, target);
}

QueltCom::Status QueltCom::com_Startup_WifiMode_Setting(Target target) {
    trace("com_Startup_WifiMode_Setting:", QStringLiteral("Enter"));
    int64_t code =
        IF::scn_Startup_WifiMode_Setting(int32_t(orEmpty(QueltAppContext::theTempCustomBase())->theNSInt1));
    if (code == 0) {
        QueltAppContext::setTheIsConfigFixMode(true);
        code = ifNeedDo_scn_Possession_Configfile_ex_WithIsNeedGetDeviceInfo(true);
    }
    return pageStatus(code, target);
}

QueltCom::Status QueltCom::com_Check_ifNeedDo_scn_Possession(Target target) {
    trace("com_Check_ifNeedDo_scn_Possession:", QStringLiteral("Enter"));
    return pageStatus(ifNeedDo_scn_Possession_Configfile_ex_WithIsNeedGetDeviceInfo(false), target);
}

QueltCom::Status QueltCom::com_Another_GetInfo_Submit(Target target) {
    trace("com_Another_GetInfo_Submit:", QStringLiteral("Enter"));
    int64_t code = ifNeedDo_scn_Possession_Configfile_ex_WithIsNeedGetDeviceInfo(false);
    // The information of the mode the scanner is about to be in.
    if (code == 0) code = wifiMode() == 0 ? IF::scn_Ap_System_Info() : IF::scn_Device_Info();
    if (code == 0) code = IF::scn_Get_WifiMode();
    return pageStatus(code, target);
}

QueltCom::Status QueltCom::com_Change_WifiMode_Submit(Target target) {
    trace("com_Change_WifiMode_Submit:", QStringLiteral("Enter"));
    int64_t code = IF::scn_Change_WifiMode(int32_t(orEmpty(QueltAppContext::theTempCustomBase())->theNSInt1));
    if (code == 0) code = ifNeedDo_scn_Possession_Configfile_ex_WithIsNeedGetDeviceInfo(true);
    return pageStatus(code, target);
}

QueltCom::Status QueltCom::com_Check_FuncVersion_Submit(Target target) {
    trace("com_Check_FuncVersion_Submit:", QStringLiteral("Enter"));
    int64_t code = ifNeedDo_scn_Possession_Configfile_ex_WithIsNeedGetDeviceInfo(false);
    if (code == 0) {
        const int64_t check = target ? target->theVersionCheckNo() : QueltTarget::kNoVersionCheck;
        if (QueltFuncVersion::isUnSupportFuncVersion(int(check), QueltAppContext::get_UsbDeviceName4Wiz()))
            code = 1;
    }
    return pageStatus(code, target);
}

QueltCom::Status QueltCom::com_Possession_Configfile_ex(Target target) {
    trace("com_Possession_Configfile_ex:", QStringLiteral("Enter"));
    int64_t code = 0;
    if (QueltAppContext::isSupportBrackenSerials(QueltUSBDriver::sharedInstance().theDeviceName())) {
        const double start = now();
        for (;;) {
            code = m_app->didCheckDeviceInfo(true);
            if (code == 0) {
                code = IF::scn_Possession_Configfile_ex();
                if (code == 0) break;
            } else if (code != 8448) {
                break;
            }
            if (now() - start > 6.0) break;
            sleepSeconds(1);
        }
    } else {
        code = IF::scn_Possession_Configfile_ex();
    }
    if (code == 0) QueltAppContext::setTheIsNeedGetDeviceInfo(false);
    return pageStatus(code, target);
}

int64_t QueltCom::com_Init_Possession(const QString& ip, const QString& password, const QString& hostId,
                                      double interval, int32_t count) {
    trace("com_Init_Possession:withPasswd:withHostId:withInterval:withCount:", QStringLiteral("Enter"));
    return IF::scn_Init_Possession(ip, password, hostId, interval, count);
}

int64_t QueltCom::com_StartSearchScanner(int32_t sendMode, const QString& ip, double interval, int32_t count,
                                         bool clearDeviceList) {
    trace("com_StartSearchScanner:withIp:withInterval:withCount:withClearDeviceList:",
          QStringLiteral("Enter"));
    return IF::scn_StartSearchScanner(sendMode, ip, interval, count, clearDeviceList);
}

int64_t QueltCom::com_GetSearchScanner(QVariantList* found) {
    trace("com_GetSearchScanner:", QStringLiteral("Enter"));
    return IF::scn_GetSearchScanner(found);
}

int64_t QueltCom::com_CancelSearchScanner() {
    trace("com_CancelSearchScanner", QStringLiteral("Enter"));
    return IF::scn_CancelSearchScanner();
}

QString QueltCom::languageCodeFor(const QString& l) {
    static const std::pair<const char*, const char*> prefixes[] = {
        {"en", "en"},           {"ja", "ja"},           {"fr", "fr"}, {"de", "de"}, {"gsw", "de"},
        {"es", "es"},           {"it", "it"},           {"pt", "pt"}, {"ru", "ru"}, {"ko", "ko"},
        {"zh-Hans", "zh-Hans"}, {"zh-Hant", "zh-Hant"}, {"nl", "nl"}, {"pl", "pl"},
    };
    for (const auto& [prefix, code] : prefixes)
        if (l.startsWith(QLatin1String(prefix))) return QString::fromLatin1(code);
    return l;
}

QString QueltCom::com_Get_CurrentOSLanguage() {
    const QStringList languages = QLocale::system().uiLanguages();
    return languageCodeFor(languages.isEmpty() ? QString() : languages.first());
}

QueltCom::Status QueltCom::com_Get_Roaming_And_ConFrequency_Setting(Target target) {
    trace("com_Get_Roaming_And_ConFrequency_Setting:", QStringLiteral("Enter"));
    int64_t code = ifNeedDo_scn_Possession_Configfile_ex_WithIsNeedGetDeviceInfo(false);
    if (code == 0) code = IF::scn_Edit_RoamingInfo(1, 0);
    uint32_t area = 0;
    if (code == 0) code = IF::scn_Get_DeviceAreaInfo(&area);
    if (code == 0 && area == 1) code = IF::scn_Edit_ConnectFrequencyInfo(1, 0);
    return pageStatus(code, target);
}

QueltCom::Status QueltCom::com_Roaming_And_ConFrequency_Submit(Target target) {
    trace("com_Roaming_And_ConFrequency_Submit:", QStringLiteral("Enter"));
    const auto c = orEmpty(m_app->customOfPage(QueltPageId::Roaming));
    int64_t code = IF::scn_Edit_RoamingInfo(2, uint32_t(c->theNSInt1));
    if (code == 0 && !g().theConnectFreqHiddenFlag)
        code = IF::scn_Edit_ConnectFrequencyInfo(2, uint32_t(c->theNSInt2));
    if (code == 0) code = ifNeedDo_scn_Possession_Configfile_ex_WithIsNeedGetDeviceInfo(true);
    return pageStatus(code, target);
}

QueltCom::Status QueltCom::com_ConFrequencyAutoSetting(Target target) {
    if (g().theConnectFreqHiddenFlag) return plain(0, target);
    return pageStatus(IF::scn_Edit_ConnectFrequencyInfo(2, 0), target);
}

QueltCom::Status QueltCom::com_Startup_EncryptMode(Target target) {
    trace("com_Startup_EncryptMode:", QStringLiteral("Enter"));
    int64_t code = ifNeedDo_scn_Possession_Configfile_ex_WithIsNeedGetDeviceInfo(false);
    if (code == 0) code = IF::scn_Startup_EncryptMode();
    return pageStatus(code, target);
}

QueltCom::Status QueltCom::com_Change_EncryptMode_Submit(Target target) {
    trace("com_Change_EncryptMode_Submit:", QStringLiteral("Enter"));
    const int64_t code =
        IF::scn_Change_EncryptMode(int32_t(orEmpty(QueltAppContext::theTempCustomBase())->theNSInt1));
    if (code != 0) return pageStatus(code, target);
    // The scanner restarts its link in the new mode.
    sleepSeconds(4);
    return plain(0, target);
}

int64_t QueltCom::com_Try_Check_Auth_Code() {
    trace("com_Try_Check_Auth_Code", QStringLiteral("Enter"));
    if (!g().isREDDevice) return 0;
    const auto serial = g().theScannerSerialNoForSearch.get();
    if (!serial || serial->isNull()) return 2;
    const QString code = authcodes::getDeviceAuthCodeBySerialNo(*serial);
    if (code.isEmpty()) return 1;
    return IF::scn_Check_Auth_Code(code) == 0 ? 0 : 1;
}

int64_t QueltCom::com_Check_Auth_Code_ROBIN() {
    trace("com_Check_Auth_Code_ROBIN", QStringLiteral("Enter"));
    const auto serial = g().theScannerSerialNoForSearch.get();
    if (!serial || serial->isNull()) return 999;
    const QString code = authcodes::getDeviceAuthCodeBySerialNo(*serial);
    if (code.isEmpty()) return 999;
    const int64_t r = IF::scn_Check_Auth_Code(code);
    if (r == 0) return 0;
    // The scanner no longer takes the stored code: it is forgotten.
    authcodes::deleteDeviceAuthCodeBySerialNo(*serial);
    return r;
}

int64_t QueltCom::com_Get_Auth_Code_Cancel() {
    trace("com_Get_Auth_Code_Cancel", QStringLiteral("Enter"));
    return IF::scn_Get_Auth_Code_Cancel();
}

int64_t QueltCom::com_Get_Auth_Code() {
    static const char* const title = "com_Get_Auth_Code";
    trace(title, QStringLiteral("Enter"));
    const auto error = [](const QString& text) {
        QueltLog::writeErrorLog(QStringLiteral("com_Get_Auth_Code"), text);
    };
    int64_t r = IF::scn_Get_Auth_Code_Request();
    error(QStringLiteral("scn_Get_Auth_Code_Request=%1").arg(r));
    if (g().stopInitPossessionStatus()) return r;
    if (r == 0) {
        const double t0 = now();
        if (g().stopInitPossessionStatus()) return 0;
        for (;;) {
            if (now() - t0 > 60.0) {
                trace(title, QStringLiteral("scn_Get_Auth_Code TIME_OUT."));
                com_Get_Auth_Code_Cancel();
                return 9;
            }
            r = IF::scn_Get_Auth_Code();
            error(QStringLiteral("scn_Get_Auth_Code=%1").arg(r));
            if (r == 22) {
                sleepSeconds(0.1);
                if (g().stopInitPossessionStatus()) return 22;
                continue;
            }
            if (r == 1) {
                trace(title, QStringLiteral("scn_Get_Auth_Code TIME_OUT_COMMAND_ERROR."));
                com_Get_Auth_Code_Cancel();
                return 9;
            }
            break;
        }
    }
    if (r == 9) {
        com_Get_Auth_Code_Cancel();
        return 9;
    }
    if (r != 0) return r;
    const auto info = g().theUSBAuthInfo.get();
    const QString code = info ? info->theAuthCode : QString();
    if (code.isEmpty()) return -1;
    error(QStringLiteral("auth_Code=%1").arg(QueltLog::mask(code)));
    const int64_t k = IF::scn_Check_Auth_Code(code);
    error(QStringLiteral("scn_Check_Auth_Code=%1").arg(k));
    return k;
}

int64_t QueltCom::createDeviceAfterGetAuthCode() {
    trace("createDeviceAfterGetAuthCode", QStringLiteral("Enter"));
    QueltNetDriver* driver = g().theNetDriver;
    const auto info = g().theNetRedConnectScannerInfo.get();
    int64_t code = -1;
    if (driver && info)
        code = driver->createDevice(info->value(QStringLiteral("ScannerInfo")).toMap(),
                                    info->value(QStringLiteral("Password")).toString(),
                                    info->value(QStringLiteral("HostId")).toString());
    QueltLog::writeInformationLog(QStringLiteral("createDeviceAfterGetAuthCode"),
                                  QStringLiteral("CreateDevice=%1").arg(code));
    return code;
}

bool QueltCom::checkIsRedFullFirmVersion(const QString& minimum) {
    static const char* const title = "checkIsRedFullFirmVersion:";
    trace(title, QStringLiteral("Enter"));
    SRAVEN_hardWare_info hw;
    std::memset(&hw, 0, sizeof hw);
    QueltNetDriver* driver = g().theNetDriver;
    const uint32_t r = driver ? driver->getHardwareInfo(&hw) : 1;
    trace(title, QStringLiteral("GetHardwareInfo=%1").arg(r));
    bool full = true;
    if (r == 0) {
        const QByteArray rev(hw.revision, qsizetype(strnlen(hw.revision, sizeof hw.revision - 1)));
        trace(title, QStringLiteral("firmWareVison=%1").arg(QString::fromLatin1(rev)));
        full = rev >= minimum.toLatin1();
    }
    trace(title, QStringLiteral("isRedFullFirmVersion=%1").arg(full ? 1 : 0));
    return full;
}
