#pragma once

// What the touch-panel device class needs of the scan controller and the user-interface controller
// beyond QVScanHost: the internal notifications, this computer's identity, the scan starts of the
// panel's requests and the state the button watch consults. The scan session implements it beside
// QVScanHost (the device class finds it on its host object); tests use a fake.

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <cstdint>

namespace qv::device {

class QVDevCtl;

// Internal notification names of the watch and the panel state thread.
namespace panelnotes {
inline constexpr char DeviceChangeOccupy[] = "Device Change Occupy";
inline constexpr char DeviceModeChanged[] = "Device Mode Changed";
inline constexpr char ProfileSync[] = "Profile Sync";
inline constexpr char ButtonAtContinueScanWnd[] = "ScanButtonAtContinueScanWndOpenning";
inline constexpr char LCDStatusChange[] = "LCD Status Change";
inline constexpr char HardWareType[] = "DeviceChange_HardWareType";
inline constexpr char IsDeviceConnect[] = "DeviceChange_IsDeviceConnect";
inline constexpr char Status[] = "DeviceChange_Status";
inline constexpr char IsSingleOccupy[] = "DeviceChange_IsSingleOccupy";
} // namespace panelnotes

class QVTouchPanelHost {
public:
    virtual ~QVTouchPanelHost() = default;

    virtual void postNotification(const QString& name, const QVariantMap& info) = 0;
    // This computer's host id for the touch-panel models.
    virtual uint64_t hostIdForBracken() = 0;
    // The connector identity: `local_id` and, when signed in, `account_id` (upper-case).
    virtual QVariantMap connectorId() = 0;
    // The object is the daemon's active device object.
    virtual bool isActiveDevice(const QVDevCtl* device) = 0;
    // The device status integer of the occupancy notifications.
    virtual int64_t deviceStatus() { return 0; }

    // --- the profile user-id payload the watch pushes (empty: none)
    virtual QByteArray profileUserIdPayload() { return {}; }
    // The scan controller's profile exchange without its lock (code 0x1002 of the watch).
    virtual uint32_t doProfileConfiguration(uint32_t code, const QByteArray& data) {
        (void)code, (void)data;
        return 0;
    }
    // The wizard mode of the panel state thread (DoGetWizardMode:snapShot:).
    virtual uint32_t getWizardMode(uint32_t* mode) {
        (void)mode;
        return 0xF0000001;
    }

    // --- scan starts and ends requested on the panel
    virtual uint32_t scanClickForAutoFeed(QVDevCtl*) { return 0; }
    virtual uint32_t scanClickForMultiFeedSaveImage(QVDevCtl*, int saveImage) {
        (void)saveImage;
        return 0;
    }
    virtual void scanCancel(QVDevCtl*) {}
    virtual void scanEnd(QVDevCtl*) {}
    virtual void setDisableMFDetect() {}
    virtual bool appErrForDevice() { return false; }
    virtual bool stopScanForForceMerge() { return false; }
    virtual bool scanCanceled() { return false; }
    virtual uint32_t lastQVReturn() { return 0; }
    virtual bool panelErrorPending() { return false; }
    virtual uint32_t scannedPaperCount() { return 0; }
    // getScanIntValueWithType: of the UI controller.
    virtual int scanIntValue(int type) {
        (void)type;
        return 0;
    }
    // The Harrier's and Merlin's profile mode and host-information comparison.
    virtual int profileModeWithStatusInfo(const uint8_t* status48) {
        (void)status48;
        return 0;
    }
    virtual bool hostInfoMatches(int profileMode, const QString& hostInfo) {
        (void)profileMode, (void)hostInfo;
        return true;
    }
    virtual bool profileSyncSucceeded() { return true; }
    // The continue-scan window is open (m_iContinueScanWndOpenning).
    virtual bool continueScanWindowOpen() { return false; }
    // The Plover's cloud hand-over: the UI controller's cloud mode, the scan controller's Plover
    // cloud flag and its class method, asked on the main thread without waiting.
    virtual int qCloudMode() { return 0; }
    virtual bool ploverCloudFlag() { return false; }
    virtual void deviceChangeForQCloud(const QVariantMap& info) { (void)info; }
    // Network scanners with RED authentication: the code stored for a serial number (empty: none),
    // the scan controller's check of it without locking (0 accepted, 16 refused), and the serial
    // number the scan controller keeps for a MAC address.
    virtual QString deviceAuthCode(const QString& serialNo) {
        (void)serialNo;
        return {};
    }
    virtual uint32_t generateAuthInfoCheck(const QString& code) {
        (void)code;
        return 0xF0000001;
    }
    virtual uint32_t serialNoWithMacAddress(const QString& mac, QString* serialNo) {
        (void)mac, (void)serialNo;
        return 0xF0000001;
    }
    // The scan controller's m_IsDeviceConnected.
    virtual bool deviceConnected() { return true; }
    virtual void setDeviceConnected(bool connected) { (void)connected; }
    virtual bool rppTemporaryDisabled() { return false; }
};

} // namespace qv::device
