// The collector's account, authentication-code, keyring and host-identifier look-ups.

#include "qv/devicetrace/QVCommonFunc.h"

#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/keychain/Keychain.h"
#include "qv/plist/QtPlist.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <mutex>
#include <syslog.h>

namespace qv::devicetrace {

namespace {

constexpr int kParamErr = -50;
constexpr int kNoSuchItem = -19;
constexpr int kNoString = -108;
// The authentication codes the suite writes when a scanner is set up in authenticated mode, in the
// first machine-wide data folder.
constexpr char kDeviceAuthCodeSubPath[] = "Quelt/Quvindra/Zove/Config/DeviceAuthCode.plist";
// The Wi-Fi set-up's record of this computer (its "Wifi_ManagerID" is the host identifier).
constexpr char kWizardSubPath[] = "Quelt/Quvindra/Quvindra Zove/Wizard/QueltQvWizard.plist";

keychain::Attributes suiteItem(const QString& label, const QString& account) {
    return {label.toStdString(), account.toStdString(), kPasswordDescription, kPasswordService};
}

int lookup(const keychain::Attributes& query, QString* password) {
    std::string secret;
    const int status = keychain::defaultStore().find(query, &secret);
    if (status == keychain::kItemNotFound) return kNoSuchItem;
    if (status != keychain::kSuccess) {
        syslog(LOG_ERR, "QVPCWifiKeyChain, SecKeychainItemCopyContent failed. errCode = [%d].", status);
        return status;
    }
    const QString text = QString::fromUtf8(secret.data(), qsizetype(secret.size()));
    if (text.toUtf8() != QByteArray::fromStdString(secret)) {
        syslog(LOG_ERR, "QVPCWifiKeyChain, create string failed. errCode:[%d].", kNoString);
        return kNoString;
    }
    *password = text;
    return 0;
}

} // namespace

namespace QVCommonFunc {

QString getQVDazuSettingFilePath() {
    const std::string dir = qv::paths::preferencesDir();
    if (dir.empty()) return QString();
    return QString::fromStdString(dir) + u'/' + QLatin1String(qv::kSuitePrefix) +
           QStringLiteral(".QuvindraDazuSetting.plist");
}

QString getLocalId() {
    const QString path = getQVDazuSettingFilePath();
    if (path.isEmpty() || !QFileInfo(path).isFile()) return QStringLiteral("");
    const QVariant settings = qv::plist::readPlist(path);
    if (settings.typeId() != QMetaType::QVariantMap) return QStringLiteral("");
    const QVariant id =
        settings.toMap().value(QStringLiteral("Common")).toMap().value(QStringLiteral("UserID"));
    return id.typeId() == QMetaType::QString ? id.toString() : QString();
}

QVariantMap getconnectorId() {
    const QString id = getLocalId();
    return {{QStringLiteral("local_id"), id.isNull() ? QStringLiteral("") : id}};
}

QVariantMap readDeviceAuthCodePlist() {
    const std::vector<std::string> dirs = qv::paths::dataDirs();
    if (dirs.empty() || dirs.front().empty()) return {};
    const QString path = QString::fromStdString(qv::paths::joinPath(dirs.front(), kDeviceAuthCodeSubPath));
    if (!QFileInfo(path).isFile()) return {};
    const QVariant codes = qv::plist::readPlist(path);
    return codes.typeId() == QMetaType::QVariantMap ? codes.toMap() : QVariantMap();
}

QString getDeviceAuthCodeBySerialNo(const QString& serialNo) {
    if (serialNo.isNull()) return QString();
    const QVariant code = readDeviceAuthCodePlist().value(serialNo);
    return code.typeId() == QMetaType::QString ? code.toString() : QString();
}

void ConvertNumArrayToChar(const QVariantList& array, int start, uint8_t* bytes, int count) {
    for (int i = 0; i < count; ++i) {
        const int index = start + i;
        bytes[i] = index >= 0 && index < array.size() ? uint8_t(array.at(index).toLongLong()) : 0;
    }
}

} // namespace QVCommonFunc

int copyPassword(QString* password, const QString& label, const QString& account) {
    if (!password || label.isEmpty() || account.isEmpty()) return kParamErr;
    return lookup(suiteItem(label, account), password);
}

void savePassword(const QString& password, const QString& label, const QString& account) {
    if (password.isNull() || label.isEmpty() || account.isEmpty()) {
        syslog(LOG_ERR, "savePassword, a password, label or account is missing.");
        return;
    }
    if (const int status = keychain::defaultStore().save(suiteItem(label, account), password.toStdString()))
        syslog(LOG_ERR, "savePassword failed. errCode = [%d].", status);
}

int copyKeyChainPassword(QString* password, const QString& macAddress) {
    int status = copyPassword(password, macAddress, macAddress);
    if (status == 0 || status == keychain::kAuthorizationDenied) return status;
    if (!password || macAddress.isEmpty()) return kParamErr;
    status = lookup({macAddress.toStdString(), macAddress.toStdString(), kManagerPasswordDescription, ""},
                    password);
    if (status != 0) return status;
    savePassword(*password, macAddress, macAddress);
    return 0;
}

uint64_t getHostId() {
    static std::once_flag once;
    static uint64_t hostId = 0;
    std::call_once(once, [] {
        const std::string support = qv::paths::applicationSupportDir();
        if (!support.empty()) {
            const QString wizard = QString::fromStdString(qv::paths::joinPath(support, kWizardSubPath));
            if (QFileInfo(wizard).isFile())
                hostId = qv::plist::readPlist(wizard)
                             .toMap()
                             .value(QStringLiteral("Wifi_ManagerID"))
                             .toString()
                             .toULongLong(nullptr, 16);
        }
        while (hostId == 0)
            hostId = QRandomGenerator::global()->generate64();
    });
    return hostId;
}

} // namespace qv::devicetrace
