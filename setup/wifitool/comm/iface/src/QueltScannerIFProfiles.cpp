#include "wifitool/QueltScannerIF.h"

#include "ScannerIFPattern.h"

#include "wifitool/QueltUSBLists.h"

using namespace scnif;

namespace {

// The code with which the network layer reports a broken link: a WPS start through a link that
// the scanner drops once it has accepted it.
constexpr int64_t kLinkBroken = 0x10002;

int64_t rc(const QueltUSBStatus& status) {
    return status.theResultCode;
}

int64_t wifiMode() {
    const auto mode = g().theUSBWifiMode.get();
    return mode ? mode->theWifiMode : 0;
}

QString modeLine(int32_t mode, int64_t r) {
    return QStringLiteral("mode=%1 ret=%2").arg(mode).arg(r);
}

// Over the network whatever the connection: the error line before "CALL NET FUNCTION".
int64_t networkPossession(const char* title, const std::function<int64_t()>& run, const QString& traceStart) {
    const int64_t r = run();
    if (r == 0) QueltAppContext::setTheIsNetConnect(true);
    if (r != 0) error(title, ret(r));
    error(title, QStringLiteral("CALL NET FUNCTION"));
    trace(title, traceStart + QString::asprintf("ret=0x%llx", static_cast<unsigned long long>(r)));
    return r;
}

int64_t searchResults(const char* title, const QueltUSBStatus& status, const QVariantList* found) {
    const int64_t r = status.theResultCode;
    if (r != 0) error(title, retHex(r));
    const QVariantList list = found ? *found : QVariantList();
    trace(title, QStringLiteral("SC_Num=%1").arg(list.size()));
    for (const QVariant& entry : list) {
        const QVariantMap e = entry.toMap();
        trace(title,
              QStringLiteral("DeviceStatus=%1 ConnectStatus=%2 ProductID=%3 MacAddress=%4 Name=%5 IP=%6")
                  .arg(e.value(QStringLiteral("DeviceStatus")).toLongLong())
                  .arg(e.value(QStringLiteral("ConnectStatus1")).toLongLong())
                  .arg(e.value(QStringLiteral("ProductID")).toString(),
                       e.value(QStringLiteral("MacAddress")).toString(),
                       e.value(QStringLiteral("Name")).toString(), e.value(QStringLiteral("Ip")).toString()));
    }
    return r;
}

} // namespace

int64_t QueltScannerIF::scn_Ap_Setting_Info() {
    Row row;
    row.usb = [] { return rc(QueltUSB::Usb_Ap_Setting_Info(usbTimeout())); };
    row.net = [] { return rc(QueltNet::Net_Ap_Setting_Info(netTimeout())); };
    return perform("scn_Ap_Setting_Info", row);
}

int64_t QueltScannerIF::scn_Ap_Wifi_Setting(const QString& ssid, int32_t stealth, int32_t channel,
                                            const QString& secType, const QString& encType,
                                            const QString& secKey, int32_t secKeyDsp) {
    Row row;
    row.usb = [&] {
        return rc(QueltUSB::Usb_Ap_Wifi_Setting(usbTimeout(), ssid, stealth, channel, secType, encType,
                                                secKey, secKeyDsp));
    };
    row.net = [&] {
        return rc(QueltNet::Net_Ap_Wifi_Setting(netDisconnectTimeout(), ssid, stealth, channel, secType,
                                                encType, secKey, secKeyDsp));
    };
    row.traceLine = [&](int64_t r) {
        return QStringLiteral(
                   "Ssid=%1 SeqType=%2 EncType=%3 SecKey=%4 Stealth=%5 Channel=%6 aSecKeyDsp=%7 ret=%8")
            .arg(ssid, secType, encType, QueltLog::mask(secKey))
            .arg(stealth)
            .arg(channel)
            .arg(secKeyDsp)
            .arg(r);
    };
    return perform(
        "scn_Ap_Wifi_Setting:withStealth:withChannel:withSecType:withEncType:withSecKey:withSecKeyDsp:", row);
}

int64_t QueltScannerIF::scn_Ap_Wifi_Setting_PLOVER(const QString& ssid, const QString& secType,
                                                   const QString& encType, const QString& secKey) {
    static const char* const title = "scn_Ap_Wifi_Setting_PLOVER:withSecType:withEncType:withSecKey:";
    error(title, QStringLiteral("CALL NET FUNCTION"));
    const int64_t r =
        rc(QueltNet::Net_Ap_Wifi_Setting_PLOVER(netDisconnectTimeout(), ssid, secType, encType, secKey));
    if (r != 0) error(title, ret(r));
    trace(title, QStringLiteral("Ssid=%1 SeqType=%2 EncType=%3 SecKey=%4 ret=%5")
                     .arg(ssid, secType, encType, QueltLog::mask(secKey))
                     .arg(r));
    return r;
}

int64_t QueltScannerIF::scn_AP_IP_Setting(const QString& ip, const QString& mask, int32_t dhcpServer,
                                          int32_t leaseTerm, const QString& leaseFrom,
                                          const QString& leaseTo) {
    Row row;
    row.usb = [&] {
        return rc(
            QueltUSB::Usb_Ap_Ip_Setting(usbTimeout(), ip, mask, dhcpServer, leaseTerm, leaseFrom, leaseTo));
    };
    row.net = [&] {
        return rc(QueltNet::Net_Ap_Ip_Setting(netDisconnectTimeout(), ip, mask, dhcpServer, leaseTerm,
                                              leaseFrom, leaseTo));
    };
    row.traceLine = [&](int64_t r) {
        return QStringLiteral(
                   " IpAddr=%1 NetMask=%2 DhcpSvr=%3 LeaseIPTerm=%4 LeaseIPFrom=%5 LeaseIPTo=%6 ret=%7")
            .arg(ip, mask)
            .arg(dhcpServer)
            .arg(leaseTerm)
            .arg(leaseFrom, leaseTo)
            .arg(r);
    };
    return perform("scn_AP_IP_Setting:withNetMask:withDhcvsvr:withLeaseIPTerm:withLeaseIPFrom:withLeaseIPTo:",
                   row);
}

int64_t QueltScannerIF::scn_Change_Ap_WpsStatus(int32_t wpsStatus) {
    Row row;
    row.usb = [&] { return rc(QueltUSB::Usb_Change_Ap_WpsStatus(usbTimeout(), wpsStatus)); };
    row.traceLine = [&](int64_t r) { return QStringLiteral(" aWpsStatus=%1 ret=%2").arg(wpsStatus).arg(r); };
    return perform("scn_Change_Ap_WpsStatus:", row);
}

int64_t QueltScannerIF::scn_Ap_Wps_Send(int32_t mode, const QString& pin) {
    Row row;
    row.usb = [&] { return rc(QueltUSB::Usb_Ap_Wps_Send(mode, pin)); };
    row.net = [&] {
        const bool direct = wifiMode() == 1;
        const int64_t r =
            rc(QueltNet::Net_Ap_Wps_Send(direct ? netTimeout() : netDisconnectTimeout(), mode, pin));
        return !direct && r == 0 ? kLinkBroken : r;
    };
    row.retLine = false;
    row.traceLine = [&](int64_t r) { return modeLine(mode, r); };
    return perform("scn_Ap_Wps_Send:withPincode:", row);
}

int64_t QueltScannerIF::scn_Ap_Wps_Result(int32_t mode) {
    Row row;
    row.usb = [&] { return rc(QueltUSB::Usb_Ap_Wps_Result(mode)); };
    row.net = [&] {
        return rc(QueltNet::Net_Ap_Wps_Result(wifiMode() == 1 ? netTimeout() : netDisconnectTimeout(), mode));
    };
    row.callLine = false;
    row.traceLine = [&](int64_t r) { return modeLine(mode, r); };
    return perform("scn_Ap_Wps_Result:", row);
}

int64_t QueltScannerIF::scn_Startup_WifiMode_Setting(int32_t mode) {
    Row row;
    row.usb = [&] { return rc(QueltUSB::Usb_Startup_WifiMode_Setting(usbTimeout(), mode)); };
    row.net = [&] { return rc(QueltNet::Net_Startup_WifiMode_Setting(netTimeout(), mode)); };
    row.traceLine = [&](int64_t r) { return modeLine(mode, r); };
    return perform("scn_Startup_WifiMode_Setting:", row);
}

int64_t QueltScannerIF::scn_Profile_Info() {
    Row row;
    row.usb = [] { return rc(QueltUSB::Usb_Profile_Info(usbTimeout())); };
    row.net = [] { return rc(QueltNet::Net_Profile_Info(netTimeout())); };
    return perform("scn_Profile_Info", row);
}

int64_t QueltScannerIF::scn_Profile_Register(int32_t profileNo, const QString& ssid, const QString& secType,
                                             const QString& encType, const QString& eapType,
                                             const QString& phase2, const QString& userId,
                                             const QString& password, const QString& anonymous,
                                             const QString& secKey, const QString& clCertFilename,
                                             int32_t caCheck) {
    Row row;
    row.usb = [&] {
        return rc(QueltUSB::Usb_Profile_Register(authTimeout(), profileNo, ssid, secType, encType, eapType,
                                                 phase2, userId, password, anonymous, secKey, clCertFilename,
                                                 caCheck));
    };
    row.net = [&] {
        return rc(QueltNet::Net_Profile_Register(netDisconnectTimeout(), profileNo, ssid, secType, encType,
                                                 eapType, phase2, userId, password, anonymous, secKey,
                                                 clCertFilename, caCheck));
    };
    row.traceLine = [&](int64_t r) {
        return QStringLiteral("ProfNo=%1 ").arg(profileNo) +
               QStringLiteral(
                   "Ssid=%1 SecType=%2 EncType=%3 SecKey=%4 EapType=%5 Phase2=%6 UserId=%7 Password=%8 "
                   "Anonymous=%9 ")
                   .arg(ssid, secType, encType, QueltLog::mask(secKey), eapType, phase2, userId,
                        hiddenPassword(), anonymous) +
               QStringLiteral("CLCertFilename=%1 CaCheck=%2 ret=%3").arg(clCertFilename).arg(caCheck).arg(r);
    };
    return perform(
        "scn_Profile_Register_withProfileNo:withSsid:withSecType:withEncType:withEapType:withPhase2:"
        "withUserId:withPassword:withAnonymous:withSecKey:withClCertFilename:withCaCheck:",
        row);
}

int64_t QueltScannerIF::scn_Profile_Wps_Send(int32_t mode, const QString& pin) {
    Row row;
    row.usb = [&] { return rc(QueltUSB::Usb_Profile_Wps_Send(mode, pin)); };
    row.net = [&] {
        const int64_t r = rc(QueltNet::Net_Profile_Wps_Send(netDisconnectTimeout(), mode, pin));
        return r == 0 ? kLinkBroken : r;
    };
    row.retLine = false;
    row.traceLine = [&](int64_t r) { return modeLine(mode, r); };
    return perform("scn_Profile_Wps_Send:withPincode:", row);
}

int64_t QueltScannerIF::scn_Profile_Wps_Result(int32_t mode) {
    Row row;
    row.usb = [&] { return rc(QueltUSB::Usb_Profile_Wps_Result(mode)); };
    row.callLine = false;
    row.traceLine = [&](int64_t r) { return modeLine(mode, r); };
    return perform("scn_Profile_Wps_Result:", row);
}

int64_t QueltScannerIF::scn_Profile_Setting_withList(const QueltUSBProfileList& list) {
    Row row;
    row.usb = [&] { return rc(QueltUSB::Usb_Profile_Setting(usbTimeout(), list)); };
    row.net = [&] { return rc(QueltNet::Net_Profile_Setting(netTimeout(), list)); };
    return perform("scn_Profile_Setting_withList:", row);
}

int64_t QueltScannerIF::scn_Profile_Reflect() {
    Row row;
    row.usb = [] { return rc(QueltUSB::Usb_Profile_Reflect(usbTimeout())); };
    row.net = [] { return rc(QueltNet::Net_Profile_Reflect(netDisconnectTimeout())); };
    return perform("scn_Profile_Reflect", row);
}

int64_t QueltScannerIF::scn_Profile_Check(int32_t* diagCode, int32_t profileNo) {
    int32_t diag = -1;
    Row row;
    row.usb = [&] {
        int64_t r = rc(QueltUSB::Usb_Profile_Check(authTimeout(), profileNo));
        if ((r >= 0x1000 && r <= 0x1007) || (r >= 11 && r <= 15)) {
            diag = int32_t(r);
            r = 0;
        }
        return r;
    };
    row.retLine = false;
    row.traceLine = [&](int64_t r) {
        return QStringLiteral("ret=%1 profileNo=%2 diagCode=%3").arg(r).arg(profileNo).arg(diag);
    };
    const int64_t r = perform("scn_Profile_Check:WithNo:", row);
    if (diagCode) *diagCode = diag;
    return r;
}

int64_t QueltScannerIF::scn_Init_Possession(const QString& ip, const QString& password, const QString& hostId,
                                            double interval, int32_t count) {
    return networkPossession(
        "scn_Init_Possession:withPasswd:withHostId:withInterval:withCount:",
        [&] {
            return rc(QueltNet::Net_Init_Possession(double(QueltAppContext::theNetSerachTimeout_s()), ip,
                                                    password, hostId, interval, count));
        },
        QStringLiteral("ip=%1 passwd=**** ").arg(ip));
}

int64_t QueltScannerIF::scn_Init_Possession_PLOVERSetUp(const QVariantList& found, const QString& password,
                                                        const QString& hostId, bool noReserveDevice) {
    return networkPossession(
        "scn_Init_Possession_PLOVERSetUp:withPasswd:withHostId:withbNoReserveDevice:",
        [&] {
            return rc(QueltNet::Net_Init_Possession_PLOVERSetUp(found, password, hostId, noReserveDevice));
        },
        QStringLiteral("passwd=**** "));
}

int64_t QueltScannerIF::scn_StartSearchScanner(int32_t sendMode, const QString& ip, double interval,
                                               int32_t count, bool clearDeviceList) {
    static const char* const title =
        "scn_StartSearchScanner:withIp:withInterval:withCount:withClearDeviceList:";
    const int64_t r =
        rc(QueltNet::Net_StartSearchWifiScanner(sendMode, ip, interval, count, clearDeviceList));
    if (r != 0) error(title, ret(r));
    trace(title, QStringLiteral("ipSendMode=%1 ip=%2 ").arg(sendMode).arg(ip) + retHex(r));
    return r;
}

int64_t QueltScannerIF::scn_GetSearchScanner(QVariantList* found) {
    QVariantList list;
    const QueltUSBStatus st = QueltNet::Net_GetSearchScanner(&list);
    if (found) *found = list;
    return searchResults("scn_GetSearchScanner:", st, &list);
}

int64_t QueltScannerIF::scn_GetSearchScannerAll(QVariantList* found) {
    QVariantList list;
    const QueltUSBStatus st = QueltNet::Net_GetSearchScannerAll(&list);
    if (found) *found = list;
    return searchResults("scn_GetSearchScannerAll:", st, &list);
}

int64_t QueltScannerIF::scn_CancelSearchScanner() {
    static const char* const title = "scn_CancelSearchScanner";
    const int64_t r = rc(QueltNet::Net_CancelSearchScanner());
    if (r != 0) error(title, retHex(r));
    trace(title, QStringLiteral("Did Cancel"));
    return r;
}
