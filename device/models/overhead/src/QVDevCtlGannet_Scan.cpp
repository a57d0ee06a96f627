// Scan set-up of the overhead scanner: property check, target and raw windows, window descriptor,
// mode pages, arming keywords, tone table and the page information the page loop collects.

#include "GannetBytes.h"
#include "qv/device/DevLog.h"
#include "qv/device/QVDevCtlCommandLog.h"
#include "qv/device/QVDevCtlGannet.h"
#include "qv/device/QVScanHost.h"
#include "qv/device/QVUSBDriver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace qv::device {

using gannet::bit;
using gannet::putBe;

namespace {
constexpr const char* kSrc = "QVDeviceCtl/QVDevCtlGannet";
// Both ceilings count 1/1200 inch and are applied only in MakeWindowDescriptor, so the target
// window itself may be wider than what the device is asked for.
constexpr uint32_t kMaxWidth1200 = 22288;
constexpr uint32_t kMaxLength1200 = 17856;

// The dot limits are the size limits at 600 dpi: 23264 / 1200 inch gives 11632 dots and 17408 /
// 1200 inch gives 8704. Change each pair together.
const PropLimit kGannetLimits[] = {
    {PropField::ScanFace, 1, 1, QV_ERR_SCAN_FACE, "Scan face error"},
    {PropField::XResolution, 1, 600, QV_ERR_X_RESOLUTION, "X directory DPI error"},
    {PropField::YResolution, 1, 600, QV_ERR_Y_RESOLUTION, "Y directory DPI error"},
    {PropField::CustomWidth, kNoLowerLimit, 23264.0 / 1200, QV_ERR_CUSTOM_PAPER_SIZE,
     "Paper size error(width)"},
    {PropField::CustomLength, kNoLowerLimit, 17408.0 / 1200, QV_ERR_CUSTOM_PAPER_SIZE,
     "Paper size error(length)"},
    {PropField::WidthDots, 9, 11632, QV_ERR_CUSTOM_PAPER_SIZE, "Paper size error"},
    {PropField::LengthDots, 1, 8704, QV_ERR_CUSTOM_PAPER_SIZE, "Paper size error"},
    {PropField::MultiFeed, kNoLowerLimit, 2, QV_ERR_MIXED_PAPER_SIZE, "Mixed paper size support error"},
    {PropField::ColorMode, kNoLowerLimit, 3, QV_ERR_COLOR_MODE, "Color mode error"},
    {PropField::DocumentMode, kNoLowerLimit, 1, QV_ERR_GAMMA_TYPE, "GAMMA convert type error"},
    {PropField::SkipBlank, kNoLowerLimit, 1, QV_ERR_BLANK_SKIP, "blank skip failed"},
    {PropField::Skew, kNoLowerLimit, 1, QV_ERR_DIRECTION_ADJUST, "Direction adjust error"},
    {PropField::Orientation, kNoLowerLimit, 1, QV_ERR_INCLINATION_ADJUST, "Inclination adjust error"},
    {PropField::Compression, kNoLowerLimit, 1, QV_ERR_COMPRESS_TYPE, "Compress type error"},
};
} // namespace

// Checks a copy, so m_props keeps the full vertical resolution. The narrowing is signed: 65836
// becomes 300 and passes, while 40000 becomes -25536 and falls outside 1 to 600.
uint32_t QVDevCtlGannet::DoCheckPropList() {
    Props p = m_props;
    p.yRes = int16_t(uint16_t(p.yRes)); // only the low 16 bits count
    if (const PropLimit* broken = FirstBrokenLimit(p, kGannetLimits))
        return QV_DEVFAIL(kSrc, broken->code, broken->message);
    return QV_OK;
}

// Builds the target window at 300 dpi whatever resolution was asked for. The width is the same for
// each paper size, 23264 / 4 = 5816 pixels at three bytes each, and only the length varies. The
// members are written at the end, so an unknown paper size leaves the previous window in place.
uint32_t QVDevCtlGannet::DoSetWindowInfo() {
    Gannet_WINDOW_INFO w{};
    w.xRes = w.yRes = 300;
    w.width = 5816;
    w.width1200 = 23264;
    w.composition = 5;
    w.bytesPerLine = 17448;
    bool longPage = false, fixed = true;
    switch (m_props.paperSize) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 7:
    case 13:
    case 52:
    case 53:
    case 0x8036:
        break;
    case 6:
    case 0x8037:
    case 0x8038:
        longPage = true;
        break;
    case 0x8002:
        // A custom page of exactly 8.5 still counts as short; anything above it takes the long
        // window.
        longPage = m_props.customHeight > 8.5;
        break;
    case 0x8040:
        // 0x8040 and 0x8041 differ only in window length. DoScanModeSetting tests the same two
        // codes to set m_sizeAfterScan, so a new code without a fixed size has to be added in both
        // places.
        longPage = true, fixed = false;
        break;
    case 0x8041:
        fixed = false;
        break;
    default:
        return QV_DEVFAIL(kSrc, QV_ERR_PAGE_SIZE, "Proper page size");
    }
    // The 300 dpi length is a quarter of the 1/1200 inch length, rounded down: 11126 / 4 gives
    // 2781.
    w.length = longPage ? 4352 : 2781;
    w.length1200 = longPage ? 17408 : 11126;
    m_targetWindow = w;
    m_bFixedPaperSize = fixed;
    return QV_OK;
}

// Sends one 8-byte mode page behind a 4-byte zero header, which makes the 12 bytes announced in
// the command block. The caller must pass 8 readable bytes, and page codes other than these three
// are refused before anything is sent.
uint32_t QVDevCtlGannet::ModeSelect(const uint8_t* page) {
    if (page[0] != 0x34 && page[0] != 0x3A && page[0] != 0x3C)
        return QV_DEVFAIL(kSrc, QV_ERR_MODE_PAGE, "Page mode error");
    uint8_t data[12] = {0};
    std::memcpy(data + 4, page, 8);
    const uint8_t cdb[6] = {0x15, 0x10, 0, 0, 0x0C, 0};
    return Exchange("Mode Select", cdb, 6, DataPhase::Out, data, 12, nullptr, 0);
}

uint32_t QVDevCtlGannet::ModeSelectOverScan() {
    const uint8_t page[8] = {0x3C, 0x06, 0, 0, 0, 0, 0xC0, 0};
    const uint32_t rc = ModeSelect(page);
    if (rc != QV_OK) QV_DEVLOG(kSrc, rc, "Selecting mode failed");
    return rc;
}

uint32_t QVDevCtlGannet::DoScanAsyncModeSetting() {
    const uint8_t page[8] = {0x3A, 0x06, 0x80, 0xC0, 0, 0, 0, 0};
    const uint32_t rc = ModeSelect(page);
    if (rc != QV_OK) QV_DEVLOG(kSrc, rc, "Buffered scan command, and selecting mode failed");
    return rc;
}

// The flags change only after the device has accepted the mode page. CalcRawWindowInfo reads
// m_overscanLines, so this has to run first for the flag to count in the raw window.
uint32_t QVDevCtlGannet::DoScanModeSetting() {
    const uint32_t rc = DoScanAsyncModeSetting();
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "DoScanModeSetting failed");
    m_sizeAfterScan = m_props.paperSize == 0x8040 || m_props.paperSize == 0x8041;
    m_overscanLines = true;
    m_controlPara[2] = 5;
    return QV_OK;
}

// Builds its own packet because ModeSelect does not accept page 0x2C. A request for the state
// already recorded returns at once, even with the device closed.
uint32_t QVDevCtlGannet::DoBatch(bool on) {
    if (uint8_t(on) == m_batchState) return QV_OK;
    if (!m_bDeviceOpened) return QV_DEVFAIL(kSrc, QV_ERR_NOT_OPEN, "Device can not be created");
    // The switch byte is inverted: 0 turns batch mode on and 1 turns it off.
    uint8_t data[12] = {0, 0, 0, 0, 0x2C, 0x06, uint8_t(on ? 0 : 1), 0, 0, 0, 0, 0};
    const uint8_t cdb[6] = {0x15, 0x10, 0, 0, 0x0C, 0};
    const uint32_t rc = Exchange("Mode Select", cdb, 6, DataPhase::Out, data, 12, nullptr, 0);
    // A failed command is recorded as off, so a repeated request to turn batch mode on is sent
    // again.
    m_batchState = rc == QV_OK ? uint8_t(on) : 0;
    m_bBatchMode = m_batchState != 0;
    return rc;
}

// Converts the window from dots to 1/1200 inch and stores it big-endian. The caller provides 64
// bytes, which are cleared first so that unset fields go out as zero.
void QVDevCtlGannet::MakeWindowDescriptor(uint8_t* d, const Gannet_WINDOW_INFO& w) {
    std::memset(d, 0, 64);
    // A zero resolution is replaced by 1 only as a divisor; the descriptor still carries the zero.
    const uint32_t xr = w.xRes ? w.xRes : 1, yr = w.yRes ? w.yRes : 1;
    putBe(d + 2, w.xRes, 2);
    putBe(d + 4, w.yRes, 2);
    putBe(d + 10, w.yOffset * 1200 / yr, 4);
    // The standard width is clipped here: 5816 * 1200 / 300 = 23264, which becomes 22288.
    putBe(d + 14, std::min(w.width * 1200 / xr, kMaxWidth1200), 4);
    uint32_t length = w.length * 1200 / yr;
    // The bottom edge includes the offset: at 300 dpi, offset 100 and length 2781 give length
    // 11124 and bottom 11524. Both go to the ceiling together once the length alone exceeds it.
    uint32_t bottom = (w.yOffset + w.length) * 1200 / yr;
    if (length > kMaxLength1200) length = bottom = kMaxLength1200;
    putBe(d + 18, length, 4);
    d[25] = w.composition;
    d[26] = 8;
    d[29] = 0x80;
    d[40] = 0xC1, d[41] = 0x80, d[42] = 0x01, d[43] = 0x00;
    d[53] = 0xC0;
    putBe(d + 54, std::min((w.xOffset + w.width) * 1200 / xr, kMaxWidth1200), 4);
    putBe(d + 58, bottom, 4);
}

// The 72 bytes are an 8-byte header, whose last byte holds the descriptor size 0x40, and the
// 64-byte descriptor. Types 1 to 3 send the descriptor zeroed, but the window pointer must still
// be valid.
uint32_t QVDevCtlGannet::SetWindow(const Gannet_WINDOW_INFO* window, int type, int) {
    if (!window) return QV_ERR_BAD_ARGUMENT;
    if (type < 0 || type > 3) return QV_DEVFAIL(kSrc, QV_ERR_BAD_ARGUMENT, "Set Window Desc Type error");
    uint8_t data[72] = {0};
    data[7] = 0x40;
    if (type == 0) MakeWindowDescriptor(data + 8, *window);
    const uint8_t cdb[10] = {0x24, 0, 0, 0, 0, 0, 0, 0, 0x48, 0};
    return Exchange("Set Window", cdb, 10, DataPhase::Out, data, 72, nullptr, 0);
}

// The data phase is a list of window identifiers with a single entry, and window 0 is the only one
// accepted.
uint32_t QVDevCtlGannet::Scan(uint8_t windowId) {
    if (windowId != 0) return QV_ERR_BAD_ARGUMENT;
    uint8_t data[1] = {0};
    const uint8_t cdb[6] = {0x1B, 0, 0, 0, 1, 0};
    return Exchange("Scan", cdb, 6, DataPhase::Out, data, 1, nullptr, 0);
}

uint32_t QVDevCtlGannet::SetScan(uint8_t mode) {
    return SettingCommand("Set Scan", "SET SCAN        ", &mode, 1);
}

uint32_t QVDevCtlGannet::SetTimerScan(uint8_t mode) {
    return SettingCommand("Set Timer Scan", "SET TIMER SCAN  ", &mode, 1);
}

// The two settings are independent bits of one byte, so the possible values are 0x00, 0x02, 0x21
// and 0x23.
uint32_t QVDevCtlGannet::SetHighImageQuality(bool on) {
    uint8_t mode = on ? 0x21 : 0x00;
    if (m_props.writeOnly[19] == 1) mode |= 0x02;
    const uint8_t extra[3] = {mode, 0, 0};
    return SettingCommand("Set High Image Quality", "SET SCAN MODE   ", extra, 3);
}

uint32_t QVDevCtlGannet::DoEndWaitingScan() {
    uint8_t params[16];
    // The keyword fills all 16 bytes, so the string's terminator is not copied.
    std::memcpy(params, "END WAITING SCAN", 16);
    return KeywordCommand("End waiting scan", params, 16, nullptr, 0);
}

// Zero corrections turn the scale factors in CalcRawWindowInfo and GetPaperLength into plain
// resolution ratios.
uint32_t QVDevCtlGannet::GetParamsFromEEPROM() {
    std::memset(m_eepromCorrection, 0, sizeof m_eepromCorrection);
    return QV_OK;
}

// Derives what the device must deliver so that the target window is left after the image passes
// have used up their margins. It needs the target window from DoSetWindowInfo and the margins from
// SettingSetForGannet.
uint32_t QVDevCtlGannet::CalcRawWindowInfo() {
    Gannet_WINDOW_INFO f = m_targetWindow;
    f.composition = 5;
    f.xRes = f.yRes = 300;
    f.xOffset = 0;
    const int32_t w = int32_t(f.width1200 * 300 / 1200) + 2 * m_colourMargin + 13;
    // Rounds down to a multiple of four, with 5856 as the ceiling. A 23264 wide target with colour
    // margin 3 gives 5816 + 6 + 13 = 5835, masked to 5832. The constant 13 also keeps the width,
    // and so the divisor for linesPerBlock, above zero.
    f.width = w <= 5855 ? uint32_t(w) & 0x1FFC : 5856;
    f.bytesPerLine = f.width * 3;
    f.linesPerBlock = uint16_t(std::max<uint32_t>(1, g_dwMaxXferSize / f.bytesPerLine));
    const double r = f.yRes / 25.4;
    const int32_t b = m_passMarginLines[0] + m_passMarginLines[1];
    // Lead-in lines are 10 mm, less 6.5 mm when overscan lines are on, less the pass margins. At
    // 300 dpi with margins of 12 this is 118 - 76 - 12 = 30. Large margins would make it negative,
    // hence the clamp.
    int32_t e = int32_t(r * 10) - (m_overscanLines ? int32_t(r * 6.5) : 0) - b;
    if (e < 0) e = 0;
    const int8_t* p = m_eepromCorrection;
    const double ty = m_targetWindow.yRes ? m_targetWindow.yRes : 300;
    // Even correction entries scale the front and odd ones the back. The middle factor moves in
    // steps of 0.1 percent, the other two in steps of 0.05 percent.
    const double F = (1 + p[0] / 2000.0) * (1 + p[2] / 1000.0) * (1 + p[4] / 2000.0) * (f.yRes / ty);
    const double G = (1 + p[1] / 2000.0) * (1 + p[3] / 1000.0) * (1 + p[5] / 2000.0) * (f.yRes / ty);
    const uint32_t frontTop = uint32_t(F * m_targetWindow.yOffset),
                   backTop = uint32_t(G * m_targetWindow.yOffset);
    const uint32_t L = m_targetWindow.length;
    // Both sides get the longer of the two lengths and differ only in skipLines. With unit
    // factors, no offset, length 2781, b = 12 and e = 30 the result is 2781 + 24 + 30 + 2 = 2837.
    const uint32_t raw =
        std::max(uint32_t(F * L) + frontTop, uint32_t(G * L) + backTop) + uint32_t(2 * b + e + 2);
    f.length = raw;
    f.yOffset = 0;
    Gannet_WINDOW_INFO back = f;
    f.skipLines = uint32_t(e) + frontTop;
    back.skipLines = uint32_t(e) + backTop;
    m_rawWindow[0] = f;
    m_rawWindow[1] = back;
    return QV_OK;
}

// Fills 256 entries, rounding to nearest; gamma must not be zero. Gamma 1.0 gives each entry its
// own index, and gamma 2.0 turns 64 into 128.
void QVDevCtlGannet::MakeLUTTable(uint8_t* table, double gamma) {
    for (int i = 0; i < 255; ++i)
        table[i] = uint8_t(std::min(255.0, std::floor(std::pow(i / 255.0, 1.0 / gamma) * 255 + 0.5)));
    table[255] = 255;
}

uint32_t QVDevCtlGannet::DoSendLUTTable() {
    MakeLUTTable(m_toneTable, 1.0);
    const uint32_t rc = SendLUT(8, m_toneTable);
    if (rc != QV_OK) QV_DEVLOG(kSrc, rc, "Sending LUT failed");
    return rc;
}

// The finger sensor is checked before the inherited feeder check, so a caught finger is reported
// ahead of a feeder error.
uint32_t QVDevCtlGannet::DoADFCheck() {
    Gannet_HARDWARE_STATUS st{};
    uint32_t rc = GetHardwareStatus(&st);
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "Getting hardware status failed");
    if (st.fingerCaught)
        return QV_DEVFAIL(kSrc, kErrFingerCaught, "Finger caught at moving part of the device may happen");
    rc = QVDevCtlPetrel::DoADFCheck();
    if (rc != QV_OK) QV_DEVLOG(kSrc, rc, "(Petrel) Checking ADF failed");
    return rc;
}

uint32_t QVDevCtlGannet::GetImageDataInfoAfterPageScan(uint8_t side, QV_IMAGEDATA_INFO* info) {
    // Only bit 7 may vary, so a side is either 0 (index 0) or 0x80 (index 1).
    if ((side & 0x7F) != 0 || !info)
        return QV_DEVFAIL(kSrc, QV_ERR_BAD_ARGUMENT, "Checking parameters failed");
    info->pixelsPerLine = m_targetWindow.width;
    info->windowLines = m_targetWindow.length;
    info->pageLines = m_faceLines[side ? 1 : 0];
    return QV_OK;
}

// The side is validated but does not affect the result; both sides report the same length, in
// lines at the target resolution.
uint32_t QVDevCtlGannet::GetPaperLength(uint8_t side, uint16_t* length) {
    if ((side & 0x7F) != 0 || !length)
        return QV_DEVFAIL(kSrc, QV_ERR_BAD_ARGUMENT, "Checking parameters failed");
    const Gannet_WINDOW_INFO& t = m_targetWindow;
    const uint32_t d = t.length1200 * t.yRes / 1200;
    const uint32_t v = m_pageEnd[3];
    uint32_t p;
    // Without a usable end position the nominal length is reported, for example 17408 * 300 / 1200
    // = 4352.
    if (v == 0 || (v == m_pageEnd[1] && !(m_pageEnd[0] & 2))) {
        p = d;
    } else {
        const int8_t* e = m_eepromCorrection;
        const double backY = m_rawWindow[1].yRes ? m_rawWindow[1].yRes : 300;
        // Converts the measured line from the raw to the target resolution and takes the back
        // side's corrections out again. With equal resolutions, 2001 lines and only e[3] = 10 set,
        // 2001 * 0.99 gives 1980.
        p = uint32_t(std::floor(v * double(t.yRes) / backY) * (1 - e[1] / 2000.0) * (1 - e[3] / 1000.0) *
                     (1 - e[5] / 2000.0));
    }
    *length = uint16_t(std::min(std::min(p, t.length) + t.yOffset, d));
    return QV_OK;
}

uint32_t QVDevCtlGannet::SetHighImageQualityAndOther() {
    const uint32_t rc = SetHighImageQuality(m_props.highQuality != 0);
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "SetHighImageQuality is fail");
    // The tables stay while they were built for the scanner's present magnification.
    const GannetDistortion& d = m_distortion;
    if (!(GannetDistortion::AdjustmentPercent(m_magnification) == d.HorizontalMagnification() &&
          d.AfterMagnification() == 0 && d.LineCount() > 0 && d.AnyTable()))
        CalcGannetHorizonDistortionValue();
    // Comes after the distortion tables because the correction margin is asked from m_distortion.
    // The margins set here feed CalcRawWindowInfo, which works at the same 300 dpi.
    SettingSetForGannet(300);
    return QV_OK;
}

uint32_t QVDevCtlGannet::CreateMainScanThread() {
    return StartScanThread(&QVDevCtl::ScanPapers_Gannet);
}

// A status-not-good result still delivers decoded flags along with the error code; after other
// errors both flags are false.
uint32_t QVDevCtlGannet::ReadLoopStatus(bool* fingerCaught, bool* stopButton) {
    Gannet_HARDWARE_STATUS st{};
    const uint32_t rc = GetHardwareStatus(&st);
    *fingerCaught = st.fingerCaught != 0;
    *stopButton = st.stopButton != 0;
    return rc;
}

void QVDevCtlGannet::SettingSetForGannet(int resolution) {
    static const char kOrder[] = "SCNDIF";
    m_passMarginLines[0] = m_passMarginLines[1] = 0;
    m_passLineLimit[0] = m_passLineLimit[1] = 0;
    m_colourMargin = 0;
    m_noise = GannetNoiseParams{};
    bool correctionSeen[2] = {false, false};
    for (int i = 0; i < 6 && kOrder[i] != ' '; ++i) {
        const int pass = i < 4 ? 0 : 1;
        int margin = 0;
        switch (kOrder[i]) {
        case 'C':
            SettingSetForGannetImgCorrection(pass, resolution);
            correctionSeen[pass] = true;
            // The correction adds its own margin to the pass, so it skips the common additions
            // below and stays out of m_passLineLimit.
            continue;
        case 'D':
            margin = 2;
            break;
        case 'N':
            m_noise = GannetNoiseParams{2, {{2, 1}, {2, 1}, {2, 1}}, 1};
            margin = 2;
            break;
        case 'I':
            margin = 3;
            // Pixels needed on each side of a line; CalcRawWindowInfo widens the raw window by
            // twice this.
            m_colourMargin = 3;
            break;
        case 'F':
            margin = 5; // flicker mode 7
            break;
        default:
            margin = 0;
            break;
        }
        m_passMarginLines[pass] += margin;
        // Only steps after the correction in the same pass count here, so pass 0 ends at 4 and
        // pass 1, which has no correction, at 0.
        if (correctionSeen[pass]) m_passLineLimit[pass] += margin;
    }
}

int32_t QVDevCtlGannet::SettingSetForGannetImgCorrection(int pass, int resolution) {
    const int32_t margin = m_distortion.CorrectionMargin(resolution);
    m_passMarginLines[pass] += margin;
    return margin;
}

uint32_t QVDevCtlGannet::CalcGannetHorizonDistortionValue() {
    if (!m_distortion.Allocate())
        return QV_DEVFAIL(kSrc, QV_ERR_NO_MEMORY, "mem not enough (distortion tables)");
    // Uses the widest raw line and the resolution that CalcRawWindowInfo can produce, so a change
    // to its 5856 ceiling has to be made here too.
    m_distortion.MakeHorizonDistortionValue(5856, 300, m_magnification);
    return QV_OK;
}

} // namespace qv::device
