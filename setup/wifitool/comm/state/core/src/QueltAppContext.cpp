/*
 * Keeps the tool's process-wide state in file-level variables behind static getters and setters.
 * Numbers and flags are atomics, so one value can be read or set from a worker thread without a
 * lock. The strings, the settings map, the page object and the two hooks share one mutex and are
 * copied in or out while it is held. The two functions that use a hook copy it under the lock and
 * call it after the lock is released. Each setting stands alone: two getters called in a row may
 * see values from before and after another thread's change.
 */
#include "wifitool/QueltAppContext.h"

#include "wifitool/QueltCustomBase.h"

#include <QRegularExpression>

#include <atomic>
#include <mutex>

namespace {

std::atomic<int64_t> g_logLevel{0};
std::atomic<bool> g_protoType{false};
std::atomic<bool> g_apSecurityLow{false};
std::atomic<bool> g_robinBcpFirm{false};
std::atomic<int64_t> g_certKind{0};
std::atomic<int64_t> g_theConnectStatus{0};
std::atomic<int64_t> g_theConnectCount{0};
std::atomic<int64_t> g_theUsbTimeout_s{0};
std::atomic<int64_t> g_theNetTimeout_s{0};
std::atomic<int64_t> g_the8021XAuthTimeout_s{0};
std::atomic<int64_t> g_theNetCertificatelistTimeout_s{0};
std::atomic<int64_t> g_theNetDisConnectTimeout_s{0};
std::atomic<int64_t> g_theNetSerachTimeout_s{0};
std::atomic<int64_t> g_theIPWait_s{0};
std::atomic<int64_t> g_theWpsTimeout_s{0};
std::atomic<int64_t> g_theTempResultCode{0};
std::atomic<bool> g_theIsNetConnect{false};
std::atomic<bool> g_theIsNeedGetDeviceInfo{false};
std::atomic<bool> g_theIsConfigFixMode{false};
std::atomic<bool> g_theIsWizMode{false};
// Order: first count, first interval, second count, second interval. The four getters read by
// fixed position, so setIcmpRounds has to store in the same order.
std::atomic<int64_t> g_icmp[4] = {0, 0, 0, 0};
std::atomic<bool> g_icmpResponse{false};
// Guards the variables here that are not atomic, since copying a QString, map, shared pointer or
// std::function while another thread assigns it is a data race. The mutex is not recursive: code
// that holds it must not call a member that locks it again.
std::mutex g_hooksMutex;
QString g_icmpAddress;
QVariantMap g_plist;
// One shared reference to the page's object. It keeps the object alive until the slot is replaced
// or reset, even if the page has let go of it.
std::shared_ptr<QueltCustomBase> g_tempCustom;
std::atomic<bool> g_from8021XInput{false};
std::atomic<bool> g_netFirstCom{false};
std::atomic<int64_t> g_protoWifiPcMode{0};
QString g_certFilePath, g_certPassword, g_pcHostId, g_pcHostIdAdd, g_ploverSsid;
std::function<bool(int)> g_funcVersionTest;
std::function<QString()> g_deviceNameSource;

} // namespace

int64_t QueltAppContext::theLogLevel() {
    return g_logLevel.load();
}

void QueltAppContext::setTheLogLevel(int64_t level) {
    g_logLevel.store(level);
}

bool QueltAppContext::theIsProtoType() {
    return g_protoType.load();
}

void QueltAppContext::setTheIsProtoType(bool on) {
    g_protoType.store(on);
}

bool QueltAppContext::theIsAPSecurityLow() {
    return g_apSecurityLow.load();
}

void QueltAppContext::setTheIsAPSecurityLow(bool on) {
    g_apSecurityLow.store(on);
}

bool QueltAppContext::theIsROBINBCPFirm() {
    return g_robinBcpFirm.load();
}

void QueltAppContext::setIsROBINBCPFirm(bool on) {
    g_robinBcpFirm.store(on);
}

// Passes the index on unchanged to the installed test, so what an index outside 0-7 gives is up to
// that test.
bool QueltAppContext::isSupportFuncVersion(int index) {
    std::function<bool(int)> test;
    {
        // The inner block ends the lock before the hook is called. A hook that reads, say,
        // thePList() would otherwise lock the same mutex twice on one thread and hang.
        std::lock_guard<std::mutex> lock(g_hooksMutex);
        test = g_funcVersionTest;
    }
    // An empty std::function throws when called, so a missing test is answered here with false,
    // meaning not supported.
    return test ? test(index) : false;
}

void QueltAppContext::setFuncVersionTest(std::function<bool(int)> test) {
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    // An empty function takes the test away again. The replaced one is destroyed while the lock is
    // held, so destructors of what it captured must not call locking members of this class.
    g_funcVersionTest = std::move(test);
}

int64_t QueltAppContext::theCertKind() {
    return g_certKind.load();
}

void QueltAppContext::setTheCertKind(int64_t kind) {
    g_certKind.store(kind);
}

// Asks the source afresh on each call and stores no name here, with the same copy-then-call order
// as isSupportFuncVersion. Without a source the name is null, and the four model questions answer
// false to that.
QString QueltAppContext::get_UsbDeviceName4Wiz() {
    std::function<QString()> source;
    {
        std::lock_guard<std::mutex> lock(g_hooksMutex);
        source = g_deviceNameSource;
    }
    return source ? source() : QString();
}

void QueltAppContext::setUsbDeviceNameSource(std::function<QString()> source) {
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    g_deviceNameSource = std::move(source);
}

// The model questions compare the whole name, case included: a name with a suffix or another
// spelling matches none of them.
bool QueltAppContext::isSupportForHawthorn(const QString& name) {
    return name == QLatin1String("Quvindra Plover");
}

bool QueltAppContext::isSupportBrackenSerials(const QString& name) {
    // The third name is also the one isSupportForTamarack accepts, so that scanner answers true to
    // both questions. Code that branches on both must test the narrower one first.
    return name == QLatin1String("Quvindra Falcon") || name == QLatin1String("Quvindra Condor") ||
           name == QLatin1String("Quvindra Harrier");
}

bool QueltAppContext::isSupportForTamarack(const QString& name) {
    return !name.isNull() && name == QLatin1String("Quvindra Harrier");
}

bool QueltAppContext::isSupportForRaven(const QString& name) {
    return name == QLatin1String("Quvindra Raven");
}

int64_t QueltAppContext::theConnectStatus() {
    return g_theConnectStatus.load();
}

// Stored without a range check; callers have to keep to 0, 1 and 2.
void QueltAppContext::setTheConnectStatus(int64_t value) {
    g_theConnectStatus.store(value);
}

int64_t QueltAppContext::theConnectCount() {
    return g_theConnectCount.load();
}

void QueltAppContext::setTheConnectCount(int64_t value) {
    g_theConnectCount.store(value);
}

int64_t QueltAppContext::theUsbTimeout_s() {
    return g_theUsbTimeout_s.load();
}

void QueltAppContext::setTheUsbTimeout_s(int64_t value) {
    g_theUsbTimeout_s.store(value);
}

int64_t QueltAppContext::theNetTimeout_s() {
    return g_theNetTimeout_s.load();
}

void QueltAppContext::setTheNetTimeout_s(int64_t value) {
    g_theNetTimeout_s.store(value);
}

int64_t QueltAppContext::the8021XAuthTimeout_s() {
    return g_the8021XAuthTimeout_s.load();
}

void QueltAppContext::setThe8021XAuthTimeout_s(int64_t value) {
    g_the8021XAuthTimeout_s.store(value);
}

int64_t QueltAppContext::theNetCertificatelistTimeout_s() {
    return g_theNetCertificatelistTimeout_s.load();
}

void QueltAppContext::setTheNetCertificatelistTimeout_s(int64_t value) {
    g_theNetCertificatelistTimeout_s.store(value);
}

int64_t QueltAppContext::theNetDisConnectTimeout_s() {
    return g_theNetDisConnectTimeout_s.load();
}

void QueltAppContext::setTheNetDisConnectTimeout_s(int64_t value) {
    g_theNetDisConnectTimeout_s.store(value);
}

int64_t QueltAppContext::theNetSerachTimeout_s() {
    return g_theNetSerachTimeout_s.load();
}

void QueltAppContext::setTheNetSerachTimeout_s(int64_t value) {
    g_theNetSerachTimeout_s.store(value);
}

int64_t QueltAppContext::theIPWait_s() {
    return g_theIPWait_s.load();
}

void QueltAppContext::setTheIPWait_s(int64_t value) {
    g_theIPWait_s.store(value);
}

int64_t QueltAppContext::theWpsTimeout_s() {
    return g_theWpsTimeout_s.load();
}

void QueltAppContext::setTheWpsTimeout_s(int64_t value) {
    g_theWpsTimeout_s.store(value);
}

// Returns a copy. Qt shares the data until one side changes it, so this is cheap, and a caller's
// map stays as it was when setThePList runs later.
QVariantMap QueltAppContext::thePList() {
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    return g_plist;
}

void QueltAppContext::setThePList(const QVariantMap& plist) {
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    // Replaces the whole map and merges nothing: a key missing from the new one is gone.
    g_plist = plist;
}

int64_t QueltAppContext::theTempResultCode() {
    return g_theTempResultCode.load();
}

void QueltAppContext::setTheTempResultCode(int64_t value) {
    g_theTempResultCode.store(value);
}

bool QueltAppContext::theIsNetConnect() {
    return g_theIsNetConnect.load();
}

void QueltAppContext::setTheIsNetConnect(bool on) {
    g_theIsNetConnect.store(on);
}

bool QueltAppContext::theIsNeedGetDeviceInfo() {
    return g_theIsNeedGetDeviceInfo.load();
}

void QueltAppContext::setTheIsNeedGetDeviceInfo(bool on) {
    g_theIsNeedGetDeviceInfo.store(on);
}

bool QueltAppContext::theIsConfigFixMode() {
    return g_theIsConfigFixMode.load();
}

void QueltAppContext::setTheIsConfigFixMode(bool on) {
    g_theIsConfigFixMode.store(on);
}

bool QueltAppContext::theIsWizMode() {
    return g_theIsWizMode.load();
}

void QueltAppContext::setTheIsWizMode(bool on) {
    g_theIsWizMode.store(on);
}

QString QueltAppContext::theIPaddress4ICMP() {
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    return g_icmpAddress;
}

void QueltAppContext::setTheIPaddress4ICMP(const QString& address) {
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    g_icmpAddress = address;
}

int64_t QueltAppContext::theIcmp1Count() {
    return g_icmp[0].load();
}

int64_t QueltAppContext::theIcmp1Interval() {
    return g_icmp[1].load();
}

int64_t QueltAppContext::theIcmp2Count() {
    return g_icmp[2].load();
}

int64_t QueltAppContext::theIcmp2Interval() {
    return g_icmp[3].load();
}

// With (3, 10, 5, 20) the second round has 5 requests at an interval of 20, which is two seconds
// in tenths. The four stores are separate, so the rounds should be set before the thread that
// pings starts reading them.
void QueltAppContext::setIcmpRounds(int64_t count1, int64_t interval1, int64_t count2, int64_t interval2) {
    g_icmp[0] = count1;
    g_icmp[1] = interval1;
    g_icmp[2] = count2;
    g_icmp[3] = interval2;
}

bool QueltAppContext::theIsGetICMPresponse() {
    return g_icmpResponse.load();
}

void QueltAppContext::setTheIsGetICMPresponse(bool on) {
    g_icmpResponse = on;
}

// The caller gets its own reference, so the object outlives a later replacement of the slot for as
// long as the caller holds it. The result is null until a page sets one.
std::shared_ptr<QueltCustomBase> QueltAppContext::theTempCustomBase() {
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    return g_tempCustom;
}

void QueltAppContext::setTheTempCustomBase(std::shared_ptr<QueltCustomBase> custom) {
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    // If the slot held the last reference to the previous object, that object's destructor runs
    // here with the mutex held, so it must not call a locking member of this class.
    g_tempCustom = std::move(custom);
}

bool QueltAppContext::theIsFrom8021XInput() {
    return g_from8021XInput.load();
}

void QueltAppContext::setTheIsFrom8021XInput(bool on) {
    g_from8021XInput.store(on);
}

bool QueltAppContext::theIsNetFirstCom() {
    return g_netFirstCom.load();
}

void QueltAppContext::setTheIsNetFirstCom(bool on) {
    g_netFirstCom.store(on);
}

QString QueltAppContext::theCertFilePath() {
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    return g_certFilePath;
}

void QueltAppContext::setTheCertFilePath(const QString& path) {
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    g_certFilePath = path;
}

QString QueltAppContext::theCertPassword() {
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    return g_certPassword;
}

void QueltAppContext::setTheCertPassword(const QString& password) {
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    g_certPassword = password;
}

QString QueltAppContext::thePCHostID() {
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    return g_pcHostId;
}

QString QueltAppContext::thePCHostID_Add() {
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    return g_pcHostIdAdd;
}

// Checks the two parts independently. A 16-digit host id with a 15-digit additional part stores
// the first and leaves the second null. A part that fails also wipes the value stored before it.
void QueltAppContext::setThePCHostID(const QString& hostId, const QString& additional) {
    // Each part is kept only as 16 hexadecimal digits.
    static const QRegularExpression form(QStringLiteral("^[0-9A-Fa-f]{16}$"));
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    // The digits are stored as given, upper or lower case, so a comparison with another identifier
    // has to allow for both.
    g_pcHostId = form.match(hostId).hasMatch() ? hostId : QString();
    g_pcHostIdAdd = form.match(additional).hasMatch() ? additional : QString();
}

QString QueltAppContext::gStrPloverSSID() {
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    return g_ploverSsid;
}

void QueltAppContext::setGStrPloverSSID(const QString& ssid) {
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    g_ploverSsid = ssid;
}

int64_t QueltAppContext::theProto_WifiPcMode() {
    return g_protoWifiPcMode.load();
}

void QueltAppContext::setTheProto_WifiPcMode(int64_t value) {
    g_protoWifiPcMode.store(value);
}

// Has to cover each variable declared above: one left out would carry its value from one test into
// the next. It is not one atomic step, so no worker should be using the context meanwhile.
void QueltAppContext::reset() {
    g_logLevel.store(0);
    g_protoType.store(false);
    g_apSecurityLow.store(false);
    g_robinBcpFirm.store(false);
    g_certKind.store(0);
    g_theConnectStatus.store(0);
    g_theConnectCount.store(0);
    g_theUsbTimeout_s.store(0);
    g_theNetTimeout_s.store(0);
    g_the8021XAuthTimeout_s.store(0);
    g_theNetCertificatelistTimeout_s.store(0);
    g_theNetDisConnectTimeout_s.store(0);
    g_theNetSerachTimeout_s.store(0);
    g_theIPWait_s.store(0);
    g_theWpsTimeout_s.store(0);
    g_theTempResultCode.store(0);
    g_theIsNetConnect.store(false);
    g_theIsNeedGetDeviceInfo.store(false);
    g_theIsConfigFixMode.store(false);
    g_theIsWizMode.store(false);
    for (auto& v : g_icmp)
        v = 0;
    g_icmpResponse = false;
    g_from8021XInput = false;
    g_netFirstCom = false;
    g_protoWifiPcMode = 0;
    // Taken only now because the stores above are atomic; what follows is not and needs the mutex.
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    g_icmpAddress.clear();
    g_plist.clear();
    // Gives up the slot's reference only; an operation that still holds the object keeps it.
    g_tempCustom.reset();
    g_certFilePath.clear();
    g_certPassword.clear();
    // Null stands for "none" here, the same state setThePCHostID leaves after a part that does not
    // match.
    g_pcHostId = QString();
    g_pcHostIdAdd = QString();
    g_ploverSsid = QString();
    // Emptying the hooks brings back the fallbacks, false and a null name, and releases whatever
    // the hooks had captured.
    g_funcVersionTest = nullptr;
    g_deviceNameSource = nullptr;
}
