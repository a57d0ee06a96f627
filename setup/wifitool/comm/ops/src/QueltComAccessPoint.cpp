// The communication layer's registration of this computer for direct connection, the scanner's
// certificates, its own access point and the WPS submissions.
#include "wifitool/QueltCom.h"

#include "wifitool/QueltAppContext.h"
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

QueltCom::Status message(int64_t code, const char* key, const char* help, uint64_t style,
                         const QueltCom::Target& target) {
    return QueltStatus::statusWithResultCode(
        code,
        QueltMessage::messageWithString(QString::fromLatin1(key), QStringLiteral(""),
                                        QString::fromLatin1(QueltCom::kOkButtonKey), QString(), QString(),
                                        style, true, QString::fromLatin1(help)),
        target);
}

// An input error: code 0 and the message, nothing sent.
QueltCom::Status inputError(const char* key, const char* help, const QueltCom::Target& target) {
    return message(0, key, help, QueltMessage::kCritical, target);
}

std::shared_ptr<QueltCustomBase> custom() {
    auto c = QueltAppContext::theTempCustomBase();
    return c ? c : std::make_shared<QueltCustomBase>();
}

// The serial number of the scanner in its current Wi-Fi mode.
QString currentSerialNo() {
    const auto mode = g().theUSBWifiMode.get();
    if (mode && mode->theWifiMode != 0) {
        const auto ap = g().theUSBApSystemInfo.get();
        return ap ? ap->theSerialNo : QString();
    }
    const auto info = g().theUSBScannerInfo.get();
    return info ? info->theSerialNo : QString();
}

int64_t listCount(int64_t total, qsizetype entries) {
    return std::min<int64_t>(total, entries);
}

const char* const kCertificateFileId = "CertificateFile";

} // namespace

QString QueltCom::com_GetDeviceName() {
    return IF::scn_GetDeviceName();
}

QString QueltCom::com_Get_UsbDeviceName() {
    return IF::scn_Get_UsbDeviceName();
}

QueltCom::Status QueltCom::com_ReplaceHostID(Target target) {
    static const char* const title = "com_ReplaceHostID:";
    trace(title, QStringLiteral("Enter"));
    if (QueltAppContext::theIsProtoType() && QueltAppContext::theProto_WifiPcMode() != 0) {
        QueltAppContext::setTheProto_WifiPcMode(2);
        qv::Clock::shared()->sleepMicros(1000000);
        return QueltStatus::statusWithResultCode(0, nullptr, target);
    }
    int64_t code = ifNeedDo_scn_Possession_Configfile_ex_WithIsNeedGetDeviceInfo(false);
    if (code != 0) return pageStatus(code, target);
    if (!QueltAppContext::isSupportFuncVersion(1))
        return QueltStatus::statusWithResultCode(0, nullptr, target);
    const QString hostId = QueltAppContext::thePCHostID(), additional = QueltAppContext::thePCHostID_Add();
    if (hostId.isNull() || additional.isNull()) {
        QueltLog::writeWarningLog(QStringLiteral("com_ReplaceHostID"),
                                  QStringLiteral("no PCHostID or no PCHostID_Add "));
        return pageStatus(255, target);
    }
    code = IF::scn_WifiConnectPC_Register(hostId + additional);
    if (code == 0) code = IF::scn_WifiConnectPC_Info();
    if (code == 0 && g().isREDDevice &&
        QueltAppContext::get_UsbDeviceName4Wiz() == QLatin1String("Quvindra Robin"))
        IF::scn_Set_AuthCode2PlistForRestore(currentSerialNo());
    return pageStatus(code, target);
}

QueltCom::Status QueltCom::com_GetHostID(Target target) {
    trace("com_GetHostID:", QStringLiteral("Enter"));
    int64_t code = ifNeedDo_scn_Possession_Configfile_ex_WithIsNeedGetDeviceInfo(false);
    if (code == 0 && QueltAppContext::isSupportFuncVersion(1) &&
        !QueltAppContext::isSupportForTamarack(QueltAppContext::get_UsbDeviceName4Wiz()))
        code = IF::scn_WifiConnectPC_Info();
    return pageStatus(code, target);
}

QueltCom::Status QueltCom::com_GetCertList(Target target) {
    trace("com_GetCertList:", QStringLiteral("Enter"));
    int64_t code = IF::scn_Certificate_List(0, true);
    if (code == 0) return QueltStatus::statusWithResultCode(0, nullptr, target);
    const auto shown = resultMessage(code);
    if (code == 1) code = ifNeedDo_scn_Possession_Configfile_ex_WithIsNeedGetDeviceInfo(false);
    return QueltStatus::statusWithResultCode(code, shown, target);
}

QueltCom::Status QueltCom::com_GetCertListAfterGetDevice_common(Target target, uint32_t kind, bool isBoth) {
    static const char* const title = "com_GetCertListAfterGetDevice_common:WithType:IsBoth:";
    trace(title, QStringLiteral("Enter"));
    trace(title, QStringLiteral("Type=%1, IsBoth=%2")
                     .arg(kind)
                     .arg(isBoth ? QStringLiteral("YES") : QStringLiteral("NO")));
    int64_t code = ifNeedDo_scn_Possession_Configfile_ex_WithIsNeedGetDeviceInfo(false);
    if (code == 0 && QueltAppContext::isSupportFuncVersion(2))
        code = IF::scn_Certificate_List(isBoth ? 0 : kind, isBoth);
    return pageStatus(code, target);
}

QueltCom::Status QueltCom::com_GetCertListAfterGetDevice(Target target) {
    return com_GetCertListAfterGetDevice_common(std::move(target), 0, true);
}

QueltCom::Status QueltCom::com_GetCertListAfterGetDevice_OnlyCLCertList(Target target) {
    return com_GetCertListAfterGetDevice_common(std::move(target), 0, false);
}

QueltCom::Status QueltCom::com_GetCertListAfterGetDevice_OnlyCACertList(Target target) {
    return com_GetCertListAfterGetDevice_common(std::move(target), 2, false);
}

QueltCom::Status QueltCom::com_GetProfileInfo(Target target) {
    trace("com_GetProfileInfo:", QStringLiteral("Enter"));
    return pageStatus(IF::scn_Profile_Info(), target);
}

QueltCom::Status QueltCom::com_GetCertAndProfileAfterGetDevice(Target target) {
    trace("com_GetCertAndProfileAfterGetDevice:", QStringLiteral("Enter"));
    Status st = com_GetCertListAfterGetDevice_common(target, 0, true);
    if (st->theResultCode() == 0 && QueltAppContext::isSupportFuncVersion(3) &&
        !QueltAppContext::isSupportForHawthorn(QueltAppContext::get_UsbDeviceName4Wiz()))
        return com_GetProfileInfo(target);
    return st;
}

QueltCom::Status QueltCom::com_GetCertDetail(Target target) {
    trace("com_GetCertDetail:", QStringLiteral("Enter"));
    if (!QueltAppContext::isSupportFuncVersion(2))
        return QueltStatus::statusWithResultCode(0, nullptr, target);
    return pageStatus(
        IF::scn_Certification_Info(uint32_t(QueltAppContext::theCertKind()), 0, GetCertFileName()), target);
}

QueltCom::Status QueltCom::com_CanRegistereCertFile(Target target) {
    trace("com_CanRegistereCertFile:", QStringLiteral("Enter"));
    bool refuse = false;
    switch (QueltAppContext::theCertKind()) {
    case 2: {
        const auto list = g().theUSBCACertList.get();
        refuse = list && listCount(list->theTotalCnt, list->theCACertList.size()) >= 10;
        break;
    }
    case 0: {
        const int64_t limit = QueltAppContext::isSupportFuncVersion(3) &&
                                      !QueltAppContext::isSupportForHawthorn(IF::scn_GetDeviceName())
                                  ? 4
                                  : 0;
        const auto list = g().theUSBCLCertList.get();
        refuse = list && listCount(list->theTotalCnt, list->theCLCertList.size()) > limit;
        break;
    }
    default:
        break;
    }
    if (refuse) return message(1, "00001-100", "WST_MSG_E0318", QueltMessage::kWarning, target);
    return QueltStatus::statusWithResultCode(0, nullptr, target);
}

QueltCom::Status QueltCom::com_RegisterCertFile(Target target) {
    trace("com_RegisterCertFile:", QStringLiteral("Enter"));
    const QString path = QueltAppContext::theCertFilePath();
    if (path.isEmpty()) return inputError("00001-090", "WST_MSG_E0312", target);
    if (!isAllowedFileType(path)) return inputError("00001-091", "WST_MSG_E0313", target);
    if (!isFileExsisting(path)) return inputError("00001-088", "WST_MSG_E0152", target);
    if (!isValidFilesize(path)) return inputError("00001-092", "WST_MSG_E0314", target);
    const int64_t certKind = QueltAppContext::theCertKind();
    const int32_t kind = certKind == 0 ? 4 : certKind == 2 ? 2 : 0;
    const bool both = certKind == 0;
    if (!QueltAppContext::isSupportFuncVersion(2))
        return QueltStatus::statusWithResultCode(0, nullptr, target);
    const QString fileId = QString::fromLatin1(kCertificateFileId);
    int64_t code = 0;
    if (QueltAppContext::isSupportForTamarack(QueltAppContext::get_UsbDeviceName4Wiz())) {
        code = IF::scn_CertificationFile_UploadAndRegisterForTamarack(path, fileId, kind,
                                                                      QueltAppContext::theCertPassword());
    } else {
        code = IF::scn_CertificationFile_Upload(path, fileId);
        if (code == 0)
            code = IF::scn_Certification_Register(kind, fileId, QueltAppContext::theCertPassword());
    }
    if (code == 0 || code == 1 || code == 33 || code == 34)
        IF::scn_Certificate_List(uint32_t(certKind), both);
    return pageStatus(code, target);
}

QueltCom::Status QueltCom::com_DeleteCertFile(Target target) {
    trace("com_DeleteCertFile:", QStringLiteral("Enter"));
    if (!QueltAppContext::isSupportFuncVersion(2))
        return QueltStatus::statusWithResultCode(0, nullptr, target);
    const int32_t kind = int32_t(QueltAppContext::theCertKind());
    int64_t code = IF::scn_Certificate_Delete(kind, GetCertFileName());
    if (code == 0) code = IF::scn_Certificate_List(uint32_t(kind), false);
    return pageStatus(code, target);
}

QueltCom::Status QueltCom::com_Get_SoftAP_Setting(Target target) {
    trace("com_Get_SoftAP_Setting:", QStringLiteral("Enter"));
    int64_t code = ifNeedDo_scn_Possession_Configfile_ex_WithIsNeedGetDeviceInfo(false);
    if (code == 0) code = IF::scn_Ap_Setting_Info();
    return pageStatus(code, target);
}

QueltCom::Status QueltCom::com_WLAN_Manual_SoftAP_Submit(Target target) {
    trace("com_WLAN_Manual_SoftAP_Submit:", QStringLiteral("Enter"));
    const auto c = custom();
    if (c->theText1.isEmpty()) return inputError("00001-048", "WST_MSG_E0307_DR", target);
    switch (check_SecKeyWithEncrypt(c->theText5, c->theText4)) {
    case 2:
        return inputError("00001-059", "WST_MSG_E0308_DR", target);
    case 1:
        return inputError("00001-042", "WST_MSG_E0300_DR", target);
    default:
        break;
    }
    // Over any connection: a change of the access point may take the link with it.
    if (QueltAppContext::theIsNetFirstCom()) return QueltStatus::statusWithResultCode(-2, nullptr, target);
    QueltAppContext::setTheIsNetFirstCom(true);
    const QString key = c->theText5 == QueltUSBEncTypeNone ? QString() : c->theText4;
    int64_t code = IF::scn_Ap_Wifi_Setting(c->theText1, int32_t(c->theNSInt1), int32_t(c->theNSInt3),
                                           c->theText3, c->theText5, key, int32_t(c->theNSInt2));
    if (code == 0) code = ifNeedDo_scn_Possession_Configfile_ex_WithIsNeedGetDeviceInfo(true);
    return pageStatus(code, target);
}

QueltCom::Status QueltCom::com_IpAddr_SoftAP_Submit(Target target) {
    trace("com_IpAddr_SoftAP_Submit:", QStringLiteral("Enter"));
    const auto c = custom();
    switch (
        QueltWindowUty::checkIPv4SettingWithIpAddress(c->theText1, c->theText2, QStringLiteral("0.0.0.0"))) {
    case 2:
        return inputError("00001-044", "WST_MSG_E0302_DR", target);
    case 1:
        return inputError("00001-043", "WST_MSG_E0301_DR", target);
    default:
        break;
    }
    if (QueltWindowUty::checkIPv4SettingWithIpAddressLowerRange(c->theText4, c->theText5, c->theText1,
                                                                c->theText2) != 0)
        return inputError("00001-104", "WST_MSG_E0320", target);
    if (QueltWindowUty::checkReaseLength(c->theText3) != 0)
        return inputError("00001-103", "WST_MSG_E0319", target);
    if (networkSettingAlreadySent()) return QueltStatus::statusWithResultCode(-2, nullptr, target);
    int64_t code = IF::scn_AP_IP_Setting(
        QueltSub::removeZeroSuppress(c->theText1), QueltSub::removeZeroSuppress(c->theText2),
        int32_t(c->theNSInt1), QueltSub::intValue(c->theText3), QueltSub::removeZeroSuppress(c->theText4),
        QueltSub::removeZeroSuppress(c->theText5));
    if (code == 0) code = ifNeedDo_scn_Possession_Configfile_ex_WithIsNeedGetDeviceInfo(true);
    return pageStatus(code, target);
}

QueltCom::Status QueltCom::com_WLAN_WPSPush_Submit(Target target) {
    trace("com_WLAN_WPSPush_Submit:", QStringLiteral("Enter"));
    if (networkSettingAlreadySent()) return QueltStatus::statusWithResultCode(-2, nullptr, target);
    return com_WLAN_WPSPush(std::move(target), 0);
}

QueltCom::Status QueltCom::com_WLAN_WPSPin_Submit(Target target) {
    trace("com_WLAN_WPSPin_Submit:", QStringLiteral("Enter"));
    if (networkSettingAlreadySent()) return QueltStatus::statusWithResultCode(-2, nullptr, target);
    return com_WLAN_WPSPin(std::move(target), 0);
}

QueltCom::Status QueltCom::com_WLAN_AP_WPSPush_Submit(Target target) {
    trace("com_WLAN_AP_WPSPush_Submit:", QStringLiteral("Enter"));
    if (isSoftAPWPSImposible()) return inputError("00001-114", "WST_MSG_E0323", target);
    if (networkSettingAlreadySent()) return QueltStatus::statusWithResultCode(-2, nullptr, target);
    return com_WLAN_WPSPush(std::move(target), 1);
}

QueltCom::Status QueltCom::com_WLAN_AP_WPSPin_Submit(Target target) {
    trace("com_WLAN_AP_WPSPin_Submit:", QStringLiteral("Enter"));
    const auto c = custom();
    const QString pin = c->theText1.isEmpty() ? QString() : QueltWindowUty::checkPinCode(c->theText1);
    if (pin.isNull()) return inputError("00001-105", "WST_MSG_E0321", target);
    c->theText2 = pin;
    if (isSoftAPWPSImposible()) return inputError("00001-114", "WST_MSG_E0323", target);
    if (networkSettingAlreadySent()) return QueltStatus::statusWithResultCode(-2, nullptr, target);
    return com_WLAN_WPSPin(std::move(target), 1);
}
