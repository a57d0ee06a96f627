// The set-up wizard's requests about a scanner's start-up mode and about copying another scanner's
// profiles onto a Harrier or Merlin: which scanners can give their profiles, what each would give,
// and the copy itself.

#include "QVScanController.h"
#include "QVUIController.h"
#include "XpcVocabulary.h"

#include "ConfigKeys.h"

#include "QVLog/QVLog.h"

namespace qv::resident {

using namespace qv::config;

namespace {
// Answers the wizard's requests from the stored device and profile records, and replies to each by
// XPC with an error code. A profile listing first picks the scanners that can give profiles and
// then builds, for each, the list of profiles that would suit the target. An import copies the
// profiles in the configuration first and writes them to the connected scanner only after that has
// been saved. The start-up mode is likewise stored before a connected scanner is adjusted.
constexpr int kOverheadScanner = 40;
bool isTamarack(int deviceType) {
    return deviceType == 51 || deviceType == 52;
}
QString text(const char* key) {
    return QString::fromLatin1(key);
}
} // namespace

// Gives the records of the scanners whose profiles may be copied onto the one with this serial
// number; an empty list means that there is nothing to offer.
QVariantList QVUIController::getAllImportDevicesForTamarack(const QString& serial) const {
    const QVariantList devices = m_config->allDevices();
    if (devices.size() < 2) return {};
    int tamaracks = 0;
    for (const QVariant& d : devices)
        tamaracks += isTamarack(d.toMap().value(QStringLiteral("DeviceType")).toInt()) ? 1 : 0;
    // With profile sync on, two or more scanners of type 51 or 52 switch the offer off altogether,
    // even if other models are present. Types 51 and 52 with sync on give an empty list; with sync
    // off, each is offered to the other.
    if (tamaracks > 1 && m_config->commonValue(kComProfileSync).toInt() == 1) return {};
    QVariantList found;
    for (const QVariant& d : devices) {
        const QVariantMap device = d.toMap();
        // Leaves out the target itself and the overhead scanner, so the list can still be empty
        // with two devices on record.
        if (device.value(QStringLiteral("DeviceSerialNo")).toString() == serial ||
            device.value(QStringLiteral("DeviceType")).toInt() == kOverheadScanner)
            continue;
        found << device;
    }
    return found;
}

QVariantList QVUIController::getDeviceInfoListForTamarack(const QVariantList& devices, const QString&) const {
    if (devices.isEmpty()) return {};
    // A connected Harrier with network-folder profiles takes those too.
    const QString connectedFirmware =
        m_pScanController ? m_config->deviceValue(kDevFirmwareVersion, getSelectDeviceSerNo()).toString()
                          : QString();
    // Decided by the firmware of the selected scanner, not by that of the scanner giving the
    // profiles. Without a controller the firmware passed on is empty.
    const bool networkProfiles = isSupportNPForTamarack(connectedFirmware);
    QVariantList list;
    for (const QVariant& d : devices) {
        const QString serial = d.toMap().value(QStringLiteral("DeviceSerialNo")).toString();
        const bool aeDevice = m_config->deviceValue(kDevAEDevice, serial).toInt() != 0;
        QVariantList profiles;
        for (const QVariant& idValue : m_config->deviceValue(kDevProfiles, serial).toList()) {
            const QString id = idValue.toString();
            // Profiles that belong to a user of another computer are not listed.
            if (!m_config->isLocalHostWithUserID(m_config->profileCommonValue(kPcUserID, id).toString()))
                continue;
            const int destination = m_config->profileCommonValue(kPcDestination, id).toInt();
            // Local profiles pass in any case, network-folder ones only when networkProfiles is
            // true, and all other destinations are skipped.
            if (destination != kDestLocal && !(networkProfiles && destination == kDestNetworkFolder))
                continue;
            QString icon = m_config->profileCommonValue(kPcProfileIcon, id).toString();
            // Icon 93 is kept only for a giving scanner marked as an AE device; for others it is
            // shown as 001. The comparison is by number, so "093" matches too.
            if (icon.toInt() == 93 && !aeDevice) icon = QStringLiteral("001");
            profiles << QVariantMap{
                {QStringLiteral("Setting Name"), m_config->profileCommonValue(kPcSettingName, id)},
                {QStringLiteral("ProfileIcon"), icon},
                {QStringLiteral("UserColor"), m_config->profileCommonValue(kPcUserColor, id)}};
        }
        // A scanner is listed even if none of its profiles passed, with an empty Profiles list.
        list << QVariantMap{{QStringLiteral("DeviceSerialNo"), serial},
                            {QStringLiteral("DeviceName"), m_config->deviceValue(kDevDeviceName, serial)},
                            {QStringLiteral("DeviceType"), m_config->deviceValue(kDevDeviceType, serial)},
                            {QStringLiteral("Profiles"), profiles}};
    }
    // The profiles a signed-in user keeps in the cloud for a Falcon or Condor are not listed: the
    // suite has no cloud client yet.
    return list;
}

void QVUIController::onSelectStartupMode(const QVariantMap& request, QVariantMap& reply) {
    const QString serial = request.value(QStringLiteral("DeviceSerialNo")).toString();
    // A request without StartupMode stores 0.
    m_config->setDeviceValue(request.value(QStringLiteral("StartupMode"), 0).toInt(), kDevStartMode, serial);
    m_config->saveConfig();
    // connectedSerial() is empty when nothing is connected, so without the first test an empty
    // serial in the request would match and set the sleep time of no scanner.
    if (!serial.isEmpty() && connectedSerial() == serial)
        setAutoSleepWhenDeviceConnect(getScanIntValueWithType(1));
    reply.insert(text(kKeyErrorCode), 0);
    replyXPCMessage(ROW_DEVICE_SELECT_STARTUP_MODE_RE, reply);
}

void QVUIController::onScannerProfileList(const QVariantMap& request, QVariantMap& reply) {
    const QString serial = request.value(QStringLiteral("CurrentDeviceSerialNo")).toString();
    const QVariantList list = getDeviceInfoListForTamarack(getAllImportDevicesForTamarack(serial), serial);
    // Code 1 means that no scanner can give profiles, and the list is then left out of the reply.
    // A scanner without suitable profiles still counts, so the code can be 0 with every Profiles
    // list empty.
    reply.insert(text(kKeyErrorCode), list.isEmpty() ? 1 : 0);
    if (!list.isEmpty()) reply.insert(QStringLiteral("QVScannerList"), list);
    replyXPCMessage(ROW_DEVICE_SCANNER_PROFILELIST_RE, reply);
}

void QVUIController::onProfileImport(const QVariantMap& request, QVariantMap& reply) {
    const QString target = request.value(QStringLiteral("CurrentDeviceSerialNo")).toString();
    const QString source = request.value(QStringLiteral("SelectDeviceSerialNo")).toString();
    bool otherHosts = false;
    const int saved = m_config->importScannerProfiles(target, source, &otherHosts);
    if (saved != 0)
        QVLOG_ERROR("The profiles of %s copied onto %s could not be saved (%d).", qUtf8Printable(source),
                    qUtf8Printable(target), saved);
    // The connected scanner is the one copied onto: it gets the new list at once.
    if (saved == 0 && !connectedSerial().isEmpty() &&
        getScanIntValueWithType(1) == m_config->deviceValue(kDevDeviceType, target).toInt()) {
        // The outcome of this write is kept only in m_isProfileSyncSuccessed; the reply below
        // speaks of the save alone.
        const int written = m_config->syncProfilesToScanner(true, true, false);
        m_isProfileSyncSuccessed = written == 0;
    }
    // Sent after a failed save as well, so listeners get the profiles as they now stand.
    broadcastProfiles();
    // A failed save answers 2 whatever otherHosts says; after a good save the code is 1 if the
    // import set otherHosts, otherwise 0.
    reply.insert(text(kKeyErrorCode), saved != 0 ? 2 : otherHosts ? 1 : 0);
    replyXPCMessage(ROW_DEVICE_PROFILE_IMPORT_RE, reply);
}

} // namespace qv::resident
