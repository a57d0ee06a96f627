/*
 * Holds the reservation of one network scanner and carries traffic both ways between that scanner
 * and the owner. Requests enter through a connect call, then through the command methods, which
 * return a code and hand results back through output pointers. Events run the other way: the
 * trigger receiver, the application-port controller and the keep-alive side call the delegate
 * methods overridden here, and the owner hears of changes through its own delegate interface. The
 * QV_PCWIFI_FOR_WIFITOOL setting selects between two command sets, in which some methods also
 * differ in their parameters.
 */
#pragma once

#include "QvSvcPCWIFI/Build.h"
#include "QvSvcPCWIFI/DeviceFinder.h"
#include "QvSvcPCWIFI/Records.h"
#include "QvSvcPCWIFI/ScannerApplicationController.h"
#include "QvSvcPCWIFI/ScannerConnection.h"
#include "QvSvcPCWIFI/TriggerController.h"

#include <QString>
#include <QVariantMap>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

// What the PC connection tells its owner (the facade). Called on framework threads.
class QvSvcPCWIFIPCConnectionDelegate {
public:
    virtual ~QvSvcPCWIFIPCConnectionDelegate() = default;
    virtual void didConnectStatusChanged(int status) = 0;
    virtual void triggerStatusChanged(int32_t trigger) = 0;
    virtual void scannerTriggerControllerNetworkError() = 0;
    // The record arrives as a bare pointer without a length, so the receiver has to know its
    // layout from the record type.
    virtual void scannerTriggerControllerHostInfoChanged(const uint8_t* record, const QString& connectorInfo,
                                                         uint8_t profileMode, int32_t command) = 0;
    virtual void keepAliveScannerNGNotification() = 0;
};

// Binds this computer to one reserved scanner: owns the application-port controller, the control
// connection and the trigger receiver of the reservation and serialises every request under one lock.
class QvSvcPCWIFIPCConnection final : public QvSvcPCWIFIKeepAliveDelegate,
                                      private QvSvcPCWIFISCTriggerControllerDelegate,
                                      private QvSvcPCWIFIScannerApplicationControllerDelegate {
public:
    QvSvcPCWIFIPCConnection() = default;
    // Members are destroyed in reverse order of declaration, the mutexes before the trigger
    // receiver and the two connections. Whatever can still call back into this object therefore
    // has to be stopped in the destructor body; leaving it to the unique_ptr members would let a
    // late callback lock a mutex that is already gone.
    ~QvSvcPCWIFIPCConnection() override;
    // Keep-alive senders and receivers refer to this object by raw pointer, and a copy would not
    // take over that registration.
    QvSvcPCWIFIPCConnection(const QvSvcPCWIFIPCConnection&) = delete;
    QvSvcPCWIFIPCConnection& operator=(const QvSvcPCWIFIPCConnection&) = delete;

    // Stores the pointer without owning it and without taking a lock. A change does not wait for a
    // callback already running on the previous delegate, so that one must outlive such a call.
    void setPcConnectionDelegate(QvSvcPCWIFIPCConnectionDelegate* delegate) {
        _pcConnectionDelegate = delegate;
    }

    // The interval is a single byte: 255 is the largest value, and a caller's 256 would arrive as
    // 0.
    uint32_t connectWithDeviceInfo(const QVariantMap& info, const QString& password,
                                   uint8_t keepAliveInterval, uint64_t hostId, uint32_t reserveMode);
#if QV_PCWIFI_FOR_WIFITOOL
    uint32_t connectWithDeviceInfo(const QVariantMap& info, const QString& password,
                                   uint8_t keepAliveInterval, uint64_t hostId);
    // Replaces the map without taking the request lock, so it must not run at the same time as a
    // call that reads the map.
    void setDeviceInfo(const QVariantMap& info) {
        _deviceInfo = info;
    }
#else
    uint32_t connectWithDeviceInfoOnly(const QVariantMap& info, const QString& password,
                                       uint8_t keepAliveInterval, uint64_t hostId, uint32_t reserveMode);
    uint32_t setTamarackTrigger(const QVariantMap& info, uint8_t keepAliveInterval);
    uint32_t disconnectScannerOnly(int8_t forced);
    uint32_t getTriggerPort(uint32_t* port);
#endif
    uint32_t disconnectScanner(int8_t forced);
    void stopAllProcess();
    void releaseTriggerController();
    void closeScannerCtrlConnection();
    // Reads the atomic flag without the request lock, so it answers even while a command is
    // blocked. The answer is a snapshot: the reservation may end before the next command, which
    // can then still return 0x30005.
    bool isScannerReserved() const {
        return _bConnected;
    }
    uint8_t getKeepAliveInterval() const {
        return _uiKeepAliveInterval;
    }
    // True when a keep-alive answer came within `limit` seconds (or the check is switched off).
    bool checkScannerExistWithInterval(double limit);

    // Keep-alive delegate.
    void notificationScannerKeepAlive() override;
    void lastSentKeepAliveNotification() override;

    // Forwarded commands: 0x30005 when not reserved, 0x30003 when the target is absent.
    uint32_t getWifiStatus(_QvSvcPCWIFI_RecvDataInGetWifiStatusInfo* record);
    // The command buffer is not const, so pass writable memory rather than a constant table.
    uint32_t execWifiToolCmd(uint8_t* command, uint32_t size);
    void setWifiToolInfo(uint32_t seconds);
    // The return value and scannerStatus are separate results, and both need checking. No size is
    // passed for outData, so the caller must provide room for the whole page.
    uint32_t inquiry(uint8_t pageCode, uint8_t* outData, uint32_t* scannerStatus);
    // The length is one byte, so it cannot express more than 255.
    uint32_t setParams(uint8_t length, const _QvSvcPCWIFI_SendDataOutSetParams* params,
                       const _QvSvcPCWIFI_SendDataOutSetParamsWindowDescriptor* window,
                       uint32_t* scannerStatus);
#if QV_PCWIFI_FOR_WIFITOOL
    uint32_t startJob(uint32_t* scannerStatus);
    uint32_t getHardwareStatus(_QvSvcPCWIFI_recvDataInGetHardwareStatus* record, uint32_t* scannerStatus);
    uint32_t resetConsumablesInfo(uint32_t* scannerStatus);
#else
    uint32_t startJob(uint8_t clearCounter, uint32_t* scannerStatus);
    uint32_t getHardwareStatus(_QvSvcPCWIFI_recvDataInGetHardwareStatus* record, uint32_t* scannerStatus,
                               bool normalTimeout);
    uint32_t resetConsumablesInfo(uint32_t* scannerStatus, uint8_t resetData);
#endif
    uint32_t endJob(uint32_t* scannerStatus);
    uint32_t startPaper(uint32_t* scannerStatus);
    uint32_t cancelScan(uint8_t mode, uint32_t* scannerStatus);
    uint32_t requestSense(_QvSvcPCWIFI_RecvDataInRequestSense* sense, uint32_t* scannerStatus);
    // Takes the address of a pointer, unlike inquiry, so the call can hand back a buffer whose
    // length is given in size.
    uint32_t read(uint8_t windowId, uint8_t pageId, uint8_t sequenceId, uint8_t** data, uint32_t* size,
                  uint32_t* scannerStatus);
    uint32_t getImageInfo(uint8_t type, uint8_t* outData, uint32_t* scannerStatus);
    uint32_t getImageData(uint8_t windowId, uint8_t** data, uint32_t* size, uint32_t* scannerStatus);
    // Front and back each have their own pointer and size, so one side's length must not be used
    // for the other.
    uint32_t getImageDataForMutualTransfer(uint8_t** front, uint32_t* frontSize, uint8_t** back,
                                           uint32_t* backSize, uint32_t* scannerStatus);
    uint32_t getConsumablesInfo(_QvSvcPCWIFI_recvDataInGetConsumablesInfo* record, uint32_t* scannerStatus);
    uint32_t setPowerInfo(const _QvSvcPCWIFI_PowerInfo* record, uint32_t* scannerStatus);
    // Fills the same record type that setPowerInfo takes, so a caller can read the settings,
    // change one field and send the record back.
    uint32_t getPowerInfo(_QvSvcPCWIFI_PowerInfo* record, uint32_t* scannerStatus);
    uint32_t setPreReadMode(const _QvSvcPCWIFI_SendDataOutSetPreReadMode* record, uint32_t* scannerStatus);
#if !QV_PCWIFI_FOR_WIFITOOL
    uint32_t getDeviceInfomation(_QvSvcPCWIFI_RecvDataInGetDeviceInfomation* record);
    uint32_t setupProfileInfo(uint32_t command, const uint8_t* data, uint32_t size,
                              _QvSvcPCWIFI_RecvDataInSetupProfileInfo* record);
    uint32_t setQuickMode(uint8_t mode);
    uint32_t getQuickMode(uint8_t* mode);
    uint32_t firmUpdate(uint32_t kind, uint32_t target);
    uint32_t firmDataDownload(uint32_t operation, const QString& url);
    uint32_t firmUpdateDownloadStatus(_QvSvcPCWIFI_FirmUpdateDownloadStatusInfo* record);
    uint32_t getHardwareStatusWithHostID(_QvSvcPCWIFI_recvDataInGetHardwareStatusWithHostID* record,
                                         uint32_t* scannerStatus, bool normalTimeout);
    uint32_t getScannerInfo(uint8_t kind, uint8_t* outData, uint32_t* scannerStatus);
    uint32_t scannerControl(uint8_t mode, uint32_t* scannerStatus);
    uint32_t errorDisplay(uint16_t code, uint32_t count, bool enable, uint32_t* scannerStatus);
    uint32_t setBatterySaveMode(const _QvSvcPCWIFI_BatterySaveMode* record, uint32_t* scannerStatus);
    uint32_t getBatterySaveMode(_QvSvcPCWIFI_BatterySaveMode* record, uint32_t* scannerStatus);
    uint32_t getReadTime(_QvSvcPCWIFI_RecvDataInGetReadTime* record, uint32_t* scannerStatus);
    uint32_t getMemory(uint8_t op, uint8_t type, uint32_t offset, uint32_t size, uint8_t* out, uint32_t* st);
    // The size is 16 bits wide: 65535 is the largest request, and 65536 would wrap to 0.
    uint32_t sendTestCmd(uint8_t test, uint16_t size, uint8_t* out, uint32_t* st);
    uint32_t lifeTimeLog(uint8_t kind, uint16_t size, uint8_t* out, uint32_t* st);
    uint32_t maintenanceInfo(uint8_t op, uint8_t dumpType, uint8_t dumpNum, uint32_t offset, uint32_t size,
                             uint8_t* out, uint32_t* st);
    // The offset has only 16 bits here, while getMemory and maintenanceInfo take 32: an offset of
    // 65536 would become 0.
    uint32_t flashOperation(uint8_t op, uint16_t infoLength, uint16_t offset, uint32_t size, uint8_t* out,
                            uint32_t* st);
    // The direction is named from the PC's side: outData is const input to the call and inData
    // receives the result, the reverse of outData in inquiry.
    uint32_t operateHostID(uint8_t op, const uint8_t* outData, uint8_t** inData, uint32_t* st);
    uint32_t setDisplayPaperDustInfo(bool show, uint32_t* st);
    uint32_t getDisplayPaperDustInfo(bool* show, uint32_t* st);
    uint32_t clearDustCleaningCounter(uint32_t* st);
#endif

    // Test hooks.
    uint16_t triggerBoundPort() const;

private:
    // Trigger receiver delegate.
    void recvTrigger(uint32_t command) override;
    void recvScannerPowerOnTrigger(const uint8_t* record, const QString& connectorInfo, uint8_t profileMode,
                                   uint32_t command) override;
    // Shares its name with the owner's callback but belongs to the trigger receiver's interface:
    // this one is called on this object, the other on the owner.
    void scannerTriggerControllerNetworkError() override;
    void scannerTriggerControllerCreateSocketSuccess() override;
    // Application-port controller delegate.
    void didConnectStatusChanged(int status) override;

    // The callable's type is deduced, so each command can pass its own lambda without a
    // std::function wrapper.
    template <typename F> uint32_t onControl(F&& f);
    template <typename F> uint32_t onApp(F&& f, bool logs = false);
    // Ends the reservation: the trigger receiver stops, both connections close (after a release
    // telegram with `releaseFlag`); the release's process code.
    int endReservation(std::optional<int8_t> releaseFlag);
    // Closes and drops both connections (the application port first releasing with `releaseFlag`
    // when it holds a reservation).
    int dropConnections(std::optional<int8_t> releaseFlag);
    bool startTrigger(uint16_t port, const QString& address);

    // Atomic because the owner sets it on its own thread while framework threads may be reading
    // it.
    std::atomic<QvSvcPCWIFIPCConnectionDelegate*> _pcConnectionDelegate{nullptr};
    std::atomic<bool> _bConnected{false};
    std::unique_ptr<QvSvcPCWIFIScannerApplicationController> _scanAppCon;
    std::unique_ptr<QvSvcPCWIFIScannerConnection> _scanCon;
    std::unique_ptr<QvSvcPCWIFISCTriggerController> _triggerCon;
    std::atomic<uint8_t> _uiKeepAliveInterval{0};
    // Empty until a time is recorded, so test it before use. A plain optional is not atomic, hence
    // its own lock below.
    std::optional<double> _lastScannerKeepAliveDate;
    // Not recursive: a method that holds it must not call another one that takes it, or the thread
    // deadlocks on itself.
    std::mutex _pcConnectionLock;
    // Separate from the request lock, so that noting a keep-alive answer need not wait for a long
    // command to finish.
    std::mutex _lastScannerKeepAliveDateLock;
    // Held (briefly) to reach the control connection or the controller from outside the request
    // lock: a release interrupts a command blocked in a receive.
    std::mutex _interruptLock;
#if QV_PCWIFI_FOR_WIFITOOL
    // This member changes the object's layout, so all code that includes this header must be built
    // with the same QV_PCWIFI_FOR_WIFITOOL value.
    QVariantMap _deviceInfo;
#endif
};
