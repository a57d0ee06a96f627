// The Wi-Fi network submissions of the communication layer: WPS, the access point chosen from the
// scanner's list, the network typed in by hand, IEEE 802.1X, and the checks that choose the page
// after a successful setting.
#include "wifitool/QueltCom.h"

#include "wifitool/QueltAppContext.h"
#include "wifitool/QueltComController.h"
#include "wifitool/QueltCustomBase.h"
#include "wifitool/QueltGlobal.h"
#include "wifitool/QueltLog.h"
#include "wifitool/QueltScannerIF.h"
#include "wifitool/QueltTarget.h"
#include "wifitool/QueltWindowUty.h"

#include <qv/Clock.h>
#include <qv/strings/LocalizedString.h>

#include <QNetworkProxyFactory>
#include <QUrl>

#include <cmath>

using IF = QueltScannerIF;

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

bool overNetwork() {
    return QueltAppContext::theConnectStatus() == 2;
}

bool oneOf(int64_t code, std::initializer_list<int64_t> codes) {
    for (int64_t c : codes)
        if (c == code) return true;
    return false;
}

bool oneOf(const QString& text, std::initializer_list<const QString*> texts) {
    for (const QString* t : texts)
        if (text == *t) return true;
    return false;
}

bool isKeyBasedSecurity(const QString& sec) {
    return oneOf(sec, {&QueltUSBSeqTypeWPA2, &QueltUSBSeqTypeWPA, &QueltUSBSeqTypeMIX,
                       &QueltUSBSeqTypeWPA2MIX, &QueltUSBSeqTypeWPA3, &QueltUSBSeqTypeWPA3MIX});
}

bool isEnterpriseSecurity(const QString& sec) {
    return oneOf(sec, {&QueltUSBSeqTypeWPA2_E, &QueltUSBSeqTypeWPA_E, &QueltUSBSeqTypeMIX_E,
                       &QueltUSBSeqTypeWPA3_E_192Bit, &QueltUSBSeqTypeWPA3MIX_E});
}

// A scanner of functional version 3 outside the Hawthorn family keeps its settings as profiles.
bool writesProfiles() {
    return QueltAppContext::isSupportFuncVersion(3) &&
           !QueltAppContext::isSupportForHawthorn(QueltAppContext::get_UsbDeviceName4Wiz());
}

bool newerOutsideHawthorn() {
    return QueltAppContext::isSupportFuncVersion(3) &&
           !QueltAppContext::isSupportForHawthorn(IF::scn_GetDeviceName());
}

// The page's own object; an empty one while no page has set it, so that nothing is taken for input.
std::shared_ptr<QueltCustomBase> custom() {
    auto c = QueltAppContext::theTempCustomBase();
    return c ? c : std::make_shared<QueltCustomBase>();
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

// The key check's message for the cipher: none when the key fits it.
QueltCom::Status keyError(const QString& encType, const QString& key, const QueltCom::Target& target) {
    switch (QueltCom::check_SecKeyWithEncrypt(encType, key)) {
    case 2:
        return inputError("00001-059", "WST_MSG_E0308", target);
    case 1:
        return inputError("00001-042", "WST_MSG_E0300", target);
    default:
        return nullptr;
    }
}

bool isLabel(const QString& text, const char* key) {
    const QString label = qv::strings::localizedString(key);
    return !label.isEmpty() && text == label;
}

// The station setting as the scanner takes it: a profile on a scanner that keeps them, else its
// one setting.
int64_t writeSetting(const QueltCustomBase& c, const QString& ssid, const QString& sec, const QString& enc,
                     const QString& key) {
    if (writesProfiles())
        return IF::scn_Profile_Register(int32_t(c.theNSInt2), ssid, sec, enc, QString(), QString(), QString(),
                                        QString(), QString(), key, QString(), 0);
    return IF::scn_Wifi_Setting(ssid, sec, enc, key);
}

// Fills the setting being written with the values the scanner takes; answers them.
void fillSetting(const QString& ssid, const QString& sec, const QString& enc, QString* sentSec,
                 QString* sentEnc) {
    *sentSec = QueltWindowUty::transSec(sec, enc);
    *sentEnc = QueltWindowUty::transEnc(sec, enc);
    g().theWlanSetting.setTheSetting_Ssid(ssid);
    g().theWlanSetting.setTheSetting_Sec(*sentSec);
    g().theWlanSetting.setTheSetting_Enc(*sentEnc);
}

// A shared-key WEP setting the scanner refuses (4100) is written once more as open.
int64_t retrySharedAsOpen(int64_t answer, const std::function<int64_t(const QString&)>& writeWithSec) {
    if (answer != 4100 || g().theWlanSetting.theSetting_Sec() != QueltUSBSeqTypeShared) return answer;
    g().theWlanSetting.setTheSetting_Sec(QueltUSBSeqTypeOpen);
    return writeWithSec(QueltUSBSeqTypeOpen);
}

// The scanner operations of a WPS registration, by its function number.
struct WpsOps {
    int64_t (*send)(int32_t, const QString&) = nullptr;
    int64_t (*result)(int32_t) = nullptr;
    int64_t start(int32_t mode, const QString& pin) const { return send ? send(mode, pin) : 0; }
    int64_t poll(int32_t mode) const { return result ? result(mode) : 0; }
};

WpsOps wpsOps(int32_t funcNo) {
    if (funcNo == 1) return {&IF::scn_Ap_Wps_Send, &IF::scn_Ap_Wps_Result};
    if (funcNo == 0) {
        if (writesProfiles()) return {&IF::scn_Profile_Wps_Send, &IF::scn_Profile_Wps_Result};
        return {&IF::scn_Wps_Send, &IF::scn_Wps_Result};
    }
    return {};
}

constexpr const char* kDefaultProxyCheckUrl = "https://www.quelt.example/quvindra/cloud/";

} // namespace

QueltCom::Status QueltCom::com_WLAN_WPSPush(Target target, int32_t funcNo) {
    return wpsRegistration("com_WLAN_WPSPush:FuncNo:", std::move(target), funcNo, false);
}

QueltCom::Status QueltCom::com_WLAN_WPSPin(Target target, int32_t funcNo) {
    return wpsRegistration("com_WLAN_WPSPin:FuncNo:", std::move(target), funcNo, true);
}

QueltCom::Status QueltCom::wpsRegistration(const char* title, Target target, int32_t funcNo, bool pin) {
    trace(title, QStringLiteral("FuncNo=%1").arg(funcNo));
    const WpsOps ops = wpsOps(funcNo);
    const int32_t mode = pin ? 1 : 0;
    const int64_t timeout = QueltAppContext::theWpsTimeout_s();
    const int64_t budgetOf = int64_t(std::trunc(double(2 * timeout)));
    const double start = now();
    const double deadline = start + double(timeout);
    double current = start;
    const auto cancelled = [] { return g().theWpsCancelFlag.load(); };
    const auto pollPause = [&](int64_t* budget) {
        sleepSeconds(0.5);
        current = now();
        return --*budget > 0;
    };

    int64_t code = 0;
    // Start and poll, again after a lost possession was taken back.
    for (bool again = true; again;) {
        again = false;
        if (cancelled()) {
            trace(title, QStringLiteral("Canceled."));
            code = 0;
            break;
        }
        QString pinText;
        if (pin) {
            const auto c = custom();
            pinText = funcNo == 1 ? c->theText2 : c->theText1;
        }
        code = ops.start(mode, pinText);
        if (code != 0) break;
        if (overNetwork()) {
            const auto wifiMode = g().theUSBWifiMode.get();
            if (wifiMode && wifiMode->theWifiMode == 0) {
                code = 65538;
                break;
            }
        }
        if (budgetOf <= 0) {
            trace(title, QStringLiteral("WPS over retry max."));
            code = 9;
            break;
        }
        int64_t budget = budgetOf;
        int64_t last = 0;
        for (;;) {
            if (cancelled()) {
                trace(title, QStringLiteral("WPS canceled."));
                code = last;
                break;
            }
            if (current > deadline) {
                trace(title, QStringLiteral("WPS timeout."));
                code = 9;
                break;
            }
            last = ops.poll(mode);
            if (last == 3 || last == 129 || (last == 4358 && overNetwork())) {
                if (!pollPause(&budget)) {
                    trace(title, QStringLiteral("WPS over retry max."));
                    code = 9;
                    break;
                }
                continue;
            }
            if (last == 131) {
                if (IF::scn_Possession() == 0) {
                    again = true;
                } else {
                    code = 131;
                }
                break;
            }
            code = last;
            break;
        }
    }

    // The end: the result, or the cancel at the scanner and its confirmation.
    const auto finish = [&]() -> int64_t {
        for (;;) {
            int64_t budget = budgetOf;
            if (!cancelled())
                return code != 0 ? code : ifNeedDo_scn_Possession_Configfile_ex_WithIsNeedGetDeviceInfo(true);
            const int64_t sent = ops.start(2, QString());
            if (sent != 0) return sent;
            if (overNetwork()) return ifNeedDo_scn_Possession_Configfile_ex_WithIsNeedGetDeviceInfo(true);
            if (budgetOf <= 0) {
                trace(title, QStringLiteral("WPS Cancel over retry max."));
                return 5;
            }
            // The inner loop returns, or ends when a lost possession was taken back: the cancel is
            // then sent again.
            for (;;) {
                if (current > deadline) {
                    trace(title, QStringLiteral("WPS cancel timeout."));
                    return 5;
                }
                const int64_t r = ops.poll(2);
                if (r == 3 || r == 129) {
                    if (!pollPause(&budget)) {
                        trace(title, QStringLiteral("WPS Cancel over retry max."));
                        return 5;
                    }
                    continue;
                }
                if (r == 131) {
                    if (IF::scn_Possession() != 0) return 131;
                    code = 0;
                    break;
                }
                if (r == 0) return ifNeedDo_scn_Possession_Configfile_ex_WithIsNeedGetDeviceInfo(true);
                return 5;
            }
        }
    };
    code = finish();
    if (code == 0) return QueltStatus::statusWithResultCode(0, nullptr, target);
    QString message, button, help;
    setErrMsg(code, &message, &button, &help);
    if (funcNo == 1) setDCErrMsg(code, &message, &button, &help);
    if (message.isNull()) return QueltStatus::statusWithResultCode(code, nullptr, target);
    return QueltStatus::statusWithResultCode(
        code,
        QueltMessage::messageWithString(message, QStringLiteral(""), button, QString(), QString(),
                                        QueltMessage::kCritical, true, help),
        target);
}

bool QueltCom::networkSettingAlreadySent() {
    if (QueltAppContext::theIsNetFirstCom() && overNetwork()) return true;
    QueltAppContext::setTheIsNetFirstCom(true);
    return false;
}

QueltCom::Status QueltCom::settingResult(int64_t answer, bool countsAsRegistered,
                                         std::initializer_list<int64_t> reReadAfter, const Target& target) {
    const bool registered = answer == 4097 && countsAsRegistered;
    const int64_t a = registered ? 0 : answer;
    int64_t code = a;
    if (newerOutsideHawthorn()) {
        if (a == 0) code = ifNeedDo_scn_Possession_Configfile_ex_WithIsNeedGetDeviceInfo(true);
    } else if (a == 0 || oneOf(answer, reReadAfter)) {
        const int64_t reRead = ifNeedDo_scn_Possession_Configfile_ex_WithIsNeedGetDeviceInfo(true);
        if (reRead != 0) code = reRead;
    }
    if (code != 0) return pageStatus(code, target);
    return QueltStatus::statusWithResultCode(registered ? 4097 : 0, nullptr, target);
}

QueltCom::Status QueltCom::com_WLAN_SSID_Submit(Target target) {
    static const char* const title = "com_WLAN_SSID_Submit:";
    trace(title, QStringLiteral("Enter"));
    const bool from8021X = QueltAppContext::theIsFrom8021XInput();
    QueltAppContext::setTheIsFrom8021XInput(false);
    const auto table = g().theWLANApList.get();
    const QueltWLANApInfo* ap = table ? table->objectAtIndex(table->theSelectApIndex) : nullptr;
    if (!ap || ap->theESSID.isEmpty()) {
        // Nothing chosen: the same as a network typed in without a name.
        trace(title, QStringLiteral("no access point chosen"));
        return inputError("00001-048", "WST_MSG_E0307", target);
    }
    const auto c = custom();
    const QString ssid = ap->theESSID;
    QString sec = ap->theSeqType;
    const QString enc = ap->theEncType;
    if (isKeyBasedSecurity(sec) ||
        (enc == QueltUSBEncTypeWEP && (!from8021X || isLabel(c->theText5, "00011-026")))) {
        if (auto error = keyError(enc, c->theText1, target)) return error;
    }
    if (enc == QueltUSBEncTypeNone) sec = QueltUSBSeqTypeOpen;
    if (from8021X) {
        if (enc == QueltUSBEncTypeWEP) sec = QueltUSBSeqType8021X;
        return com_WLAN_8021X_Submit(target, ssid, sec, enc, c->theText1, false);
    }
    if (networkSettingAlreadySent()) return QueltStatus::statusWithResultCode(-2, nullptr, target);
    if (enc == QueltUSBEncTypeWEP) sec = QueltUSBSeqTypeShared;
    QString sentSec, sentEnc;
    fillSetting(ssid, sec, enc, &sentSec, &sentEnc);
    const QString key = sentEnc == QueltUSBEncTypeNone ? QString() : c->theText1;
    int64_t answer = writeSetting(*c, ssid, sentSec, sentEnc, key);
    answer = retrySharedAsOpen(
        answer, [&](const QString& open) { return writeSetting(*c, ssid, open, sentEnc, key); });
    return settingResult(answer, newerOutsideHawthorn(), {0, 4096, 4097, 4098, 4099, 4100}, target);
}

QueltCom::Status QueltCom::com_WLAN_Manual_Submit(Target target) {
    static const char* const title = "com_WLAN_Manual_Submit:";
    trace(title, QStringLiteral("Enter"));
    const auto c = custom();
    if (c->theText1.isEmpty()) return inputError("00001-048", "WST_MSG_E0307", target);
    const QString& sec = c->theText2;
    const bool dynamicWep = sec == QueltUSBSeqType8021X;
    if (!isEnterpriseSecurity(sec) && !(dynamicWep && !isLabel(c->theText5, "00011-026"))) {
        if (auto error = keyError(c->theText3, c->theText4, target)) return error;
    }
    if (dynamicWep || isEnterpriseSecurity(sec))
        return com_WLAN_8021X_Submit(target, c->theText1, c->theText2, c->theText3, c->theText4, true);
    if (networkSettingAlreadySent()) return QueltStatus::statusWithResultCode(-2, nullptr, target);
    QString sentSec, sentEnc;
    fillSetting(c->theText1, c->theText2, c->theText3, &sentSec, &sentEnc);
    const QString key = sentEnc == QueltUSBEncTypeNone ? QString() : c->theText4;
    int64_t answer = writeSetting(*c, c->theText1, sentSec, sentEnc, key);
    if (m_app->isCustomOfPage(c.get(), QueltPageId::Prepare) ||
        m_app->isCustomOfPage(c.get(), QueltPageId::CheckAutoSetting))
        answer = retrySharedAsOpen(
            answer, [&](const QString& open) { return writeSetting(*c, c->theText1, open, sentEnc, key); });
    return settingResult(answer, true, {0, 4096, 4098, 4099, 4100}, target);
}

QueltCom::Status QueltCom::com_WLAN_8021X_Submit(Target target, const QString& ssid, const QString& secType,
                                                 const QString& encType, const QString& secKey,
                                                 bool isManual) {
    static const char* const title =
        "com_WLAN_8021X_Submit:withSsid:withSecType:withEncType:withSecKey:withIsManual:";
    trace(title, QStringLiteral("Ssid=%1 SecType=%2 EncType=%3 SecKey=%4, IsMan=%5")
                     .arg(ssid, secType, encType, QueltLog::mask(secKey),
                          isManual ? QStringLiteral("YES") : QStringLiteral("NO")));
    const auto c = custom();
    QString method, inner, identity, password, anonymous, key, certFile = QStringLiteral("");
    int32_t caCheck = int32_t(c->theNSInt1);
    bool checkUser = true, checkCert = false;
    const QString& label = c->theText5;
    if (isLabel(label, "00011-026")) {
        method = Quelt8021X_Kind_MD5;
        key = encType == QueltUSBEncTypeNone ? QString() : secKey;
        caCheck = 0;
    } else if (isLabel(label, "00011-027")) {
        method = Quelt8021X_Kind_PEAP, inner = Quelt8021X_Phase2_MSCHAPV2;
    } else if (isLabel(label, "00011-028")) {
        method = Quelt8021X_Kind_TLS;
        checkUser = false, checkCert = true;
    } else if (isLabel(label, "00011-029")) {
        method = Quelt8021X_Kind_TTLS, inner = Quelt8021X_Phase2_PAP;
    } else if (isLabel(label, "00011-030")) {
        method = Quelt8021X_Kind_TTLS, inner = Quelt8021X_Phase2_CHAP;
    } else if (isLabel(label, "00011-031")) {
        method = Quelt8021X_Kind_TTLS, inner = Quelt8021X_Phase2_MSCHAPV2;
    } else if (isLabel(label, "00011-032")) {
        method = Quelt8021X_Kind_LEAP;
        caCheck = 0;
    } else if (isLabel(label, "00011-033")) {
        method = Quelt8021X_Kind_FAST;
    } else {
        checkUser = false;
    }
    const bool withAnonymous =
        method != Quelt8021X_Kind_MD5 && method != Quelt8021X_Kind_LEAP && !method.isNull();
    if (checkUser) {
        identity = c->theText6;
        password = c->theText7;
        if (identity.isEmpty()) return inputError("00001-095", "WST_MSG_E0309", target);
        if (password.isEmpty()) return inputError("00001-047", "WST_MSG_E0310", target);
    }
    if (withAnonymous) anonymous = c->theText8;
    if (checkCert) {
        const auto certs = g().theUSBCLCertList.get();
        const int64_t index = c->theNSInt3;
        const int64_t total = certs ? std::min<int64_t>(certs->theTotalCnt, certs->theCLCertList.size()) : 0;
        if (index < 0 || index >= total) return inputError("00001-099", "WST_MSG_E0317", target);
        certFile = certs->theCLCertList[index].theFileName;
    }
    if (networkSettingAlreadySent()) return QueltStatus::statusWithResultCode(-2, nullptr, target);
    QString sentSec, sentEnc;
    fillSetting(ssid, secType, encType, &sentSec, &sentEnc);
    const int64_t answer =
        writesProfiles()
            ? IF::scn_Profile_Register(int32_t(c->theNSInt2), ssid, sentSec, sentEnc, method, inner, identity,
                                       password, anonymous, key, certFile, caCheck)
            : IF::scn_Wifi_Setting_8021X(ssid, sentSec, sentEnc, key, method, inner, identity, password,
                                         anonymous, certFile, caCheck);
    return settingResult(answer, isManual || writesProfiles(),
                         {0, 4096, 4097, 4098, 4099, 4100, 4101, 4102, 4103}, target);
}

QueltCom::Status QueltCom::com_WLAN_Submit_And_DHCP_Check(Target target) {
    trace("com_WLAN_Submit_And_DHCP_Check:", QStringLiteral("Enter"));
    Status st = com_WLAN_Manual_Submit(target);
    // An input error is code 0 too: only a setting that went through is checked further.
    if (st->theResultCode() == 0 && !st->theMessage()) st = com_DHCP_Check(st->theTarget());
    return QueltStatus::statusWithResultCode(0, nullptr, st->theTarget());
}

QueltCom::Status QueltCom::com_DHCP_Check(Target target) {
    trace("com_DHCP_Check:", QStringLiteral("Enter"));
    const auto info = g().theUSBScannerInfo.get();
    const bool dhcp = info && info->theDhcpMode == 1;
    const QString address = info ? info->theIpAddr : QString();
    Target chosen;
    if (dhcp && address == QLatin1String("0.0.0.0")) {
        QueltLog::writeInformationLog(QStringLiteral("SuccessSheet Or ContinueSheet"),
                                      QStringLiteral("call Wait&GetInfo because DHCP=ON IP=0.0.0.0"));
        chosen = m_app->selectTargetOfPage(QueltPageId::WLAN, 26, 2, -1, false);
    } else if (dhcp) {
        chosen = com_Proxy_Check(target)->theTarget();
        QueltLog::writeInformationLog(QStringLiteral("SuccessSheet Or ContinueSheet"),
                                      QStringLiteral("DHCP=ON IP=%1").arg(address));
    } else {
        chosen = m_app->selectTargetOfPage(QueltPageId::WLAN, 13, 2, -1, false);
    }
    return QueltStatus::statusWithResultCode(0, nullptr, chosen);
}

QString QueltCom::proxyCheckUrl() {
    const QString url = QueltAppContext::thePList().value(QStringLiteral("ProxyCheckURL")).toString();
    return url.isEmpty() ? QString::fromLatin1(kDefaultProxyCheckUrl) : url;
}

QueltCom::Status QueltCom::com_Proxy_Check(Target target) {
    static const char* const title = "com_Proxy_Check:";
    trace(title, QStringLiteral("Enter"));
    const QList<QNetworkProxy> proxies =
        QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(QUrl(proxyCheckUrl())));
    const QNetworkProxy entry = proxies.isEmpty() ? QNetworkProxy(QNetworkProxy::NoProxy) : proxies.first();
    QueltUSBProxyInfo pc;
    const bool none = entry.type() == QNetworkProxy::NoProxy || entry.type() == QNetworkProxy::DefaultProxy;
    const bool http =
        entry.type() == QNetworkProxy::HttpProxy || entry.type() == QNetworkProxy::HttpCachingProxy;
    const auto scanner = g().theUSBProxyInfo.get();
    const bool scannerProxy = scanner && scanner->theProxyServer == 1;
    int64_t next = 0;
    if (http) {
        pc.theProxyServer = 1;
        if (entry.port() > 0) pc.theProxyPort = entry.port();
        pc.theProxyIpAddr = entry.hostName();
        next = 43;
    } else if (none && !(scanner && scanner->theProxyServer != 0)) {
        next = 46;
    } else {
        next = scannerProxy ? 43 : 46;
    }
    g().thePCProxyInfo.set(pc);
    trace(title, QStringLiteral("PCProxy=%1 next=%2").arg(pc.theProxyServer).arg(next));
    const auto page = m_app->pageOf(next == 43 ? QueltPageId::Proxy : QueltPageId::Complete);
    if (!target || !page || target->thePage() != page)
        target = m_app->selectTargetOfPage(QueltPageId::WLAN, next, 2, -1, false);
    return QueltStatus::statusWithResultCode(0, nullptr, target);
}
