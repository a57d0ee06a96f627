/*
 * Serves the set-up wizard: it searches for scanners on the network, connects and adds one over
 * USB or Wi-Fi, pings it and registers certificates. A first step (SyncProfile 0) connects the
 * scanner, checks occupancy, profiles and firmware, and keeps it connected on success; the second
 * (SyncProfile 1) adds that same scanner, matched by what the first step remembered. Network
 * searches and pings run on worker threads that hand results to the main queue, where cancel
 * tokens and m_alive decide whether they still count. A new search, step or ping first joins
 * earlier workers through cancelSearchAndAddDeviceThead.
 */
#include "QVWifiSettingController.h"

#include "QVScanController.h"
#include "QVUIController.h"
#include "XpcVocabulary.h"

#include "ConfigKeys.h"
#include "FirmInfoCloud.h"
#include "ModelTable.h"
#include "Occupancy.h"
#include "QVCustomInstallChk/QVCustomInstallChk.h"
#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "QVMainController.h"
#include "ResidentUtils.h"
#include "ScannerRecords.h"
#include "qv/Paths.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QHostAddress>
#include <QLocale>
#include <QNetworkInterface>

#include <algorithm>
#include <chrono>

namespace qv::resident {

namespace {

// One round lasts about a second and ends in one reply, so a search the wizard lets run takes
// about ten seconds and sends ten replies.
constexpr int kSearchRounds = 10;
// Scanners reporting this DeviceWifiMode are left out of the search results.
constexpr int kWifiModeSetUpElsewhere = 32;
// Hardware type numbers, compared with the wizard's DeviceType and with m_ucHardWareType. kRobin
// shares the value 32 with a Wi-Fi mode and a step code; the three are unrelated and must not be
// swapped for each other.
enum : int {
    kFalcon = 17,
    kCondor = 19,
    kRobin = 32,
    kPlover = 50,
    kHarrier = 51,
    kMerlin = 52,
    kOverhead = 40
};
// A Harrier keeps at most 100 profiles; with more than this many of other computers on it the
// wizard cannot add it.
constexpr int kMaxOtherHostProfiles = 99;
// The profile save mode in which the scanner keeps no other computers' profiles.
constexpr int kSaveModeOwnOnly = 3;
constexpr uint8_t kAreaCodeFhk = 7;

// Result codes of the Wi-Fi steps.
enum WifiStep : int {
    // These numbers go out unchanged as the reply's error code, so an existing value cannot be
    // changed on this side alone. The USB steps answer on the same row with their own set of
    // codes.
    kWifiStepOk = 0,
    kWifiStepNoNetwork = 3,
    kWifiStepConnectFailed = 5,
    kWifiStepHeld = 11,
    kWifiStepNotFound = 19,
    kWifiStepTooManyProfiles = 29,
    kWifiStepProfileSyncFailed = 24,
    kWifiStepPanelInUse = 25,
    kWifiStepAuthenticate = 32,
    kWifiStepFailed = 33,
    kWifiStepDirectMode = 20,     // firmware information is needed while the scanner is in Wi-Fi mode 1
    kWifiStepNoCloud = 21,        // an update is needed and the maker's service cannot be reached
    kWifiStepForcedPrepared = 22, // the firmware updater's file is prepared (forced update)
    kWifiStepFirmMismatch = 23,   // the firmware and the profile version do not fit
    kWifiStepPloverPrepared = 26,
    kWifiStepCondorPrepared = 27,
    kWifiStepCondorNoCheck = 28, // the Condor's check needs the service (Wi-Fi mode 1 or not reachable)
    kWifiStepHarrierPrepared = 30,
    kWifiStepHarrierNoCloud = 31,
};

// Value of the `need` result of the firmware queries: 0 means no update, 2 one that the wizard may
// not pass over, and another positive value an update that is merely offered.
constexpr int kMandatory = 2;
constexpr int kOsLanguageArabic = 100;

// The record names a version newer than the scanner's.
bool updateNeeded(const std::optional<QVariantMap>& record, const QString& current) {
    // Versions are compared as text, character by character, with digits sorting before capital
    // letters: "0E12" is older than "0F00", and "0099" older than "0A00". A missing record, an
    // unknown current version or a record without latest_version gives false.
    return record && !current.isEmpty() &&
           current < record->value(QStringLiteral("latest_version")).toString();
}
// Answers of the ping request.
enum PingStep : int {
    kPingOk = 0,
    kPingNoAnswer = 1,
    kPingNoScanner = 2,
    kPingPanelNotSet = 3,
    kPingSeveral = 4,
    kPingHeld = 5,
};
// pingAnswers goes through this number twice, so an unreachable scanner gets up to 20 requests of
// half a second each, about ten seconds in all.
constexpr int kPingRequests = 10;
constexpr double kPingIntervalSeconds = 0.5;
// Answers of the certificate file's checks.
enum CertFile : int { kCertNoPath = -50, kCertMissing = -1, kCertWrongKind = -2, kCertWrongSize = -3 };
// The limit is inclusive: a file of exactly 1,048,576 bytes is still accepted.
constexpr qint64 kCertMaxBytes = 1 << 20;
constexpr uint32_t kCommandFailed = 0xF0000001u;
// Answers of the network connection.
constexpr uint32_t kAuthCodeRefused = 0x4003;
constexpr uint32_t kScannerRefused = 0x10002;
// The wizard's request for a new authorisation is answered on its scan-or-cancel row.
constexpr int kAuthInfoAction = 97;
// The finder of a scanner by its serial number: fresh searches, each looked at once a second.
constexpr int kFindAttempts = 10, kFindLooks = 10;

// A stored value for a reply, 0 when the store holds none (a reply carries no empty value).
QVariant orZero(const QVariant& v) {
    // Only an invalid variant is replaced; a stored empty text or a stored 0 passes through as it
    // is.
    return v.isValid() ? v : QVariant(0);
}

bool isPanelType(int t) {
    // The Merlin is not in this group, so code that wants it reserved or reported as well has to
    // name it beside this test, as the USB steps do.
    return t == kFalcon || t == kCondor || t == kHarrier;
}

bool isTamarackFamily(int t) {
    return t == kHarrier || t == kMerlin;
}

// The profiles of other computers the store knows on a scanner: those listed in its record, or the
// number the scanner itself reported when it was connected last, whichever is larger.
int otherHostProfiles(const QVMonitorConfig& config, const QString& serial) {
    // With 40 profiles listed in the record and 100 reported by the scanner the result is 100,
    // which is over kMaxOtherHostProfiles. A value that was not stored counts as 0, and so does an
    // unknown serial number.
    if (serial.isEmpty()) return 0;
    return std::max(config.otherHostProfilesCount(serial),
                    config.deviceValue(config::kDevOtherProfilesCount, serial).toInt());
}

// The scanners whose profiles can be brought onto a Harrier of `serial`: none with fewer than two
// scanners stored, or with several of the Harrier family while their profiles are kept in sync;
// otherwise every other stored scanner but the overhead one.
QVariantList importDevicesForTamarack(const QVMonitorConfig& config, const QString& serial) {
    const QVariantList devices = config.allDevices();
    if (devices.size() < 2) return {};
    // Counts stored Harriers and Merlins together, including the scanner being set up if it
    // already has a record.
    int family = 0;
    for (const QVariant& d : devices)
        family += isTamarackFamily(d.toMap().value(QStringLiteral("DeviceType")).toInt()) ? 1 : 0;
    // Only a stored value of 1 means the profiles are kept in sync; a setting that was never
    // stored reads as 0 and does not block the import.
    if (family > 1 && config.commonValue(config::kComProfileSync).toInt() == 1) return {};
    QVariantList found;
    for (const QVariant& d : devices) {
        const QVariantMap record = d.toMap();
        // With a Harrier "A", a Falcon "B" and an overhead scanner stored, asking for "A" returns
        // just "B".
        if (record.value(QStringLiteral("DeviceSerialNo")).toString() != serial &&
            record.value(QStringLiteral("DeviceType")).toInt() != kOverhead)
            found << d;
    }
    return found;
}

// The Finch and Finchi are one model to the wizard.
bool sameWizardType(int a, int b) {
    // Type 31 is folded into 30, so 30 and 31 match in either order while other types match only
    // themselves.
    const auto norm = [](int t) { return t == 31 ? 30 : t; };
    return norm(a) == norm(b);
}

// The model name a wizard's device type looks for (16 characters, as the scanners report it).
QString productOfType(int type) {
    // The padding blank belongs to the name: "Quvindra Condor" has 15 characters and is filled to
    // 16. searchDeviceSetted compares for equality, so trimming either side would make such a
    // scanner disappear from the results. Types without a name of their own here look for the
    // Falcon.
    switch (type) {
    case 19:
        return QStringLiteral("Quvindra Condor ");
    case 51:
        return QStringLiteral("Quvindra Harrier");
    case 50:
        return QStringLiteral("Quvindra Plover ");
    default:
        return QStringLiteral("Quvindra Falcon ");
    }
}

// The address of the UI's current scanner, or the empty text when there is none: never a null text,
// which the device finder refuses as no address at all.
QString currentScannerAddress(QVUIController& ui) {
    // A value that is not text is treated like a missing one, and both end as the empty, non-null
    // text.
    const QVariant ip = ui.getScannerInfo().value(QStringLiteral("Ip"));
    const QString address = ip.typeId() == QMetaType::QString ? ip.toString() : QString();
    return address.isNull() ? QStringLiteral("") : address;
}

// The reverse of productOfType for the four named models. A name it does not know becomes 17, so a
// type that fell back to the Falcon's name there comes back as 17 and not as itself.
int typeOfProduct(const QString& product) {
    if (product == u"Quvindra Condor ") return 19;
    if (product == u"Quvindra Harrier") return 51;
    if (product == u"Quvindra Plover ") return 50;
    return 17;
}

} // namespace

// Gives 0 for Wi-Fi, 1 for Ethernet, 2 for another kind of interface and -1 when nothing usable is
// up. The first usable interface in the system's order decides, so with both Wi-Fi and Ethernet
// running the result depends on that order and states no preference.
int getCurrentNetworkType() {
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        if (iface.type() == QNetworkInterface::Loopback || !(iface.flags() & QNetworkInterface::IsUp) ||
            !(iface.flags() & QNetworkInterface::IsRunning))
            continue;
        // An interface that is up but has no IPv4 address is passed over, so a computer with IPv6
        // addresses alone counts as having no network.
        bool ipv4 = false;
        for (const QNetworkAddressEntry& entry : iface.addressEntries())
            ipv4 = ipv4 || entry.ip().protocol() == QAbstractSocket::IPv4Protocol;
        if (!ipv4) continue;
        if (iface.type() == QNetworkInterface::Wifi) return 0;
        if (iface.type() == QNetworkInterface::Ethernet) return 1;
        return 2;
    }
    return -1;
}

QVWifiSettingController::QVWifiSettingController(QVUIController& ui, QVScanController& scan)
    : m_ui(ui), m_scan(scan) {}

bool QVWifiSettingController::isDeviceWifiSetting() const {
    // The flag lives in the UI controller. setAndConnectDevice raises it when a step begins, and
    // the step's reply or a cancel lowers it.
    return m_ui.m_bIsDeviceWifiSetting.load();
}

QVWifiSettingController::~QVWifiSettingController() {
    // The workers use this object through a plain pointer, and destroying a std::thread that is
    // still joinable ends the process, so they are joined here. Blocks still waiting on the main
    // queue are not joined; they find m_alive expired and return.
    cancelSearchAndAddDeviceThead();
}

// Blocks the caller until the workers have ended. They look at their token about every 20
// milliseconds while waiting, but a search start or an echo request in progress has to return
// first. It has to run before a new worker is assigned, because assigning to a joinable
// std::thread terminates the process. Calling it with nothing running does no harm.
void QVWifiSettingController::cancelSearchAndAddDeviceThead() {
    // The token is raised before the join, or the join would wait for the whole search. Replies
    // already queued hold their own reference to it, so they still see the cancel after the reset
    // below.
    if (m_searchCancelled) *m_searchCancelled = true;
    if (m_threadSearchDeviceSetted.joinable()) m_threadSearchDeviceSetted.join();
    m_searchCancelled.reset();
    // A cancelled ping answers nothing; its current echo request ends within half a second.
    if (m_pingCancelled) *m_pingCancelled = true;
    if (m_threadPingDevice.joinable()) m_threadPingDevice.join();
    m_pingCancelled.reset();
    if (m_addCancelled) {
        // A search for the wizard's scanner that is cancelled answers nothing: its step ends here.
        *m_addCancelled = true;
        // Joining before the flag is lowered means that no worker of this step is left when
        // another step may begin.
        if (m_threadAddDevice.joinable()) m_threadAddDevice.join();
        m_addCancelled.reset();
        m_ui.m_bIsDeviceWifiSetting = false;
    }
}

void QVWifiSettingController::replyOnMain(int row, QVariantMap reply,
                                          std::shared_ptr<std::atomic<bool>> cancelled) {
    // Copied as a weak pointer so that a queued reply does not keep the controller alive. Both
    // tests run when the block is executed, because a cancel or the destructor can come between
    // queuing and running.
    std::weak_ptr<int> alive = m_alive;
    mainQueueAsync([this, alive, row, reply = std::move(reply), cancelled] {
        // A search cancelled meanwhile answers nothing more.
        if (!alive.lock() || (cancelled && *cancelled)) return;
        m_ui.replyXPCMessage(row, reply);
    });
}

void QVWifiSettingController::searchScannerList(const QVariantMap& request) {
    // Without a network the wizard gets one closing answer with error 3 and no search is started,
    // so it does not wait for further rounds.
    if (m_networkType() == -1) {
        QVariantMap reply = request;
        reply.insert(QLatin1String(kKeyErrorCode), 3);
        reply.insert(QStringLiteral("SearchFinished"), 1);
        m_ui.replyXPCMessage(ROW_DEVICE_BRACKEN_SEARCH_RE, reply);
        return;
    }
    // The earlier search has to be joined before m_threadSearchDeviceSetted is assigned again, and
    // joining it also keeps two searches from writing the result list in turn.
    cancelSearchAndAddDeviceThead();
    m_searchCancelled = std::make_shared<std::atomic<bool>>(false);
    // std::thread copies the request and the token, so the worker does not depend on the caller's
    // request staying alive.
    m_threadSearchDeviceSetted =
        std::thread(&QVWifiSettingController::searchDeviceSetted, this, request, m_searchCancelled);
}

QVariantMap QVWifiSettingController::searchReply(const QVariantMap& request, bool finished) {
    QVariantList found;
    {
        // The list is written by the search worker and read by connectDeviceByWifi, so each access
        // is made under m_lock.
        std::lock_guard lock(m_lock);
        for (const QVariant& v : m_arrScannersSettedByAPC) {
            const QVariantMap s = v.toMap();
            const QString mac = s.value(QStringLiteral("MacAddress")).toString();
            // A later entry with the same MAC address replaces the earlier one and moves to the
            // end: A, B, A' is reported as B, A'. Entries without an address all compare as the
            // empty text, so just the last of them remains.
            found.removeIf(
                [&](const QVariant& e) { return e.toMap().value(QStringLiteral("MacAddress")) == mac; });
            found << QVariantMap{
                {"Name", s.value(QStringLiteral("Name"))},
                {"MacAddress", mac},
                {"DeviceSerialNo", s.value(QStringLiteral("SerialNo"))},
                {"Type", 2},
                {"DeviceType", typeOfProduct(s.value(QStringLiteral("ProductID")).toString())}};
        }
    }
    // The reply starts as a copy of the request, so the caller's own fields come back beside the
    // results.
    QVariantMap reply = request;
    reply.insert(QLatin1String(kKeyErrorCode), 0);
    reply.insert(QStringLiteral("WifiScanners"), found);
    reply.insert(QStringLiteral("SearchFinished"), finished ? 1 : 0);
    return reply;
}

void QVWifiSettingController::searchDeviceSetted(QVariantMap request,
                                                 std::shared_ptr<std::atomic<bool>> cancelled) {
    // Worker body of the network search. It starts one scan, then once a second replaces the
    // result list with what the scan has found so far and reports it, so a scanner that is no
    // longer listed also drops out of the next reply.
    m_bIsDeviceSettedSearchFinish = false;
    const QString address = currentScannerAddress(m_ui);
    if (m_scan.startSearchWifiScanner(2, address, 0.5, 3, true) != 0) {
        {
            // The old results go too, or connectDeviceByWifi could still pick a scanner from the
            // previous search.
            std::lock_guard lock(m_lock);
            m_arrScannersSettedByAPC.clear();
        }
        if (*cancelled) return;
        // A search that could not start is reported as finished with error code 0 and an empty
        // list; the wizard sees it as nothing found.
        m_bIsDeviceSettedSearchFinish = true;
        replyOnMain(ROW_DEVICE_BRACKEN_SEARCH_RE, searchReply(request, true), cancelled);
        return;
    }
    const QString product = productOfType(request.value(QStringLiteral("DeviceType")).toInt());
    for (int round = 1; round <= kSearchRounds; ++round) {
        // One second between the rounds, cut short by a cancel.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        // Sleeping in slices of 20 milliseconds keeps the join in cancelSearchAndAddDeviceThead
        // short; one sleep of a second would hold up its caller for up to that long.
        while (!*cancelled && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (*cancelled) return;
        QVariantList kept;
        for (const QVariant& v : m_scan.getSearchScanner()) {
            const QVariantMap s = v.toMap();
            // The name must match in full, padding blank included, and the scanner must not report
            // the mode for one set up elsewhere.
            if (s.value(QStringLiteral("ProductID")).toString() == product &&
                s.value(QStringLiteral("DeviceWifiMode")).toInt() != kWifiModeSetUpElsewhere)
                kept << s;
        }
        {
            // The new list is built outside the lock and swapped in under it, so readers see a
            // whole round's results and wait only briefly.
            std::lock_guard lock(m_lock);
            m_arrScannersSettedByAPC = kept;
        }
        if (*cancelled) return;
        // Rounds 1 to 9 report SearchFinished 0 and round 10 reports 1. A cancelled search never
        // reaches this point, so the wizard gets no closing reply from it.
        if (round == kSearchRounds) m_bIsDeviceSettedSearchFinish = true;
        replyOnMain(ROW_DEVICE_BRACKEN_SEARCH_RE, searchReply(request, m_bIsDeviceSettedSearchFinish),
                    cancelled);
    }
}

// Answers what the scanner's panel is doing: 0 for nothing to report or a question that could not
// be asked, 1 for a panel in use, and 2 to 4 for the wizard modes 1 to 3 shown on it.
int QVWifiSettingController::getDeviceLCDStatus(int hardwareType) {
    const int current = m_scan.m_ucHardWareType.load();
    // The question is asked only about the model that is current now, and only for the Falcon,
    // Condor and Harrier, which are written here as plain numbers.
    if (hardwareType != current || (hardwareType != 17 && hardwareType != 19 && hardwareType != 51)) return 0;
    const std::vector<device::QV_REG_DEVICE> usb = m_scan.usbDeviceList();
    // With several scanners plugged in it would be unclear which panel is meant, so the answer is
    // 0, as it is with none.
    if (usb.size() != 1) return 0;
    bool read = true;
    if (!m_ui.isUIDeviceConnected()) {
        // The wizard's scanner is added for the question without telling the user interface; the
        // cancel lets it go again.
        m_ui.m_isNeedDoUIDeviceChange = false;
        // The mark is set only when the add succeeded, so that doWithAddDeviceCancel disconnects a
        // scanner this method really connected.
        if (m_scan.DoAddDeviceForDeviceList(usb.front()) == 0) m_bNeedDisconnectDevice = true;
        m_ui.m_isNeedDoUIDeviceChange = true;
    } else {
        // For a scanner the user interface already has connected, the wizard mode is read only at
        // connection status 1; at another status the occupancy test at the end decides alone.
        read = m_ui.getScannnerConnectStatusUSBorWIFI() == 1;
    }
    if (read) {
        uint32_t mode = 0;
        if (m_scan.getWizardMode(&mode) != 0) {
            QVLOG_WARN("get LCD wizard mode failed.");
            return 0;
        }
        // Mode 2, for example, is answered as 3. The shift by one keeps 1 free for the panel in
        // use, and a mode outside 1 to 3 goes on to the occupancy test.
        if (mode >= 1 && mode <= 3) return int(mode) + 1;
    }
    return connection::isPanelOccupy(m_scan.occupancyState()) ? 1 : 0;
}

void QVWifiSettingController::doWithAddDeviceCancel(const QVariantMap& request) {
    // Without this mark no step has left a scanner connected for the wizard, and a connection the
    // user interface already had is not touched.
    if (m_bNeedDisconnectDevice) {
        if (!m_dictWifiScannerInfo.isEmpty())
            m_ui.disconnectWithSpecialDevice(&m_dictWifiScannerInfo);
        else
            m_ui.disconnectWithCurrentDevice();
        m_bNeedDisconnectDevice = false;
        // Device changes are reported to the user interface again from here, whatever the
        // interrupted step had switched off.
        m_ui.m_isNeedDoUIDeviceChange = true;
    }
    m_ui.m_bWaitDeviceConnectWithUSB = false;
    QVariantMap reply = request;
    // The cancel is answered with success even when there was nothing to disconnect, because the
    // wizard waits for this reply on the connect row.
    reply.insert(QLatin1String(kKeyErrorCode), 0);
    m_ui.replyXPCMessage(ROW_DEVICE_WIFI_CONNECT_RE, reply);
}

// ---- connecting the wizard's scanner

QString QVWifiSettingController::connectedSerial() const {
    // An active device comes first and the Wi-Fi connection is asked second. The empty text means
    // that no scanner is connected or that its serial number is unknown; the callers treat both as
    // no scanner.
    const std::optional<QString> serial = ScannerRecords::serialNoOfDevice(m_scan.activeDevice());
    if (serial && !serial->isEmpty()) return *serial;
    // A scanner on the network: the description it was connected by.
    const connection::QVWifiConnection* wifi = m_scan.wifiConnection();
    return wifi && wifi->primaryOpen() ? wifi->info().value(QStringLiteral("SerialNo")).toString()
                                       : QString();
}

void QVWifiSettingController::setAndConnectDevice(int kind, const QVariantMap& request) {
    // The kinds are 0 for Wi-Fi, 1 for USB and 2 for cancel; another value is ignored without a
    // reply.
    if (kind == 2) {
        // A step still queued, or waiting for its scanner on the network, ends without connecting
        // it and without an answer of its own: the cancel's answer is the wizard's.
        if (m_stepCancelled) *m_stepCancelled = true;
        m_stepCancelled.reset();
        // The step's token is raised before this join, so a step waiting on the main queue or a
        // scanner just found can no longer connect after the cancel was answered.
        cancelSearchAndAddDeviceThead();
        m_ui.m_bIsDeviceWifiSetting = false;
        doWithAddDeviceCancel(request);
        return;
    }
    if (kind != 0 && kind != 1) return;
    // The order matters: cancelling a running search for the wizard's scanner lowers
    // m_bIsDeviceWifiSetting, so the flag can be raised only afterwards.
    cancelSearchAndAddDeviceThead();
    m_ui.m_bIsDeviceWifiSetting = true;
    // Each step gets a token of its own. Reusing one would bring a step cancelled earlier, but
    // still queued, back to life.
    m_stepCancelled = std::make_shared<std::atomic<bool>>(false);
    std::weak_ptr<int> alive = m_alive;
    const bool queued = mainQueueAsync([this, alive, kind, request, cancelled = m_stepCancelled] {
        // Tested when the block runs, since a cancel may have come while it was waiting in the
        // queue.
        if (!alive.lock() || *cancelled) return;
        if (kind == 1)
            setAndConnectDeviceWithUSB(request);
        else
            setAndConnectDeviceWithWifi(request);
    });
    // No step will run that could lower the flag or answer, so both are done here. Otherwise the
    // wizard would wait and checkDeviceCanConnect would stay refused.
    if (!queued) {
        QVLOG_ERROR("the set-up wizard's connection could not be queued.");
        m_ui.m_bIsDeviceWifiSetting = false;
        QVariantMap reply = request;
        reply.insert(QLatin1String(kKeyErrorCode), kWifiStepFailed);
        m_ui.replyXPCMessage(ROW_DEVICE_WIFI_CONNECT_RE, reply);
    }
}

// First USB step. It connects the one scanner that is plugged in, checks that it may be set up and
// returns a kUsbStep code. On kUsbStepOk the scanner stays connected and its serial number is kept
// for addDeviceByUSB; on another code a scanner connected here is let go again.
int QVWifiSettingController::connectDeviceByUSB(int requestedType, int* foundType,
                                                const QVariantMap& request) {
    *foundType = requestedType;
    if (g_bNoDeviceMode.load() == 1) {
        // No scanner is needed: the stand-in arrives as the wizard's scanner, one this computer
        // may have no record of yet.
        m_ui.m_bWaitDeviceConnectWithUSB = true;
        const uint32_t rc = m_scan.connectDeviceForNoDeviceMode(uint8_t(requestedType), true);
        m_ui.m_bWaitDeviceConnectWithUSB = false;
        if (rc != 0) return kUsbStepNoScanner;
        m_strSerialNumber = connectedSerial();
        return kUsbStepOk;
    }
    const std::vector<device::QV_REG_DEVICE> usb = m_scan.usbDeviceList();
    // The wizard has no way to choose between scanners on USB, so exactly one has to be plugged
    // in.
    if (usb.empty()) return kUsbStepNoScanner;
    if (usb.size() > 1) return kUsbStepSeveral;
    const int type = connection::getDeviceType(usb.front().productId);
    *foundType = type;
    // The found type has already been handed back at this point, so the reply's CurrentDevice
    // names the scanner really attached even when it is the wrong model. With none or several it
    // stays the requested type.
    if (!sameWizardType(type, requestedType)) return kUsbStepOtherType;
    // From here to the line that raises it again there is no early return. Adding one would leave
    // the user interface without any further device changes.
    m_ui.m_isNeedDoUIDeviceChange = false;
    int code = kUsbStepOk;
    // Both are needed: a successful return without an active device counts as a failure too.
    if (m_scan.DoAddDeviceForDeviceList(usb.front()) != 0 || !m_scan.activeDevice()) {
        QVLOG_ERROR("failed to connect with the device. deviceType = %d", type);
        code = kUsbStepFailed;
    } else {
        // A file left by an earlier attempt is removed before the firmware step may prepare a new
        // one. The order below is deliberate in effect: a scanner that is held, or a Harrier with
        // too many profiles, is reported before any update is looked up.
        m_scan.deleteFirmUpdateFile();
        if ((isCloudCapableModel(type) && (m_ui.isMobileOccupy() || m_ui.isDeviceQCloudOccupied())) ||
            (type == kPlover && connection::isMobileOccupyForPLOVER(m_scan.occupancyState())))
            code = kUsbStepHeld;
        else if (type == kHarrier &&
                 otherHostProfiles(*m_ui.monitorConfig(), connectedSerial()) > kMaxOtherHostProfiles)
            code = kUsbStepTooManyProfiles;
        else
            code = usbFirmwareStep(type, request);
    }
    if (code == kUsbStepOk) {
        // addDeviceByUSB compares this serial number with the scanner connected then, and the mark
        // below lets a cancel disconnect it.
        m_strSerialNumber = connectedSerial();
        m_bNeedDisconnectDevice = true;
    } else if (m_scan.activeDevice()) {
        // This covers the prepared-update codes too: the file stays, but the connection does not.
        m_ui.disconnectWithCurrentDevice();
    }
    m_ui.m_isNeedDoUIDeviceChange = true;
    return code;
}

// Second USB step. It adds the scanner that the first step left connected, reserving panel models
// and the Merlin around the work. A scanner swapped or unplugged between the steps fails the
// serial number comparison instead of being added in place of the checked one.
int QVWifiSettingController::addDeviceByUSB(int* hardwareType) {
    const int type = m_scan.m_ucHardWareType.load();
    *hardwareType = type;
    if (!m_scan.activeDevice() || m_strSerialNumber.isEmpty() || connectedSerial() != m_strSerialNumber)
        return kUsbStepFailed;
    QVMonitorConfig* config = m_ui.monitorConfig();
    bool reserved = false;
    if (isPanelType(type) || type == kMerlin) {
        // The screen check's own code becomes the step's code. Nothing is reserved yet, so there
        // is nothing to release.
        if (const int screen = m_ui.checkAndSetDeviceScreen(type); screen != 0) return screen;
        if (config->reserveOrReleaseScanner(true) != 0) {
            // The caller lowered this mark before the step. It is raised again because the scanner
            // is still connected and a later cancel has to let it go.
            m_bNeedDisconnectDevice = true;
            return connection::isPanelOccupy(m_scan.occupancyState()) ? kUsbStepPanelInUse : kUsbStepHeld;
        }
        reserved = true;
    }
    auto release = [&] {
        // Guarded by `reserved`, so a second call does nothing. The branch for codes 2 and 8
        // relies on this: it releases before disconnecting, and the common release at the end runs
        // as well.
        if (reserved) config->reserveOrReleaseScanner(false);
        reserved = false;
    };
    // The Plover is not among the reserved models, so this exit has no reservation to give back.
    if (type == kPlover && connection::isMobileOccupyForPLOVER(m_scan.occupancyState())) {
        m_ui.disconnectWithCurrentDevice();
        return kUsbStepHeld;
    }
    // The scanner the wizard sets up may be one this computer has no record of yet.
    m_ui.m_bWaitDeviceConnectWithUSB = true;
    const int64_t rc = m_ui.doUIDeviceConnectByUSB();
    m_ui.m_bWaitDeviceConnectWithUSB = false;
    int code = kUsbStepOk;
    // Codes 2 and 8 are passed on as they are and the scanner is disconnected; another failure,
    // such as 3, is reported as kUsbStepFailed and leaves the connection in place.
    if (rc == 2 || rc == 8) {
        release();
        m_ui.disconnectWithCurrentDevice();
        code = int(rc);
    } else if (rc != 0) {
        code = kUsbStepFailed;
    }
    release();
    return code;
}

// Runs one USB step and sends its reply. SyncProfile 1 adds the scanner; another value is taken as
// the first, connecting step, and the same number goes back as State.
void QVWifiSettingController::setAndConnectDeviceWithUSB(QVariantMap request) {
    const int step = request.value(QStringLiteral("SyncProfile")).toInt();
    int type = request.value(QStringLiteral("DeviceType")).toInt();
    int code = 0;
    if (step == 1) {
        // The second step takes the scanner over from the wizard, so a later cancel must not
        // disconnect it unless addDeviceByUSB raises the mark again.
        m_bNeedDisconnectDevice = false;
        code = addDeviceByUSB(&type);
    } else {
        code = connectDeviceByUSB(type, &type, request);
    }
    QVMonitorConfig* config = m_ui.monitorConfig();
    // Serial number and name are filled in only on success. After a failure both are empty, even
    // if some scanner is still connected.
    const QString serial = code == 0 ? connectedSerial() : QString();
    request.insert(QStringLiteral("CurrentDevice"), type);
    request.insert(QLatin1String(kKeyErrorCode), code);
    request.insert(QStringLiteral("State"), step);
    request.insert(QStringLiteral("DeviceSerialNo"), serial);
    request.insert(QStringLiteral("DeviceName"),
                   serial.isEmpty() ? QString()
                                    : config->deviceValue(config::kDevDeviceName, serial).toString());
    if (code == 0) {
        // The colour depends on the record of the scanner connected last, looked up in the store,
        // and is added only if that scanner holds profiles of other computers.
        const QString last = config->lastConnectDeviceValue(config::kDevDeviceSerialNo).toString();
        if (!last.isEmpty() && config->hasOtherHostProfiles(last))
            request.insert(QStringLiteral("ProfileColor"),
                           orZero(config->commonValue(config::kComUserColor)));
        if (step == 0 && type == kHarrier)
            request.insert(QStringLiteral("IsShowModeView"), isShowModeView(serial));
    }
    // The Merlin gets these facts over USB only; replyWifiConnect leaves it out.
    if (step == 1 && code == 0 && (isPanelType(type) || type == kPlover || type == kMerlin))
        insertAddedScannerFacts(request, type, serial, true);
    // Lowered before the reply goes out, so a request the wizard sends on receiving it is not
    // turned away as if a step were still running.
    m_ui.m_bIsDeviceWifiSetting = false;
    m_ui.replyXPCMessage(ROW_DEVICE_WIFI_CONNECT_RE, request);
}

bool QVWifiSettingController::isShowModeView(const QString& serial) const {
    // A scanner that asks this computer to authenticate it, with no profiles stored for it yet,
    // whose profile save mode (as recorded when it was connected) keeps other computers' profiles.
    const QVMonitorConfig* config = m_ui.monitorConfig();
    // A save mode that was never recorded reads as 0, which is not kSaveModeOwnOnly, so such a
    // scanner still gets the mode view.
    return m_ui.bIsREDDevice() && config->deviceValue(config::kDevProfiles, serial).toList().isEmpty() &&
           config->deviceValue(config::kDevSelectUserForTamarack, serial).toInt() != kSaveModeOwnOnly;
}

// Adds what the wizard shows once a scanner has been added. Both links share it; overUsb brings in
// the fields for network, area and skipped set-up and widens the family to the Merlin.
void QVWifiSettingController::insertAddedScannerFacts(QVariantMap& reply, int type, const QString& serial,
                                                      bool overUsb) {
    QVMonitorConfig* config = m_ui.monitorConfig();
    // Over Wi-Fi only the Harrier counts as one of its family here; over USB the Merlin too.
    const auto family = [overUsb](int t) { return overUsb ? isTamarackFamily(t) : t == kHarrier; };
    if (family(type)) {
        // Stored scanners are counted by the family rule of this link: with one Harrier and one
        // Merlin stored the count is 2 over USB and 1 over Wi-Fi.
        int count = 0;
        for (const QVariant& d : config->allDevices())
            count += family(d.toMap().value(QStringLiteral("DeviceType")).toInt()) ? 1 : 0;
        reply.insert(QStringLiteral("TamarackCount"), count);
        reply.insert(QStringLiteral("ISSync"), orZero(config->commonValue(config::kComProfileSync)));
        // ShowMessage says whether there are scanners to import profiles from.
        // importDevicesForTamarack uses its own family test, which counts the Merlin over either
        // link.
        reply.insert(QStringLiteral("ShowMessage"), !importDevicesForTamarack(*config, serial).isEmpty());
    }
    // This pointer may be null, so each use below tests it first and falls back to 0 or to the
    // default start-up mode.
    connection::QVSettingCommands* commands = m_scan.settingCommands();
    if (overUsb) {
        const QVariantMap wifi = m_ui.getCurrentDeviceWifiInfoForFALCON();
        reply.insert(QStringLiteral("QuvindraConnectionMethod"),
                     wifi.value(QStringLiteral("QuvindraConnectionMethod"), -1));
        reply.insert(QStringLiteral("IP"), wifi.value(QStringLiteral("IP")).toString());
    }
    const std::optional<QString> firmware = m_ui.scannerRecords().getFirmVersionByDeviceType(type);
    reply.insert(QStringLiteral("FirmVersion"), firmware ? *firmware : QString());
    if (overUsb) {
        reply.insert(QStringLiteral("WifiDisableMode"), commands && commands->isWifiDisable() ? 1 : 0);
        // Reported once: the flag is lowered right after it was read, so the next scanner added
        // does not inherit a skipped set-up.
        reply.insert(QStringLiteral("IsDeviceSetupSkip"), m_ui.m_bIsDeviceSetupSkip ? 1 : 0);
        m_ui.m_bIsDeviceSetupSkip = false;
        // A Harrier reports 0 here even when its area code matches.
        reply.insert(QStringLiteral("IsAreaFHK"),
                     commands && commands->getDeviceAreaCode() == kAreaCodeFhk && type != kHarrier ? 1 : 0);
    }
    if (type == kPlover || (overUsb && type == kMerlin)) {
        // The scanner's start-up mode is its quick mode, kept in its record for the power settings.
        uint8_t quick = 1;
        // If the mode cannot be read the value is put back to 1, since the failed call may have
        // written into it. That default is then reported and stored like a mode that was read.
        if (!commands || commands->DoGetQuickMode(&quick) != 0) {
            QVLOG_WARN("get quick mode fail!");
            quick = 1;
        }
        reply.insert(QStringLiteral("StartupMode"), int(quick));
        // Without a serial number there is no record to keep the mode in; the wizard still gets it
        // in the reply.
        if (!serial.isEmpty()) {
            config->setDeviceValue(int(quick), config::kDevStartMode, serial);
            config->saveConfig();
        }
        m_ui.setAutoSleepWhenDeviceConnect(type);
    }
    reply.insert(QStringLiteral("AEDevice"), orZero(config->lastConnectDeviceValue(config::kDevAEDevice)));
    reply.insert(QStringLiteral("ModelColor"),
                 orZero(config->lastConnectDeviceValue(config::kDevModelColor)));
    // The store's message about the default profiles it made is the wizard's to show, once.
    const bool createDefault = family(type) &&
                               config->lastConnectDeviceValue(config::kDevAEDevice).toInt() == 0 &&
                               m_ui.m_isShowDefaultProfileMessage.exchange(false);
    // In the condition above the exchange stands last, so the message flag is used up only for a
    // scanner of the family whose AEDevice value is 0. Moving it forward would lose the message
    // for a scanner that does not show it.
    reply.insert(QStringLiteral("CreateDefaultProfile"), createDefault ? 1 : 0);
}

void QVWifiSettingController::checkDeviceCanConnect(const QVariantMap& request) {
    // While a wizard step runs the request is dropped without a reply, because the check connects
    // and disconnects the scanner and would disturb the step.
    if (m_ui.m_bIsDeviceWifiSetting) return;
    if (m_bIsChecking) return; // the check already queued answers
    // Raised before queuing and lowered by the block itself, so repeated requests in between lead
    // to one check and one reply. If the block could not be queued the last line lowers it, or no
    // later check would run.
    m_bIsChecking = true;
    std::weak_ptr<int> alive = m_alive;
    const bool queued = mainQueueAsync([this, alive, request] {
        if (!alive.lock()) return;
        QVariantMap reply = request;
        const int code = checkCanConnectDeviceByUSB(&reply);
        m_bIsChecking = false;
        // A failed check stays silent, so the asker cannot take a missing reply for a negative
        // answer with a reason.
        if (code != 0) return; // only a scanner that can be set up is answered
        reply.insert(QLatin1String(kKeyErrorCode), 0);
        reply.insert(QStringLiteral("BConnect"), 0);
        m_ui.replyXPCMessage(ROW_DEVICE_IS_CONNECT_RE, reply);
    });
    if (!queued) m_bIsChecking = false;
}

// A trial connection that looks for one Harrier ready to be set up. It writes the found type into
// the request and returns 0 only if the scanner connects, is not held by a mobile device or the
// cloud, and its panel is free.
int QVWifiSettingController::checkCanConnectDeviceByUSB(QVariantMap* request) {
    const std::vector<device::QV_REG_DEVICE> usb = m_scan.usbDeviceList();
    if (usb.empty()) return kUsbStepNoScanner;
    if (usb.size() > 1) return kUsbStepSeveral;
    const int type = connection::getDeviceType(usb.front().productId);
    if (type != kHarrier) return kUsbStepOtherType;
    request->insert(QStringLiteral("DeviceType"), type);
    // Switched off so that the brief connect and disconnect is not shown as a device change. No
    // return may be added before it is switched on again below.
    m_ui.m_isNeedDoUIDeviceChange = false;
    int code = kUsbStepOk;
    if (m_scan.DoAddDeviceForDeviceList(usb.front()) != 0 || !m_scan.activeDevice()) {
        code = kUsbStepFailed;
    } else if (m_ui.isMobileOccupy() || m_ui.isDeviceQCloudOccupied()) {
        code = kUsbStepHeld;
    } else {
        connection::QVSettingCommands* commands = m_scan.settingCommands();
        // In boot mode the panel is not asked at all and the scanner passes. Otherwise the screen
        // check's code counts first, and a panel in use is tolerated only when the set-up was
        // skipped.
        if (!(commands && commands->isBootMode())) {
            code = m_ui.checkAndSetDeviceScreen(type);
            if (code == 0 && connection::isPanelOccupy(m_scan.occupancyState()) && !m_ui.m_bIsDeviceSetupSkip)
                code = kUsbStepHeld;
        }
    }
    // The check only looks: the scanner is let go whatever it found.
    if (m_scan.activeDevice()) m_ui.disconnectWithCurrentDevice();
    m_ui.m_isNeedDoUIDeviceChange = true;
    return code;
}

// ---- over Wi-Fi

void QVWifiSettingController::setAndConnectDeviceWithWifi(QVariantMap request) {
    // The adding step answers at once from its return value. The connecting step may first have to
    // search, so it answers through a callback, which checks m_alive because it can run much
    // later.
    const int step = request.value(QStringLiteral("SyncProfile")).toInt();
    if (step == 1) {
        m_bNeedDisconnectDevice = false;
        replyWifiConnect(request, addDeviceByWifi(request.value(QStringLiteral("DeviceType")).toInt()));
        return;
    }
    std::weak_ptr<int> alive = m_alive;
    connectDeviceByWifi(request, [this, alive, request](int code) {
        if (alive.lock()) replyWifiConnect(request, code);
    });
}

// First Wi-Fi step. The scanner is looked up by its address, taken from the last search, or
// searched for afresh; all three ways end in `found`, which connects it. Unless the step is
// cancelled, `done` receives the resulting code.
void QVWifiSettingController::connectDeviceByWifi(const QVariantMap& request, std::function<void(int)> done) {
    const bool byAddress = request.value(QStringLiteral("ConnectionType")).toInt() == 2;
    const QString address = request.value(QStringLiteral("IP")).toString();
    const QString serial = request.value(QStringLiteral("DeviceSerialNo")).toString();
    // ConnectionType 2 needs an address; another type needs a serial number to search by.
    if ((byAddress && address.isEmpty()) || (!byAddress && serial.isEmpty())) return done(kWifiStepFailed);
    if (m_networkType() == -1) return done(kWifiStepNoNetwork);
    const int type = request.value(QStringLiteral("DeviceType")).toInt();
    std::weak_ptr<int> alive = m_alive;
    const bool skipFirmUpdate = request.value(QStringLiteral("IsSkipFirmUpdate")).toBool();
    auto found = [this, alive, type, skipFirmUpdate, done,
                  cancelled = m_stepCancelled](const std::optional<QVariantMap>& scanner) {
        // The way by address is not covered by m_addCancelled, so the step's own token is tested
        // here for all three. After a cancel nothing is connected and `done` is not called.
        if (!alive.lock() || (cancelled && *cancelled)) return;
        if (!scanner) {
            QVLOG_WARN("the set-up wizard's scanner was not found on the network.");
            return done(kWifiStepNotFound);
        }
        connectFoundScanner(*scanner, type, skipFirmUpdate, done);
    };
    if (byAddress) {
        m_ui.searchAndGetDeviceInfoByIP(address, QString(), found);
        return;
    }
    // SearchType 1 asks for a fresh search; otherwise a scanner in the wizard's last result list
    // is used without searching again.
    if (request.value(QStringLiteral("SearchType")).toInt() != 1) {
        std::lock_guard lock(m_lock);
        if (!m_arrScannersSettedByAPC.isEmpty()) {
            const std::optional<QVariantMap> known =
                QVUIController::getDeviceInfo(serial, m_arrScannersSettedByAPC);
            if (known) {
                // Queued and not called directly, because m_lock is held here and connecting can
                // take long.
                mainQueueAsync([found, known] { found(known); });
                return;
            }
        }
    }
    // Fresh searches, each looked at once a second, on a worker that a cancel stops.
    m_addCancelled = std::make_shared<std::atomic<bool>>(false);
    auto cancelled = m_addCancelled;
    const QString near = currentScannerAddress(m_ui);
    m_threadAddDevice = std::thread([this, alive, cancelled, serial, near, found, done] {
        std::optional<QVariantMap> scanner;
        // Up to 10 attempts with 10 looks a second apart give at most about 100 seconds, plus the
        // time for starting the searches. A search that fails to start uses up its attempt without
        // the looks.
        for (int attempt = 0; attempt < kFindAttempts && !scanner && !*cancelled; ++attempt) {
            if (m_scan.startSearchWifiScanner(2, near, 0.5, 3, true) != 0) continue;
            for (int look = 0; look < kFindLooks && !scanner && !*cancelled; ++look) {
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
                while (!*cancelled && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                // The look comes after the second's wait, which gives the search just started time
                // to collect answers.
                scanner = QVUIController::getDeviceInfo(serial, m_scan.getSearchScanner());
            }
        }
        if (*cancelled) return;
        // An empty result is passed on as well, so a scanner that was not found is answered with
        // kWifiStepNotFound. The token is tested once more on the main queue for a cancel that
        // came after the worker's own test.
        mainQueueAsync([alive, cancelled, scanner, found] {
            if (alive.lock() && !*cancelled) found(scanner);
        });
    });
}

// Connects the scanner that was found and turns the outcome into a step code. On kWifiStepOk and
// kWifiStepAuthenticate the connection and the description are kept; on another code the scanner
// is disconnected.
void QVWifiSettingController::connectFoundScanner(const QVariantMap& scanner, int type, bool skipFirmUpdate,
                                                  std::function<void(int)> done) {
    m_ui.m_isNeedDoUIDeviceChange = false;
    const uint32_t rc = m_ui.connectToWifiByScannerInfo(&scanner);
    int code = kWifiStepOk;
    if (rc == kAuthCodeRefused) {
        // The scanner no longer takes this computer's authorisation: the wizard asks for a new
        // one, with the scanner kept connected for it.
        m_dictWifiScannerInfo = scanner;
        code = kWifiStepAuthenticate;
    } else if (rc == kScannerRefused) {
        // The wizard is told that the scanner was not found; the real reason is left in the log
        // only.
        QVLOG_WARN("the scanner refused the connection (0x%08X).", unsigned(rc));
        code = kWifiStepNotFound;
    } else if (rc != 0) {
        code = kWifiStepConnectFailed;
    } else if (type == kHarrier &&
               otherHostProfiles(*m_ui.monitorConfig(), connectedSerial()) > kMaxOtherHostProfiles) {
        code = kWifiStepTooManyProfiles;
    } else {
        // Reached only with an open connection and an acceptable number of profiles, since the
        // firmware checks ask the connected scanner.
        code = wifiFirmwareStep(type, skipFirmUpdate, scanner);
    }
    if (code == kWifiStepOk) {
        m_dictWifiScannerInfo = scanner;
        // Tells doWithAddDeviceCancel to disconnect this scanner if the wizard stops before the
        // second step.
        m_bNeedDisconnectDevice = true;
    } else if (code != kWifiStepAuthenticate) {
        m_ui.disconnectWithSpecialDevice(&scanner);
    }
    // Reporting is switched on before `done` runs, so the reply is sent with the user interface
    // back in its normal state.
    m_ui.m_isNeedDoUIDeviceChange = true;
    done(code);
}

// Second Wi-Fi step. The scanner connected now must be the one whose description the first step
// kept; an empty or different serial number ends it before anything is changed.
int QVWifiSettingController::addDeviceByWifi(int type) {
    const QString kept = m_dictWifiScannerInfo.value(QStringLiteral("SerialNo")).toString();
    if (kept.isEmpty() || kept != connectedSerial()) return kWifiStepFailed;
    if (type == kPlover && connection::isMobileOccupyForPLOVER(m_scan.occupancyState())) {
        m_ui.disconnectWithSpecialDevice(&m_dictWifiScannerInfo);
        m_bNeedDisconnectDevice = true;
        return kWifiStepHeld;
    }
    QVMonitorConfig* config = m_ui.monitorConfig();
    // The Merlin is not reserved here, unlike in the USB step.
    const bool reserve = isPanelType(type);
    if (reserve && config->reserveOrReleaseScanner(true) != 0) {
        m_bNeedDisconnectDevice = true;
        return connection::isPanelOccupy(m_scan.occupancyState()) ? kWifiStepPanelInUse : kWifiStepHeld;
    }
    // The scanner was connected with device changes switched off, so this description is what
    // tells the UI controller about it, together with the details kept by the first step.
    const QVariantMap description{{QStringLiteral("DeviceInfo_HardwareType"), type},
                                  {QStringLiteral("DeviceInfo_DeviceConnect"), 1},
                                  {QStringLiteral("DeviceInfo_Status"), 0},
                                  {QStringLiteral("DeviceInfo_NetworkQuvindraName"),
                                   m_dictWifiScannerInfo.value(QStringLiteral("Name"))},
                                  {QStringLiteral("DeviceInfo_ScannerInfo"), m_dictWifiScannerInfo},
                                  {QStringLiteral("Wifi_Auto_Connected_Mode"), 0}};
    m_ui.deviceChangeWifi(&description);
    // Released before the result is looked at, so success and a failed profile sync both give the
    // scanner back.
    if (reserve) config->reserveOrReleaseScanner(false);
    if (m_ui.m_isProfileSyncFailed) {
        // The scanner's profiles could not be brought in line as it was reported: it is not added.
        m_ui.m_isProfileSyncFailed = false;
        // The flag is lowered first, or the next scanner added would be taken for a failure as
        // well.
        m_ui.disconnectWithSpecialDevice(&m_dictWifiScannerInfo);
        return type == kPlover ? kWifiStepHeld : kWifiStepProfileSyncFailed;
    }
    return kWifiStepOk;
}

// Sends the reply for both Wi-Fi steps, whatever their code.
void QVWifiSettingController::replyWifiConnect(QVariantMap request, int code) {
    const int step = request.value(QStringLiteral("SyncProfile")).toInt();
    QVMonitorConfig* config = m_ui.monitorConfig();
    // After a failure that disconnected the scanner this is normally empty, and so is the name
    // below.
    QString serial = connectedSerial();
    QString name =
        serial.isEmpty() ? QString() : config->deviceValue(config::kDevDeviceName, serial).toString();
    QVariantMap network;
    if (code == kWifiStepAuthenticate) {
        // While a new authorisation is needed the open connection may not give a serial number
        // yet, so the kept description fills in what is missing. requestAndGetAuthInfoByWifi below
        // needs it.
        if (serial.isEmpty()) serial = m_dictWifiScannerInfo.value(QStringLiteral("SerialNo")).toString();
        if (name.isEmpty()) name = m_dictWifiScannerInfo.value(QStringLiteral("Name")).toString();
    } else {
        // The Wi-Fi mode comes from the kept description. The reply asking for authorisation
        // carries an empty NetWorkInfo instead.
        network.insert(QStringLiteral("WifiMode"),
                       orZero(m_dictWifiScannerInfo.value(QStringLiteral("DeviceWifiMode"))));
    }
    request.insert(QLatin1String(kKeyErrorCode), code);
    request.insert(QStringLiteral("NetWorkInfo"), network);
    request.insert(QStringLiteral("State"), step);
    request.insert(QStringLiteral("DeviceSerialNo"), serial);
    if (!serial.isEmpty() && config->hasOtherHostProfiles(serial))
        request.insert(QStringLiteral("ProfileColor"), orZero(config->commonValue(config::kComUserColor)));
    request.insert(QStringLiteral("DeviceName"), name);
    const int type = request.value(QStringLiteral("DeviceType")).toInt();
    if (step == 0 && code == 0 && type == kHarrier)
        request.insert(QStringLiteral("IsShowModeView"), isShowModeView(serial));
    if (step == 1 && code == 0 && (isPanelType(type) || type == kPlover))
        insertAddedScannerFacts(request, type, serial, false);
    m_ui.m_bIsDeviceWifiSetting = false;
    m_ui.replyXPCMessage(ROW_DEVICE_WIFI_CONNECT_RE, request);
    // The Wi-Fi tool's address handed over by the wizard is spent once its scanner is added.
    if (step == 1 && code == 0 && request.value(QStringLiteral("WifiToolMode")).toInt() == 1 &&
        !m_ui.deleteWizardPlistKey())
        QVLOG_WARN("the wizard's address of the added scanner could not be removed.");
    // Asked for after the reply, so the wizard already knows that it has to wait for an
    // authorisation.
    if (code == kWifiStepAuthenticate && !serial.isEmpty())
        m_ui.requestAndGetAuthInfoByWifi(serial, m_dictWifiScannerInfo, kAuthInfoAction);
}

// ---- the ping, the messenger profile and the certificate

namespace {

QVariantMap networkInfoOf(const QVariantMap& wifi) {
    // Missing values become an empty text or 0. The connection method becomes -1 instead, because
    // 0 is a real method that checkDevicePingStatus tests for.
    return {{QStringLiteral("SSID"), wifi.value(QStringLiteral("SSID")).toString()},
            {QStringLiteral("RSSI"), wifi.value(QStringLiteral("RSSI")).toInt()},
            {QStringLiteral("ConnectStatus"), wifi.value(QStringLiteral("ConnectStatus")).toInt()},
            {QStringLiteral("QuvindraConnectionMethod"),
             wifi.value(QStringLiteral("QuvindraConnectionMethod"), -1).toInt()}};
}

} // namespace

QVariantMap QVWifiSettingController::getDeviceNetworkInfo() {
    return networkInfoOf(m_ui.getCurrentDeviceWifiInfoForFALCON());
}

// Decides whether the connected USB scanner can be pinged. Serial number and type are written into
// the request as soon as they are known, so later refusals still tell the wizard which scanner
// they concern.
int QVWifiSettingController::checkPingDevice(QVariantMap* request) {
    const std::vector<device::QV_REG_DEVICE> usb = m_scan.usbDeviceList();
    if (usb.empty()) return kPingNoScanner;
    if (usb.size() > 1) return kPingSeveral;
    const int type = m_scan.m_ucHardWareType.load();
    // The Merlin is refused here, as it is neither a panel type by isPanelType nor the Plover.
    if (m_ui.getScannnerConnectStatusUSBorWIFI() != 1 || !(isPanelType(type) || type == kPlover))
        return kPingNoScanner;
    const QString serial = connectedSerial();
    if (serial.isEmpty()) {
        QVLOG_WARN("strSerialNo is nil");
        return kPingNoScanner;
    }
    request->insert(QStringLiteral("DeviceSerialNo"), serial);
    request->insert(QStringLiteral("DeviceType"), type);
    if (m_ui.checkAndSetDeviceScreen(type) != 0) return kPingPanelNotSet;
    const connection::OccupancyState held = m_scan.occupancyState();
    // The panel is tested first, so a scanner that is both in use at its panel and held by a
    // mobile device answers kPingPanelNotSet and not kPingHeld.
    if (connection::isPanelOccupy(held)) return kPingPanelNotSet;
    if (connection::isMobileOccupyForPLOVER(held) || connection::isProfileOccupy(held) ||
        connection::isMobileOccupyForFALCON(held))
        return kPingHeld;
    return kPingOk;
}

// Runs on the ping worker and ends at the first answer. False means no answer or a cancel, so the
// caller has to look at the token to tell them apart.
bool QVWifiSettingController::pingAnswers(const QString& address,
                                          const std::shared_ptr<std::atomic<bool>>& cancelled) {
    // The pinger's timer and socket need this thread's event dispatcher, which a loop provides.
    QEventLoop dispatcher;
    scan::PingProc ping(m_pingFactory);
    // One request a run, so that a cancel is seen between two of them.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < kPingRequests && !*cancelled; ++i) {
            // Asking for a single request at a time brings control back to the loop, where the
            // token is tested. Ten requests in one call would delay a cancel by about five
            // seconds.
            ping.runWithHostName(address, 1, kPingIntervalSeconds);
            if (ping.theIsGetResponse()) return true;
        }
    }
    return false;
}

// Answers the wizard's network test. Everything that can be decided at once is answered directly;
// only the echo requests go to a worker, which replies through the same `finish`.
void QVWifiSettingController::checkDevicePingStatus(const QVariantMap& request) {
    cancelSearchAndAddDeviceThead();
    QVariantMap reply = request;
    const int checked = checkPingDevice(&reply);
    // When the check fails this stays empty, so the network fields of the error reply hold their
    // defaults.
    const QVariantMap wifi = checked == kPingOk ? m_ui.getCurrentDeviceWifiInfoForFALCON() : QVariantMap();
    // The messenger-profile step is for a touch-panel scanner of the region that has the messenger,
    // set up by the wizard and joined to a named access point.
    const int type = reply.value(QStringLiteral("DeviceType")).toInt();
    connection::QVSettingCommands* commands = m_scan.settingCommands();
    // A successful check leaves the Falcon, Condor, Harrier and Plover, so with the last two
    // excluded this holds for the Falcon and Condor only.
    const bool needWeChat = checked == kPingOk && type != kPlover && type != kHarrier && commands &&
                            !commands->isWifiDisable() && commands->getDeviceAreaCode() == kAreaCodeFhk &&
                            request.value(QStringLiteral("IsDeviceSetupSkip")).toInt() == 1 &&
                            wifi.value(QStringLiteral("QuvindraConnectionMethod"), -1).toInt() == 0 &&
                            !wifi.value(QStringLiteral("SSID")).toString().isEmpty();
    reply.insert(QStringLiteral("IsNeedSetWeChat"), needWeChat);
    auto finish = [this, wifi](QVariantMap answer, int code) {
        answer.insert(QLatin1String(kKeyErrorCode), code);
        // The network details are added only to a failed answer, and they replace fields of the
        // same name in the request.
        if (code != kPingOk) answer.insert(networkInfoOf(wifi));
        m_ui.replyXPCMessage(ROW_DEVICE_PING_NETWORK_RE, answer);
    };
    // Without IsNeedPing 1 a code of 0 says that the scanner passed the checks, not that it
    // answered on the network.
    if (checked != kPingOk || request.value(QStringLiteral("IsNeedPing")).toInt() != 1)
        return finish(reply, checked);
    const QString address = wifi.value(QStringLiteral("IP")).toString().trimmed();
    if (address.isEmpty()) {
        QVLOG_WARN("strDeviceIP is nil");
        return finish(reply, kPingNoAnswer);
    }
    // The scanner's report is pinged only as a numeric address, never looked up as a name.
    if (QHostAddress(address).isNull()) {
        QVLOG_WARN("the scanner's network address is not an address: %s", qUtf8Printable(address));
        return finish(reply, kPingNoAnswer);
    }
    // The cancel at the start of this method has joined the previous ping, so the thread can be
    // assigned below.
    m_pingCancelled = std::make_shared<std::atomic<bool>>(false);
    auto cancelled = m_pingCancelled;
    std::weak_ptr<int> alive = m_alive;
    m_threadPingDevice = std::thread([this, alive, cancelled, address, reply, finish] {
        const bool answered = pingAnswers(address, cancelled);
        if (*cancelled) return;
        // The worker's test and this one are both needed: a cancel can still arrive while the
        // answer waits in the queue.
        mainQueueAsync([alive, cancelled, reply, finish, answered] {
            if (alive.lock() && !*cancelled) finish(reply, answered ? kPingOk : kPingNoAnswer);
        });
    });
}

// Writes the messenger-profile setting to a connected panel scanner. It returns the scanner's own
// result, or kCommandFailed if no suitable scanner is connected or it could not be reserved.
uint32_t QVWifiSettingController::checkAndSetWeChatValid(bool valid) {
    const int type = m_scan.m_ucHardWareType.load();
    connection::QVSettingCommands* commands = m_scan.settingCommands();
    if (!isPanelType(type) || !commands || connectedSerial().isEmpty()) {
        QVLOG_WARN("falcon is not connected.");
        return kCommandFailed;
    }
    QVMonitorConfig* config = m_ui.monitorConfig();
    if (config->reserveOrReleaseScanner(true) != 0) {
        QVLOG_WARN("reserve scanner failed.");
        return kCommandFailed;
    }
    const uint32_t rc = commands->DoSetWeChatProfile(valid ? 1 : 0);
    if (rc != 0) QVLOG_WARN("Set WeChat Profile failed, errorCode = %d.", int(rc));
    // Released after a failed command too, or the scanner would stay reserved by this computer.
    config->reserveOrReleaseScanner(false);
    return rc;
}

// The file checks answer with negative numbers. kCommandFailed is unsigned and widens to the
// positive 4026531841, so the two kinds of failure cannot be mixed up in the wider return type.
qint64 QVWifiSettingController::registerCertFile(const QString& path, int kind, const QString& password) {
    if (path.isEmpty()) return kCertNoPath;
    const QFileInfo file(path);
    if (!file.isFile()) return kCertMissing;
    // The name's ending as written: the upper- and lower-case forms only.
    static const QStringList keyPairs{QStringLiteral("p12"), QStringLiteral("P12"), QStringLiteral("pfx"),
                                      QStringLiteral("PFX")};
    static const QStringList certificates{QStringLiteral("cer"), QStringLiteral("CER"), QStringLiteral("crt"),
                                          QStringLiteral("CRT"), QStringLiteral("der"), QStringLiteral("DER"),
                                          QStringLiteral("pem"), QStringLiteral("PEM")};
    // Kind 1 takes key pairs and kind 2 plain certificates. Another kind leaves the pointer null,
    // which the next test catches before using it.
    const QStringList* suffixes = kind == 1 ? &keyPairs : kind == 2 ? &certificates : nullptr;
    if (!suffixes || std::none_of(suffixes->begin(), suffixes->end(),
                                  [&](const QString& s) { return path.endsWith(s, Qt::CaseSensitive); }))
        return kCertWrongKind;
    if (file.size() < 1 || file.size() > kCertMaxBytes) return kCertWrongSize;
    connection::QVSettingCommands* commands = m_scan.settingCommands();
    if (!commands) return kCommandFailed;
    return commands->DoSetupCertificatation(uint32_t(kind), path, QStringLiteral("CertificateFile"),
                                            password);
}

// ---- the firmware checks of the first step

bool QVWifiSettingController::isTestPath() {
    // Only the existence of the file counts; its content is not read. An empty support directory
    // gives false, since the path would otherwise start at the root. On a test path a mandatory
    // update is no longer reported as forced.
    const std::string support = qv::paths::applicationSupportDir();
    return !support.empty() &&
           QFileInfo::exists(QString::fromStdString(support) +
                             QStringLiteral("/Quelt/Quvindra/Quvindra Zove/skipFirmupdate.plist"));
}

bool QVWifiSettingController::prepareFirmUpdateFile(const std::optional<QVariantMap>& record,
                                                    const QVariantMap& scanner) {
    // The lock covers the writing of the updater's file. The callers in this class do not hold it
    // when they come here; the forced update below takes it itself because it uses another call.
    std::lock_guard lock(m_scan.firmUpdateLock());
    return m_scan.updateFirmUpdateFile(record, scanner);
}

// The firmware check shared by both links for models without one of their own. `codes` holds the
// link's answers, and an empty `scanner` means USB, which leaves out the Wi-Fi mode tests.
int QVWifiSettingController::otherTypeFirmwareStep(int type, bool skipFirmUpdate, const QVariantMap& scanner,
                                                   const FirmCodes& codes) {
    const bool wifi = !scanner.isEmpty();
    const QString version = m_ui.scannerRecords().getFirmVersionByDeviceType(type).value_or(QString());
    const int check = m_scan.checkProfilesVersion();
    const bool cloudAllowed = QVCIFWUpateType() == 1;
    // The service's record for the scanner: the step's code for it.
    const auto fromCloud = [&](int prepared, int unreachable) {
        // Two requests are made, first for the server and then for the record, and either can find
        // the service unreachable. That has its own answer, passed in by the caller; another
        // error, or a missing record, is codes.failed.
        QVQcloudGetFirmInfo cloud(m_ui.monitorConfig());
        const std::optional<QVariantMap> domain = cloud.setServerDomain();
        if (!domain) return unreachable;
        if (const int code = domain->value(QStringLiteral("cloud_error_code")).toInt(); code != 0) {
            QVLOG_ERROR("set domain error, errorCode = 0x%08X.", unsigned(code));
            return code == kFirmCloudUnreachable ? unreachable : codes.failed;
        }
        const std::optional<QVariantMap> record = cloud.getFirmInfoFromCloud(version, type, false);
        const int code = record ? record->value(QStringLiteral("cloud_error_code")).toInt() : -1;
        if (code == kFirmCloudUnreachable) return unreachable;
        if (code != 0) {
            QVLOG_ERROR("GetFirminfo error, errorCode = 0x%08X.", unsigned(code));
            return codes.failed;
        }
        return prepareFirmUpdateFile(record, scanner) ? prepared : codes.failed;
    };
    // As text, "0098" is covered while "0100" and "0A00" are not. An unknown version is left to
    // the profile check alone. The wizard's wish to skip the update has no effect on this branch.
    if ((!version.isEmpty() && version <= QLatin1String("0099")) || check > 0) {
        // This value is served from the forced-update entry, without the service, so it is handled
        // before the tests for the update type and the Wi-Fi mode.
        if (check == 999) {
            const QVariantMap entry = QVCIForceFirmUpdateInfo(type);
            if (entry.isEmpty()) return codes.failed;
            std::lock_guard lock(m_scan.firmUpdateLock());
            return m_scan.updateFirmUpdateFileForForceFirmUpdate(entry, scanner) ? codes.prepared
                                                                                 : codes.failed;
        }
        if (!cloudAllowed) return codes.noUpdateType;
        if (wifi && m_scan.getWifiScannerWifiMode() == 1) return codes.directMode;
        return fromCloud(codes.prepared, codes.noCloud);
    }
    const int language =
        getCurrentOSLanguageID(QLocale().uiLanguages(), g_bIsEnglishLanguageVersion, 0, false);
    // This extra check concerns the Condor on an Arabic system up to version "0H00": "0F50" is
    // included and "0J00" is not. It is the only place in this method where skipFirmUpdate counts.
    if (type == kCondor && !skipFirmUpdate && !version.isEmpty() && version <= QLatin1String("0H00") &&
        language == kOsLanguageArabic && cloudAllowed) {
        if (wifi && m_scan.getWifiScannerWifiMode() == 1) return codes.condorNoCloud;
        return fromCloud(codes.condorPrepared, codes.condorNoCloud);
    }
    // Both conditions are needed: a version "0500" with a negative check sorts before "0A00" and
    // passes.
    if (!version.isEmpty() && version >= QLatin1String("0A00") && check < 0) return codes.mismatch;
    return 0;
}

// Firmware check of the first Wi-Fi step. kWifiStepOk lets the set-up go on; the other codes end
// the connection in connectFoundScanner, also when an update file was prepared.
int QVWifiSettingController::wifiFirmwareStep(int type, bool skipFirmUpdate, const QVariantMap& scanner) {
    const QString version = m_ui.scannerRecords().getFirmVersionByDeviceType(type).value_or(QString());
    if (type == kHarrier) {
        if (skipFirmUpdate) return kWifiStepOk;
        // Removes an earlier file first, so that a file found after this step belongs to this
        // scanner.
        m_scan.deleteFirmUpdateFile();
        int error = 0, need = 0;
        const std::optional<QVariantMap> record = m_scan.getForceFirmUpdateInfoForTAMARACK(&error, &need);
        if (!record) return error == kFirmCloudUnreachable ? kWifiStepHarrierNoCloud : kWifiStepFailed;
        // A record that came with an error does not hold up the set-up, just as when no update is
        // needed.
        if (need == 0 || error != 0) return kWifiStepOk;
        // Tested before the file is written, so a scanner in use at its panel does not leave a
        // prepared update behind.
        if (connection::isPanelOccupy(m_scan.occupancyState())) return kWifiStepHeld;
        if (!prepareFirmUpdateFile(record, scanner)) return kWifiStepFailed;
        // Need 2 is answered as forced, unless this is a test path; need 1 is offered as
        // kWifiStepHarrierPrepared.
        return need == kMandatory && !isTestPath() ? kWifiStepForcedPrepared : kWifiStepHarrierPrepared;
    }
    if (type == kPlover) {
        if (scanner.value(QStringLiteral("DeviceREDMode")).toInt() & kREDModeBit) {
            m_scan.deleteFirmUpdateFile();
            int error = 0, need = 0;
            const std::optional<QVariantMap> record = m_scan.getForceFirmUpdateInfoForRED(&error, &need);
            if (!record) return kWifiStepFailed;
            // The error is looked at only when an update is due, so a scanner that is up to date
            // passes even if the query reported one. skipFirmUpdate is not considered in this
            // branch.
            if (!updateNeeded(record, version) && need != kMandatory) return kWifiStepOk;
            if (error == 0) {
                if (!prepareFirmUpdateFile(record, scanner)) return kWifiStepFailed;
                // On a test path the file is prepared all the same, but the set-up goes on.
                return isTestPath() ? kWifiStepOk : kWifiStepForcedPrepared;
            }
            if (error == kFirmCloudUnreachable) return kWifiStepNoCloud;
            QVLOG_ERROR("set domain error, errorCode = 0x%08X.", unsigned(error));
            return kWifiStepFailed;
        }
        // "0E12" goes on to the update while "0F00" and later pass. An unknown version passes too,
        // as there is nothing to compare.
        if (version.isEmpty() || version >= QLatin1String("0F00") || skipFirmUpdate) return kWifiStepOk;
        m_scan.deleteFirmUpdateFile();
        int error = 0;
        // With update type 1 the record comes from the service's query, otherwise from the local
        // one, so this update works without the service as well.
        const std::optional<QVariantMap> record = QVCIFWUpateType() == 1
                                                      ? m_scan.getForceFirmUpdateInfoForPLOVER(&error)
                                                      : m_scan.getForceFirmUpdateInfoForPLOVERLocal();
        if (!record || !prepareFirmUpdateFile(record, scanner)) return kWifiStepFailed;
        return kWifiStepPloverPrepared;
    }
    m_scan.deleteFirmUpdateFile();
    // The codes are given by position and have to follow the field order of FirmCodes. The last
    // one lets the set-up go on when the update type does not allow the service; the USB list
    // stops with kUsbStepFirmNotPossible in that case.
    return otherTypeFirmwareStep(type, skipFirmUpdate, scanner,
                                 {kWifiStepForcedPrepared, kWifiStepNoCloud, kWifiStepDirectMode,
                                  kWifiStepCondorPrepared, kWifiStepCondorNoCheck, kWifiStepFirmMismatch,
                                  kWifiStepFailed, kWifiStepOk});
}

// Firmware check of the first USB step, by model. Old update files are already gone, since
// connectDeviceByUSB deletes them before coming here. A scanner in boot mode is mostly given an
// update without comparing versions.
int QVWifiSettingController::usbFirmwareStep(int type, const QVariantMap& request) {
    const bool skipFirmUpdate = request.value(QStringLiteral("IsSkipFirmUpdate")).toBool();
    connection::QVSettingCommands* commands = m_scan.settingCommands();
    const bool boot = commands && commands->isBootMode();
    const bool cloudAllowed = QVCIFWUpateType() == 1;
    const bool red = m_ui.bIsREDDevice();
    const QString version = m_ui.scannerRecords().getFirmVersionByDeviceType(type).value_or(QString());
    // An empty description tells the shared firmware methods that the scanner is on USB.
    const QVariantMap noWifi;
    // The RED models' check: 6 prepared, 5 when the service cannot be reached, 18 otherwise.
    const auto redCheck = [&] {
        int error = 0, need = 0;
        const std::optional<QVariantMap> record = m_scan.getForceFirmUpdateInfoForRED(&error, &need);
        if (error == kFirmCloudUnreachable) return int(kUsbStepFirmNotPossible);
        if (!record || error != 0) return int(kUsbStepFailed);
        // An update that is neither newer nor mandatory returns 0 and lets the set-up go on.
        if (!updateNeeded(record, version) && need != kMandatory) return int(kUsbStepOk);
        return prepareFirmUpdateFile(record, noWifi) ? int(kUsbStepFirmPrepared) : int(kUsbStepFailed);
    };
    // The panel shows the update: its screen is set and it must not be in use.
    const auto panelReady = [&] {
        int state = 0;
        // State 1 tells a panel on the wrong screen from one that is held, so the wizard can give
        // different advice for the two.
        if (m_ui.checkAndSetDeviceScreen(type, &state) != 0)
            return state == 1 ? int(kUsbStepPanelScreen) : int(kUsbStepHeld);
        if (connection::isPanelOccupy(m_scan.occupancyState()) && !m_ui.m_bIsDeviceSetupSkip)
            return int(kUsbStepHeld);
        return int(kUsbStepOk);
    };
    switch (type) {
    case kFalcon:
    case kCondor:
        return otherTypeFirmwareStep(type, skipFirmUpdate, noWifi,
                                     {kUsbStepFirmPrepared, kUsbStepFirmNotPossible, kUsbStepFirmNotPossible,
                                      kUsbStepCondorFirm, kUsbStepCondorNoCloud, kUsbStepFirmMismatch,
                                      kUsbStepFailed, kUsbStepFirmNotPossible});
    case kPlover: {
        // In boot mode neither the version nor the wish to skip is considered: a record that can
        // be prepared is used, and without one the step fails.
        if (boot) {
            if (!cloudAllowed) return kUsbStepFirmNotPossible;
            int error = 0, need = 0;
            const std::optional<QVariantMap> record = red ? m_scan.getForceFirmUpdateInfoForRED(&error, &need)
                                                          : m_scan.getForceFirmUpdateInfoForPLOVER(&error);
            return record && prepareFirmUpdateFile(record, noWifi) ? kUsbStepFirmPrepared : kUsbStepFailed;
        }
        if (red) return redCheck();
        if (version.isEmpty() || version >= QLatin1String("0F00") || skipFirmUpdate) return kUsbStepOk;
        int error = 0;
        const std::optional<QVariantMap> record = cloudAllowed
                                                      ? m_scan.getForceFirmUpdateInfoForPLOVER(&error)
                                                      : m_scan.getForceFirmUpdateInfoForPLOVERLocal();
        return record && prepareFirmUpdateFile(record, noWifi) ? kUsbStepPloverFirm : kUsbStepFailed;
    }
    case kHarrier: {
        // The wish to skip counts only for a scanner that started normally; in boot mode the
        // update is looked up regardless.
        if (!boot && skipFirmUpdate) return kUsbStepOk;
        int error = 0, need = 0;
        const std::optional<QVariantMap> record = m_scan.getForceFirmUpdateInfoForTAMARACK(&error, &need);
        if (boot) {
            if (!record) return error == kFirmCloudUnreachable ? kUsbStepHarrierNoCloud : kUsbStepFailed;
            if (need == 0) return kUsbStepOk;
            return prepareFirmUpdateFile(record, noWifi) ? kUsbStepFirmPrepared : kUsbStepFailed;
        }
        // Outside boot mode a failed query does not stop the set-up; control goes on to the mode
        // view test below.
        if (record && need > 0 && error == 0) {
            // The panel is checked before the file is written, so a panel that is not ready leaves
            // no prepared update.
            if (const int panel = panelReady(); panel != kUsbStepOk) return panel;
            if (!prepareFirmUpdateFile(record, noWifi)) return kUsbStepFailed;
            return need == kMandatory && !isTestPath() ? kUsbStepFirmPrepared : kUsbStepFirmUpdate;
        }
        // The mode view needs the scanner's panel as well, so a scanner about to show it must pass
        // the same panel test even without an update.
        if (isShowModeView(connectedSerial())) return panelReady();
        return kUsbStepOk;
    }
    case kRobin:
        return red ? redCheck() : kUsbStepOk;
    case kMerlin: {
        bool found = false;
        const std::optional<QVariantMap> record = m_scan.getCloudFirmUpdateInfo(&found);
        if (boot) {
            if (!cloudAllowed) return kUsbStepFirmNotPossible;
            return found && prepareFirmUpdateFile(record, noWifi) ? kUsbStepFirmPrepared : kUsbStepFailed;
        }
        // A Merlin that started normally goes on when no update was found, while in boot mode the
        // same result is a failure.
        if (!found) return kUsbStepOk;
        return prepareFirmUpdateFile(record, noWifi) ? kUsbStepFirmUpdate : kUsbStepFailed;
    }
    default:
        // Models without a case here are set up without a firmware check.
        return kUsbStepOk;
    }
}

} // namespace qv::resident
