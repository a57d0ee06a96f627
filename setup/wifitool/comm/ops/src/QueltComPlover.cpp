// The Plover's set-up without a cable: this computer joins the scanner's own set-up network, takes
// the scanner there, hands it this computer's network and its passphrase, rejoins that network and
// takes the scanner again there.
#include "wifitool/QueltCom.h"

#include "wifitool/CurrentWLAN.h"
#include "wifitool/QueltAppContext.h"
#include "wifitool/QueltGlobal.h"
#include "wifitool/QueltLog.h"
#include "wifitool/QueltNetDriver.h"
#include "wifitool/QueltScannerIF.h"
#include "wifitool/QueltUSBApRecords.h"
#include "wifitool/QueltWindowUty.h"

#include <qv/Clock.h>
#include <qv/wlan/Wlan.h>

#include <QRegularExpression>

#include <cstring>

using IF = QueltScannerIF;

namespace {

QueltGlobal& g() {
    return QueltGlobal::shared();
}

void trace(const char* title, const QString& text) {
    QueltLog::writeTraceLog(QString::fromLatin1(title), text);
}

void sleepSecond() {
    qv::Clock::shared()->sleepMicros(1000000);
}

bool stopped() {
    return g().stopInitPossessionStatus();
}

// The setting of that key, or the default when the settings file has none.
QString textSetting(const char* key, const char* fallback) {
    const QString v = QueltAppContext::thePList().value(QString::fromLatin1(key)).toString();
    return v.isEmpty() ? QString::fromLatin1(fallback) : v;
}

constexpr char kFixedSetupSsid[] = "Plover#Setup!";
constexpr char kPloverProductId[] = "Quvindra Plover ";
// The fixed set-up network's passphrase, as the scanners of the model have it.
constexpr char kFixedSetupPassphrase[] = "PtYgjmUh.Bel31iEl2hpChYgCfrL1spNxnyVmihA_2O76UMFxFkM_R5Kjp~1vRt";

struct Passes {
    const char* key;
    int64_t fallback;
};
constexpr Passes kPasses[] = {{"PloverJoinPasses", 120},
                              {"PloverAddressSearchPasses", 11},
                              {"PloverBroadcastSearchPasses", 61},
                              {"PloverRejoinPasses", 999}};

bool hasAll(const QVariantMap& entry, std::initializer_list<const char*> keys) {
    for (const char* k : keys)
        if (!entry.contains(QString::fromLatin1(k))) return false;
    return true;
}

// One search pass: start, a second's wait, the whole list read and the search ended. False when the
// start or the read failed.
bool searchOnce(int32_t sendMode, const QString& address, QVariantList* found) {
    if (IF::scn_StartSearchScanner(sendMode, address, 0.5, 3, true) != 0) return false;
    sleepSecond();
    found->clear();
    const int64_t read = IF::scn_GetSearchScannerAll(found);
    IF::scn_CancelSearchScanner();
    return read == 0;
}

} // namespace

QString QueltCom::ploverSetupAddress() {
    return textSetting("PloverSetupAddress", "192.168.0.1");
}

QString QueltCom::ploverSetupPassphrase() {
    return textSetting("PloverSetupPassphrase", kFixedSetupPassphrase);
}

int64_t QueltCom::ploverPasses(const char* key) {
    for (const Passes& p : kPasses) {
        if (std::strcmp(p.key, key) != 0) continue;
        const QVariant v = QueltAppContext::thePList().value(QString::fromLatin1(key));
        bool ok = false;
        const int64_t n = v.toLongLong(&ok);
        return ok && n > 0 ? n : p.fallback;
    }
    return 0;
}

int32_t QueltCom::com_WLAN_Associated_Check() {
    trace("com_WLAN_Associated_Check", QStringLiteral("Enter"));
    CurrentWLAN current;
    if (current.getCurrentWLANInfoForPloverSetUp() && current.theErrorPos() == 0) {
        g().thePCWifiSetting.setTheSetting_Ssid(current.theSsidStr());
        g().thePCWifiSetting.setTheSetting_Sec(
            QueltWindowUty::transSec(current.theSecType(), current.theEncType()));
        g().thePCWifiSetting.setTheSetting_Enc(
            QueltWindowUty::transEnc(current.theSecType(), current.theEncType()));
        return 0;
    }
    switch (current.theErrorPos()) {
    case CurrentWLAN::kNoInterface:
        return 1;
    case CurrentWLAN::kPowerOff:
        return 2;
    case CurrentWLAN::kNotJoined:
        return 3;
    case CurrentWLAN::kUnsupportedSecurity:
        return 4;
    default:
        return 9;
    }
}

bool QueltCom::isPloverSetupSSid(const QString& ssid) {
    static const QRegularExpression pattern(
        QStringLiteral("^Plover#-([0-9a-zA-Z]{10})_TS_([0-9a-zA-Z]{10})$"));
    return pattern.match(ssid).hasMatch();
}

QString QueltCom::getPswFromSSID(const QString& ssid) {
    char out[64] = {};
    if (make_ssid_password(out, sizeof out, ssid.toUtf8().constData()) < 0) return QString();
    const QString psw = QString::fromUtf8(out, qsizetype(strnlen(out, sizeof out)));
    std::memset(out, 0, sizeof out);
    return psw;
}

bool QueltCom::com_Init_Possession_PLOVERDRC() {
    static const char* const title = "com_Init_Possession_PLOVERDRC";
    trace(title, QStringLiteral("Enter"));
    const auto leave = [title] {
        QString error;
        if (!qv::wlan::leaveNetwork(&error)) trace(title, QStringLiteral("leaveNetwork: %1").arg(error));
        return false;
    };
    g().theScannerNameForSearch.clear();
    g().theScannerSerialNoForSearch.clear();

    // The scanner's set-up network, in the order of the scan.
    bool joined = false;
    const int64_t joinPasses = ploverPasses("PloverJoinPasses");
    for (int64_t pass = 0; pass < joinPasses && !joined; ++pass) {
        if (stopped()) return false;
        sleepSecond();
        const auto names = qv::wlan::visibleNetworks();
        if (!names) continue;
        for (const QByteArray& raw : *names) {
            const QString name = QString::fromUtf8(raw);
            QString passphrase;
            if (name == QLatin1String(kFixedSetupSsid))
                passphrase = ploverSetupPassphrase();
            else if (isPloverSetupSSid(name))
                passphrase = getPswFromSSID(name);
            if (passphrase.isEmpty()) continue;
            QueltLog::writeInformationLog(
                QStringLiteral("QueltCom"),
                QStringLiteral(" %1 PloverSSID:%2").arg(QString::fromLatin1(title), name));
            if (qv::wlan::joinNetwork(raw, passphrase)) {
                QueltAppContext::setGStrPloverSSID(name);
                joined = true;
                break;
            }
        }
    }
    if (!joined) return false;
    if (stopped()) return leave();

    // The scanner at its set-up address, else by broadcast.
    QVariantList found;
    bool any = false;
    const int64_t addressPasses = ploverPasses("PloverAddressSearchPasses");
    for (int64_t pass = 0; pass < addressPasses && !any; ++pass) {
        if (!searchOnce(1, ploverSetupAddress(), &found)) return leave();
        any = !found.isEmpty();
        if (!any && stopped()) return leave();
    }
    if (!any) {
        if (stopped()) return leave();
        const int64_t broadcastPasses = ploverPasses("PloverBroadcastSearchPasses");
        for (int64_t pass = 0; pass < broadcastPasses && !any; ++pass) {
            if (!searchOnce(0, QString(), &found)) return leave();
            any = !found.isEmpty();
            if (!any && stopped()) return leave();
        }
        if (!any) return leave();
    }

    if (IF::scn_Possession_Cancel() != 0) return leave();
    const QVariantMap first = found.first().toMap();
    if (!hasAll(first, {"Ip", "Name", "SerialNo", "DeviceREDMode"})) {
        trace(title, QStringLiteral("the scanner's answer is incomplete"));
        return leave();
    }
    const bool red = first.value(QStringLiteral("DeviceREDMode")).toInt() == 8;
    g().isREDDevice = red;
    if (QueltNetDriver* driver = g().theNetDriver) driver->setDeviceTLSInfo(red);
    g().theScannerNameForSearch.set(first.value(QStringLiteral("Name")).toString());
    g().theScannerSerialNoForSearch.set(first.value(QStringLiteral("SerialNo")).toString());
    if (IF::scn_Init_Possession_PLOVERSetUp(found, QStringLiteral(""), QStringLiteral("0"), red) != 0)
        return leave();
    if (stopped()) {
        IF::scn_Possession_Cancel();
        return leave();
    }
    return true;
}

bool QueltCom::com_Send_ApInfo_PLOVERDRC(const QString& password) {
    static const char* const title = "com_Send_ApInfo_PLOVERDRC:";
    trace(title, QStringLiteral("Enter"));
    // A failure never leaves this computer on the scanner's set-up network.
    const auto giveUp = [title] {
        const QString setup = QueltAppContext::gStrPloverSSID();
        if (!setup.isEmpty() && qv::wlan::joinedNetwork().ssid == setup.toUtf8()) {
            trace(title, QStringLiteral("leaving the set-up network"));
            qv::wlan::leaveNetwork();
        }
        return false;
    };
    const QString ssid = g().thePCWifiSetting.theSetting_Ssid();
    const QByteArray raw = ssid.toUtf8();
    if (check_SecKeyWithEncrypt(g().thePCWifiSetting.theSetting_Enc(), password) != 0) {
        IF::scn_Possession_Cancel();
        qv::wlan::leaveNetwork();
        return false;
    }
    IF::scn_Ap_Wifi_Setting_PLOVER(ssid, QStringLiteral(""), QStringLiteral(""), password);
    IF::scn_Possession_Cancel();

    // Back on this computer's network.
    const int64_t rejoinPasses = ploverPasses("PloverRejoinPasses");
    for (int64_t pass = 0; pass < rejoinPasses && !stopped(); ++pass) {
        sleepSecond();
        const auto names = qv::wlan::visibleNetworks();
        if (!names || !names->contains(raw)) continue;
        for (int attempt = 0; attempt < 3 && !stopped(); ++attempt)
            if (qv::wlan::joinNetwork(raw, password)) break;
        break;
    }
    CurrentWLAN current;
    if (!current.getCurrentWLANInfoForPloverSetUp() || current.theErrorPos() != 0 ||
        current.theSsidStr() != ssid)
        return giveUp();
    if (stopped()) return false;

    // The scanner on this computer's network, until it is found or the user stops.
    QVariantMap scanner;
    const QString name = g().theScannerNameForSearch.get() ? *g().theScannerNameForSearch.get() : QString();
    const QString serial =
        g().theScannerSerialNoForSearch.get() ? *g().theScannerSerialNoForSearch.get() : QString();
    while (scanner.isEmpty()) {
        QVariantList found;
        if (!searchOnce(0, QString(), &found)) return false;
        for (const QVariant& v : found) {
            if (stopped()) return false;
            const QVariantMap e = v.toMap();
            if (hasAll(e, {"Name", "SerialNo", "ProductID"}) &&
                e.value(QStringLiteral("ProductID")).toString() == QLatin1String(kPloverProductId) &&
                e.value(QStringLiteral("Name")).toString() == name &&
                e.value(QStringLiteral("SerialNo")).toString() == serial) {
                scanner = e;
                break;
            }
        }
        if (scanner.isEmpty() && stopped()) return false;
    }
    if (!scanner.contains(QStringLiteral("Ip"))) return false;
    IF::scn_Possession_Cancel();
    const bool red = g().isREDDevice;
    if (IF::scn_Init_Possession_PLOVERSetUp({scanner}, QStringLiteral(""), QStringLiteral("0"), red) != 0)
        return false;
    if (red && g().isRedFullFirmVersion) {
        if (com_Try_Check_Auth_Code() != 0) return false;
        if (createDeviceAfterGetAuthCode() != 0) return false;
    }
    const int64_t r = IF::scn_Device_Info_PLOVER();
    IF::scn_Possession_Cancel();
    return r == 0;
}
