// The touch-panel class: its command exchange, panel display and control, counter clear, job end,
// panel state thread, host-id keywords, panel settings and configuration area.

#include "qv/device/QVDevCtlFalcon.h"

#include "ByteOrder.h"

#include "qv/device/DevLog.h"
#include "qv/device/QVDevCtlCommandLog.h"
#include "qv/device/QVUSBDriver.h"

#include <cstring>

namespace qv::device {

using namespace bytes;

namespace {
constexpr const char* kSrc = "QVDeviceCtl/QVDevCtlFalcon";

} // namespace

// These times are shared by all objects of the class, and the constructor sets them to zero.
// Creating another object therefore resets them for those that already exist.
std::atomic<uint64_t> QVDevCtlFalcon::s_u64LastUserIDTime{0};
std::atomic<uint64_t> QVDevCtlFalcon::s_u64LastPanelTime{0};
std::atomic<uint64_t> QVDevCtlFalcon::s_u64LastExitTime{0};

uint16_t tag_recv_getreadtime_st::value0() const {
    // Copying the bytes avoids an unaligned access. The value is in host byte order only because
    // GetReadTime2 has converted it.
    uint16_t v;
    std::memcpy(&v, bytes, 2);
    return v;
}
// The offset is not checked, so four bytes must lie behind it. GetReadTime2 converts the fields at
// 16, 20, 32 and 36; other offsets give the bytes in the order they were received.
uint32_t tag_recv_getreadtime_st::value(int offset) const {
    uint32_t v;
    std::memcpy(&v, bytes + offset, 4);
    return v;
}

QVDevCtlFalcon::QVDevCtlFalcon(QVScanHost* host, qv::Clock* clock) : QVDevCtlCurlew(host, clock) {
    s_u64LastUserIDTime = 0;
    s_u64LastPanelTime = 0;
    s_u64LastExitTime = 0;
}

QVDevCtlFalcon::~QVDevCtlFalcon() {
    // The thread works on this object, so it has to be joined before the members it uses are
    // destroyed.
    DestroyLCDStatusCheckThread();
}

uint32_t QVDevCtlFalcon::DoInitailize(std::string* out) {
    const uint32_t rc = QVDevCtlGrebe::DoInitailize(out);
    if (rc != QV_OK) QV_DEVLOG(kSrc, rc, "(Falcon) Initailize failed");
    return rc;
}

// --- the command exchange

uint32_t QVDevCtlFalcon::Command(const char* logName, const uint8_t* cdb, DataPhase phase, uint8_t* data,
                                 uint32_t length, uint32_t* received, bool logData) {
    // One exchange runs in a fixed order: command block, optional data in one direction, then the
    // status byte. A transport failure returns at once and leaves m_ucLastStatus from an earlier
    // command, so callers may interpret it only after QV_ERR_STATUS_NOT_GOOD or success.
    if (received) *received = 0;
    if (!m_bDeviceOpened) return QV_DEVFAIL(kSrc, QV_ERR_NOT_OPEN, "Device not created");
    // The operation code decides the block length: 0xF1 is sent as 10 bytes, 0x1C and 0x1D as 6.
    // The caller's array must be at least that long.
    const uint32_t cdbLength = cdb[0] >= 0xE0 ? 10 : 6;
    m_quietExchange = logName == nullptr;
    // A null log name makes the exchange quiet. The guard clears the flag on every return path, so
    // an early failure cannot silence the next command.
    struct Reset {
        bool& q;
        ~Reset() { q = false; }
    } reset{m_quietExchange};
    LogCommandStart(logName);
    if (RawWriteCommand(cdb, cdbLength) != QV_OK) {
        m_nLastDriverError = m_pobjQVUSBDriver ? m_pobjQVUSBDriver->LastError() : 0;
        return QV_DEVFAIL(kSrc, QV_ERR_SEND_COMMAND, "Sending command to device failed");
    }
    LogBytes(LOG_CDB, cdb, cdbLength);
    if (phase == DataPhase::Out) {
        if (m_pobjQVUSBDriver->RawWriteData(data, length) != QV_OK) {
            m_nLastDriverError = m_pobjQVUSBDriver->LastError();
            return QV_DEVFAIL(kSrc, QV_ERR_SEND_DATA, "Sending data to device (out) failed");
        }
        if (logData) LogBytes(LOG_DATA_SEND, data, length);
    } else if (phase == DataPhase::In) {
        uint32_t got = 0;
        if (m_pobjQVUSBDriver->RawReadData(data, length, &got) != QV_OK) {
            m_nLastDriverError = m_pobjQVUSBDriver->LastError();
            return QV_DEVFAIL(kSrc, QV_ERR_READ_DATA, "Receiving data (in) failed");
        }
        if (received) *received = got;
        if (logData) LogBytes(LOG_DATA_RECEIVE, data, got);
    }
    uint8_t status = 0;
    if (RawReadStatus(&status) != QV_OK) {
        m_nLastDriverError = m_pobjQVUSBDriver ? m_pobjQVUSBDriver->LastError() : 0;
        return QV_DEVFAIL(kSrc, QV_ERR_READ_STATUS, "Receiving status byte failed");
    }
    // Stored before the status is judged, because callers use it to tell busy from a check
    // condition after the general "not good" error.
    m_ucLastStatus = status;
    LogStatusEnd(status);
    if (status != 0) return QV_DEVFAIL(kSrc, QV_ERR_STATUS_NOT_GOOD, "Status not good");
    return QV_OK;
}

// Sends a parameter block with SEND DIAGNOSTIC. The announced length goes big-endian into bytes 2
// to 4, so 32 becomes 00 00 20. It is separate from length, which is the number of bytes really
// handed to the driver.
uint32_t QVDevCtlFalcon::SendDiag(const char* logName, const uint8_t* params, uint32_t length,
                                  uint32_t announced, bool logData) {
    uint8_t cdb[6] = {0x1D, 0, 0, 0, 0, 0};
    putBe(cdb + 2, announced, 3);
    return Command(logName, cdb, DataPhase::Out, const_cast<uint8_t*>(params), length, nullptr, logData);
}

// Fetches the answer to a preceding SendDiag. The allocation is both the length announced in the
// command and the size of the read, so data must have room for it.
uint32_t QVDevCtlFalcon::ReceiveDiag(const char* logName, uint8_t* data, uint32_t allocation,
                                     uint32_t* received, bool logData) {
    uint8_t cdb[6] = {0x1C, 0, 0, 0, 0, 0};
    putBe(cdb + 2, allocation, 3);
    return Command(logName, cdb, DataPhase::In, data, allocation, received, logData);
}

// Runs a keyword exchange: 16 bytes of keyword, padded with spaces or cut to fit, then the extra
// bytes, all in one SendDiag. If a reply buffer is given, ReceiveDiag follows at once; without one
// the exchange ends after the send. A failed send skips the receive.
uint32_t QVDevCtlFalcon::KeywordCommand(const char* logName, const char* keyword, const uint8_t* extra,
                                        uint32_t extraLength, uint32_t announced, uint8_t* reply,
                                        uint32_t replyLength, uint32_t* received) {
    std::vector<uint8_t> p(16 + extraLength, ' ');
    std::memcpy(p.data(), keyword, std::min<size_t>(16, std::strlen(keyword)));
    if (extraLength) std::memcpy(p.data() + 16, extra, extraLength);
    uint32_t rc = SendDiag(logName, p.data(), uint32_t(p.size()), announced);
    if (rc != QV_OK || !reply) return rc;
    uint32_t got = 0;
    rc = ReceiveDiag(logName, reply, replyLength, &got);
    if (received) *received = got;
    return rc;
}

// --- panel display and control

uint32_t QVDevCtlFalcon::ErrorDisplay(uint16_t code, uint32_t count, bool withCount) {
    if (IsType(50) || IsType(18)) return QV_ERR_NOT_AVAILABLE;
    uint8_t p[24] = {0};
    std::memcpy(p, "DISP ERROR      ", 16);
    // Byte 16 tells the panel whether a count follows. The code is big-endian in bytes 18 and 19,
    // the count in bytes 20 to 23, which stay zero when there is none.
    p[16] = withCount ? 0x80 : 0;
    putBe(p + 18, code, 2);
    if (withCount) putBe(p + 20, count, 4);
    return SendDiag("Error Display", p, sizeof p);
}

uint32_t QVDevCtlFalcon::ScannerControl(uint16_t parameter, uint8_t code) {
    uint8_t cdb[10] = {0xF1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    if (IsTamarack()) {
        static const uint8_t kMap[6] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x01};
        // A Tamarack takes the action in byte 4 and ignores the parameter argument. Codes 0 to 5
        // are translated, so 5 becomes 0x01, and higher codes pass unchanged. Byte 5 is 2 only for
        // code 0 with feed mode value 1.
        cdb[4] = code < 6 ? kMap[code] : code;
        cdb[5] = code == 0 && m_ucFeedModeValue == 1 ? 2 : 0;
    } else if (IsType(18)) {
        return QV_ERR_NOT_AVAILABLE;
    } else {
        // Only the low byte of the parameter is sent.
        cdb[1] = uint8_t(parameter);
        cdb[2] = code;
    }
    return Command("Scanner Control", cdb, DataPhase::None, nullptr, 0);
}

uint32_t QVDevCtlFalcon::ClearCounter(bool flag) {
    if (IsType(50) || IsType(18)) return QV_ERR_NOT_AVAILABLE;
    const uint8_t page[8] = {0x2F, 0x06, uint8_t(flag ? 1 : 0), 0, 0, 0, 0, 0};
    const uint32_t rc = ModeSelect(page);
    if (rc != QV_OK) QV_DEVLOG(kSrc, rc, "Selecting mode failed");
    return rc;
}

// Ends the batch and, unless single mode keeps the device, sends a second, forced DoBatch to
// release it. Type 51 is released even in single mode. If the first call failed, its error is
// returned and the result of the release is dropped.
uint32_t QVDevCtlFalcon::DoEndJobAndReleaseAfterScan() {
    const uint32_t rc = DoBatch(false);
    const bool keep = m_bSingleMode && !IsType(51);
    if (rc == QV_OK && keep) return QV_OK;
    if (rc == QV_OK || !keep) {
        // The flag is raised for this one call only and must be lowered again, or later batch
        // calls would be forced too.
        m_bForceBatchCommand = true;
        const uint32_t release = DoBatch(false);
        m_bForceBatchCommand = false;
        if (rc == QV_OK) return release;
    }
    return rc;
}

// --- panel state thread

uint32_t QVDevCtlFalcon::CreateLCDStatusCheckThread() {
    if (m_bLCDStatusThreadRunning) return QV_OK;
    // Set before the thread starts, because its loop ends as soon as it sees false. If the thread
    // cannot be created, the flag is taken back so that a later call can try again.
    m_bLCDStatusThreadRunning = true;
    try {
        m_hLCDStatusThread = std::thread([this] { ThreadLCDStatusCheck(); });
    } catch (...) {
        m_bLCDStatusThreadRunning = false;
        return QV_DEVFAIL(kSrc, QV_ERR_THREAD, "Create thread");
    }
    return QV_OK;
}

void QVDevCtlFalcon::DestroyLCDStatusCheckThread() {
    // The exchange lets only one caller go on to the join; a second call, or one without a running
    // thread, returns at once.
    if (!m_bLCDStatusThreadRunning.exchange(false)) return;
    // Wakes the thread from its wait so that the join need not sit out the full interval.
    m_clock->wakeAll();
    if (m_hLCDStatusThread.joinable()) m_hLCDStatusThread.join();
}

// Polls the panel's wizard mode about every 0.2 seconds while the device is open and awake, the
// host reports its wizard running and the hardware type is 17, 19 or 51. Otherwise it only waits,
// and a wait that reports false ends the loop.
void QVDevCtlFalcon::ThreadLCDStatusCheck() {
    uint32_t mode = 0;
    while (m_bLCDStatusThreadRunning) {
        // The polling is not logged: with the command log on, it is paused for the pass.
        struct PassLog {
            // The log mode is read once per pass and kept, so each Pause gets its Resume even if
            // the mode changes in between or the loop is left by a break.
            bool paused;
            ~PassLog() {
                if (paused) QVDevCtlCommandLog::Resume();
            }
        } passLog{m_host && m_host->logMode()};
        if (passLog.paused) QVDevCtlCommandLog::Pause();
        QVTouchPanelHost* panel = PanelHost();
        const uint8_t t = m_host ? m_host->currentHardwareType() : 0;
        if (panel && m_host && !m_bSystemSleeping && m_bDeviceOpened && m_host->wizardRunningAtStatus4() &&
            (t == 17 || t == 19 || t == 51)) {
            if (!m_clock->waitFor(0.2, m_bLCDStatusThreadRunning)) break;
            // The host's wizard-mode query runs the profile exchange of this object, unlogged.
            const uint32_t rc = panel->getWizardMode(&mode);
            // The host is told only when the mode turns to 2, not while it stays there: successful
            // answers 1, 2, 2, 1, 2 post two notifications.
            if (rc == QV_OK && mode == 2 && m_ucLastLCDStatus != 2)
                panel->postNotification(panelnotes::LCDStatusChange, {{"LCD Status", 2}});
            m_ucLastLCDStatus = uint8_t(mode);
        } else if (!m_clock->waitFor(0.2, m_bLCDStatusThreadRunning)) {
            break;
        }
    }
}

// --- host id

uint32_t QVDevCtlFalcon::RegHostIDData(uint64_t value) {
    uint8_t v[16] = {0};
    // The value fills the first 8 of 16 bytes in the host's own byte order; the rest stay zero.
    // Keyword and value together make the announced 32 bytes.
    std::memcpy(v, &value, 8);
    uint8_t reply[2] = {0};
    uint32_t rc = KeywordCommand("Reg HostID Data", "REG HOSTID DATA ", v, 16, 32, reply, 2, nullptr);
    if (rc != QV_OK) return rc;
    // The low seven bits of the first reply byte report an error, and bit 7 alone is accepted.
    // 0x80 passes, while 0x81 fails and is returned whole as the error code.
    if (reply[0] & 0x7F) return QV_DEVFAIL(kSrc, reply[0], "Data Status not good");
    return QV_OK;
}

uint32_t QVDevCtlFalcon::ClearHostIDData() {
    uint8_t reply[2] = {0};
    uint32_t rc = KeywordCommand("Clear HostID Data", "CLR HOSTID ADATA", nullptr, 0, 16, reply, 2, nullptr);
    if (rc != QV_OK) return rc;
    if (reply[0] & 0x7F) return QV_DEVFAIL(kSrc, reply[0], "Data Status not good");
    return QV_OK;
}

uint32_t QVDevCtlFalcon::GetHostIDLen(uint32_t* length) {
    if (!length) return QV_ERR_BAD_ARGUMENT;
    uint8_t reply[4] = {0};
    uint32_t rc = KeywordCommand("Get HostID Len", "GET HOSTID LEN  ", nullptr, 0, 16, reply, 4, nullptr);
    if (rc != QV_OK) return rc;
    *length = getBe(reply, 2);
    // The length is the first two reply bytes, big-endian, and must be 1 to 504: 01 F8 is 504 and
    // is accepted. An out-of-range value has already been stored in length, so callers must check
    // the return code before using it.
    if (*length < 1 || *length > 504) return QV_DEVFAIL(kSrc, QV_ERR_READ_DATA, "Return Data not good");
    return QV_OK;
}

uint32_t QVDevCtlFalcon::GetHostIDData(uint8_t* record, uint16_t length) {
    if (!record) return QV_ERR_BAD_ARGUMENT;
    // The reply goes into a buffer of its own, so the caller's record is untouched when the
    // exchange fails. The record must hold length bytes.
    std::vector<uint8_t> buffer(length);
    uint32_t rc =
        KeywordCommand("Get HostID Data", "GET HOSTID DATA ", nullptr, 0, 16, buffer.data(), length, nullptr);
    if (rc == QV_OK) std::memcpy(record, buffer.data(), length);
    return rc;
}

// --- panel settings and read time

uint32_t QVDevCtlFalcon::SetDisplayPaperDustInfo(bool show) {
    // The wire value is inverted: 0 shows the information, 1 hides it. The getter decodes it the
    // same way.
    const uint8_t b = show ? 0 : 1;
    return KeywordCommand("Set Display Paper Dust Info", "SET PAP DST INFO", &b, 1, 16, nullptr, 0, nullptr);
}

uint32_t QVDevCtlFalcon::GetDisplayPaperDustInfo(bool* show) {
    if (show) *show = false;
    // Starts as the "hidden" value, matching the false already stored in show.
    uint8_t b = 1;
    const uint32_t rc =
        KeywordCommand("Get Display Paper Dust Info", "GET PAP DST INFO", nullptr, 0, 15, &b, 1, nullptr);
    if (rc == QV_OK && show) *show = b == 0;
    return rc;
}

uint32_t QVDevCtlFalcon::NotiDisplayPaperDustInfo() {
    return KeywordCommand("Noti Display Paper Dust Info", "DSP PAP DST INFO", nullptr, 0, 16, nullptr, 0,
                          nullptr);
}

uint32_t QVDevCtlFalcon::SetQuickMode(uint8_t mode) {
    return KeywordCommand("Set Quick Mode", "SET QUICK MODE  ", &mode, 1, 17, nullptr, 0, nullptr);
}

uint32_t QVDevCtlFalcon::GetQuickMode(uint8_t* mode) {
    if (!mode) return QV_DEVFAIL(kSrc, QV_ERR_BAD_ARGUMENT, "QVDevCtlFalcon::GetQuickMode failed");
    uint8_t b = 0;
    const uint32_t rc = KeywordCommand("Get Quick Mode", "GET QUICK MODE  ", nullptr, 0, 16, &b, 1, nullptr);
    if (rc == QV_OK) *mode = b;
    return rc;
}

uint32_t QVDevCtlFalcon::GetReadTime2(tag_recv_getreadtime_st* record) {
    if (!record) return QV_DEVFAIL(kSrc, QV_ERR_BAD_ARGUMENT, "QVDevCtlFalcon::GetReadTime2 failed");
    uint8_t b[48] = {0};
    const uint32_t rc = KeywordCommand("Get Read Time2", "GET READTIME2   ", nullptr, 0, 16, b, 48, nullptr);
    if (rc != QV_OK) return rc;
    std::memcpy(record->bytes, b, 48);
    // The device sends big-endian numbers. The field at 0 and the four below are rewritten in host
    // order so that value0 and value can copy them directly; the remaining bytes stay as received.
    const uint16_t v0 = uint16_t(getBe(b, 2));
    std::memcpy(record->bytes, &v0, 2);
    for (int off : {16, 20, 32, 36}) {
        const uint32_t v = getBe(b + off, 4);
        std::memcpy(record->bytes + off, &v, 4);
    }
    return QV_OK;
}

uint32_t QVDevCtlFalcon::MeasureReadTime() {
    return KeywordCommand("Measure Read Time", "MEASURE READTIME", nullptr, 0, 16, nullptr, 0, nullptr);
}

// --- configuration area of the Harrier and Merlin

uint32_t QVDevCtlFalcon::readConfData(uint8_t* buffer, uint16_t offset, uint16_t size) {
    if (!buffer) return QV_ERR_BAD_ARGUMENT;
    // The request carries offset and size as two big-endian 16-bit numbers: offset 2704 with size
    // 12 becomes 0A 90 00 0C. With the keyword that makes the announced 20 bytes.
    uint8_t extra[4];
    putBe(extra, offset, 2);
    putBe(extra + 2, size, 2);
    std::vector<uint8_t> b(size);
    uint32_t got = 0;
    const uint32_t rc =
        KeywordCommand("Conf Data Read", "CONF DATA READ  ", extra, 4, 20, b.data(), size, &got);
    if (rc != QV_OK) return rc;
    // A short answer is refused as a whole, and the caller's buffer is written only after this
    // check, so it holds either the full range or its old content.
    if (got != size) return QV_DEVFAIL(kSrc, QV_ERR_READ_DATA, "Receiving data (in) had the wrong length");
    std::memcpy(buffer, b.data(), size);
    return QV_OK;
}

uint32_t QVDevCtlFalcon::sendConfData(uint16_t offset, uint16_t length, const uint8_t* data) {
    // Offset and length precede the data, so 4 data bytes make an announced total of 24. Saving is
    // a separate step through ConfDataSave.
    std::vector<uint8_t> extra(4 + size_t(length));
    putBe(extra.data(), offset, 2);
    putBe(extra.data() + 2, length, 2);
    if (length) std::memcpy(extra.data() + 4, data, length);
    return KeywordCommand("Conf Data Send", "CONF DATA SEND  ", extra.data(), uint32_t(extra.size()),
                          uint32_t(length) + 20, nullptr, 0, nullptr);
}

uint32_t QVDevCtlFalcon::ConfDataSave() {
    return KeywordCommand("Conf Data Save", "CONF DATA SAVE  ", nullptr, 0, 16, nullptr, 0, nullptr);
}

uint32_t QVDevCtlFalcon::getCountForTAMARACK(uint32_t* total, uint32_t* roller, uint32_t* pad) {
    // One read covers three neighbouring big-endian counters: pad at 2704, roller at 2708, total
    // at 2712. Callers may pass null for those they don't need.
    uint8_t b[12];
    const uint32_t rc = readConfData(b, 2704, 12);
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "getCountForTAMARACK failed");
    if (pad) *pad = getBe(b, 4);
    if (roller) *roller = getBe(b + 4, 4);
    if (total) *total = getBe(b + 8, 4);
    return QV_OK;
}

uint32_t QVDevCtlFalcon::DoClearCount(uint8_t which) {
    if (!IsType(52)) return QVDevCtlCurlew::DoClearCount(which);
    // On type 52 only counter 1 can be cleared, and other values are refused before anything is
    // sent. Other types use the inherited command.
    if (which != 1) return QV_DEVFAIL(kSrc, QV_ERR_GENERAL, "counter error");
    const uint8_t zero[4] = {0, 0, 0, 0};
    // Offset 2708 is the roller field that getCountForTAMARACK reads. The zero is sent first and
    // then saved, and a failure of either step is reported.
    uint32_t rc = sendConfData(2708, 4, zero);
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "sendConfData failed");
    rc = ConfDataSave();
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "ConfDataSave failed");
    return QV_OK;
}

uint32_t QVDevCtlFalcon::getDeviceModelColor(uint8_t* value) {
    uint8_t b = 0;
    const uint32_t rc = readConfData(&b, 42, 1);
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "getDeviceModelColor failed");
    if (value) *value = b;
    return QV_OK;
}

uint32_t QVDevCtlFalcon::GetEmmcInfoForTamarack() {
    // The size is chosen so that index 6146, the last byte used below, is still included.
    std::vector<uint8_t> b(6147, 0);
    const uint32_t rc = readConfData(b.data(), 0, 6147);
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "GetEmmcInfoForTamarack failed");
    m_bEEPROMFlag = (b[3] >> 4) & 1;
    const uint8_t area = b[1];
    // Area codes 0 to 3, 5 and 7 are taken over; any other value, such as 4, becomes 0.
    m_props.areaCode = (area <= 3 || area == 5 || area == 7) ? area : 0;
    // Either source is enough: bit 7 of the last byte, or bits 4 and 5 of byte 26 reading exactly
    // 01. There 0x10 disables wifi, but 0x30 does not.
    m_props.wifiDisabled = (b[6146] & 0x80) || (b[26] & 0x30) == 0x10;
    return QV_OK;
}

uint32_t QVDevCtlFalcon::GetDeviceInfomation() {
    // These two product ids take their device information from the configuration area; all others
    // use the inherited query.
    if (m_usProductID != 794 && m_usProductID != 995) return QVDevCtlCurlew::GetDeviceInfomation();
    const uint32_t rc = GetEmmcInfoForTamarack();
    if (rc != QV_OK) QV_DEVLOG(kSrc, rc, "GetEmmcInfoForTamarack is failed");
    return rc;
}

} // namespace qv::device
