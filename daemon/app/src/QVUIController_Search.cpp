// Finding a network scanner by serial number or address. The device finder fills its list on its
// own threads; the passes that wait for it sleep on a worker, never on the main thread.

#include "QVScanController.h"
#include "QVUIController.h"

#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"

#include <thread>

namespace qv::resident {

namespace {

// Send mode 2: unicast to the address when one is given, and broadcast.
constexpr int kSearchModeUnicastAndBroadcast = 2;
constexpr double kSearchSendInterval = 0.5;
constexpr int kSearchSendCount = 3;
constexpr int kPassesBySerial = 6;
constexpr int kPassesByAddress = 5;

const char* const kAcceptedModels[] = {"Quvindra Falcon ", "Quvindra Condor ", "Quvindra Plover ",
                                       "Quvindra Harrier"};

using Pass = std::function<std::optional<std::optional<QVariantMap>>(const QVariantList& found)>;

// Starts the search, then up to `passes` times sleeps 1 s and asks `pass` about the found list;
// a pass that decides ends it. Runs on a worker that holds copies of what it calls, so it may
// outlive the controllers; the answer goes to the main thread.
void searchOnWorker(const QVScanController& scan, std::shared_ptr<Clock> clock, QString address, int passes,
                    Pass pass, QVUIController::DeviceInfoHandler done) {
    auto [start, list] = scan.wifiSearch();
    std::thread([=] {
        std::optional<QVariantMap> answer;
        if (start && list &&
            start(kSearchModeUnicastAndBroadcast, address, kSearchSendInterval, kSearchSendCount, true) ==
                0) {
            for (int i = 0; i < passes; ++i) {
                clock->sleepMillis(1000);
                if (const auto decided = pass(list())) {
                    answer = *decided;
                    break;
                }
            }
        }
        mainQueueAsync([done, answer] {
            if (done) done(answer);
        });
    }).detach();
}

} // namespace

std::optional<QVariantMap> QVUIController::getDeviceInfo(const QString& serial,
                                                         const QVariantList& scanners) {
    for (const QVariant& s : scanners) {
        const QVariantMap m = s.toMap();
        if (m.value(QStringLiteral("SerialNo")).toString() == serial) return m;
    }
    return std::nullopt;
}

void QVUIController::searchAndGetDeviceInfoByWifi(const QString& serial, DeviceInfoHandler done) {
    QVScanController* scan = m_pScanController;
    if (!scan) {
        mainQueueAsync([done] { done(std::nullopt); });
        return;
    }
    const QString mac = m_config->deviceValue(kDevMacAddress, serial).toString();
    const QString address = m_dictScannerInfo.value(QStringLiteral("Ip")).toString();
    searchOnWorker(
        *scan, m_clock, address, kPassesBySerial,
        [serial, mac](const QVariantList& found) -> std::optional<std::optional<QVariantMap>> {
            for (const QVariant& s : found) {
                const QVariantMap m = s.toMap();
                if (m.value(QStringLiteral("SerialNo")).toString() == serial ||
                    (!mac.isEmpty() && m.value(QStringLiteral("MacAddress")).toString() == mac))
                    return std::optional<QVariantMap>(m);
            }
            return std::nullopt;
        },
        std::move(done));
}

void QVUIController::searchAndGetDeviceInfoByIP(const QString& address, const QString& serial,
                                                DeviceInfoHandler done) {
    QVScanController* scan = m_pScanController;
    if (address.isNull() || !scan) {
        if (address.isNull()) QVLOG_WARN("strIP is nil");
        mainQueueAsync([done] { done(std::nullopt); });
        return;
    }
    searchOnWorker(
        *scan, m_clock, address, kPassesByAddress,
        [address, serial](const QVariantList& found) -> std::optional<std::optional<QVariantMap>> {
            for (const QVariant& s : found) {
                const QVariantMap m = s.toMap();
                if (m.value(QStringLiteral("Ip")).toString() != address) continue;
                const QString model = m.value(QStringLiteral("ProductID")).toString();
                bool accepted = false;
                for (const char* text : kAcceptedModels)
                    accepted = accepted || model == QLatin1String(text);
                if (!accepted ||
                    (!serial.isNull() && m.value(QStringLiteral("SerialNo")).toString() != serial))
                    return std::optional<QVariantMap>();
                return std::optional<QVariantMap>(m);
            }
            return std::nullopt;
        },
        std::move(done));
}

} // namespace qv::resident
