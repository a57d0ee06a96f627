/*
 * Gives a program one object for reserving a scanner, running scans and changing its settings,
 * then releasing it. Operations return a framework result code, with data coming back through
 * pointer arguments; many also report the scanner's own status separately. Callers reserve first:
 * without a reservation the application-port requests answer 0x30005. Work goes through an owned
 * PC connection, while events travel the other way as tasks posted to the main thread.
 * QV_PCWIFI_FOR_WIFITOOL selects one of two sets of signatures, so callers must be built with the
 * same setting as the framework.
 */
#pragma once

#include "QvSvcPCWIFI/Build.h"
#include "QvSvcPCWIFI/DeviceFinder.h"
#include "QvSvcPCWIFI/Records.h"
#include "QvSvcPCWIFI/ResultCodes.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class QvSvcPCWIFIPCConnection;

// The object through which a program drives one network scanner. Together with the device finder it
// is the framework's whole public surface.
//
// Events reach the callback on the main thread (the thread running the application's event loop),
// delivered through its event queue: the framework thread that reports an event never waits for it,
// so a main thread that stops or releases the scanner never waits on a callback either. An event
// still queued when the scanner is released, or the facade destroyed, is dropped.
class QV_PCWIFI_EXPORT QvSvcPCWIFIFrmwk {
public:
    using CallBack = void (*)(const QVariantMap& deviceInfo, int32_t event);

    QvSvcPCWIFIFrmwk();
#if QV_PCWIFI_FOR_WIFITOOL
    QvSvcPCWIFIFrmwk(QvSvcPCWIFIDeviceFinder* finder, bool isTLS);
    // Called on an object, yet deviceTLS() is static and so cannot read a per-object value: do not
    // expect two facades to report different settings.
    void setDeviceTLS(bool isTLS);
    static bool deviceTLS();
#else
    explicit QvSvcPCWIFIFrmwk(QvSvcPCWIFIDeviceFinder* finder);
#endif
    // Must be defined where Bridge and QvSvcPCWIFIPCConnection are complete types. Both are only
    // declared here, and a unique_ptr cannot delete an incomplete type, so defaulting the
    // destructor in this header would break the build.
    ~QvSvcPCWIFIFrmwk();
    QvSvcPCWIFIFrmwk(const QvSvcPCWIFIFrmwk&) = delete;
    QvSvcPCWIFIFrmwk& operator=(const QvSvcPCWIFIFrmwk&) = delete;

    static void setLogInfo(const QString& path, uint8_t level, uint32_t maxFileKBSize);
#if !QV_PCWIFI_FOR_WIFITOOL
    static void setLogModeLevel(uint8_t level);
    // The PC's LAN IPv4 address, or "127.0.0.1" when it has none.
    static QString getLanIpAddress();
    uint32_t stopKeepAliveDeviceOnly();
#endif
    QvSvcPCWIFIDeviceFinder* deviceFinder() const {
        return _deviceFinder;
    }

    // --- reservation
    uint32_t reserveScanner(const QVariantMap* deviceInfo, const QString& password,
                            uint8_t keepAliveTimeInterval, CallBack callBack, uint64_t hostId,
                            uint32_t reserveMode);
#if QV_PCWIFI_FOR_WIFITOOL
    // Form without a reserve mode. In the other form, mode 0xFFFFFFFF reserves nothing on the
    // scanner.
    uint32_t reserveScanner(const QVariantMap* deviceInfo, const QString& password,
                            uint8_t keepAliveTimeInterval, CallBack callBack, uint64_t hostId);
    uint32_t execWifiToolCmd(uint8_t* cmdData, uint32_t cmdDataSize);
    // The application controller's command time-out starts at 1.
    void setWifiToolInfo(uint32_t seconds);
#else
    uint32_t reserveScannerOnly(const QVariantMap* deviceInfo, const QString& password,
                                uint8_t keepAliveTimeInterval, uint64_t hostId, uint32_t reserveMode);
    uint32_t setTamarackTrigger(const QVariantMap* deviceInfo, uint8_t keepAliveTimeInterval,
                                CallBack callBack);
    void releaseTamarackTrigger();
    uint32_t releaseScannerOnly(int8_t flag);
    // The application controller keeps the port as an optional, which is empty until a value is
    // stored, so check the result code before using *port.
    uint32_t getTriggerPort(uint32_t* port);
#endif
    uint32_t releaseScanner(int8_t flag);
    void closeScannerCtrlConnection();

    // --- scan control
    uint32_t inquiry(uint8_t pageCode, uint8_t* outData, uint32_t* scannerStatus);
    // The scanner connection calls its first argument parameterLength rather than mode. Fill the
    // 48-byte window descriptor's uint16 and uint32 fields in host order; swapping them beforehand
    // would break the record's contract.
    uint32_t setParams(uint8_t mode, const _QvSvcPCWIFI_SendDataOutSetParams* params,
                       const _QvSvcPCWIFI_SendDataOutSetParamsWindowDescriptor* window,
                       uint32_t* scannerStatus);
#if QV_PCWIFI_FOR_WIFITOOL
    uint32_t startJob(uint32_t* scannerStatus);
    uint32_t getHardwareStatus(_QvSvcPCWIFI_recvDataInGetHardwareStatus* record, uint32_t* scannerStatus);
    uint32_t resetConsumablesInfo(uint32_t* scannerStatus);
#else
    uint32_t startJob(uint8_t clearCounter, uint32_t* scannerStatus);
    uint32_t getHardwareStatus(_QvSvcPCWIFI_recvDataInGetHardwareStatus* record, uint32_t* scannerStatus,
                               bool normalTimeoutTimerInterval);
    // The status pointer comes before resetData here, not last as in the other build's form.
    uint32_t resetConsumablesInfo(uint32_t* scannerStatus, uint8_t resetData);
#endif
    uint32_t endJob(uint32_t* scannerStatus);
    uint32_t startPaper(uint32_t* scannerStatus);
    uint32_t cancelScan(uint8_t cancelMode, uint32_t* scannerStatus);
    // On success the caller owns *imageData and returns it through deleteImageData. The scanner
    // connection's buffers belong to std::free, so delete[] would be wrong. Check *scannerStatus
    // too: result 0x20002 names two conditions in one code, while the status tells CHECK CONDITION
    // (2) from BUSY (8).
    uint32_t read(uint8_t windowId, uint8_t pageId, uint8_t sequenceId, uint8_t** imageData,
                  uint32_t* imageDataSize, uint32_t* scannerStatus);
    // Has no status pointer, although the scanner connection's own requestSense does, so the
    // result code is all the caller learns besides the 18-byte record.
    uint32_t requestSense(_QvSvcPCWIFI_RecvDataInRequestSense* sense);
    uint32_t getImageInfo(uint8_t infoCode, uint8_t* outData, uint32_t* scannerStatus);
    uint32_t getImageData(uint8_t side, uint8_t** imageData, uint32_t* imageDataSize,
                          uint32_t* scannerStatus);
    // Front and back are separate buffers, so each needs its own deleteImageData call.
    uint32_t getImageDataForMutualTransfer(uint8_t** frontImageData, uint32_t* frontImageDataSize,
                                           uint8_t** backImageData, uint32_t* backImageDataSize,
                                           uint32_t* scannerStatus);
    // Frees a buffer an image-data operation handed out and clears the pointer.
    void deleteImageData(uint8_t** data);

    // --- settings
    uint32_t getConsumablesInfo(_QvSvcPCWIFI_recvDataInGetConsumablesInfo* record, uint32_t* scannerStatus);
    uint32_t setPowerInfo(const _QvSvcPCWIFI_PowerInfo* record, uint32_t* scannerStatus);
    uint32_t getPowerInfo(_QvSvcPCWIFI_PowerInfo* record, uint32_t* scannerStatus);
    uint32_t setPreReadMode(const _QvSvcPCWIFI_SendDataOutSetPreReadMode* record, uint32_t* scannerStatus);

    // --- application port
    uint32_t getWifiStatus(_QvSvcPCWIFI_RecvDataInGetWifiStatusInfo* record);
    uint32_t Net_GenerateAuthInfo();
    uint32_t Net_GenerateAuthInfoCancel();
#if QV_PCWIFI_FOR_WIFITOOL
    // The 32-bit answer of the scanner.
    uint32_t Net_GenerateAuthInfoResult(uint32_t* result);
#else
    // The pointer carries no length, so nothing here can check that the caller's buffer is large
    // enough. The other build fills a single uint32_t instead.
    uint32_t Net_GenerateAuthInfoResult(uint8_t* result64);

    uint32_t getDeviceInfomation(_QvSvcPCWIFI_RecvDataInGetDeviceInfomation* record);
    // The receive record is 262144 bytes (256 KiB); allocate it on the heap rather than on a
    // thread's stack.
    uint32_t setupProfileInfo(uint32_t functionCode, const uint8_t* sendData, uint32_t sendDataSize,
                              _QvSvcPCWIFI_RecvDataInSetupProfileInfo* recvData);
    uint32_t setQuickMode(uint8_t mode);
    uint32_t getQuickMode(uint8_t* mode);
    // A caller working out progress from downloadedDataSize and totalDataSize must handle a total
    // of 0 before dividing.
    uint32_t getDownloadStatus(_QvSvcPCWIFI_FirmUpdateDownloadStatusInfo* record);
    uint32_t downloadFirmData(const QString& url, uint32_t operationCode);
    uint32_t doFirmUpdate(uint32_t updateCode, uint32_t targetCode);

    // --- status, panel, settings and maintenance of the daemon's build
    uint32_t getHardwareStatusWithHostID(_QvSvcPCWIFI_recvDataInGetHardwareStatusWithHostID* record,
                                         uint32_t* scannerStatus, bool normalTimeoutTimerInterval);
    uint32_t getScannerInfo(uint8_t kind, uint8_t* outData, uint32_t* scannerStatus);
    uint32_t scannerControl(uint8_t readMode, uint32_t* scannerStatus);
    uint32_t errorDisplay(uint16_t errorCode, uint32_t scanCount, bool enableScanCounter,
                          uint32_t* scannerStatus);
    uint32_t setBatterySaveMode(const _QvSvcPCWIFI_BatterySaveMode* record, uint32_t* scannerStatus);
    uint32_t getBatterySaveMode(_QvSvcPCWIFI_BatterySaveMode* record, uint32_t* scannerStatus);
    uint32_t setDisplayPaperDustInfo(bool show, uint32_t* scannerStatus);
    uint32_t getDisplayPaperDustInfo(bool* show, uint32_t* scannerStatus);
    uint32_t clearDustCleaningCounter(uint32_t* scannerStatus);
    // The names follow the scanner's side: outData is const and is sent, inData receives. In
    // getScannerInfo, by contrast, outData is the caller's result buffer.
    uint32_t operateHostID(uint8_t operation, const uint8_t* outData, uint8_t** inData,
                           uint32_t* scannerStatus);
    uint32_t getReadTime(_QvSvcPCWIFI_RecvDataInGetReadTime* record, uint32_t* scannerStatus);
    // Sizes above 65535 are refused because they do not fit the telegram. A range of 100000 bytes
    // therefore needs two calls: offset 0 with size 65535, then offset 65535 with size 34465.
    uint32_t getMemory(uint8_t operation, uint8_t memoryType, uint32_t dataOffset, uint32_t revDataSize,
                       uint8_t* outData, uint32_t* scannerStatus);
    uint32_t sendTestCmd(uint8_t test, uint16_t revDataSize, uint8_t* revData, uint32_t* scannerStatus);
    uint32_t lifeTimeLog(uint8_t kind, uint16_t revDataSize, uint8_t* revData, uint32_t* scannerStatus);
    uint32_t maintenanceInfo(uint8_t operation, uint8_t dumpType, uint8_t dumpNum, uint32_t dataOffset,
                             uint32_t revDataSize, uint8_t* outData, uint32_t* scannerStatus);
    // The offset is only 16 bits wide, unlike in getMemory: a caller's 70000 would be converted to
    // 4464 before the call.
    uint32_t flashOperation(uint8_t operation, uint16_t flashInfoLen, uint16_t dataOffset,
                            uint32_t revDataSize, uint8_t* outData, uint32_t* scannerStatus);

    // --- Wi-Fi and network settings of the scanner
    uint32_t Net_Get_WifiMode(int32_t* mode);
    uint32_t Net_Device_Info_8021X(uint8_t* info560);
    uint32_t Net_CheckAuthInfo(uint8_t* authData);
    uint32_t setWiFiNetwork(const QVariantMap& settings);
    uint32_t concurrentModeEnd();
    uint32_t getConcurrentWifiInfo();
    uint32_t Net_Certificate_List(uint16_t kind, _QvSvcPCWIFI_RecvDataQueltCertInfoList* list);
    uint32_t Net_CertificateFile_Upload(const QString& path, const QString& fileId);
    // Takes a fileId as the upload does, whereas deletion goes by kind and fileName.
    uint32_t Net_CertificateFile_Register(uint16_t kind, const QString& fileId, const QString& password);
    uint32_t Net_Certificate_Delete(uint16_t kind, const QString& fileName);
    // Has no output argument; the return value is a result code, not the list.
    uint32_t getConnectedWiFiNetworkList();
    uint32_t setNetworkDetails(const QVariantMap& details);
    uint32_t setNetworkDetails_Plover(const QVariantMap& details);
    uint32_t changeOperationMode(uint32_t mode);
    uint32_t getQVCloudStatus(int64_t statusKind, const QString& url);
    uint32_t setQVCloudInfo(const QVariantMap& info);
    uint32_t setDeviceClassicMode(uint32_t mode, const QString& profileId);
    uint32_t Net_GetSplitFile(const QString& fileName, QByteArray* output);
    uint32_t doCommandProcess(const QString& command);
#endif

    // Test hooks.
    QvSvcPCWIFIPCConnection* pcConnection() const {
        // Borrowed pointer: the facade keeps ownership, so it must not be deleted or used after
        // the facade is destroyed.
        return _pcConnection.get();
    }

private:
    struct Bridge;
    friend struct Bridge;
    uint32_t reserve(const QVariantMap* info, const QString& password, uint8_t interval, CallBack callBack,
                     uint64_t hostId, uint32_t reserveMode, bool tamarack, bool withReserveMode);
    void startKeepAlive();
    void stopKeepAlive();
    void fullStop();
    // Runs `task` on the main thread, unless the facade is gone by then.
    void post(std::function<void(QvSvcPCWIFIFrmwk*)> task);
    void callBackFun(int32_t event);
    void mapTrigger(int32_t trigger);
    // One Wi-Fi-tool command: the time-out, the run, the result check (0: none).
    uint32_t wifiToolCommand(uint8_t* buffer, uint32_t timeout, uint32_t checkCode);

    QvSvcPCWIFIDeviceFinder* _deviceFinder = nullptr;
    std::unique_ptr<QvSvcPCWIFIPCConnection> _pcConnection;
    // A plain function pointer carries no context, so a caller's state must live elsewhere. It
    // starts null, and reserveScannerOnly takes no callback, so test it before calling.
    CallBack _callBackFun = nullptr;
    QVariantMap _dictDeviceInfo;
    // Not recursive, unlike _stateLock: code holding it must not call anything that locks it again
    // on the same thread.
    std::mutex _pcWiFiFrmwkLock;
    // Guards the callback, the device information and the keep-alive start against a release.
    std::recursive_mutex _stateLock;
    bool _active = false;
    std::unique_ptr<Bridge> _bridge;
    // Shared ownership lets the token outlive the facade, which a unique_ptr member could not do.
    std::shared_ptr<struct QvSvcPCWIFIFrmwkToken> _token;
};
