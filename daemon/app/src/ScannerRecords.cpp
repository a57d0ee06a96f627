/*
 * Maintains the scanner records by reading a whole value from the configuration or a plist,
 * changing the copy and writing it back. Enabled scanners are appended as they connect and read
 * back in reverse as connection candidates, each with its password resolved; a keychain refusal
 * met on the way keeps that MAC address out of later keychain lookups until it is deleted from the
 * refusal list. Saving a serial number runs through scrambling and dictionary building, and a
 * failure in either stops the write. Paths, password access and device lookup are injected
 * functions, and an unset one counts as a missing value.
 */
#include "ScannerRecords.h"

#include "PasswordItems.h"
#include "QVMainController.h"
#include "ResidentUtils.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/defaults/CloudModeFile.h"
#include "qv/defaults/Defaults.h"
#include "qv/device/QVDevCtl.h"
#include "qv/plist/QtPlist.h"

#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace qv::resident {

namespace {

constexpr uint32_t kRecordFailure = 0xF0000001u;
// The one keychain status that drops a scanner from the candidates and is remembered; other
// failures just leave its password empty.
constexpr int kKeychainAccessRefused = -25293;
constexpr char kDownloadInfoSubPath[] = "Quelt/Quvindra/Zove/DownLoadInfo";
constexpr char kSerialRecordName[] = "QueltQvDev.plist";
constexpr char kWizardSubPath[] = "Quelt/Quvindra/Quvindra Zove/Wizard";
constexpr char kFirmwareUpdateName[] = "QueltQvFirmwareUpdate.plist";
constexpr uint16_t kPropFirmware = 31;
constexpr uint16_t kPropSerialNumber = 52;

const QString kMac = QStringLiteral("MacAddress");
const QString kSerial = QStringLiteral("SerialNo");
const QString kIp = QStringLiteral("Ip");
const QString kPasswordExist = QStringLiteral("PassWordExist");
const QString kHistory = QStringLiteral("History");
const QString kRecent = QStringLiteral("Recent");
const QString kDev = QStringLiteral("Dev");

QString str(const char* s) {
    return QString::fromLatin1(s);
}

// Empty or missing values match nothing, not even each other. Without that, two records that both
// lack a MAC address would be taken for the same scanner.
bool sameText(const QVariant& a, const QVariant& b) {
    return a.isValid() && b.isValid() && !a.toString().isEmpty() &&
           a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
}

// The daemon's settings with the defaults of the records.
struct ResidentSettings {
    qv::Defaults settings{bundleIdResident()};
    // Registering the defaults at construction gives each user of this struct a usable key, offset
    // and password even when the settings hold none.
    ResidentSettings() {
        settings.registerDefaults({{str(kSerialScrambleKeySetting), str(kDefaultSerialScrambleKey)},
                                   {str(kSerialScrambleOffsetSetting), kDefaultSerialScrambleOffset},
                                   {str(kHostIdPasswordSetting), str(kDefaultHostIdPassword)}});
    }
};

// Text of a property read: the bytes up to the first zero, in the scalar area and then the data area.
QString propertyText(const device::QV_PROPVALUE& v) {
    // Both areas are joined before the zero is searched, because a text that fills the scalar area
    // runs on into the data area. Without any zero, all bytes of both areas are the text.
    QByteArray bytes(reinterpret_cast<const char*>(v.scalar), sizeof v.scalar);
    bytes.append(reinterpret_cast<const char*>(v.data), sizeof v.data);
    const qsizetype end = bytes.indexOf('\0');
    return QString::fromLatin1(end < 0 ? bytes : bytes.left(end));
}

bool readableAndWritable(const QString& path) {
    return ::access(path.toLocal8Bit().constData(), R_OK | W_OK) == 0;
}

// An empty folder gives an empty path rather than a bare relative one, so callers can test the
// result for "no such place".
QString joined(const std::string& folder, const char* sub) {
    if (folder.empty()) return {};
    return QString::fromStdString(qv::paths::joinPath(folder, sub));
}

} // namespace

ScannerRecords::ScannerRecords(QVMonitorConfig* config, Places places)
    : m_config(config), m_places(std::move(places)) {}

// The places are functions, not stored strings, so each path is worked out anew whenever a record
// is read or written.
ScannerRecords::Places ScannerRecords::defaultPlaces() {
    Places p;
    p.wizardPlist = [] {
        const QString folder = joined(qv::paths::applicationSupportDir(), kWizardSubPath);
        return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + str("QueltQvWizard.plist");
    };
    p.machineSupportDir = [] {
        const std::vector<std::string> dirs = qv::paths::dataDirs();
        return dirs.empty() ? QString() : QString::fromStdString(dirs.front());
    };
    p.firmwareUpdateFile = [] {
        const QString folder = joined(qv::paths::applicationSupportDir(), kWizardSubPath);
        return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + str(kFirmwareUpdateName);
    };
    p.decryptPassword = [](const std::optional<QString>& stored) {
        return QVMainController::getPSWDecryption(stored);
    };
    p.keychainPassword = [](QString* password, const QString& mac) {
        return copyKeyChainPassword(password, mac);
    };
    return p;
}

QString ScannerRecords::hostIdModelPassword() {
    return ResidentSettings().settings.stringValue(str(kHostIdPasswordSetting));
}

// ---- enabled scanners

QVariantList ScannerRecords::enabledList() const {
    return m_config->commonValue(kComWifiConnectedScanner).toList();
}

// Compared without regard to case, so one address spelled in two ways is kept once. Empty
// addresses are ignored.
void ScannerRecords::addDisconnectMacAddress(const QString& mac) {
    if (mac.isEmpty()) return;
    for (const QString& m : m_arrDisconnectMacAddress)
        if (m.compare(mac, Qt::CaseInsensitive) == 0) return;
    m_arrDisconnectMacAddress << mac;
}

void ScannerRecords::deleteDisconnectMacAddress(const QString& mac) {
    m_arrDisconnectMacAddress.removeIf(
        [&](const QString& m) { return m.compare(mac, Qt::CaseInsensitive) == 0; });
}

// Goes from the MAC address to the type through the serial number, since device values are stored
// per serial. The first device with this address decides; an unknown address gives false, which
// sends the caller to the keychain.
bool ScannerRecords::checkWhetherDeviceIsFALCON(const QString& mac) const {
    if (mac.isEmpty()) return false;
    for (const QVariant& d : m_config->allDevices()) {
        const QString serial = d.toMap().value(QStringLiteral("DeviceSerialNo")).toString();
        if (!sameText(m_config->deviceValue(kDevMacAddress, serial), mac)) continue;
        const int type = m_config->deviceValue(kDevDeviceType, serial).toInt();
        return type == 17 || type == 18 || type == 19 || type == 50 || type == 51 || type == 52;
    }
    return false;
}

// Not const, because a refused keychain request is recorded in the refusal list while the
// candidates are being built.
QVariantList ScannerRecords::getEnabledScannerList() {
    const QVariantList list = enabledList();
    QVariantList candidates;
    // New entries are appended to the stored list, so walking it from the end yields the most
    // recently connected scanner first.
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        const QVariantMap entry = list.at(i).toMap();
        const QVariantMap info = entry.value(str(kAutoConnectScannerInfo)).toMap();
        // A candidate needs an address to connect to, so entries without an Ip key are passed over
        // but stay in the stored list.
        if (info.isEmpty() || !info.contains(kIp)) continue;
        const QString mac = info.value(kMac).toString();
        QString password;
        if (info.value(kPasswordExist).toInt() != 0) {
            // Scanners that pair by host id share one password from the settings, so neither the
            // keychain nor the refusal list is consulted for them.
            if (checkWhetherDeviceIsFALCON(mac)) {
                password = hostIdModelPassword();
            } else {
                // Checked before the keychain is asked, so a user who has refused once is not
                // asked again for the same scanner on each call.
                if (m_arrDisconnectMacAddress.contains(mac, Qt::CaseInsensitive)) continue;
                QString stored;
                // Without a keychain function the status is -1, which is neither success nor
                // refusal: the scanner stays a candidate with an empty password.
                const int status = m_places.keychainPassword ? m_places.keychainPassword(&stored, mac) : -1;
                if (status == kKeychainAccessRefused) {
                    addDisconnectMacAddress(mac);
                    continue;
                }
                if (status == 0) password = stored;
            }
        }
        // Any stored specified-IP value other than 1 is folded to 0, a missing one included.
        candidates << QVariantMap{
            {str(kAutoConnectScannerInfo), info},
            {str(kAutoConnectSpecifiedIP), entry.value(str(kAutoConnectSpecifiedIP)).toInt() == 1 ? 1 : 0},
            {str(kAutoConnectScannerPassword), password},
            {str(kAutoConnectAutoConnect), 1}};
    }
    return candidates;
}

// Adds, replaces or removes one scanner. A replaced entry moves to the end of the list and so
// becomes the first candidate of getEnabledScannerList. A null scanner changes nothing.
void ScannerRecords::setEnabledScannerListWithConnectedInfo(const QVariantMap* scanner, int specifiedIP,
                                                            bool remove) {
    if (scanner == nullptr) return;
    QVariantList list = enabledList();
    qsizetype found = -1;
    // Either the MAC address or the serial number is enough to match, and the search stops at the
    // first hit. An entry with the same serial but another MAC address is therefore replaced, not
    // doubled.
    for (qsizetype i = 0; i < list.size() && found < 0; ++i) {
        const QVariantMap info = list.at(i).toMap().value(str(kAutoConnectScannerInfo)).toMap();
        if (sameText(info.value(kMac), scanner->value(kMac)) ||
            sameText(info.value(kSerial), scanner->value(kSerial)))
            found = i;
    }
    // Removal leaves the list of MAC addresses ever connected as it is; only the enabled list is
    // saved.
    if (remove) {
        if (found >= 0) list.removeAt(found);
        m_config->setCommonValue(list, kComWifiConnectedScanner);
        m_config->saveConfig();
        return;
    }
    list << QVariantMap{{str(kAutoConnectScannerInfo), *scanner},
                        {str(kAutoConnectSpecifiedIP), specifiedIP}};
    // The new entry was appended behind the old one, so the index found earlier still points at
    // the old entry. With entries A, B, C and A reconnecting, the list grows to A, B, C, A and
    // index 0 is removed, leaving B, C, A.
    if (found >= 0) list.removeAt(found);
    m_config->setCommonValue(list, kComWifiConnectedScanner);
    m_config->saveConfig();
    // A record without a MAC key is passed on as null, which is logged and skipped, instead of an
    // empty string that would be stored as an address.
    const QString mac = scanner->value(kMac).toString();
    saveWifiConnectedMacAddressToR10U10(scanner->contains(kMac) ? &mac : nullptr);
}

// Replaces the scanner info of the first entry with the same MAC address, keeping its place in the
// list and its specified-IP value. The match is by MAC address alone, and an unknown scanner is
// not added.
void ScannerRecords::modifyEnabledScannerListInfo(const QVariantMap& scanner) {
    QVariantList list = enabledList();
    for (QVariant& e : list) {
        QVariantMap entry = e.toMap();
        if (!sameText(entry.value(str(kAutoConnectScannerInfo)).toMap().value(kMac), scanner.value(kMac)))
            continue;
        entry.insert(str(kAutoConnectScannerInfo), scanner);
        // The map is a copy, so it must be put back into the list element before the list is
        // saved.
        e = entry;
        m_config->setCommonValue(list, kComWifiConnectedScanner);
        m_config->saveConfig();
        break;
    }
    // Runs whether or not an entry matched, so the address is recorded even for a scanner that is
    // not in the enabled list.
    const QString mac = scanner.value(kMac).toString();
    saveWifiConnectedMacAddressToR10U10(scanner.contains(kMac) ? &mac : nullptr);
}

// Adds the address to those already stored, unless it is there in any letter case, and saves the
// configuration even when nothing was added.
void ScannerRecords::saveWifiConnectedMacAddressToR10U10(const QString* mac) {
    if (mac == nullptr) {
        QVLOG_WARN("ConnectedMacAddress is nil.");
        return;
    }
    QStringList list = getWifiConnectedMacAddressFromR10U10();
    if (!list.contains(*mac, Qt::CaseInsensitive)) list << *mac;
    if (list.isEmpty()) return;
    m_config->setCommonValue(list, kComWifiConnectedMacAddress);
    m_config->saveConfig();
}

// Entries that are not strings are left out. Since saving starts from this list, they also vanish
// from the configuration at the next save.
QStringList ScannerRecords::getWifiConnectedMacAddressFromR10U10() const {
    QStringList list;
    for (const QVariant& v : m_config->commonValue(kComWifiConnectedMacAddress).toList())
        if (v.typeId() == QMetaType::QString) list << v.toString();
    return list;
}

std::optional<QString> ScannerRecords::getWifiAutoConnectedIPFromR10U10() const {
    const QVariant ip = m_config->commonValue(kComWifiInfo).toMap().value(kIp);
    if (ip.typeId() != QMetaType::QString) return std::nullopt;
    return ip.toString();
}

// Returns a map shaped like a getEnabledScannerList candidate. Name and MAC address must both be
// strings, whereas the IP address is optional, so a caller must be ready for info without an Ip
// key.
std::optional<QVariantMap> ScannerRecords::getWifiToolPlistScannerInfo() const {
    const QString path = m_places.wizardPlist ? m_places.wizardPlist() : QString();
    if (path.isEmpty()) return QVariantMap{};
    const QVariant read = qv::plist::readPlist(path);
    if (read.typeId() != QMetaType::QVariantMap) return QVariantMap{};
    const QVariantMap wizard = read.toMap();
    const QVariant name = wizard.value(QStringLiteral("Wifi_ScannerName"));
    const QVariant mac = wizard.value(QStringLiteral("Wifi_MACaddr"));
    if (name.typeId() != QMetaType::QString || mac.typeId() != QMetaType::QString) return std::nullopt;
    QVariantMap info{{QStringLiteral("Name"), name}, {kMac, mac}};
    const QVariant ip = wizard.value(QStringLiteral("Wifi_IPaddr"));
    if (ip.typeId() == QMetaType::QString) info.insert(kIp, ip);
    // A password that is absent or cannot be decrypted becomes an empty string and does not reject
    // the scanner.
    QString password;
    const QVariant stored = wizard.value(QStringLiteral("Wifi_Password"));
    if (stored.typeId() == QMetaType::QString && m_places.decryptPassword)
        password = m_places.decryptPassword(stored.toString()).value_or(QString());
    return QVariantMap{{str(kAutoConnectScannerInfo), info},
                       {str(kAutoConnectScannerPassword), password},
                       {str(kAutoConnectSpecifiedIP), 0},
                       {str(kAutoConnectAutoConnect), 1}};
}

// ---- the connected scanner

std::optional<QString> ScannerRecords::getFirmVersionByDeviceType(int hardwareType) const {
    // The flag tells the lookup which read the device is for: true for firmware here, false for
    // the serial number. An unset lookup acts like no connected scanner.
    return firmwareOfDevice(m_deviceLookup ? m_deviceLookup(hardwareType, true) : nullptr);
}

std::optional<QString> ScannerRecords::firmwareOfDevice(device::QVDevCtl* dev) {
    if (dev == nullptr) return std::nullopt;
    device::QV_PROPVALUE v{};
    if (dev->ReadProps(kPropFirmware, &v) != device::QV_OK) return std::nullopt;
    return propertyText(v);
}

std::optional<QString> ScannerRecords::getSerialNoByDeviceType(int hardwareType) const {
    return serialNoOfDevice(m_deviceLookup ? m_deviceLookup(hardwareType, false) : nullptr);
}

// Unlike the firmware read, this one also requires the device to be open already, and gives
// nullopt otherwise.
std::optional<QString> ScannerRecords::serialNoOfDevice(device::QVDevCtl* dev) {
    if (dev == nullptr || !dev->DeviceOpened()) return std::nullopt;
    device::QV_PROPVALUE v{};
    if (dev->ReadProps(kPropSerialNumber, &v) != device::QV_OK) return std::nullopt;
    return propertyText(v);
}

// Types 30 and 31 share an icon, and only types 18 and 52 have a separate black variant, so the
// region flag has no effect on the others. An unknown type gives an empty name.
QString ScannerRecords::getScannerIconNameByDeviceType(int hardwareType, bool blackModelRegion) {
    switch (hardwareType) {
    case 16:
        return QStringLiteral("raven");
    case 17:
        return QStringLiteral("falcon");
    case 18:
        return blackModelRegion ? QStringLiteral("kestrel_B") : QStringLiteral("kestrel");
    case 19:
        return QStringLiteral("condor");
    case 23:
        return QStringLiteral("heron");
    case 30:
    case 31:
        return QStringLiteral("finch");
    case 32:
        return QStringLiteral("robin");
    case 40:
        return QStringLiteral("Osprey");
    case 50:
        return QStringLiteral("plover");
    case 51:
        return QStringLiteral("harrier");
    case 52:
        return blackModelRegion ? QStringLiteral("merlin_B") : QStringLiteral("merlin");
    default:
        return {};
    }
}

// ---- the serial-number record

std::optional<QString> ScannerRecords::encryptSerNoString(const QString& serial) {
    ResidentSettings resident;
    qv::Defaults& settings = resident.settings;
    // The updater reads the serials back with the daemon's key and offset from its settings file, so
    // the scramble they are written with is stored there unless the file holds values of its own.
    if (!settings.isStored(str(kSerialScrambleKeySetting)) ||
        !settings.isStored(str(kSerialScrambleOffsetSetting)))
        settings.addIfAbsent({{str(kSerialScrambleKeySetting), str(kDefaultSerialScrambleKey)},
                              {str(kSerialScrambleOffsetSetting), kDefaultSerialScrambleOffset}});
    const QByteArray key = settings.stringValue(str(kSerialScrambleKeySetting)).toLatin1();
    const int offset = int(settings.integerValue(str(kSerialScrambleOffsetSetting)));
    const QByteArray text = serial.toLatin1();
    if (text.isEmpty()) return std::nullopt;
    // Room for three characters per input character and a closing zero: a serial of 10 characters
    // gets 31 bytes. The zero fill ends the text when it is read back as a C string.
    QByteArray out(text.size() * 3 + 1, '\0');
    if (!Encription(text.constData(), out.data(), size_t(out.size()), key.constData(), offset))
        return std::nullopt;
    return QString::fromLatin1(out.constData());
}

std::optional<QVariantMap>
ScannerRecords::dictionaryForQueltDevPlist(const std::optional<QVariantMap>& current, const QString* serial) {
    if (serial == nullptr) return std::nullopt;
    QVariantMap content = current.value_or(QVariantMap{});
    QVariantMap history = content.value(kHistory).toMap();
    const std::optional<QString> scrambled = encryptSerNoString(*serial);
    if (!scrambled) return std::nullopt;
    // Serials are compared in scrambled form, so the history can be searched without unscrambling
    // it. The match is exact, including letter case.
    QStringList holding;
    for (auto it = history.cbegin(); it != history.cend(); ++it)
        if (it.value().toString() == *scrambled) holding << it.key();
    // A serial held exactly once keeps its key and the history stays untouched. Otherwise all its
    // entries are dropped and one new one is added: with Dev1=A, Dev3=B, Dev4=A, recording A
    // leaves Dev3=B and adds Dev4=A.
    if (holding.size() != 1) {
        for (const QString& k : holding)
            history.remove(k);
        // The keys in numeric order (Dev2 before Dev10): the last one's number plus one.
        int last = 0;
        for (const QString& key : history.keys())
            last = std::max(last, key.startsWith(kDev) ? key.mid(kDev.size()).toInt() : 0);
        // Numbered after the highest key left, not by the count, so a gap cannot lead to
        // overwriting an entry: Dev2 and Dev10 give Dev11. Keys without the prefix or without a
        // valid number count as 0, so an empty history starts at Dev1.
        const int next = last + 1;
        history.insert(kDev + QString::number(next), *scrambled);
        content.insert(kHistory, history);
    }
    // Recent is replaced as a whole on each successful call, even when the history did not change,
    // so it names the last scanner recorded.
    content.insert(kRecent, QVariantMap{{kDev, *scrambled}});
    return content;
}

// Returns 0 or one of the kSerialRecord codes, each failure being logged. Access is checked before
// anything is read, and the file is written only once the complete new content exists.
int ScannerRecords::saveSerialNoToQueltDevPlist(const QString* serial) const {
    auto fail = [](int code) {
        QVLOG_ERROR("errorCode: %d", code);
        return code;
    };
    if (serial == nullptr) return fail(kSerialRecordNotAccessible);
    const QString support = m_places.machineSupportDir ? m_places.machineSupportDir() : QString();
    if (support.isEmpty()) return fail(kSerialRecordNoFolder);
    const QString folder = support + QLatin1Char('/') + str(kDownloadInfoSubPath);
    // The folder has to exist already; it is not created here, and its absence gives the same code
    // as lacking permission.
    if (!QFileInfo(folder).isDir() || !readableAndWritable(folder)) return fail(kSerialRecordNotAccessible);
    const QString path = folder + QLatin1Char('/') + str(kSerialRecordName);
    // Stays empty when the file is missing or does not hold a dictionary, and the record is then
    // built from nothing.
    std::optional<QVariantMap> current;
    if (QFileInfo::exists(path)) {
        if (!readableAndWritable(path)) return fail(kSerialRecordNotAccessible);
        const QVariant read = qv::plist::readPlist(path);
        if (read.typeId() == QMetaType::QVariantMap) current = read.toMap();
    }
    const std::optional<QVariantMap> content = dictionaryForQueltDevPlist(current, serial);
    if (!content) return fail(kSerialRecordNotBuilt);
    QString why;
    if (!qv::plist::writePlist(path, *content, qv::plist::Format::Xml, &why)) {
        QVLOG_ERROR("QueltQvDev.plist: %s", qPrintable(why));
        return fail(kSerialRecordNotAccessible);
    }
    // Every user's daemon records into this one file.
    ::chmod(path.toLocal8Bit().constData(), 0666);
    return 0;
}

// ---- shared files

uint32_t ScannerRecords::deleteKeyCheckedDateAndErrBatteryInFirmwareUpdateFile() const {
    const QString path = m_places.firmwareUpdateFile ? m_places.firmwareUpdateFile() : QString();
    if (path.isEmpty()) return kRecordFailure;
    const QVariant read = qv::plist::readPlist(path);
    QVariantMap content = read.toMap();
    content.remove(QStringLiteral("Err_Battery_FirmUp"));
    content.remove(QStringLiteral("CheckedDate_FirmUp"));
    // The type test must come before the write: a failed read turns into an empty map above, and
    // writing that would replace the file with an empty dictionary.
    if (read.typeId() != QMetaType::QVariantMap ||
        !qv::plist::writePlist(path, content, qv::plist::Format::Xml)) {
        QVLOG_ERROR("delete key failed.");
        return kRecordFailure;
    }
    return 0;
}

// Callers see only 0 or 1, as every mode other than 1 is reported as 0.
int ScannerRecords::getQCloudMode() const {
    return qv::CloudModeFile().mode() == 1 ? 1 : 0;
}

int ScannerRecords::storedTypeOfSerial(const QString& serial) const {
    return m_config->deviceValue(kDevDeviceType, serial).toInt();
}

// Acts only on scanners whose stored type is 16, 32 or 50; for other types the cloud-mode file is
// not even opened here.
void ScannerRecords::checkAndResetCloudMode(const QString& serial, bool resetCloudReady) const {
    const int type = storedTypeOfSerial(serial);
    if (type != 16 && type != 32 && type != 50) return;
    // Checked and written under the file's lock, so that a mode another program writes meanwhile
    // is not overwritten with what was read before.
    qv::CloudModeFile file;
    if (!file.mode()) {
        QVLOG_WARN("dictCloudMode is nil.");
        return;
    }
    if (!file.resetToLocalIfCloud(resetCloudReady))
        QVLOG_ERROR("update QuvindraCloudMode plist failed: %s", qUtf8Printable(file.lastError()));
}

} // namespace qv::resident
