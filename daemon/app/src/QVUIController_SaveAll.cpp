// The home application's save of all profiles: the profile limit of the connected Harrier, the
// store's part, and the profiles written to a connected panel scanner afterwards.

#include "QVScanController.h"
#include "QVUIController.h"
#include "QVXPCController.h"
#include "XpcVocabulary.h"

#include "ConfigActions.h"
#include "ConfigKeys.h"
#include "QVLog/QVLog.h"

namespace qv::resident {

namespace {

constexpr char kIsForNPUse[] = "IsForNPUse";
constexpr char kIsCheckProfileCount[] = "IsCheckProfileCount";
constexpr char kProfileID[] = "ProfileID";
constexpr int kHarrier = 51;
constexpr int kHarrierProfileLimit = 100;
constexpr int kNetworkFolderDestination = 4;
// Harrier firmware below this version keeps no network-folder profiles of its own.
constexpr char kHarrierNPFirmware[] = "0G01";

// Answers of the save.
enum : int {
    kSaveAllDone = 0,
    kSaveAllNotReserved = 16,
    kSaveAllWriteFailed = 19,
    kSaveAllRefused = 25,
    kSaveAllTooManyProfiles = 40,
    // A failed network-profile save answers with its result above this base.
    kSaveAllNPResultBase = 0x1000,
};
// Results of the profile writer that the answer tells apart.
constexpr int kWriteRefused = 13;
constexpr int kWriteNotNeeded = 7;

QString text(const char* key) {
    return QLatin1String(key);
}

// The answer of the profile-icon check: 1 shows the icon, the others name what the scanner lacks.
int iconAnswer(int check) {
    switch (check) {
    case 1:
        return kSaveAllDone;
    case 2:
        return 39;
    case 3:
        return 41;
    case 4:
        return 48;
    default:
        return 32;
    }
}

// The id of a device record's profile entry (a dictionary with "ID", or the id itself).
QString entryId(const QVariant& entry) {
    if (entry.typeId() == QMetaType::QVariantMap)
        return entry.toMap().value(QLatin1String(qv::config::key::kDevProfileID)).toString();
    return entry.toString();
}

} // namespace

QString QVUIController::connectedSerial() const {
    if (getScanIntValueWithType(4) <= 0 || !m_pScanController) return {};
    return m_pScanController->getCurrentDeviceSerialNumber(uint8_t(getScanIntValueWithType(1)));
}

bool QVUIController::profileCountExceeded(const QVariantMap& request) const {
    const QString serial = request.value(text(qv::config::reply::kDeviceSerialNo)).toString();
    if (serial.isEmpty() || serial != connectedSerial()) return false;
    if (m_config->deviceValue(kDevDeviceType, serial).toInt() != kHarrier) return false;
    if (request.value(text(kIsCheckProfileCount)).toInt() != 1) return false;
    // The scanner holds the other computers' profiles, whose number its record keeps, and this
    // computer's, which the record lists.
    const QVariantList entries = m_config->deviceValue(kDevProfiles, serial).toList();
    int count = int(entries.size()) + m_config->deviceValue(kDevOtherProfilesCount, serial).toInt();
    // Firmware without network folders of its own takes the network-folder profiles as well.
    const QString firmware = m_config->deviceValue(kDevFirmwareVersion, serial).toString();
    if (getScanIntValueWithType(1) == kHarrier && !firmware.isEmpty() &&
        firmware < QLatin1String(kHarrierNPFirmware))
        for (const QVariant& entry : entries)
            if (m_config->profileCommonValue(qv::config::kPcDestination, entryId(entry)).toInt() ==
                kNetworkFolderDestination)
                ++count;
    return count >= kHarrierProfileLimit;
}

void QVUIController::setProfileOrderUpdated(const QString& serial) {
    const QString current = connectedSerial();
    if (m_config->commonValue(kComProfileSync).toInt() == 1) {
        for (const QVariant& d : m_config->allDevices()) {
            const QString other = d.toMap().value(text(qv::config::reply::kDeviceSerialNo)).toString();
            if (other != current && m_config->deviceValue(kDevDeviceType, other).toInt() == kHarrier)
                m_config->setDeviceValue(true, kDevProfileOrderUpdate, other);
        }
        return;
    }
    if (serial == current) return;
    if (m_config->deviceValue(kDevDeviceType, serial).toInt() == kHarrier)
        m_config->setDeviceValue(true, kDevProfileOrderUpdate, serial);
}

int QVUIController::writeProfilesToScanner(const QVariantMap& request, bool checkIcon) {
    const QString serial = request.value(text(qv::config::reply::kDeviceSerialNo)).toString();
    const int type = getScanIntValueWithType(1);
    if (getScanIntValueWithType(4) <= 0 || !isPanelModel(type) || serial.isEmpty() ||
        serial != connectedSerial())
        return kSaveAllDone;
    if (!m_isDeviceReserve) {
        m_isProfileSyncSuccessed = false;
        return kSaveAllNotReserved;
    }
    // The scanner is held reserved while the profile window is open, so the writer does not
    // reserve it again; the scanner's list is replaced, not merged.
    const int r = m_config->syncProfilesToScanner(false, true, false);
    if (r != 0) {
        QVLOG_ERROR("sync to Scanner failed.");
        m_isProfileSyncSuccessed = false;
        return r == kWriteRefused     ? kSaveAllRefused
               : r == kWriteNotNeeded ? kSaveAllDone
                                      : kSaveAllWriteFailed;
    }
    m_isProfileSyncSuccessed = true;
    // The panel shows the profile the saved list selects.
    syncSelectProfileToScanner(m_config->deviceValue(kDevCurrentProfileID, serial).toString());
    const QString profileId = request.value(text(kProfileID)).toString();
    const QString firmware = m_config->deviceValue(kDevFirmwareVersion, serial).toString();
    if (!checkIcon || profileId.isEmpty() || firmware.isEmpty() || !m_profileIconCheck) return kSaveAllDone;
    const int icon = m_config->profileCommonValue(qv::config::kPcProfileIcon, profileId).toInt();
    return iconAnswer(
        m_profileIconCheck(icon, firmware, type, m_config->lastConnectDeviceValue(kDevAEDevice).toInt()));
}

int QVUIController::saveAllProfilesForNP(const QVariantMap&) {
    // Network-folder profiles are saved only together with their write to the Harrier, and this
    // daemon has no writer for them: nothing is stored, as after any failed write.
    QVLOG_WARN("saving the network-folder profiles to the scanner is not available.");
    return kSaveAllWriteFailed;
}

void QVUIController::onProfileSaveAll(const QVariantMap& request, QVariantMap& reply) {
    const auto answer = [&](int code) {
        reply.insert(text(kKeyErrorCode), code);
        replyXPCMessage(ROW_PROFILE_SAVE_ALL_RE, reply);
    };
    if (profileCountExceeded(request)) return answer(kSaveAllTooManyProfiles);
    if (request.value(text(kIsForNPUse)).toInt() == 1) {
        // Only a successful network-profile save goes on to the profile order and the sync.
        const int r = saveAllProfilesForNP(request);
        return answer(r == 0 ? kSaveAllDone : r + kSaveAllNPResultBase);
    }
    const QString oldProfile = m_config->lastConnectDeviceValue(kDevCurrentProfileID).toString();
    int code =
        m_config->profileSaveAll(request, [this](const QString& serial) { setProfileOrderUpdated(serial); });
    if (code == 0) code = writeProfilesToScanner(request, true);
    if (m_config->lastConnectDeviceValue(kDevCurrentProfileID).toString() != oldProfile)
        m_strExtAppOldProfileID.clear();
    answer(code);
}

} // namespace qv::resident
