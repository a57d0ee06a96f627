// The search for scanners on the network and the possession of one by its address.
#include "wifitool/QueltGlobal.h"
#include "wifitool/QueltLog.h"
#include "wifitool/QueltNetDriver.h"
#include "wifitool/QueltNetSetting.h"

#include <qv/Clock.h>

#include <mutex>

namespace {

constexpr int kScannerType = 48;
const char* const kTargets[] = {"Quvindra Raven  ", "Quvindra Robin  ", "Quvindra Lark   "};
constexpr char kPlover[] = "Quvindra Plover ";

// The filtered result of the running discovery (only the thread that drives it touches it; the
// lock keeps a stray caller safe).
std::mutex g_searchMutex;
QVariantList g_arrSearchScannerList;

bool freeScanner(const QVariantMap& m) {
    return m.value("ConnectStatus2").toInt() == 0 && m.value("Type").toInt() == kScannerType;
}

// The judgement of a found scanner before its reservation: a code that refuses it, or 0; with
// device status 5 and first connection status 1 it is to be released first.
int64_t judge(const QVariantMap& entry, bool* releaseFirst) {
    *releaseFirst = false;
    if (entry.value("ConnectStatus2").toInt() != 0) return 22;
    if (entry.value("Type").toInt() != kScannerType) return 23;
    if (!QueltNetSetting::isTargetWithPLOVER(entry.value("ProductID").toString())) return 40;
    if (entry.value("DeviceStatus").toInt() == 5) {
        const int status1 = entry.value("ConnectStatus1").toInt();
        if (status1 == 1) *releaseFirst = true;
        return status1 == 0 ? 50 : 0;
    }
    return entry.value("UseIFVersion").toInt() < 5 ? 26 : 0;
}

// The connection facts kept for the reservation after the authentication code.
void keepRedConnectInfo(const QVariantMap* entry, const QString& password, const QString& hostId) {
    QVariantMap info{{"Password", password}};
    if (entry) info.insert("ScannerInfo", *entry);
    if (!hostId.isNull()) info.insert("HostId", hostId);
    QueltGlobal::shared().theNetRedConnectScannerInfo.set(info);
}

int64_t tracePossession(const char* name, const QString& where, const QVariantMap* entry,
                        const QString& password, const QString& hostId, int64_t rc) {
    QueltLog::writeTraceLog(QString::fromLatin1(name),
                            QStringLiteral("%1 productID=%2 hostId=%3 password=%4 ret=%5")
                                .arg(where, entry ? entry->value("ProductID").toString() : QString(), hostId,
                                     QueltLog::mask(password), QString::number(rc)));
    return rc;
}

} // namespace

bool QueltNetSetting::isTarget(const QString& productId) {
    for (const char* t : kTargets)
        if (productId == QLatin1String(t)) return true;
    return false;
}

bool QueltNetSetting::isTargetWithPLOVER(const QString& productId) {
    return isTarget(productId) || productId == QLatin1String(kPlover);
}

bool QueltNetSetting::isListed(const QString& mac, const QVariantList& list) {
    for (const QVariant& v : list)
        if (v.toMap().value("MacAddress").toString() == mac) return true;
    return false;
}

void QueltNetSetting::addTargets(const QVariantList& found, QVariantList* list) {
    for (const QVariant& v : found) {
        if (list->size() >= kMaxSearchList) return;
        const QVariantMap m = v.toMap();
        if (!isTarget(m.value("ProductID").toString()) || !freeScanner(m)) continue;
        if (isListed(m.value("MacAddress").toString(), *list)) continue;
        list->append(m);
    }
}

int64_t QueltNetSetting::StartSearchWifiScanner(int32_t mode, const QString& ip, double interval,
                                                int32_t count, bool clear) {
    if (mode < 0 || mode > 2 || (mode == 1 && ip.isEmpty())) return kBadSearchArgument;
    {
        std::lock_guard<std::mutex> lock(g_searchMutex);
        g_arrSearchScannerList.clear();
    }
    QueltGlobal::shared().theNetDriver = &QueltNetDriver::sharedInstance();
    return QueltNetDriver::sharedInstance().startSearchWifiScanner(mode, ip, interval, count, clear);
}

int64_t QueltNetSetting::GetSearchScanner(QVariantList* out) {
    QueltNetDriver& d = QueltNetDriver::sharedInstance();
    QVariantList found;
    if (d.getSearchScanner(&found) == 0) {
        std::lock_guard<std::mutex> lock(g_searchMutex);
        addTargets(found, &g_arrSearchScannerList);
        *out = g_arrSearchScannerList;
    }
    return d.deleteSearchScanner();
}

int64_t QueltNetSetting::GetSearchScannerAll(QVariantList* out) {
    QueltNetDriver& d = QueltNetDriver::sharedInstance();
    QVariantList found;
    out->clear();
    if (d.getSearchScanner(&found) == 0)
        for (const QVariant& v : found)
            if (freeScanner(v.toMap())) out->append(v);
    return d.deleteSearchScanner();
}

int64_t QueltNetSetting::CancelSearchScanner() {
    const uint32_t rc = QueltNetDriver::sharedInstance().cancelSearchScanner();
    std::lock_guard<std::mutex> lock(g_searchMutex);
    g_arrSearchScannerList.clear();
    return rc;
}

int64_t QueltNetSetting::InitScanner(double timeout, const QString& ip, const QString& password,
                                     const QString& hostId, double interval, int32_t count) {
    const QString where = QStringLiteral("ip=%1").arg(ip);
    if (ip.isEmpty())
        return tracePossession("InitScanner", where, nullptr, password, hostId, kBadSearchArgument);
    QueltNetDriver& d = QueltNetDriver::sharedInstance();
    QueltGlobal::shared().theNetDriver = &d;
    int64_t rc = d.startSearchWifiScanner(1, ip, interval, count, true);
    if (rc != 0) return tracePossession("InitScanner", where, nullptr, password, hostId, rc);
    qv::Clock& clock = *qv::Clock::shared();
    const double start = clock.now();
    QVariantMap entry;
    bool judged = false, releaseFirst = false;
    int64_t code = 0;
    for (;;) {
        clock.sleepMicros(1000000);
        QVariantList found;
        const uint32_t fetch = d.getSearchScanner(&found);
        if (fetch != 0) {
            code = fetch;
            judged = true;
            break;
        }
        if (!found.isEmpty()) {
            entry = found.first().toMap();
            judged = true;
            code = judge(entry, &releaseFirst);
            d.deleteSearchScanner();
            break;
        }
        d.deleteSearchScanner();
        if (clock.now() - start > timeout) break;
    }
    d.cancelSearchScanner();
    if (!judged) {
        QueltLog::writeErrorLog("InitScanner", QStringLiteral("no scanner answered at %1").arg(ip));
        return tracePossession("InitScanner", where, nullptr, password, hostId, 9);
    }
    if (code != 0) return tracePossession("InitScanner", where, &entry, password, hostId, code);
    if (releaseFirst) {
        rc = d.releaseDevice(1);
        if (rc != 0) return tracePossession("InitScanner", where, &entry, password, hostId, rc);
    }
    QueltGlobal& g = QueltGlobal::shared();
    const bool red = g.isREDDevice;
    rc = red ? d.createDeviceNoReserve(entry, password, hostId) : d.createDevice(entry, password, hostId);
    if (rc != 0) return tracePossession("InitScanner", where, &entry, password, hostId, rc);
    if (red) keepRedConnectInfo(&entry, password, hostId);
    d.setConnectProductId(entry.value("ProductID").toString());
    return tracePossession("InitScanner", where, &entry, password, hostId, 0);
}

int64_t QueltNetSetting::InitScannerPLOVERSetUp(const QVariantList& list, const QString& password,
                                                const QString& hostId, bool noReserveDevice) {
    QueltNetDriver& d = QueltNetDriver::sharedInstance();
    QueltGlobal::shared().theNetDriver = &d;
    const QVariantMap first = list.isEmpty() ? QVariantMap() : list.first().toMap();
    const QVariantMap* entry = list.isEmpty() ? nullptr : &first;
    const QString where = QStringLiteral("found=%1").arg(list.size());
    const auto done = [&](int64_t rc) {
        return tracePossession("InitScannerPLOVERSetUp", where, entry, password, hostId, rc);
    };
    if (entry) {
        bool releaseFirst = false;
        const int64_t code = judge(first, &releaseFirst);
        if (code != 0) return done(code);
        if (releaseFirst) {
            const uint32_t rc = d.releaseDevice(1);
            if (rc != 0) return done(rc);
        }
    }
    const uint32_t rc = noReserveDevice ? d.createDeviceNoReserve(entry, password, hostId)
                                        : d.createDevice(entry, password, hostId);
    if (rc != 0) return done(rc);
    if (noReserveDevice) keepRedConnectInfo(entry, password, hostId);
    d.setConnectProductId(entry ? first.value("ProductID").toString() : QString());
    return done(0);
}

int64_t QueltNetSetting::UnlockScanner() {
    return QueltNetDriver::sharedInstance().releaseDevice(1);
}

void QueltNetSetting::SetLogInfo(const QString& path, int64_t level, int64_t sizeKB) {
    QueltNetDriver& d = QueltNetDriver::sharedInstance();
    QueltGlobal::shared().theNetDriver = &d;
    d.setWifiLogInfo(path, uint8_t(level), uint32_t(sizeKB));
}
