// The Wren family's escape-command frame and command set.

#include "qv/device/DevLog.h"
#include "qv/device/QVDevCtlWren.h"
#include "qv/device/QVUSBDriver.h"

#include <algorithm>
#include <cstring>

namespace qv::device {

namespace {

// Drives the scanner by two-byte frames, ESC and a command code, and reads back one
// acknowledgement byte or a block of data. Most command methods only prepare their bytes and hand
// them to Control, ControlWithData, Query or QueryAfterAck, which differ in when an
// acknowledgement is read; GetImageData reads with no frame of its own. A refused command leads to
// a status read, whose error code is then mapped to a QV error. The exchanges share the USB
// driver, the open flag and m_nLastDriverError. Status reads also refresh m_WrenStatus, which
// later decides the line width in window descriptors.
constexpr const char* kSrc = "QVDeviceCtl/QVDevCtlWren";
constexpr uint8_t ESC = 0x1B;
constexpr uint8_t ACK = 0x06;
constexpr uint8_t NAK = 0x15;

// Writes the low n bytes of v, highest first: 300 (0x012C) with n = 2 gives 01 2C. Higher bytes of
// v are dropped when n is smaller than 4.
void putBe(uint8_t* p, uint32_t v, int n) {
    for (int i = 0; i < n; ++i)
        p[i] = uint8_t(v >> (8 * (n - 1 - i)));
}

uint16_t be16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}

// The line widths of a window: kind 0, then kinds 1 and 2, by X resolution.
struct WidthRow {
    // Inclusive upper bound. The search takes the first row that fits, so the rows must stay in
    // ascending order.
    uint16_t upTo;
    uint32_t scanWide, scanHeroni, scan, calWide, calHeroni, cal;
};
// An X resolution of 200 passes over the 150 row and stops at 225. The 0xFFFF row takes every
// 16-bit value above 300.
constexpr WidthRow kWidths[] = {
    {150, 2960, 1360, 1480, 5920, 2720, 2960},
    {225, 4320, 2064, 2100, 5760, 2752, 2800},
    {300, 6640, 2752, 2800, 6640, 2752, 2800},
    {0xFFFF, 5440, 5440, 5440, 5440, 5440, 5440},
};
constexpr uint8_t kHeroniHardwareType = 23;

} // namespace

// ---- the frame ---------------------------------------------------------------------------------

uint32_t QVDevCtlWren::WriteBytes(const uint8_t* data, uint32_t length, uint32_t failure, const char* name) {
    // The caller chooses the error to return, so the driver's own code survives only in
    // m_nLastDriverError.
    if (const uint32_t rc = m_pobjQVUSBDriver->RawWriteData(data, length); rc != QV_OK) {
        m_nLastDriverError = rc;
        return QV_DEVFAIL(kSrc, failure, name);
    }
    return QV_OK;
}

// Sends the frame without waiting. The caller has to read the acknowledgement or the data before
// another command goes out, because replies are matched to commands by order alone.
uint32_t QVDevCtlWren::WriteFrame(uint8_t code, const char* name) {
    const uint8_t frame[2] = {ESC, code};
    return WriteBytes(frame, 2, QV_ERR_SEND_COMMAND, name);
}

// Takes one byte from the device and sorts it into ACK, NAK or unknown. NAK gets an error code of
// its own because ConvertHardwareErr reacts to it by asking the device for the cause.
uint32_t QVDevCtlWren::RawReadStatus(const uint8_t command[2]) {
    (void)command;
    if (!m_bDeviceOpened) return QV_DEVFAIL(kSrc, QV_ERR_NOT_OPEN, "device not created");
    uint8_t ack = 0;
    uint32_t got = 0;
    if (const uint32_t rc = m_pobjQVUSBDriver->RawReadData(&ack, 1, &got); rc != QV_OK) {
        m_nLastDriverError = rc;
        return QV_DEVFAIL(kSrc, QV_ERR_READ_DATA, "Unable to read ESC code");
    }
    // A read may succeed and still deliver nothing; without this check the initial 0 in ack would
    // be taken for an unknown reply.
    if (got != 1) return QV_DEVFAIL(kSrc, QV_ERR_READ_DATA, "Incorrect Length of ACK/NACK");
    if (ack == ACK) return QV_OK;
    if (ack == NAK) return QV_DEVFAIL(kSrc, QV_ERR_WREN_NAK, "Returned Code = NCK");
    return QV_DEVFAIL(kSrc, QV_ERR_WREN_UNKNOWN_REPLY, "unrecognized ESC Code ");
}

uint32_t QVDevCtlWren::ReadAck(uint8_t code, bool convert) {
    const uint8_t frame[2] = {ESC, code};
    const uint32_t rc = RawReadStatus(frame);
    // The condition groups as (failed and convert), so success and unconverted failures pass
    // through as they are. Converting a NAK costs a further exchange with the device, the status
    // query.
    return rc != QV_OK && convert ? ConvertHardwareErr(rc) : rc;
}

uint32_t QVDevCtlWren::Control(uint8_t code, const char* name) {
    // Tested before the driver pointer is used, so a closed device sees no traffic.
    if (!m_bDeviceOpened) return QV_DEVFAIL(kSrc, QV_ERR_NOT_OPEN, "device not created");
    if (const uint32_t rc = WriteFrame(code, name); rc != QV_OK) return rc;
    return ReadAck(code, true);
}

// Runs an exchange with two acknowledgements: one for the frame, then the blocks back to back,
// then one for all the blocks together. The blocks are sent from the caller's memory, which must
// stay valid until this returns.
uint32_t QVDevCtlWren::ControlWithData(uint8_t code, const char* name, const Out* outs, int count,
                                       bool convertLast, uint32_t failedWrite) {
    if (!m_bDeviceOpened) return QV_DEVFAIL(kSrc, QV_ERR_NOT_OPEN, "device not created");
    if (const uint32_t rc = WriteFrame(code, name); rc != QV_OK) return rc;
    // A refusal ends the exchange here, before any data block is sent.
    if (const uint32_t rc = ReadAck(code, true); rc != QV_OK) return rc;
    for (int i = 0; i < count; ++i)
        if (const uint32_t rc = WriteBytes(outs[i].data, outs[i].length, failedWrite, name); rc != QV_OK)
            return rc;
    // With convertLast false a NAK comes back raw and no status query follows the data.
    return ReadAck(code, convertLast);
}

// Reads the reply directly, with no acknowledgement byte before it. A short reply still counts as
// success here, so the caller must compare *received with the size it needs.
uint32_t QVDevCtlWren::Query(uint8_t code, const char* name, uint8_t* reply, uint32_t length,
                             uint32_t* received) {
    if (!m_bDeviceOpened) return QV_DEVFAIL(kSrc, QV_ERR_NOT_OPEN, "device not created");
    if (const uint32_t rc = WriteFrame(code, name); rc != QV_OK) return rc;
    *received = 0;
    if (const uint32_t rc = m_pobjQVUSBDriver->RawReadData(reply, length, received); rc != QV_OK) {
        m_nLastDriverError = rc;
        return QV_DEVFAIL(kSrc, QV_ERR_READ_DATA, name);
    }
    return QV_OK;
}

// Differs from Query in two ways: an acknowledgement comes before the data, and the data must have
// exactly the requested length. On a short read the buffer may already hold part of the reply.
uint32_t QVDevCtlWren::QueryAfterAck(uint8_t code, const char* name, uint8_t* reply, uint32_t length) {
    if (!m_bDeviceOpened) return QV_DEVFAIL(kSrc, QV_ERR_NOT_OPEN, "device not created");
    if (const uint32_t rc = WriteFrame(code, name); rc != QV_OK) return rc;
    if (const uint32_t rc = ReadAck(code, true); rc != QV_OK) return rc;
    uint32_t got = 0;
    if (const uint32_t rc = m_pobjQVUSBDriver->RawReadData(reply, length, &got); rc != QV_OK) {
        m_nLastDriverError = rc;
        return QV_DEVFAIL(kSrc, QV_ERR_READ_DATA, name);
    }
    if (got != length) return QV_DEVFAIL(kSrc, QV_ERR_WREN_DATA_LENGTH, name);
    return QV_OK;
}

// ---- status and error codes ------------------------------------------------------------------------

uint32_t QVDevCtlWren::GetHardwareStatus(Wren_DEVICE_STATUS* status) {
    if (!status) return QV_ERR_BAD_ARGUMENT;
    uint8_t reply[2] = {0, 0};
    uint32_t got = 0;
    if (const uint32_t rc = Query(0x03, "GetHardwareStatus", reply, 2, &got); rc != QV_OK) return rc;
    if (got != 2) return QV_DEVFAIL(kSrc, QV_ERR_READ_DATA, "GetHardwareStatus");
    Wren_DEVICE_STATUS s;
    // The first byte is a set of flags, the second an error code. A reply of 81 42 gives errorFlag
    // 1, errorCode 0x42 and wideLineFlag 1, with the other flags 0.
    s.errorFlag = (reply[0] >> 7) & 1;
    // The second byte counts only while bit 7 of the first is set; otherwise the code is forced to
    // 0, which GetProperError treats as success.
    s.errorCode = s.errorFlag ? reply[1] : 0;
    s.flag = (reply[0] >> 6) & 1;
    s.firmwareFlag = (reply[0] >> 4) & 1;
    s.powerFlag = (reply[0] >> 3) & 1;
    s.wideLineFlag = reply[0] & 1;
    *status = s;
    // Stored before the cancel below, because a refused cancel reads the status again and must
    // leave its newer result here. The caller's copy keeps the first reading.
    m_WrenStatus = s;
    // The scanner cancelled the scan itself: the transfer it was waiting for is given up at once. A
    // refused cancel reads this status again, which must not cancel once more.
    if (s.errorFlag && s.errorCode == 0x47 && m_bScanning && !m_bCancelFromStatus) {
        m_bCancelFromStatus = true;
        (void)CancelScan();
        // The cancel's own result is dropped: the caller gets QV_OK and finds 0x47 in the status.
        m_bCancelFromStatus = false;
    }
    return QV_OK;
}

// Accepts two kinds of input. Codes with the top bit set are taken as QV errors and come back
// unchanged if listed, otherwise as QV_ERR_UNKNOWN_SENSE; the rest are device codes and go through
// the second table.
uint32_t QVDevCtlWren::GetProperError(uint32_t code) {
    if (code == 0) return QV_OK;
    if (code & 0x80000000u) {
        switch (code) {
        case QV_ERR_BAD_ARGUMENT:
        case QV_ERR_NOT_OPEN:
        case QV_ERR_SEND_COMMAND:
        case QV_ERR_SEND_DATA:
        case QV_ERR_READ_DATA:
        case QV_ERR_PAPER_JAM:
        case QV_ERR_COVER_OPEN:
        case QV_ERR_NO_PAPER:
        case QV_ERR_DOUBLE_FEED:
        case QV_ERR_INSIDE_DEVICE:
        case QV_ERR_BRIGHTNESS:
        case QV_ERR_WREN_PAPER_NOT_SET:
        case QV_ERR_IMAGE_TRANSFER:
        case QV_ERR_UNKNOWN_SENSE:
            return code;
        default:
            return QV_ERR_UNKNOWN_SENSE;
        }
    }
    switch (code) {
    // Several device codes share one QV error, so the exact code cannot be recovered from the
    // result. After a status read it remains in m_WrenStatus.errorCode.
    case 0x11:
    case 0x16:
    case 0x17:
    case 0x81:
    case 0x84:
    case 0x85:
    case 0x8A:
        return QV_ERR_INSIDE_DEVICE;
    case 0x18:
    case 0x20:
    case 0x21:
    case 0x22:
    case 0x83:
    case 0x8B:
    case 0x8D:
        return QV_ERR_IMAGE_TRANSFER;
    case 0x41:
    case 0x43:
        return QV_ERR_PAPER_JAM;
    case 0x42:
        return QV_ERR_NO_PAPER;
    case 0x44:
        return QV_ERR_COVER_OPEN;
    case 0x45:
        return QV_ERR_DOUBLE_FEED;
    case 0x46:
        return QV_ERR_WREN_PAPER_NOT_SET;
    // The same code makes GetHardwareStatus send a cancel if a scan is running.
    case 0x47:
        return QV_ERR_WREN_CANCELLED_BY_SCANNER;
    case 0x82:
    case 0x8C:
        return QV_ERR_BRIGHTNESS;
    default:
        return QV_ERR_UNKNOWN_SENSE;
    }
}

// Replaces a bare NAK by its cause before mapping: with a status reply of 80 44, the value handed
// to ProperError is 0x44. Other failures are mapped directly, without asking the device.
uint32_t QVDevCtlWren::ConvertHardwareErr(uint32_t code) {
    if (code == QV_ERR_WREN_NAK) {
        Wren_DEVICE_STATUS status;
        // This goes through Query, which reads no acknowledgement, so the status command itself
        // cannot bring control back here. If it fails, its error takes the place of the NAK.
        const uint32_t rc = GetHardwareStatus(&status);
        code = rc != QV_OK ? rc : status.errorCode;
    }
    const uint32_t converted = ProperError(code);
    if (converted != QV_OK) QV_DEVLOG(kSrc, converted, "Get proper failed");
    return converted;
}

// ---- commands --------------------------------------------------------------------------------------

uint32_t QVDevCtlWren::GetHardwareInfo(Wren_HARDWARE_INFO* info) {
    if (!info) return QV_ERR_BAD_ARGUMENT;
    uint8_t reply[96] = {0};
    uint32_t got = 0;
    if (const uint32_t rc = Query(0x13, "GetHardwareInfo", reply, sizeof reply, &got); rc != QV_OK) return rc;
    // The copies below reach reply[27], so 28 bytes are the minimum; a reply shorter than the full
    // 96 is accepted.
    if (got <= 27) return QV_DEVFAIL(kSrc, QV_ERR_READ_DATA, "GetHardwareInfo");
    // Reply bytes 8 to 23 land at 9 to 24 and bytes 24 to 27 at 26 to 29, which leaves 25 and 30
    // free for the terminating zeros.
    std::memcpy(info->bytes + 9, reply + 8, 16);
    info->bytes[25] = 0;
    std::memcpy(info->bytes + 26, reply + 24, 4);
    info->bytes[30] = 0;
    // DustRecordApplies compares this copy, so the hardware info has to be read before the dust
    // record methods are used.
    std::memcpy(m_szRevision, reply + 24, 4);
    m_szRevision[4] = 0;
    return QV_OK;
}

uint32_t QVDevCtlWren::GetADFInformation(Wren_ADF_INFO* info) {
    if (!info) return QV_ERR_BAD_ARGUMENT;
    uint8_t reply[4] = {0};
    uint32_t got = 0;
    if (const uint32_t rc = Query(0x33, "GetADFInformation", reply, sizeof reply, &got); rc != QV_OK)
        return rc;
    if (got != 4) return QV_DEVFAIL(kSrc, QV_ERR_WREN_DATA_LENGTH, "GetADFInformation");
    // The word is both input and output: bits that the reply does not supply keep the caller's
    // value.
    info->word = DecodeAdf(reply, info->word);
    return QV_OK;
}

// Keeps bits 0 to 4, 10 and 11 of previous and fills the others from the first two reply bytes.
// With previous 0, a reply starting A5 92 gives 0x00A0, 0x0200 and 0x9000, together 0x92A0.
uint16_t QVDevCtlWren::DecodeAdf(const uint8_t reply[4], uint16_t previous) {
    uint16_t w = previous & uint16_t(0x001F | 0x0C00);
    w |= uint16_t(reply[0] & 0xE0);
    w |= uint16_t((reply[1] & 0x03) << 8);
    w |= uint16_t((reply[1] & 0xF0) << 8);
    return w;
}

uint32_t QVDevCtlWren::GetImageLenInfo(Wren_ADF_IMAGE_INFO* info) {
    if (!info) return QV_ERR_BAD_ARGUMENT;
    *info = Wren_ADF_IMAGE_INFO();
    uint8_t reply[10] = {0};
    uint32_t got = 0;
    if (const uint32_t rc = Query(0x43, "GetImageLenInfo", reply, sizeof reply, &got); rc != QV_OK) return rc;
    if (got != 10) return QV_DEVFAIL(kSrc, QV_ERR_WREN_DATA_LENGTH, "GetImageLenInfo");
    info->words[0] = ImageFlags(reply);
    // Words 1 to 4 come from reply bytes 2 to 9, high byte first; bytes 0 and 1 went into the
    // flags.
    for (int i = 1; i < 5; ++i)
        info->words[i] = be16(reply + 2 * i);
    return QV_OK;
}

// Keeps bits 0, 1 and 5 of the first byte and moves the top three bits of the second to bits 13 to
// 15, so FF FF yields 0xE023.
uint16_t QVDevCtlWren::ImageFlags(const uint8_t reply[10]) const {
    return uint16_t((reply[0] & 0x23) | (uint16_t(reply[1] & 0xE0) << 8));
}

uint32_t QVDevCtlWren::CancelScan() {
    return Control(0x55, "CancelScan");
}

uint32_t QVDevCtlWren::DoEnergySavingSetting(uint8_t value) {
    // Out holds a pointer, not a copy. The by-value parameter lives until the exchange has
    // finished, so its address can be used.
    const Out out{&value, 1};
    return ControlWithData(0xB0, "DoEnergySavingSetting", &out, 1);
}

uint32_t QVDevCtlWren::ModeSelectPaperLengthDetec(bool on) {
    const uint8_t value = on ? 1 : 0;
    const Out out{&value, 1};
    return ControlWithData(0xB2, "ModeSelectPaperLengthDetec", &out, 1);
}

// Bit 1 is set in both cases: on sends 3 and off sends 2.
uint8_t QVDevCtlWren::OverScanByte(bool on) const {
    return uint8_t((on ? 1 : 0) | 0x02);
}

uint32_t QVDevCtlWren::ModeSelectOverScan(bool on) {
    const uint8_t value = OverScanByte(on);
    const Out out{&value, 1};
    return ControlWithData(0xB3, "ModeSelectOverScan", &out, 1);
}

uint32_t QVDevCtlWren::ModeSelectDoubleFeedDetec(uint8_t mode) {
    const Out out{&mode, 1};
    return ControlWithData(0xB4, "ModeSelectDoubleFeedDetec", &out, 1);
}

// Clears the result first, so a failed read leaves a default value and not an earlier temperature.
// GetParamsFromEEPROM treats a first byte of 255 as a sensor failure.
uint32_t QVDevCtlWren::GetThermistor(_Wren_THERMISTOR_INFO* info) {
    if (!info) return QV_ERR_BAD_ARGUMENT;
    *info = _Wren_THERMISTOR_INFO();
    uint8_t reply[2] = {0, 0};
    if (const uint32_t rc = QueryAfterAck(0xB5, "GetThermistor", reply, 2); rc != QV_OK) return rc;
    std::memcpy(info->bytes, reply, 2);
    return QV_OK;
}

uint32_t QVDevCtlWren::SendShdB(const uint8_t* header, uint32_t headerLength, const uint8_t* table,
                                uint32_t tableLength) {
    if (!header || !table) return QV_ERR_BAD_ARGUMENT;
    // Header and table travel as two writes under one command, and the device acknowledges them
    // once, after the second.
    const Out outs[2] = {{header, headerLength}, {table, tableLength}};
    return ControlWithData(0xC3, "SendShdB", outs, 2);
}

uint32_t QVDevCtlWren::SendShdW(const uint8_t* header, uint32_t headerLength, const uint8_t* table,
                                uint32_t tableLength) {
    if (!header || !table) return QV_ERR_BAD_ARGUMENT;
    const Out outs[2] = {{header, headerLength}, {table, tableLength}};
    return ControlWithData(0xC4, "SendShdW", outs, 2);
}

uint32_t QVDevCtlWren::SendLUT(const uint8_t* data, uint32_t length) {
    // Refused before the frame is sent, so the device is not left expecting data that never comes.
    if (!data || length == 0) return QV_ERR_BAD_ARGUMENT;
    const Out out{data, length};
    return ControlWithData(0xC5, "SendLUT", &out, 1);
}

uint32_t QVDevCtlWren::SendAGCParameter(const uint8_t* data, uint32_t length) {
    if (!data || length == 0) return QV_ERR_BAD_ARGUMENT;
    const Out out{data, length};
    return ControlWithData(0xC6, "SendAGCParameter", &out, 1);
}

uint32_t QVDevCtlWren::GetAGCParameter(uint8_t* buffer, uint32_t length) {
    if (!buffer || length == 0) return QV_ERR_BAD_ARGUMENT;
    return QueryAfterAck(0xC7, "GetAGCParameter", buffer, length);
}

uint32_t QVDevCtlWren::LampControl(bool on) {
    const uint8_t value = on ? 1 : 0;
    const Out out{&value, 1};
    return ControlWithData(0xD0, "LampControl", &out, 1);
}

// Works out the values that depend on the window kind. A scan window takes position, resolution
// and lines from the caller; the calibration kinds replace them with fixed or derived ones and use
// length only for WrenWndShadingSend.
QVDevCtlWren::WindowFields QVDevCtlWren::DescriptorFields(const Wren_WINDOW_INFO& w, uint32_t kind,
                                                          uint32_t length) const {
    const WidthRow* row = &kWidths[0];
    for (const WidthRow& r : kWidths)
        if (w.xResolution <= r.upTo) {
            row = &r;
            break;
        }
    // Comes from the last status read, so the width is only as current as that reading.
    const bool wide = m_WrenStatus.wideLineFlag != 0;
    const bool heroni = m_ucHardWareType == kHeroniHardwareType;
    // The wide flag wins over the hardware type. At X resolution 200 the scan width is 4320 when
    // wide, 2064 for type 23 and 2100 otherwise.
    const uint32_t scanWidth = wide ? row->scanWide : heroni ? row->scanHeroni : row->scan;
    const uint32_t calWidth = wide ? row->calWide : heroni ? row->calHeroni : row->cal;
    // Calibration knows two resolutions: 300 and below use 300, 301 and above use 600.
    const uint16_t calX = w.xResolution < 301 ? 300 : 600;
    WindowFields f;
    if (kind == WrenWndScan) {
        f.xResolution = w.xResolution;
        f.yResolution = w.yResolution;
        f.upperLeftX = w.upperLeftX;
        f.upperLeftY = w.upperLeftY;
        f.width = scanWidth;
        f.lines = w.lines;
        f.scanFlags = true;
        // A transfer must not ask for more lines than the window has: 10 lines with 64 per
        // transfer gives 10.
        f.linesPerTransfer = std::min(w.lines, uint32_t(w.linesPerTransfer));
        f.resolutionField = 0;
    } else {
        f.xResolution = calX;
        f.yResolution = kind == WrenWndAgcRead ? calX : 800;
        // The width follows from the table's byte length: 16512 bytes give 2752. A remainder is
        // dropped by the integer division.
        f.width = kind == WrenWndShadingSend ? length / 6 : calWidth;
        f.lines = kind == WrenWndAgcRead ? 1 : 16;
        f.linesPerTransfer = f.lines;
        // The X resolution above has been rounded to 300 or 600, so the requested one travels
        // separately in this field.
        f.resolutionField = w.xResolution;
    }
    f.bitsPerPixel = kind == WrenWndScan ? 8 : 16;
    return f;
}

std::vector<uint8_t> QVDevCtlWren::WindowDescriptor(const Wren_WINDOW_INFO& w, uint32_t kind,
                                                    uint32_t length) const {
    // Relies on WrenWndShadingSend being the highest kind. The empty result is what SetWindow
    // reports as an unknown kind.
    if (kind > WrenWndShadingSend) return {};
    const WindowFields f = DescriptorFields(w, kind, length);
    // An 8-byte header naming one 64-byte descriptor; the offsets below count from the header's start.
    std::vector<uint8_t> d(72, 0);
    d[6] = 0x00;
    // Bytes 6 and 7 hold the descriptor length, high byte first: 0x0040 is 64, and with the 8-byte
    // header that makes 72.
    d[7] = 0x40;
    uint8_t* wd = d.data();
    putBe(wd + 10, f.xResolution, 2);
    putBe(wd + 12, f.yResolution, 2);
    putBe(wd + 14, f.upperLeftX, 4);
    putBe(wd + 18, f.upperLeftY, 4);
    // Four bytes, high byte first: a width of 2752 is stored as 00 00 0A C0.
    putBe(wd + 22, f.width, 4);
    putBe(wd + 26, f.lines, 4);
    wd[33] = 5;
    wd[34] = f.bitsPerPixel;
    if (f.scanFlags) {
        wd[49] = 0x80;
        wd[50] = 0x80;
        wd[51] = 1;
    }
    // These two fields go low byte first, unlike the ones above: a resolution field of 300 puts 2C
    // at 58 and 01 at 59.
    wd[52] = uint8_t(f.linesPerTransfer);
    wd[53] = uint8_t(f.linesPerTransfer >> 8);
    wd[58] = uint8_t(f.resolutionField);
    wd[59] = uint8_t(f.resolutionField >> 8);
    return d;
}

uint32_t QVDevCtlWren::SetWindow(const Wren_WINDOW_INFO* window, uint32_t kind, uint32_t length) {
    if (!window) return QV_ERR_BAD_ARGUMENT;
    const std::vector<uint8_t> d = WindowDescriptor(*window, kind, length);
    if (d.empty()) return QV_DEVFAIL(kSrc, QV_ERR_BAD_ARGUMENT, "unknown window descriptor kind");
    const Out out{d.data(), uint32_t(d.size())};
    return ControlWithData(0xD1, "SetWindow", &out, 1);
}

uint32_t QVDevCtlWren::GetLittleImageDataCmd() {
    return Control(0xD2, "GetLittleImageDataCmd");
}

uint32_t QVDevCtlWren::GetImageDataCmd() {
    return Control(0xD3, "GetImageDataCmd");
}

uint32_t QVDevCtlWren::PaperControl(bool load) {
    const uint8_t value = load ? 1 : 0;
    const Out out{&value, 1};
    return ControlWithData(0xD4, "PaperControl", &out, 1);
}

uint32_t QVDevCtlWren::StartGetImageDataOfPage() {
    return Control(0xD6, "StartGetImageDataOfPage");
}

uint32_t QVDevCtlWren::PowerLEDCtl(uint8_t value) {
    const Out out{&value, 1};
    return ControlWithData(0xE1, "PowerLEDCtl", &out, 1);
}

uint32_t QVDevCtlWren::ShowOpticalErr(uint8_t code) {
    // Code 0 is not sent as an error display at all; it becomes a power LED command with value 1.
    if (code == 0) return PowerLEDCtl(1);
    const uint8_t data[2] = {0x02, code};
    const Out out{data, 2};
    return ControlWithData(0xE4, "ShowOpticalErr", &out, 1);
}

uint32_t QVDevCtlWren::SwitchFirmware(uint8_t selector) {
    if (selector > 1) return QV_ERR_BAD_ARGUMENT;
    if (selector == 0) return Control(0x17, "SwitchFirmware");
    const uint8_t start = 0x80;
    const Out out{&start, 1};
    // A failure while sending the data byte is reported as a command failure here, not with the
    // default code for data writes.
    return ControlWithData(0x16, "SwitchFirmware", &out, 1, true, QV_ERR_SEND_COMMAND);
}

uint32_t QVDevCtlWren::DownloadFirmwareToDevice(const uint8_t* table) {
    if (!table) return QV_ERR_BAD_ARGUMENT;
    // Sends the first 4 bytes and then 65537 bytes from offset 256, so the table must hold at
    // least 65793 bytes. Bytes 4 to 255 are not sent.
    const Out outs[2] = {{table, 4}, {table + 256, 65537}};
    // The final acknowledgement is left unconverted, so a NAK after the data is returned as such
    // and no status command follows.
    return ControlWithData(0x06, "DownloadFirmwareToDevice", outs, 2, false);
}

uint32_t QVDevCtlWren::GetImageData(uint8_t* buffer, uint32_t length, uint32_t* received) {
    if (!buffer || !received) return QV_ERR_BAD_ARGUMENT;
    *received = 0;
    if (!m_bDeviceOpened) return QV_DEVFAIL(kSrc, QV_ERR_NOT_OPEN, "device not created");
    if (const uint32_t rc = m_pobjQVUSBDriver->RawReadData(buffer, length, received); rc != QV_OK) {
        m_nLastDriverError = rc;
        return QV_DEVFAIL(kSrc, QV_ERR_READ_DATA, "GetImageData");
    }
    // A short read is an error, yet *received and the buffer still show what arrived.
    if (*received != length) return QV_DEVFAIL(kSrc, QV_ERR_WREN_DATA_LENGTH, "Not enough data to get");
    return QV_OK;
}

} // namespace qv::device
