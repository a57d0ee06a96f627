#include "wifitool/QueltGlobal.h"

#include "wifitool/QueltAppContext.h"

namespace {

// The tests compare these as text, which gives the right order only because both parts have two
// digits with leading zeros. Keep that form, and keep the index limit of 7 in the tests in step
// with the table.
const char* const kVersions[] = {"01.01", "01.02", "01.03", "02.01", "02.02", "03.01", "03.02", "03.03"};

// The scanner's version as the tests compare it; null when none was read.
QString readVersion() {
    // The local pointer keeps this record alive even if another thread swaps in a new one
    // meanwhile. An empty version is turned into a null text, so the callers have one case to test
    // for.
    const auto v = QueltGlobal::shared().theUSBFunctionalVL.get();
    return v && !v->theFunctionalVL.isEmpty() ? v->theFunctionalVL : QString();
}

bool ravenOrBracken(const QString& name) {
    return QueltAppContext::isSupportForRaven(name) || QueltAppContext::isSupportBrackenSerials(name);
}

} // namespace

QueltGlobal& QueltGlobal::shared() {
    // Initialised once even when several threads come first together. The object is not deleted,
    // so threads still running at process exit can go on using it.
    static QueltGlobal* global = new QueltGlobal();
    return *global;
}

QString QueltGlobal::theLastUsbErrorString() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastUsbErrorString;
}

void QueltGlobal::setTheLastUsbErrorString(const QString& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lastUsbErrorString = text;
}

void QueltGlobal::setStopInitPossessionStatus(bool on) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopInitPossession = on;
}

bool QueltGlobal::stopInitPossessionStatus() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stopInitPossession;
}

// Fields are reset one after another, not as one step, so no other thread should be using the
// state. A new field has to be added here by hand. The mutex must not be held around this code,
// because the setters it calls lock it themselves.
void QueltGlobal::resetForTests() {
    theUSBDriver = nullptr;
    theNetDriver = nullptr;
    theLastUsbError = 0;
    setTheLastUsbErrorString(QString());
    for (std::atomic<bool>* f :
         {&hasConnected, &isPossession, &theComStartSubmit, &theComStartCancelFlag, &theComStartStop,
          &theWpsCancelFlag, &theQVManagerStop, &theConnectCancelFlag, &theConnectFreqHiddenFlag,
          &isREDDevice, &isRedFullFirmVersion, &needLaunchQVManagerWhenTerminate})
        *f = false;
    theDiagResultCode = 0;
    encryptMode = 0;
    theUSBHostIDInfoList.clear();
    theOrgDeviceName.clear();
    theUSBAPInfoList.clear();
    theUSBFirmVersion.clear();
    theUSBFunctionalVL.clear();
    theUSBScannerInfo.clear();
    theUSBMobileInfo.clear();
    theUSBCertInfo.clear();
    theUSBCACertList.clear();
    theUSBCLCertList.clear();
    theUSBApSystemInfo.clear();
    theUSBApSettingInfo.clear();
    theUSBStartupWifiMode.clear();
    theUSBWifiMode.clear();
    theUSBProfileList.clear();
    theProfileInfoList.clear();
    theUSBDnsInfo.clear();
    theUSBProxyInfo.clear();
    thePCProxyInfo.clear();
    theWLANApList.clear();
    theUSBRoamingInfo.clear();
    theUSBConFrequencyInfo.clear();
    theUSBAuthInfo.clear();
    theNetRedConnectScannerInfo.clear();
    theScannerNameForSearch.clear();
    theScannerSerialNoForSearch.clear();
    // The two setting objects stay in place and have their texts set to null, so pointers to them
    // remain valid.
    for (QueltWLANSettingInfo* w : {&theWlanSetting, &thePCWifiSetting}) {
        w->setTheSetting_Ssid(QString());
        w->setTheSetting_Sec(QString());
        w->setTheSetting_Enc(QString());
    }
    setStopInitPossessionStatus(false);
}

bool QueltFuncVersion::isSupportFuncVersion(int index, const QString& name) {
    if (index < 0 || index > 7) return false;
    QString v = readVersion();
    // Without a record the lowest version is assumed, so only index 0 is supported.
    if (v.isNull())
        v = QStringLiteral("01.01");
    else if (v >= QLatin1String("02.01") && ravenOrBracken(name))
        v = QStringLiteral("01.03");
    return v >= QLatin1String(kVersions[index]);
}

bool QueltFuncVersion::isUnSupportFuncVersion(int index, const QString& name) {
    if (index < 0 || index > 7) return false;
    QString v = readVersion();
    if (v.isNull())
        v = QStringLiteral("03.04");
    else if (v >= QLatin1String("02.01") && QueltAppContext::isSupportForRaven(name))
        v = QStringLiteral("01.03");
    // A strict comparison: 02.01 is above index 2 (01.03), but a version equal to the entry gives
    // false.
    return v > QLatin1String(kVersions[index]);
}

bool QueltFuncVersion::isSupportFuncVersionReal(int index) {
    if (index < 0 || index > 7) return false;
    QString v = readVersion();
    if (v.isNull()) v = QStringLiteral("01.01");
    return v >= QLatin1String(kVersions[index]);
}

void QueltFuncVersion::install() {
    // The name is fetched at each test, not at installation, so a scanner chosen later is taken
    // into account.
    QueltAppContext::setFuncVersionTest(
        [](int index) { return isSupportFuncVersion(index, QueltAppContext::get_UsbDeviceName4Wiz()); });
}
