#pragma once

#include "QvSvcPCWIFI/Build.h"
#include "QvSvcPCWIFI/Runtime.h"
#include "QvSvcPCWIFI/TriggerController.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The PC connection's side of the keep-alive: told when a keep-alive answer came and when a round of
// keep-alive telegrams went out.
class QvSvcPCWIFIKeepAliveDelegate {
public:
    virtual ~QvSvcPCWIFIKeepAliveDelegate() = default;
    virtual void notificationScannerKeepAlive() {}
    virtual void lastSentKeepAliveNotification() {}
};

// The one UDP socket that search, keep-alive and reply reception share. Sends and the close take its
// lock, so a closed descriptor is never used again; the receive thread closes it.
class QvSvcPCWIFIUdpSearchSocket {
public:
    // 0 when open (also when it already was), -1 on failure. A failed bind is reported.
    int create();
    void close();
    bool isOpen();
    int fd();
    ssize_t send(uint32_t address, uint16_t port, const QByteArray& bytes);
    uint16_t boundPort();

private:
    std::mutex _lock;
    int _fd = -1;
};

class QvSvcPCWIFIDeviceFinder;

class QvSvcPCWIFISearchDeviceSend {
public:
    explicit QvSvcPCWIFISearchDeviceSend(std::shared_ptr<QvSvcPCWIFIUdpSearchSocket> socket);
    ~QvSvcPCWIFISearchDeviceSend();

    void setKeepAliveDelegate(QvSvcPCWIFIKeepAliveDelegate* delegate);
    void setSendCount(int32_t count) { _sendCount = count; }
    void setSendMode(int32_t mode) { _sendMode = mode; }
    void setSendUnicastScannerIp(const QString& ip);
    void setDictKeepAliveDeviceInfo(const std::optional<QVariantMap>& info);
    std::optional<QVariantMap> dictKeepAliveDeviceInfo();

    void searchDeviceWithTimeInterval(double seconds);
    void keepAliveDeviceWithTimeInterval(double seconds);
    void sendSearchDevices(uint32_t keyCode);
    void sendDeviceDataWithAddress(const QString& address, uint16_t port, bool keepAlive, uint32_t keyCode);
    void stopSearchDevices();
    void stopKeepAliveDevice();
    void stopKeepAliveDeviceOnly();
    void stopSendAll();
    bool isSearching() const { return _isSearchDeviceLoop; }
    bool isKeepingAlive() const { return _isKeepAliveLoop; }

private:
    void searchLoop(std::shared_ptr<std::atomic<bool>> run, double interval, int32_t count);
    void keepAliveLoop(double interval, std::shared_ptr<std::atomic<bool>> run);
    void joinFinishedSearchThreads(bool all);

    std::shared_ptr<QvSvcPCWIFIUdpSearchSocket> _sendSock;
    std::mutex _lock;
    QvSvcPCWIFIKeepAliveDelegate* _keepAliveDelegate = nullptr;
    QString _sendUnicastScannerIp;
    std::atomic<int32_t> _sendCount{0};
    std::atomic<int32_t> _sendMode{0};
    std::atomic<bool> _isSearchDeviceLoop{false};
    std::shared_ptr<std::atomic<bool>> _searchRun;
    std::vector<std::unique_ptr<QvSvcPCWIFIThread>> _searchThreads;
    std::atomic<bool> _isKeepAliveLoop{false};
    // Guards the keep-alive loop's threads and its start and stop (taken before _lock).
    std::mutex _keepAliveThreadLock;
    std::unique_ptr<QvSvcPCWIFIThread> _keepAliveThread;
    // The flag of the running keep-alive loop (each loop has its own, so that a loop restarted from
    // its own thread cannot run on beside the new one), and a loop replaced from its own thread,
    // joined by the next stop.
    std::shared_ptr<std::atomic<bool>> _keepAliveRun;
    std::unique_ptr<QvSvcPCWIFIThread> _replacedKeepAliveThread;
    std::optional<QVariantMap> _dictKeepAliveDeviceInfo;
};

class QvSvcPCWIFISearchDeviceRecv {
public:
    QvSvcPCWIFISearchDeviceRecv(std::shared_ptr<QvSvcPCWIFIUdpSearchSocket> socket,
                                QvSvcPCWIFIDeviceFinder* finder, QvSvcPCWIFISearchDeviceSend* sender);
    ~QvSvcPCWIFISearchDeviceRecv();
    void setKeepAliveDelegate(QvSvcPCWIFIKeepAliveDelegate* delegate);
    void startRecv();
    void stopRecv();
    bool isReceiving() const { return _recvRoopFlag; }

private:
    void recvScannerProcess();
    // Gathers one reply; its length, 0 (empty datagram) or -1 (error or stop).
    int recvScannerLoopProcessWithBuf(uint8_t* buffer, uint32_t* sender);
    void checkSearchRecvTelWithRecvData(const uint8_t* data, size_t length, uint32_t sender);

    std::shared_ptr<QvSvcPCWIFIUdpSearchSocket> _recvUdpSock;
    QvSvcPCWIFIDeviceFinder* _deviceFindDelegate;
    QvSvcPCWIFISearchDeviceSend* _sender;
    std::mutex _lock;
    std::mutex _callbackLock;
    QvSvcPCWIFIKeepAliveDelegate* _keepAliveDelegate = nullptr;
    std::atomic<bool> _recvRoopFlag{false};
    std::unique_ptr<QvSvcPCWIFIThread> _searchScannerRecvThread;
    qvpcwifi::WakeFd _wake;
};

// Finds network scanners, keeps the list of those found, listens for power-on, profile and host-id
// triggers and lends its sender and receiver to the facade for keep-alive.
class QV_PCWIFI_EXPORT QvSvcPCWIFIDeviceFinder : private QvSvcPCWIFISCTriggerControllerDelegate {
public:
    using PowerOnCallback = void (*)(const char* ip, const char* mac);
    using HostIDCallback = void (*)(const char* ip, const char* mac, const char* connectorInfo,
                                    uint8_t profileMode, uint64_t hostId);

    // Opens the discovery socket and starts receiving; check isValid().
    QvSvcPCWIFIDeviceFinder();
    ~QvSvcPCWIFIDeviceFinder() override;
    bool isValid() const { return _valid; }

    uint32_t searchScanner(int32_t mode, const QString& ipAddress, double sendTimeInterval, int32_t sendCount,
                           bool clearDeviceList);
    uint32_t getSearchScanner(QVariantList* out);
    void cancelSearchScanner();
    void deleteSearchScanner();

#if QV_PCWIFI_FOR_WIFITOOL
    uint32_t setScannerPowerOnNotificationWithPort(uint16_t port, PowerOnCallback callBack);
#else
    uint32_t setScannerPowerOnNotificationWithPort(uint16_t port, PowerOnCallback callBack,
                                                   PowerOnCallback profileCallBack,
                                                   HostIDCallback hostIDCallBack);
#endif
    void startScannerPowerOnNotification();
    void stopScannerPowerOnNotification();

    QvSvcPCWIFISearchDeviceSend* getSearchDeviceSend() {
        return _searchDeviceSend.get();
    }
    QvSvcPCWIFISearchDeviceRecv* getSearchDeviceRecv() {
        return _searchDeviceRecv.get();
    }

    // Called by the receiver for each listable reply.
    void notificationBroadCastDeviceData(const QVariantMap& info);
    // Host-information triggers of a scanner driven by another interface (through the facade).
    void recvScannerHostInfoTriggerForTamarack(const uint8_t* record, const QString& connectorInfo,
                                               uint8_t profileMode, uint32_t command) {
        recvScannerPowerOnTrigger(record, connectorInfo, profileMode, command);
    }
    // The port the power-on listener is bound to (0 when it is not running).
    uint16_t triggerBoundPort() const;

private:
    void recvTrigger(uint32_t) override {}
    void recvScannerPowerOnTrigger(const uint8_t* record, const QString& connectorInfo, uint8_t profileMode,
                                   uint32_t command) override;
    void scannerTriggerControllerNetworkError() override {}

    bool _valid = false;
    std::mutex _devicesListLock;
    QVariantList _arrDevicesInfoList;
    std::shared_ptr<QvSvcPCWIFIUdpSearchSocket> _socket;
    std::unique_ptr<QvSvcPCWIFISearchDeviceSend> _searchDeviceSend;
    std::unique_ptr<QvSvcPCWIFISearchDeviceRecv> _searchDeviceRecv;
    PowerOnCallback _pCallBackFunc = nullptr;
    PowerOnCallback _pCallBackFuncProfile = nullptr;
    HostIDCallback _pCallBackFuncHostID = nullptr;
    std::optional<uint16_t> _triggerPort;
    std::unique_ptr<QvSvcPCWIFISCTriggerController> _triggerCon;
    std::mutex _triggerLock;
    std::optional<QString> _triggerRecvScannerIpAddress;
    std::optional<QString> _triggerRecvScannerMacAddress;
    uint64_t _triggerRecvScannerHostID = 0;
    std::optional<QString> _triggerRecvScannerConnectorInfo;
    uint8_t _triggerRecvScannerProfileMode = 0;
    std::optional<double> _lastPowerTriggerDate;
};
