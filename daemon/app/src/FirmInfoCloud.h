#pragma once

// The maker's firmware-information service, asked through the cloud client, and the daemon's cache
// of its answers. A firmware record is a dictionary ("latest_version", "summary_url",
// "download_url", "cloud_error_code", ...); the cache keeps, per day and scanner serial number, the
// record last found for that scanner. The service's base address and the client credentials come
// from the machine-wide cloud information file; without them the cloud is not available.
//
// The look-ups block the calling thread (at most 20 s each) until the client's reply notification
// for this object arrives; call them from a worker thread (on the main thread they run its event
// loop while they wait).

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>

namespace qv::resident {

class QVMonitorConfig;

// The service's answer when its domain cannot be resolved.
inline constexpr int kFirmCloudUnreachable = 0x30001;

class QVQcloudGetFirmInfo {
public:
    // `config` keeps the cache (its main configuration); may be null: no cache then.
    explicit QVQcloudGetFirmInfo(QVMonitorConfig* config);
    QVQcloudGetFirmInfo(const QVQcloudGetFirmInfo&) = delete;
    QVQcloudGetFirmInfo& operator=(const QVQcloudGetFirmInfo&) = delete;

    // Resolves the service's domain: nullopt when there is none, else the domain reply (its
    // "cloud_error_code" is 0 when the domain may be asked).
    std::optional<QVariantMap> setServerDomain();
    // The service's record for a scanner of `deviceType` with firmware `version`; nullopt when it
    // gave none.
    std::optional<QVariantMap> getFirmInfoFromCloud(const QString& version, int deviceType, bool isBCP);

    // The record cached for `serial` within the last `recentDays` days (1: today only).
    std::optional<QVariantMap> getFirmInfoFromCache(const QString& serial, int recentDays) const;
    // Keeps `record` as today's record of `serial`; records older than a week are dropped. An
    // error answer (a non-zero "cloud_error_code") is not kept.
    void saveFirmInfoToCache(const QVariantMap& record, const QString& serial);

private:
    QVMonitorConfig* m_config;
    // This object's queue id in the client's replies.
    int64_t m_serialID;
};

} // namespace qv::resident
