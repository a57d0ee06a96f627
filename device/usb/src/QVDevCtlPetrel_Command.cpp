// The Petrel line's command carrier and command set.

#include "qv/device/DevLog.h"
#include "qv/device/QVDevCtlCommandLog.h"
#include "qv/device/QVDevCtlPetrel.h"
#include "qv/device/QVScanHost.h"
#include "qv/device/QVUSBDriver.h"

#include <cmath>
#include <cstring>

namespace qv::device {

namespace {
constexpr const char* kSrc = "QVDeviceCtl/QVDevCtlPetrel";

void putBe(uint8_t* p, uint32_t v, int n) {
    for (int i = 0; i < n; ++i)
        p[i] = uint8_t(v >> (8 * (n - 1 - i)));
}
uint32_t getBe(const uint8_t* p, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | p[i];
    return v;
}
} // namespace

QVDevCtlPetrel::~QVDevCtlPetrel() {
    // The page loop calls into this class; it must end before the members go.
    m_bStopRequested = true;
    JoinScanThread();
}

bool QVDevCtlPetrel::LogOn() const {
    return !m_quietExchange && m_host && m_host->logMode();
}

void QVDevCtlPetrel::LogCommandStart(const char* name) {
    if (!LogOn()) return;
    LOG_VALUE v;
    v.text = name;
    QVDevCtlCommandLog::WriteToDeviceLog(v, LOG_COMMAND);
    QVDevCtlCommandLog::WriteToDeviceLog(v, LOG_TICK1);
}

void QVDevCtlPetrel::LogBytes(uint32_t kind, const uint8_t* data, uint32_t length) {
    if (!LogOn()) return;
    LOG_VALUE v;
    v.number = int32_t(length);
    v.data = data;
    QVDevCtlCommandLog::WriteToDeviceLog(v, kind);
}

void QVDevCtlPetrel::LogStatusEnd(int32_t status) {
    if (!LogOn()) return;
    LOG_VALUE v;
    v.number = status;
    QVDevCtlCommandLog::WriteToDeviceLog(v, LOG_STATUS);
    QVDevCtlCommandLog::WriteToDeviceLog(v, LOG_TICK2);
}

uint32_t QVDevCtlPetrel::RawWriteCommand(const uint8_t* cdb, uint32_t length) {
    if (m_host && m_host->noDeviceMode()) return QV_OK;
    if (!m_pobjQVUSBDriver || !m_pobjQVUSBDriver->IsValid()) {
        QV_DEVLOG(kSrc, QV_ERR_NOT_VALID, "The m_mobjQVUSBDriver->IsVailid() function returns an error");
        return QV_ERR_NOT_VALID;
    }
    uint8_t block[31] = {0};
    block[0] = 0x43;
    std::memcpy(block + 19, cdb, length > 12 ? 12 : length);
    if (m_pobjQVUSBDriver->RawWriteData(block, sizeof block) != QV_OK) {
        QV_DEVLOG(kSrc, QV_ERR_GENERAL, "Unable to write command");
        return QV_ERR_GENERAL;
    }
    return QV_OK;
}

uint32_t QVDevCtlPetrel::RawReadStatus(uint8_t* status) {
    if (m_host && m_host->noDeviceMode()) {
        *status = 0;
        return QV_OK;
    }
    if (!m_pobjQVUSBDriver || !m_pobjQVUSBDriver->IsValid()) {
        QV_DEVLOG(kSrc, QV_ERR_NOT_VALID, "The m_mobjQVUSBDriver->IsVailid() function returns an error");
        return QV_ERR_NOT_VALID;
    }
    uint8_t block[13] = {0};
    uint32_t n = 0;
    if (m_pobjQVUSBDriver->RawReadData(block, sizeof block, &n) != QV_OK) {
        QV_DEVLOG(kSrc, QV_ERR_GENERAL, "Unable to read status");
        return QV_ERR_GENERAL;
    }
    if (n != 13 || block[0] != 0x53) {
        QV_DEVLOG(kSrc, QV_ERR_GENERAL, "Unrecognized status");
        return QV_ERR_GENERAL;
    }
    *status = block[9] & 0x3E;
    return QV_OK;
}

uint32_t QVDevCtlPetrel::Exchange(const char* logName, const uint8_t* cdb, uint32_t cdbLength,
                                  DataPhase phase, uint8_t* data, uint32_t length, uint32_t* received,
                                  uint32_t expectIn, bool logDataIn) {
    if (received) *received = 0;
    if (!m_bDeviceOpened) {
        QV_DEVLOG(kSrc, QV_ERR_NOT_OPEN, "Device not created");
        return QV_ERR_NOT_OPEN;
    }
    m_quietExchange = logName == nullptr;
    struct Reset {
        bool& q;
        ~Reset() { q = false; }
    } reset{m_quietExchange};
    LogCommandStart(logName);
    if (RawWriteCommand(cdb, cdbLength) != QV_OK) {
        m_nLastDriverError = m_pobjQVUSBDriver ? m_pobjQVUSBDriver->LastError() : 0;
        QV_DEVLOG(kSrc, QV_ERR_SEND_COMMAND, "Sending command to device failed");
        return QV_ERR_SEND_COMMAND;
    }
    LogBytes(LOG_CDB, cdb, cdbLength);
    uint32_t got = 0;
    if (phase == DataPhase::Out) {
        if (m_pobjQVUSBDriver->RawWriteData(data, length) != QV_OK) {
            m_nLastDriverError = m_pobjQVUSBDriver->LastError();
            QV_DEVLOG(kSrc, QV_ERR_SEND_DATA, "Sending data to device (out) failed");
            return QV_ERR_SEND_DATA;
        }
        LogBytes(LOG_DATA_SEND, data, length);
    } else if (phase == DataPhase::In) {
        if (m_pobjQVUSBDriver->RawReadData(data, length, &got) != QV_OK) {
            m_nLastDriverError = m_pobjQVUSBDriver->LastError();
            QV_DEVLOG(kSrc, QV_ERR_READ_DATA, "Receiving data (in) failed");
            return QV_ERR_READ_DATA;
        }
        if (received) *received = got;
        if (logDataIn) LogBytes(LOG_DATA_RECEIVE, data, got);
    }
    uint8_t status = 0;
    if (RawReadStatus(&status) != QV_OK) {
        m_nLastDriverError = m_pobjQVUSBDriver ? m_pobjQVUSBDriver->LastError() : 0;
        QV_DEVLOG(kSrc, QV_ERR_READ_STATUS, "Receiving status byte failed");
        return QV_ERR_READ_STATUS;
    }
    m_ucLastStatus = status;
    LogStatusEnd(status);
    if (phase == DataPhase::In && expectIn && got != expectIn && !(m_host && m_host->noDeviceMode())) {
        // A short reply is never decoded as if it were whole.
        QV_DEVLOG(kSrc, QV_ERR_READ_DATA, "Receiving data (in) had the wrong length");
        return QV_ERR_READ_DATA;
    }
    if (status != 0) {
        QV_DEVLOG(kSrc, QV_ERR_STATUS_NOT_GOOD, "Status not good");
        return QV_ERR_STATUS_NOT_GOOD;
    }
    return QV_OK;
}

uint32_t QVDevCtlPetrel::DiagnosticWrite(const char* logName, const uint8_t* params, uint32_t length) {
    const uint8_t cdb[6] = {0x1D, 0, 0, 0, uint8_t(length), 0};
    return Exchange(logName, cdb, 6, DataPhase::Out, const_cast<uint8_t*>(params), length, nullptr, 0);
}

uint32_t QVDevCtlPetrel::DiagnosticRead(const char* logName, const char* keyword, uint8_t* data,
                                        uint32_t allocation, uint32_t* received, bool checkFirstStatus) {
    if (received) *received = 0;
    if (!m_bDeviceOpened) {
        QV_DEVLOG(kSrc, QV_ERR_NOT_OPEN, "Device not created");
        return QV_ERR_NOT_OPEN;
    }
    uint8_t kw[16];
    std::memset(kw, ' ', sizeof kw);
    std::memcpy(kw, keyword, std::min<size_t>(16, std::strlen(keyword)));
    LogCommandStart(logName);
    const uint8_t cdb1[6] = {0x1D, 0, 0, 0, 0x10, 0};
    if (RawWriteCommand(cdb1, 6) != QV_OK) {
        m_nLastDriverError = m_pobjQVUSBDriver ? m_pobjQVUSBDriver->LastError() : 0;
        QV_DEVLOG(kSrc, QV_ERR_SEND_COMMAND, "Sending 1st command to device failed");
        return QV_ERR_SEND_COMMAND;
    }
    LogBytes(LOG_CDB, cdb1, 6);
    if (m_pobjQVUSBDriver->RawWriteData(kw, 16) != QV_OK) {
        m_nLastDriverError = m_pobjQVUSBDriver->LastError();
        QV_DEVLOG(kSrc, QV_ERR_SEND_DATA, "Sending parameter list to device (out) failed");
        return QV_ERR_SEND_DATA;
    }
    LogBytes(LOG_DATA_SEND, kw, 16);
    uint8_t status = 0;
    if (RawReadStatus(&status) != QV_OK) {
        m_nLastDriverError = m_pobjQVUSBDriver ? m_pobjQVUSBDriver->LastError() : 0;
        QV_DEVLOG(kSrc, QV_ERR_READ_STATUS, "Receiving status byte for 1st command failed");
        return QV_ERR_READ_STATUS;
    }
    if (LogOn()) {
        LOG_VALUE v;
        v.number = status;
        QVDevCtlCommandLog::WriteToDeviceLog(v, LOG_STATUS);
    }
    if (status != 0 && checkFirstStatus) {
        // A refused keyword leaves nothing to receive.
        m_ucLastStatus = status;
        QV_DEVLOG(kSrc, QV_ERR_STATUS_NOT_GOOD, "Status of 1st command not good");
        return QV_ERR_STATUS_NOT_GOOD;
    }
    const uint8_t cdb2[6] = {0x1C, 0, 0, uint8_t(allocation >> 8), uint8_t(allocation), 0};
    if (RawWriteCommand(cdb2, 6) != QV_OK) {
        m_nLastDriverError = m_pobjQVUSBDriver ? m_pobjQVUSBDriver->LastError() : 0;
        QV_DEVLOG(kSrc, QV_ERR_SEND_COMMAND, "Sending 2nd command to device failed");
        return QV_ERR_SEND_COMMAND;
    }
    LogBytes(LOG_CDB, cdb2, 6);
    uint32_t got = 0;
    if (m_pobjQVUSBDriver->RawReadData(data, allocation, &got) != QV_OK) {
        m_nLastDriverError = m_pobjQVUSBDriver->LastError();
        QV_DEVLOG(kSrc, QV_ERR_READ_DATA, "Receiving data (in) failed");
        return QV_ERR_READ_DATA;
    }
    if (received) *received = got;
    LogBytes(LOG_DATA_RECEIVE, data, got);
    if (RawReadStatus(&status) != QV_OK) {
        m_nLastDriverError = m_pobjQVUSBDriver ? m_pobjQVUSBDriver->LastError() : 0;
        QV_DEVLOG(kSrc, QV_ERR_READ_STATUS, "Receiving status byte for 2nd command failed");
        return QV_ERR_READ_STATUS;
    }
    m_ucLastStatus = status;
    LogStatusEnd(status);
    if (status != 0) {
        QV_DEVLOG(kSrc, QV_ERR_STATUS_NOT_GOOD, "Status not good");
        return QV_ERR_STATUS_NOT_GOOD;
    }
    return QV_OK;
}

uint32_t QVDevCtlPetrel::TestUnitReady() {
    const uint8_t cdb[6] = {0, 0, 0, 0, 0, 0};
    return Exchange("Test Unit Ready", cdb, 6, DataPhase::None, nullptr, 0, nullptr, 0);
}

uint32_t QVDevCtlPetrel::RequestSense(QVPetrel_SENSE* sense) {
    if (!sense) return QV_ERR_BAD_ARGUMENT;
    const uint8_t ll = WideWindowLayout() ? 22 : 18;
    const uint8_t cdb[6] = {0x03, 0, 0, 0, ll, 0};
    uint8_t buf[22] = {0};
    uint32_t got = 0;
    const uint32_t rc = Exchange("Request Sense", cdb, 6, DataPhase::In, buf, ll, &got, ll);
    if (rc != QV_OK && rc != QV_ERR_STATUS_NOT_GOOD) return rc;
    sense->endOfMedium = (buf[2] >> 6) & 1;
    sense->incorrectLength = (buf[2] >> 5) & 1;
    sense->information = getBe(buf + 3, 4);
    sense->senseKey = buf[2] & 0x0F;
    sense->senseCode = buf[12];
    sense->senseQualifier = buf[13];
    if (WideWindowLayout()) sense->deviceErrorCode = uint16_t(getBe(buf + 20, 2));
    // The newer family reports an empty feeder as these two qualifiers too; its status tells them
    // apart.
    if (rc == QV_OK && IsCurlewFamily() && sense->senseKey == 3 &&
        (sense->senseQualifier == 0x0D || sense->senseQualifier == 0x08)) {
        QVCurlew_HARDWARE_STATUS st;
        std::memset(&st, 0, sizeof st);
        if (GetCurlewHardwareStatus(&st) == QV_OK && st.flags[kCurlewFlagBit3_7] == 1 &&
            st.flags[kCurlewFlagBit3_0] == 0)
            sense->senseQualifier = 3;
    }
    return rc;
}

uint32_t QVDevCtlPetrel::MapSense(const QVPetrel_SENSE& s, uint8_t hw, const char** text) {
    const uint8_t key = s.senseKey, code = s.senseCode, q = s.senseQualifier;
    auto r = [&](uint32_t c, const char* t) {
        if (text) *text = t;
        return c;
    };
    switch (key) {
    case 0:
        return r(QV_ERR_NO_SENSE, nullptr);
    case 2:
        return r(QV_ERR_NOT_READY, "Not ready");
    case 3:
        switch (q) {
        case 0x01:
            if ((hw == 51 || hw == 52) && s.deviceErrorCode == 0x3F)
                return r(QV_ERR_PAPER_PROTECTION, "Paper Protection");
            return r(QV_ERR_PAPER_JAM, "Paper jam");
        case 0x02:
            return r(QV_ERR_COVER_OPEN, "Cover open");
        case 0x03:
            return r(QV_ERR_NO_PAPER, "No paper");
        case 0x07:
            return r(QV_ERR_DOUBLE_FEED, "Double feed");
        case 0x08:
            return r(QV_ERR_ADF_SETUP, "ADF setup error");
        case 0x0B:
            return r(QV_ERR_NONSEPARATE_PROTECTION, "nonsperate paper protect");
        case 0x0C:
            return r(QV_ERR_DUPLICATE_PAPER, "duplicate exist of paper");
        case 0x0D:
            return r(QV_ERR_PAPER_PROTECTION, "return scanning paper  protection");
        case 0x13:
            return r(QV_ERR_DATA_NOT_ENOUGH, "Data not enough");
        case 0x20:
            return r(QV_ERR_STOP_IMMEDIATELY, "immediately stop scanning");
        case 0x31:
            return r(QV_ERR_SCAN_NOT_ENABLED, "Not enable to scanning");
        case 0x35:
            return r(QV_ERR_SCAN_NOT_ENABLED, "return Occupation failed (Already occupied)");
        default:
            break;
        }
        break;
    case 4:
        switch (q) {
        case 0x00:
            return r(QV_ERR_INSIDE_DEVICE, "Inside device exeption");
        case 0x03:
            return r(QV_ERR_LAMP_FUSE, "Lamp fuse blown");
        case 0x04:
            return r(QV_ERR_ADF_FUSE, "ADF fuse disconnect");
        case 0x06:
            return r(QV_ERR_BRIGHTNESS, "Brightness exception");
        case 0x09:
            return r(QV_ERR_DC_MONITOR, "DC monitor error");
        case 0x21:
            return r(QV_ERR_NO_BATTERY, "Battery is not installed");
        case 0x22:
            return r(QV_ERR_BATTERY_TEMPERATURE, "Battery Temperature error");
        default:
            break;
        }
        break;
    case 5:
        switch (code) {
        case 0x00:
            return r(QV_ERR_PAPER_JAM, "Paper jam");
        case 0x20:
            return r(QV_ERR_INVALID_COMMAND, "Invalid command");
        case 0x24:
            return r(QV_ERR_INVALID_CDB_FIELD, "CDB invalidation field");
        case 0x26:
            return r(QV_ERR_INVALID_PARAMETER_FIELD, "Paralist invalidation field");
        case 0x2C:
            if (q == 0x00) return r(QV_ERR_COMMAND_SEQUENCE, "Command seuence wrong");
            if (q == 0x02) return r(QV_ERR_WINDOW_COMBINATION, "Window combination wrong");
            break;
        default:
            break;
        }
        break;
    case 0x0B:
        if (code == 0x45) return r(QV_ERR_SELECT_RESELECT, "Select restlect fail");
        if (code == 0x48) return r(QV_ERR_INITIATOR_DETECTED, "Initiator detected wrong");
        if (code == 0x80 && q == 0x01) return r(QV_ERR_IMAGE_TRANSFER, "Image transfer wrong");
        if (code == 0x80 && q == 0x03) return r(QV_ERR_IMAGE_FLAG_OVERFLOW, "Image flag data overflow");
        break;
    default:
        break;
    }
    return r(QV_ERR_UNKNOWN_SENSE, "Not understand exception");
}

uint32_t QVDevCtlPetrel::GetProperError() {
    QVPetrel_SENSE s{};
    const uint32_t rc = RequestSense(&s);
    if (rc != QV_OK) return rc;
    const char* text = nullptr;
    const uint32_t code = MapSense(s, m_ucHardWareType, &text);
    if (text) QV_DEVLOG(kSrc, code, text);
    return code;
}

uint32_t QVDevCtlPetrel::DoCheckReturnError(uint32_t code) {
    if (code == QV_OK) return QV_OK;
    if (code == QV_ERR_STATUS_NOT_GOOD) {
        m_nLastDriverError = 0;
        if (m_ucLastStatus == 0x18) {
            QV_DEVLOG(kSrc, QV_ERR_RESERVATION_CONFLICT, "Last status is reservation conflict");
            return QV_ERR_RESERVATION_CONFLICT;
        }
        if (m_ucLastStatus == 0x02) {
            const uint32_t e = GetProperError();
            if (e != QV_OK) QV_DEVLOG(kSrc, e, "Status is checking condition, and get proper error");
            return e;
        }
        return QV_ERR_STATUS_NOT_GOOD;
    }
    QV_DEVLOG(kSrc, code, "Check last error");
    return code;
}

uint32_t QVDevCtlPetrel::GetHardwareInfo(QVPetrel_HARDWARE_INFO* info) {
    if (!info) return QV_ERR_BAD_ARGUMENT;
    const uint8_t cdb[6] = {0x12, 0, 0, 0, 0x60, 0};
    uint8_t buf[96] = {0};
    uint32_t got = 0;
    const uint32_t rc = Exchange("Get Hardware Info", cdb, 6, DataPhase::In, buf, 96, &got, 96);
    if (rc == QV_OK || rc == QV_ERR_STATUS_NOT_GOOD) {
        std::memcpy(info->productName, buf + 16, 16);
        info->zero1 = 0;
        std::memcpy(info->firmware, buf + 32, 4);
        info->identity = 0;
    }
    return rc;
}

uint32_t QVDevCtlPetrel::ReadHardwareStatus(uint8_t* b) {
    const uint8_t cdb[10] = {0xC2, 0, 0, 0, 0, 0, 0, 0, 0x0C, 0};
    uint32_t got = 0;
    // The button poll reads the status every 100 ms; it is logged only during a scan.
    return Exchange(m_bScanning ? "Get Hardware Status" : nullptr, cdb, 10, DataPhase::In, b, 12, &got, 12);
}

uint32_t QVDevCtlPetrel::GetHardwareStatus(QVPetrel_HARDWARE_STATUS* st) {
    if (!st) return QV_ERR_BAD_ARGUMENT;
    uint8_t b[12] = {0};
    const uint32_t rc = ReadHardwareStatus(b);
    if (rc == QV_OK || rc == QV_ERR_STATUS_NOT_GOOD) {
        st->flag3_7 = (b[3] >> 7) & 1;
        st->flag3_6 = (b[3] >> 6) & 1;
        st->coverOpen = (b[3] >> 5) & 1;
        st->flag4_7 = (b[4] >> 7) & 1;
        st->scanButton = b[4] & 1;
        st->flag4_6 = (b[4] >> 6) & 1;
        st->flag4_2 = (b[4] >> 2) & 1;
        st->nibble5 = b[5] & 0x0F;
        st->multiFeed = b[6] & 1;
        st->hopperEmpty = (b[6] >> 7) & 1;
    }
    return rc;
}

void QVDevCtlPetrel::MakeWindowDescriptor(uint8_t* d, const QVPetrel_WINDOW_INFO* w, uint8_t windowId,
                                          bool wide) {
    const int size = wide ? 96 : 64;
    std::memset(d, 0, size);
    d[0] = windowId;
    putBe(d + 2, w->xRes, 2);
    putBe(d + 4, w->yRes, 2);
    putBe(d + 6, w->ulX, 4);
    putBe(d + 10, w->ulY, 4);
    putBe(d + 14, w->width, 4);
    putBe(d + 18, w->length, 4);
    d[25] = w->imageComposition;
    d[26] = 8;
    d[29] = uint8_t(((w->reverseImage & 1) << 7) | (w->flagA ? 0x40 : 0) | (w->flagB ? 0x20 : 0));
    d[32] = w->compressionType;
    d[33] = w->compressionArgument;
    const int o = wide ? 24 : 0;
    d[40 + o] = 0xC1;
    d[41 + o] = 0x80;
    d[42 + o] = 0x01;
    d[43 + o] = 0x05;
    d[46 + o] = w->vendorByte;
    d[53 + o] = 0xC0;
    putBe(d + 54 + o, w->vendorWidth, 4);
    putBe(d + 58 + o, w->vendorLength, 4);
}

uint32_t QVDevCtlPetrel::SetWindow(const QVPetrel_WINDOW_INFO* front, const QVPetrel_WINDOW_INFO* back) {
    if (!front && !back) return QV_ERR_BAD_ARGUMENT;
    const bool wide = WideWindowLayout();
    const uint32_t dl = wide ? 96 : 64;
    const uint32_t total = 8 + dl * ((front ? 1 : 0) + (back ? 1 : 0));
    std::vector<uint8_t> data(total, 0);
    putBe(&data[6], dl, 2);
    uint32_t at = 8;
    if (front) {
        MakeWindowDescriptor(&data[at], front, 0x00, wide);
        at += dl;
    }
    if (back) MakeWindowDescriptor(&data[at], back, 0x80, wide);
    const uint8_t cdb[10] = {0x24, 0, 0, 0, 0, 0, 0, 0, uint8_t(total), 0};
    const uint32_t rc = Exchange("Set Window", cdb, 10, DataPhase::Out, data.data(), total, nullptr, 0);
    if (rc == QV_ERR_SEND_DATA) QV_DEVLOG(kSrc, rc, "Sanding data to device (out) failed");
    return rc;
}

uint32_t QVDevCtlPetrel::ModeSelect(const uint8_t* page) {
    if (!page) return QV_ERR_BAD_ARGUMENT;
    uint32_t len = 0;
    switch (page[0]) {
    case 0x34:
    case 0x38:
    case 0x3C:
        len = 8;
        break;
    case 0x39:
        len = 10;
        break;
    default:
        return QV_ERR_MODE_PAGE;
    }
    uint8_t data[14] = {0};
    std::memcpy(data + 4, page, len);
    const uint8_t cdb[6] = {0x15, 0x10, 0, 0, uint8_t(len + 4), 0};
    return Exchange("Mode Select", cdb, 6, DataPhase::Out, data, len + 4, nullptr, 0);
}

uint32_t QVDevCtlPetrel::SendLUT(uint8_t bits, const uint8_t* table) {
    if ((bits != 8 && bits != 10) || !table) return QV_ERR_BAD_ARGUMENT;
    const uint32_t entries = bits == 8 ? 256 : 1024;
    const uint32_t total = entries + 10;
    std::vector<uint8_t> data(total, 0);
    data[2] = 0x10;
    putBe(&data[4], entries, 2);
    data[6] = 0x01;
    data[7] = 0x00;
    std::memcpy(&data[10], table, entries);
    uint8_t cdb[10] = {0x2A, 0, 0x83, 0, 0, 0, 0, 0, 0, 0};
    putBe(cdb + 6, total, 3);
    return Exchange("Send LUT", cdb, 10, DataPhase::Out, data.data(), total, nullptr, 0);
}

void QVDevCtlPetrel::MakeLUTTable() {
    m_toneTable[255] = 255;
    for (int i = 0; i < 255; ++i) {
        const double y = 255.0 * std::pow(i / 255.0, 0.5555555555555556) + 0.5;
        m_toneTable[i] = y >= 255.0 ? 255 : uint8_t(y);
    }
}

uint32_t QVDevCtlPetrel::PaperControl(bool load) {
    const uint8_t cdb[10] = {0x31, uint8_t(load ? 1 : 0), 0, 0, 0, 0, 0, 0, 0, 0};
    return Exchange("Paper Control", cdb, 10, DataPhase::None, nullptr, 0, nullptr, 0);
}

uint32_t QVDevCtlPetrel::LampControl(bool on) {
    uint8_t sub = on ? 0x05 : (WideWindowLayout() ? 0x06 : 0x03);
    uint8_t cdb[10] = {0xF1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    if (WideWindowLayout())
        cdb[4] = sub;
    else
        cdb[1] = sub;
    return Exchange("Lamp Control", cdb, 10, DataPhase::None, nullptr, 0, nullptr, 0);
}

uint32_t QVDevCtlPetrel::CancelReadImageData() {
    uint8_t cdb[10] = {0xF1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    if (WideWindowLayout())
        cdb[4] = 0x04;
    else
        cdb[1] = 0x04;
    const uint32_t rc = Exchange("Cancel Read Image Data", cdb, 10, DataPhase::None, nullptr, 0, nullptr, 0);
    if (rc == QV_ERR_READ_STATUS) QV_DEVLOG(kSrc, rc, "Receive status byte failed");
    return rc;
}

uint32_t QVDevCtlPetrel::CheckImageDataIsReady(uint8_t side, uint32_t length) {
    if (side & 0x7F) return QV_ERR_BAD_ARGUMENT;
    uint8_t cdb[10] = {0xF1, 0x10, side, 0, 0, 0, 0, 0, 0, 0};
    putBe(cdb + 6, length, 3);
    return Exchange("Check Image Data Is Ready", cdb, 10, DataPhase::None, nullptr, 0, nullptr, 0);
}

uint32_t QVDevCtlPetrel::GetImageData(uint8_t side, uint8_t* buffer, uint32_t length, uint32_t* received) {
    if (side & 0x7F) return QV_ERR_BAD_ARGUMENT;
    uint8_t cdb[10] = {0x28, 0, 0, 0, 0, side, 0, 0, 0, 0};
    putBe(cdb + 6, length, 3);
    const uint32_t rc =
        Exchange("Get Image Data", cdb, 10, DataPhase::In, buffer, length, received, 0, false);
    if (rc == QV_ERR_READ_DATA) QV_DEVLOG(kSrc, rc, "Receive data (in) failed");
    return rc;
}

uint32_t QVDevCtlPetrel::GetImageDataInfo(uint8_t side, QV_IMAGEDATA_INFO* info) {
    if (side & 0x7F) return QV_ERR_BAD_ARGUMENT;
    const uint8_t cdb[10] = {0x28, 0, 0x80, 0, 0, side, 0, 0, 0x18, 0};
    uint8_t b[24] = {0};
    uint32_t got = 0;
    const uint32_t rc = Exchange("Get Image Data Info", cdb, 10, DataPhase::In, b, 24, &got, 24);
    if ((rc == QV_OK || rc == QV_ERR_STATUS_NOT_GOOD) && info) {
        info->pixelsPerLine = getBe(b, 4);
        info->windowLines = getBe(b + 4, 4);
        info->pageLines = getBe(b + 12, 4);
    }
    return rc;
}

uint32_t QVDevCtlPetrel::GetPaperLength(uint8_t side, uint16_t* length) {
    if (side & 0x7F) return QV_ERR_BAD_ARGUMENT;
    const uint8_t cdb[10] = {0x28, 0, 0x81, 0, 0, side, 0, 0, 0x08, 0};
    uint8_t b[8] = {0};
    uint32_t got = 0;
    const uint32_t rc = Exchange("Get Paper Length", cdb, 10, DataPhase::In, b, 8, &got, 8);
    if ((rc == QV_OK || rc == QV_ERR_STATUS_NOT_GOOD) && length) *length = uint16_t(getBe(b + 4, 2));
    return rc;
}

uint32_t QVDevCtlPetrel::Scan(uint8_t selection) {
    uint8_t list[2] = {0, 0};
    uint8_t nn = 0;
    if (selection == 0x00) {
        list[0] = 0x00;
        nn = 1;
    } else if (selection == 0x80) {
        list[0] = 0x80;
        nn = 1;
    } else if (selection == 0xFF) {
        list[0] = 0x00;
        list[1] = 0x80;
        nn = 2;
    } else {
        return QV_ERR_BAD_ARGUMENT;
    }
    const uint8_t cdb[6] = {0x1B, 0, 0, 0, nn, 0};
    return Exchange("Scan", cdb, 6, DataPhase::Out, list, nn, nullptr, 0);
}

int32_t QVDevCtlPetrel::GetDoubleFromByte(const uint8_t* p) {
    const bool negative = p[0] & 0x80;
    const int32_t integer = (p[0] & 0x7F) * 256 + p[1];
    const int32_t d1 = p[2] >> 4, d2 = p[2] & 0x0F, d3 = p[3] >> 4, d4 = p[3] & 0x0F;
    const int32_t v = integer * 10000 + 1000 * d1 + 100 * d2 + 10 * d3 + d4;
    return negative ? -v : v;
}

uint32_t QVDevCtlPetrel::GetHoseiParams(QVPetrel_HOSEI_PARAMS* params) {
    uint8_t b[56] = {0};
    uint32_t got = 0;
    uint32_t rc = DiagnosticRead("Get Hosei Params", "GET HOSEI PARA  ", b, 56, &got);
    if (rc == QV_OK && got != 56) rc = QV_ERR_READ_DATA;
    if (rc == QV_OK && params)
        for (int k = 0; k < 14; ++k)
            params->values[k] = GetDoubleFromByte(b + 4 * k);
    return rc;
}

uint32_t QVDevCtlPetrel::GetOffset(QVPetrel_OFFSET* offset) {
    uint8_t b[6] = {0};
    uint32_t got = 0;
    uint32_t rc = DiagnosticRead("Get Offset", "GET OFFSET MAIN ", b, 6, &got);
    if (rc == QV_OK && got != 6) rc = QV_ERR_READ_DATA;
    if (rc == QV_OK && offset) {
        auto sm = [](uint8_t v) { return int8_t((v & 0x80) ? -int(v & 0x7F) : int(v & 0x7F)); };
        offset->a = sm(b[0]);
        offset->b = sm(b[1]);
        offset->c = uint16_t(getBe(b + 2, 2));
        offset->d = uint16_t(getBe(b + 4, 2));
    }
    return rc;
}

uint32_t QVDevCtlPetrel::DoGetCount(uint32_t* total, uint32_t* sinceRoller, uint32_t* sincePad) {
    const bool plover = m_ucHardWareType == 50;
    const uint32_t want = plover ? 16 : 10;
    uint8_t b[16] = {0};
    uint32_t got = 0;
    uint32_t rc = DiagnosticRead("Do Get Count", "READ COUNT      ", b, want, &got);
    if (rc == QV_OK && got != want) rc = QV_ERR_READ_DATA;
    if (rc != QV_OK) return rc;
    uint32_t t = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    if (plover) t += uint32_t(b[12]) | uint32_t(b[13]) << 8 | uint32_t(b[14]) << 16 | uint32_t(b[15]) << 24;
    if (total) *total = t;
    if (sinceRoller) *sinceRoller = uint32_t(b[4]) | uint32_t(b[5]) << 8 | uint32_t(b[6]) << 16;
    if (sincePad) *sincePad = uint32_t(b[7]) | uint32_t(b[8]) << 8 | uint32_t(b[9]) << 16;
    return QV_OK;
}

uint32_t QVDevCtlPetrel::DoClearCount(uint8_t which) {
    if (which != 1 && which != 2) return QV_ERR_BAD_ARGUMENT;
    uint8_t kw[16];
    std::memcpy(kw, "READ COUNT CLR X", 16);
    kw[15] = uint8_t('0' + which);
    return DiagnosticWrite("Do Clear Count", kw, 16);
}

uint32_t QVDevCtlPetrel::SetSelfTestDate(uint8_t year, uint8_t month, uint8_t day) {
    uint8_t p[20];
    std::memcpy(p, "FIRST READ DATE ", 16);
    p[16] = 0;
    p[17] = year;
    p[18] = month;
    p[19] = day;
    return DiagnosticWrite("Set Self Test Date", p, 20);
}

uint32_t QVDevCtlPetrel::GetSelfTestDate(uint8_t* year, uint8_t* month, uint8_t* day) {
    uint8_t b[4] = {0};
    uint32_t got = 0;
    uint32_t rc = DiagnosticRead("Get Self Test Date", "GET FIRST DATE  ", b, 4, &got);
    if (rc == QV_OK && got != 4) rc = QV_ERR_READ_DATA;
    if (rc == QV_OK) {
        if (year) *year = b[1];
        if (month) *month = b[2];
        if (day) *day = b[3];
    }
    return rc;
}

uint32_t QVDevCtlPetrel::E2TRead(uint8_t* buffer, uint32_t length, uint32_t* received) {
    if (!buffer || length == 0) return QV_ERR_BAD_ARGUMENT;
    // Read with a capacity equal to the allocation length, then copy what fits.
    uint8_t image[512] = {0};
    uint32_t got = 0;
    const uint32_t rc = DiagnosticRead("EEPROM read", "DEBUG,E2T,RED   ", image, sizeof image, &got);
    if (rc != QV_OK) return rc;
    const uint32_t n = std::min(got, length);
    std::memcpy(buffer, image, n);
    if (received) *received = n;
    return QV_OK;
}

uint32_t QVDevCtlPetrel::GetEEPROMInfo(uint8_t* buffer, uint32_t capacity, uint32_t* received) {
    if (received) *received = 0;
    if (!buffer || capacity == 0) return QV_ERR_BAD_ARGUMENT;
    // The allocation length is the 256-byte image; the caller's buffer may be smaller.
    uint8_t image[256] = {0};
    uint32_t got = 0;
    const uint32_t rc = DiagnosticRead("EEPROM read", "DEBUG,E2T,RED   ", image, sizeof image, &got);
    if (rc != QV_OK) return rc;
    const uint32_t n = std::min(got, capacity);
    std::memcpy(buffer, image, n);
    if (received) *received = n;
    return QV_OK;
}

uint32_t QVDevCtlPetrel::WriteEEPROMInfo(const uint8_t* image, uint32_t length, uint32_t position) {
    // One byte each carries the position and the length, so both stay inside the 256-byte image.
    if (!image || length == 0 || position > 0xFF || length > 0xFF || position + length > 256)
        return QV_ERR_BAD_ARGUMENT;
    uint8_t p[16 + 2 + 0xFF];
    std::memcpy(p, "DEBUG,E2T,WRT   ", 16);
    p[16] = uint8_t(position);
    p[17] = uint8_t(length);
    std::memcpy(p + 18, image + position, length);
    if (const uint32_t rc = DiagnosticWrite("EEPROM write", p, 18 + length); rc != QV_OK) return rc;
    return DiagnosticWrite("EEPROM save", reinterpret_cast<const uint8_t*>("DEBUG,E2P,WRT   "), 16);
}

} // namespace qv::device
