/*
 * Reads and writes the small property lists in which the wizard, the Wi-Fi tool and the firmware
 * update leave their state under the application support folder. Readers load the whole dictionary
 * and check the type of each value, so a missing file or a value of the wrong type gives a default
 * instead of an error. Flag writers create the folder first and then change one key through the
 * locked update. The cloud-mode file goes through CloudModeFile instead, and a path passed in for
 * it is only compared with that class's own path.
 */
#include "qv/wizard/SettingsFiles.h"

#include "LockedPlist.h"
#include "QVCommonFunc.h"
#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/defaults/CloudModeFile.h"
#include "qv/plist/QtPlist.h"
#include "qv/wizard/WizardConstants.h"

#include <QDir>
#include <QFileInfo>

namespace qv::wizard {

namespace {

QString appSupport() {
    return QString::fromStdString(qv::paths::applicationSupportDir());
}

// No separator is added between the three pieces, so the constants have to bring their own
// slashes. An empty support folder gives an empty path, which readFile and setFlag report as an
// error.
QString pathIn(const char* folder, const char* file) {
    const QString support = appSupport();
    if (support.isEmpty()) return {};
    return support + QLatin1String(folder) + QLatin1String(file);
}

// The dictionary of an existing file; nullopt (logged with `missing`) when there is no file, and an
// empty dictionary when it does not hold one.
std::optional<QVariantMap> readFile(const QString& path, const char* missing) {
    if (path.isEmpty()) {
        QVLOG_ERROR("appSupportPath error");
        return std::nullopt;
    }
    if (!QFileInfo::exists(path)) {
        QVLOG_ERROR("%s", missing);
        return std::nullopt;
    }
    QString error;
    const QVariant root = qv::plist::readPlist(path, &error);
    if (root.typeId() != QMetaType::QVariantMap) {
        QVLOG_ERROR("%s does not hold a dictionary: %s", qUtf8Printable(path), qUtf8Printable(error));
        // A damaged file is treated like one without keys, so callers fall back to their defaults
        // per key; nullopt is kept for a path or file that isn't there.
        return QVariantMap();
    }
    return root.toMap();
}

// Callers compare the optional directly with a number: nullopt == 1 is false, so a missing key and
// a non-numeric value both count as "not set".
std::optional<qint64> integerOf(const QVariantMap& dict, const char* key) {
    const QVariant v = dict.value(QLatin1String(key));
    if (!qv::plist::variantIsNumber(v)) return std::nullopt;
    return qv::plist::variantAsInteger(v);
}

QString stringOf(const QVariantMap& dict, const char* key) {
    const QVariant v = dict.value(QLatin1String(key));
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

constexpr char kStatusMissing[] = "Get WizardStatus.plist file path failed.";
constexpr char kWifiToolMissing[] = "Get QueltQvWizard.plist file path failed.";
constexpr char kFirmUpMissing[] = "Get QueltQvFirmwareUpdate.plist file path failed.";

// Sets one key of a file to the integer 1, keeping the others.
bool setFlag(const QString& path, const char* key) {
    if (path.isEmpty()) {
        QVLOG_ERROR("appSupportPath error");
        return false;
    }
    const QString folder = QFileInfo(path).absolutePath();
    // A folder that can't be made is only logged here; the update that follows decides the result.
    if (!QFileInfo::exists(folder) && !generateFolderFromPath(folder))
        QVLOG_ERROR("generateFolderFromPath failed.");
    const bool ok = qv::config::updateLockedPlist(path, [key](QVariantMap& dict) {
        dict.insert(QLatin1String(key), qint64(1));
        return true;
    });
    if (!ok) QVLOG_ERROR("%s could not be written.", qUtf8Printable(path));
    return ok;
}

bool isCloudModeFile(const QString& path) {
    // absoluteFilePath makes relative and absolute spellings comparable but does not resolve
    // symbolic links, so a link to the file is refused.
    if (QFileInfo(path).absoluteFilePath() == QFileInfo(CloudModeFile().filePath()).absoluteFilePath())
        return true;
    QVLOG_ERROR("%s is not the cloud-mode file.", qUtf8Printable(path));
    return false;
}

qint64 modeValue(ScanMode mode) {
    return mode == ScanMode::CloudMode ? 1 : 0;
}

} // namespace

QString wizardStatusPlistPath() {
    return pathIn(PATH_QUVINDRA_DAZU_NOTICE, PLIST_FILE_WIZARDSTATUS);
}

QString wifiToolPlistPath() {
    return pathIn(PATH_QUVINDRA_DAZU_WIZARD, PLIST_FILE_QUELTQVWIZARD);
}

QString firmUpdatePlistPath() {
    return pathIn(PATH_QUVINDRA_DAZU_WIZARD, PLIST_FILE_FIRMUPDATE);
}

bool readWizardLaunchedStatusPlist() {
    const auto dict = readFile(wizardStatusPlistPath(), kStatusMissing);
    return dict && integerOf(*dict, KEY_WIZARDLAUNCHED) == 1;
}

bool writeWizardLaunchedStatusPlist() {
    return setFlag(wizardStatusPlistPath(), KEY_WIZARDLAUNCHED);
}

// Unlike the launched flag, the stored number itself is returned, with 0 for a missing file, key
// or number.
qint64 readWizardLaunchedStatusPlistForSocial() {
    const auto dict = readFile(wizardStatusPlistPath(), kStatusMissing);
    return dict ? integerOf(*dict, KEY_LOGIN).value_or(0) : 0;
}

bool writeWizardLaunchedStatusPlistForSocial() {
    return setFlag(wizardStatusPlistPath(), KEY_LOGIN);
}

std::pair<bool, QString> readFirmUpStatusPlist() {
    const QString path = firmUpdatePlistPath();
    const auto dict = readFile(path, kFirmUpMissing);
    if (!dict) return {false, QString()};
    // An update is pending only with a firmware version and, besides it, either a firmware path or
    // update mode 3. A version with mode 3 and no path counts; a path without a version does not.
    const bool pending = !stringOf(*dict, KEY_FIRMVER).isEmpty() &&
                         (!stringOf(*dict, KEY_FIRMPATH).isEmpty() || integerOf(*dict, KEY_UPDATEMODE) == 3);
    if (!pending) return {false, QString()};
    return {true, path};
}

std::tuple<bool, qint64, qint64> readWifiToolKeyFromPlist() {
    const auto dict = readFile(wifiToolPlistPath(), kWifiToolMissing);
    if (!dict || integerOf(*dict, KEY_WIFITOOL) != 1) return {false, 0, 0};
    const auto type = integerOf(*dict, DEVICETYPE);
    const auto mode = integerOf(*dict, WIFITOOL_WIZARDMODE);
    // The two numbers are only useful together, so if one is missing both are reported as 0, while
    // the first value still says that the flag was set.
    if (!type || !mode) return {true, 0, 0};
    return {true, *type, *mode};
}

// Accepts 1 to 32 ASCII characters: "AB-12" passes, "-AB" fails on its first character and a text
// of 33 characters fails on its length. The explicit ranges keep out letters and digits of other
// scripts, which QChar's own tests would let in.
bool isScannerSerialNumber(const QString& text) {
    if (text.isEmpty() || text.size() > 32) return false;
    // Letters and digits, and hyphens after the first: never an option a program would read.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        const bool alnum =
            (ch >= u'0' && ch <= u'9') || (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z');
        if (!alnum && (ch != u'-' || i == 0)) return false;
    }
    return true;
}

WifiToolReturn readWifiToolReturnCodeFromPlist() {
    const auto dict = readFile(wifiToolPlistPath(), kWifiToolMissing);
    if (!dict) return {};
    const auto code = integerOf(*dict, KEY_WIFITOOL_RETURNCODE);
    if (!code) return {};
    // A serial number is passed on only with return code 0; any other code comes back with an
    // empty one.
    if (*code != 0) return {*code, QString()};
    // The serial number is the tool's word about a scanner: only a scanner's serial number counts.
    const QString serial = stringOf(*dict, KEY_WIFITOOL_SERIALNUMBER);
    if (!isScannerSerialNumber(serial)) {
        if (!serial.isEmpty()) QVLOG_ERROR("the Wi-Fi tool's serial number is not one: it is left out");
        // A refused serial number does not turn the result into a failure: the code stays 0.
        return {0, QString()};
    }
    return {0, serial};
}

// Creates the file in local mode when it isn't there yet, so reading can write to disk. The last
// value is false only if that creation fails; a file without a mode still gives true, with local
// mode. Any stored number other than 0 means cloud mode.
std::tuple<QString, ScanMode, bool> loadScanModeFromPlist() {
    CloudModeFile file;
    const QString path = file.filePath();
    if (!file.exists() && !createCloudModePlist(path, ScanMode::LocalMode)) {
        QVLOG_ERROR("Create file failed");
        return {QString(), ScanMode::LocalMode, false};
    }
    const auto mode = file.mode();
    if (!mode) QVLOG_WARN("The cloud-mode file holds no mode; local mode is used.");
    return {path, mode.value_or(0) != 0 ? ScanMode::CloudMode : ScanMode::LocalMode, true};
}

bool createCloudModePlist(const QString& path, ScanMode mode) {
    if (!isCloudModeFile(path)) return false;
    CloudModeFile file;
    if (!file.create(modeValue(mode), false)) {
        QVLOG_ERROR("unable to create the file: %s", qUtf8Printable(file.lastError()));
        return false;
    }
    return true;
}

// A missing file is first created in local mode and then set to the wanted one, so if setMode
// fails after that, a file in local mode remains.
bool updateCloudModePlist(const QString& path, ScanMode mode) {
    if (!isCloudModeFile(path)) return false;
    CloudModeFile file;
    if (!file.exists() && !createCloudModePlist(path, ScanMode::LocalMode)) {
        QVLOG_ERROR("Create file failed");
        return false;
    }
    if (!file.setMode(modeValue(mode))) {
        QVLOG_ERROR("unable to create the file: %s", qUtf8Printable(file.lastError()));
        return false;
    }
    return true;
}

bool writeDeviceAuthCodePlist(const QString& serialNumber, const QString& authCode) {
    const QString path = qv::config::QVCommonFunc::deviceAuthCodePlistPath();
    if (path.isEmpty()) {
        QVLOG_ERROR("appSupportPath error");
        return false;
    }
    // The serial number is the key under which the token is stored, so an empty one is refused
    // before anything is created.
    if (serialNumber.isEmpty()) {
        QVLOG_ERROR("A device token needs the scanner's serial number.");
        return false;
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(folder) && !generateFolderFromPath(folder))
        QVLOG_ERROR("generateFolderFromPath failed.");
    // The token itself is never logged.
    const bool ok = qv::config::QVCommonFunc::setDeviceAuthCodeBySerialNo(serialNumber, authCode);
    if (!ok) QVLOG_ERROR("The device token of %s could not be stored.", qUtf8Printable(serialNumber));
    return ok;
}

// Makes the missing folders one level at a time, since mkdir creates a single level: "/a/b" tries
// "/a", then "/a/b", and the relative "a/b" tries "./a", then "./a/b". Levels made before a
// failure are left in place. An existing path returns true at once, even if it is a file.
bool generateFolderFromPath(const QString& path) {
    if (path.isEmpty()) return false;
    if (QFileInfo::exists(path)) return true;
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    QString partial = path.startsWith(u'/') ? QString() : QStringLiteral(".");
    for (const QString& part : parts) {
        partial += u'/' + part;
        if (QFileInfo::exists(partial)) continue;
        if (!QDir().mkdir(partial)) {
            QVLOG_ERROR("The folder %s could not be created.", qUtf8Printable(partial));
            return false;
        }
    }
    return true;
}

} // namespace qv::wizard
