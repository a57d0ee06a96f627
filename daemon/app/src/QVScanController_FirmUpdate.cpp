// The firmware-update check of the connected scanner: whether its firmware should be updated (a
// newer version the maker's service reports, or the minimum some models must reach, which the
// firmware image installed with the suite can serve) and, if so, the hand-off file the firmware
// updater reads. The checks run on the main thread, which owns the device objects they read; the
// hand-off file is deleted and written under the controller's firmware lock.

#include "QVScanController.h"
#include "QVUIController.h"
#include "QVXPCController.h"

#include "Alerts.h"
#include "ConfigKeys.h"
#include "FirmInfoCloud.h"
#include "QVCommonFunc.h"
#include "QVCustomInstallChk/QVCustomInstallChk.h"
#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "QVMonitorConfigController.h"
#include "qv/device/QVDevCtlRavenWifi.h"
#include "qv/device/QVDevCtlTamarack.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qv::resident {

namespace {

// The values firmHardwareType() returns. They also go into the hand-off file as DeviceType, except
// kFalcon, which firmUpdateScannerKeys() writes as 48.
enum : int { kFalcon = 17, kRobin = 32, kPlover = 50, kHarrier = 51, kMerlin = 52 };
// Written as UpdateMode into the hand-off file. Mode 0 comes with a FirmPath to download from,
// mode 3 has FirmPath removed, and mode 2 marks content built from the installation's own
// forced-update entry.
enum : int { kUpdateFromCloud = 0, kUpdateForced = 2, kUpdateFromLocalImage = 3 };
constexpr int kRowFirmUpdateRe = 20;
// Bits of the byte activeCapabilities() returns. For the Wi-Fi class the RED bit is merged in from
// a separate call, so code that tests these bits must go through that method rather than read the
// device's byte directly.
constexpr uint8_t kCapabilityRed = 0x80, kCapabilityBit6 = 0x40, kCapabilityBit5 = 0x20,
                  kCapabilitySearchablePdf = 0x01;
constexpr int kJapanese = 11;

const QString kLatest = QStringLiteral("latest_version");
const QString kSummaryUrl = QStringLiteral("summary_url");
const QString kDownloadUrl = QStringLiteral("download_url");
// A record without this key reads as 0, which all the checks here take as success.
const QString kCloudError = QStringLiteral("cloud_error_code");
// Set to 1 in the records localRecord() builds; firmUpdateContent() reads it to choose mode 3 over
// mode 0.
const QString kIsLocalFirm = QStringLiteral("isLocalFirm");
const QString kNeedForce = QStringLiteral("isNeedForceUpdate");
const QString kIsDeviceOn = QStringLiteral("isDeviceON");
const QString kIsSetUp = QStringLiteral("isSetUp");

// The firmware images installed with the suite, below the machine-wide application-support folder.
struct LocalFirm {
    // The same versions appear as literals in the getForceFirmUpdateInfo methods and in
    // checkFirmUpdate(). When a bundled image changes, the version here, the path below and those
    // literals have to change together, or the minimum and the image offered for it drift apart.
    const char* version;
    const char* image; // without ".bin" / ".sign"
};
// Types without a bundled image give nullopt, which localFirmImage() turns into an empty path and
// localFirmPresent() into false.
std::optional<LocalFirm> localFirmOf(int type) {
    switch (type) {
    case kPlover:
        return LocalFirm{"0M00", "Quelt/Quvindra/Zove/BundledFrim/Plover_0M00_JP"};
    case kRobin:
        return LocalFirm{"BF00", "Quelt/Quvindra/Zove/BundledFrim/Robin-1_BF00"};
    case kHarrier:
        return LocalFirm{"0V00", "Quelt/Quvindra/Zove/BundledFrim/Harrier_0V00"};
    default:
        return std::nullopt;
    }
}

// The maker's page that describes the firmware of a model.
QString firmwarePage(int type) {
    const QString host = localizedString(QStringLiteral("HelpManualHost"));
    // This page has the same path for all languages, so it returns before the region is worked
    // out.
    if (type == kHarrier) return host + QStringLiteral("/quvindra/harrier.html");
    // Any type other than kRobin that gets here is given the plover page; the callers pass only
    // the three types that have a bundled image.
    const QString model = type == kRobin ? QStringLiteral("robin") : QStringLiteral("plover");
    const QString region = config::languageId() == kJapanese ? QString() : QStringLiteral("/global/scanners");
    return host + region + QStringLiteral("/quvindra/dl/firmware/") + model + QStringLiteral(".html");
}

// Builds a record with the same keys the cloud code paths read, so the rest of the check need not
// care where a record came from. It does not look at the disk: whether the image is really
// installed is for localFirmPresent() to say. The download URL is empty because the image is
// already on the machine.
QVariantMap localRecord(int type) {
    const std::optional<LocalFirm> local = localFirmOf(type);
    return {{kLatest, QString::fromLatin1(local ? local->version : "")},
            {QStringLiteral("POST_TYPE"), 0},
            {QStringLiteral("release_date"), QString()},
            {kSummaryUrl, firmwarePage(type)},
            {kDownloadUrl, QString()},
            {QStringLiteral("target_app"), 1},
            {QStringLiteral("QC_RestFunc_Type"), 0},
            {QStringLiteral("QC_Serial_ID"), 0},
            {kIsLocalFirm, 1}};
}

// A record counts only if it exists, carries no error code and names a version. Without the last
// test an empty version would sort below every other one in the comparisons that follow.
bool usable(const std::optional<QVariantMap>& record) {
    return record && record->value(kCloudError).toInt() == 0 && !record->value(kLatest).toString().isEmpty();
}

// The local record, with the service's page when it named one.
QVariantMap withCloudPage(QVariantMap local, const QVariantMap& cloud) {
    const QString page = cloud.value(kSummaryUrl).toString();
    if (!page.isEmpty()) local.insert(kSummaryUrl, page);
    return local;
}

// Versions are compared as text, character by character, which works because they share one
// four-character form: "0L00" is below "0M00" because L sorts before M. An empty version means the
// firmware is unknown and is not treated as below the minimum, so an unread version does not force
// an update.
bool below(const QString& version, const char* minimum) {
    return !version.isEmpty() && version < QLatin1String(minimum);
}

} // namespace

// ---- facts of the connected scanner

bool QVScanController::firmScannerConnected() {
    // The device, not the user interface's view of it: the set-up wizard checks a scanner the user
    // interface is not told of yet.
    return isHasDeviceConnected();
}

int QVScanController::firmHardwareType() const {
    return m_ucHardWareType.load();
}

// The version comes from the stored scanner records, looked up by hardware type, and is not read
// from the device here. Empty means unknown; the callers test for that before they call a scanner
// current or outdated.
QString QVScanController::firmCurrentVersion() const {
    if (!m_pUIController) return {};
    return m_pUIController->scannerRecords()
        .getFirmVersionByDeviceType(firmHardwareType())
        .value_or(QString());
}

bool QVScanController::firmOnWifi() {
    // The network scanner is the current device while it is open.
    return wifiPrimaryOpen();
}

// Mode 1 is the Wi-Fi direct connection. The forced-update methods then skip the cloud and use the
// local record, and checkAndDoFirmUpdate() answers kFirmNotApplicable.
bool QVScanController::firmDirectMode() {
    return firmOnWifi() && getWifiScannerWifiMode() == 1;
}

bool QVScanController::firmRedMode() const {
    return m_pUIController && m_pUIController->bIsREDDevice();
}

// Nullopt and 0 mean different things: nullopt is no active device, 0 is a device that reports no
// capabilities. isNeedForceFirmUpdateForTamarack() answers false for the first and true for the
// second, so the two must not be merged.
std::optional<uint8_t> QVScanController::activeCapabilities() const {
    device::QVDevCtl* active = activeDevice();
    if (!active) return std::nullopt;
    if (const auto* tamarack = dynamic_cast<const device::QVDevCtlTamarack*>(active))
        return tamarack->VitalProductCapabilities();
    // This class reports RED through its own call, so the bit is added to the byte to give callers
    // the same layout as above.
    if (const auto* wifi = dynamic_cast<const device::QVDevCtlRavenWifi*>(active))
        return uint8_t((wifi->REDAuthentication() ? kCapabilityRed : 0) | wifi->VitalProductCapabilities());
    // The USB device classes do not report the capability byte: no capability is known.
    return uint8_t(0);
}

// Forces the update when bit 6 is clear, or when a RED device lacks bit 5. For example 0x00 gives
// true, 0x40 gives false, 0xC0 (RED and bit 6) gives true and 0xE0 gives false.
bool QVScanController::isNeedForceFirmUpdateForTamarack() {
    const std::optional<uint8_t> caps = activeCapabilities();
    if (!caps) return false;
    if (!(*caps & kCapabilityBit6)) return true;
    return (*caps & kCapabilityRed) && !(*caps & kCapabilityBit5);
}

bool QVScanController::isNPSupportSearchablePDF() {
    const std::optional<uint8_t> caps = activeCapabilities();
    return caps && (*caps & kCapabilitySearchablePdf);
}

// ---- the local images

QString QVScanController::localFirmImage(int type) const {
    const std::optional<LocalFirm> local = localFirmOf(type);
    const QString support =
        m_pUIController ? m_pUIController->scannerRecords().machineSupportDir() : QString();
    // An empty path stands for both no bundled image and no known support folder. The path
    // returned otherwise has no extension and has not been checked on disk.
    if (!local || support.isEmpty()) return {};
    return support + QLatin1Char('/') + QLatin1String(local->image);
}

// A RED device needs the ".sign" file beside the ".bin", so an image without its signature counts
// as absent when red is set. The flag is the caller's choice, not read from the device here.
bool QVScanController::localFirmPresent(int type, bool red) const {
    const QString image = localFirmImage(type);
    if (image.isEmpty()) return false;
    const QString bin = image + QStringLiteral(".bin");
    if (!QFileInfo::exists(bin)) {
        QVLOG_ERROR("LocalFirm is not exist, %s", qUtf8Printable(bin));
        return false;
    }
    if (red) {
        const QString sign = image + QStringLiteral(".sign");
        if (!QFileInfo::exists(sign)) {
            QVLOG_ERROR("LocalFirmSign is not exist, %s", qUtf8Printable(sign));
            return false;
        }
    }
    return true;
}

bool QVScanController::isLocalFirmExist() {
    const int type = firmHardwareType();
    // The Harrier image is not covered here; getPathOfLocalFirmForTamarack() answers for it.
    if (type != kRobin && type != kPlover) return false;
    return localFirmPresent(type, firmRedMode());
}

// Returns the full ".bin" path only when the image, and for a RED device its signature too, is on
// disk. getForceFirmUpdateInfoForTAMARACK() uses it simply as a presence test.
std::optional<QString> QVScanController::getPathOfLocalFirmForTamarack() {
    if (!localFirmPresent(kHarrier, firmRedMode())) return std::nullopt;
    return localFirmImage(kHarrier) + QStringLiteral(".bin");
}

// ---- the hand-off file

void QVScanController::deleteStaleFirmUpdateFile() {
    // While the wizard runs with a status other than 2, an existing hand-off file is left in
    // place. In every other case the checks start by removing it, so a result such as kFirmCurrent
    // does not leave an earlier update behind for the updater to read.
    const bool wizardKeeps = m_pUIController && m_pUIController->isWizardRunning() &&
                             m_pUIController->m_siWizardStatus.load() != 2;
    if (!wizardKeeps) deleteFirmUpdateFile();
}

// Takes the firmware lock itself, whereas writeFirmUpdateFile() leaves locking to its callers. The
// checks therefore call this before they enter their own locked block, not inside it.
void QVScanController::deleteFirmUpdateFile() {
    std::lock_guard lock(m_firmUpdateLock);
    const QString path = connection::getQueltQvFirmwareUpdatePlistPath();
    // A file that is already gone is no error; only a failed removal is logged.
    if (!path.isEmpty() && QFileInfo::exists(path) && !QFile::remove(path))
        QVLOG_ERROR("delete file %s failed.", qUtf8Printable(path));
}

// Empty on USB or without a configuration. The Wi-Fi name, MAC and IP keys are then still written,
// as empty strings.
QVariantMap QVScanController::wifiScannerInfoForFirm() {
    if (!firmOnWifi() || !m_pUIController || !m_pUIController->monitorConfig()) return {};
    return m_pUIController->monitorConfig()->commonValue(config::kComWifiInfo).toMap();
}

// The keys that describe the scanner, shared by every kind of hand-off file. They are read from
// the current device when the file is built, not when the record was fetched.
QVariantMap QVScanController::firmUpdateScannerKeys(const QVariantMap& scannerInfo) {
    const int type = firmHardwareType();
    return {{QStringLiteral("DeviceConnectType"), firmOnWifi() ? 1 : 0},
            {QStringLiteral("DeviceType"), type == kFalcon ? 48 : type},
            {QStringLiteral("Wifi_ScannerName"), scannerInfo.value(QStringLiteral("Name")).toString()},
            {QStringLiteral("Wifi_MACaddr"), scannerInfo.value(QStringLiteral("MacAddress")).toString()},
            {QStringLiteral("Wifi_IPaddr"), scannerInfo.value(QStringLiteral("Ip")).toString()},
            {QStringLiteral("AUKLETDevice"),
             type == kRobin && QVUIController::bIsAukletDevice(getCurrentDeviceSerialNumber(uint8_t(type)))
                 ? 1
                 : 0}};
}

// Turns a record, cloud or local, into the content of the hand-off file. It starts as a cloud
// update and is switched to the local image at the end if the record says so. withNeed decides
// whether NeedFirmUpdate is written at all: updateFirmUpdateFile() asks for it,
// updateFirmUpdateFileForDeviceON() does not.
QVariantMap QVScanController::firmUpdateContent(const QVariantMap& record, const QVariantMap& scannerInfo,
                                                bool withNeed) {
    const int type = firmHardwareType();
    QVariantMap content = firmUpdateScannerKeys(scannerInfo);
    content.insert(QStringLiteral("UpdateMode"), kUpdateFromCloud);
    content.insert(QStringLiteral("FirmVer"), record.value(kLatest).toString());
    content.insert(QStringLiteral("FirmPath"), record.value(kDownloadUrl).toString());
    content.insert(QStringLiteral("WebPageURL"), record.value(kSummaryUrl).toString());
    if (type == kHarrier || type == kMerlin) {
        content.insert(QStringLiteral("CurrentFirmVer"), firmCurrentVersion());
        if (withNeed)
            content.insert(QStringLiteral("NeedFirmUpdate"),
                           type == kHarrier && isNeedForceFirmUpdateForTamarack() ? 1 : 0);
    } else if (withNeed && (type == kRobin || type == kPlover) && firmRedMode()) {
        // Here the need comes from the flag getForceFirmUpdateInfoForRED() put in the record, and
        // a mandatory update is written as 2. For Harrier above it is worked out from the
        // capability bits and written as 1.
        content.insert(QStringLiteral("NeedFirmUpdate"), record.value(kNeedForce).toInt() == 1 ? 2 : 0);
    }
    // This has to follow the inserts above, since it overrides UpdateMode and takes FirmPath out
    // again; a local record has no download URL to offer.
    if (record.value(kIsLocalFirm).toInt() == 1) {
        content.insert(QStringLiteral("UpdateMode"), kUpdateFromLocalImage);
        content.remove(QStringLiteral("FirmPath"));
    }
    return content;
}

// Takes no lock, so a caller must hold m_firmUpdateLock, as both checks do. False means no path or
// a failed write; both are logged here.
bool QVScanController::writeFirmUpdateFile(const QVariantMap& content) {
    const QString path = connection::getQueltQvFirmwareUpdatePlistPath();
    if (path.isEmpty()) {
        QVLOG_ERROR("failed get QueltQvFirmwareUpdate.plist's path.");
        return false;
    }
    // The folder may not exist yet. The result is not tested because a folder that could not be
    // made shows up as a failed write just below.
    QDir().mkpath(QFileInfo(path).path());
    QString why;
    if (!qv::plist::writePlist(path, content, qv::plist::Format::Xml, &why)) {
        QVLOG_ERROR("QueltQvFirmwareUpdate.plist was not written: %s", qUtf8Printable(why));
        return false;
    }
    QVLOG_NOTICE("the firmware update of hardware type %d is handed to the firmware updater (mode %d).",
                 content.value(QStringLiteral("DeviceType")).toInt(),
                 content.value(QStringLiteral("UpdateMode")).toInt());
    return true;
}

// Unlike the device-on variant, this accepts whichever scanner is connected now and writes
// NeedFirmUpdate where the model uses it.
bool QVScanController::updateFirmUpdateFile(const std::optional<QVariantMap>& record,
                                            const QVariantMap& scannerInfo) {
    if (!record) return false;
    if (!firmScannerConnected()) {
        QVLOG_ERROR("no scanner is connected.");
        return false;
    }
    return writeFirmUpdateFile(firmUpdateContent(*record, scannerInfo, true));
}

// Starts from the entry the installation supplies instead of a record; an empty entry writes
// nothing.
bool QVScanController::updateFirmUpdateFileForForceFirmUpdate(const QVariantMap& entry,
                                                              const QVariantMap& scannerInfo) {
    if (entry.isEmpty()) return false;
    if (!firmScannerConnected()) {
        QVLOG_ERROR("no scanner is connected.");
        return false;
    }
    QVariantMap content = entry;
    // The order matters: inserting a map replaces keys that already exist, so the connected
    // scanner's facts win over those in the entry, and UpdateMode, set last, ends up as 2 whatever
    // the entry held.
    content.insert(firmUpdateScannerKeys(scannerInfo));
    content.insert(QStringLiteral("UpdateMode"), kUpdateForced);
    return writeFirmUpdateFile(content);
}

bool QVScanController::updateFirmUpdateFileForDeviceON(const std::optional<QVariantMap>& record,
                                                       const QVariantMap& scannerInfo,
                                                       const QString& serial) {
    if (!record) return false;
    const QVariantMap content = firmUpdateContent(*record, scannerInfo, false);
    // The test is by serial number, so the file is written only while the scanner the check began
    // with is still connected, not just any scanner.
    if (!isDeviceConnected(serial)) {
        QVLOG_ERROR("no scanner is connected.");
        return false;
    }
    return writeFirmUpdateFile(content);
}

// ---- the records

std::optional<QVariantMap> QVScanController::getForceFirmUpdateInfoForPLOVERLocal() {
    // Needs a connected scanner but asks neither the service nor the disk; the record always names
    // the bundled version.
    if (!firmScannerConnected()) return std::nullopt;
    return localRecord(kPlover);
}

// Every path returns a record: the service's when it is usable and preferred, otherwise the local
// one. Trouble with the service is reported through error, which the caller must look at as well
// as the record.
std::optional<QVariantMap> QVScanController::getForceFirmUpdateInfoForPLOVER(int* error) {
    const QVariantMap local = localRecord(kPlover);
    if (firmDirectMode()) return local;
    QVQcloudGetFirmInfo cloud = firmCloud();
    const std::optional<QVariantMap> domain = cloud.setServerDomain();
    if (!domain) {
        // Only over Wi-Fi is an unreachable service reported, and the caller then stops with that
        // code. On USB error stays untouched and the check goes on with the local record.
        if (firmOnWifi() && error) *error = kFirmCloudUnreachable;
        return local;
    }
    if (const int code = domain->value(kCloudError).toInt(); code != 0) {
        // On USB with the image on disk the update can be served without the service, so its error
        // code is not passed on.
        if (!firmOnWifi() && localFirmPresent(kPlover, false)) return local;
        if (error) *error = code;
        return local;
    }
    const std::optional<QVariantMap> found = cloud.getFirmInfoFromCloud(firmCurrentVersion(), kPlover, false);
    if (!usable(found)) return local;
    const QString latest = found->value(kLatest).toString();
    // Over Wi-Fi an equal version still goes to the service's download; on USB the bundled image
    // is preferred. If latest is "0M00", this is true on USB and false over Wi-Fi; "0N00" gives
    // false on both.
    const bool notNewer = firmOnWifi() ? latest < QLatin1String("0M00") : latest <= QLatin1String("0M00");
    // Without the image on disk the service's record is used even if it is not newer than the
    // bundled one, since nothing else could serve the update.
    if (notNewer && localFirmPresent(kPlover, false)) return withCloudPage(local, *found);
    return *found;
}

// Serves Robin and Plover, with Plover's values for any type other than Robin. It separates the
// version to reach (target) from the one below which the update is mandatory (threshold).
std::optional<QVariantMap> QVScanController::getForceFirmUpdateInfoForRED(int* error, int* need) {
    const int type = firmHardwareType();
    const bool robin = type == kRobin;
    const char* target = robin ? "BF00" : "0M00";
    const char* threshold = robin ? "BE00" : "0L00";
    const QString v = firmCurrentVersion();
    // The threshold lies one step under the target. A Robin at "BD00" is mandatory; one at "BE00"
    // is not, although checkFirmUpdate() still sends it here because it is below "BF00".
    const bool mandatory = below(v, threshold);
    if (mandatory && need) *need = 2;
    QVariantMap local = localRecord(robin ? kRobin : kPlover);
    local.insert(kNeedForce, mandatory);
    // The cloud is asked only when the installation's update type is 1 and the scanner is not in
    // Wi-Fi direct mode; otherwise the local record is the answer.
    if (QVCIFWUpateType() != 1 || firmDirectMode()) return local;
    QVQcloudGetFirmInfo cloud = firmCloud();
    const std::optional<QVariantMap> domain = cloud.setServerDomain();
    if (!domain) {
        // Robin over Wi-Fi is left out: it falls back to the local record without an error, while
        // Plover makes the caller stop.
        if (firmOnWifi() && type == kPlover && error) *error = kFirmCloudUnreachable;
        return local;
    }
    if (const int code = domain->value(kCloudError).toInt(); code != 0) {
        if (!firmOnWifi() && !localFirmPresent(type, true) && error) *error = code;
        return local;
    }
    const std::optional<QVariantMap> found = cloud.getFirmInfoFromCloud(v, type, robin);
    if (!usable(found)) return local;
    const QString latest = found->value(kLatest).toString();
    // The service's record wins when it is newer than the target, equal to it over Wi-Fi, or when
    // the image or its signature is missing. So a latest of "BF00" for a Robin on USB with both
    // files installed falls through to the local record below.
    if (latest > QLatin1String(target) || (latest == QLatin1String(target) && firmOnWifi()) ||
        !localFirmPresent(type, true)) {
        QVariantMap copy = *found;
        // The service's record does not get the flag from localRecord(), so it is added here;
        // firmUpdateContent() reads it for NeedFirmUpdate.
        copy.insert(kNeedForce, mandatory);
        return copy;
    }
    return withCloudPage(local, *found);
}

// Tries the service first and falls back to the bundled image. The capability bits (n) can make
// the update a must even when the version alone would not, and need tells the two apart: 2 for a
// must, 1 for an ordinary update.
std::optional<QVariantMap> QVScanController::getForceFirmUpdateInfoForTAMARACK(int* error, int* need) {
    const bool n = isNeedForceFirmUpdateForTamarack();
    const QString v = firmCurrentVersion();
    const QVariantMap local = localRecord(kHarrier);
    if (QVCIFWUpateType() == 1 && !firmDirectMode()) {
        QVQcloudGetFirmInfo cloud = firmCloud();
        const std::optional<QVariantMap> domain = cloud.setServerDomain();
        // This may be provisional: if the version is below the minimum and the bundled image is
        // present, error is set back to 0 further down.
        if (!domain && firmOnWifi() && error) *error = kFirmCloudUnreachable;
        if (domain && domain->value(kCloudError).toInt() == 0) {
            const std::optional<QVariantMap> found = cloud.getFirmInfoFromCloud(v, kHarrier, false);
            if (usable(found)) {
                const QString latest = found->value(kLatest).toString();
                // The service's record is considered only if it is newer than "0V00" or the image
                // is not on disk. Otherwise control drops to the minimum-version test below.
                if (!(latest <= QLatin1String("0V00") && getPathOfLocalFirmForTamarack())) {
                    // When the capability bits demand an update, the record is returned without
                    // comparing it with the current version.
                    if (n) {
                        if (need) *need = 2;
                        return *found;
                    }
                    if (latest <= v) return local;
                    if (need) *need = 1;
                    return *found;
                }
            }
        }
    }
    if (below(v, "0V00")) {
        // Below the minimum, with no service record chosen and no image on disk, nothing can serve
        // the update. The missing record and this code together make the caller answer
        // kFirmCloudUnreachable.
        if (!getPathOfLocalFirmForTamarack()) {
            if (error) *error = kFirmCloudUnreachable;
            return std::nullopt;
        }
        if (error) *error = 0;
        if (need) *need = n ? 2 : 1;
    }
    // At or above the minimum the local record still goes back: the caller compares its "0V00"
    // with the current version and answers kFirmCurrent.
    return local;
}

// Reports only a strictly newer version, and found repeats whether a record is returned. With an
// unknown, empty current version any version the service names counts as newer.
std::optional<QVariantMap> QVScanController::getCloudFirmUpdateInfo(bool* found) {
    if (found) *found = false;
    if (!firmScannerConnected() || QVCIFWUpateType() != 1) return std::nullopt;
    QVQcloudGetFirmInfo cloud = firmCloud();
    const std::optional<QVariantMap> domain = cloud.setServerDomain();
    if (!domain || domain->value(kCloudError).toInt() != 0) return std::nullopt;
    const int type = firmHardwareType();
    const QString v = firmCurrentVersion();
    const std::optional<QVariantMap> record = cloud.getFirmInfoFromCloud(v, type, firmBcp());
    if (!usable(record) || record->value(kLatest).toString() <= v) return std::nullopt;
    if (found) *found = true;
    return record;
}

// Built afresh for each use. Without a user-interface controller it is given a null configuration.
QVQcloudGetFirmInfo QVScanController::firmCloud() const {
    return QVQcloudGetFirmInfo(m_pUIController ? m_pUIController->monitorConfig() : nullptr);
}

bool QVScanController::firmBcp() const {
    if (!m_pUIController || !m_pUIController->monitorConfig()) return false;
    const QString serial = getCurrentDeviceSerialNumber(uint8_t(firmHardwareType()));
    return m_pUIController->monitorConfig()->deviceValue(config::kDevFirmCategory, serial).toInt() > 0;
}

int QVScanController::checkProfilesVersion() {
    const int t = firmHardwareType();
    const QString forced = QVCIForceFirmVersion(t);
    // Without a forced version the answer is the scanner-profile controller's, which keeps no
    // profile version of its own in this build: nothing to object to (0).
    if (forced.isEmpty() || firmOnWifi() || !firmScannerConnected()) return 0;
    const QString v = firmCurrentVersion();
    // Tests for a difference, not for an older version: with "0M00" forced, both "0L00" and "0N00"
    // give 999. checkAndDoFirmUpdate() relies on this exact value.
    return !v.isEmpty() && v != forced ? 999 : 0;
}

// ---- the checks

int QVScanController::checkFirmUpdate(const QVariantMap& parameters) {
    // This comes first because type, version and RED mode describe the connected scanner, and the
    // choice below depends on all three.
    if (!firmScannerConnected()) return kFirmNoScanner;
    const int t = firmHardwareType();
    const QString v = firmCurrentVersion();
    const bool red = firmRedMode();
    QVLOG_NOTICE("the firmware check of hardware type %d (firmware %s, %s, RED %d).", t, qUtf8Printable(v),
                 firmOnWifi() ? (getWifiScannerWifiMode() == 1 ? "Wi-Fi direct" : "Wi-Fi") : "USB", int(red));
    // Scanners below their model's minimum take the path that can use the bundled image; the rest
    // take the ordinary one. A Plover at "0L00" is sent to the former, one at "0M00" to the
    // latter.
    if (t == kPlover && below(v, "0M00") && !red)
        return checkAndDoForceFirmUpdateForDeviceHasLocalFirm(parameters, kPlover);
    if (red) {
        // Robin has a minimum only in RED mode; a non-RED Robin below "BF00" goes through the
        // ordinary check.
        if ((t == kRobin && below(v, "BF00")) || (t == kPlover && below(v, "0M00")) ||
            (t == kHarrier && below(v, "0V00")))
            return checkAndDoForceFirmUpdateForDeviceHasLocalFirm(parameters, t);
    } else if (t == kHarrier && below(v, "0V00")) {
        return checkAndDoForceFirmUpdateForDeviceHasLocalFirm(parameters, kHarrier);
    }
    // Only the device-on flag is passed on, since the set-up flag matters just for the pop-up
    // notification, which the ordinary check does not post.
    return checkAndDoFirmUpdate(parameters.value(kIsDeviceOn).toInt());
}

int QVScanController::checkAndDoForceFirmUpdateForPLOVER(const QVariantMap& parameters) {
    return checkAndDoForceFirmUpdateForDeviceHasLocalFirm(parameters, kPlover);
}

// The ordinary check: a version forced by the installation first, then the service or its cached
// answer. isDeviceOn is 1 for a check made because a scanner came on; only then may the cache be
// used and a notice sent.
int QVScanController::checkAndDoFirmUpdate(int isDeviceOn) {
    if (!firmScannerConnected()) return kFirmNoScanner;
    deleteStaleFirmUpdateFile();
    const int t = firmHardwareType();
    const bool wifi = firmOnWifi();
    const QString forcedVersion = QVCIForceFirmVersion(t);
    // On USB a forced version settles the matter and the service is not asked. Over Wi-Fi it is
    // ignored, as in checkProfilesVersion().
    if (!wifi && !forcedVersion.isEmpty()) {
        // The installation names the firmware this model must have (on USB).
        if (checkProfilesVersion() != 999) return kFirmCurrent;
        const QVariantMap entry = QVCIForceFirmUpdateInfo(t);
        if (entry.isEmpty()) {
            QVLOG_ERROR("failed to get force firm update info.");
            return kFirmNotApplicable;
        }
        std::lock_guard lock(m_firmUpdateLock);
        updateFirmUpdateFileForForceFirmUpdate(entry, wifiScannerInfoForFirm());
        return kFirmUpdateDue;
    }
    static const QList<int> overWifi{16, 17, 19, 32, 33, 34, 35, 36, 37, 38, 39, 50, 51, 156, 172};
    static const QList<int> overUsb{16, 17, 18, 19, 32, 40, 50, 51, 52};
    // The types accepted differ by connection: 18, 40 and 52 are in the USB list only, and 33 to
    // 39, 156 and 172 in the Wi-Fi list only. Wi-Fi direct is turned away whatever the type.
    if (wifi ? (getWifiScannerWifiMode() == 1 || !overWifi.contains(t)) : !overUsb.contains(t))
        return kFirmNotApplicable;
    const QString s = getCurrentDeviceSerialNumber(uint8_t(t));
    const QString v = firmCurrentVersion();
    QVQcloudGetFirmInfo cloud = firmCloud();
    std::optional<QVariantMap> record;
    if (isDeviceOn == 1) record = cloud.getFirmInfoFromCache(s, 7);
    // Remembers that the answer is new; a cached one still writes the hand-off file but sends no
    // notice.
    const bool fetched = !record;
    if (fetched) {
        const std::optional<QVariantMap> domain = cloud.setServerDomain();
        if (!domain) return kFirmCloudUnreachable;
        // The service's own code becomes the result of the check, so callers can see values other
        // than the kFirm constants.
        if (const int code = domain->value(kCloudError).toInt(); code != 0) return code;
        record = cloud.getFirmInfoFromCloud(v, t, firmBcp());
        if (!record) return kFirmNotApplicable;
        cloud.saveFirmInfoToCache(*record, s);
    }
    // Tested for cached and fresh records alike, as a record can carry an error code of its own.
    if (const int code = record->value(kCloudError).toInt(); code != 0) return code;
    // An unknown current version is not taken as current, so the check goes on to write the file.
    if (!v.isEmpty() && v == record->value(kLatest).toString()) return kFirmCurrent;
    {
        // The block ends the lock before the notice is sent, so the lock covers only the writing
        // of the file.
        std::lock_guard lock(m_firmUpdateLock);
        updateFirmUpdateFileForDeviceON(record, wifiScannerInfoForFirm(), s);
    }
    if (fetched && isDeviceOn == 1 && (wifi || forcedVersion.isEmpty()) && isDeviceConnected(s))
        sendFirmUpdateNotice(t);
    return kFirmUpdateDue;
}

// For scanners below their minimum. It picks the record by t and RED mode, then shares the same
// ending as the ordinary check: compare, write the file under the lock, notify. The serial comes
// from the connected scanner's type, not from t.
int QVScanController::checkAndDoForceFirmUpdateForDeviceHasLocalFirm(const QVariantMap& parameters, int t) {
    if (!firmScannerConnected()) return kFirmNoScanner;
    deleteStaleFirmUpdateFile();
    const int isDeviceOn = parameters.value(kIsDeviceOn).toInt();
    const QString s = getCurrentDeviceSerialNumber(uint8_t(firmHardwareType()));
    const QString v = firmCurrentVersion();
    const bool red = firmRedMode();
    QVQcloudGetFirmInfo cloud = firmCloud();
    std::optional<QVariantMap> record;
    if (isDeviceOn == 1) record = cloud.getFirmInfoFromCache(s, 1);
    const bool fetched = !record;
    int error = 0;
    // The methods called here decide between service and bundled image. A non-RED Robin, or any
    // other type, matches no branch and ends as kFirmNotApplicable.
    if (fetched) {
        int need = 0;
        if (t == kPlover && !red)
            record = getForceFirmUpdateInfoForPLOVER(&error);
        else if ((t == kPlover || t == kRobin) && red)
            record = getForceFirmUpdateInfoForRED(&error, &need);
        else if (t == kHarrier)
            record = getForceFirmUpdateInfoForTAMARACK(&error, &need);
        if (record) cloud.saveFirmInfoToCache(*record, s);
        // For Harrier an unreachable service ends the check only if there is no record either,
        // because the bundled image may still serve it. For Plover and Robin, on the next line,
        // the code ends the check even when a local record came back.
        if (t == kHarrier && !record && error == kFirmCloudUnreachable) return kFirmCloudUnreachable;
        if (error == kFirmCloudUnreachable && (t == kPlover || t == kRobin)) return kFirmCloudUnreachable;
    }
    if (!record) return kFirmNotApplicable;
    // Compares by order: at "0M00" or "0N00" a record naming "0M00" means current, while "0L00"
    // goes on.
    if (!v.isEmpty() && v >= record->value(kLatest).toString()) return kFirmCurrent;
    {
        std::lock_guard lock(m_firmUpdateLock);
        updateFirmUpdateFileForDeviceON(record, wifiScannerInfoForFirm(), s);
    }
    // Repeated device-on checks answered from the cache do not notify again, and a scanner
    // unplugged in the meantime causes no notice.
    if (fetched && isDeviceOn == 1 && isDeviceConnected(s)) {
        sendFirmUpdateNotice(t);
        // The pop-up is held back when the check is part of set-up; the notice above is sent in
        // both cases.
        if (parameters.value(kIsSetUp).toInt() == 0 && m_pUIController)
            m_pUIController->postFirmUpdatePopNotification();
    }
    return kFirmUpdateDue;
}

// The XPC controller composes the notice and passes it to the callback, which writes it as a plist
// and returns the outcome as an int.
void QVScanController::sendFirmUpdateNotice(int hardwareType) {
    QVXPCController* xpc = m_pUIController ? m_pUIController->xpcController() : nullptr;
    if (!xpc) return;
    xpc->sendFirmUpdateMessage(hardwareType, [](const QVariantMap& notice) {
        return int(config::QVCommonFunc::writeNoticePlist(notice));
    });
}

// A check the user asked for. With isDeviceON at 0 it skips the cache and sends no notice; the
// outcome travels in the reply instead. A missing request is logged and gets no reply.
void QVScanController::checkAndDoFirmUpdateFromUpdateButton(const std::optional<QVariantMap>& request) {
    if (!request) {
        QVLOG_ERROR("userInfo is nil.");
        return;
    }
    const int code = checkFirmUpdate(QVariantMap{{kIsDeviceOn, 0}, {kIsSetUp, 0}});
    // The reply begins as a copy of the request, so the sender gets its own keys back along with
    // ERROR_CODE.
    QVariantMap reply = *request;
    reply.insert(QStringLiteral("ERROR_CODE"), code);
    QVLOG_NOTICE("[XPC] the firmware check answers %d.", code);
    if (m_pUIController) m_pUIController->postXPCReply(kRowFirmUpdateRe, reply);
}

} // namespace qv::resident
