/*
 * Carries out the settings commands on whichever scanner is open: the touch-panel class over USB,
 * the telegram class or the REST class over Wi-Fi. A command picks its device through the
 * selection helpers, takes the device lock, runs, and leaves the unlocking to a scope guard;
 * kSettingRefused is the answer when no suitable device is open. Some commands also run inside an
 * operation-mode bracket, and the profile, wizard and notice commands share
 * DoProfileConfiguration(). Methods near the end keep flags or read properties without that lock.
 */
#include "SettingCommands.h"

#include "ModelTable.h"
#include "ProfileExchange.h"

#include "QVLog/QVLog.h"
#include "QvSvcPCWIFI/QvSvcPCWIFIFrmwk.h"
#include "qv/plist/QtPlist.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cstdlib>
#include <cstring>

namespace qv::resident::connection {

namespace {

// The name starts at byte 20 of the 672-byte record, so at most 652 bytes are searched for its
// end.
constexpr size_t kSystemSettingBytes = 672, kSystemSettingName = 20;
constexpr size_t kWifiModeBytes = 24, kWifiModeValue = 20;
// The USB list has room for ten entries after its 36-byte head: 36 + 10 * 344 = 3476. In the
// network list, with entries from byte 20, the tenth name would start at 3116 and end past 3126,
// so nine names fit.
constexpr size_t kUsbCertListBytes = 3476, kNetCertListBytes = 3126;
constexpr size_t kCertEntryBytes = 344, kCertNameBytes = 32;
constexpr uint16_t kPropFirmware = 31, kPropAreaCode = 57, kPropWifiDisable = 58;

// The Harrier is in this group and in the next one; the Merlin is only in this one. Code that
// means both groups has to name the Merlin separately.
bool isTamarackType(uint8_t t) {
    return t == kHwHarrier || t == kHwMerlin;
}
bool isPanelHostType(uint8_t t) { // Falcon, Condor, Harrier
    return t == kHwFalcon || t == kHwCondor || t == kHwHarrier;
}

// Logs a nonzero code and hands it back, so that a command can end in one return statement. A null
// text suppresses the log line.
uint32_t failed(uint32_t rc, const char* text) {
    if (rc != 0 && text) QVLOG_ERROR("%s (0x%X)", text, rc);
    return rc;
}

// Unlocks the device when the scope ends.
struct DeviceUnlock {
    // May be null, and then nothing is unlocked; DoProfileConfiguration() uses this when its
    // caller holds the lock. Otherwise the guard must be created only after lock() has returned 0,
    // because it unlocks without asking.
    device::QVDevCtl* device;
    ~DeviceUnlock() {
        if (device) unlockDevice(device);
    }
};

// A profile configuration command on the touch-panel class over USB (`falcon`) or the network class,
// its reply as bytes.
uint32_t profileConfiguration(device::QVDevCtlFalcon* falcon, device::QVDevCtlRavenWifi* wifi, uint32_t code,
                              const uint8_t* data, uint32_t length, QByteArray* reply) {
    // `falcon` wins when it is set; `wifi` must be non-null when it is not.
    if (!falcon) return wifi->ProfileConfiguration(code, data, length, reply);
    uint8_t* bytes = nullptr;
    uint32_t replyLength = 0;
    const uint32_t rc = falcon->ProfileConfiguration(code, data, length, &bytes, &replyLength);
    // The USB class hands over a buffer that this function owns from then on. It is copied into
    // the reply on success and freed on failure as well; free() accepts null.
    if (rc == 0 && bytes) *reply = QByteArray(reinterpret_cast<const char*>(bytes), int(replyLength));
    std::free(bytes);
    return rc;
}

QString firmwareOf(device::QVDevCtl* device) {
    device::QV_PROPVALUE value{};
    if (!device || device->ReadProps(kPropFirmware, &value) != 0) return {};
    const char* text = reinterpret_cast<const char*>(value.scalar);
    // The text may fill the field without a final NUL, so the search for its end stops at the
    // field's size. A failed read gave an empty string above.
    return QString::fromLatin1(text, int(strnlen(text, sizeof value.scalar)));
}

} // namespace

uint32_t tag_ntpserverinfo_gt::value() const {
    uint32_t v;
    // Copied instead of cast, because the byte array need not be aligned for a 32-bit read. The
    // value is in this computer's byte order.
    std::memcpy(&v, bytes, 4);
    return v;
}

QString tag_ntpserverinfo_gt::server() const {
    const char* text = reinterpret_cast<const char*>(bytes + 4);
    // The server text lies in bytes 4 to 203 and may fill all 200 of them.
    return QString::fromUtf8(text, int(strnlen(text, 200)));
}

// Lays out the value at byte 0, the server at byte 4 and the extra text at byte 204. Lengths are
// cut in UTF-8 bytes, not characters: with 199 bytes the server ends at byte 202, so byte 203
// stays zero and ends the text. Clearing the record first is what provides that zero.
void tag_ntpserverinfo_st::set(uint32_t value, const QString& server, const QString& extra) {
    std::memset(bytes, 0, sizeof bytes);
    std::memcpy(bytes, &value, 4);
    const QByteArray s = server.toUtf8().left(199), e = extra.toUtf8().left(17);
    std::memcpy(bytes + 4, s.constData(), size_t(s.size()));
    std::memcpy(bytes + 204, e.constData(), size_t(e.size()));
}

// Collects the names from a certificate record: a 32-bit count at `countOffset`, then entries 344
// bytes apart whose first 32 bytes are the name. With the USB offsets 20 and 36, the third entry
// starts at 36 + 2 * 344 = 724. A missing record, or one too short for its count, gives an empty
// list.
QStringList certificateNamesOfList(const uint8_t* record, size_t size, size_t countOffset,
                                   size_t firstEntry) {
    QStringList names;
    if (!record || size < countOffset + 4) return names;
    uint32_t count;
    std::memcpy(&count, record + countOffset, 4);
    for (uint32_t i = 0; i < count; ++i) {
        const size_t at = firstEntry + kCertEntryBytes * i;
        // Only the name has to fit, not the whole entry. The names read so far are kept.
        if (at + kCertNameBytes > size) break; // a count beyond the record's room
        const char* name = reinterpret_cast<const char*>(record + at);
        names << QString::fromUtf8(name, int(strnlen(name, kCertNameBytes)));
    }
    return names;
}

// `wifi` may be null; the selection helpers then find USB devices only.
QVSettingCommands::QVSettingCommands(QVUsbConnection& usb, QVWifiConnection* wifi, qv::Clock* clock)
    : m_usb(usb), m_wifi(wifi), m_clock(clock ? clock : qv::Clock::shared().get()) {}

// Answers a command from the test hook instead of a scanner. `take` runs only on success with at
// least one value, so the caller's output is otherwise unchanged. The hook is called directly,
// which is why callers ask testMode() first.
uint32_t QVSettingCommands::testModeCall(int function, const std::function<void(const QVariant&)>& take) {
    QVariantList out;
    const uint32_t rc = m_testMode(function, {}, &out);
    if (rc == 0 && !out.isEmpty()) take(out.first());
    return rc;
}

// Prefers the USB panel class and looks at the Wi-Fi telegram class only without it. At most one
// output is set, and a null result means that neither is open.
device::QVDevCtl* QVSettingCommands::orderA(device::QVDevCtlFalcon** falcon,
                                            device::QVDevCtlRavenWifi** wifi) const {
    *falcon = falconUsb();
    *wifi = *falcon ? nullptr : ravenWifi();
    return *falcon ? static_cast<device::QVDevCtl*>(*falcon) : *wifi;
}

// Runs `command` with the device of orderA() locked. Exactly one of its two arguments is non-null,
// so a command may test the first and use the second otherwise. The lock lasts until the command
// has returned.
uint32_t QVSettingCommands::underOrderA(
    const std::function<uint32_t(device::QVDevCtlFalcon*, device::QVDevCtlRavenWifi*)>& command) {
    device::QVDevCtlFalcon* f = nullptr;
    device::QVDevCtlRavenWifi* w = nullptr;
    device::QVDevCtl* d = orderA(&f, &w);
    if (!d) return kSettingRefused;
    if (const uint32_t rc = lock(d); rc != 0) return rc;
    DeviceUnlock unlock{d};
    return command(f, w);
}

// --- device selection

device::QVDevCtl* QVSettingCommands::primary() const {
    // Wi-Fi goes before USB once its primary is open. connectionKind() and hardwareType() use the
    // same preference, so that object, kind and type speak of one scanner; change them together.
    if (m_wifi && m_wifi->device() && m_wifi->primaryOpen()) return m_wifi->device();
    return m_usb.primary();
}

// Gives 2 for Wi-Fi, 1 for USB and 0 for none. A USB primary counts even while closed, so code
// that needs an open device also tests DeviceOpened().
int QVSettingCommands::connectionKind() const {
    if (m_wifi && m_wifi->primaryOpen()) return 2;
    return m_usb.primary() ? 1 : 0;
}

uint8_t QVSettingCommands::hardwareType() const {
    return connectionKind() == 2 ? m_wifi->hardwareType() : m_usb.hardwareType();
}

// Looks into the Falcon slot and not at primary(), so an open USB panel scanner is found even
// while a Wi-Fi scanner is the primary one.
device::QVDevCtlFalcon* QVSettingCommands::falconUsb() const {
    auto* d = dynamic_cast<device::QVDevCtlFalcon*>(m_usb.slotDevice(DeviceClass::Falcon));
    return d && d->DeviceOpened() ? d : nullptr;
}

device::QVDevCtlCurlew* QVSettingCommands::curlewUsb() const {
    auto* d = dynamic_cast<device::QVDevCtlCurlew*>(m_usb.slotDevice(DeviceClass::Curlew));
    return d && d->DeviceOpened() ? d : nullptr;
}

device::QVDevCtlRavenWifi* QVSettingCommands::ravenWifi() const {
    return m_wifi && m_wifi->primaryOpen() ? m_wifi->ravenDevice() : nullptr;
}

device::QVDevCtlTamarack* QVSettingCommands::tamarackWifi() const {
    return m_wifi && m_wifi->primaryOpen() ? m_wifi->tamarackDevice() : nullptr;
}

// Gives the open primary device if the command may use it. `networkTypes` restricts only the Wi-Fi
// side: with {kHwPlover} a Raven over Wi-Fi gives null, while a USB device is returned whatever
// its type and is left to the caller's cast. An empty list admits every type over Wi-Fi. When
// `*network` is true, the object comes from ravenWifi() and may be cast to that class.
device::QVDevCtl* QVSettingCommands::primaryObject(std::initializer_list<uint8_t> networkTypes,
                                                   bool* network) const {
    device::QVDevCtl* p = primary();
    *network = false;
    if (!p || !p->DeviceOpened()) return nullptr;
    switch (connectionKind()) {
    case 1:
        return p;
    case 2: {
        *network = true;
        if (networkTypes.size() == 0) return ravenWifi();
        for (uint8_t t : networkTypes)
            if (t == hardwareType()) return ravenWifi();
        return nullptr;
    }
    default:
        return nullptr;
    }
}

uint32_t QVSettingCommands::lock(device::QVDevCtl* device) {
    // A nonzero result means the lock is not held, so callers return at once and create no
    // DeviceUnlock.
    return lockDeviceWhileOpen(device, *m_clock);
}

// --- the operation-mode bracket

uint32_t QVSettingCommands::changeOperationMode(device::QVDevCtl* device, bool network, uint32_t mode) {
    // The static cast relies on callers setting `network` only for a device taken from
    // ravenWifi().
    if (network) return static_cast<device::QVDevCtlRavenWifi*>(device)->DoChangeOperationMode(mode);
    auto* falcon = dynamic_cast<device::QVDevCtlFalcon*>(device);
    return falcon ? falcon->changeOperationMode(mode) : kSettingRefused;
}

// Runs `command` between operation mode 1 and operation mode 0 under a single lock. If mode 1
// cannot be set, the command does not run. The bracket owns the lock, so the command leaves
// locking alone.
uint32_t QVSettingCommands::operationModeBracket(device::QVDevCtl* device, bool network,
                                                 const char* failureText,
                                                 const std::function<uint32_t()>& command) {
    if (const uint32_t rc = lock(device); rc != 0) return rc;
    DeviceUnlock unlock{device};
    if (const uint32_t rc = changeOperationMode(device, network, 1); rc != 0)
        return failed(rc, "Do Change Operation Mode failed:0x01");
    const uint32_t rc = command();
    // The mode is set back after a failed command too, or the scanner would stay in mode 1. The
    // command's error then outranks an error from setting the mode back.
    const uint32_t back = changeOperationMode(device, network, 0);
    if (rc != 0) return failed(rc, failureText);
    if (back != 0) return failed(back, "Do Change Operation Mode failed:0x00");
    return 0;
}

// --- the commands

uint32_t QVSettingCommands::DoSetupCertificatation(uint32_t kind, const QString& filePath,
                                                   const QString& fileId, const QString& password) {
    // Kind 1 works on certificate list 0, any other kind on list 2. The same list is read and
    // cleared, while registering uses `kind` itself.
    const uint16_t listKind = kind == 1 ? 0 : 2;
    if (device::QVDevCtlFalcon* f = falconUsb()) {
        if (const uint32_t rc = lock(f); rc != 0) return rc;
        DeviceUnlock unlock{f};
        // An early return leaves only this lambda, so SetupNetEnd() below runs whichever step
        // fails.
        auto steps = [&]() -> uint32_t {
            if (const uint32_t rc = f->SetupNetStart(); rc != 0) return rc;
            std::vector<uint8_t> list(kUsbCertListBytes, 0);
            if (const uint32_t rc = f->GetCertificateList(listKind, list.data()); rc != 0) return rc;
            // The old certificates of the list are deleted before the new one is uploaded. The
            // first deletion that fails stops the run, and nothing is uploaded.
            for (const QString& name : certificateNamesOfList(list.data(), list.size(), 20, 36))
                if (const uint32_t rc = f->DeleteCertificateFile(listKind, name); rc != 0) return rc;
            if (const uint32_t rc = f->UploadCertificateFile(filePath, fileId); rc != 0) return rc;
            return f->RegisterCertificateFile(kind, fileId, password);
        };
        const uint32_t rc = steps();
        f->SetupNetEnd();
        return failed(rc, "Setup Certificate failed USB");
    }
    device::QVDevCtlRavenWifi* w = ravenWifi();
    if (!w) return kSettingRefused;
    if (const uint32_t rc = lock(w); rc != 0) return rc;
    DeviceUnlock unlock{w};
    auto steps = [&]() -> uint32_t {
        // The network class works under a reservation where the USB class uses SetupNetStart() and
        // SetupNetEnd(). If it is not granted, the certificates stay as they are.
        const uint32_t reserved = m_wifi->reserveForSettings(2);
        if (reserved != 0) return reserved;
        std::vector<uint8_t> list(kNetCertListBytes, 0);
        if (const uint32_t rc = w->GetCertificateList(listKind, list.data()); rc != 0) return rc;
        // Both offsets are 16 lower than in the USB record: the count is at byte 4 instead of 20,
        // the first entry at 20 instead of 36.
        for (const QString& name : certificateNamesOfList(list.data(), list.size(), 4, 20))
            if (const uint32_t rc = w->DeleteCertificateFile(listKind, name); rc != 0) return rc;
        if (const uint32_t rc = w->UploadCertificateFile(filePath, fileId); rc != 0) return rc;
        return w->RegisterCertificateFile(uint16_t(kind), fileId, password);
    };
    const uint32_t rc = steps();
    w->ReleaseScanner(true);
    return failed(rc, "Setup Certificate failed WIFI");
}

uint32_t QVSettingCommands::DoGetScannerName(QString* name) {
    if (!name) return kSettingRefused;
    device::QVDevCtlFalcon* f = falconUsb();
    if (!f) return kSettingRefused;
    if (const uint32_t rc = lock(f); rc != 0) return rc;
    DeviceUnlock unlock{f};
    // The Harrier and the Merlin deliver the name as a string through their own call; the other
    // models return a binary record that is decoded below.
    if (isTamarackType(f->HardwareType()))
        return failed(f->GetSystemSettingForTAMARACK(name), "Do GetScanner Name failed USB");
    std::vector<uint8_t> record(kSystemSettingBytes, 0);
    const uint32_t rc = f->GetSystemSetting(record.data());
    if (rc != 0) return failed(rc, "Do GetScanner Name failed USB");
    const char* text = reinterpret_cast<const char*>(record.data() + kSystemSettingName);
    *name = QString::fromUtf8(text, int(strnlen(text, kSystemSettingBytes - kSystemSettingName)));
    return 0;
}

uint32_t QVSettingCommands::DoGetTriggerPort(uint32_t* port) {
    if (!port) return kSettingRefused;
    if (device::QVDevCtlRavenWifi* w = ravenWifi()) {
        if (const uint32_t rc = lock(w); rc != 0) return rc;
        DeviceUnlock unlock{w};
        return failed(w->getTriggerPort(port), "DoGetTriggerPort failed");
    }
    device::QVDevCtlTamarack* t = tamarackWifi();
    if (!t) return kSettingRefused;
    if (const uint32_t rc = lock(t); rc != 0) return rc;
    DeviceUnlock unlock{t};
    return t->getTriggerPort(port);
}

uint32_t QVSettingCommands::DoGetLanIpAddress(QString* address) {
    if (!address) return kSettingRefused;
    // Refused when no finder hook is set or the hook reports no finder. Afterwards a USB-only
    // setup gets the loopback address, because no network lies between it and the scanner.
    if (!m_hasFinder || !m_hasFinder()) return kSettingRefused;
    // The address of the interface this computer reaches the scanners through.
    *address =
        ravenWifi() || tamarackWifi() ? QvSvcPCWIFIFrmwk::getLanIpAddress() : QStringLiteral("127.0.0.1");
    return 0;
}

uint32_t QVSettingCommands::DoNotifyMultifeedSetting(bool disableDetection, bool imageSaved) {
    device::QVDevCtlFalcon* f = falconUsb();
    device::QVDevCtl* d = f ? static_cast<device::QVDevCtl*>(f) : ravenWifi();
    if (!d) return kSettingRefused;
    if (const uint32_t rc = lock(d); rc != 0) return rc;
    DeviceUnlock unlock{d};
    // Only the touch-panel class keeps a multi-feed choice pending; the network class asks nothing.
    if (f && f->MultiFeedSavePending()) {
        // One-way: a false argument does not take back an earlier choice to disable the detection.
        if (disableDetection) m_bDisableMFDetect = true;
        if (!imageSaved) {
            // The sheet whose image was not saved is taken off the count shown: 5 scanned sheets
            // show 4. Zero stays zero, as the unsigned subtraction would otherwise wrap to a huge
            // number.
            const uint32_t count = m_uiScannedPaperCount.load();
            f->ErrorDisplay(0xFFFF, count > 0 ? count - 1 : 0, true);
        }
        f->SetMultiFeedSavePending(false);
    }
    return 0;
}

// Shows a code with a count on the scanner's panel, over whichever of the three classes is open.
// Code 0xFFFF, which goes with the count of scanned sheets, sets the last argument for the panel
// and REST classes; the telegram class gets false for every code.
uint32_t QVSettingCommands::DoErrorDisplay(uint16_t code, uint32_t count) {
    if (device::QVDevCtlFalcon* f = falconUsb()) {
        if (const uint32_t rc = lock(f); rc != 0) return rc;
        DeviceUnlock unlock{f};
        return failed(f->ErrorDisplay(code, count, code == 0xFFFF), "Error Display failed");
    }
    if (device::QVDevCtlRavenWifi* w = ravenWifi()) {
        if (const uint32_t rc = lock(w); rc != 0) return rc;
        DeviceUnlock unlock{w};
        return failed(w->DoErrorDisplay(code, count, false), "Error Display failed");
    }
    device::QVDevCtlTamarack* t = tamarackWifi();
    if (!t) return kSettingRefused;
    if (const uint32_t rc = lock(t); rc != 0) return rc;
    DeviceUnlock unlock{t};
    return t->DoErrorDisplay(code, count, code == 0xFFFF);
}

uint32_t QVSettingCommands::DoGetDeviceDetailInfo(QVariantMap* detail) {
    if (!detail) return kSettingRefused;
    if (testMode()) return testModeCall(3, [&](const QVariant& v) { *detail = v.toMap(); });
    bool network = false;
    device::QVDevCtl* d = primaryObject({kHwPlover}, &network);
    if (!d) return kSettingRefused;
    if (const uint32_t rc = lock(d); rc != 0) return rc;
    DeviceUnlock unlock{d};
    // Sized for the full USB answer and filled with zeros. The shorter network answer thus leaves
    // zeros at the end, and one decoder serves both.
    std::vector<uint8_t> record(device::QVDevCtlFalcon::kDetailReply, 0);
    uint32_t rc = 0;
    if (network) {
        // The network answer is the detail record without its last 20 bytes.
        rc = static_cast<device::QVDevCtlRavenWifi*>(d)->DoGetDeviceInfo(record.data());
    } else if (auto* f = dynamic_cast<device::QVDevCtlFalcon*>(d)) {
        // The Harrier fills the map itself, so the binary decoder below is skipped.
        if (f->HardwareType() == kHwHarrier)
            return failed(f->getDeviceDetailInfoForTamarack(detail), "Do Get Device Detail Info failed");
        rc = f->getDeviceDetailInfo(record.data());
    } else {
        return kSettingRefused;
    }
    if (rc != 0) return failed(rc, "Do Get Device Detail Info failed");
    device::QVDevCtlFalcon::writeDeviceDetailInfoToDictionary(record.data(), detail);
    return 0;
}

uint32_t QVSettingCommands::DoGetWifiMode(int* mode) {
    if (!mode) return kSettingRefused;
    if (testMode()) return testModeCall(4, [&](const QVariant& v) { *mode = v.toInt(); });
    bool network = false;
    device::QVDevCtl* d = primaryObject({kHwPlover}, &network);
    if (!d) return kSettingRefused;
    if (const uint32_t rc = lock(d); rc != 0) return rc;
    DeviceUnlock unlock{d};
    if (network) {
        // Read into a local first, so that a failure leaves the caller's `mode` as it was.
        int32_t value = 0;
        const uint32_t rc = static_cast<device::QVDevCtlRavenWifi*>(d)->DoGetWlanMode(&value);
        if (rc == 0) *mode = value;
        return failed(rc, "Do Get Wifi Mode failed");
    }
    auto* f = dynamic_cast<device::QVDevCtlFalcon*>(d);
    if (!f) return kSettingRefused;
    if (f->HardwareType() == kHwHarrier) {
        int64_t value = 0;
        const uint32_t rc = f->getWifiModeForTamarack(&value);
        if (rc == 0) *mode = int(value);
        return failed(rc, "Do Get Wifi Mode fail");
    }
    uint8_t record[kWifiModeBytes] = {0};
    const uint32_t rc = f->getWifiMode(record);
    if (rc != 0) return failed(rc, "Do Get Wifi Mode failed");
    int32_t value;
    // The mode is the last four bytes of the 24-byte record, from byte 20.
    std::memcpy(&value, record + kWifiModeValue, 4);
    *mode = value;
    return 0;
}

uint32_t QVSettingCommands::DoSetNetWorkProxyAndDNS(const QVariantMap& settings) {
    bool network = false;
    device::QVDevCtl* d = primaryObject({kHwFalcon, kHwCondor, kHwPlover, kHwHarrier}, &network);
    if (!d) return kSettingRefused;
    if (const uint32_t rc = lock(d); rc != 0) return rc;
    DeviceUnlock unlock{d};
    const uint8_t t = hardwareType();
    // Stays refused when the USB device is not of the panel class, since neither branch below then
    // runs.
    uint32_t rc = kSettingRefused;
    if (network) {
        auto* w = static_cast<device::QVDevCtlRavenWifi*>(d);
        rc = t == kHwPlover ? w->DoSetNetworkDetails_Plover(settings) : w->DoSetNetworkDetails(settings);
    } else if (auto* f = dynamic_cast<device::QVDevCtlFalcon*>(d)) {
        rc = t == kHwPlover    ? f->setNetworkDetails_Plover(settings)
             : t == kHwHarrier ? f->setNetworkDetailsForTamarack(settings)
                               : f->setNetworkDetails(settings);
    }
    return failed(rc, "Do SetNetwork Details failed");
}

uint32_t QVSettingCommands::DoGetQCloudStatus(int64_t kind, const QString& url) {
    if (hardwareType() == kHwHarrier) {
        // The Harrier takes the server in parts, so the URL is cut at its separator. With a
        // five-letter scheme the separator is at index 5: the protocol is the first 5 characters
        // and the host begins at index 8. A URL without a separator is refused.
        const int at = url.indexOf(QLatin1String("://"));
        if (at < 0) return kSettingRefused;
        return DoCheckQCloudServerStatusForTamarack(
            {{"protocol", url.left(at)}, {"host_name", url.mid(at + 3)}, {"path", QString()}});
    }
    bool network = false;
    device::QVDevCtl* d = primaryObject({kHwFalcon, kHwCondor, kHwPlover, kHwHarrier}, &network);
    if (!d) return kSettingRefused;
    // The bracket takes the lock, so it is not taken here or in the lambda.
    return operationModeBracket(d, network, "Do Get QVCloudStatus failed", [&]() -> uint32_t {
        if (network) return static_cast<device::QVDevCtlRavenWifi*>(d)->DoGetQVCloudStatus(kind, url);
        auto* f = dynamic_cast<device::QVDevCtlFalcon*>(d);
        return f ? f->getQVCloudStatus(int(kind), url) : kSettingRefused;
    });
}

uint32_t QVSettingCommands::DoSetQCloudInfo(const QVariantMap& credentials) {
    bool network = false;
    device::QVDevCtl* d = primaryObject({kHwFalcon, kHwCondor, kHwPlover, kHwHarrier}, &network);
    if (!d) return kSettingRefused;
    return operationModeBracket(d, network, "Do Set QCloud Info failed", [&]() -> uint32_t {
        if (network) return static_cast<device::QVDevCtlRavenWifi*>(d)->DoSetQVCloudInfo(credentials);
        auto* f = dynamic_cast<device::QVDevCtlFalcon*>(d);
        return f ? f->setQVCloudInfo(credentials) : kSettingRefused;
    });
}

uint32_t QVSettingCommands::DoGetDeviceSupportsQCloudStatus(bool* supported) {
    if (!supported) return kSettingRefused;
    *supported = false;
    const uint8_t t = hardwareType();
    // Types numbered above the Harrier are refused outright, so a new model with a higher number
    // needs this bound changed as well.
    if (t > kHwHarrier) return failed(kSettingRefused, "Do Get Device Support sQCloudS tatus fail");
    // These models support it without being asked. The Raven and the Robin are judged below by
    // what the scanner reports.
    if (t == kHwFalcon || t == kHwCondor || t == kHwPlover || t == kHwHarrier) {
        *supported = true;
        return 0;
    }
    if (t != kHwRaven && t != kHwRobin)
        return failed(kSettingRefused, "Do Get Device Support sQCloudS tatus fail");
    device::QVDevCtl* p = primary();
    if (!p || !p->DeviceOpened()) return failed(kSettingRefused, "Do Get Device Support sQCloudS tatus fail");
    // Over Wi-Fi the answer comes from the connection's stored information, without a device
    // command or lock. A value of 6 is the first that counts as supported; a missing one reads as
    // 0 and does not.
    if (connectionKind() == 2) {
        *supported = m_wifi->info().value(QStringLiteral("UseIFVersion")).toInt() > 5;
        return 0;
    }
    auto* c = dynamic_cast<device::QVDevCtlCurlew*>(p);
    if (!c) return failed(kSettingRefused, "Do Get Device Support sQCloudS tatus fail");
    if (const uint32_t rc = lock(c); rc != 0) return rc;
    DeviceUnlock unlock{c};
    uint8_t inquiry[144] = {0};
    // Bit 5 of byte 122 holds the answer: 0x20 gives supported, 0x1F does not.
    const uint32_t rc = c->Inquiry(inquiry);
    if (rc != 0) return failed(rc, "Do Get Device Support sQCloudS tatus fail");
    *supported = (inquiry[122] >> 5) & 1;
    return 0;
}

uint32_t QVSettingCommands::DoSetDeviceClassicMode(int mode, const QString& profileId) {
    device::QVDevCtlFalcon* f = falconUsb();
    device::QVDevCtl* d = f ? static_cast<device::QVDevCtl*>(f) : ravenWifi();
    if (!d) return kSettingRefused;
    // `!f` serves as the network flag, because `d` is the Wi-Fi device exactly when no USB panel
    // device was found.
    return operationModeBracket(d, !f, "DoChangeDeviceClassicMode failed", [&]() -> uint32_t {
        if (f) return f->setDeviceClassicMode(mode, profileId);
        return static_cast<device::QVDevCtlRavenWifi*>(d)->DoSetDeviceClassicMode(uint32_t(mode), profileId);
    });
}

uint32_t QVSettingCommands::DoSetQuickMode(uint8_t mode) {
    return underOrderA([&](device::QVDevCtlFalcon* f, device::QVDevCtlRavenWifi* w) {
        return failed(f ? f->SetQuickMode(mode) : w->SetQuickMode(mode), "Do Set Quick Mode fail");
    });
}

uint32_t QVSettingCommands::DoGetQuickMode(uint8_t* mode) {
    if (!mode) return kSettingRefused;
    if (testMode()) return testModeCall(5, [&](const QVariant& v) { *mode = uint8_t(v.toInt()); });
    return underOrderA([&](device::QVDevCtlFalcon* f, device::QVDevCtlRavenWifi* w) {
        return failed(f ? f->GetQuickMode(mode) : w->GetQuickMode(mode), "Do Get Quick Mode fail");
    });
}

uint32_t QVSettingCommands::DoGetIsBCPDevice(uint8_t* isBcp) {
    if (!isBcp) return kSettingRefused;
    // Only the Robin can answer yes; other models get 0 as a successful answer without being
    // asked.
    if (hardwareType() != kHwRobin) {
        *isBcp = 0;
        return 0;
    }
    device::QVDevCtlCurlew* c = curlewUsb();
    device::QVDevCtlRavenWifi* w = c ? nullptr : ravenWifi();
    device::QVDevCtl* d = c ? static_cast<device::QVDevCtl*>(c) : w;
    if (!d) return kSettingRefused;
    if (const uint32_t rc = lock(d); rc != 0) return rc;
    DeviceUnlock unlock{d};
    uint8_t version[80] = {0};
    const uint32_t rc = c ? c->GetFirmVersion(version) : w->GetFirmVersion(version);
    // Byte 27 of the version record is a character, so it is compared with the digit '1' and not
    // with the number 1.
    if (rc != 0) return failed(rc, "DoGetIsBCPDevice fail");
    *isBcp = version[27] == '1';
    return 0;
}

uint32_t QVSettingCommands::DoGetLastScanSetPaperMode(int* mode) {
    device::QVDevCtl* p = primary();
    if (!mode || !p || !p->DeviceOpened()) return kSettingRefused;
    *mode = int(p->ReadingMethod());
    return 0;
}

uint32_t QVSettingCommands::DoGetDeviceModelColor(uint8_t* isColour) {
    if (!isColour || hardwareType() != kHwHarrier) return kSettingRefused;
    device::QVDevCtlFalcon* f = falconUsb();
    if (!f) {
        device::QVDevCtlTamarack* t = tamarackWifi();
        if (!t) return kSettingRefused;
        if (const uint32_t rc = lock(t); rc != 0) return rc;
        DeviceUnlock unlock{t};
        QVariantMap reply;
        const uint32_t rc = t->DoGetDeviceInfoProcess({{"inquiry", "parsed"}}, &reply, 0);
        if (rc != 0) return failed(rc, "DoGetDeviceModelColor failed");
        // Each missing level of the nested map reads as empty, so an answer without the entry
        // counts as 0. Only the value 2 means colour, here and in the USB branch.
        const QVariant colour =
            reply.value("parsed").toMap().value("inquiry").toMap().value("device_model_color");
        *isColour = colour.toLongLong() == 2;
        return 0;
    }
    if (const uint32_t rc = lock(f); rc != 0) return rc;
    DeviceUnlock unlock{f};
    uint8_t value = 0;
    const uint32_t rc = f->getDeviceModelColor(&value);
    if (rc != 0) return failed(rc, "DoGetDeviceModelColor failed");
    *isColour = value == 2;
    return 0;
}

uint32_t QVSettingCommands::DoGetReadTimeForPerformanceTesting(device::tag_recv_getreadtime_st* record) {
    if (!record) return kSettingRefused;
    if (device::QVDevCtlFalcon* f = falconUsb()) {
        if (const uint32_t rc = lock(f); rc != 0) return rc;
        DeviceUnlock unlock{f};
        return failed(f->GetReadTime2(record), "Do Get Read Time For Performance Testing fail");
    }
    device::QVDevCtlRavenWifi* w = ravenWifi();
    if (!w) return kSettingRefused;
    // The measurement runs inside the cloud link's session; its answers do not matter.
    DoReserveOrReleaseByQCloudForFALCON(true);
    uint32_t rc = 0;
    // A failed lock is noted instead of returned, because the session reserved above has to be
    // released on this path too. For the same reason the lock is given back by hand, before that
    // release.
    if (const uint32_t locked = lock(w); locked != 0) {
        rc = locked;
    } else {
        rc = w->DoGetReadTime(record->bytes);
        unlockDevice(w);
    }
    DoReserveOrReleaseByQCloudForFALCON(false);
    return failed(rc, "Do Get Read Time For Performance Testing ");
}

// Sends one profile function code to the open scanner and gives its reply as bytes. The Harrier
// and the Merlin do not take the raw block the other models take, so their codes are translated
// into their own calls, and codes without a counterpart succeed with an empty reply. An empty
// reply with result 0 is therefore a valid outcome that callers have to expect.
uint32_t QVSettingCommands::DoProfileConfiguration(uint32_t code, const QByteArray& send, QByteArray* reply,
                                                   bool lockDevice) {
    if (!reply) return kSettingRefused;
    reply->clear();
    const auto* data = reinterpret_cast<const uint8_t*>(send.constData());
    const auto size = uint32_t(send.size());
    if (isTamarackType(hardwareType())) {
        // Both codes are settled before a device is chosen: 4100 does nothing on these models, and
        // 4099 becomes the panel error 0xF011.
        if (code == 4100) return 0;
        if (code == 4099) return DoErrorDisplay(0xF011, 0);
    }
    device::QVDevCtlFalcon* f = nullptr;
    device::QVDevCtlRavenWifi* w = nullptr;
    device::QVDevCtl* d = orderA(&f, &w);
    // The REST class is considered only when neither class of orderA() is open.
    device::QVDevCtlTamarack* t = d ? nullptr : tamarackWifi();
    if (!d && !t) return kSettingRefused;
    device::QVDevCtl* locked = d ? d : t;
    if (lockDevice) {
        if (const uint32_t rc = lock(locked); rc != 0) return rc;
    }
    // With `lockDevice` false the caller keeps the lock, so the guard gets null and leaves it
    // alone.
    DeviceUnlock unlock{lockDevice ? locked : nullptr};
    if (t) {
        // The Harrier family over the network: only the profile lists are read this way.
        if (code != 1 && code != 2) return 0;
        QVariantMap answer, info;
        // The third argument selects the list: code 1 asks for 0, code 2 for 1.
        const uint32_t rc = t->DoGetProfileInfo({}, &answer, code == 2 ? 1 : 0, &info);
        if (rc != 0) return failed(rc, "DoGetProfileInfo tamarack wifi failed");
        *reply = QJsonDocument(QJsonObject::fromVariantMap(answer)).toJson(QJsonDocument::Indented);
        return 0;
    }
    // Over USB these models have calls for reading (1, 2, 10), writing (4097, 4104, 4109) and the
    // user notice (4098). Other codes fall through to the plain success at the end of this block.
    if (f && isTamarackType(hardwareType())) {
        if (code == 4098) {
            QVariantMap answer;
            return failed(f->postExecAppProcessForTamarack(4098, {}, &answer, 1, 0),
                          "Do Notify Scanner failed");
        }
        if (code == 1 || code == 2 || code == 10) {
            QVariantMap info;
            return failed(f->DoGetProfileInfoForTamarack(reply, code, &info),
                          "DoGetProfileInfo tamarack usb failed");
        }
        if (code == 4097 || code == 4104 || code == 4109) {
            QVariantMap answer;
            return failed(f->DoSetProfileInfoForTamarack(send, code, &answer, {}, {}),
                          "DoGetProfileInfo tamarack usb failed");
        }
        return 0;
    }
    return profileConfiguration(f, w, code, data, size, reply);
}

// The exchange locks and unlocks by itself, and the reply is decoded afterwards without the
// device. The Harrier's reply is read as JSON, other models' as two bytes. Over the REST class
// code 10 brings an empty reply, which the decoder refuses for being shorter than 2 bytes.
uint32_t QVSettingCommands::DoGetWizardMode(int* mode, int* snapshot) {
    if (!mode || !snapshot) return kSettingRefused;
    QByteArray reply;
    if (const uint32_t rc = DoProfileConfiguration(10, {}, &reply, true); rc != 0) return rc;
    const std::vector<uint8_t> bytes(reply.begin(), reply.end());
    return wizardModeFromReply(bytes, hardwareType() == kHwHarrier, mode, snapshot);
}

uint32_t QVSettingCommands::DoSetWizardMode(int mode) {
    if (hardwareType() == kHwHarrier) {
        // The Harrier accepts only mode 16 here, which is sent as wizard_status with detail 0.
        // Without a USB connection there is nothing to send and the call succeeds.
        if (mode != 16) return kSettingRefused;
        device::QVDevCtlFalcon* f = falconUsb();
        if (!f) return 0;
        if (const uint32_t rc = lock(f); rc != 0) return rc;
        DeviceUnlock unlock{f};
        QVariantMap answer;
        return failed(
            f->postExecAppProcessForTamarack(
                4106,
                {{QStringLiteral("target"), QStringLiteral("wizard_status")}, {QStringLiteral("detail"), 0}},
                &answer, 1, 0),
            "Do Set Wizard Mode TAMARACK failed");
    }
    // The value travels as the four raw bytes of this variable, in this computer's byte order.
    const uint32_t value = uint32_t(mode);
    QByteArray reply;
    return DoProfileConfiguration(4106, QByteArray(reinterpret_cast<const char*>(&value), sizeof value),
                                  &reply, true);
}

uint32_t QVSettingCommands::DoSetWeChatProfile(int value) {
    const uint32_t word = uint32_t(value);
    QByteArray reply;
    return DoProfileConfiguration(4107, QByteArray(reinterpret_cast<const char*>(&word), sizeof word), &reply,
                                  true);
}

uint32_t QVSettingCommands::DoUpdateProfileModeWithPublicParam() {
    device::QVDevCtlFalcon* f = falconUsb();
    if (!f) return kSettingRefused;
    if (const uint32_t rc = lock(f); rc != 0) return rc;
    DeviceUnlock unlock{f};
    return failed(f->UpdateProfileModeFromStatus(), "Do Update Profile Mode With PublicParam failed");
}

// Tells the scanner which user is current and where this computer can be reached. The results are
// this method's own: 1 for a missing user id or address, 6 for an empty document and 8 for a
// failed exchange, whose device code goes only to the log.
uint32_t QVSettingCommands::notifyScannerWithUserIDValidate(bool valid, const QString& userId) {
    if (userId.isEmpty()) {
        QVLOG_WARN("Notify scanner failed, the current user id is empty.");
        return 1;
    }
    QString address;
    if (DoGetLanIpAddress(&address) != 0 || address.isEmpty()) {
        QVLOG_WARN("Notify scanner failed, did not get host address.");
        return 1;
    }
    uint32_t port = 0;
    // A failed query or a port outside 53220 to 65535 falls back to 53220: 8080 becomes 53220,
    // while 53221 is kept.
    if (DoGetTriggerPort(&port) != 0 || port < 53220 || port > 65535) port = 53220;
    const QJsonObject notice{{"version", 1},
                             {"function_level", 2},
                             {"current_user_id", userId},
                             {"host_address", address},
                             {"host_port", int(port)}};
    const QByteArray bytes = QJsonDocument(notice).toJson(QJsonDocument::Indented);
    if (bytes.isEmpty()) {
        QVLOG_WARN("Get notify JSON data failure, Error: empty document");
        return 6;
    }
    uint32_t result = 0;
    QByteArray reply;
    // A valid user is announced with code 4098, an invalid one with 4100, which the Harrier and
    // the Merlin answer with success without being contacted.
    if (const uint32_t rc = DoProfileConfiguration(valid ? 4098 : 4100, bytes, &reply, true); rc != 0) {
        QVLOG_WARN("Notify scanner failed, ErrorCode: %ld", long(rc));
        result = 8;
    }
    // The notice is kept even if the exchange failed, and an invalid user clears it. The mutex
    // covers only this assignment and the copy in keptUserIdNotice(), not the exchange, so a
    // reader never waits for the scanner.
    std::lock_guard keep(m_noticeMutex);
    m_pProfileOperateModeUserID_sendData = valid ? bytes : QByteArray();
    return result;
}

QByteArray QVSettingCommands::keptUserIdNotice() const {
    std::lock_guard keep(m_noticeMutex);
    return m_pProfileOperateModeUserID_sendData;
}

uint32_t QVSettingCommands::DoSetNTPServerInfo(const tag_ntpserverinfo_st& record) {
    return underOrderA([&](device::QVDevCtlFalcon* f, device::QVDevCtlRavenWifi* w) {
        QByteArray reply;
        return failed(profileConfiguration(f, w, kNtpSetCode, record.bytes, sizeof record.bytes, &reply),
                      "Do Set NTP Server Info failed");
    });
}

uint32_t QVSettingCommands::DoGetNTPServerInfo(tag_ntpserverinfo_gt* record) {
    if (!record) return kSettingRefused;
    return underOrderA([&](device::QVDevCtlFalcon* f, device::QVDevCtlRavenWifi* w) {
        QByteArray reply;
        uint32_t rc = profileConfiguration(f, w, kNtpGetCode, nullptr, 0, &reply);
        // A shorter reply is refused, since the copy below would read past its end. Bytes beyond
        // the record's size are ignored.
        if (rc == 0 && size_t(reply.size()) < sizeof record->bytes) rc = kSettingRefused;
        if (rc != 0) return failed(rc, "get NTP server info failed");
        std::memcpy(record->bytes, reply.constData(), sizeof record->bytes);
        return uint32_t(0);
    });
}

// Sends the same `ntp` map over either connection, but nested differently: the REST class expects
// it inside "server", the USB function takes it at the top level.
uint32_t QVSettingCommands::DoSetNTPServerInfoInNetworkForTamarack(const QVariantMap& ntp) {
    device::QVDevCtlFalcon* f = falconUsb();
    if (!f) {
        return underTamarack([&](device::QVDevCtlTamarack* t) {
            QVariantMap reply;
            return failed(t->SetNetworkConfigInfo(0, {{"server", QVariantMap{{"ntp", ntp}}}}, &reply, {}),
                          "Do Set NTP ServerInfo In Network For Tamarack failed");
        });
    }
    if (const uint32_t rc = lock(f); rc != 0) return rc;
    DeviceUnlock unlock{f};
    QVariantMap reply;
    return failed(f->postExecAppProcessForTamarack(0x100002, {{"ntp", ntp}}, &reply, 1, 0),
                  "Do Set NTP ServerInfo In Network For Tamarack failed");
}

uint32_t QVSettingCommands::DoGetNTPServerInfoInNetworkForTamarack(QVariantMap* ntp) {
    if (!ntp) return kSettingRefused;
    device::QVDevCtlFalcon* f = falconUsb();
    if (!f) {
        return underTamarack([&](device::QVDevCtlTamarack* t) {
            QVariantMap reply;
            const uint32_t rc = t->GetNetworkConfigInfo({{"server", "ntp"}}, &reply, 0);
            if (rc != 0) return failed(rc, "Do Get NTP ServerInfo In Network For Tamarack failed");
            // The answer is merged into the caller's map: equal keys are overwritten, other keys
            // stay.
            for (auto it = reply.cbegin(); it != reply.cend(); ++it)
                ntp->insert(it.key(), it.value());
            return uint32_t(0);
        });
    }
    if (const uint32_t rc = lock(f); rc != 0) return rc;
    DeviceUnlock unlock{f};
    QVariantMap reply;
    const uint32_t rc = f->getExecAppProcessForTamarack(9, {{"server", "ntp"}}, &reply);
    if (rc != 0) return failed(rc, "Do Get NTP ServerInfo In Network For Tamarack failed");
    // The USB answer nests the entries under server and ntp. A missing level reads as an empty
    // map, so nothing is added and the call still succeeds.
    const QVariantMap got = reply.value("server").toMap().value("ntp").toMap();
    for (auto it = got.begin(); it != got.end(); ++it)
        ntp->insert(it.key(), it.value());
    return 0;
}

uint32_t QVSettingCommands::DoCheckQCloudServerStatusForTamarack(const QVariantMap& server) {
    return DoCheckServerStatusForTamarack(&server, QStringLiteral("qcloud"));
}

uint32_t QVSettingCommands::DoCheckServerStatusForTamarack(const QVariantMap* description,
                                                           const QString& target) {
    if (!description) return kSettingRefused;
    device::QVDevCtlFalcon* f = falconUsb();
    device::QVDevCtlTamarack* t = f ? nullptr : tamarackWifi();
    if (!f && !t) return kSettingRefused;
    QVariantMap reply;
    {
        // The lock ends with this inner block; the reply is examined after the device is free
        // again.
        device::QVDevCtl* d = f ? static_cast<device::QVDevCtl*>(f) : t;
        if (const uint32_t rc = lock(d); rc != 0) return rc;
        DeviceUnlock unlock{d};
        const QVariantMap request{{"target", target}, {"url_info", *description}};
        const uint32_t rc = f ? f->postExecAppProcessForTamarack(0x100005, request, &reply, 1, 0)
                              : t->SetNetworkConfigInfo(4, request, &reply, {});
        if (rc != 0) return failed(rc, "DoCheckServerStatusForTamarack failed");
    }
    const QVariant result = reply.value("result_code");
    bool isNumber = false;
    // A result given as text is not converted, because "0" would otherwise pass for a success.
    // `isNumber` then stays false and the reply is refused.
    const qlonglong code = result.typeId() == QMetaType::QString ? 0 : result.toLongLong(&isNumber);
    if (!result.isValid() || !isNumber) {
        QVLOG_ERROR("DoCheckServerStatusForTamarack: the reply has no result code.");
        return kSettingRefused;
    }
    if (code != 0) QVLOG_ERROR("DoCheckServerStatusForTamarack: result code %lld.", code);
    // The result code inside the reply becomes the return value, so a transport that worked can
    // still end in a nonzero answer.
    return uint32_t(code);
}

uint32_t QVSettingCommands::DoCheckAndAuthorizeNTPServerForTamarack(const QVariantMap& networkPath) {
    device::QVDevCtlFalcon* f = falconUsb();
    if (!f) {
        return underTamarack([&](device::QVDevCtlTamarack* t) {
            QVariantMap reply;
            // The same request goes out as function 5 here and as 0x100D over USB, so a change to
            // its fields has to be made in both places.
            return failed(
                t->SetNetworkConfigInfo(5, {{"target", "network_folder"}, {"network_path_info", networkPath}},
                                        &reply, {}),
                "Do Check And Authorize NTP Server For Tamarack failed");
        });
    }
    if (const uint32_t rc = lock(f); rc != 0) return rc;
    DeviceUnlock unlock{f};
    QVariantMap reply;
    return failed(
        f->postExecAppProcessForTamarack(
            0x100D, {{"target", "network_folder"}, {"network_path_info", networkPath}}, &reply, 1, 0),
        "Do Check And Authorize NTP Server For Tamarack failed");
}

uint32_t QVSettingCommands::DoGetConnectorInfo(QVariantMap* info, uint32_t* userExist) {
    if (!info || !userExist) return kSettingRefused;
    device::QVDevCtlFalcon* f = falconUsb();
    device::QVDevCtlTamarack* t = f ? nullptr : tamarackWifi();
    if (!f && !t) return kSettingRefused;
    QVariantMap reply;
    {
        device::QVDevCtl* d = f ? static_cast<device::QVDevCtl*>(f) : t;
        if (const uint32_t rc = lock(d); rc != 0) return rc;
        DeviceUnlock unlock{d};
        const uint32_t rc = f ? f->getExecAppProcessForTamarack(0x100000, {{"detail", 1}}, &reply)
                              : t->DoGetInitFuncProcess({{"detail", 1}}, &reply);
        if (rc != 0) return failed(rc, "Do Get Connector Info failed");
    }
    *userExist = 0;
    // An empty reply is a success without a connector: `*userExist` is 0 and `info` stays
    // untouched.
    if (reply.isEmpty()) return 0;
    if (qv::plist::variantIsNumber(reply.value("result_code")))
        *userExist = reply.value("result_code").toUInt();
    // Here a nonzero result_code is no error; it is the sign that the reply describes a connector.
    // Its entries are merged into `info`.
    if (*userExist != 0) {
        const QVariantMap connector = reply.value("connector_info").toMap();
        for (auto it = connector.begin(); it != connector.end(); ++it)
            info->insert(it.key(), it.value());
    }
    return 0;
}

uint32_t QVSettingCommands::DoSetProfileSaveModeForTamarack(int mode) {
    const QVariantMap params{{"eep", QVariantMap{{"profile_save_mode", mode}}}};
    device::QVDevCtlFalcon* f = falconUsb();
    if (!f) {
        return underTamarack([&](device::QVDevCtlTamarack* t) {
            return failed(t->DoSetDevicePrivacyMode(params), "DoSetDevicePrivacyMode wifi failed");
        });
    }
    if (const uint32_t rc = lock(f); rc != 0) return rc;
    DeviceUnlock unlock{f};
    QVariantMap reply;
    return failed(f->postExecAppProcessForTamarack(0x1007, params, &reply, 1, 0),
                  "DoSetDevicePrivacyMode usb failed");
}

uint32_t QVSettingCommands::DoStopNetworkCommunicationForTamarack() {
    return m_wifi ? m_wifi->DoStopNetworkCommunicationForTamarack() : kSettingRefused;
}

// The counterpart of underOrderA() for the REST class: it selects the device, holds the lock while
// `command` runs and refuses when none is open.
uint32_t QVSettingCommands::underTamarack(const std::function<uint32_t(device::QVDevCtlTamarack*)>& command) {
    device::QVDevCtlTamarack* t = tamarackWifi();
    if (!t) return kSettingRefused;
    if (const uint32_t rc = lock(t); rc != 0) return rc;
    DeviceUnlock unlock{t};
    return command(t);
}

void QVSettingCommands::cancelReadForRobinWifi() {
    device::QVDevCtlRavenWifi* w = ravenWifi();
    if (!w || hardwareType() != kHwRobin) return;
    // The cancel is best effort: without the lock it is dropped, and the caller is not told.
    if (lock(w) != 0) return;
    DeviceUnlock unlock{w};
    w->CancelReadImageData();
}

// --- without a device command

void QVSettingCommands::setErrorContinueScan() {
    // The flag matters only for a Robin over Wi-Fi; on other scanners setting and resetting both
    // leave it as it is.
    if (ravenWifi() && hardwareType() == kHwRobin) m_bErrorContinueScan = true;
}

void QVSettingCommands::resetErrorContinueScan() {
    if (ravenWifi() && hardwareType() == kHwRobin) m_bErrorContinueScan = false;
}

void QVSettingCommands::NotifyInvalidScanner() {
    // The hook is optional, and only the Falcon, the Condor and the Harrier trigger it.
    if (primary() && isPanelHostType(hardwareType()) && m_notifyInvalid) m_notifyInvalid();
}

void QVSettingCommands::displayErrorOnDevice() {
    device::QVDevCtl* active = primary();
    if (!active) return;
    const uint8_t t = hardwareType();
    // The Merlin is named separately because isPanelHostType() leaves it out. Nothing is shown
    // while the device is still scanning or when no end of job is pending.
    if ((isPanelHostType(t) || t == kHwMerlin) && m_bNeedSendEndJob && !active->Scanning()) {
        const uint32_t count = m_uiScannedPaperCount.load();
        QVLOG_INFO("====ScanCounter UI = %u", count);
        // The sheet count goes first and code 0xF001 second. Each call takes and releases the lock
        // on its own, and their results are ignored.
        DoErrorDisplay(0xFFFF, count);
        DoErrorDisplay(0xF001, 0);
    }
}

bool QVSettingCommands::isBootMode() {
    device::QVDevCtl* p = primary();
    const uint8_t t = hardwareType();
    if (!p || !p->DeviceOpened()) return false;
    if (!(t == kHwFalcon || t == kHwKestrel || t == kHwCondor || t == kHwPlover || isTamarackType(t)))
        return false;
    const QByteArray firmware = firmwareOf(p).toLatin1();
    if (isTamarackType(t)) {
        // A version that could not be read is empty and so does not count as boot mode.
        if (firmware.size() < 4) return false;
        auto number = [](const char* s) {
            // The first character becomes the highest byte, so comparing the numbers orders the
            // texts character by character: "0099" and "0100" count as boot mode, "0101" does not.
            return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 |
                   uint32_t(uint8_t(s[2])) << 8 | uint8_t(s[3]);
        };
        return number(firmware.constData()) <= number("0100");
    }
    // The remaining models show boot mode by a version that begins with "00"; an empty version
    // gives false.
    return firmware.startsWith("00");
}

QString QVSettingCommands::firmwareVersion() const {
    return firmwareOf(primary());
}

bool QVSettingCommands::isWifiDisable() {
    device::QVDevCtl* p = primary();
    if (!p || !p->DeviceOpened() || !isPanelHostType(hardwareType())) return false;
    device::QV_PROPVALUE value{};
    // A failed read gives false, the same answer as for a scanner whose Wi-Fi is not disabled.
    return p->ReadProps(kPropWifiDisable, &value) == 0 && value.scalar[0] != 0;
}

uint8_t QVSettingCommands::getDeviceAreaCode() {
    device::QVDevCtl* p = primary();
    if (!p || !p->DeviceOpened() || !isPanelHostType(hardwareType())) return 0;
    device::QV_PROPVALUE value{};
    // 0 also stands for a failed read, just as it does above for a closed device or another model.
    return p->ReadProps(kPropAreaCode, &value) == 0 ? value.scalar[0] : 0;
}

} // namespace qv::resident::connection
