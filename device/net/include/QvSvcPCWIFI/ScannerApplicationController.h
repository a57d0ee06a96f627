#pragma once

#include "QvSvcPCWIFI/Build.h"
#include "QvSvcPCWIFI/Records.h"
#include "QvSvcPCWIFI/StreamLink.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <mutex>
#include <optional>

// Told when the reservation reaches a new state.
class QvSvcPCWIFIScannerApplicationControllerDelegate {
public:
    virtual ~QvSvcPCWIFIScannerApplicationControllerDelegate() = default;
    virtual void didConnectStatusChanged(int status) = 0;
};

// The scanner's application port: every request opens its own connection (plain or TLS), reads the
// 16-byte greeting, sends one telegram, reads one reply and closes. Process codes: 0 Success,
// 1 ProcessError, 2 RecvError, 3 RecvDataError, 4 SendOrRecvError, 5 ConnectionError, 6 and 7
// OtherError.
class QvSvcPCWIFIScannerApplicationController {
public:
    QvSvcPCWIFIScannerApplicationController() = default;
    ~QvSvcPCWIFIScannerApplicationController();
    QvSvcPCWIFIScannerApplicationController(const QvSvcPCWIFIScannerApplicationController&) = delete;
    QvSvcPCWIFIScannerApplicationController&
    operator=(const QvSvcPCWIFIScannerApplicationController&) = delete;

    void setDelegate(QvSvcPCWIFIScannerApplicationControllerDelegate* delegate) { _delegate = delegate; }
    std::optional<int32_t> getTriggerPort() const { return _triggerPort; }
    std::optional<QString> connectedIPAddress() const { return _conIPAddress; }
    bool isReserveConnect() const { return _isReserveConnect; }

    // Reserve mode 0xFFFFFFFF reserves nothing on the scanner.
    int connect(const QVariantMap& deviceInfo, const QString& password, uint8_t scannerTimeOutMonitoring,
                uint64_t hostId, uint32_t reserveMode, int* reserveStatus);
#if QV_PCWIFI_FOR_WIFITOOL
    int connect(const QVariantMap& deviceInfo, const QString& password, uint8_t scannerTimeOutMonitoring,
                uint64_t hostId, int* reserveStatus);
    void setDeviceInfo(const QVariantMap& deviceInfo) {
        _conDeviceInfo = deviceInfo;
    }
#else
    int connectOnly(const QVariantMap& deviceInfo, const QString& password, uint8_t scannerTimeOutMonitoring,
                    uint64_t hostId, uint32_t reserveMode, int* reserveStatus);
    int disconnectScannerOnly(int8_t forced);
    void setTAMARACKConnectDic(const QVariantMap& deviceInfo) {
        _conDeviceInfo = deviceInfo;
    }
#endif
    int disconnectScanner(int8_t forced);
    void setWifiToolInfo(uint32_t seconds);
    uint32_t wifiToolCmdTimeout() const {
        return _wifiToolCmdTimeout;
    }
    void didConnectStatusChanged(int status);

    int processReserveScannerWithPassword(const QString& password, uint8_t scannerTimeOutMonitoring,
                                          uint64_t hostId, uint32_t reserveMode, int* reserveStatus,
                                          bool highIFVersion = false);
    int processReleaseScanner(int8_t forced);
    int tcpConnect();
    bool connectToScannerAppPort();
    bool isTLS() const;
    void closeAppConSock();
    // From any thread: ends a request blocked in a receive.
    void interrupt() {
        _link.interrupt();
    }

    // Public operations: framework result codes; 0x30005 without a reservation.
    uint32_t getWifiStatus(_QvSvcPCWIFI_RecvDataInGetWifiStatusInfo* record);
    uint32_t execWifiToolCmd(uint8_t* command, uint32_t size);
#if !QV_PCWIFI_FOR_WIFITOOL
    uint32_t getDeviceInfomation(_QvSvcPCWIFI_RecvDataInGetDeviceInfomation* record);
    uint32_t setupProfileInfo(uint32_t command, const uint8_t* data, uint32_t size,
                              _QvSvcPCWIFI_RecvDataInSetupProfileInfo* record);
    uint32_t setQuickMode(uint8_t mode);
    uint32_t getQuickMode(uint8_t* mode);
    uint32_t firmDataDownload(uint32_t operation, const QString& url);
    uint32_t firmUpdateDownloadStatus(_QvSvcPCWIFI_FirmUpdateDownloadStatusInfo* record);
    uint32_t firmUpdate(uint32_t kind, uint32_t targetCode);
#endif

private:
    // Connects, greets, sends `telegram` and receives the reply into `reply` (resized to what
    // arrived). `selfDescribed`: the reply's first word gives its length, at most `replyLength`.
    int exchange(const char* sendHeading, const QByteArray& telegram, QByteArray* reply, int replyLength,
                 double timeout, bool selfDescribed, int sendFailCode, int closedCode);
    uint32_t finish(const char* prefix, int processCode);
#if !QV_PCWIFI_FOR_WIFITOOL
    // Operation 1 reads, 2 sets; the quick-mode reply's analysis or a transport code.
    int processSetupQuickMode(uint32_t operation, uint8_t mode, QByteArray* reply);
#endif

    QvSvcPCWIFIScannerApplicationControllerDelegate* _delegate = nullptr;
    qvpcwifi::StreamLink _link;
    QVariantMap _conDeviceInfo;
    bool _isReserveConnect = false;
    std::optional<int32_t> _triggerPort;
    std::optional<QString> _conIPAddress;
    uint32_t _wifiToolCmdTimeout = 1;
};
