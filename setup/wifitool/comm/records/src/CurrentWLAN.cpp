#include "wifitool/CurrentWLAN.h"

#include "wifitool/QueltAppContext.h"
#include "wifitool/QueltLog.h"
#include "wifitool/QueltUSBLists.h"

#include <qv/Clock.h>
#include <qv/wlan/Wlan.h>

#include <QFileInfo>
#include <QProcess>

namespace {

void info(const char* title, const QString& text) {
    QueltLog::writeInformationLog(QString::fromLatin1(title), text);
}

} // namespace

bool CurrentWLAN::getCurrentWLANInfo() {
    return readInfo(false);
}

bool CurrentWLAN::getCurrentWLANInfoForPloverSetUp() {
    return readInfo(true);
}

bool CurrentWLAN::readInfo(bool plover) {
    m_errorPos = 0;
    if (!m_ssid.isNull() || !m_sec.isNull() || !m_enc.isNull() || !m_passphrase.isNull() || m_interface) {
        m_errorPos = kAlreadyRead;
        return false;
    }
    const qv::wlan::JoinedNetwork joined = qv::wlan::joinedNetwork();
    if (!joined.hasInterface) {
        m_errorPos = kNoInterface;
        return false;
    }
    m_interface = true;
    if (!joined.poweredOn) {
        m_errorPos = kPowerOff;
        return false;
    }
    if (joined.ssid.isEmpty()) {
        m_errorPos = kNotJoined;
        return false;
    }
    using S = qv::wlan::Security;
    QString sec, enc;
    switch (joined.security) {
    case S::None:
        sec = QueltUSBSeqTypeOpen, enc = QueltUSBEncTypeNone;
        break;
    case S::Wep:
        sec = QueltUSBSeqTypeShared, enc = QueltUSBEncTypeWEP;
        break;
    case S::WpaPersonal:
        sec = QueltUSBSeqTypeWPA, enc = QueltUSBEncTypeTKIP;
        break;
    case S::WpaWpa2Personal:
        if (plover) sec = QueltUSBSeqTypeMIX, enc = QueltUSBEncTypeAUTO;
        break;
    case S::Wpa2Personal:
        sec = QueltUSBSeqTypeWPA2, enc = QueltUSBEncTypeAES;
        break;
    case S::Wpa3Personal:
        if (!plover && QueltAppContext::wizardScannerIsTamarack())
            sec = QueltUSBSeqTypeWPA3, enc = QueltUSBEncTypeAES;
        break;
    case S::Other:
        break;
    }
    if (sec.isNull()) {
        m_errorPos = kUnsupportedSecurity;
        return false;
    }
    m_sec = sec;
    m_enc = enc;
    if (joined.security == S::None) m_passphrase = QStringLiteral("");
    m_ssidBytes = joined.ssid;
    m_ssid = QString::fromUtf8(joined.ssid);
    m_bssid = joined.bssid;
    if (m_bssid.isEmpty()) {
        const QString byCommand = getBssidByCommand();
        if (!byCommand.isNull()) m_bssid = byCommand;
    }
    return true;
}

bool CurrentWLAN::getCurrentWLANPass() {
    static const char* const title = "scanForNetworksWithParameters in getCurrentWLANPass";
    m_errorPos = 0;
    if (m_ssid.isNull() || m_sec.isNull() || m_enc.isNull() ||
        (!m_passphrase.isNull() && m_enc != QueltUSBEncTypeNone)) {
        m_errorPos = kPassphraseNotReady;
        return false;
    }
    if (m_enc == QueltUSBEncTypeNone) return true;
    std::optional<QList<QByteArray>> seen;
    for (int left = 4;; --left) {
        QString error;
        seen = qv::wlan::visibleNetworks(&error);
        if (seen) break;
        if (left == 0) {
            m_err = error;
            m_errorPos = kScanFailed;
            return false;
        }
        qv::Clock::shared()->sleepMicros(100000);
        info(title, QStringLiteral("retry countdown =%1").arg(left));
    }
    if (!seen->contains(m_ssidBytes)) {
        m_errorPos = kNotAmongScanned;
        return false;
    }
    QString error;
    const std::optional<QString> passphrase = qv::wlan::passphraseOf(m_ssidBytes, &error);
    if (!passphrase) {
        m_err = error;
        m_errorPos = kNoPassword;
        return false;
    }
    if (passphrase->isEmpty()) {
        m_errorPos = kEmptyPassword;
        return false;
    }
    m_passphrase = *passphrase;
    return true;
}

void CurrentWLAN::clearPassphrase() {
    m_passphrase.fill(QLatin1Char('\0'));
    m_passphrase = QString();
}

QString CurrentWLAN::getBssidByCommand() {
    // NetworkManager reports the BSSID with the network; there is no other Wi-Fi tool to ask.
    info("getBssidByCommand", QStringLiteral("no Wi-Fi command on this system"));
    return QString();
}

QString CurrentWLAN::getOsInfoByCommand(const QString& path, const QStringList& arguments) {
    if (path.isNull() || !QFileInfo::exists(path)) return QString();
    QProcess process;
    process.start(path, arguments);
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
    QString out = QString::fromUtf8(process.readAllStandardOutput());
    while (out.startsWith(u'\n') || out.startsWith(u'\r'))
        out.remove(0, 1);
    while (out.endsWith(u'\n') || out.endsWith(u'\r'))
        out.chop(1);
    return out;
}

QString CurrentWLAN::getSystemProductVersion() {
    // The version the pages compare is the other platform's; this one has none.
    return QStringLiteral("Unknown");
}

int64_t CurrentWLAN::getOSProductVersion() {
    const QString v = getSystemProductVersion();
    const QString first = v.split(u'.').value(0);
    bool ok = false;
    const int64_t major = first.toLongLong(&ok);
    return ok ? major : 0;
}

bool CurrentWLAN::checkIsHasLocationPermission() {
    // Network names are not withheld from programs here: the permission counts as granted.
    info("checkIsHasLocationPermission bReturn:", QStringLiteral("%1").arg(1));
    return true;
}
