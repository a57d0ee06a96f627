/*
 * Drives a family of scanners by exchanging small command blocks with the opened device and
 * turning the replies into status, identity and settings. Product id, hardware type and firmware
 * text, kept by the object, decide the layout of nearly each command. Before a scan the pre-read
 * mode, mode pages and window are sent; between sheets the end-paper check is polled until the
 * device is free. The EEPROM image is cached in the object, so the code that changes it reads it
 * first and reads it again to verify. Calls return QV_OK or an error code, and outputs are mostly
 * filled only on success.
 */
#include "qv/device/QVDevCtlCurlew.h"

#include "qv/device/DevLog.h"
#include "qv/device/QVScanHost.h"
#include "qv/device/QVTouchPanelHost.h"
#include "qv/device/QVUSBDriver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>
#include <strings.h>

namespace qv::device {

namespace {
constexpr const char* kSrc = "QVDeviceCtl/QVDevCtlCurlew";
// Holds 30 characters, without I, O, Q, S, X and Z. SerialText indexes it with serial / 100000, so
// its length sets the highest serial that can be shown, 2999999.
constexpr const char* kSerialAlphabet = "0123456789ABCDEFGHJKLMNPRTUVWY";
constexpr uint64_t kPreviousSheetLimitMs = 120000;

// Writes the low n bytes of v, most significant first; higher bytes are dropped. With v = 9936
// (0x26D0) and n = 2 the bytes are 26 D0, with n = 4 they are 00 00 26 D0.
void putBe(uint8_t* p, uint32_t v, int n) {
    for (int i = 0; i < n; ++i)
        p[i] = uint8_t(v >> (8 * (n - 1 - i)));
}

// n counts from the least significant bit, so 7 is the top bit of the byte.
bool bit(const uint8_t* b, int byte, int n) {
    return (b[byte] >> n) & 1;
}

bool anyOf(uint16_t pid, std::initializer_list<uint16_t> ids) {
    for (uint16_t id : ids)
        if (pid == id) return true;
    return false;
}

// The scan area of a paper size in 1/1200 inch; false for a size the Robin cannot scan.
bool robinArea(uint32_t paper, uint16_t res, double customW, double customH, uint32_t* w, uint32_t* l) {
    switch (paper) {
    case 1:
        *w = 9936, *l = 14032;
        return true;
    case 2:
        *w = 8608, *l = 12144;
        return true;
    case 3:
        *w = 10208, *l = 13200;
        return true;
    case 4:
        *w = 10208, *l = 16800;
        return true;
    case 5:
        *w = 6992, *l = 9920;
        return true;
    case 7:
        *w = 6048, *l = 8600;
        return true;
    case 13:
        *w = 4960, *l = 6992;
        return true;
    case 52:
        *w = 4736, *l = 6992;
        return true;
    case PAPER_BUSINESS_CARD:
    case PAPER_CARD_SMALL:
        *w = 10368, *l = 4724;
        return true;
    // Only the automatic size depends on the resolution: 17828 / 1200 is about 14.9 inches at 600
    // dpi, 42307 / 1200 about 35.3 inches otherwise.
    case PAPER_AUTO:
        *w = 10368, *l = res == 600 ? 17828 : 42307;
        return true;
    case PAPER_LONG:
        *w = 10368, *l = 42307;
        return true;
    // Custom sizes come in inches and are truncated to whole units: 8.5 inches gives 10200. No
    // range is checked here, so the caller must supply a sensible size.
    case PAPER_CUSTOM:
        *w = uint32_t(customW * 1200), *l = uint32_t(customH * 1200);
        return true;
    default:
        return false;
    }
}
} // namespace

// Maps a USB product id to its class and hardware type. Several ids can share one type, so code
// that tests ids must list each of them, while code that tests the type need not. An unknown id
// yields None and type 0.
CurlewModel CurlewModelOf(uint16_t pid) {
    switch (pid) {
    case 968:
    case 5108:
        return {CurlewClass::Curlew, 32};
    case 4907:
        return {CurlewClass::Curlew, 16};
    case 5535:
        return {CurlewClass::Falcon, 17};
    case 970:
    case 5680:
        return {CurlewClass::Falcon, 18};
    case 971:
    case 5682:
        return {CurlewClass::Falcon, 19};
    case 969:
    case 5676:
        return {CurlewClass::Falcon, 50};
    case 794:
        return {CurlewClass::Falcon, 51};
    case 995:
        return {CurlewClass::Falcon, 52};
    default:
        return {CurlewClass::None, 0};
    }
}

QVDevCtlCurlew::QVDevCtlCurlew(QVScanHost* host, qv::Clock* clock) : QVDevCtlGrebe(host, clock) {}

QVDevCtlCurlew::~QVDevCtlCurlew() {
    // The stop request is raised before the join so that a scan still running can see it. Joining
    // here, not in a base destructor, keeps the thread from outliving this class's part of the
    // object, after which virtual calls would no longer reach the overrides in this class.
    m_bStopRequested = true;
    JoinScanThread();
    m_arrConnectedWiFiNetworks.clear();
}

uint32_t QVDevCtlCurlew::DoInitailize(std::string* out) {
    return QVDevCtlGrebe::DoInitailize(out);
}

// --- status and identity

uint32_t QVDevCtlCurlew::HardwareStatusLength() const {
    // The length goes into the command and is also the size expected back, so it must suit the
    // model. For 5535 the first four firmware characters decide: "0V99" gives 32, "0W00" and later
    // give 48. The result must not exceed the 48-byte buffer in GetHardwareStatus.
    const uint16_t pid = m_usProductID;
    if (anyOf(pid, {969, 971, 995, 794, 5676, 5682})) return 48;
    if (pid == 5535 && std::strncmp(m_props.firmware, "0W00", 4) >= 0) return 48;
    return 32;
}

// Decodes the status block into st, also when the exchange reports QV_ERR_STATUS_NOT_GOOD, and
// then passes that code on. After other errors st is untouched. Some fields are set only for
// certain models, so callers pass a zeroed struct; otherwise they would read stale values there.
uint32_t QVDevCtlCurlew::GetHardwareStatus(CurlewHardwareStatus* st) {
    if (!st) return QV_ERR_BAD_ARGUMENT;
    if (!m_bDeviceOpened) return QV_DEVFAIL(kSrc, QV_ERR_NOT_OPEN, "Device can not be created");
    const uint32_t len = HardwareStatusLength();
    // Zeroed so that bytes a shorter reply doesn't deliver decode as clear flags.
    uint8_t b[48] = {0};
    const uint8_t cdb[10] = {0xC2, 0, 0, 0, 0, 0, 0, 0, uint8_t(len), 0};
    uint32_t got = 0;
    const uint32_t rc =
        Exchange(m_bScanning ? "Get Hardware Status" : nullptr, cdb, 10, DataPhase::In, b, len, &got, len);
    if (rc != QV_OK && rc != QV_ERR_STATUS_NOT_GOOD) return rc;
    const uint16_t pid = m_usProductID;
    const bool tamarack = pid == 794 || pid == 995;
    if (anyOf(pid, {968, 969, 5108, 5676})) st->paperInserted = bit(b, 2, 7);
    st->bit3_7 = bit(b, 3, 7);
    st->adfCoverOpen = bit(b, 3, 5);
    st->bit4_7 = bit(b, 4, 7);
    st->longPageRequest = bit(b, 4, 5);
    st->scanButton = bit(b, 4, 0);
    st->noPaper = bit(b, 6, 7);
    st->multiFeed = bit(b, 6, 0);
    // On 794 and 995 the error is a 16-bit number, high byte first: 01 02 gives 258. On the others
    // it is one signed byte, so FF gives -1.
    st->errorNumber = tamarack ? int32_t(uint32_t(b[10]) << 8 | b[11]) : int32_t(int8_t(b[7]));
    st->bit16_7 = bit(b, 16, 7);
    st->occupied = bit(b, 16, 6);
    st->occupyDetail[0] = bit(b, 16, 5);
    st->occupyDetail[1] = bit(b, 16, 4);
    st->occupyDetail[2] = bit(b, 16, 3);
    st->sleep = bit(b, 6, 4);
    // This bit is taken only while the cover flag is 0; with the cover open the field keeps the
    // caller's value.
    if ((pid == 969 || pid == 5676) && st->adfCoverOpen == 0) st->bit3_0 = bit(b, 3, 0);
    // A setting of 1 hides the cloud state by forcing the fields to 0, and 0 takes them from the
    // device. Other settings leave them as the caller passed them. On 794 and 995 the request and
    // detail fields are not touched in either case.
    if (m_nCloudServiceSetting == 1) {
        st->cloudMode = 0;
        if (!tamarack) st->cloudRequest = st->cloudDetail = 0;
    } else if (m_nCloudServiceSetting == 0) {
        st->cloudMode = bit(b, 6, 5);
        if (!tamarack) {
            st->cloudRequest = bit(b, 16, 2);
            st->cloudDetail = bit(b, 16, 1);
        }
    }
    if (IsRobin()) {
        st->batteryPresent = bit(b, 17, 7);
        st->batteryCharging = bit(b, 17, 6);
        st->batteryBit5 = bit(b, 17, 5);
        st->batterySleep = bit(b, 17, 4);
        st->batteryLevel = int8_t(b[18]);
    }
    return rc;
}

// Flattens the decoded status into a byte array with fixed offsets, so moving a field changes what
// readers of the array see. The two 4-byte numbers, at 8 and 28, are copied in the host's byte
// order. The array is filled even when the read fails, from the zeroed struct, so the return code
// has to be checked.
uint32_t QVDevCtlCurlew::GetCurlewHardwareStatus(QVCurlew_HARDWARE_STATUS* out) {
    if (!out) return QV_ERR_BAD_ARGUMENT;
    CurlewHardwareStatus st{};
    const uint32_t rc = GetHardwareStatus(&st);
    uint8_t* f = out->flags;
    const uint8_t head[8] = {st.paperInserted,   st.bit3_7,     st.adfCoverOpen, st.bit4_7,
                             st.longPageRequest, st.scanButton, st.noPaper,      st.multiFeed};
    std::memcpy(f, head, 8);
    std::memcpy(f + 8, &st.errorNumber, 4);
    const uint8_t occupancy[7] = {st.bit16_7,         st.occupied,     st.occupyDetail[0], st.occupyDetail[1],
                                  st.occupyDetail[2], st.cloudRequest, st.cloudDetail};
    std::memcpy(f + 12, occupancy, 7);
    f[21] = st.cloudMode;
    f[kCurlewFlagBit3_0] = st.bit3_0;
    f[22] = st.sleep;
    const uint8_t battery[4] = {st.batteryPresent, st.batteryCharging, st.batteryBit5, st.batterySleep};
    std::memcpy(f + 23, battery, 4);
    std::memcpy(f + 28, &st.batteryLevel, 4);
    return rc;
}

// Hands over the raw vendor inquiry page 0xF0. The caller's block must hold 144 bytes, the 0x90 in
// the command.
uint32_t QVDevCtlCurlew::Inquiry(uint8_t* block) {
    if (!block) return QV_ERR_BAD_ARGUMENT;
    if (!m_bDeviceOpened) return QV_DEVFAIL(kSrc, QV_ERR_NOT_OPEN, "Device can not be created");
    const uint8_t cdb[6] = {0x12, 0x01, 0xF0, 0x00, 0x90, 0x00};
    uint32_t got = 0;
    return Exchange("Get  Inquiry", cdb, 6, DataPhase::In, block, 144, &got, 144);
}

// Reads the same 144-byte page as Inquiry but decodes it. Besides filling st it records
// m_bGMTSelfTestDate, which SetFirstReadDate uses to choose its message, so this has to run first
// for that choice to reflect the device.
uint32_t QVDevCtlCurlew::GetDeviceStatus(Curlew_DEVICE_STATUS* st) {
    if (!st) return QV_ERR_BAD_ARGUMENT;
    if (!m_bDeviceOpened) return QV_DEVFAIL(kSrc, QV_ERR_NOT_OPEN, "Device can not be created");
    uint8_t b[144] = {0};
    const uint8_t cdb[6] = {0x12, 0x01, 0xF0, 0x00, 0x90, 0x00};
    uint32_t got = 0;
    const uint32_t rc = Exchange("Get Usb Info", cdb, 6, DataPhase::In, b, 144, &got, 144);
    if (rc != QV_OK) return rc;
    m_bGMTSelfTestDate = bit(b, 120, 4);
    const uint16_t pid = m_usProductID;
    if (anyOf(pid, {794, 971, 5682})) m_bAEDevice = bit(b, 126, 7);
    // The low three bits give the USB generation, stored as a version in BCD style: 2 becomes
    // 0x0200 and 3 becomes 0x0300. Anything else counts as 0x0101.
    switch (b[98] & 7) {
    case 2:
        st->usbType = 0x0200;
        break;
    case 3:
        st->usbType = 0x0300;
        break;
    default:
        st->usbType = 0x0101;
        break;
    }
    st->powerType = bit(b, 98, 4);
    return QV_OK;
}

// Confirms that the device's own product name agrees with the USB id before any of its data is
// kept. Firmware and power type are stored only after the match, so a wrong device leaves those
// two unchanged.
uint32_t QVDevCtlCurlew::DoCheckDeviceCondition() {
    Curlew_DEVICE_STATUS ds{};
    uint32_t rc = GetDeviceStatus(&ds);
    if (rc != QV_OK) return rc;
    QVPetrel_HARDWARE_INFO info{};
    if ((rc = GetHardwareInfo(&info)) != QV_OK) return rc;
    const char* expected = nullptr;
    // The id comes from the USB driver, with 0 when there is none. The expected names are padded
    // with spaces to 16 characters; "Robin" therefore carries two trailing spaces, which must
    // stay.
    switch (m_pobjQVUSBDriver ? m_pobjQVUSBDriver->ProductID() : 0) {
    case 794:
        expected = "Quvindra Harrier";
        break;
    case 968:
    case 5108:
        expected = "Quvindra Robin  ";
        break;
    case 969:
    case 5676:
        expected = "Quvindra Plover ";
        break;
    case 970:
    case 5680:
        expected = "Quvindra Kestrel";
        break;
    case 971:
    case 5682:
        expected = "Quvindra Condor ";
        break;
    case 995:
        expected = "Quvindra Merlin ";
        break;
    case 4907:
        expected = "Quvindra Raven  ";
        break;
    case 5535:
        expected = "Quvindra Falcon ";
        break;
    default:
        break;
    }
    if (!NamesProduct(info, expected)) return QV_DEVFAIL(kSrc, QV_ERR_WRONG_PRODUCT, "productID not correct");
    KeepFirmware(info);
    m_ucPowerType = ds.powerType;
    return QV_OK;
}

// Models other than the Robin return QV_OK without touching the outputs, so callers need to preset
// them. Either pointer may be null.
uint32_t QVDevCtlCurlew::GetBatteryInfo(uint32_t* status, uint32_t* power) {
    if (!IsRobin()) return QV_OK;
    CurlewHardwareStatus st{};
    const uint32_t rc = GetHardwareStatus(&st);
    if (rc != QV_OK) return rc;
    // Yields 1 without a battery, 3 with a battery that isn't charging and 4 while it charges.
    // DoButtonDectect builds the same codes for its battery notice, so the two have to change
    // together.
    if (status) *status = st.batteryPresent ? 3u + st.batteryCharging : 1u;
    if (power) *power = uint32_t(st.batteryLevel);
    return QV_OK;
}

// Needs a 64-byte block. A transfer that succeeds but delivers another length is turned into a
// read error, so QV_OK means that the whole block was filled.
uint32_t QVDevCtlCurlew::GetFirmVersion(uint8_t* block) {
    if (!block) return QV_ERR_BAD_ARGUMENT;
    uint32_t got = 0;
    const uint32_t rc = DiagnosticRead("Get Firm Version", "GET FIRMVERSION ", block, 64, &got, false);
    return rc == QV_OK && got != 64 ? uint32_t(QV_ERR_READ_DATA) : rc;
}

// Turns a serial number into six characters: one letter or digit for the hundred thousands, then
// five digits. 1234567 gives index 12, "C", followed by "34567". Numbers above 2999999 would index
// past the alphabet and give six dashes instead.
std::string QVDevCtlCurlew::SerialText(uint32_t serial) {
    if (serial > 2999999) return "------";
    char digits[8];
    std::snprintf(digits, sizeof digits, "%05u", serial % 100000);
    return std::string(1, kSerialAlphabet[serial / 100000]) + digits;
}

// Asks for the 12-byte id and stores its text form. The old id is cleared only after a complete
// read, so a failure keeps it.
uint32_t QVDevCtlCurlew::GetDeviceID() {
    uint8_t b[12] = {0};
    uint32_t got = 0;
    uint32_t rc = DiagnosticRead(nullptr, "GET DEVICE ID   ", b, 12, &got, false);
    if (rc == QV_OK && got != 12) rc = QV_ERR_READ_DATA;
    if (rc != QV_OK) return rc;
    const std::string text = SerialFromDeviceId(b);
    std::memset(m_szDeviceID, 0, sizeof m_szDeviceID);
    // Copies at most one byte less than the array holds; the memset before it then supplies the
    // terminator.
    std::memcpy(m_szDeviceID, text.data(), std::min(text.size(), sizeof m_szDeviceID - 1));
    return QV_OK;
}

// Bytes 0 to 3 are the serial number, high byte first: 00 12 D6 87 is 1234567, shown as "C34567".
// If any of bytes 6 to 9 is nonzero, all four go in front as a prefix, giving ten characters
// instead of six.
std::string QVDevCtlCurlew::SerialFromDeviceId(const uint8_t* b) {
    const uint32_t serial = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    std::string text;
    if (b[6] || b[7] || b[8] || b[9]) text.assign(reinterpret_cast<const char*>(b + 6), 4);
    return text + SerialText(serial);
}

// Refreshes the cached EEPROM image and derives the device properties from it. 794 and 995 skip
// this, so for them the properties and the image stay as they were.
uint32_t QVDevCtlCurlew::GetDeviceInfomation() {
    if (m_usProductID == 794 || m_usProductID == 995) return QV_OK;
    const uint32_t rc = DoReadROMInfo();
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "EEPROM read operation failed");
    const uint8_t* e = m_pEEPROM.get();
    m_bEEPROMFlag = (e[127] >> 4) & 1;
    const uint8_t area = e[119];
    // Area codes 0 to 3, 5 and 7 are kept; 4, 6 and everything from 8 up fall back to 0.
    m_props.areaCode = (area == 4 || area == 6 || area >= 8) ? 0 : area;
    // Two separate marks disable Wi-Fi. In byte 328 bits 5 and 4 must read exactly 01, so 0x10
    // disables and 0x30 does not; in byte 346 the top bit is enough.
    m_props.wifiDisabled = (e[328] & 0x30) == 0x10 || (e[346] & 0x80);
    return QV_OK;
}

uint32_t QVDevCtlCurlew::DoADFCheck() {
    CurlewHardwareStatus st{};
    // The status read acts as a gate: if it fails, even with QV_ERR_STATUS_NOT_GOOD, the Petrel
    // check is not started.
    const uint32_t rc = GetHardwareStatus(&st);
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "Getting hardware status failed");
    return QVDevCtlPetrel::DoADFCheck();
}

// --- batch reservation

void QVDevCtlCurlew::PutIdValues(uint8_t* out, const std::string& id) {
    // Up to 16 hexadecimal characters fill the first value; of a longer id the last 16 go to the
    // second. Each value goes least significant byte first, so its bytes read in the text's order.
    const size_t split = id.size() > 16 ? id.size() - 16 : id.size();
    // A 24-character id is cut into 8 and 16 characters. The first value then fills bytes 4 to 7
    // behind four zero bytes, the second fills bytes 8 to 15. An empty id writes 16 zero bytes.
    const std::string parts[2] = {id.substr(0, split), id.substr(split)};
    for (int i = 0; i < 2; ++i) {
        uint64_t v = 0;
        // The swap here and the low-byte-first loop below cancel out, so the digits appear in
        // reading order, padded with zeros in front: "12AB" ends in 12 AB. Dropping only one of
        // the two would reverse the id.
        if (!parts[i].empty()) v = __builtin_bswap64(std::strtoull(parts[i].c_str(), nullptr, 16));
        for (int b = 0; b < 8; ++b)
            out[8 * i + b] = uint8_t(v >> (8 * b));
    }
}

// Reserves the scanner for a batch or releases it. Without a reason flag it sends nothing when the
// wanted state is already recorded. With one, the command is sent regardless and m_bBatchMode
// stays as it is, so a forced command doesn't disturb the ordinary begin and end pairing.
uint32_t QVDevCtlCurlew::DoBatch(bool begin) {
    const bool reason = m_bForceBatchCommand || m_bBatchReasonPower || m_bBatchReasonCloud;
    if (begin == m_bBatchMode && !reason) return QV_OK;
    if (!m_bDeviceOpened) return QV_DEVFAIL(kSrc, QV_ERR_NOT_OPEN, "Device can not be created");
    const uint16_t pid = m_usProductID;
    // Begin codes are even and the matching end code is one higher: pick(22) gives 22 to begin and
    // 23 to end.
    const auto pick = [begin](uint8_t on) { return uint8_t(begin ? on : on + 1); };
    uint8_t mode;
    // When several reasons are set, force wins over power and power over cloud; the plain pair 4
    // and 5 applies when none is set.
    if (anyOf(pid, {968, 969, 971, 5108, 5535, 5676, 5682}))
        mode = m_bForceBatchCommand  ? pick(6)
               : m_bBatchReasonPower ? pick(22)
               : m_bBatchReasonCloud ? pick(14)
                                     : pick(4);
    else if (pid == kRaven && strncasecmp(m_props.firmware, "0G01", 4) < 0)
        mode = pick(0);
    else
        mode = m_bForceBatchCommand ? pick(6) : pick(4);
    // The list is a 4-byte header, the page code, the page length and the page body. The length
    // counts what follows it, so 4 + 2 + 6 makes the 12 bytes sent. The longer forms keep to this:
    // 0x12 gives 24 and 0x24 gives 42.
    uint8_t list[42] = {0, 0, 0, 0, 0x2C, 6, mode};
    uint8_t length = 12;
    if (pid == 794 || pid == 995) {
        // The Harrier and Merlin name the profile, or the connector and account of a reason.
        if (!reason) {
            length = 24;
            list[5] = 0x12;
            list[6] = begin ? 4 : 5;
            const auto profile = m_host ? m_host->profileCommonKeyText(24) : std::nullopt;
            PutIdValues(list + 8, profile ? *profile : std::string());
        } else {
            length = 42;
            list[4] = 0x27, list[5] = 0x24;
            list[6] = begin ? 1 : 0;
            // Here power and cloud win over force, unlike in the mode code above: with both force
            // and power set this byte is 2.
            list[9] = (m_bBatchReasonPower || m_bBatchReasonCloud) ? 2 : 1;
            auto* notes = dynamic_cast<QVTouchPanelHost*>(m_host);
            // A host without the touch panel interface gives an empty map, whose missing entries
            // become empty text and so zero ids.
            const QVariantMap connector = notes ? notes->connectorId() : QVariantMap();
            PutIdValues(list + 10, connector.value(QStringLiteral("local_id")).toString().toStdString());
            PutIdValues(list + 26, connector.value(QStringLiteral("account_id")).toString().toStdString());
        }
    }
    const uint8_t cdb[6] = {0x15, 0x10, 0, 0, length, 0};
    const uint32_t rc = Exchange("Mode Select", cdb, 6, DataPhase::Out, list, length, nullptr, 0);
    // A failed command, begin or end, records no batch. The next begin is therefore sent again,
    // while a further plain end is skipped.
    if (!reason) m_bBatchMode = rc == QV_OK ? begin : false;
    return rc;
}

// --- scan cycle

uint32_t QVDevCtlCurlew::DoSetPreReadMode() {
    // These two models need no pre-read command, and reporting QV_OK lets DoScanModeSetting go on
    // to the mode pages.
    if (m_usProductID == 794 || m_usProductID == 995) return QV_OK;
    if (!IsRobin()) return QVDevCtlGrebe::DoSetPreReadMode();
    // Resolutions other than 600 are treated as 300. DoSetWindowInfo applies the same rule and the
    // same area table, so the pre-read and the window describe the same sheet.
    const uint16_t res = m_props.xRes == 600 ? 600 : 300;
    uint32_t w = 0, l = 0;
    if (!robinArea(m_props.paperSize, res, m_props.customWidth, m_props.customHeight, &w, &l))
        return QV_DEVFAIL(kSrc, QV_ERR_PAGE_SIZE, "Proper page size");
    uint8_t p[32] = {0};
    std::memcpy(p, "SET PRE READMODE", 16);
    putBe(p + 16, res, 2);
    putBe(p + 18, res, 2);
    putBe(p + 20, w, 4);
    putBe(p + 24, l, 4);
    // The same value that DoSetWindowInfo puts into imageComposition; keep the two in step.
    p[28] = 5;
    const uint8_t cdb[6] = {0x1D, 0, 0, 0, 0x20, 0};
    return Exchange("Set PreRead Mode", cdb, 6, DataPhase::Out, p, 32, nullptr, 0);
}

// Sends the pre-read mode and then the mode pages in ascending number, stopping at the first
// failure, so an error can leave the scanner with only part of the settings. Pages that a model
// does not take are skipped without renumbering the later ones.
uint32_t QVDevCtlCurlew::DoScanModeSetting() {
    uint32_t rc = DoSetPreReadMode();
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "SetPreReadMode failed");
    const uint32_t ps = m_props.paperSize;
    const uint8_t t = m_ucHardWareType;
    const bool plover = t == 50, tamarack = IsTamarack();
    // The continue mode 2 (the scanner feeds on by itself); the REST family's panel sets it as its
    // separation mode.
    const bool continuing = m_ucContinueMode == 2 || (tamarack && m_nSeparationMode == 2);
    // In each page the second byte counts the bytes after it, so 0x06 goes with 8 bytes and 0x10
    // in the last page with 18.
    uint8_t p3c[8] = {0x3C, 0x06, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00};
    if (FalconGroup()) {
        p3c[3] = 0x80, p3c[5] = 0xC0;
    } else {
        // A business card sets byte 3 alone. Automatic and long paper also raise byte 5 from 0x80
        // to 0xC0, as the Falcon group does for every size.
        if (ps == PAPER_BUSINESS_CARD) p3c[3] = 0x80;
        if (ps == PAPER_AUTO || ps == PAPER_LONG) p3c[3] = 0x80, p3c[5] = 0xC0;
        if (IsRobin() && ps == PAPER_AUTO) p3c[4] = 0x08;
    }
    if ((rc = SendModePage(1, p3c, 8)) != QV_OK) return QV_DEVFAIL(kSrc, rc, "Selecting mode failed");
    const uint8_t mf = m_props.multiFeed;
    uint8_t p38[8] = {0x38, 0x06, 0x89, 0, 0, 0, 0, 0};
    // The first matching branch wins, so on these four types continuous feeding overrides the
    // multi-feed setting. Type 52 isn't listed: it gets to the later branches even when it feeds
    // continuously.
    if ((t == 17 || t == 18 || t == 19 || t == 51) && continuing)
        p38[2] = 0xD0;
    else if (plover)
        p38[2] = (mf == 1 || m_bPloverOption) ? 0x80 : 0x89;
    else if (mf == 1)
        p38[2] = 0x80;
    else if (mf == 2)
        p38[2] = (tamarack && m_host && m_host->disableMFDetect()) ? 0xC0 : 0xD0;
    else if (tamarack)
        p38[2] = 0xC9;
    if (plover && m_bPloverOption) p38[6] = 0x80;
    if (tamarack) {
        auto* panel = dynamic_cast<QVTouchPanelHost*>(m_host);
        // Gives 0x0C normally and 0x08 when the panel reports the function as temporarily
        // disabled. Without a panel the result is 0x0C as well.
        p38[5] = uint8_t(0x08 | (panel && panel->rppTemporaryDisabled() ? 0 : 0x04));
    }
    if ((rc = SendModePage(2, p38, 8)) != QV_OK) return QV_DEVFAIL(kSrc, rc, "Selecting mode failed");
    if (NewerGroup()) {
        const uint8_t p35[8] = {0x35, 0x06, 0x00, 0x81, 0, 0, 0, 0};
        if ((rc = SendModePage(3, p35, 8)) != QV_OK)
            return QV_DEVFAIL(kSrc, rc, "Double side data forward command, andselecting mode failed");
    }
    uint8_t p3a[8] = {0x3A, 0x06, uint8_t(IsRobin() ? 0x80 : 0xC0), 0, 0, 0, 0x80, 0};
    if (!IsRobin()) {
        // Continuous feeding clears byte 6 only for these ids; 995 is absent and keeps 0x80.
        static constexpr uint16_t feedOn[] = {5535, 970, 971, 5680, 5682, 794};
        if (continuing && std::find(std::begin(feedOn), std::end(feedOn), m_usProductID) != std::end(feedOn))
            p3a[6] = 0x00;
        if (plover) {
            // The option moves the Plover between two byte pairs: without it bytes 2 and 6 are C0
            // and 00, with it both are 80.
            if (!m_bPloverOption) p3a[6] = 0x00;
            if (m_bPloverOption) p3a[2] = 0x80;
        }
    }
    if ((rc = SendModePage(4, p3a, 8)) != QV_OK)
        return QV_DEVFAIL(kSrc, rc, "Baffard scan command, and selecting mode failed");
    if (FalconGroup()) {
        uint8_t p2b[18] = {0x2B, 0x10, 0x80, 0x80, 0x80, 0x00};
        if (tamarack) p2b[3] = 0xC0;
        // Byte 4 is 0x80 at 600 dpi and 0x90 at any other resolution.
        if (m_props.xRes != 600) p2b[4] = 0x90;
        if ((rc = SendModePage(5, p2b, 18)) != QV_OK)
            return QV_DEVFAIL(kSrc, rc, "Page type detection command, and selecting mode failed");
    }
    return QV_OK;
}

uint32_t QVDevCtlCurlew::DoSetWindowInfo() {
    // The window built below applies only to models outside the newer group, and only to paper
    // sizes that robinArea knows.
    if (NewerGroup()) return QVDevCtlThrush::DoSetWindowInfo();
    const uint16_t res = m_props.xRes == 600 ? 600 : 300;
    uint32_t w = 0, l = 0;
    if (!robinArea(m_props.paperSize, res, m_props.customWidth, m_props.customHeight, &w, &l))
        return QV_DEVFAIL(kSrc, QV_ERR_PAGE_SIZE, "Proper page size");
    QVPetrel_WINDOW_INFO win{};
    win.xRes = win.yRes = res;
    win.width = win.vendorWidth = w;
    win.length = win.vendorLength = l;
    win.imageComposition = 5;
    win.compressionType = 0x81;
    win.compressionArgument = res == 600 ? 10 : 13;
    // Stored before sending, so m_stWindowInfo describes the requested window even if the device
    // then refuses it.
    m_stWindowInfo = win;
    // Automatic and long paper have an area that is only an upper limit, so the page size does not
    // count as fixed.
    m_bFixedPaperSize = (m_props.paperSize == PAPER_AUTO || m_props.paperSize == PAPER_LONG) ? 0 : 1;
    uint32_t rc = QV_OK;
    // Face 1 is the front, 2 the back and 3 both, where one description serves both sides. Any
    // other value sends no window and still returns QV_OK.
    switch (m_props.scanFace) {
    case 1:
        if ((rc = SetWindow(&win, nullptr)) != QV_OK)
            QV_DEVLOG(kSrc, rc, "Front face, and setting Window failed");
        break;
    case 2:
        if ((rc = SetWindow(nullptr, &win)) != QV_OK)
            QV_DEVLOG(kSrc, rc, "Back face, and setting window failed");
        break;
    case 3:
        if ((rc = SetWindow(&win, &win)) != QV_OK)
            QV_DEVLOG(kSrc, rc, "Double faces, and setting window failed");
        break;
    default:
        break;
    }
    return rc;
}

uint32_t QVDevCtlCurlew::EndPaperCheck() {
    if (!m_bDeviceOpened) return QV_DEVFAIL(kSrc, QV_ERR_NOT_OPEN, "Device can not be created");
    const bool tamarack = m_usProductID == 794 || m_usProductID == 995;
    // The operand 0x09 sits in byte 4 for 794 and 995 and in byte 1 for the rest. No data follows;
    // the answer is the command's status alone, which WaitPreviousSheet interprets.
    const uint8_t cdb[10] = {
        0xF1, uint8_t(tamarack ? 0 : 0x09), 0, 0, uint8_t(tamarack ? 0x09 : 0), 0, 0, 0, 0, 0};
    return Exchange("Paper End Check", cdb, 10, DataPhase::None, nullptr, 0, nullptr, 0);
}

// Polls until the device has finished the sheet before. A good status ends the wait at once;
// otherwise the sense data decides whether to poll again, succeed or give up. It blocks its
// thread, in the normal case for no more than about two minutes.
uint32_t QVDevCtlCurlew::WaitPreviousSheet() {
    const uint64_t start = m_clock->nowMillis();
    for (;;) {
        const uint32_t rc = EndPaperCheck();
        if (rc == QV_OK) return QV_OK;
        // Status 2 is the SCSI check condition, the one case where sense data explains the
        // refusal. Any other failure ends the wait immediately.
        if (rc != QV_ERR_STATUS_NOT_GOOD || m_ucLastStatus != 2)
            return QV_DEVFAIL(kSrc, rc, "The EndPaperCheck() function returns an error");
        // The pause keeps the loop from flooding the device; with 200 ms a round, the 120000 ms
        // limit allows about 600 rounds.
        m_clock->sleepMillis(200);
        if (m_clock->nowMillis() - start > kPreviousSheetLimitMs)
            return QV_DEVFAIL(kSrc, QV_ERR_STATUS_NOT_GOOD, "Paper End Check and time is more than 120000");
        const uint32_t e = GetProperError();
        // Not ready means that the sheet is still on its way, so polling goes on. No sense means
        // that nothing is wrong and counts as finished.
        if (e == QV_ERR_NOT_READY) continue;
        if (e == QV_ERR_NO_SENSE) return QV_OK;
        return e;
    }
}

uint32_t QVDevCtlCurlew::DoEndPaperCheck(bool firstSheet) {
    // The first sheet has none before it to wait for.
    return firstSheet ? uint32_t(QV_OK) : WaitPreviousSheet();
}

void QVDevCtlCurlew::DeleteLastScannedA3SheetImageForRobin() {
    // The first half handed on stays a single page; no partner is waited for any more.
    if (m_host) {
        const uint8_t f = m_host->a3ScanFinishFlag();
        if (f == 1 || f == 2) m_host->setA3ScanFinishFlag(0);
    }
    // Cleared even without a host, since the half is tracked in this object as well as in the
    // host's flag.
    m_bA3CarrierSheetHalf = 0;
}

void QVDevCtlCurlew::DeleteLastScannedA3SheetImageForRobinWhenStopScan() {
    // Acts only when a first half is still waiting for its partner; a completed pair keeps the
    // host's flag.
    if (m_bA3CarrierSheetHalf == 1) DeleteLastScannedA3SheetImageForRobin();
}

uint32_t QVDevCtlCurlew::DoEndWaitingScan() {
    // The keyword is exactly 16 characters, and the literal's terminator is not sent.
    return DiagnosticWrite("End Waiting Scan", reinterpret_cast<const uint8_t*>("END WAITING SCAN"), 16);
}

// Tells whether a page length could be half of a carrier sheet, which is only considered for
// automatic or long paper. 3508 pixels at 300 dpi are about 297 mm and pass; at 600 dpi they are
// about 148.5 mm and fail. Both limits, 150 and 400 mm, are inclusive.
bool QVDevCtlCurlew::IsA3CarrierSheetSize(uint32_t pixels) {
    const uint32_t ps = m_props.paperSize;
    if (pixels == 0 || (ps != PAPER_AUTO && ps != PAPER_LONG)) return false;
    const bool tamarack = m_usProductID == 794 || m_usProductID == 995;
    const double res =
        (NewerGroup() && !tamarack) ? double(m_props.yRes) : (m_props.yRes == 600 ? 600.0 : 300.0);
    // Protects the division below from a resolution that was never set.
    if (res <= 0) return false;
    const double mm = pixels * 25.4 / res;
    return mm >= 150 && mm <= 400;
}

uint32_t QVDevCtlCurlew::CheckAndUpdateA3CarrierSheetStatus(const QV_SCAN_PARAMS& p, A3PairFlag* flag,
                                                            bool separateMode) {
    // The last-seen value is a member because the two halves arrive in separate calls.
    return PairA3CarrierSheetHalf(p, flag, &m_nA3HalfLastSeen, separateMode, kSrc);
}

// --- power, battery saving, dates

uint32_t QVDevCtlCurlew::SetSelfTestDate(uint8_t year, uint8_t month, uint8_t day, uint8_t hour,
                                         uint8_t minute, uint8_t second) {
    // 16 bytes of keyword, a zero byte and six date bytes make 23. The GMT form has the same start
    // but carries ten bytes after the zero, hence 27.
    uint8_t p[23];
    std::memcpy(p, "FIRST READ DATE ", 16);
    const uint8_t date[7] = {0, year, month, day, hour, minute, second};
    std::memcpy(p + 16, date, 7);
    return DiagnosticWrite("Set Self Test Date", p, sizeof p);
}

uint32_t QVDevCtlCurlew::SetSelfTestDateGMT(const uint8_t date[10]) {
    uint8_t p[27];
    std::memcpy(p, "FIRST READ DATE ", 16);
    p[16] = 0;
    std::memcpy(p + 17, date, 10);
    return DiagnosticWrite("Set Self Test Date GMT", p, sizeof p);
}

// Sends the host's local time, with the offset from UTC added if the device supports that form.
// Failure is logged and also returned.
uint32_t QVDevCtlCurlew::SetFirstReadDate() {
    const std::time_t t = std::time(nullptr);
    std::tm lt{};
    localtime_r(&t, &lt);
    // tm_year counts from 1900, so 2024 is 124 and goes out as 24. tm_mon starts at 0 and needs
    // the 1 added.
    const uint8_t d[6] = {uint8_t(lt.tm_year % 100), uint8_t(lt.tm_mon + 1), uint8_t(lt.tm_mday),
                          uint8_t(lt.tm_hour),       uint8_t(lt.tm_min),     uint8_t(lt.tm_sec)};
    uint32_t rc;
    // The longer form needs the flag read by GetDeviceStatus and firmware after "0H00"; "0H00"
    // itself still gets the short one.
    if (m_bGMTSelfTestDate && strncasecmp(m_props.firmware, "0H00", 4) > 0) {
        // The sign is reversed: nine hours east of UTC is +32400 seconds and goes out as -32400,
        // the bytes FF FF 81 70.
        const uint32_t offset = uint32_t(-int32_t(lt.tm_gmtoff));
        uint8_t g[10];
        std::memcpy(g, d, 6);
        putBe(g + 6, offset, 4);
        rc = SetSelfTestDateGMT(g);
    } else {
        rc = SetSelfTestDate(d[0], d[1], d[2], d[3], d[4], d[5]);
    }
    if (rc != QV_OK) QV_DEVLOG(kSrc, rc, "Setting test date failed");
    return rc;
}

uint32_t QVDevCtlCurlew::SetTimeSetting(const char* logName, const char* keyword, uint8_t value,
                                        uint8_t second) {
    uint8_t p[18];
    // The keyword must have at least 16 characters; short ones are padded with spaces by the
    // caller. The terminator is not copied, as the two values follow directly.
    std::memcpy(p, keyword, 16);
    p[16] = value, p[17] = second;
    return DiagnosticWrite(logName, p, sizeof p);
}

uint32_t QVDevCtlCurlew::GetTimeSetting(const char* logName, const char* keyword, uint8_t* value,
                                        uint8_t* second) {
    if (!value || !second) return QV_ERR_BAD_ARGUMENT;
    uint8_t b[2] = {0};
    uint32_t got = 0;
    uint32_t rc = DiagnosticRead(logName, keyword, b, 2, &got, false);
    if (rc == QV_OK && got != 2) rc = QV_ERR_READ_DATA;
    // Both outputs are written together and only after a full two-byte reply, so on failure the
    // caller's values survive.
    if (rc == QV_OK) *value = b[0], *second = b[1];
    return rc;
}

uint32_t QVDevCtlCurlew::DoSetDevicePowerOffTime(uint8_t value, uint8_t second) {
    return SetTimeSetting("Set Device Powoff Time", "SET POWOFF TIME ", value, second);
}

uint32_t QVDevCtlCurlew::DoGetDevicePowerOffTime(uint8_t* value, uint8_t* second) {
    return GetTimeSetting("Get Device Powoff Time", "GET POWOFF TIME ", value, second);
}

uint32_t QVDevCtlCurlew::DoSetBatterySaveTime(uint8_t value, uint8_t second) {
    // On the Robin the top bit is always set, whatever the caller passes.
    return SetTimeSetting("Set Battery Save Time", "SET BTR SAVE TIM",
                          IsRobin() ? uint8_t(value | 0x80) : value, second);
}

uint32_t QVDevCtlCurlew::DoGetBatterySaveTime(uint8_t* value, uint8_t* second) {
    return GetTimeSetting("Get Battery Save Time", "GET BTR SAVE TIM", value, second);
}

// The time is stored in steps of 15 minutes, so 60 becomes 4 and 1890 becomes 126; 3 minutes has
// the special code 127. Any other time keeps the device's current code, which is why the setting
// is read first.
uint32_t QVDevCtlCurlew::DoSetPowerOff(bool off, uint32_t minutes, uint32_t) {
    uint8_t current = 0, second = 0;
    const uint32_t rc = DoGetDevicePowerOffTime(&current, &second);
    if (rc != QV_OK) return rc;
    uint8_t code = current & 0x7F;
    if (minutes >= 15 && minutes <= 1890 && minutes % 15 == 0)
        code = uint8_t(minutes / 15);
    else if (minutes == 3)
        code = 127;
    uint8_t value = code;
    // Switching off sets the top bit. The Robin loses the stored time this way, while other models
    // keep it: code 4 becomes 0x84.
    if (off) value = IsRobin() ? uint8_t(0x80) : uint8_t(code | 0x80);
    return DoSetDevicePowerOffTime(value, value == 127 ? 6 : 30);
}

uint32_t QVDevCtlCurlew::DoSetBatterySave(bool off, uint32_t time, uint32_t) {
    uint8_t current = 0, second = 0;
    const uint32_t rc = DoGetBatterySaveTime(&current, &second);
    if (rc != QV_OK) return rc;
    // Times from 1 to 126 are used as they are, and anything else keeps the current byte,
    // including its top bit.
    uint8_t value = (time >= 1 && time <= 126) ? uint8_t(time) : current;
    // On the Robin off is 0x80 with no time in it, whereas a time of 10 goes out as 0x8A, because
    // DoSetBatterySaveTime adds the top bit.
    if (off) value = IsRobin() ? uint8_t(0x80) : uint8_t(value | 0x80);
    return DoSetBatterySaveTime(value, 1);
}

// --- EEPROM

uint32_t QVDevCtlCurlew::GetEEPROMInfo(uint8_t* buffer, uint32_t length, uint32_t* received) {
    return QVDevCtlGrebe::E2TRead(buffer, length, received);
}

// source is the start of the whole image, not the byte to write: the byte is taken at
// source[position], so the image must reach that far. The message has room for one data byte, so
// length should be 1, as DoWriteROMInfo passes.
uint32_t QVDevCtlCurlew::WriteEEPROMInfo(const uint8_t* source, uint32_t length, uint32_t position) {
    if (!source || length == 0 || position >= 512) return QV_ERR_BAD_ARGUMENT;
    uint8_t p[21];
    std::memcpy(p, "DEBUG,E2T,WRT  W", 16);
    putBe(p + 16, position, 2);
    putBe(p + 18, length, 2);
    p[20] = source[position];
    uint32_t rc = DiagnosticWrite("EEPROM write", p, sizeof p);
    if (rc != QV_OK) return rc;
    // Follows each accepted byte and is sent only if the first command succeeded; its result is
    // the one returned.
    return DiagnosticWrite("EEPROM write", reinterpret_cast<const uint8_t*>("DEBUG,E2P,WRT   "), 16);
}

// Reads into a local buffer, so a failed exchange leaves the cached image as it was. A short reply
// is different: it discards the cache, and callers must not use the image after an error.
uint32_t QVDevCtlCurlew::DoReadROMInfo() {
    uint8_t buf[512] = {0};
    uint32_t got = 0;
    const uint32_t rc = DoCheckReturnError(GetEEPROMInfo(buf, sizeof buf, &got));
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "read EEPROM failed");
    if (got < sizeof buf) {
        m_pEEPROM.reset();
        return QV_DEVFAIL(kSrc, QV_ERR_GENERAL, "can't get EEPROM value");
    }
    // Allocates a new buffer, so pointers taken from m_pEEPROM before this call become invalid.
    m_pEEPROM = std::make_unique<uint8_t[]>(512);
    std::memcpy(m_pEEPROM.get(), buf, 512);
    return QV_OK;
}

uint32_t QVDevCtlCurlew::DoWriteROMInfo(uint32_t position, uint8_t value) {
    if (!m_pEEPROM || position >= 512) return QV_ERR_BAD_ARGUMENT;
    // The cache is changed first because WriteEEPROMInfo takes the byte from it. If the write
    // fails, the cache holds the new value while the device may not, until DoReadROMInfo runs
    // again.
    m_pEEPROM[position] = value;
    const uint32_t rc = DoCheckReturnError(WriteEEPROMInfo(m_pEEPROM.get(), 1, position));
    if (rc != QV_OK) QV_DEVLOG(kSrc, rc, "write EEPROM failed");
    return rc;
}

// Returns 0 when the key was found, 1 when no line matches and -1 without text or record. The
// first matching line wins, and the record's values change only in that case.
int32_t QVDevCtlCurlew::GetValueFromCSV(CSVDeviceInfo* record) const {
    if (m_strCSVFile.empty() || !record) return -1;
    std::istringstream in(m_strCSVFile);
    std::string line;
    while (std::getline(in, line)) {
        const size_t b = line.find_first_not_of(" \t\r\n");
        if (b == std::string::npos) continue;
        line = line.substr(b, line.find_last_not_of(" \t\r\n") - b + 1);
        if (line[0] == ';') continue;
        char key[100] = {0};
        unsigned v[9] = {0};
        // All ten fields must convert, otherwise the line is skipped. The width 99 leaves room for
        // the terminator in key. Numbers are hexadecimal, and only their low byte is kept, so 1F
        // means 31.
        if (std::sscanf(line.c_str(), "%99[^,],%x,%x,%x,%x,%x,%x,%x,%x,%x", key, &v[0], &v[1], &v[2], &v[3],
                        &v[4], &v[5], &v[6], &v[7], &v[8]) != 10)
            continue;
        if (std::strcmp(key, record->key) != 0) continue;
        for (int i = 0; i < 9; ++i)
            record->values[i] = uint8_t(v[i]);
        return 0;
    }
    return 1;
}

// Fills nine EEPROM bytes once, from the device's line in the CSV text or from defaults, and
// verifies them. Each failure is logged and ends the update; bytes already written are not put
// back.
void QVDevCtlCurlew::DoEEPRomUpdate() {
    static constexpr uint32_t kPositions[9] = {2, 3, 4, 5, 7, 83, 84, 85, 221};
    static constexpr uint8_t kDefaults[9] = {0x86, 0x04, 0x09, 0x08, 0x88, 0x0C, 0x08, 0x1F, 0x19};
    if (DoReadROMInfo() != QV_OK) {
        QV_DEVLOG(kSrc, QV_ERR_GENERAL, "EEPROM read operation failed");
        return;
    }
    const uint8_t* e = m_pEEPROM.get();
    // If either byte is 0 all nine are written. Position 221 comes last in the table, so when it
    // was 0 and the run breaks off before it, the next call starts over.
    if (e[85] != 0 && e[221] != 0) return; // already set
    const uint32_t serial = uint32_t(e[100]) << 16 | uint32_t(e[101]) << 8 | e[102];
    // The same limit as in SerialText, which would give dashes and thus a meaningless key.
    if (serial >= 3000000) {
        QV_DEVLOG(kSrc, QV_ERR_GENERAL, "EEPROM read operation failed");
        return;
    }
    CSVDeviceInfo record{};
    // The key is four characters from the EEPROM, the last of them stored apart from the rest, and
    // the six of the serial text, with the terminator at index 10.
    const char prefix[4] = {char(e[92]), char(e[93]), char(e[94]), char(e[120])};
    std::memcpy(record.key, prefix, 4);
    std::memcpy(record.key + 4, SerialText(serial).c_str(), 6);
    record.key[10] = 0;
    if (GetValueFromCSV(&record) != 0) std::memcpy(record.values, kDefaults, 9);
    for (int i = 0; i < 9; ++i) {
        if (DoWriteROMInfo(kPositions[i], record.values[i]) != QV_OK) {
            QV_DEVLOG(kSrc, QV_ERR_GENERAL, "EEPROM write operation failed");
            return;
        }
    }
    // Read afresh because DoWriteROMInfo has already put the new values into the cache; comparing
    // without this would only check them against themselves.
    if (DoReadROMInfo() != QV_OK) {
        QV_DEVLOG(kSrc, QV_ERR_GENERAL, "EEPROM read operation failed");
        return;
    }
    for (int i = 0; i < 9; ++i) {
        if (m_pEEPROM[kPositions[i]] != record.values[i]) {
            QV_DEVLOG(kSrc, QV_ERR_GENERAL, "EEPROM check operation failed");
            return;
        }
    }
    QV_DEVLOG(kSrc, QV_OK, "Update completed");
}

} // namespace qv::device
