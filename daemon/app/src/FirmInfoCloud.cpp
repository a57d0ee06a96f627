#include "FirmInfoCloud.h"

#include "Contracts.h"
#include "QVMainConfig.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "QVMonitorConfigController.h"
#include "qv/Paths.h"
#include "qv/cloud/QCRestFrmwk.h"
#include "qv/plist/QtPlist.h"

#include <QCoreApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocale>
#include <QThread>
#include <QVariantList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace qv::resident {

namespace {

constexpr int kCacheDays = 7;
const QString kDate = QStringLiteral("Date");
const QString kSerial = QStringLiteral("SerialNo");
const QString kRecord = QStringLiteral("FirmInfo");

QDate entryDate(const QVariantMap& entry) {
    return QDate::fromString(entry.value(kDate).toString(), Qt::ISODate);
}

constexpr int kWaitRounds = 200;
constexpr int kWaitRoundMs = 100;
constexpr int kJapanese = 11;
std::atomic<int64_t> g_nextSerial{0x4649524D};

// The machine-wide cloud information: the first of the data folders that holds it.
QVariantMap cloudInfo() {
    for (const std::string& dir : qv::paths::dataDirs()) {
        const QString path =
            QString::fromStdString(dir) + QStringLiteral("/Quelt/Quvindra/Zove/Config/CloudInfo.plist");
        if (QFileInfo::exists(path)) return qv::plist::readPlist(path).toMap();
    }
    return {};
}

// The cloud's scanner type of a daemon device type; 0 for a type the service does not know.
int cloudScannerType(int deviceType) {
    static const std::map<int, int> types{{16, 2}, {17, 3},  {18, 8},  {19, 9}, {32, 1},
                                          {40, 7}, {50, 10}, {51, 11}, {52, 12}};
    const auto it = types.find(deviceType);
    return it == types.end() ? 0 : it->second;
}

struct Waiting {
    std::mutex lock;
    std::condition_variable arrived;
    bool finished = false;
    std::optional<QVariantMap> reply;
};

// Issues a request with `issue` and waits for the reply of `type` to `serialID`: the reply's user
// information, or nothing when the request was not issued or no reply came in time.
std::optional<QVariantMap> askAndWait(int64_t serialID, QCRestFuncType type,
                                      const std::function<unsigned()>& issue, unsigned* issued) {
    auto waiting = std::make_shared<Waiting>();
    auto& center = qv::NotificationCenter::defaultCenter();
    const auto take = [waiting, serialID, type](const qv::Notification& note) {
        if (note.userInfo.value(QC_Serial_ID).toLongLong() != serialID ||
            note.userInfo.value(QC_RestFunc_Type).toLongLong() != type)
            return;
        std::lock_guard lock(waiting->lock);
        if (waiting->finished) return;
        waiting->reply = note.userInfo;
        waiting->finished = true;
        waiting->arrived.notify_all();
    };
    const qv::ObserverToken success =
        center.addObserver(QCloudDidSuccessfullReceiveDataNotification, nullptr, take);
    const qv::ObserverToken error = center.addObserver(QCloudDidReceiveErrorNotification, nullptr, take);
    *issued = issue();
    if (*issued == 0) {
        const auto finished = [&] {
            std::lock_guard lock(waiting->lock);
            return waiting->finished;
        };
        for (int round = 0; round < kWaitRounds && !finished(); ++round) {
            if (QThread::currentThread()->isInterruptionRequested()) break;
            if (qv::isMainThread()) {
                // The replies are posted on this thread: let them in while waiting.
                const QDeadlineTimer deadline(kWaitRoundMs);
                while (!deadline.hasExpired() && !finished())
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
            } else {
                std::unique_lock lock(waiting->lock);
                waiting->arrived.wait_for(lock, std::chrono::milliseconds(kWaitRoundMs),
                                          [&] { return waiting->finished; });
            }
        }
    }
    center.removeObserver(success);
    center.removeObserver(error);
    std::lock_guard lock(waiting->lock);
    waiting->finished = true;
    return waiting->reply;
}

} // namespace

QVQcloudGetFirmInfo::QVQcloudGetFirmInfo(QVMonitorConfig* config)
    : m_config(config), m_serialID(++g_nextSerial) {
    const QVariantMap info = cloudInfo();
    setClientCredentials(info.value(QStringLiteral("ClientID")).toString(),
                         info.value(QStringLiteral("ClientSecret")).toString());
}

std::optional<QVariantMap> QVQcloudGetFirmInfo::setServerDomain() {
    const QString locale = QLocale().name();
    const QString cloudURL = cloudInfo().value(QStringLiteral("CloudURL")).toString();
    if (cloudURL.isEmpty() || locale.isEmpty()) {
        QVLOG_WARN("failed to get CloudURL or Locale.");
        return std::nullopt;
    }
    unsigned issued = 0;
    const int64_t serial = m_serialID;
    std::optional<QVariantMap> reply = askAndWait(
        serial, QCRestFuncType_SetServerDomain,
        [&] { return setServerDomainWithID(serial, cloudURL, locale, 0, 1); }, &issued);
    if (issued != 0) {
        QVLOG_WARN("setServerDomain failed, errorCode = %d.", int(issued));
        return std::nullopt;
    }
    return reply;
}

std::optional<QVariantMap> QVQcloudGetFirmInfo::getFirmInfoFromCloud(const QString& version, int deviceType,
                                                                     bool isBCP) {
    const int scannerType = cloudScannerType(deviceType);
    if (scannerType == 0 || version.isEmpty()) return std::nullopt;
    const QString language =
        config::languageId() == kJapanese ? QStringLiteral("1041") : QStringLiteral("1033");
    unsigned issued = 0;
    const int64_t serial = m_serialID;
    std::optional<QVariantMap> reply = askAndWait(
        serial, QCRestFuncType_GetFirmInfo,
        [&] { return getFirmInfoWithID(serial, scannerType, version, language, isBCP ? 1 : 0, 0); }, &issued);
    if (issued != 0) QVLOG_WARN("getFirmInfo failed, errorCode = %d.", int(issued));
    return reply;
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
    // A failed look-up is no record of the scanner: the one found earlier stays for the next check.
    if (record.value(QStringLiteral("cloud_error_code")).toInt() != 0) return;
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
