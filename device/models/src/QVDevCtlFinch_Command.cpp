// The Finch family's settings of the raw-line command frame: its window descriptors, feeder word
// with the scan button's hold, image length flags, over-scan byte and error table, and the stored
// adjustments it decodes before every page.

#include "WrenEepromCoding.h"
#include "qv/device/DevLog.h"
#include "qv/device/QVDevCtlFinch.h"
#include "qv/device/QVUSBDriver.h"

#include <cstring>

namespace qv::device {

namespace {

constexpr const char* kSrc = "QVDeviceCtl/QVDevCtlFinch";
constexpr uint32_t kImage = 256;

// Low byte first: the bytes 0x34, 0x12 give 0x1234.
uint16_t le16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

} // namespace

QVDevCtlFinch::QVDevCtlFinch(QVScanHost* host, qv::Clock* clock) : QVDevCtlWren(host, clock) {}

const char* QVDevCtlFinch::ExpectedProductName(uint16_t productId) const {
    switch (productId) {
    case kFinchProductId:
        return "Quvindra Finch  ";
    case kFinchiProductId:
        return "Quvindra Finchi ";
    default:
        return nullptr;
    }
}

const char* QVDevCtlFinch::FirmwarePrefix(uint16_t productId) const {
    switch (productId) {
    case kFinchProductId:
        return "Finch_";
    case kFinchiProductId:
        return "Finchi_";
    default:
        return nullptr;
    }
}

// Takes the scanner's raw codes as well as the driver codes they map to, so a code that was
// already translated passes through unchanged. Other codes fall to the Wren table.
uint32_t QVDevCtlFinch::GetProperError(uint32_t code) {
    switch (code) {
    case 0x48:
    case QV_ERR_STOP_IMMEDIATELY:
        return QV_ERR_STOP_IMMEDIATELY;
    case 0x49:
    case QV_ERR_STOP_BY_SCANNER:
        return QV_ERR_STOP_BY_SCANNER;
    default:
        return QVDevCtlWren::GetProperError(code);
    }
}

QVDevCtlWren::WindowFields QVDevCtlFinch::DescriptorFields(const Wren_WINDOW_INFO& w, uint32_t kind,
                                                           uint32_t length) const {
    // One sensor of fixed widths: 3160 pixels up to 300 dpi, 5360 above.
    const bool low = w.xResolution < 301;
    const uint32_t r = low ? 300 : 600;
    const uint32_t width = low ? 3160 : 5360;
    WindowFields f;
    f.width = width;
    f.bitsPerPixel = kind == WrenWndScan ? 8 : 16;
    switch (kind) {
    case WrenWndScan:
        f.xResolution = w.xResolution;
        f.yResolution = w.yResolution;
        f.upperLeftX = w.upperLeftX;
        f.upperLeftY = w.upperLeftY;
        f.lines = w.lines;
        f.scanFlags = true;
        // A window shorter than one transfer asks for its own line count: 20 lines with 64 per
        // transfer give 20.
        f.linesPerTransfer = std::min(w.lines, uint32_t(w.linesPerTransfer));
        break;
    case WrenWndAgcRead:
        f.xResolution = f.yResolution = r;
        f.lines = f.linesPerTransfer = 1;
        f.resolutionField = r;
        break;
    default: // the shading windows read and send the whole window, a transfer's lines at a time
        f.xResolution = r;
        f.yResolution = 800;
        f.lines = w.lines;
        f.linesPerTransfer = w.linesPerTransfer;
        f.resolutionField = r;
        // The send window's width comes from the payload: at 16 bits a pixel, 10720 bytes are 5360
        // pixels.
        if (kind == WrenWndShadingSend) f.width = length / 2;
        break;
    }
    return f;
}

uint16_t QVDevCtlFinch::DecodeAdf(const uint8_t reply[4], uint16_t previous) {
    // The masks split the word between two sources: bits 0, 2, 3 and 11 (0x080D) carry over from
    // the previous word, the other twelve come from the reply. Each bit must stay in exactly one
    // mask, or the OR mixes stale and fresh values.
    uint16_t w = uint16_t((reply[0] & 0xF2) | ((reply[1] & 0xF7) << 8) | (previous & 0x080D));
    // A press the scanner reports once stays in the word for 3 seconds, with its second state.
    const uint64_t now = m_clock->nowMicros() / 1000000;
    if (w & kWrenAdfScanButton) {
        // Each reported press restarts the hold, and a second state seen once is put back into
        // later words while m_bButtonSecondState is set.
        m_ullButtonTime = now;
        if (m_bButtonSecondState)
            w |= kFinchAdfSecondState;
        else if (w & kFinchAdfSecondState)
            m_bButtonSecondState = true;
    } else if (m_ullButtonTime != 0 && m_ullButtonTime != kNoButtonTime) {
        // Time counts in whole seconds: a press at second 10 is repeated up to and including
        // second 13 and dropped at 14.
        if (m_ullButtonTime + 3 >= now) {
            w |= kWrenAdfScanButton;
            if (m_bButtonSecondState) w |= kFinchAdfSecondState;
        } else {
            ClearButtonHold();
        }
    }
    return w;
}

uint16_t QVDevCtlFinch::ImageFlags(const uint8_t reply[10]) const {
    return uint16_t(QVDevCtlWren::ImageFlags(reply) | ((reply[1] & 0x01) << 8));
}

uint8_t QVDevCtlFinch::OverScanByte(bool on) const {
    // Without a driver the test is false and the plain pattern is used: 0x03 with over-scan on,
    // 0x02 off. A Finchi with automatic paper size gives 0x07 and 0x06.
    const bool finchiAuto = m_pobjQVUSBDriver && m_pobjQVUSBDriver->ProductID() == kFinchiProductId &&
                            m_props.paperSize == PAPER_AUTO;
    return uint8_t((on ? 1 : 0) | (finchiAuto ? 0x06 : 0x02));
}

bool QVDevCtlFinch::SwitchStatusFails(const Wren_DEVICE_STATUS& status) const {
    // After the switch even an error flag without a code is a failure.
    return status.errorFlag && (status.errorCode < 0x40 || status.errorCode > 0x49);
}

// ---- stored adjustments -----------------------------------------------------------------------------

uint32_t QVDevCtlFinch::GetParamsFromEEPROM() {
    using namespace eeprom;
    uint8_t e[kImage] = {0};
    uint32_t got = 0;
    if (const uint32_t rc = E2TRead(e, kImage, &got); rc != QV_OK) return rc;
    Wren_PARA_FROM_EEPROM& p = m_paraFromEEPROM;
    p.frontMainOffset = signMagnitude(e[2]);
    p.backMainOffset = signMagnitude(e[7]);
    // Bytes 53 and 54 each pack two fine offsets: the low nibble goes with the main offset, the
    // high nibble to of2 and ob2.
    p.frontFineOffset = fineOffset(e[53] & 0x0F);
    p.backFineOffset = fineOffset(e[54] & 0x0F);
    p.of1 = signMagnitude(e[3]);
    p.ob1 = signMagnitude(e[8]);
    p.of2 = fineOffset(e[53] >> 4);
    p.ob2 = fineOffset(e[54] >> 4);
    p.frontMainMag = magnification5(e[12]);
    p.backMainMag = magnification5(e[14]);
    p.reserved10 = p.reserved11 = 0;
    p.mf1 = p.mb1 = magnification7(e[10]);
    p.mf2 = p.mb2 = magnificationP5(e[56]);
    p.mf3 = p.mb3 = 0;
    // A reference byte of 0 or 0xFF skips the thermistor and leaves the correction at 0. Otherwise
    // a thermistor byte of 6 gives 5 and one of 7 gives 0. An error here returns with the fields
    // above already overwritten, so the set must not be used after a failure.
    if (e[9] != 0 && e[9] != 0xFF) {
        // A cold scanner's optics need the temperature correction.
        m_thermistor = _Wren_THERMISTOR_INFO();
        if (const uint32_t rc = GetThermistor(&m_thermistor); rc != QV_OK) return rc;
        if (m_thermistor.bytes[0] == 0xFF)
            return QV_DEVFAIL(kSrc, QV_ERR_INSIDE_DEVICE, "thermistor failure");
        p.mf3 = p.mb3 = m_thermistor.bytes[0] < 7 ? 5 : 0;
    }
    std::memcpy(p.frontShading, e + 163, 3);
    std::memcpy(p.backShading, e + 179, 3);
    p.dustMode = e[99];
    p.dustSensitivity[0] = le16(e + 109);
    p.dustSensitivity[1] = le16(e + 111);
    p.referenceTemperature = e[9];
    return QV_OK;
}

} // namespace qv::device
