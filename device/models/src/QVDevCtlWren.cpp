// The Wren family's device sequence: opening the scanner, its condition and readiness checks, the
// scan-button poll, the feeder check, the lamp and the paper.

#include "qv/device/QVDevCtlWren.h"
#include "qv/device/DevLog.h"
#include "qv/device/QVScanHost.h"
#include "qv/device/QVUSBDriver.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace qv::device {

namespace {
constexpr const char* kSrc = "QVDeviceCtl/QVDevCtlWren";
constexpr uint64_t kLampLimitMicros = 120000000; // 2 minutes
// Sixteen characters, padded with spaces like the product names, because the condition check
// compares 17 bytes: the name and its terminator.
constexpr char kBootRomName[] = "SCANNER         ";
} // namespace

QVDevCtlWren::QVDevCtlWren(QVScanHost* host, qv::Clock* clock)
    : QVDevCtl(host, clock), m_frontDustMap(kWrenSensorColumns, 0), m_backDustMap(kWrenSensorColumns, 0) {
    m_secondE2T.fill(0xFF);
}

QVDevCtlWren::~QVDevCtlWren() {
    // The page loop calls into this class; it must end before the members go.
    m_bStopRequested = true;
    JoinScanThread();
}

// The names are padded to 16 characters because DoCheckDeviceCondition compares them byte for
// byte; dropping a trailing space would reject a matching scanner. An unknown product id gives
// nullptr, which that check also answers with QV_ERR_WRONG_PRODUCT.
const char* QVDevCtlWren::ExpectedProductName(uint16_t productId) const {
    switch (productId) {
    case 0x1156:
        return "Quvindra Wren   ";
    case 0x117F:
        return "Quvindra WrenM  ";
    default:
        return nullptr;
    }
}

// The first failing step ends the sequence and hands its code up, so each step can rely on the
// ones before it: the status is read after the firmware download, and the serial is copied only
// once GetDeviceID has succeeded.
uint32_t QVDevCtlWren::DoCreateDevice() {
    uint32_t rc;
    if ((rc = DownloadFirmware()) != QV_OK) return QV_DEVFAIL(kSrc, rc, "Downloading firmware failed");
    Wren_DEVICE_STATUS status;
    if ((rc = GetHardwareStatus(&status)) != QV_OK)
        return QV_DEVFAIL(kSrc, rc, "Update AC or USB information failed");
    m_bPowerFlag = status.powerFlag;
    // Kept for later, because this flag picks the line sizes in CalcRawWindowInfo and in the
    // calibration tables. DoCheckScanReady refreshes it together with the power flag.
    m_bWideLineFlag = status.wideLineFlag;
    if ((rc = PowerLEDCtl(1)) != QV_OK) return QV_DEVFAIL(kSrc, rc, "Turn on the power LED (blue) failed");
    if ((rc = DoCheckDeviceCondition()) != QV_OK)
        return QV_DEVFAIL(kSrc, rc, "Checking device condition failed");
    if ((rc = SetFirstReadDate()) != QV_OK) return QV_DEVFAIL(kSrc, rc, "Setting read date failed");
    if ((rc = GetDeviceID()) != QV_OK) return QV_DEVFAIL(kSrc, rc, "Get Device ID is failed");
    // The source's size sets the count, so the serial field must be at least as large as
    // m_szDeviceID.
    std::memcpy(m_props.serial, m_szDeviceID, sizeof m_szDeviceID);
    // Zeroed first, so bytes that the read does not fill count as "no escan support" and "no
    // report kept".
    uint8_t e[256] = {0};
    uint32_t got = 0;
    if ((rc = E2TRead(e, sizeof e, &got)) != QV_OK) return QV_DEVFAIL(kSrc, rc, "E2TRead failed");
    m_props.escanSupport = (e[127] & 0x10) ? 1 : 0;
    // A report the scanner kept for the host is taken once: its flag is reset (without a commit,
    // as the scanner expects).
    if (e[190] != 0) {
        const uint8_t zero = 0;
        if ((rc = E2TWrite(190, 1, &zero)) != QV_OK) return QV_DEVFAIL(kSrc, rc, "E2TWrite failed");
    }
    return QV_OK;
}

// The firmware flag decides which name is acceptable. With it set, the name must be the one for
// the USB product id, and the revision and power state are copied into the properties; without it,
// only the boot ROM name passes and the properties stay as they are.
uint32_t QVDevCtlWren::DoCheckDeviceCondition() {
    Wren_DEVICE_STATUS status;
    uint32_t rc;
    if ((rc = GetHardwareStatus(&status)) != QV_OK)
        return QV_DEVFAIL(kSrc, rc, "Getting hardware status failed");
    Wren_HARDWARE_INFO info;
    if ((rc = GetHardwareInfo(&info)) != QV_OK)
        return QV_DEVFAIL(kSrc, rc, "Getting hardware information failed");
    // The name starts at byte 9, so the 17-byte comparisons below read bytes 9 to 25 of the
    // record.
    const char* name = reinterpret_cast<const char*>(info.bytes + 9);
    if (status.firmwareFlag) {
        const char* expected = ExpectedProductName(m_pobjQVUSBDriver->ProductID());
        // The name and its terminator.
        if (!expected || std::memcmp(name, expected, 17) != 0)
            return QV_DEVFAIL(kSrc, QV_ERR_WRONG_PRODUCT, "productID not correct");
        std::memcpy(m_props.firmware, m_szRevision, 5);
        m_props.powerState = status.wideLineFlag;
    } else if (std::memcmp(name, kBootRomName, 17) != 0) {
        return QV_DEVFAIL(kSrc, QV_ERR_WRONG_PRODUCT, "productID not correct");
    }
    return QV_OK;
}

// Tries the status read up to three times, with a 100 ms pause after each failure, so a lasting
// failure is reported after at least 300 ms. On success it also refreshes the two flags that
// DoCreateDevice stored.
uint32_t QVDevCtlWren::DoCheckScanReady() {
    Wren_DEVICE_STATUS status;
    uint32_t rc = QV_OK;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if ((rc = GetHardwareStatus(&status)) == QV_OK) break;
        m_clock->sleepMillis(100);
    }
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "Getting hardware status failed");
    m_bPowerFlag = status.powerFlag;
    m_bWideLineFlag = status.wideLineFlag;
    // The flag alone does not fail the check: ProperError may map the code to QV_OK, and then the
    // scanner counts as ready.
    if (status.errorFlag)
        if (const uint32_t e = ProperError(status.errorCode); e != QV_OK)
            return QV_DEVFAIL(kSrc, e, "Get proper error");
    return QV_OK;
}

// Sets *pressed only to true, so the caller has to clear it before polling. Both the host and the
// pointer may be null; the host is told before *pressed is written.
uint32_t QVDevCtlWren::DoButtonDectect(bool* pressed) {
    Wren_ADF_INFO adf;
    const uint32_t rc = GetADFInformation(&adf);
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "Getting ADF information failed");
    if (adf.word & kWrenAdfScanButton) {
        if (m_host) m_host->scanClick(this);
        if (pressed) *pressed = true;
    }
    return rc;
}

// The bits are tested in a fixed order and the first one set is reported: an open cover with no
// paper gives QV_ERR_COVER_OPEN, not QV_ERR_NO_PAPER. The status is read only when all three bits
// are clear.
uint32_t QVDevCtlWren::DoADFCheck() {
    Wren_ADF_INFO adf;
    uint32_t rc = GetADFInformation(&adf);
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "Getting ADF information failed");
    if (adf.word & kWrenAdfCoverOpen) return QV_DEVFAIL(kSrc, QV_ERR_COVER_OPEN, "ADFCoverOpen");
    if (adf.word & kWrenAdfNoPaper) return QV_DEVFAIL(kSrc, QV_ERR_NO_PAPER, "No paper");
    if (adf.word & kWrenAdfJamAtTop) return QV_DEVFAIL(kSrc, QV_ERR_PAPER_JAM, "Paper jam(bfTop)");
    Wren_DEVICE_STATUS status;
    if ((rc = GetHardwareStatus(&status)) != QV_OK)
        return QV_DEVFAIL(kSrc, rc, "Getting hardware status failed");
    if (status.errorFlag)
        if (const uint32_t e = ProperError(status.errorCode); e != QV_OK)
            return QV_DEVFAIL(kSrc, e, "Get proper error");
    return QV_OK;
}

// Repeats the lamp command without a pause until it succeeds. The time limit is looked at only
// after a failed try, so there is at least one try, and a slow command can run past the limit
// before it is noticed.
uint32_t QVDevCtlWren::DoTryLampOn() {
    const uint64_t start = m_clock->nowMicros();
    uint32_t rc;
    while ((rc = LampControl(true)) != QV_OK)
        if (m_clock->nowMicros() - start > kLampLimitMicros)
            return QV_DEVFAIL(kSrc, rc, "Lamp is not ready over 2 minutes");
    // With the counter at 0, the next DoStartScan raises it to 1, and that value makes DoAGC
    // calibrate again instead of using its cached result.
    m_nAGCPageCounter = 0;
    return QV_OK;
}

// Running out of paper is an error on the first page and the normal end of the job on later ones.
// *first is cleared only after a sheet has been loaded, and *end is only ever set to true, so the
// caller must start with it false.
uint32_t QVDevCtlWren::DoLoadPaper(bool* first, bool* end) {
    if (!first || !end) return QV_ERR_BAD_ARGUMENT;
    uint32_t rc;
    if ((rc = PaperControl(false)) != QV_OK) return QV_DEVFAIL(kSrc, rc, "Paper control failed");
    // From the second page on, the feeder is asked before the load command; if it reports no
    // further sheet, the job ends here without PaperControl(true) being sent.
    if (!*first) {
        Wren_ADF_INFO adf;
        if ((rc = GetADFInformation(&adf)) != QV_OK)
            return QV_DEVFAIL(kSrc, rc, "Getting ADF information failed");
        if (adf.word & kWrenAdfNoFurtherSheet) {
            *end = true;
            return QV_OK;
        }
    }
    rc = PaperControl(true);
    if (rc == QV_OK) {
        *first = false;
        return QV_OK;
    }
    // The feeder can still turn out empty at the load itself, so this code is sorted by page here
    // as well. Other codes go back to the caller unchanged.
    if (rc == QV_ERR_NO_PAPER) {
        if (*first) return QV_DEVFAIL(kSrc, rc, "Paper control failed");
        *end = true;
        return QV_OK;
    }
    return rc;
}

// The command announces the read, so it has to come first. AgcPass and MakeShdPrm fetch their
// calibration lines through this method.
uint32_t QVDevCtlWren::GetImg(uint8_t* buffer, uint32_t length) {
    uint32_t rc;
    if ((rc = GetLittleImageDataCmd()) != QV_OK)
        return QV_DEVFAIL(kSrc, rc, "Getting little image data failed");
    uint32_t got = 0;
    if ((rc = GetImageData(buffer, length, &got)) != QV_OK)
        return QV_DEVFAIL(kSrc, rc, "Receiving image data failed");
    return QV_OK;
}

} // namespace qv::device

// ---- window, page size and tone table ------------------------------------------------------------------

namespace qv::device {

namespace {

// Scan property limits, in the order they are checked.
constexpr PropLimit kWrenLimits[] = {
    {PropField::ScanFace, 1, 3, QV_ERR_SCAN_FACE, "Scan face error"},
    {PropField::XResolution, 1, 600, QV_ERR_X_RESOLUTION, "X directory DPI error"},
    {PropField::YResolution, 1, 600, QV_ERR_Y_RESOLUTION, "Y Directory DPI error"},
    {PropField::CustomWidth, kNoLowerLimit, 8.64, QV_ERR_CUSTOM_PAPER_SIZE, "Paper size error(width)"},
    {PropField::CustomLength, kNoLowerLimit, 14.855, QV_ERR_CUSTOM_PAPER_SIZE, "Paper size error(length)"},
    {PropField::WidthDots, 9, 5184, QV_ERR_CUSTOM_PAPER_SIZE, "Paper size error"},
    {PropField::LengthDots, 1, 8913, QV_ERR_CUSTOM_PAPER_SIZE, "Paper size error"},
    {PropField::MultiFeed, kNoLowerLimit, 2, QV_ERR_MIXED_PAPER_SIZE, "Mixed paper size error"},
    {PropField::ColorMode, kNoLowerLimit, 3, QV_ERR_COLOR_MODE, "Color mode select error"},
    {PropField::DocumentMode, kNoLowerLimit, 1, QV_ERR_GAMMA_TYPE, "GAMMA convert type error"},
    {PropField::SkipBlank, kNoLowerLimit, 1, QV_ERR_BLANK_SKIP, "Blank skip error"},
    {PropField::Skew, kNoLowerLimit, 1, QV_ERR_DIRECTION_ADJUST, "Direction adjust error"},
    {PropField::Orientation, kNoLowerLimit, 1, QV_ERR_INCLINATION_ADJUST, "Inclination adjust error"},
    {PropField::Compression, kNoLowerLimit, 1, QV_ERR_COMPRESS_TYPE, "Compress type error"},
};

// A paper size: its width and length in 1/1200 inch, and the width in inches the option record
// gives the image processor (0: none).
struct PaperRow {
    uint32_t code, width, length;
    double optionWidthInches;
};
constexpr double kMm = 1.0 / 25.4;
constexpr PaperRow kPapers[] = {
    {1, 9921, 14032, 210 * kMm}, {2, 8598, 12142, 182 * kMm}, {3, 10200, 13200, 8.5},
    {4, 10200, 16800, 8.5},      {5, 6992, 9921, 148 * kMm},  {7, 6047, 8598, 128 * kMm},
    {13, 4961, 6992, 105 * kMm}, {52, 4724, 6992, 100 * kMm},
};
constexpr double kCardShort = 2.1653543307086616; // 55 mm
constexpr double kCardLong = 3.5433070866141736;  // 90 mm

// Returns nullptr for the custom size and the sizes whose length is detected; the callers handle
// those by their code.
const PaperRow* paperRow(uint32_t code) {
    for (const PaperRow& r : kPapers)
        if (r.code == code) return &r;
    return nullptr;
}

constexpr bool IsArmProcessor() {
#if defined(__aarch64__) || defined(__arm__)
    return true;
#else
    return false;
#endif
}

// Rounds down to a multiple of 8: a 9921-unit width at 200 dpi is 1653 pixels, which becomes 1648.
uint32_t down8(uint32_t v) {
    return v / 8 * 8;
}

// Cuts toward zero, also for negative values. The result must fit in 32 bits, as the conversion is
// undefined otherwise.
int32_t trunc32(double v) {
    return int32_t(std::trunc(v));
}

// PAPER_CARD_SMALL is not included. SetSimilarSize may write that code after a page, so asking
// again on a later page can give another answer than on the first.
bool detectsLength(uint32_t code) {
    return code == PAPER_BUSINESS_CARD || code == PAPER_AUTO || code == PAPER_LONG;
}

} // namespace

// One error is reported per call, the first in table order: with a scan face of 0 and 700 dpi
// across, the caller sees QV_ERR_SCAN_FACE.
uint32_t QVDevCtlWren::DoCheckPropList() {
    if (const PropLimit* l = FirstBrokenLimit(m_props, kWrenLimits))
        return QV_DEVFAIL(kSrc, l->code, l->message);
    return QV_OK;
}

// Business cards turn on length detection alone, the automatic and long sizes turn on length
// detection and over scan, and other sizes turn both off. GetImageDataInfo reads both flags later,
// so they are stored as well as sent.
uint32_t QVDevCtlWren::DoScanModeSetting() {
    const uint32_t code = m_props.paperSize;
    uint32_t rc;
    m_bLengthDetect = detectsLength(code) ? 1 : 0;
    if ((rc = ModeSelectPaperLengthDetec(m_bLengthDetect)) != QV_OK)
        return QV_DEVFAIL(kSrc, rc, "Selecting paper length failed");
    m_bOverScan = code == PAPER_AUTO || code == PAPER_LONG ? 1 : 0;
    if ((rc = ModeSelectOverScan(m_bOverScan)) != QV_OK)
        return QV_DEVFAIL(kSrc, rc, m_bOverScan ? "Selecting over scan failed" : "Selecting over scan");
    if ((rc = ModeSelectDoubleFeedDetec(m_props.multiFeed == 1 ? 0x80 : 0x89)) != QV_OK)
        return QV_DEVFAIL(kSrc, rc, "Selecting double feed detector failed");
    // Only stored here, not sent: up to 150 dpi gives 7, anything above gives 5.
    m_controlPara.bytes[2] = m_props.xRes <= 150 ? 7 : 5;
    return QV_OK;
}

// Gives the size in 1/1200 inch, so a custom width of 8.5 inches becomes 10200. False means that
// no width is known, which covers the detected sizes and a custom width below 1/1200 inch; both
// outputs are then already zeroed or hold a zero width.
bool QVDevCtlWren::PaperDimensions(uint32_t* width, uint32_t* length) const {
    const uint32_t code = m_props.paperSize;
    *width = *length = 0;
    if (const PaperRow* r = paperRow(code)) {
        *width = r->width;
        *length = r->length;
    } else if (code == PAPER_CUSTOM) {
        *width = uint32_t(std::trunc(m_props.customWidth * 1200.0));
        *length = uint32_t(std::trunc(m_props.customHeight * 1200.0));
    }
    return *width != 0;
}

// Turns the paper size into dots. Code 1 at 300 dpi gives 9921 * 300 / 1200 = 2480 pixels and
// 14032 * 300 / 1200 = 3508 lines, cut to 3504 by down8; at three bytes per pixel a line is 7440
// bytes.
uint32_t QVDevCtlWren::DoSetWindowInfo() {
    Wren_WINDOW_INFO w;
    w.xResolution = m_props.xRes;
    w.yResolution = uint16_t(m_props.yRes);
    // The full width is the default and stays in place for the sizes that have no fixed width.
    w.paperWidth = kWrenFullWidth;
    const uint32_t x = w.xResolution, y = w.yResolution;
    const uint32_t code = m_props.paperSize;
    uint32_t width = 0, length = 0;
    if (PaperDimensions(&width, &length)) {
        w.pixelsPerLine = down8(width * x / 1200);
        w.lines = down8(length * y / 1200);
        w.paperWidth = width;
        w.paperLength = length;
        m_bFixedPaperSize = 1;
    } else if (code == PAPER_BUSINESS_CARD || code == PAPER_CARD_SMALL || code == PAPER_AUTO ||
               code == PAPER_LONG) {
        // In 1/1200 inch: 17826 is 14.855 inches, the custom length limit; 42307 is about 35.3
        // inches; 4252 is the 90 mm of a card's long side.
        w.paperLength = code == PAPER_AUTO ? 17826 : code == PAPER_LONG ? 42307 : 4252;
        w.pixelsPerLine = down8(kWrenFullWidth * x / 1200);
        // The window covers the longest page of the size; the end of the paper ends it earlier.
        w.lines = down8(w.paperLength * y / 1200);
        m_bFixedPaperSize = code == PAPER_AUTO || code == PAPER_LONG ? 0 : 1;
    } else {
        return QV_DEVFAIL(kSrc, QV_ERR_PAGE_SIZE, "Page size error");
    }
    w.composition = 5;
    w.bytesPerLine = w.pixelsPerLine * 3;
    // Stored only at the end, so a page size error leaves the previous window untouched.
    m_reqWindow = w;
    return QV_OK;
}

// Derives the two sensors' windows from the requested one. It needs m_reqWindow with a non-zero
// vertical resolution, the hardware flags and the EEPROM parameters, so DoStartScan calls it after
// GetParamsFromEEPROM.
void QVDevCtlWren::CalcRawWindowInfo() {
    const Wren_WINDOW_INFO& req = m_reqWindow;
    Wren_WINDOW_INFO f = req;
    f.composition = 5;
    const uint16_t x = req.xResolution;
    const bool wide = m_bWideLineFlag != 0;
    const bool heroni = m_ucHardWareType == 23;
    struct Band {
        uint16_t upTo, raw;
        uint32_t pixels, wide, heroni, other;
    };
    // The first row whose upTo is not below the requested resolution wins, so the rows must stay
    // in rising order. A request for 200 dpi is scanned at 225 with 1944 pixels; 301 dpi is
    // scanned at 600. The 0xFFFF row catches every remaining 16-bit value.
    static constexpr Band kBands[] = {
        {150, 150, 1296, 21648, 12048, 12768},
        {225, 225, 1944, 31752, 18216, 18432},
        {300, 300, 2592, 47616, 24288, 24576},
        {0xFFFF, 600, 5184, 48192, 48192, 48192},
    };
    const Band* band = &kBands[3];
    for (const Band& b : kBands)
        if (x <= b.upTo) {
            band = &b;
            break;
        }
    f.xResolution = band->raw;
    f.pixelsPerLine = band->pixels;
    // The wide-line flag goes before the hardware type, as it does in the calibration tables.
    f.bytesPerLine = wide ? band->wide : heroni ? band->heroni : band->other;
    f.upperLeftX = 0;
    f.yResolution = req.yResolution;
    // Whole lines only, so a line is not split between two transfers.
    uint32_t perTransfer = kWrenMaxTransfer / f.bytesPerLine;
    if (m_host) {
        // The host's figure is a percentage and is applied only on ARM. With 20 lines and 50
        // percent, n is 1000 and 10 lines remain; with 4 percent, n is 80, which would round to no
        // line at all, so the 20 lines stay.
        const uint32_t n = perTransfer * uint32_t(std::max(0, m_host->imageDataSizeFix()));
        if (IsArmProcessor() && n >= 100) perTransfer = n / 100;
    }
    f.linesPerTransfer = uint16_t(perTransfer);
    Wren_WINDOW_INFO b = f;

    // The front sensor lies half an inch further along the paper path than the back one, moved by
    // the stored offsets; both sides are stretched by their magnifications.
    const Wren_PARA_FROM_EEPROM& p = m_paraFromEEPROM;
    const double r = req.yResolution;
    // Each stored magnification is a small step around 1: mf1 = 20 stretches the front by 1
    // percent, and so does mf2 = 10, because its divisor is half as large.
    const double t = (f.yResolution / r) * (1 + p.mf1 / 2000.0) * (1 + p.mf2 / 1000.0) * (1 + p.mf3 / 2000.0);
    const double bk =
        (b.yResolution / r) * (1 + p.mb1 / 2000.0) * (1 + p.mb2 / 1000.0) * (1 + p.mb3 / 2000.0);
    const int32_t d = int32_t(p.of1) + p.of2 - p.ob1 - p.ob2;
    // The offsets count in 1/600 inch, and 3000 / 6000 is the half inch. With d = 0 at 300 dpi the
    // lead is (3000 * 300 + 3000) / 6000 = 150 lines; with d = 30 it is 165. Below -300 the lead
    // would be negative, so it is held at 0.
    const int64_t lead = d < -300 ? 0 : (int64_t(d * 10 + 3000) * req.yResolution + 3000) / 6000;
    const int64_t v = lead + trunc32(t * req.upperLeftY);
    const int64_t w = trunc32(bk * req.upperLeftY);
    // Both sides share one window that starts at the earlier side and ends after the later one,
    // plus two lines; linesToSkip tells each side what to drop. With a top of 0, a lead of 150,
    // 3504 lines and no magnification, the window has 3656 lines, the front skips 150 and the back
    // none.
    const int64_t m = std::min(v, w);
    const int64_t lines = std::max(v + trunc32(t * req.lines), w + trunc32(bk * req.lines)) - m + 2;
    f.upperLeftY = b.upperLeftY = uint32_t(m);
    f.lines = b.lines = uint32_t(lines);
    f.linesToSkip = uint32_t(v - m);
    b.linesToSkip = uint32_t(w - m);
    m_rawWindow[0] = f;
    m_rawWindow[1] = b;
}

// Builds an 8-bit tone curve, widens it to 12 bits and writes it three times, once per colour, low
// byte first: 3 * 4096 * 2 = 24576 bytes. The 8-bit curve stays in m_toneTable as a side effect.
std::vector<uint8_t> QVDevCtlWren::MakeLUTTable() {
    uint8_t* t = m_toneTable;
    t[255] = 255;
    for (int i = 0; i < 255; ++i) {
        // The exponent is 5/9, a gamma of 1.8, and the 0.5 rounds to the nearest step. Input 1
        // gives 12 and input 64 gives 118, so dark tones are lifted most.
        const double y = 255.0 * std::pow(i / 255.0, 0.5555555555555556) + 0.5;
        t[i] = y >= 255 ? 255 : uint8_t(std::trunc(y));
    }
    uint16_t e[4096] = {0};
    for (int k = 0; k < 256; ++k)
        e[16 * k] = uint16_t(t[k] * 16);
    // Fills the 15 entries between two curve points by straight lines. Between inputs 0 and 1 the
    // points are 0 and 12 * 16 = 192, so entries 1, 2, 3 are 12, 24, 36.
    for (int k = 0; k < 255; ++k)
        for (int j = 1; j < 16; ++j)
            e[16 * k + j] =
                uint16_t(e[16 * k] + std::trunc(j * (int(e[16 * k + 16]) - int(e[16 * k])) / 16.0));
    // No point follows entry 4080, so the last 15 entries continue the slope of the segment before
    // it, held at the 12-bit maximum of 4095.
    for (int m = 1; m < 16; ++m) {
        const int v = e[4080] + int(std::trunc(m * (int(e[4080]) - int(e[4064])) / 16.0));
        e[4080 + m] = uint16_t(v > 4094 ? 4095 : v);
    }
    std::vector<uint8_t> out(3 * 4096 * 2);
    for (int colour = 0; colour < 3; ++colour)
        for (int i = 0; i < 4096; ++i) {
            out[size_t(colour * 4096 + i) * 2] = uint8_t(e[i]);
            out[size_t(colour * 4096 + i) * 2 + 1] = uint8_t(e[i] >> 8);
        }
    return out;
}

uint32_t QVDevCtlWren::DoSendLUTTable() {
    const std::vector<uint8_t> table = MakeLUTTable();
    if (const uint32_t rc = SendLUT(table.data(), uint32_t(table.size())); rc != QV_OK)
        return QV_DEVFAIL(kSrc, rc, "SendLUT failed");
    return QV_OK;
}

// side is 0x00 for the front and 0x80 for the back; other values and a null info are refused. The
// window values are common to both sides, and only pageLines comes from the side itself.
uint32_t QVDevCtlWren::GetImageDataInfo(uint8_t side, QV_IMAGEDATA_INFO* info) {
    if ((side != 0x00 && side != 0x80) || !info)
        return QV_DEVFAIL(kSrc, QV_ERR_BAD_ARGUMENT, "Checking parameters failed");
    info->pixelsPerLine = m_reqWindow.pixelsPerLine;
    info->windowLines = m_reqWindow.lines;
    if (m_props.p23 == 1 && !(m_bLengthDetect && m_bOverScan)) info->windowLines = down8(info->windowLines);
    // DoStartScan sets these counts to zero, so they belong to the current page.
    info->pageLines = m_deliveredLines[side == 0x80 ? 1 : 0];
    return QV_OK;
}

// Gives the paper length in lines of the requested resolution. The measured value and the back
// sensor's magnifications serve for either side.
uint32_t QVDevCtlWren::GetPaperLength(uint8_t side, uint16_t* lines) {
    if ((side != 0x00 && side != 0x80) || !lines)
        return QV_DEVFAIL(kSrc, QV_ERR_BAD_ARGUMENT, "Checking parameters failed");
    const uint32_t measured = m_imageLenInfo.words[4];
    const uint32_t backLength = m_imageLenInfo.words[2];
    const bool pageEnd = m_imageLenInfo.words[0] & kWrenImageFlagPageEnd;
    // Without a usable measurement the nominal length is returned: 14032 units at 300 dpi give
    // 3508 lines. This value is not cut to a multiple of 8 as the window's line count is.
    if (measured == 0 || (!pageEnd && measured == backLength)) {
        *lines = uint16_t(m_reqWindow.paperLength * m_reqWindow.yResolution / 1200);
        return QV_OK;
    }
    // Takes the stretch of CalcRawWindowInfo out again, to first order, by using 1 - x for each 1
    // + x. With mb1 = 20 and the others 0, 3505 measured lines give 3505 * 0.99 = 3469.
    const Wren_PARA_FROM_EEPROM& p = m_paraFromEEPROM;
    const double r = m_reqWindow.yResolution;
    *lines = uint16_t(trunc32(r * measured / m_rawWindow[1].yResolution * (1 - p.mb1 / 2000.0) *
                              (1 - p.mb2 / 1000.0) * (1 - p.mb3 / 2000.0)));
    return QV_OK;
}

// Replaces a detected size by the nearest known one, from a page length x in inches. The new code
// is written into m_props.paperSize, so later calls see it; codes outside the detected sizes are
// left alone.
void QVDevCtlWren::SetSimilarSize(double x) {
    const uint32_t y = m_reqWindow.yResolution;
    uint32_t& code = m_props.paperSize;
    if (code == PAPER_BUSINESS_CARD) {
        // The border is halfway between 55 and 90 mm, about 2.85 inches: a length of 3.0 keeps the
        // business card, and 2.5 turns into the small card.
        if (std::abs(x - kCardShort) > std::abs(x - kCardLong)) {
            m_reqWindow.paperLength = 4251;
        } else {
            code = PAPER_CARD_SMALL;
            m_reqWindow.paperLength = 2598;
        }
        // The line count covers the longer card in both cases, while paperLength tells the two
        // apart.
        m_reqWindow.lines = down8(4251 * y / 1200);
        return;
    }
    if (code != PAPER_AUTO && code != PAPER_LONG) return;
    struct Snap {
        double above;
        uint32_t code, length;
    };
    // Checked from the longest down, and the first threshold below x wins, so the order matters. A
    // page of 11 inches (279.4 mm) is not above 286.4 mm but is above 264 mm, and becomes code 3.
    // A length of 62 mm or less keeps the small card set below.
    static constexpr Snap kSnaps[] = {
        {304 * kMm, 4, 16800}, {286.4 * kMm, 1, 14031}, {264 * kMm, 3, 13200}, {217 * kMm, 2, 12141},
        {189 * kMm, 5, 9921},  {155 * kMm, 7, 8598},    {97 * kMm, 52, 6992},  {62 * kMm, 53, 4251},
    };
    code = PAPER_CARD_SMALL;
    m_reqWindow.paperLength = 2598;
    for (const Snap& s : kSnaps)
        if (x > s.above) {
            code = s.code;
            m_reqWindow.paperLength = s.length;
            break;
        }
    m_reqWindow.lines = down8(m_reqWindow.paperLength * y / 1200);
}

// The first page decides, through m_bChangeJPEGHeight, whether the length comes from the delivered
// lines or from GetPaperLength; later pages follow that flag because the size code may have been
// rewritten meanwhile. info must not be null when the length is detected, but may be null for
// fixed sizes.
uint32_t QVDevCtlWren::DoAdjustmentAfterPageScan(bool firstPage, QV_IMAGEDATA_INFO* info) {
    const bool back = m_props.scanFace == 2;
    const uint8_t side = back ? 0x80 : 0x00;
    uint32_t rc;
    if (RereadsImageLengthAfterPage() && (rc = GetImageLenInfo(&m_imageLenInfo)) != QV_OK)
        return QV_DEVFAIL(kSrc, rc, "Getting image length info failed");
    const uint32_t code = m_props.paperSize;
    // Falls back to 1 so that the divisions below never divide by zero.
    const double y = m_reqWindow.yResolution ? m_reqWindow.yResolution : 1;
    if (firstPage) {
        if (detectsLength(code)) {
            m_bChangeJPEGHeight = 1;
            if ((rc = GetImageDataInfo(side, info)) != QV_OK)
                return QV_DEVFAIL(kSrc, rc,
                                  back ? "Back face, and getting image data info failed"
                                       : "Front face or double faces, and getting image data info failed");
            if (code == PAPER_BUSINESS_CARD) SetSimilarSize(info->pageLines / y);
        } else {
            m_bChangeJPEGHeight = 0;
        }
    } else if (m_bChangeJPEGHeight) {
        if ((rc = GetImageDataInfo(side, info)) != QV_OK)
            return QV_DEVFAIL(kSrc, rc,
                              back ? "Back face, getting image data info failed"
                                   : "Front face or double faces, getting image info failed");
        // The previous card may have changed the code to the small card, which SetSimilarSize does
        // not act on. Putting the business card back first lets each card of a mixed stack be
        // measured against both lengths.
        if (code == PAPER_BUSINESS_CARD || code == PAPER_CARD_SMALL) {
            m_props.paperSize = PAPER_BUSINESS_CARD;
            SetSimilarSize(info->pageLines / y);
        }
    }
    if (!m_bChangeJPEGHeight) {
        uint16_t lines = 0;
        if ((rc = GetPaperLength(side, &lines)) != QV_OK)
            return QV_DEVFAIL(kSrc, rc,
                              back ? "Back face, getting paper length failed"
                                   : "Front face or double faces, getting paper length failed");
        if (info) info->pageLines = lines;
    }
    return QV_OK;
}

// Hands the caller a 12-byte record from calloc, which the caller must release with free. Byte 0
// marks a given length, the width in pixels is at offset 4 and the length in lines at offset 8;
// fields that are not filled stay 0.
uint32_t QVDevCtlWren::DoPrepareOptionImageProcessParams(QV_SCAN_IMAGE* image, void** option) {
    if (!option) return QV_ERR_BAD_ARGUMENT;
    auto* record = static_cast<uint8_t*>(std::calloc(1, 12));
    if (!record) return QV_ERR_NO_MEMORY;
    *option = record;
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(record + at, &v, 4); };
    const double x = m_reqWindow.xResolution, y = m_reqWindow.yResolution;
    const uint32_t code = m_props.paperSize;
    if (m_bChangeJPEGHeight) {
        record[0] = 1;
        put32(8, image ? image->info.pageLines : 0);
    } else if (code == PAPER_CARD_SMALL) {
        // The small card lies with its long side across the feed, so 90 mm is its width and 55 mm
        // its length: at 300 dpi, 1062 pixels by 649 lines.
        record[0] = 1;
        put32(8, uint32_t(std::trunc(y * kCardShort)));
        put32(4, uint32_t(std::trunc(x * kCardLong)));
        return QV_OK;
    }
    double widthInches = 0;
    if (const PaperRow* r = paperRow(code))
        widthInches = r->optionWidthInches;
    else if (code == PAPER_CUSTOM)
        widthInches = m_props.customWidth;
    else if (code == PAPER_BUSINESS_CARD)
        widthInches = kCardShort;
    // Code 1 at 300 dpi gives 300 * 210 / 25.4, cut to 2480 pixels. For a size without a known
    // width the field stays 0.
    if (widthInches > 0) put32(4, uint32_t(std::trunc(x * widthInches)));
    return QV_OK;
}

} // namespace qv::device
