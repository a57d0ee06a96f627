#include "FirmInfoCloud.h"

#include "Contracts.h"
#include "QVMainConfig.h"

#include "QVLog/QVLog.h"

#include <QDate>
#include <QVariantList>

namespace qv::resident {

namespace {

constexpr int kCacheDays = 7;
const QString kDate = QStringLiteral("Date");
const QString kSerial = QStringLiteral("SerialNo");
const QString kRecord = QStringLiteral("FirmInfo");

QDate entryDate(const QVariantMap& entry) {
    return QDate::fromString(entry.value(kDate).toString(), Qt::ISODate);
}

} // namespace

std::optional<QVariantMap> QVQcloudGetFirmInfo::setServerDomain() {
    // The maker's service is not reachable from this build, as for every other cloud request of
    // the daemon: no domain is found.
    QVLOG_NOTICE("the firmware information service has no domain.");
    return std::nullopt;
}

std::optional<QVariantMap> QVQcloudGetFirmInfo::getFirmInfoFromCloud(const QString&, int, bool) {
    // Without a domain the service gives no record.
    return std::nullopt;
}

std::optional<QVariantMap> QVQcloudGetFirmInfo::getFirmInfoFromCache(const QString& serial,
                                                                     int recentDays) const {
    QVariant stored;
    if (!m_config || serial.isEmpty() || !m_config->readMainConfigValue(config::kMainFirmInfoList, &stored))
        return std::nullopt;
    const QDate today = QDate::currentDate();
    for (const QVariant& v : stored.toList()) {
        const QVariantMap entry = v.toMap();
        const QDate day = entryDate(entry);
        if (entry.value(kSerial).toString() != serial || !day.isValid()) continue;
        const qint64 age = day.daysTo(today);
        if (age >= 0 && age < recentDays && entry.value(kRecord).typeId() == QMetaType::QVariantMap)
            return entry.value(kRecord).toMap();
    }
    return std::nullopt;
}

void QVQcloudGetFirmInfo::saveFirmInfoToCache(const QVariantMap& record, const QString& serial) {
    if (!m_config || serial.isEmpty() || record.isEmpty()) return;
    QVariant stored;
    m_config->readMainConfigValue(config::kMainFirmInfoList, &stored);
    const QDate today = QDate::currentDate();
    QVariantList kept;
    for (const QVariant& v : stored.toList()) {
        const QVariantMap entry = v.toMap();
        const QDate day = entryDate(entry);
        if (!day.isValid() || day.daysTo(today) >= kCacheDays || day.daysTo(today) < 0) continue;
        if (entry.value(kSerial).toString() == serial) continue;
        kept << entry;
    }
    kept.prepend(QVariantMap{{kDate, today.toString(Qt::ISODate)}, {kSerial, serial}, {kRecord, record}});
    if (!m_config->saveMainConfigValue(config::kMainFirmInfoList, kept))
        QVLOG_ERROR("the firmware record of %s could not be kept.", qUtf8Printable(serial));
}

} // namespace qv::resident
