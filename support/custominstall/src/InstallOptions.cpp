// The options an administrator's customised installation leaves in the machine-wide support
// folders: the main custom-install file, the profile options, the network-access settings and the
// forced firmware update. `initCustomInstallInfo` reads them once; the getters answer the values
// read, the defaults before.
#include "QVCustomInstallChk/QVCustomInstallChk.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/defaults/CloudModeFile.h"
#include "qv/plist/QtPlist.h"

#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>

namespace {

constexpr char kCustomizeFolder[] = "/Quelt/Quvindra/Zove/Customize";
constexpr char kConfigFolder[] = "/Quelt/Quvindra/Zove/Config";
constexpr int kVersionSupplementMax = 24;

// A machine-wide folder of the suite: the first data folder that holds it, else where the first
// data folder would hold it; empty without data folders.
QString machineFolder(const char* suffix) {
    // The folders are tried in the order given, and the first that exists wins even if the wanted
    // file is only in a later one. The fallback path may not exist, so callers test for the file.
    const std::vector<std::string> dirs = qv::paths::dataDirs();
    for (const std::string& dir : dirs) {
        const QString folder = QString::fromStdString(dir) + QLatin1String(suffix);
        if (QFileInfo(folder).isDir()) return folder;
    }
    return dirs.empty() ? QString() : QString::fromStdString(dirs.front()) + QLatin1String(suffix);
}
// Empty without data folders or without a name. Otherwise only the path is built; whether the file
// exists is not checked.
QString fileIn(const char* folderSuffix, const QString& name) {
    const QString folder = machineFolder(folderSuffix);
    return folder.isEmpty() || name.isEmpty() ? QString() : folder + u'/' + name;
}

// Floating-point values are refused even when whole, so a real 1.0 does not pass as 1.
bool isInteger(const QVariant& v) {
    return qv::plist::variantIsNumber(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
}
// An integer value of `dict` within [low, high], else nothing.
std::optional<qint64> integerIn(const QVariantMap& dict, const char* key, qint64 low, qint64 high) {
    const QVariant v = dict.value(QLatin1String(key));
    if (!isInteger(v)) return std::nullopt;
    const qint64 n = v.toLongLong();
    if (n < low || n > high) return std::nullopt;
    return n;
}

// The initial values are the defaults: the getters answer them before initialisation, and each
// stays when its key is missing or its value is refused.
struct Options {
    // The main custom-install file.
    QString versionSupplement;
    qint64 silentConnect = 0;
    bool accountNoView = false;
    // Kept as the variant that was read, so QVCIAllInfo hands on the number in its own type.
    QVariant modify = 0;
    QString defaultSettingPath;
    QVariantMap forcedFirmware;
    // The profile options.
    qint64 profileReset = 0;
    qint64 profileManagedType = 0;
    // The network-access settings.
    qint64 serialNumber = 1;
    qint64 firmwareUpdate = 1;
};

// Guards g_options. Readers copy the whole structure under it, and initCustomInstallInfo replaces
// it in one assignment, so nobody sees a half-read set.
QMutex g_lock;
Options g_options;

// The forced firmware update of the installation: kept only when it names a version and an existing
// image.
void readForcedFirmware(Options& o) {
    // Returning early leaves the map empty, which means no forced update. The image is checked
    // only now, not again when the entry is asked for.
    const QString path = fileIn(kCustomizeFolder, QStringLiteral("QueltQvFirmwareUpdate.plist"));
    if (path.isEmpty() || !QFileInfo::exists(path)) return;
    const QVariantMap entry = qv::plist::readPlist(path).toMap();
    const QVariant version = entry.value(QStringLiteral("FirmVer"));
    const QVariant image = entry.value(QStringLiteral("FirmPath"));
    if (version.typeId() != QMetaType::QString || version.toString().isEmpty()) return;
    if (image.typeId() != QMetaType::QString || !QFileInfo(image.toString()).isFile()) return;
    // The whole entry is kept, since the hardware type it is meant for is compared later, in
    // QVCIForceFirmUpdateInfo.
    o.forcedFirmware = entry;
}

int readSettings(Options& o) {
    const QString path = fileIn(kCustomizeFolder, QStringLiteral("Setting.plist"));
    if (path.isEmpty()) {
        QVLOG_ERROR("Failed to get custom install Setting.plist path.");
        return 1;
    }
    if (!QFileInfo::exists(path)) return 1;
    // Set as soon as Setting.plist exists, so it holds for an unreadable one too.
    // DefaultSetting.plist itself need not exist.
    o.defaultSettingPath = fileIn(kCustomizeFolder, QStringLiteral("DefaultSetting.plist"));
    QString error;
    const QVariant read = qv::plist::readPlist(path, &error);
    if (!error.isEmpty() || read.typeId() != QMetaType::QVariantMap) {
        // A file that is there but cannot be read stands for a customised installation.
        QVLOG_ERROR("Failed to read custom install Setting.plist.");
        // These values take the place of the file's content, and the forced firmware update is not
        // read in this case.
        o.versionSupplement = QStringLiteral("Custom");
        o.silentConnect = 1;
        o.accountNoView = true;
        return 2;
    }
    const QVariantMap s = read.toMap();
    if (const QVariant m = s.value(QStringLiteral("Modify")); qv::plist::variantIsNumber(m)) o.modify = m;
    // The limit is inclusive, and a longer text is ignored rather than cut: 25 characters leave
    // the supplement empty.
    if (const QVariant v = s.value(QStringLiteral("VersionSupplement"));
        v.typeId() == QMetaType::QString && v.toString().size() <= kVersionSupplementMax)
        o.versionSupplement = v.toString();
    if (const QVariant v = s.value(QStringLiteral("QVAccountNoView")); qv::plist::variantIsNumber(v))
        o.accountNoView = v.toDouble() != 0;
    // Each key is judged by itself, so a bad value here, such as 2, keeps the default 0 and does
    // not affect the other options.
    if (const auto n = integerIn(s, "SilentConnect", 0, 1)) o.silentConnect = *n;
    readForcedFirmware(o);
    return 0;
}

// One of the two smaller option files, read into `apply`; logged when it cannot be read.
void readOptionFile(const char* folder, const char* name,
                    const std::function<void(const QVariantMap&)>& apply) {
    // The callback gets only a dictionary that was read without error and runs before this
    // function returns, so it may capture the caller's locals by reference. A missing file is no
    // error and leaves the defaults.
    const QString path = fileIn(folder, QLatin1String(name));
    if (path.isEmpty()) {
        QVLOG_ERROR("Failed to get %s path.", name);
        return;
    }
    if (!QFileInfo::exists(path)) return;
    QString error;
    const QVariant read = qv::plist::readPlist(path, &error);
    if (!error.isEmpty() || read.typeId() != QMetaType::QVariantMap) {
        QVLOG_ERROR("Failed to read %s.", name);
        return;
    }
    apply(read.toMap());
}

// Returns a copy, so the lock is held only while copying and the caller can use the values
// afterwards without it.
Options current() {
    QMutexLocker lock(&g_lock);
    return g_options;
}

} // namespace

// Collects everything in a local set that starts from the defaults, so a second run forgets
// options whose files have gone. Only Setting.plist decides the result; trouble with the smaller
// files is just logged.
int initCustomInstallInfo() {
    Options o;
    const int result = readSettings(o);
    if (o.accountNoView) {
        // Without the cloud-account views the suite runs in local mode.
        qv::CloudModeFile cloudMode;
        // The reset is tried only when the file exists and its mode is 1. A failure is logged and
        // neither stops the reading nor changes the result.
        if (cloudMode.exists() && cloudMode.mode() == 1 && !cloudMode.resetToLocalIfCloud(false))
            QVLOG_ERROR("Failed change to local mode.");
    }
    readOptionFile(kCustomizeFolder, "ProfileOption.plist", [&](const QVariantMap& d) {
        // The range is 0 to 2, so a ProfileReset of 3 is refused and the value stays 0.
        if (const auto n = integerIn(d, "ProfileReset", 0, 2)) o.profileReset = *n;
        if (const auto n = integerIn(d, "ProfileManagedType", 0, 1)) o.profileManagedType = *n;
    });
    readOptionFile(kConfigFolder, "QVNetworkAccessSetting.plist", [&](const QVariantMap& d) {
        if (const auto n = integerIn(d, "SerialNumber", 0, 1)) o.serialNumber = *n;
        if (const auto n = integerIn(d, "FWUpdate", 0, 1)) o.firmwareUpdate = *n;
    });
    // Taken only after all files are read, so that getters on other threads do not wait for the
    // disk.
    QMutexLocker lock(&g_lock);
    g_options = o;
    return result;
}

bool QVCIAccountNoView() {
    return current().accountNoView;
}
QString QVCIVersionSupplement() {
    return current().versionSupplement;
}
int QVCISilentConnect() {
    return int(current().silentConnect);
}
QString QVCIDefaultSettingPath() {
    return current().defaultSettingPath;
}
QString QVCITemplatePath() {
    return {};
}
int QVCIProfileReset() {
    return int(current().profileReset);
}
int QVCIProfileManagedType() {
    return int(current().profileManagedType);
}
int QVCISerialNumberType() {
    return int(current().serialNumber);
}
int QVCIFWUpateType() {
    return int(current().firmwareUpdate);
}
// Worked out from the data folders at each call, so this path and the next do not depend on
// initCustomInstallInfo.
QString QVCIMakerDefaultSettingPath() {
    return fileIn(kCustomizeFolder, QStringLiteral("PresetSeeder/DefaultProfiles/DefaultSetting.plist"));
}
QString QVCIAppSettingsFolderPath() {
    return fileIn(kCustomizeFolder, QStringLiteral("PresetSeeder/DefaultProfiles/AppSettings"));
}

QVariantMap QVCIAllInfo() {
    // One copy serves all entries, so they come from the same initialisation.
    const Options o = current();
    return {{QStringLiteral("VersionSupplement"), o.versionSupplement},
            {QStringLiteral("SilentConnect"), o.silentConnect},
            {QStringLiteral("QVAccountNoView"), o.accountNoView},
            {QStringLiteral("Modify"), o.modify},
            {QStringLiteral("DefaultSetting"), o.defaultSettingPath},
            {QStringLiteral("Template"), QString()}};
}

QVariantMap QVCIForceFirmUpdateInfo(int hardwareType) {
    const QVariantMap entry = current().forcedFirmware;
    if (entry.isEmpty()) return {};
    // Type 17 looks for an entry stored under 48: with a DeviceType of 48 both 17 and 48 get the
    // entry, other types an empty map.
    const int wanted = hardwareType == 17 ? 48 : hardwareType;
    return entry.value(QStringLiteral("DeviceType")).toInt() == wanted ? entry : QVariantMap();
}

// An empty map has no FirmVer, so the answer is then an empty string.
QString QVCIForceFirmVersion(int hardwareType) {
    return QVCIForceFirmUpdateInfo(hardwareType).value(QStringLiteral("FirmVer")).toString();
}

bool QVCIIsBlackKestrelRegion() {
    static const QStringList regions{"US", "CA", "MX", "AR", "CO", "CL", "PE"};
    // Uses the default locale's territory, not the place of the machine. The code is empty when
    // the locale names no territory, which counts as outside the regions.
    const QString country = QLocale::territoryToCode(QLocale().territory());
    return !country.isEmpty() && regions.contains(country, Qt::CaseInsensitive);
}

bool QVCIIsAukletSupportRegion() {
    return true;
}
