#pragma once

#include "QvSvcPCWIFI/Build.h"
#include "QvSvcPCWIFI/DeviceFinder.h"
#include "QvSvcPCWIFI/ResultCodes.h"

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <mutex>

// The object through which a program drives one network scanner. Together with the device finder it
// is the framework's whole public surface.
class QV_PCWIFI_EXPORT QvSvcPCWIFIFrmwk {
public:
    using CallBack = void (*)(const QVariantMap& deviceInfo, int32_t event);

    QvSvcPCWIFIFrmwk() = default;
#if QV_PCWIFI_FOR_WIFITOOL
    QvSvcPCWIFIFrmwk(QvSvcPCWIFIDeviceFinder* finder, bool isTLS);
    void setDeviceTLS(bool isTLS);
    static bool deviceTLS();
#else
    explicit QvSvcPCWIFIFrmwk(QvSvcPCWIFIDeviceFinder* finder);
#endif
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

private:
    QvSvcPCWIFIDeviceFinder* _deviceFinder = nullptr;
    std::mutex _pcWiFiFrmwkLock;
};
