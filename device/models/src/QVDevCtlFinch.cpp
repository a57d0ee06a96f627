// The Finch family's device sequence: opening the scanner, the feeder check, the scan-button poll,
// the scan modes, the requested and raw windows, the tone table and the page-length arithmetic.

#include "qv/device/QVDevCtlFinch.h"
#include "qv/device/DevLog.h"
#include "qv/device/QVScanHost.h"
#include "qv/device/QVUSBDriver.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qv::device {

namespace {

constexpr const char* kSrc = "QVDeviceCtl/QVDevCtlFinch";

constexpr bool IsArmProcessor() {
#if defined(__aarch64__) || defined(__arm__)
    return true;
#else
    return false;
#endif
}

// The small subtraction absorbs floating-point error, so a product that should be whole does not
// gain a line: 5.0000000001 gives 5, while 5.01 gives 6.
uint32_t ceilLines(double v) {
    return uint32_t(std::ceil(v - 1e-9));
}

} // namespace

uint16_t QVDevCtlFinch::ProductId() const {
    return m_pobjQVUSBDriver ? m_pobjQVUSBDriver->ProductID() : 0;
}

uint32_t QVDevCtlFinch::JobEnd() {
    return Control(0x65, "JobEnd");
}

// Each step up to the device ID ends the opening when it fails. From the EEPROM read on, failures
// are logged, the sequence goes on to JobEnd, and the first failure is returned.
uint32_t QVDevCtlFinch::DoCreateDevice() {
    uint32_t rc;
    if ((rc = DownloadFirmware()) != QV_OK) return QV_DEVFAIL(kSrc, rc, "Switch Firm failed");
    Wren_DEVICE_STATUS status;
    if ((rc = GetHardwareStatus(&status)) != QV_OK)
        return QV_DEVFAIL(kSrc, rc, "Updating AC or USB info failed");
    m_bPowerFlag = status.powerFlag;
    m_bWideLineFlag = status.wideLineFlag;
    if ((rc = PowerLEDCtl(1)) != QV_OK) return QV_DEVFAIL(kSrc, rc, "Turning on the Power LED failed");
    if ((rc = DoCheckDeviceCondition()) != QV_OK)
        return QV_DEVFAIL(kSrc, rc, "Checking device condition failed");
    if ((rc = SetFirstReadDate()) != QV_OK) return QV_DEVFAIL(kSrc, rc, "Setting first using date failed");
    if ((rc = GetDeviceID()) != QV_OK) return QV_DEVFAIL(kSrc, rc, "Get Device ID is failed");
    std::memcpy(m_props.serial, m_szDeviceID, sizeof m_szDeviceID);
    uint8_t e[256] = {0};
    uint32_t got = 0;
    uint32_t result = E2TRead(e, sizeof e, &got);
    if (result != QV_OK) {
        QV_DEVLOG(kSrc, result, "E2TRead failed");
    } else {
        m_props.escanSupport = (e[127] & 0x10) ? 1 : 0;
        // An event record the scanner kept for the host is taken once.
        if (e[190] != 0) {
            // E2PWrite runs only after the one-byte write has succeeded. A failure of either stays
            // in result and becomes the return value, though JobEnd still runs.
            const uint8_t zero = 0;
            if ((result = E2TWrite(190, 1, &zero)) != QV_OK)
                QV_DEVLOG(kSrc, result, "E2TWrite failed");
            else if ((result = E2PWrite()) != QV_OK)
                QV_DEVLOG(kSrc, result, "E2PWrite failed");
        }
    }
    // The job is ended whatever the EEPROM gave, so that the scanner's light shows it is ready.
    if (const uint32_t end = JobEnd(); end != QV_OK) {
        QV_DEVLOG(kSrc, end, "Turning on the Power LED(Finch) failed");
        if (result == QV_OK) result = end;
    }
    return result;
}

// The order of the tests decides which error is reported when several bits are set: cover open
// comes before no paper, and no paper before a jam. The hardware status is asked for once the
// feeder word has passed.
uint32_t QVDevCtlFinch::DoADFCheck() {
    Wren_ADF_INFO adf;
    uint32_t rc = GetADFInformation(&adf);
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "Checking paper jam failed");
    if (adf.word & kWrenAdfCoverOpen) return QV_DEVFAIL(kSrc, QV_ERR_COVER_OPEN, "ADF cover open");
    if (adf.word & (kWrenAdfNoPaper | 0x0010)) return QV_DEVFAIL(kSrc, QV_ERR_NO_PAPER, "No paper");
    if (adf.word & kWrenAdfJamAtTop) return QV_DEVFAIL(kSrc, QV_ERR_PAPER_JAM, "Paper jam");
    Wren_DEVICE_STATUS status;
    if ((rc = GetHardwareStatus(&status)) != QV_OK)
        return QV_DEVFAIL(kSrc, rc, "Getting hardware status failed");
    // A raised flag alone does not fail the check: GetProperError may map the code to QV_OK, and
    // the check then passes.
    if (status.errorFlag)
        if (const uint32_t e = GetProperError(status.errorCode); e != QV_OK)
            return QV_DEVFAIL(kSrc, e, "Get proper error");
    return QV_OK;
}

uint32_t QVDevCtlFinch::DoButtonDectect(bool* pressed) {
    if (pressed) *pressed = false;
    // Bit 0 means pressed and bit 1 the second state, so the values are 0, 1 and 3. The upkeep
    // call and the feeder read below both contribute, so a press that either sees is reported.
    uint32_t state = 0;
    // While the scanner waits, its calibration is kept current.
    (void)CheckAndUpdateAGCShading(0, &state);
    Wren_ADF_INFO adf;
    const uint32_t rc = GetADFInformation(&adf);
    if (rc != QV_OK) {
        ClearButtonHold();
        return QV_DEVFAIL(kSrc, rc, "Getting ADF information failed");
    }
    if (adf.word & kWrenAdfScanButton) state |= (adf.word & kFinchAdfSecondState) ? 3 : 1;
    if (state & 1) {
        // Both flags are set before scanClick, so they are in place while the host's callback
        // runs.
        m_bLongPageRequest = (state & 2) && ProductId() != kFinchiProductId ? 1 : 0;
        m_bA3CarrierSheetHalf = 0;
        if (m_host) m_host->scanClick(this);
        if (pressed) *pressed = true;
    }
    ClearButtonHold();
    return rc;
}

// ---- scan modes and windows -------------------------------------------------------------------------

uint32_t QVDevCtlFinch::DoScanModeSetting() {
    const uint32_t code = m_props.paperSize;
    uint32_t rc;
    // A business card gets length detection but not the over-scan flag set below, so
    // CalcRawWindowInfo still adds margins to its raw lines.
    m_bLengthDetect = code == PAPER_BUSINESS_CARD || code == PAPER_AUTO || code == PAPER_LONG ? 1 : 0;
    if ((rc = ModeSelectPaperLengthDetec(m_bLengthDetect)) != QV_OK)
        return QV_DEVFAIL(kSrc, rc, "The ModeSelectPaperLengthDetec() function returns an error");
    // The flag decides the raw lines; the scanner itself always over-scans.
    m_bOverScan = code == PAPER_AUTO || code == PAPER_LONG ? 1 : 0;
    if ((rc = ModeSelectOverScan(true)) != QV_OK)
        return QV_DEVFAIL(kSrc, rc, "The ModeSelectOverScan() function returns an error");
    m_controlPara.bytes[2] = m_props.xRes <= 150 ? 7 : 5;
    return QV_OK;
}

// Paper sizes are in 1/1200 inch and the divisions truncate: a width of 10200 at 300 dpi gives
// 2550 pixels, and at three bytes a pixel 7650 bytes a line. m_reqWindow is written at the end, so
// an unsupported size leaves the previous request in place.
uint32_t QVDevCtlFinch::DoSetWindowInfo() {
    Wren_WINDOW_INFO w;
    w.xResolution = m_props.xRes;
    w.yResolution = uint16_t(m_props.yRes);
    w.paperWidth = kWrenFullWidth;
    const uint32_t x = w.xResolution, y = w.yResolution;
    uint32_t width = 0, length = 0;
    if (PaperDimensions(&width, &length)) {
        w.pixelsPerLine = width * x / 1200;
        w.lines = length * y / 1200;
        w.paperWidth = width;
        w.paperLength = length;
        m_bFixedPaperSize = 1;
    } else if (m_props.paperSize == PAPER_AUTO) {
        w.paperLength = ProductId() == kFinchiProductId ? (x == 600 ? 17828 : 42307) : 17826;
        w.pixelsPerLine = kWrenFullWidth * x / 1200;
        w.lines = w.paperLength * y / 1200;
        m_bFixedPaperSize = 0;
    } else {
        return QV_DEVFAIL(kSrc, QV_ERR_PAGE_SIZE, "Proper page size");
    }
    w.composition = 5;
    w.bytesPerLine = w.pixelsPerLine * 3;
    m_reqWindow = w;
    return QV_OK;
}

// Turns the request into what the scanner must deliver for each side. It reads m_reqWindow and
// m_bOverScan, so DoSetWindowInfo and DoScanModeSetting have to run first.
void QVDevCtlFinch::CalcRawWindowInfo() {
    const Wren_WINDOW_INFO& req = m_reqWindow;
    Finch_WINDOW_INFO f;
    static_cast<Wren_WINDOW_INFO&>(f) = req;
    f.composition = 5;
    // Each axis is raised to 300 or 600 dpi on its own: a request of 200 by 400 becomes 300 by
    // 600.
    const bool low = req.xResolution <= 300;
    f.xResolution = low ? 300 : 600;
    f.yResolution = req.yResolution <= 300 ? 300 : 600;
    f.pixelsPerLine = low ? 2592 : 5184;
    f.upperLeftX = 0;
    // A raw line is longer than three bytes for each pixel (7776 and 15552), so this size cannot
    // be derived from pixelsPerLine.
    f.bytesPerLine = low ? 8912 : 15904;
    uint32_t perTransfer = kWrenMaxTransfer / f.bytesPerLine;
    if (m_host && IsArmProcessor()) {
        const int fix = m_host->imageDataSizeFix();
        if (fix == 20) {
            perTransfer = 6;
        } else {
            // The setting is a percentage: 58 lines at 50 become 29. A result below one line, as a
            // zero or negative setting gives, keeps the full transfer.
            const uint32_t n = perTransfer * uint32_t(std::max(0, fix));
            if (n >= 100) perTransfer = n / 100;
        }
    }
    f.linesPerTransfer = uint16_t(perTransfer);
    Finch_WINDOW_INFO b = f;

    const Wren_PARA_FROM_EEPROM& p = m_paraFromEEPROM;
    const double r = req.yResolution ? req.yResolution : 1;
    // The EEPROM corrections multiply: mf1 = 10, mf2 = 5 and mf3 = 0 give 1.005 * 1.005 =
    // 1.010025, so about one percent more raw lines.
    const double gf = (1 + p.mf1 / 2000.0) * (1 + p.mf2 / 1000.0) * (1 + p.mf3 / 2000.0);
    const double gb = (1 + p.mb1 / 2000.0) * (1 + p.mb2 / 1000.0) * (1 + p.mb3 / 2000.0);
    const double t = (f.yResolution / r) * gf;
    const double bk = (b.yResolution / r) * gb;
    const uint32_t frontSkip = uint32_t(std::trunc(t * req.upperLeftY));
    const uint32_t backSkip = uint32_t(std::trunc(bk * req.upperLeftY));
    // The deeper end of the two sides is used for both, so neither side stops before its requested
    // last line.
    const uint32_t e = std::max(frontSkip + uint32_t(std::trunc(t * req.lines)),
                                backSkip + uint32_t(std::trunc(bk * req.lines)));
    f.upperLeftY = b.upperLeftY = 0;
    f.linesToSkip = frontSkip;
    b.linesToSkip = backSkip;
    for (auto [side, g] : {std::pair<Finch_WINDOW_INFO*, double>{&f, gf}, {&b, gb}}) {
        const double rr = side->yResolution;
        // Millimetres become lines at the raw resolution, rounded up. At 300 dpi and a factor of
        // 1, 20 mm is 237 lines, 6.5 mm is 77, 0.7 mm is 9 and 222.5 mm is 2628.
        side->lines20mm = ceilLines(rr * 20 / 25.4 * g);
        side->topMarginLines = ceilLines(rr * 6.5 / 25.4 * g);
        side->smallMarginLines = std::min(side->topMarginLines, ceilLines(g * 0.7 * rr / 25.4));
        side->extensionLines = ceilLines(g * 222.5 * rr / 25.4);
        // With those figures and e = 3300 this is 3300 + 2628 + 2 + 154 = 6084 lines, or 5930 with
        // the over-scan flag.
        side->lines = e + side->extensionLines + 2 + (m_bOverScan ? 0 : 2 * side->topMarginLines);
    }
    m_finchRaw[0] = f;
    m_finchRaw[1] = b;
    m_rawWindow[0] = f;
    m_rawWindow[1] = b;
}

std::vector<uint8_t> QVDevCtlFinch::MakeFinchLUTTable() {
    std::vector<uint8_t> out(512);
    for (int i = 0; i < 256; ++i) {
        uint16_t v = 0xFF00;
        if (i < 255) {
            // The exponent is 5/9. For i = 64, y is about 118.8, so v is 0x7600 and the bytes sent
            // are 00 76, low byte first.
            const double y = 255.0 * std::pow(i / 255.0, 0.5555555555555556) + 0.5;
            v = y >= 255 ? 0xFF00 : uint16_t(uint16_t(std::trunc(y)) * 256);
        }
        m_toneTable[i] = uint8_t(v >> 8);
        out[size_t(2 * i)] = uint8_t(v);
        out[size_t(2 * i + 1)] = uint8_t(v >> 8);
    }
    return out;
}

uint32_t QVDevCtlFinch::DoSendLUTTable() {
    const std::vector<uint8_t> table = MakeFinchLUTTable();
    if (const uint32_t rc = SendLUT(table.data(), uint32_t(table.size())); rc != QV_OK)
        return QV_DEVFAIL(kSrc, rc, "The SendLUT() function returns an error");
    m_nLineMode = 1;
    return QV_OK;
}

uint32_t QVDevCtlFinch::GetImageDataInfo(uint8_t side, QV_IMAGEDATA_INFO* info) {
    if ((side != 0x00 && side != 0x80) || !info)
        return QV_DEVFAIL(kSrc, QV_ERR_BAD_ARGUMENT, "Checking parameters failed");
    info->pixelsPerLine = m_reqWindow.pixelsPerLine;
    info->windowLines = m_reqWindow.lines;
    info->pageLines = m_deliveredLines[side == 0x80 ? 1 : 0];
    return QV_OK;
}

// The side is checked but does not change the answer, which comes from the back side's measured
// count when that is usable and otherwise from the requested paper length.
uint32_t QVDevCtlFinch::GetPaperLength(uint8_t side, uint16_t* lines) {
    if ((side != 0x00 && side != 0x80) || !lines)
        return QV_DEVFAIL(kSrc, QV_ERR_BAD_ARGUMENT, "Checking parameters failed");
    const double r = m_reqWindow.yResolution;
    const uint32_t d = m_reqWindow.paperLength * m_reqWindow.yResolution / 1200;
    const uint32_t back = m_imageLenInfo.words[2];
    const uint32_t front = m_imageLenInfo.words[4];
    const bool pageEnd = m_imageLenInfo.words[0] & kWrenImageFlagPageEnd;
    uint32_t e = d;
    // Equal counts without the page-end flag are not taken as a measurement, and neither is a back
    // count of zero.
    if (back != 0 && (pageEnd || back != front)) {
        const Wren_PARA_FROM_EEPROM& p = m_paraFromEEPROM;
        const double rawY = m_rawWindow[1].yResolution ? m_rawWindow[1].yResolution : 1;
        // This undoes the stretch applied in CalcRawWindowInfo to a close approximation. With no
        // corrections, 3000 raw lines at 300 dpi become 2000 at a requested 200.
        const double v = r * back / rawY * (1 - p.mb1 / 2000.0) * (1 - p.mb2 / 1000.0) * (1 - p.mb3 / 2000.0);
        e = uint32_t(std::max(0.0, std::trunc(v)));
        e = std::min(e, m_reqWindow.upperLeftY + m_reqWindow.lines);
    }
    *lines = uint16_t(std::min(e, d));
    return QV_OK;
}

// The length is in lines at the requested resolution: 3508 at 300 dpi is about 297 mm and is
// accepted.
bool QVDevCtlFinch::IsA3CarrierSheetSize(uint32_t length) {
    const uint32_t code = m_props.paperSize;
    if (length == 0 || (code != PAPER_AUTO && code != PAPER_LONG) || m_props.yRes == 0) return false;
    const double mm = length * 25.4 / m_props.yRes;
    return mm >= 150 && mm <= 400;
}

uint32_t QVDevCtlFinch::CheckAndUpdateA3CarrierSheetStatus(QV_SCAN_PARAMS params) {
    if (!m_host) return QV_ERR_BAD_ARGUMENT;
    A3PairFlag flag = static_cast<A3PairFlag>(m_host->a3ScanFinishFlag() & 3);
    const auto csMode = m_host->profileCommonKeyValue(12);
    const uint32_t rc = PairA3CarrierSheetHalf(params, &flag, &m_nLastA3Half, csMode && *csMode == 2, kSrc);
    // The flag goes back to the host after success alone, so a failed pairing does not overwrite
    // it.
    if (rc == QV_OK) m_host->setA3ScanFinishFlag(uint8_t(flag));
    return rc;
}

void QVDevCtlFinch::DeleteLastScannedA3SheetImageForFinch() {
    if (m_host) {
        const uint8_t f = m_host->a3ScanFinishFlag();
        if (f == 1 || f == 2) m_host->setA3ScanFinishFlag(0);
    }
    m_bA3CarrierSheetHalf = 0;
}

void QVDevCtlFinch::DeleteLastScannedA3SheetImageForFinchWhenStopScan() {
    if (m_bA3CarrierSheetHalf == 1) DeleteLastScannedA3SheetImageForFinch();
}

uint32_t QVDevCtlFinch::CreateMainScanThread() {
    return StartScanThread(&QVDevCtl::ScanPapers_Finch);
}

uint32_t QVDevCtlFinch::ReadFeederWord(uint16_t* word) {
    Wren_ADF_INFO adf;
    const uint32_t rc = GetADFInformation(&adf);
    ClearButtonHold();
    // A failed read gives 0, which can also be a real word with no bit set, so the caller must
    // look at the return code.
    if (word) *word = rc == QV_OK ? adf.word : 0;
    return rc;
}

bool QVDevCtlFinch::isMultiScan() const {
    return m_pobjQVUSBDriver && m_pobjQVUSBDriver->ProductID() == kFinchiProductId &&
           m_props.paperSize == PAPER_AUTO;
}

} // namespace qv::device
