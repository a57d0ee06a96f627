#include "wifitool/QueltApp.h"

#include "wifitool/CurrentWLAN.h"
#include "wifitool/QueltAppContext.h"
#include "wifitool/QueltLog.h"

#include <qv/Paths.h>
#include <qv/plist/QtPlist.h>
#include <qv/wlan/Wlan.h>

#include <QFileInfo>

namespace {

// A key's whole number; a missing key, or one that holds no number, reads 0.
int64_t integer(const QVariantMap& plist, const char* key) {
    const auto value = qv::plist::variantAsInteger(plist.value(QString::fromLatin1(key)));
    return value ? *value : 0;
}

} // namespace

QString QueltApp::toolSettingsPath() {
    return QString::fromStdString(
        qv::paths::joinPath(qv::paths::resourceDir("QueltQvWifiTool"), "QueltQvWifiTool.plist"));
}

bool QueltApp::readToolSettings(const QString& path) {
    const QString file = path.isEmpty() ? toolSettingsPath() : path;
    QVariantMap plist;
    bool ok = false;
    if (QFileInfo::exists(file)) {
        QString error;
        const QVariant read = qv::plist::readPlist(file, &error);
        if (read.typeId() == QMetaType::QVariantMap) {
            plist = read.toMap();
            ok = true;
        } else {
            QueltLog::writeErrorLog(
                QStringLiteral("readToolSettings"),
                QStringLiteral("The settings file %1 cannot be read: %2")
                    .arg(file, error.isEmpty() ? QStringLiteral("it holds no dictionary") : error));
        }
    } else {
        QueltLog::writeErrorLog(QStringLiteral("readToolSettings"),
                                QStringLiteral("The settings file %1 does not exist.").arg(file));
    }
    // Whatever was read, every value is set, so that a second read leaves nothing of the first.
    QueltAppContext::setThePList(plist);
    QueltAppContext::setTheUsbTimeout_s(integer(plist, "UsbTimeout_s"));
    QueltAppContext::setTheWpsTimeout_s(integer(plist, "WpsTimeout_s"));
    QueltAppContext::setThe8021XAuthTimeout_s(integer(plist, "8021XAuthTimeout_s"));
    QueltAppContext::setTheIPWait_s(integer(plist, "IPWait_s"));
    QueltAppContext::setTheNetTimeout_s(integer(plist, "NetTimeout_s"));
    QueltAppContext::setTheNetDisConnectTimeout_s(integer(plist, "NetDisConnectTimeout_s"));
    QueltAppContext::setTheNetSerachTimeout_s(integer(plist, "NetSerachTimeout_s"));
    QueltAppContext::setTheNetCertificatelistTimeout_s(integer(plist, "NetCertificatelistTimeout_s"));
    QueltAppContext::setIcmpRounds(integer(plist, "Icmp1Count"), integer(plist, "Icmp1Interval"),
                                   integer(plist, "Icmp2Count"), integer(plist, "Icmp2Interval"));
    QueltAppContext::setTheLogLevel(integer(plist, "LogLevel"));
    QueltAppContext::setTheIsProtoType(integer(plist, "ProtoType") != 0);
    return ok;
}

void QueltApp::disassociatePloverSetUp() {
    CurrentWLAN current;
    if (!current.getCurrentWLANInfoForPloverSetUp()) {
        QueltLog::writeInformationLog(QStringLiteral("QueltApp"),
                                      QStringLiteral(" %1 getCurrentWLANInfo Pos=%2")
                                          .arg(QStringLiteral("disassociatePloverSetUp"))
                                          .arg(current.theErrorPos()));
        return;
    }
    const QString setup = QueltAppContext::gStrPloverSSID();
    if (setup.isEmpty() || setup != current.theSsidStr()) return;
    QString error;
    if (!qv::wlan::leaveNetwork(&error))
        QueltLog::writeErrorLog(QStringLiteral("disassociatePloverSetUp"),
                                QStringLiteral("The set-up network could not be left: %1").arg(error));
}
