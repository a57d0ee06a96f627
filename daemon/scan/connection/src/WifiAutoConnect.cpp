/*
 * Reconnects this computer to a Wi-Fi scanner from a one-second timer.
 * doTryAutoConnectWifiScanner() chooses a record, restart() stores it with a status and broadcasts
 * for it, and each tick compares the scanners found so far with that record and then with other
 * saved ones. A match goes through examine(), which may skip it, end the search or start a wait
 * for an occupied scanner, and then through connect(). tail() closes a tick that settled nothing,
 * using the tick count and status to decide when to broadcast, fall back or give up. The methods
 * share m_info, m_status, m_tick and the occupancy flags.
 */
#include "WifiAutoConnect.h"

#include "QVLog/QVLog.h"

#include <QTimer>

namespace qv::resident::connection {

using namespace wifikey;

namespace {

constexpr uint32_t kFailure = 0xF0000001u;
constexpr uint32_t kPasswordRefused1 = 0x20004;
constexpr uint32_t kPasswordRefused2 = 0x20005;
constexpr uint32_t kNotSupported = 0x30006;
constexpr int kQCloudRegistered = 128;
constexpr uint32_t kTickFirstBroadcast = 5;
constexpr uint32_t kTickLongBroadcast = 65;
// One past kTickLongBroadcast. A start from here counts 67 on its first tick, so the steps that
// tail() ties to ticks 5 and 65 do not run for it.
constexpr uint32_t kTickStartNotFirst = 66;
constexpr uint32_t kTickToolFallBack = 5;
constexpr char kDisplayAllUser[] = "profile display mode : all user";
constexpr char kDisplaySpecifiedDevice[] = "profile display mode : specified device";
constexpr char kDisplayStandAlone[] = "profile display mode : stand alone";
constexpr char kSaveModeInvalid[] = "profile save mode invalid";

// Uses QTimer, so the thread that starts the timers has to run an event loop. A null pointer means
// stopped; starting a timer again replaces the old one.
class EventLoopTimers final : public AutoConnectTimers {
public:
    void startMatching(double interval, std::function<void()> tick) override {
        start(m_matching, interval, tick);
    }
    void startBroadcast(double interval, std::function<void()> fire) override {
        start(m_broadcast, interval, fire);
        // Set after start(), which drops only the timer and leaves the recorded interval alone.
        m_broadcastInterval = interval;
    }
    void stopMatching() override { drop(m_matching); }
    void stopBroadcast() override {
        drop(m_broadcast);
        m_broadcastInterval = 0;
    }
    bool matchingActive() const override { return m_matching != nullptr; }
    double broadcastInterval() const override { return m_broadcastInterval; }

private:
    // A timer may be stopped from its own tick: it goes once the tick has returned.
    static void drop(std::unique_ptr<QTimer>& timer) {
        if (!timer) return;
        timer->stop();
        // release() empties the pointer at once, so matchingActive() answers false while the old
        // QTimer still waits for its deletion.
        timer.release()->deleteLater();
    }
    static void start(std::unique_ptr<QTimer>& timer, double interval, std::function<void()> work) {
        drop(timer);
        timer = std::make_unique<QTimer>();
        // Seconds become whole milliseconds, with the rest cut off: 1.0 gives 1000 and 0.0005
        // gives 0.
        timer->setInterval(std::chrono::milliseconds(qint64(interval * 1000)));
        timer->callOnTimeout(std::move(work));
        timer->start();
    }
    std::unique_ptr<QTimer> m_matching;
    std::unique_ptr<QTimer> m_broadcast;
    double m_broadcastInterval = 0;
};

// Two empty texts do not count as equal; otherwise two scanners that both lack a serial number
// would match each other. Case is ignored, so "AB:0C" equals "ab:0c".
bool sameText(const QVariant& a, const QVariant& b) {
    const QString x = a.toString(), y = b.toString();
    return !x.isEmpty() && !y.isEmpty() && x.compare(y, Qt::CaseInsensitive) == 0;
}

// For these types examine() does not hold a busy device status against the scanner; 17, 19, 50 and
// 51 have their own ownership checks there.
bool isPanelModel(int t) {
    return t == 17 || t == 19 || t == 50 || t == 51;
}

} // namespace

std::unique_ptr<AutoConnectTimers> makeEventLoopTimers() {
    return std::make_unique<EventLoopTimers>();
}

// The comparison is exact and the names are padded with spaces to 16 characters, so "Quvindra
// Raven" without its two trailing spaces yields 0, the value for an unknown model.
int hardwareTypeOfProductName(const QString& name) {
    static const std::pair<const char*, int> kModels[] = {{"Quvindra Raven  ", 16}, {"Quvindra Robin  ", 32},
                                                          {"Quvindra Falcon ", 17}, {"Quvindra Condor ", 19},
                                                          {"Quvindra Plover ", 50}, {"Quvindra Harrier", 51}};
    for (const auto& [n, t] : kModels)
        if (name == QLatin1String(n)) return t;
    return 0;
}

QVWifiAutoConnect::QVWifiAutoConnect(WifiAutoConnectHost& host, std::unique_ptr<AutoConnectTimers> timers)
    : m_host(host), m_timers(std::move(timers)) {}

// The timer callbacks capture `this`, so they must be stopped before the object goes.
QVWifiAutoConnect::~QVWifiAutoConnect() {
    doStopAutoConnectWifiScanner();
}

// Zero or negative values fall back to 60 and 5 seconds. A broadcast timer already running keeps
// its old interval until it is next started.
void QVWifiAutoConnect::setBroadcastIntervals(double normalSeconds, double occupiedSeconds) {
    m_normalInterval = normalSeconds > 0 ? normalSeconds : 60;
    m_occupiedInterval = occupiedSeconds > 0 ? occupiedSeconds : 5;
}

// Only the matching timer counts; the periodic broadcast may be absent while a search is running.
bool QVWifiAutoConnect::running() const {
    return m_timers->matchingActive();
}

void QVWifiAutoConnect::doStopAutoConnectWifiScanner() {
    m_timers->stopMatching();
    m_timers->stopBroadcast();
}

// Needs the scanner's IP in the record and returns kFailure without searching when it is missing.
// The counter goes up before the search starts, so a search the host refuses is counted too.
uint32_t QVWifiAutoConnect::sendBroadCast(const QVariantMap& info) {
    const QString address =
        info.value(QLatin1String(kScannerInfo)).toMap().value(QLatin1String(kIp)).toString();
    if (info.isEmpty() || address.isEmpty()) return kFailure;
    ++m_broadcasts;
    return m_host.startSearch(2, address, 0.3, 3, true) ? 0 : kFailure;
}

void QVWifiAutoConnect::startTimers(bool withBroadcast, double interval) {
    m_timers->startMatching(1.0, [this] { getSpecifyIPAndMacAdressToConnect(); });
    // The callback reads m_info when it fires, so it uses the record current at that moment, not
    // the one from when the timer started.
    if (withBroadcast) m_timers->startBroadcast(interval, [this] { sendBroadCast(m_info); });
}

// Leaves both timers stopped; the caller has to call startTimers() afterwards. The first broadcast
// goes out here at once, so the new search does not wait for a tick.
void QVWifiAutoConnect::restart(const QVariantMap& info, int status) {
    m_tick = 0;
    m_status = status;
    m_host.deleteSearch();
    doStopAutoConnectWifiScanner();
    m_info = info;
    sendBroadCast(m_info);
}

// A return before restart() leaves a running search, its record and its status untouched. The
// result 0 therefore does not prove that a search was started; only an empty record without a
// Wi-Fi tool record gives kFailure.
uint32_t QVWifiAutoConnect::doTryAutoConnectWifiScanner(const QVariantMap& info, bool first, int status) {
    if (m_host.cloudMode() == 1 || m_host.cloudHandedOver() || m_host.wizardBlocksAutoConnect() ||
        m_host.managerInstalled())
        return 0;
    QVLOG_INFO("iAutoConnectStatus = %d", status);
    // A Wi-Fi tool record goes before whatever the caller passed, even an empty `info`. It gets no
    // broadcast timer because tail() broadcasts on its ticks instead.
    const QVariantMap tool = m_host.wifiToolScannerInfo();
    if (!tool.isEmpty()) {
        restart(tool, kByWifiTool);
        startTimers(false, 0);
        return 0;
    }
    if (info.isEmpty()) return kFailure;
    // Only a normal start respects the record's auto-connect switch; the wait for an occupied
    // scanner goes on without this test.
    if (status == kNormal && (info.value(QLatin1String(kAutoConnect)).toInt() == 0 ||
                              info.value(QLatin1String(kScannerInfo)).toMap().isEmpty()))
        return 0;
    restart(info, status);
    // A normal start that is not the first broadcasts periodically from the beginning. A first
    // start leaves that to tail(), which broadcasts at tick 5 and starts the periodic timer at
    // tick 65.
    const bool longBroadcast = status == kNormal && !first;
    if (longBroadcast) m_tick = kTickStartNotFirst;
    startTimers(longBroadcast, m_normalInterval);
    return 0;
}

// With the cloud disabled, rewrites cloud states in the caller's copy so that examine() sees an
// ordinary scanner: registration 128 becomes 0 and status 7 becomes 1. Status 8 also becomes 1,
// unless a wait for that state was already marked, in which case it must stay visible as 8.
void QVWifiAutoConnect::normalise(QVariantMap& scanner) const {
    if (!m_host.disableQCloud()) return;
    if (scanner.value(QLatin1String(kDeviceQCloudStatus)).toInt() == kQCloudRegistered)
        scanner.insert(QLatin1String(kDeviceQCloudStatus), 0);
    const int status = scanner.value(QLatin1String(kDeviceStatus)).toInt();
    if (status == 7 || (status == 8 && !m_cloudToolOccupy)) scanner.insert(QLatin1String(kDeviceStatus), 1);
}

// Next tries another candidate, Stop ends the passes but still runs tail(), Return ends the tick
// without tail(), and Connect lets the caller connect. `*code` is 0 for every outcome.
QVWifiAutoConnect::Examined QVWifiAutoConnect::examine(QVariantMap& candidate, uint32_t* code) {
    *code = 0;
    const int type = hardwareTypeOfProductName(candidate.value(QLatin1String(kProductID)).toString());
    const uint64_t candidateHost = candidate.value(QLatin1String(kHostID)).toULongLong();
    const int deviceStatus = candidate.value(QLatin1String(kDeviceStatus)).toInt();
    const bool ravenOrRobin = type == 16 || type == 32;

    // Types 16 and 32 are taken only when they carry this computer's host id. A missing id reads
    // as 0 and is compared like any other.
    if (ravenOrRobin && candidateHost != m_host.hostId()) {
        QVLOG_INFO("different host id. iHostID = %llx", (unsigned long long)candidateHost);
        return Examined::Next;
    }
    // The cloud mode is tested here as well as at the start, because it can be switched on while
    // the timer is already running.
    if (candidate.value(QLatin1String(kDeviceQCloudStatus)).toInt() == kQCloudRegistered &&
        m_host.cloudMode() == 1) {
        if (m_mobileOccupy && (deviceStatus == 1 || deviceStatus == 7)) m_host.mobileOccupyChangeQCloudIcon();
        return Examined::Next;
    }
    if (deviceStatus != 1 && deviceStatus != 4 && deviceStatus != 7 && !isPanelModel(type)) {
        if (!ravenOrRobin) {
            QVLOG_WARN("A found scanner of an unknown model is not connected.");
            return Examined::Stop;
        }
        if (m_status > kWaitOccupied) return Examined::Stop;
        // Each status starts a wait only if its flag is not yet set, and the heavier ones set the
        // lighter flags too. Status 3 followed by 5 restarts the wait, since m_toolOccupy was
        // still false; 5 followed by 3 does not, since 5 had already set m_mobileOccupy.
        const bool markNow = (deviceStatus == 3 && !m_mobileOccupy) || (deviceStatus == 5 && !m_toolOccupy) ||
                             (deviceStatus == 8 && !m_cloudToolOccupy);
        if (!markNow) return Examined::Stop; // already waiting for it: the wait keeps its count
        m_mobileOccupy = true;
        if (deviceStatus == 5 || deviceStatus == 8) m_toolOccupy = true;
        if (deviceStatus == 8) m_cloudToolOccupy = true;
        m_host.deviceChangeWifi({{QLatin1String(kDeviceInfoHardwareType), type},
                                 {QLatin1String(kDeviceInfoDeviceConnect), false},
                                 {QLatin1String(kDeviceInfoStatus), 0},
                                 {QLatin1String(kDeviceInfoName), candidate.value(QLatin1String(kName))}});
        doStopAutoConnectWifiScanner();
        // Built before the restart below replaces m_info, from which the password comes. The value
        // 1 for kSpecifiedIP makes later ticks insist on this same scanner at this same IP.
        const QVariantMap wait{{QLatin1String(kScannerInfo), candidate},
                               {QLatin1String(kScannerPSW), m_info.value(QLatin1String(kScannerPSW))},
                               {QLatin1String(kSpecifiedIP), 1},
                               {QLatin1String(kAutoConnect), 1}};
        doTryAutoConnectWifiScanner(wait, false, kWaitOccupied);
        return Examined::Return;
    }
    // Types 17 and 19 are bound to a host only in single mode, type 50 in any mode. A scanner
    // bound elsewhere is shown to the user and not connected; the timers keep running, so the next
    // tick looks again.
    if ((((type == 17 || type == 19) && candidate.value(QLatin1String(kDeviceSingleMode)).toBool()) ||
         type == 50) &&
        candidateHost != m_host.hostIdForPanel()) {
        m_host.updateUIForSingleModeWifi(candidate);
        QVLOG_INFO("different host id. iHostID = %llx", (unsigned long long)candidateHost);
        return Examined::Return;
    }
    if (type == 51) {
        const QString display = candidate.value(QLatin1String(kProfileDisplayMode)).toString();
        bool passes = false;
        bool standAlone = false;
        // Outside the all-user mode the scanner must carry a selected host id equal to ours;
        // without that key it is refused. In the all-user mode the host decides by serial number.
        if (display != QLatin1String(kDisplayAllUser)) {
            const QVariantMap id = m_host.connectorInfo()
                                       .value(QStringLiteral("connector_info"))
                                       .toMap()
                                       .value(QStringLiteral("connector_id"))
                                       .toMap();
            if (candidate.contains(QLatin1String(kSelectHostID))) {
                // Chooses which of our ids to compare. "specified device", or an invalid save
                // mode, uses local_id; any other combination uses account_id. In stand-alone mode
                // even an equal id does not pass and only changes the log text.
                const bool local = candidate.value(QLatin1String(kProfileSaveMode)).toString() ==
                                       QLatin1String(kSaveModeInvalid) ||
                                   display == QLatin1String(kDisplaySpecifiedDevice);
                const QVariant expected =
                    id.value(local ? QStringLiteral("local_id") : QStringLiteral("account_id"));
                if (sameText(candidate.value(QLatin1String(kSelectHostID)), expected)) {
                    passes = display != QLatin1String(kDisplayStandAlone);
                    standAlone = !passes;
                }
            }
        } else {
            passes = m_host.deviceAllowsAllUsers(candidate.value(QLatin1String(kSerialNo)).toString());
            standAlone = !passes;
        }
        if (!passes) {
            m_host.updateUIForSingleModeWifi(candidate);
            if (standAlone)
                QVLOG_INFO("profile mode stand alone");
            else
                QVLOG_INFO("different host id. iHostID = %llx", (unsigned long long)candidateHost);
            return Examined::Return;
        }
        if (m_host.waitUntilSessionTimeout(candidate) != 0) return Examined::Return;
    }
    return Examined::Connect;
}

uint32_t QVWifiAutoConnect::connect(const QVariantMap& candidate, const QString& password,
                                    bool* failedAttempt) {
    uint32_t code;
    {
        // The lock covers just the host's connection call; the notices and the restart of the
        // search below run without holding it.
        std::lock_guard lock(m_connectDeviceLock);
        code = m_host.deviceChangeForWifi(true, candidate, password);
    }
    *failedAttempt = code != 0;
    const int type = hardwareTypeOfProductName(candidate.value(QLatin1String(kProductID)).toString());
    if (code != 0) {
        // The stored code is deleted so that it is not used again. This path returns before the
        // general failure notice and the Wi-Fi tool handling, and leaves the timers running for
        // another try.
        if (code == kAuthCodeInvalid && (type == 50 || type == 51)) {
            m_host.updateUIForSingleModeWifi(candidate);
            QVLOG_WARN("connect failed. RED auth code invalid");
            m_host.deleteDeviceAuthCode(candidate.value(QLatin1String(kSerialNo)).toString());
            return kAuthCodeInvalid;
        }
        // The code is widened to 64 bits so that one such as 0xF0000001 arrives as the positive
        // 4026531841.
        m_host.postAutoConnected({{QLatin1String(kAutoConnectedErrorCode), qint64(code)},
                                  {QLatin1String(kAutoConnectedDeviceInfo), candidate},
                                  {QLatin1String(kAutoConnectedPassWord), password},
                                  {QLatin1String(kAutoConnectedMode), m_status}});
        QVLOG_WARN("The Wi-Fi scanner did not connect: 0x%x", code);
    }
    // A Wi-Fi tool record gets a single connection attempt, whatever its result. It has to be
    // cleared before the restart, because doTryAutoConnectWifiScanner() would otherwise prefer it
    // again over the saved record.
    if (m_status == kByWifiTool) {
        m_host.clearWifiToolScannerInfo();
        m_status = kNormal;
        doStopAutoConnectWifiScanner();
        if (!m_host.activeDeviceOpen()) doTryAutoConnectWifiScanner(m_host.autoConnectInfo(), false, kNormal);
        QVLOG_INFO("if(m_iAutoConnectWifiStatus == kAutoConnectWifiStatusByWifiTool )");
        return code;
    }
    // A refused password or an unsupported scanner ends the search, since the same record would be
    // tried again. Success ends it only once the device is really open; otherwise tail() carries
    // on.
    if (code == kPasswordRefused1 || code == kPasswordRefused2 || code == kNotSupported ||
        (code == 0 && m_host.activeDeviceOpen())) {
        doStopAutoConnectWifiScanner();
        return code;
    }
    return tail(code, *failedAttempt);
}

// One tick of the matching timer. At most one connection is attempted per tick, because
// tryCandidate returns Return after connect() whatever the result.
uint32_t QVWifiAutoConnect::getSpecifyIPAndMacAdressToConnect() {
    if (m_host.activeDeviceOpen()) {
        doStopAutoConnectWifiScanner();
        return 0;
    }
    // Counted before the checks below, so the first tick is 1, and ticks that cannot match
    // anything still move the schedule in tail() forward.
    ++m_tick;
    if (!running() || m_info.isEmpty()) {
        QVLOG_WARN(
            "if (sender == nil || ![sender isKindOfClass:[NSTimer class]] || ![(NSTimer*)sender isValid])");
        return 0;
    }
    const QVariantMap origin = m_info.value(QLatin1String(kScannerInfo)).toMap();
    if (origin.isEmpty()) {
        QVLOG_WARN("if(dicOrigiScannerInfo == nil)");
        return tail(0, false);
    }
    // The key must exist but its value may be empty, so a scanner without a password can still be
    // matched.
    if (!m_info.contains(QLatin1String(kScannerPSW))) {
        QVLOG_WARN("if (strPasswrod == nil)");
        return tail(0, false);
    }
    QString password = m_info.value(QLatin1String(kScannerPSW)).toString();
    const int specifiedIP = m_info.value(QLatin1String(kSpecifiedIP)).toInt();
    const QVariantList found = m_host.foundScanners();
    if (m_host.isSingleOccupy()) {
        m_host.updateSingOccupyStatus(found);
        return tail(0, false);
    }

    // One examined candidate: what the passes do next.
    uint32_t code = 0;
    bool failedAttempt = false;
    enum class Next { Continue, EndPasses, Return };
    // Takes the candidate by value because examine() needs a map it may modify. `code` and
    // `failedAttempt` are captured by reference and carry the result out to the tick.
    const auto tryCandidate = [&](QVariantMap candidate, const QString& pw) {
        switch (examine(candidate, &code)) {
        case Examined::Next:
            return Next::Continue;
        case Examined::Stop:
            return Next::EndPasses;
        case Examined::Return:
            return Next::Return;
        case Examined::Connect:
            break;
        }
        code = connect(candidate, pw, &failedAttempt);
        return Next::Return;
    };

    // Pass 0 looks for the current record, pass 1 for the Wi-Fi tool's stored record and pass 2
    // for the list of enabled scanners. A search started by the Wi-Fi tool uses pass 0 alone, and
    // a starting batch prevents the later passes.
    for (int pass = 0; pass < 3; ++pass) {
        if (pass > 0 && m_host.batchStarting()) break;
        if (pass > 0 && m_status == kByWifiTool) continue;
        Next next = Next::Continue;
        if (pass == 0) {
            for (const QVariant& v : found) {
                QVariantMap s = v.toMap();
                normalise(s);
                bool match;
                // 0 accepts an equal MAC address or serial number, so a scanner whose IP changed
                // is still found. 1 needs both MAC address and IP, and any other value accepts the
                // first scanner found.
                if (specifiedIP == 0)
                    match =
                        sameText(s.value(QLatin1String(kMacAddress)),
                                 origin.value(QLatin1String(kMacAddress))) ||
                        sameText(s.value(QLatin1String(kSerialNo)), origin.value(QLatin1String(kSerialNo)));
                else if (specifiedIP == 1)
                    match =
                        sameText(s.value(QLatin1String(kMacAddress)),
                                 origin.value(QLatin1String(kMacAddress))) &&
                        s.value(QLatin1String(kIp)).toString() == origin.value(QLatin1String(kIp)).toString();
                else
                    match = true;
                if (!match) continue;
                QVLOG_INFO("n=0 device found, %s", qPrintable(s.value(QLatin1String(kName)).toString()));
                next = tryCandidate(s, password);
                if (next != Next::Continue) break;
            }
        } else if (pass == 1) {
            const QVariantMap record = m_host.wifiToolPlistScannerInfo();
            // No record moves on to pass 2, but a record without a password key ends the passes,
            // so the enabled list is not consulted.
            if (record.isEmpty()) continue;
            if (!record.contains(QLatin1String(kScannerPSW))) break;
            password = record.value(QLatin1String(kScannerPSW)).toString();
            // The record keeps its scanner under the scanner-information key: that is what a found
            // scanner is compared with.
            const QVariantMap tool = record.value(QLatin1String(kScannerInfo)).toMap();
            for (const QVariant& v : found) {
                QVariantMap s = v.toMap();
                normalise(s);
                if (!sameText(s.value(QLatin1String(kMacAddress)), tool.value(QLatin1String(kMacAddress))) &&
                    !sameText(s.value(QLatin1String(kSerialNo)), tool.value(QLatin1String(kSerialNo))))
                    continue;
                QVLOG_INFO("n=1 device found, %s", qPrintable(s.value(QLatin1String(kName)).toString()));
                next = tryCandidate(s, password);
                if (next != Next::Continue) break;
            }
        } else {
            bool matchedAny = false;
            for (const QVariant& e : m_host.enabledScannerList()) {
                const QVariantMap entry = e.toMap();
                const QVariantMap registered = entry.value(QLatin1String(kScannerInfo)).toMap();
                // An incomplete entry ends the whole pass, including the entries after it.
                if (registered.isEmpty() || !entry.contains(QLatin1String(kScannerPSW))) {
                    next = Next::EndPasses;
                    break;
                }
                password = entry.value(QLatin1String(kScannerPSW)).toString();
                for (const QVariant& v : found) {
                    QVariantMap s = v.toMap();
                    normalise(s);
                    if (!sameText(s.value(QLatin1String(kMacAddress)),
                                  registered.value(QLatin1String(kMacAddress))))
                        continue;
                    // Skipped before matchedAny is set, so a cloud-registered scanner does not
                    // count as a match.
                    if (s.value(QLatin1String(kDeviceQCloudStatus)).toInt() == kQCloudRegistered &&
                        m_host.cloudMode() == 1)
                        continue;
                    matchedAny = true;
                    QVLOG_INFO("n=2 device found, %s", qPrintable(s.value(QLatin1String(kName)).toString()));
                    next = tryCandidate(s, password);
                    if (next != Next::Continue) break;
                }
                // The inner break leaves only the loop over found scanners; this one carries the
                // decision out of the entry loop.
                if (next != Next::Continue) break;
            }
            if (!matchedAny && next == Next::Continue) next = Next::EndPasses;
        }
        // tail() is not called here: connect() has already run it where it was needed, and a
        // second call could broadcast twice in one tick.
        if (next == Next::Return) return code;
        if (next == Next::EndPasses) break;
    }
    return tail(code, failedAttempt);
}

// Hands `code` back unchanged. The guard matters because the timers may have been stopped during
// the tick.
uint32_t QVWifiAutoConnect::tail(uint32_t code, bool failedAttempt) {
    if (!running() || m_info.isEmpty()) return code;
    switch (m_status) {
    case kByWifiTool:
        // Ticks 1 to 4 each broadcast for the tool's scanner; tick 5 gives it up and returns to
        // the saved record.
        if (m_tick == kTickToolFallBack) {
            m_host.clearWifiToolScannerInfo();
            // Reset here because the restart below can return early without setting a status.
            m_status = kNormal;
            doStopAutoConnectWifiScanner();
            doTryAutoConnectWifiScanner(m_host.autoConnectInfo(), false, kNormal);
        } else {
            sendBroadCast(m_info);
        }
        break;
    case kWaitOccupied:
        // The wait was started without a broadcast timer, so its first tick starts one at the
        // occupied interval.
        if (m_tick == 1) m_timers->startBroadcast(m_occupiedInterval, [this] { sendBroadCast(m_info); });
        if (m_tick == kGiveUpTick) {
            doStopAutoConnectWifiScanner();
            // Cleared before the restart, since examine() begins a new wait only for a flag that
            // is not yet set.
            clearOccupancy();
            m_host.mobileOccupyChangeIcon();
            doTryAutoConnectWifiScanner(m_host.autoConnectInfo(), false, kNormal);
        }
        break;
    default:
        // With a normal interval of 60 seconds, a first start broadcasts at ticks 5 and 65 and
        // then about every 60 seconds. A failed connection adds a broadcast at once, whatever the
        // tick.
        if (m_tick == kTickLongBroadcast) {
            sendBroadCast(m_info);
            m_timers->startBroadcast(m_normalInterval, [this] { sendBroadCast(m_info); });
        }
        if (m_tick == kTickFirstBroadcast || failedAttempt) sendBroadCast(m_info);
        break;
    }
    return code;
}

} // namespace qv::resident::connection
