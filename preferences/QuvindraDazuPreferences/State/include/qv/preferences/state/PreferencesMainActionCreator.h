#pragma once

// The preferences slice's actions. The plain ones carry their value straight to the slice's
// reducer; the promise ones send one request to the scan daemon or the registration engine through
// the task controller and settle with its answer, which the reducer reads through the store's
// promise statuses. None is dispatched here: the caller dispatches it on the profile store.

#include "qv/preferences/state/PreferencesTypes.h"
#include "qv/profiles/ComSetting.h"
#include "qv/profiles/Device.h"
#include "qv/profiles/ManagementCodes.h"
#include "qv/profiles/main/QVTaskController.h"

#include "QVReduxKit/Action.h"

#include <functional>
#include <optional>

namespace qv::preferences {

// The reject value of an answer that came without a value: the window shows that the settings could
// not be read.
inline constexpr qint64 kNoAnswerValueCode = qint64(qv::profiles::QVManagerErrorCode::configReadErr);

class PreferencesMainActionCreator {
public:
    // Any plain action of the slice with its payload.
    static qv::redux::ActionPtr plain(PreferencesMainActionTypes type, QVariant payload);
    static qv::redux::ActionPtr updateCommonSetting(const qv::profiles::QVComSetting& common);
    static qv::redux::ActionPtr updateDevicesAndActiveDevice(const qv::profiles::QVSelectDevice& selectDevice,
                                                             const QList<qv::profiles::QVDevice>& devices);
    static qv::redux::ActionPtr windowAction(const PreWndActionParam& request);
    // A page's own save of `common`, outside the slice: `done` gets the daemon's error code (0 for an
    // answer without one), or nothing when the save failed, which is logged as a save of `what`.
    static void saveCommonOfPage(const qv::profiles::QVComSetting& common, std::optional<qint64> needDevice,
                                 std::optional<qint64> account,
                                 std::function<void(std::optional<qint64> result)> done, const char* what);

    // ---- promise actions ----
    // Opens the preferences window with what the daemon sends: fulfilled with (settings, (page, from
    // menu)); `bPreOpen` holds from here until the request fails or the window closes.
    static qv::redux::ActionPtr initAction(std::optional<qint64> selectItem, bool fromMenu);
    // The slice's common settings with the given values, saved; fulfilled with (answer, saved
    // settings, mode), rejected with (error, mode).
    static qv::redux::ActionPtr
    saveAction(std::optional<qint64> receptionPort, const std::optional<QString>& userName,
               std::optional<qint64> userColor, const std::optional<QString>& accountName,
               std::optional<qint64> accountColor, qv::profiles::SyncFromVC mode,
               std::optional<qint64> isNeedDevice,
               const std::optional<QList<qv::profiles::QVTaxSettings>>& taxSettings);
    // One common setting changed and saved; "ProfileSync" takes {"ProfileSyncValue", "DeviceSerialNo"}.
    static qv::redux::ActionPtr changeCommonData(const QString& keyName, const QVariant& value,
                                                 std::optional<qint64> updateProfile);
    static qv::redux::ActionPtr changeCommon(const qv::profiles::QVComSetting& common);
    static qv::redux::ActionPtr changeExtensionAppSettingsforDazu(const QVariantMap& settingInfo,
                                                                  const QString& bundleId);
    static qv::redux::ActionPtr changeCustomCurrency(const QString& keyName, const QVariant& value);
    static qv::redux::ActionPtr showAddOrChangeCustomAppWindow(std::optional<qint64> windowMode);
    static qv::redux::ActionPtr addOrChangeCustomApp(const QList<qv::profiles::QVCustomApplication>& applist,
                                                     qint64 customAppIndex);
    static qv::redux::ActionPtr getDeviceDetailInfo(const QString& deviceSerialNo);
    static qv::redux::ActionPtr deviceDelete(const QString& deviceSerialNo);
    static qv::redux::ActionPtr changeAutoSleepWaitTime(const qv::profiles::QVDevice& device);
    static qv::redux::ActionPtr deviceExpendReset(const QString& deviceSerialNo, qint64 resetType);
    static qv::redux::ActionPtr deviceCertRegister(const QString& deviceSerialNo,
                                                   const qv::profiles::QVCertificate& certificate);
    static qv::redux::ActionPtr IPAddressDesign(const QString& IPAddress, const QString& deviceSerialNo,
                                                qint64 forceConnect);
    static qv::redux::ActionPtr firmUpdate(const QString& deviceSerialNo);
    static qv::redux::ActionPtr setNTPInfo(const QString& deviceSerialNo, qint64 serverType,
                                           const QString& serverName, bool isFromAddEdit);
    // The data folder: the engine's check, the move or switch with its progress, and their cancel.
    static qv::redux::ActionPtr rootChangeCheck(const QString& rootFolder);
    static qv::redux::ActionPtr rootChange(const QString& rootFolder, qint64 moveData, bool isHaveAccess,
                                           std::optional<bool> bDelSyncFiles = std::nullopt);
    static qv::redux::ActionPtr cancelRootChange();
    static qv::redux::ActionPtr rawDataDel();
    static qv::redux::ActionPtr cancelRawDataDel();

    // The signed-in cloud account, read by a save to tell the daemon of an account change; none
    // without a cloud account client.
    using CloudAccountSource = std::function<std::optional<QString>()>;
    static void setCloudAccountSource(CloudAccountSource source);
    // The account-change flag a save sends: 1 when the signed-in account is another than at the
    // last save, else 0.
    static qint64 accountChangeFlag();
    // Runs before an opening's request: the application ends a running tutorial there.
    static void setBeforeOpen(std::function<void()> hook);
};

// The settings answer of an opening as the reducer reads it: "ERROR_CODE", "Devices",
// "SelectDevice", "Common", "Profiles", "ExtAppSettings", "UserIconList", each when sent.
QVariantMap settingsReply(const qv::profiles::EnvsettingOpenResult& result);
// A save's answer as the reducer reads it: the code, or a dictionary with "ERROR_CODE" and the
// profiles or the scanners on USB; none when it came without a value.
std::optional<QVariant> saveReply(const qv::profiles::EnvsettingSaveResult& result);

} // namespace qv::preferences
