#pragma once

// What stands between a scanner and cloud mode, without a window: the status bits the checks
// collect, the order in which the first unmet condition is told, what the scanner's network status
// and account answers change, the registration of the scanner with the account, and the alert
// button of the scan area by profile kind.

#include "qv/profiles/ManagementCodes.h"
#include "qv/profiles/scanwindow/ScanWindowRules.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace qv::profiles::scanwindow {

// Each set bit is one unmet condition of cloud use.
enum CloudSettingState : qint64 {
    Agreement = 0x2,
    ProfileSetting = 0x4,
    Synchronized = 0x8,
    WiFiSetting = 0x10,
    ProxySetting = 0x20,
    AccountSetting = 0x40,
    ScannerEntry = 0x80,
    FirmUpdate = 0x100,
    NoProfile = 0x200,
};

// The shared status record of the checks. It belongs to the GUI thread: replies are handed there
// before they change it.
struct QVCloudSettingStatus {
    qint64 currentStatus = 0;
    bool isReservedScanner = false;
    bool isNetworkError = false;
    bool isStatusError = false;
    bool isOtherError = false;
    void reset() { *this = QVCloudSettingStatus{}; }
};

// A numbered message of the checks: a cloud-communication case (number 640 + raw) or, for the
// profile's missing cloud setting, the interface case notProfileSetting (155).
struct CloudMessage {
    bool uiGroup = false;
    qint64 raw = 0;
    qint64 number() const { return (uiGroup ? 128 : 640) + raw; }
};

struct CloudCheckInput {
    QVCloudSettingStatus status;
    qint64 deviceType = 0;
    qint64 connectionState = 0; // normally deviceStateOrig
    qint64 shownState = 0;      // normally deviceState
    qint64 lastConnectMode = 0;
    bool isQCloudReady = false;
    bool socialLogin = false; // "IsSocialLoginUse"
};
struct CloudCheckResult {
    enum Kind {
        ready,         // cloud mode can be used now
        errorAlert,    // one of the error flags: `alertKey`, then local mode; the flag is cleared
        reservedAlert, // "IDS_MSG_RESERVED_SCANNER", then local mode
        explain,       // `message` explains the first unmet condition
    } kind = ready;
    QString alertKey;
    QCCheckState checkState = QCCheckState::ok;
    std::optional<CloudMessage> message;
};
// The availability check of the mode-switch models, first unmet condition first: agreement,
// connection, reserved scanner, firmware, Wi-Fi, proxy, profile setting, no cloud profile, account,
// registration.
CloudCheckResult checkCloudAvailability(const CloudCheckInput& in);

// What a "NetStatus" answer does to the status: 0 and 6 need Wi-Fi, 2 is connected (the account is
// asked next), 3 not connected, 4 reserved by another computer, 5 needs a proxy.
struct NetStatusStep {
    qint64 set = 0, clear = 0;
    bool reserved = false;
    bool askAccount = false;
};
NetStatusStep netStatusStep(qint64 netStatus);
// The Bracken family's re-check tells the outcome at once.
struct RecheckStep {
    enum Kind { none, wifiMessage, proxyMessage, account, notConnected, reserved } kind = none;
    NetStatusStep status;
};
RecheckStep recheckStep(qint64 netStatus);
// "AccountStatus": non-zero needs the account information.
qint64 applyAccountStatus(qint64 currentStatus, qint64 accountStatus);

// The account's device list against the scanner. A failed list with cloud error 66564 counts as
// empty; other failures set a flag and end the check.
struct RegistrationStep {
    enum Kind { registered, registerNow, networkError, otherError } kind = otherError;
    qint64 scannerTypeCode = 0; // the cloud's code of the scanner type (16 → 2, 32 → 1, 50 → 10)
    qint64 firmCategory = 0;
};
RegistrationStep registrationStep(bool success, const QVariantMap& reply, const QString& serialNo,
                                  qint64 deviceType, qint64 firmCategory);

// The alert button of the scan area for the selected profile (AI checks aside).
struct AlertButton {
    bool shown = false;
    bool isLocalProfile = false;
};
AlertButton alertButtonFor(qint64 profileKind, bool createdByUser, qint64 cloudStatus, qint64 deviceState,
                           qint64 deviceType, const QString& firmwareVersion);

// A network-folder profile needs newer firmware than `firmwareVersion` (below "0G01", or from
// "0S00" below "0T00").
bool networkFolderFirmwareTooOld(const QString& firmwareVersion);

// What a click on the scan area's alert button tells, the first case that holds.
struct SettingMessage {
    enum Kind {
        notConnected,   // deviceNotConnect with the connection-trouble links
        cannotUseAI,    // scanWndAIAlertBtnCanNotUseAI with the file-name title
        npFirmware,     // npNeedFirmUpdateAlert
        cloudCheck,     // the availability check of the mode-switch models
        agreement,      // notAgreementOfTerms
        profileSetting, // notProfileSetting
        unsynchronized, // unsynchronized
        recheck,        // the scanner's network is asked again
        clickScan,      // the plain "IDS_MSG_CLICKSCAN_FROM_SCANVIEW"
    } kind = clickScan;
    QCCheckState checkState = QCCheckState::ok;
};
struct SettingMessageInput {
    bool isLocalProfile = false;
    bool cannotUseAI = false; // bCannotUseAIPro with iAIState 4
    bool tamarackButton = false;
    qint64 profileKind = 0;
    QString firmwareVersion;
    qint64 deviceType = 0;
    qint64 cloudStatus = 0;
};
SettingMessage settingMessageFor(const SettingMessageInput& in);

} // namespace qv::profiles::scanwindow
