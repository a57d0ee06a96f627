// The device steps of the Petrel models.

#include "qv/device/QVDevCtlPetrel.h"
#include "qv/device/DevLog.h"
#include "qv/device/PageBuffer.h"
#include "qv/device/QVScanHost.h"
#include "qv/device/QVUSBDriver.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace qv::device {

namespace {
constexpr const char* kSrc = "QVDeviceCtl/QVDevCtlPetrel";
// Used for the ready check as well as for the read that follows, so the scanner is asked about the
// same amount that is then fetched.
constexpr uint32_t kChunk = 65536;
// Caps of one page read: a scanner that keeps answering busy or keeps sending discarded reads is
// given up on.
constexpr uint64_t kStallLimitMs = 120000;
// Counted over one side of a sheet: the 1001st discarded read ends it.
constexpr int kMaxDiscardedReads = 1000;
} // namespace

// CreateDevice() calls this first, with the lock held and a driver set, which the product id
// lookup relies on. The name the scanner reports has to match its USB product id. An id without a
// case leaves expected null, which NamesProduct() refuses, so a new model needs a case here before
// it can be opened.
uint32_t QVDevCtlPetrel::DoCheckDeviceCondition() {
    QVPetrel_HARDWARE_INFO info{};
    const uint32_t rc = GetHardwareInfo(&info);
    if (rc != QV_OK) {
        QV_DEVLOG(kSrc, rc, "Geting hardware information failed");
        return rc;
    }
    const char* expected = nullptr;
    switch (m_pobjQVUSBDriver->ProductID()) {
    case 0x1096:
        expected = "PetrelX         ";
        break;
    case 0x10E6:
        expected = "PetrelX3        ";
        break;
    case 0x10F2:
        expected = "PetrelXM        ";
        break;
    default:
        break;
    }
    if (!NamesProduct(info, expected)) {
        QV_DEVLOG(kSrc, QV_ERR_WRONG_PRODUCT, "productID not correct");
        return QV_ERR_WRONG_PRODUCT;
    }
    KeepFirmware(info);
    return QV_OK;
}

bool QVDevCtlPetrel::NamesProduct(const QVPetrel_HARDWARE_INFO& info, const char* expected) {
    // Compares all 16 bytes, blanks included and without a terminator, so a name that merely
    // begins the same does not pass: PetrelX and PetrelX3 differ at the eighth byte. Expected
    // texts must therefore be padded to exactly 16 characters.
    return expected && std::memcmp(info.productName, expected, 16) == 0 && info.zero1 == 0;
}

void QVDevCtlPetrel::KeepFirmware(const QVPetrel_HARDWARE_INFO& info) {
    // Four characters and a terminator, the five bytes that ReadProps() copies out for id 31.
    std::memcpy(m_props.firmware, info.firmware, 4);
    m_props.firmware[4] = 0;
}

uint32_t QVDevCtlPetrel::SetFirstReadDate() {
    const std::time_t t = std::time(nullptr);
    std::tm lt{};
    localtime_r(&t, &lt);
    const uint32_t rc =
        SetSelfTestDate(uint8_t(lt.tm_year % 100), uint8_t(lt.tm_mon + 1), uint8_t(lt.tm_mday));
    if (rc != QV_OK) QV_DEVLOG(kSrc, rc, "Setting test date failed");
    return rc;
}

// Fetches what later steps need while CreateDevice() still holds the lock: the hosei values and
// the offset are kept for DoPrepareOptionImageProcessParams(), and the identity goes to m_props.
// An error here makes CreateDevice() unlock and close the scanner.
uint32_t QVDevCtlPetrel::DoCreateDevice() {
    uint32_t rc;
    if ((rc = SetFirstReadDate()) != QV_OK) {
        QV_DEVLOG(kSrc, rc, "SetFirstReadDate failed");
        return rc;
    }
    if ((rc = GetHoseiParams(&m_stHoseiParams)) != QV_OK) {
        QV_DEVLOG(kSrc, rc, "GetHoseiParams failed");
        return rc;
    }
    if ((rc = GetOffset(&m_stOffset)) != QV_OK) {
        QV_DEVLOG(kSrc, rc, "GetOffset failed");
        return rc;
    }
    const char* failedStep = nullptr;
    if ((rc = ReadDeviceIdentity(&failedStep)) != QV_OK) QV_DEVLOG(kSrc, rc, failedStep);
    return rc;
}

// Writes failedStep only when it fails, and the caller may use the text only then; the pointer
// itself must not be null. GetDeviceID() has to come first because the serial is copied from the
// id it builds.
uint32_t QVDevCtlPetrel::ReadDeviceIdentity(const char** failedStep) {
    uint32_t rc;
    if ((rc = GetDeviceID()) != QV_OK) {
        *failedStep = "Get Device ID is failed";
        return rc;
    }
    // Zeroed first because 11 bytes are copied but ReadProps() hands out 12.
    std::memset(m_props.serial, 0, sizeof m_props.serial);
    std::memcpy(m_props.serial, m_szDeviceID, 11);
    if ((rc = GetDeviceInfomation()) != QV_OK) {
        *failedStep = "Get Device Infomation is failed";
        return rc;
    }
    return QV_OK;
}

// Polls every 3 ms until the scanner is ready. A busy status (0x08) simply means another try. For
// other bad statuses DoCheckReturnError() finds the cause: nothing to report counts as ready, not
// ready is tried again, and a different cause is returned at once.
uint32_t QVDevCtlPetrel::DoCheckScanReady() {
    const uint64_t start = m_clock->nowMillis();
    for (;;) {
        const uint32_t rc = TestUnitReady();
        if (rc == QV_OK) return QV_OK;
        if (rc != QV_ERR_STATUS_NOT_GOOD) {
            QV_DEVLOG(kSrc, rc, "TestUnitReady failed");
            return rc;
        }
        if (m_ucLastStatus != 0x08) {
            const uint32_t e = DoCheckReturnError(rc);
            if (e == QV_OK) return QV_OK;
            if (e != QV_ERR_NOT_READY) {
                QV_DEVLOG(kSrc, e, "Checking error failed");
                return e;
            }
        }
        // A scanner that stays busy or not ready is given up on after two minutes.
        if (m_clock->nowMillis() - start >= kStallLimitMs) {
            QV_DEVLOG(kSrc, QV_ERR_NOT_READY, "Scanner stayed busy or not ready");
            // The code tells the two cases apart: a scanner that was busy to the end returns the
            // status error of the last try, one that was not ready returns QV_ERR_NOT_READY.
            return m_ucLastStatus == 0x08 ? rc : QV_ERR_NOT_READY;
        }
        m_clock->sleepMillis(3);
    }
}

uint32_t QVDevCtlPetrel::DoButtonDectect(bool* pressed) {
    // Cleared before the status read, so a failed read also leaves the caller with no press. On a
    // press the host is told before the flag is set, and pressed may be null for a caller that
    // needs just the host call.
    if (pressed) *pressed = false;
    QVPetrel_HARDWARE_STATUS st{};
    const uint32_t rc = GetHardwareStatus(&st);
    if (rc != QV_OK) {
        QV_DEVLOG(kSrc, rc, "Getting ADF information failed");
        return rc;
    }
    if (st.scanButton == 1) {
        if (m_host) m_host->scanClick(this);
        if (pressed) *pressed = true;
    }
    return QV_OK;
}

// Scan property limits of the Petrel models, in the order they are checked.
constexpr PropLimit kPetrelLimits[] = {
    {PropField::ScanFace, 1, 3, QV_ERR_SCAN_FACE, "Scan face error"},
    {PropField::XResolution, 1, 600, QV_ERR_X_RESOLUTION, "X directory DPI error"},
    {PropField::YResolution, 1, 600, QV_ERR_Y_RESOLUTION, "Y directory DPI error"},
    {PropField::CustomWidth, kNoLowerLimit, 8.853333333333333, QV_ERR_CUSTOM_PAPER_SIZE,
     "Paper size error(width)"},
    {PropField::CustomLength, kNoLowerLimit, 34, QV_ERR_CUSTOM_PAPER_SIZE, "Paper size error(length)"},
    {PropField::WidthDots, 9, 5312, QV_ERR_CUSTOM_PAPER_SIZE, "Paper size error"},
    {PropField::LengthDots, 1, 20400, QV_ERR_CUSTOM_PAPER_SIZE, "Paper size error"},
    {PropField::ColorMode, kNoLowerLimit, 3, QV_ERR_COLOR_MODE, "Color mode error"},
    {PropField::DocumentMode, kNoLowerLimit, 1, QV_ERR_GAMMA_TYPE, "GAMMA convert type error"},
    {PropField::SkipBlank, kNoLowerLimit, 1, QV_ERR_BLANK_SKIP, "Blank skip failed"},
    {PropField::Skew, kNoLowerLimit, 1, QV_ERR_DIRECTION_ADJUST, "Direction adjust"},
    {PropField::Orientation, kNoLowerLimit, 1, QV_ERR_INCLINATION_ADJUST, "Inclination adjust"},
    {PropField::Compression, kNoLowerLimit, 1, QV_ERR_COMPRESS_TYPE, "Compress type error"},
};

uint32_t QVDevCtlPetrel::DoCheckPropList() {
    // The row order decides which error is seen when several limits are broken. The dot rows catch
    // pairs that pass one by one: a custom width of 0.01 at 600 dpi breaks neither the width nor
    // the resolution row, but makes 6 dots, below the 9 required.
    if (const PropLimit* l = FirstBrokenLimit(m_props, kPetrelLimits))
        return QV_DEVFAIL(kSrc, l->code, l->message);
    return QV_OK;
}

uint32_t QVDevCtlPetrel::DoScanModeSetting() {
    // Size 53 is handled like automatic size, as DoAdjustmentAfterPageScan() also does, because
    // both leave the final size to be measured on the page.
    const bool autoSize = m_props.paperSize == PAPER_AUTO || m_props.paperSize == 53;
    const uint8_t p3c[8] = {0x3C, 0x06, 0x00, uint8_t(autoSize ? 0x80 : 0x00), 0x00, 0x80, 0x00, 0x00};
    uint32_t rc = ModeSelect(p3c);
    if (rc != QV_OK) {
        QV_DEVLOG(kSrc, rc,
                  autoSize ? "Auto size, selecting mode failed" : "Not auto size, selecting mode failed");
        return rc;
    }
    const uint8_t p38[8] = {0x38, 0x06, 0x89, 0, 0, 0, 0, 0};
    rc = ModeSelect(p38);
    if (rc != QV_OK) QV_DEVLOG(kSrc, rc, "Selecting mode failed");
    return rc;
}

// Fills the stored window and sends it for the chosen sides. Lengths are in 1/1200 inch, so size 3
// with 13200 is 11 inches. PAPER_AUTO starts from the same 16800 (14 inches) as size 4, and
// SetSimilarSize() shortens the stored length once a page has been measured.
uint32_t QVDevCtlPetrel::DoSetWindowInfo() {
    uint32_t length = 0;
    switch (m_props.paperSize) {
    case 1:
        length = 14032;
        break;
    case 2:
        length = 12142;
        break;
    case 3:
        length = 13200;
        break;
    case 4:
    case PAPER_AUTO:
        length = 16800;
        break;
    case 5:
        length = 9921;
        break;
    case 7:
        length = 8598;
        break;
    case 13:
    case 52:
        length = 6992;
        break;
    case 53:
    case PAPER_CARD_SMALL:
        length = 4252;
        break;
    case PAPER_CUSTOM:
        // The fraction is cut off. DoCheckPropList() has capped the height at 34 inches, so the
        // largest result is 40800.
        length = uint32_t(m_props.customHeight * 1200);
        break;
    default:
        QV_DEVLOG(kSrc, QV_ERR_PAGE_SIZE, "Proper page size");
        return QV_ERR_PAGE_SIZE;
    }
    QVPetrel_WINDOW_INFO& w = m_stWindowInfo;
    w.xRes = m_props.xRes;
    w.yRes = uint16_t(m_props.yRes);
    w.ulX = w.ulY = 0;
    // The same width for all paper sizes: 10624 / 1200 is 8.8533 inches, the custom width limit in
    // kPetrelLimits. The width of the actual paper is passed on later, in the processing option.
    w.width = w.vendorWidth = 10624;
    w.length = w.vendorLength = length;
    w.imageComposition = 5;
    w.compressionType = 0x81;
    w.compressionArgument = 5;
    w.vendorByte = 0;
    m_bFixedPaperSize = m_props.paperSize == PAPER_AUTO ? 0 : 1;
    uint32_t rc = QV_OK;
    // The first argument is the front window and the second the back; null leaves that side out.
    // Values other than 1 to 3 send nothing, and the property check has refused them before a scan
    // gets this far.
    switch (m_props.scanFace) {
    case 3:
        rc = SetWindow(&w, &w);
        break;
    case 2:
        rc = SetWindow(nullptr, &w);
        break;
    case 1:
        rc = SetWindow(&w, nullptr);
        break;
    default:
        return QV_OK;
    }
    if (rc != QV_OK) QV_DEVLOG(kSrc, rc, "Setting window failed");
    return rc;
}

uint32_t QVDevCtlPetrel::DoADFCheck() {
    const uint32_t e = GetProperError();
    // A range test on error codes: it depends on the numeric order in which they are declared, so
    // a code added between these two bounds becomes an ADF error here. Results outside the range
    // do not stop the scan.
    if (e >= QV_ERR_PAPER_JAM && e <= QV_ERR_DATA_NOT_ENOUGH) {
        QV_DEVLOG(kSrc, e, "Get proper error");
        return e;
    }
    return QV_OK;
}

uint32_t QVDevCtlPetrel::DoSendLUTTable() {
    MakeLUTTable();
    const uint32_t rc = SendLUT(8, m_toneTable);
    if (rc != QV_OK) QV_DEVLOG(kSrc, rc, "Sending LUT failed");
    return rc;
}

// Repeats the lamp command while the scanner answers with a check condition (status 0x02) and
// sense key 2, which is not ready. Other failures are returned at once. Each round sleeps 50 ms,
// and after more than 120 seconds the wait ends with an error.
uint32_t QVDevCtlPetrel::DoTryLampOn() {
    const uint64_t start = m_clock->nowMillis();
    for (;;) {
        const uint32_t rc = LampControl(true);
        if (rc == QV_OK) return QV_OK;
        if (rc != QV_ERR_STATUS_NOT_GOOD || m_ucLastStatus != 0x02) {
            QV_DEVLOG(kSrc, rc, "The LampControl() function returns an error");
            return rc;
        }
        m_clock->sleepMillis(50);
        if (m_clock->nowMillis() - start > 120000) {
            QV_DEVLOG(kSrc, QV_ERR_STATUS_NOT_GOOD,
                      "Set lamp on and milliseconds are positive, and time is more than 120000");
            return QV_ERR_STATUS_NOT_GOOD;
        }
        QVPetrel_SENSE s{};
        const uint32_t src = RequestSense(&s);
        if (src != QV_OK) {
            QV_DEVLOG(kSrc, src, "The RequestSense() function returns an error");
            return src;
        }
        // Only sense key 2 is worth another round. With a different key the loop ends with QV_OK
        // and the lamp command is not sent again.
        if (s.senseKey != 2) return QV_OK;
    }
}

// Here first is both input and output: it is true until a sheet has been loaded, and a successful
// load clears it. It decides what an empty hopper means, an error before the first sheet but the
// normal end of the batch after it. The function only ever sets end to true, so the caller must
// start it as false.
uint32_t QVDevCtlPetrel::DoLoadPaper(bool* first, bool* end) {
    if (!first || !end) return QV_ERR_BAD_ARGUMENT;
    // Skipped for the first sheet, so a batch started with an empty hopper reaches PaperControl()
    // and reports its error instead of ending quietly.
    if (!*first) {
        QVPetrel_HARDWARE_STATUS st{};
        const uint32_t rc = GetHardwareStatus(&st);
        if (rc != QV_OK) {
            QV_DEVLOG(kSrc, rc, "Getting hardware status failed");
            return rc;
        }
        if (st.hopperEmpty == 1) {
            *end = true;
            const uint32_t e = GetProperError();
            // An empty hopper without sense data is the ordinary end of a batch; with a fault
            // pending, the fault is returned even though end is already set.
            if (e == QV_ERR_NO_SENSE) return QV_OK;
            QV_DEVLOG(kSrc, e, "Get proper error");
            return e;
        }
    }
    const uint32_t rc = PaperControl(true);
    if (rc == QV_OK) {
        *first = false;
        return QV_OK;
    }
    if (rc == QV_ERR_STATUS_NOT_GOOD && m_ucLastStatus == 0x02) {
        const uint32_t e = GetProperError();
        if (e == QV_OK) return QV_OK;
        // The hopper may look filled and still yield no sheet. After at least one loaded sheet
        // that also counts as the end and not as an error.
        if (e == QV_ERR_NO_PAPER && !*first) {
            *end = true;
            return QV_OK;
        }
        QV_DEVLOG(kSrc, e, "Checking condition, and get proper error");
        return e;
    }
    QV_DEVLOG(kSrc, rc, "PaperControl failed");
    return rc;
}

uint32_t QVDevCtlPetrel::DoStartScan() {
    uint32_t rc = QV_OK;
    // The side codes are 0x00 for the front, 0x80 for the back and 0xFF for both. DoGetImageData()
    // uses the same 0x80 to read the back.
    switch (m_props.scanFace) {
    case 3:
        if ((rc = Scan(0xFF)) != QV_OK) QV_DEVLOG(kSrc, rc, "Scanning double faces failed");
        break;
    case 2:
        if ((rc = Scan(0x80)) != QV_OK) QV_DEVLOG(kSrc, rc, "Scanning back face failed");
        break;
    case 1:
        if ((rc = Scan(0x00)) != QV_OK) QV_DEVLOG(kSrc, rc, "Scanning front face failed");
        break;
    default:
        break;
    }
    return rc;
}

namespace {

// Sense during a page read: the code that ends the read, 0 to read again, or 1 for "page complete".
uint32_t pageReadSense(const QVPetrel_SENSE& s, uint8_t hw) {
    if (s.senseKey == 3 && s.senseQualifier == 0x13) return QV_ERR_DATA_NOT_ENOUGH;
    // The answer 1 is provisional: DoGetImageData() takes it as the page end only when the sense
    // also carries the incorrect-length and end-of-medium marks, and otherwise fails the read.
    if (s.senseKey != 3 && s.senseKey != 4 && s.senseKey != 5 && s.senseKey != 0x0B) return 1;
    return QVDevCtlPetrel::PageReadErrorSense(s, hw);
}

} // namespace

// Turns sense data into an error code. Keys 3 and 4 are told apart by the qualifier, keys 5 and
// 0x0B by the sense code first. Combinations without an entry give 0, which makes DoGetImageData()
// drop that read and try again: key 3 with qualifier 0x07 is a double feed, but with 0x05 it is
// only a discarded read.
uint32_t QVDevCtlPetrel::PageReadErrorSense(const QVPetrel_SENSE& s, uint8_t hw) {
    switch (s.senseKey) {
    case 3:
        switch (s.senseQualifier) {
        case 0x01:
            return (hw == 51 || hw == 52) && s.deviceErrorCode == 0x3F ? QV_ERR_PAPER_PROTECTION
                                                                       : QV_ERR_PAPER_JAM;
        case 0x02:
            return QV_ERR_COVER_OPEN;
        case 0x07:
            return QV_ERR_DOUBLE_FEED;
        default:
            return 0;
        }
    case 4:
        switch (s.senseQualifier) {
        case 0x00:
            return QV_ERR_INSIDE_DEVICE;
        case 0x04:
            return QV_ERR_ADF_FUSE;
        case 0x06:
            return QV_ERR_BRIGHTNESS;
        default:
            return 0;
        }
    case 5:
        switch (s.senseCode) {
        case 0x00:
            return QV_ERR_PAPER_JAM;
        case 0x20:
            return QV_ERR_INVALID_COMMAND;
        case 0x24:
            return QV_ERR_INVALID_CDB_FIELD;
        case 0x26:
            return QV_ERR_INVALID_PARAMETER_FIELD;
        case 0x2C:
            if (s.senseQualifier == 0x00) return QV_ERR_COMMAND_SEQUENCE;
            return s.senseQualifier == 0x02 ? QV_ERR_WINDOW_COMBINATION : QV_OK;
        default:
            return 0;
        }
    case 0x0B:
        if (s.senseCode == 0x80) {
            if (s.senseQualifier == 0x01) return QV_ERR_IMAGE_TRANSFER;
            return s.senseQualifier == 0x03 ? QV_ERR_IMAGE_FLAG_OVERFLOW : QV_OK;
        }
        if (s.senseCode == 0x48) return QV_ERR_INITIATOR_DETECTED;
        if (s.senseCode == 0x45) return QV_ERR_SELECT_RESELECT;
        return 0;
    default:
        return 0;
    }
}

// Collects a page in 64 KB reads until the scanner signals its end. On success the buffers pass to
// the caller, who then has to release them. After a failed read both are released and the outputs
// stay null with length 0, so a duplex sheet whose back fails loses its front too. Without usable
// back pointers a duplex scan delivers one side.
uint32_t QVDevCtlPetrel::DoGetImageData(uint8_t** front, uint32_t* frontLength, uint8_t** back,
                                        uint32_t* backLength) {
    if (!front || !frontLength) return QV_ERR_BAD_ARGUMENT;
    *front = nullptr;
    *frontLength = 0;
    // Duplex scans deliver both sides; each side is read as a page of its own, front first.
    const bool duplex = m_props.scanFace == 3 && back && backLength;
    const uint8_t sides[2] = {SideOfScanFace(), 0x80};
    const int sideCount = duplex ? 2 : 1;
    if (duplex) {
        *back = nullptr;
        *backLength = 0;
    }
    std::vector<uint8_t> chunk(kChunk);
    PageBuffer pages[2];
    uint32_t rc = QV_OK;
    // Stall timer and discard count start anew for each side, and an error on the front keeps the
    // back from being read.
    for (int si = 0; si < sideCount && rc == QV_OK; ++si) {
        const uint8_t side = sides[si];
        PageBuffer& page = pages[si];
        uint64_t lastProgress = m_clock->nowMillis();
        int discarded = 0;
        bool complete = false;
        // The ready check runs before the first read and again after a read that came back busy.
        // In between, reads follow each other without asking.
        bool poll = true;
        while (!complete && rc == QV_OK) {
            if (discarded > kMaxDiscardedReads) {
                QV_DEVLOG(kSrc, QV_ERR_UNKNOWN_SENSE, "Not understand exception");
                rc = QV_ERR_UNKNOWN_SENSE;
                break;
            }
            if (m_clock->nowMillis() - lastProgress >= kStallLimitMs) {
                QV_DEVLOG(kSrc, QV_ERR_PAPER_JAM, "Image data did not arrive in time");
                rc = QV_ERR_PAPER_JAM;
                break;
            }
            if (poll) {
                const uint32_t r = CheckImageDataIsReady(side, kChunk);
                if (r == QV_ERR_STATUS_NOT_GOOD && m_ucLastStatus == 0x08) {
                    m_clock->sleepMillis(1);
                    // lastProgress is not touched here, so a scanner that stays busy runs into the
                    // 120 second limit.
                    continue;
                }
                if (r != QV_OK) {
                    QV_DEVLOG(kSrc, r, "Image data is not ready");
                    rc = r;
                    break;
                }
                poll = false;
            }
            uint32_t n = 0;
            const uint32_t r = GetImageData(side, chunk.data(), kChunk, &n);
            if (r == QV_OK) {
                if (!page.append(chunk.data(), n)) {
                    rc = QV_ERR_NO_MEMORY;
                    break;
                }
                // Only reads that bring bytes count as progress. Successful but empty reads would
                // otherwise keep the loop alive for good.
                if (n) lastProgress = m_clock->nowMillis();
                continue;
            }
            if (r == QV_ERR_STATUS_NOT_GOOD && m_ucLastStatus == 0x08) {
                poll = true;
                continue;
            }
            if (r != QV_ERR_STATUS_NOT_GOOD || m_ucLastStatus != 0x02) {
                rc = r;
                break;
            }
            // Zeroed because the result of RequestSense() is not looked at. If the structure stays
            // zero, key 0 leads to answer 1 without the end marks, and the page fails with the
            // error of the read itself.
            QVPetrel_SENSE s{};
            RequestSense(&s);
            const uint32_t e = pageReadSense(s, m_ucHardWareType);
            if (e == 0) {
                ++discarded; // this read is discarded; read again
                continue;
            }
            if (e == 1) {
                if (s.incorrectLength == 1 && s.endOfMedium != 0) {
                    // The read that signals the end can carry the last partial chunk, which must
                    // be kept. A page of 150000 bytes arrives as two full chunks, 131072 bytes,
                    // and a final 18928.
                    if (!page.append(chunk.data(), n)) {
                        rc = QV_ERR_NO_MEMORY;
                        break;
                    }
                    complete = true;
                    continue;
                }
                rc = r;
                break;
            }
            QV_DEVLOG(kSrc, e, "Checking condition while reading image data");
            rc = e;
        }
    }
    if (rc == QV_OK) {
        *front = pages[0].data;
        *frontLength = uint32_t(pages[0].size);
        if (duplex) {
            *back = pages[1].data;
            *backLength = uint32_t(pages[1].size);
        }
        return QV_OK;
    }
    pages[0].release();
    pages[1].release();
    uint32_t mapped = DoCheckReturnError(rc);
    if (mapped != QV_OK) QV_DEVLOG(kSrc, mapped, "Checking error failed");
    // These four already name what the user has to clear, so they are returned as they are. For
    // other errors the hardware status is asked for a better cause, with an open cover ranking
    // before a double feed.
    if (mapped == QV_ERR_PAPER_JAM || mapped == QV_ERR_COVER_OPEN || mapped == QV_ERR_DOUBLE_FEED ||
        mapped == QV_ERR_DATA_NOT_ENOUGH)
        return mapped;
    QVPetrel_HARDWARE_STATUS st{};
    if (GetHardwareStatus(&st) == QV_OK) {
        if (st.coverOpen) {
            QV_DEVLOG(kSrc, QV_ERR_COVER_OPEN, "Hardware status is ADF condition");
            return QV_ERR_COVER_OPEN;
        }
        if (st.multiFeed) {
            QV_DEVLOG(kSrc, QV_ERR_DOUBLE_FEED, "Hardware status is double feed checking");
            return QV_ERR_DOUBLE_FEED;
        }
    }
    // A failed read is never reported as success.
    return mapped != QV_OK ? mapped : rc;
}

// Settles the page length after a page. On the first page the paper size decides whether the
// scanner measures it, and m_bPageSizeFromDevice keeps that decision for the later pages. The flag
// is needed because SetSimilarSize() replaces the automatic size code in m_props with a concrete
// one.
uint32_t QVDevCtlPetrel::DoAdjustmentAfterPageScan(bool firstPage, QV_IMAGEDATA_INFO* info) {
    if (!info) return QV_ERR_BAD_ARGUMENT;
    const uint8_t side = SideOfScanFace();
    const bool backOnly = side == 0x80;
    if (firstPage) {
        if (m_props.paperSize == 53 || m_props.paperSize == PAPER_AUTO) {
            m_bPageSizeFromDevice = 1;
            const uint32_t rc = GetImageDataInfo(side, info);
            if (rc != QV_OK) {
                QV_DEVLOG(kSrc, rc,
                          backOnly ? "Scan back face, and getting image data failed"
                                   : "Scan front face or double faces, and getting image data failed");
                return rc;
            }
            // Lines divided by dpi give inches: 3300 lines at 300 dpi are 11 inches, which
            // SetSimilarSize() turns into size 3. The test keeps out a zero or negative divisor.
            if (m_props.yRes > 0) SetSimilarSize(double(info->pageLines) / m_props.yRes);
            return QV_OK;
        }
        m_bPageSizeFromDevice = 0;
    } else if (m_bPageSizeFromDevice) {
        const uint32_t rc = GetImageDataInfo(side, info);
        if (rc != QV_OK)
            QV_DEVLOG(kSrc, rc,
                      backOnly ? "Scan back face, and getting image data failed"
                               : "Scan front face or double faces, and getting image data failed");
        return rc;
    }
    if (!m_bPageSizeFromDevice) {
        uint16_t len = 0;
        const uint32_t rc = GetPaperLength(side, &len);
        if (rc != QV_OK) {
            QV_DEVLOG(kSrc, rc,
                      backOnly ? "Scan back face, and getting paper length fails"
                               : "Scan front face or double faces, and getting paper length failed");
            return rc;
        }
        // For a fixed size only pageLines is filled in; the other fields of info stay as the
        // caller left them.
        info->pageLines = len;
    }
    return QV_OK;
}

// Replaces an open size code by the concrete one that fits the measured length and stores the
// matching window length in 1/1200 inch. Other size codes return unchanged. It updates the stored
// window only and sends nothing to the scanner.
void QVDevCtlPetrel::SetSimilarSize(double inches) {
    uint32_t code = m_props.paperSize;
    uint32_t length = 0;
    if (code == 53) {
        // Picks the nearer of the two card lengths: 2.5 inches is 0.33 from the short one and 1.04
        // from the long one, so it becomes PAPER_CARD_SMALL. A tie goes to the short one as well.
        if (std::fabs(inches - 2.1653543307086616) <= std::fabs(inches - 3.5433070866141736)) {
            code = PAPER_CARD_SMALL;
            length = 2598;
        } else {
            length = 4251;
        }
    } else if (code == PAPER_AUTO || code == PAPER_LONG) {
        static const struct {
            double above;
            uint32_t code, length;
        } rows[] = {{11.968503937007874, 4, 16800}, {11.275590551181102, 1, 14031},
                    {10.393700787401574, 3, 13200}, {8.543307086614174, 2, 12141},
                    {7.440944881889765, 5, 9921},   {6.10236220472441, 7, 8598},
                    {3.818897637795276, 52, 6992},  {2.440944881889764, 53, 4251}};
        code = PAPER_CARD_SMALL;
        length = 2598;
        // The bounds fall from row to row and the first one exceeded wins, so the rows must stay
        // sorted. A length of 11 inches fails 11.97 and 11.28, passes 10.39 and gives size 3.
        // Lengths that pass no row keep the small card set above.
        for (const auto& r : rows)
            if (inches > r.above) {
                code = r.code;
                length = r.length;
                break;
            }
    } else {
        return;
    }
    m_props.paperSize = code;
    m_stWindowInfo.length = m_stWindowInfo.vendorLength = length;
}

// Spaces sheets out by paper size and resolution. Small sizes and resolutions without a case
// return without a wait and leave startMicros alone.
uint32_t QVDevCtlPetrel::DoScanDelay(bool firstSheet, uint64_t* startMicros) {
    if (!startMicros) return QV_ERR_BAD_ARGUMENT;
    const uint32_t ps = m_props.paperSize;
    if (ps == 13 || ps == 52 || ps == 53 || ps == PAPER_CARD_SMALL) return QV_OK;
    uint64_t waitMs = 0;
    switch (m_props.xRes) {
    case 150:
        waitMs = firstSheet ? 5000 : 3500;
        break;
    case 200:
        waitMs = firstSheet ? 7000 : 0;
        break;
    case 300:
        waitMs = firstSheet ? 10000 : 0;
        break;
    default:
        break;
    }
    if (waitMs == 0) return QV_OK;
    // The wait counts from the given start, so time already spent is taken off: start 0, 10000 ms
    // for a first sheet at 300 dpi and a clock at 4 s leave 6 s to sleep. startMicros then moves
    // to the planned moment, even if that has already passed.
    const uint64_t until = *startMicros + waitMs * 1000;
    const uint64_t now = m_clock->nowMicros();
    if (until > now) m_clock->sleepMicros(until - now);
    *startMicros = until;
    return QV_OK;
}

// With force the unread image data is dropped in any case. Otherwise that happens only after a
// stop request, and not for hardware types 0 to 2 and 10 to 13. The host's current type takes
// precedence over this object's own.
uint32_t QVDevCtlPetrel::DoClearDeviceDataBuf(bool force) {
    if (force) return CancelReadImageData();
    const uint8_t t = m_host ? m_host->currentHardwareType() : m_ucHardWareType;
    if (m_bStopRequested && !(t <= 2) && !(t >= 10 && t <= 13)) return CancelReadImageData();
    return QV_OK;
}

// Allocates the option with calloc and leaves it to the caller, to be given back with free. Fields
// not set below stay zero, among them the length of a fixed paper size. The resolutions come from
// the stored window, so DoSetWindowInfo() must have run before.
uint32_t QVDevCtlPetrel::DoPrepareOptionImageProcessParams(QV_SCAN_IMAGE* image, void** option) {
    if (!option) return QV_ERR_BAD_ARGUMENT;
    auto* o = static_cast<QVPetrel_OPTION*>(std::calloc(1, sizeof(QVPetrel_OPTION)));
    *option = o;
    if (!o) return QV_ERR_NO_MEMORY;
    if (m_bPageSizeFromDevice) {
        o->autoSize = 1;
        o->length = image ? image->info.pageLines : 0;
    } else if (m_props.paperSize == PAPER_CARD_SMALL) {
        o->autoSize = 1;
        // The short card side in dots, with the fraction cut off: 300 dpi gives 649.6 and so 649.
        o->length = uint32_t(m_stWindowInfo.yRes * 2.1653543307086616);
    }
    double w = 0;
    switch (m_props.paperSize) {
    case 1:
        w = 8.267716535433072;
        break;
    case 2:
        w = 7.165354330708662;
        break;
    case 3:
    case 4:
        w = 8.5;
        break;
    case 5:
        w = 5.826771653543307;
        break;
    case 7:
        w = 5.039370078740157;
        break;
    case 13:
        w = 4.133858267716536;
        break;
    case 52:
        w = 3.937007874015748;
        break;
    case 53:
        w = 2.1653543307086616;
        break;
    case PAPER_CUSTOM:
        w = m_props.customWidth;
        break;
    case PAPER_CARD_SMALL:
        w = 3.5433070866141736;
        break;
    case 32823:
        w = 16.535433070866144;
        break;
    case 32824:
        w = m_stWindowInfo.xRes * 17.0;
        break;
    default:
        break;
    }
    // Inches become dots at the scan resolution, rounded down: size 1 at 300 dpi gives 2480. A
    // size code without a case leaves w at 0 and so a width of 0.
    o->width = uint32_t(m_stWindowInfo.xRes * w);
    o->offset = m_stOffset;
    // The byte count comes from the destination, so the source array must be at least as large as
    // hosei.
    std::memcpy(o->hosei, m_stHoseiParams.values, sizeof o->hosei);
    return QV_OK;
}

// The argument is ignored and the current paper size decides. That may be the size
// SetSimilarSize() settled on, since a measured length above 11.97 inches also becomes size 4.
bool QVDevCtlPetrel::IsA3CarrierSheetSize(uint32_t) {
    return m_props.paperSize == 4;
}

uint32_t QVDevCtlPetrel::CreateMainScanThread() {
    // Start() gets here after it has joined the previous thread and cleared the stop flag; an
    // error returned from here makes it clear m_bScanning again.
    return StartScanThread(&QVDevCtl::ScanPapers);
}

} // namespace qv::device
