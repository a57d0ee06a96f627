/*
 * Controls a sheet-fed scanner through SCSI-style command blocks: it checks the model and the scan
 * properties, sets the scan mode, feeds sheets and collects the image of one or both sides. Mode
 * setting comes before loading, and each loaded sheet is then read to its end. Failures travel as
 * return codes; when a command reports a status that is not good, m_ucLastStatus tells busy (0x08)
 * from a check condition (0x02), and the latter is resolved by asking for the sense data. The
 * hardware type selects which commands are sent and how the end of a two-sided page is recognised.
 */
#include "qv/device/QVDevCtlGrebe.h"

#include "qv/device/DevLog.h"
#include "qv/device/PageBuffer.h"
#include "qv/device/QVDevCtlEgret.h"
#include "qv/device/QVScanHost.h"
#include "qv/device/QVUSBDriver.h"

#include <algorithm>
#include <cstring>

namespace qv::device {

namespace {
constexpr const char* kSrc = "QVDeviceCtl/QVDevCtlGrebe";
constexpr uint32_t kChunk = 65536;
constexpr int kMaxDiscardedReads = 1000;
// A page whose sides keep polling ready but deliver no byte (every read answers "no data yet") is
// given up on after this long without progress, as the Petrel read does.
constexpr uint64_t kStallLimitMs = 120000;

// Writes the low n bytes of v with the highest first: 10448 in four bytes is 00 00 28 D0.
void putBe(uint8_t* p, uint32_t v, int n) {
    for (int i = 0; i < n; ++i)
        p[i] = uint8_t(v >> (8 * (n - 1 - i)));
}

// Error senses of the image read; 0 when the sense is not one of them. An empty hopper counts only
// while the readiness is polled.
uint32_t errorSense(const QVPetrel_SENSE& s, uint8_t hw, bool polling) {
    // Outside polling this sense returns 0, and the read loop then treats its key 3 as a reason to
    // read again.
    if (s.senseKey == 3 && s.senseQualifier == 0x03) return polling ? uint32_t(QV_ERR_NO_PAPER) : 0u;
    return QVDevCtlPetrel::PageReadErrorSense(s, hw);
}

// Medium error, hardware error, illegal request and aborted command. In the page read these are
// retried when errorSense did not recognise them.
bool errorKey(uint8_t key) {
    return key == 3 || key == 4 || key == 5 || key == 0x0B;
}

} // namespace

QVDevCtlGrebe::QVDevCtlGrebe(QVScanHost* host, qv::Clock* clock) : QVDevCtlThrush(host, clock) {
    m_bLongPageRequest = 0;
}

QVDevCtlGrebe::~QVDevCtlGrebe() {
    // The stop flag goes up before the join so that a running thread can see it. The join belongs
    // here because virtual calls no longer reach this class's overrides once its destructor has
    // finished.
    m_bStopRequested = true;
    JoinScanThread();
}

// Sends one mode page behind a four-byte header of zeros. The length comes from the page code
// alone, so the caller's array must hold that many bytes. The longest page, 18 bytes, fills the
// 22-byte buffer exactly; a longer one needs a larger buffer.
uint32_t QVDevCtlGrebe::ModeSelect(const uint8_t* page) {
    if (!page) return QV_ERR_BAD_ARGUMENT;
    if (!m_bDeviceOpened) return QV_ERR_NOT_OPEN;
    uint32_t len = 0;
    switch (page[0]) {
    case 0x2B:
        len = 18;
        break;
    case 0x39:
        len = 10;
        break;
    case 0x2F:
    case 0x34:
    case 0x35:
    case 0x38:
    case 0x3A:
    case 0x3C:
        len = 8;
        break;
    default:
        QV_DEVLOG(kSrc, QV_ERR_MODE_PAGE, "Page mode error");
        return QV_ERR_MODE_PAGE;
    }
    uint8_t data[22] = {0};
    std::memcpy(data + 4, page, len);
    const uint8_t cdb[6] = {0x15, 0x10, 0, 0, uint8_t(len + 4), 0};
    return Exchange("Mode Select", cdb, 6, DataPhase::Out, data, len + 4, nullptr, 0);
}

uint32_t QVDevCtlGrebe::GetHardwareStatus(QVGrebe_HARDWARE_STATUS* st) {
    if (!st) return QV_ERR_BAD_ARGUMENT;
    if (!m_bDeviceOpened) return QV_ERR_NOT_OPEN;
    uint8_t b[12] = {0};
    const uint32_t rc = ReadHardwareStatus(b);
    // The bytes are decoded even when the status was not good, but that code is still returned. On
    // other errors the caller's structure stays as it was.
    if (rc == QV_OK || rc == QV_ERR_STATUS_NOT_GOOD) {
        st->byte3Bit7 = (b[3] >> 7) & 1;
        st->coverOpen = (b[3] >> 5) & 1;
        st->byte4Bit7 = (b[4] >> 7) & 1;
        st->longPress = (b[4] >> 5) & 1;
        st->scanButton = b[4] & 1;
        st->hopperEmpty = (b[6] >> 7) & 1;
        st->multiFeed = b[6] & 1;
        st->multiFeedCode = int8_t(b[7]);
    }
    return rc;
}

// Tells the scanner the resolution and the area to read ahead. Width and length count 1200ths of
// an inch: 10200 by 13200 is 8.5 by 11 inches.
uint32_t QVDevCtlGrebe::DoSetPreReadMode() {
    const uint8_t t = m_ucHardWareType;
    const uint32_t ps = m_props.paperSize;
    const uint32_t defaultWidth = t == 50 ? 10368 : 10448;
    uint32_t width = defaultWidth, length = 0;
    // For these types the paper size is checked but does not set the width, which stays at the
    // default. Only the length varies.
    if (t == 17 || t == 18 || t == 19 || t == 50) {
        switch (ps) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 7:
        case 13:
        case 52:
        case 53:
        case 0x8001:
        case 0x8002:
        case 0x8003:
        case 0x8036:
            break;
        default:
            QV_DEVLOG(kSrc, QV_ERR_PAGE_SIZE, "Page size error");
            return QV_ERR_PAGE_SIZE;
        }
        // Without a host there is no profile value, and the long length then depends on separation
        // mode 2 alone.
        const auto lp = m_host ? m_host->profileCommonKeyValue(49) : std::nullopt;
        // bit 7 of byte 126 of the vital product data (read by the newer classes into m_bAEDevice)
        if (m_nSeparationMode == 2 || (t == 19 && m_bAEDevice && lp && *lp == 1))
            length = m_props.yRes == 600 ? 17828 : 145216;
        else if (t == 50)
            length = ps == 0x8003 ? 145024 : 17232;
        else if (t == 18 && ps == 0x8003)
            length = 42360;
        else
            length = 18024;
    } else {
        switch (ps) {
        case 1:
            length = 14032, width = 9921;
            break;
        case 2:
            length = 12142, width = 8598;
            break;
        case 3:
            length = 13200, width = 10200;
            break;
        case 4:
            length = 16800, width = 10200;
            break;
        case 5:
            length = 9921, width = 6992;
            break;
        case 7:
            length = 8598, width = 6047;
            break;
        case 13:
            length = 6992, width = 4961;
            break;
        case 52:
            length = 6992, width = 4724;
            break;
        case 53:
        case 0x8036:
            length = t == 16 ? 4724 : 4252;
            break;
        case 0x8001:
            length = 18024;
            break;
        case 0x8002:
            // The cast drops the fraction: a width of 8.27 inches gives 9924.
            length = uint32_t(m_props.customHeight * 1200);
            width = uint32_t(m_props.customWidth * 1200);
            break;
        case 0x8003:
            length = 42360;
            break;
        default:
            QV_DEVLOG(kSrc, QV_ERR_PAGE_SIZE, "Proper page size");
            return QV_ERR_PAGE_SIZE;
        }
    }
    uint8_t p[32] = {0};
    // Sixteen characters without the terminating zero; the numbers follow directly at offset 16.
    std::memcpy(p, "SET PRE READMODE", 16);
    putBe(p + 16, m_props.xRes, 2);
    putBe(p + 18, uint16_t(m_props.yRes), 2);
    putBe(p + 20, width, 4);
    putBe(p + 24, length, 4);
    p[28] = 5;
    const uint8_t cdb[6] = {0x1D, 0, 0, 0, 0x20, 0};
    // Sent even before the device check of the other commands, as the scanner expects.
    return Exchange("Set PreRead Mode", cdb, 6, DataPhase::Out, p, 32, nullptr, 0);
}

uint32_t QVDevCtlGrebe::E2TRead(uint8_t* buffer, uint32_t length, uint32_t* received) {
    if (!buffer || length == 0) return QV_ERR_BAD_ARGUMENT;
    if (!m_bDeviceOpened) return QV_ERR_NOT_OPEN;
    uint8_t image[512] = {0};
    uint32_t got = 0;
    // The read always asks for the full 512 bytes and then copies no more than the caller's
    // length. The count in received is the number of bytes copied, and it is set only on success.
    const uint32_t rc = DiagnosticRead("EEPROM read", "DEBUG,E2T,RED  W", image, sizeof image, &got);
    if (rc != QV_OK) return rc;
    const uint32_t n = std::min(got, length);
    std::memcpy(buffer, image, n);
    if (received) *received = n;
    return QV_OK;
}

uint32_t QVDevCtlGrebe::DoCheckDeviceCondition() {
    QVPetrel_HARDWARE_INFO info{};
    const uint32_t rc = GetHardwareInfo(&info);
    if (rc != QV_OK) return rc;
    const uint16_t pid = m_pobjQVUSBDriver->ProductID();
    const char* expected = QVDevCtlEgret::EgretProductName(pid);
    // Product 0x114F is accepted whatever name it reports. The firmware data is kept only after
    // this check has passed.
    if (pid != 0x114F && !NamesProduct(info, expected)) {
        QV_DEVLOG(kSrc, QV_ERR_WRONG_PRODUCT, "productID not correct");
        return QV_ERR_WRONG_PRODUCT;
    }
    KeepFirmware(info);
    return QV_OK;
}

uint32_t QVDevCtlGrebe::DoButtonDectect(bool* pressed) {
    if (pressed) *pressed = false;
    QVGrebe_HARDWARE_STATUS st{};
    const uint32_t rc = GetHardwareStatus(&st);
    if (rc != QV_OK) return rc;
    if (st.scanButton == 1) {
        // Set before the host is told of the click, so that code running in the callback already
        // sees the kind of press.
        m_bLongPageRequest = st.longPress;
        if (m_host) m_host->scanClick(this);
        if (pressed) *pressed = true;
    }
    return QV_OK;
}

// Scan property limits of the Grebe models, in the order they are checked.
constexpr PropLimit kGrebeLimits[] = {
    {PropField::ScanFace, 1, 3, QV_ERR_SCAN_FACE, "Scan face error"},
    {PropField::XResolution, 1, 600, QV_ERR_X_RESOLUTION, "X directory DPI error"},
    {PropField::YResolution, 1, 600, QV_ERR_Y_RESOLUTION, "Y directory DPI error"},
    {PropField::CustomWidth, kNoLowerLimit, 8.706666666666667, QV_ERR_CUSTOM_PAPER_SIZE,
     "Paper size error(width)"},
    {PropField::CustomLength, kNoLowerLimit, 34.52, QV_ERR_CUSTOM_PAPER_SIZE, "Paper size error(length)"},
    {PropField::WidthDots, 9, 5224, QV_ERR_CUSTOM_PAPER_SIZE, "Paper size error"},
    {PropField::LengthDots, 1, 20712, QV_ERR_CUSTOM_PAPER_SIZE, "paper size error"},
    {PropField::MultiFeed, kNoLowerLimit, 2, QV_ERR_MIXED_PAPER_SIZE, "Mixed paper size error"},
    {PropField::ColorMode, kNoLowerLimit, 3, QV_ERR_COLOR_MODE, "Color mode error"},
    {PropField::DocumentMode, kNoLowerLimit, 1, QV_ERR_GAMMA_TYPE, "GAMMA convert type error"},
    {PropField::SkipBlank, kNoLowerLimit, 1, QV_ERR_BLANK_SKIP, "Blank skip failed"},
    {PropField::Skew, kNoLowerLimit, 1, QV_ERR_DIRECTION_ADJUST, "Direction adjust"},
    {PropField::Orientation, kNoLowerLimit, 1, QV_ERR_INCLINATION_ADJUST, "Inclination adjust"},
    {PropField::Compression, kNoLowerLimit, 1, QV_ERR_COMPRESS_TYPE, "Compress type error"},
};

uint32_t QVDevCtlGrebe::DoCheckPropList() {
    if (const PropLimit* l = FirstBrokenLimit(m_props, kGrebeLimits))
        return QV_DEVFAIL(kSrc, l->code, l->message);
    return QV_OK;
}

// Sends the pre-read command and then the mode pages one after another, stopping at the first
// failure. Type 16 gets neither the pre-read command nor page 0x38.
uint32_t QVDevCtlGrebe::DoScanModeSetting() {
    const uint8_t t = m_ucHardWareType;
    const uint32_t ps = m_props.paperSize;
    uint32_t rc;
    if (t != 16 && (rc = DoSetPreReadMode()) != QV_OK) return rc;
    const uint8_t b3 = (ps == 53 || ps == 0x8001 || ps == 0x8003) ? 0x80 : 0;
    const uint8_t b5 = (ps == 0x8001 || ps == 0x8003) ? 0xC0 : 0;
    const uint8_t p3c[8] = {0x3C, 0x06, 0x00, b3, 0x00, b5, 0x80, 0x00};
    if ((rc = ModeSelect(p3c)) != QV_OK) {
        QV_DEVLOG(kSrc, rc, "Selecting mode failed");
        return rc;
    }
    if (t != 16) {
        const uint8_t mf = m_props.multiFeed;
        // A multiFeed of 1 gives 0x80 and 2 gives 0xD0; other values give 0x89.
        const uint8_t p38[8] = {0x38, 0x06, uint8_t(mf == 1 ? 0x80 : mf == 2 ? 0xD0 : 0x89), 0, 0, 0, 0, 0};
        if ((rc = ModeSelect(p38)) != QV_OK) {
            QV_DEVLOG(kSrc, rc, "Selecting mode failed");
            return rc;
        }
    }
    const uint8_t p35[8] = {0x35, 0x06, 0x00, 0x81, 0, 0, 0, 0};
    if ((rc = ModeSelect(p35)) != QV_OK) {
        QV_DEVLOG(kSrc, rc, "Double side data forward command, andselecting mode failed");
        return rc;
    }
    const uint8_t p3a[8] = {0x3A, 0x06, 0xC0, 0, 0, 0, 0, 0};
    if ((rc = ModeSelect(p3a)) != QV_OK)
        QV_DEVLOG(kSrc, rc, "Baffard scan command, and selecting mode failed");
    return rc;
}

// Feeds the next sheet. With first set it feeds without looking at the hopper, and an empty hopper
// is then an error. Later calls read the status first, and an empty hopper is the normal end of
// the batch, reported through end.
uint32_t QVDevCtlGrebe::DoLoadPaper(bool* first, bool* end) {
    if (!first || !end) return QV_ERR_BAD_ARGUMENT;
    bool suspect = false;
    if (!*first) {
        QVGrebe_HARDWARE_STATUS st{};
        const uint32_t rc = GetHardwareStatus(&st);
        if (rc != QV_OK) return rc;
        // Read before the paper moves, but reported only afterwards. QV_ERR_MULTIFEED_AT_LOAD can
        // therefore arrive with a new sheet loaded or with end set, and the caller has to look at
        // end as well.
        suspect = m_props.multiFeed == 2 && st.multiFeedCode == 0x55 && st.multiFeed == 1;
        if (st.hopperEmpty == 1) {
            PaperControl(false);
            *end = true;
            const uint32_t e = GetProperError();
            if (e == QV_OK) return QV_OK;
            if (e == QV_ERR_NO_SENSE) return suspect ? QV_ERR_MULTIFEED_AT_LOAD : QV_OK;
            QV_DEVLOG(kSrc, e, "EJECT the paper after scan end");
            return e;
        }
    }
    const uint32_t rc = PaperControl(true);
    if (rc == QV_OK) {
        *first = false;
        return suspect ? QV_ERR_MULTIFEED_AT_LOAD : QV_OK;
    }
    if (rc == QV_ERR_STATUS_NOT_GOOD && m_ucLastStatus == 0x02) {
        const uint32_t e = GetProperError();
        // The hopper may turn out empty only when the feed is tried. After the first sheet this
        // ends the batch; on the first it goes back as an error.
        if (e == QV_ERR_NO_PAPER && !*first) {
            PaperControl(false);
            *end = true;
            return suspect ? QV_ERR_MULTIFEED_AT_LOAD : QV_OK;
        }
        return e;
    }
    return rc;
}

// Reads one page, alternating between the sides in duplex. Each round polls until a side is ready,
// reads a chunk and appends it, until the sense data marks the end. On success the page memory
// passes to the caller; on failure both buffers are released and the output pointers stay null.
uint32_t QVDevCtlGrebe::DoGetImageData(uint8_t** front, uint32_t* frontLength, uint8_t** back,
                                       uint32_t* backLength) {
    if (!front || !frontLength) return QV_ERR_BAD_ARGUMENT;
    *front = nullptr;
    *frontLength = 0;
    // Without both back pointers a two-sided page is read as its front only.
    const bool duplex = m_props.scanFace == 3 && back && backLength;
    if (duplex) {
        *back = nullptr;
        *backLength = 0;
    }
    const uint8_t simplexSide = m_props.scanFace == 2 ? 0x80 : 0x00;
    // The transfer size follows the controller's tuning factor, rounded down to an even size.
    uint32_t transfer = kChunk;
    if (m_host) {
        const int fix = m_host->imageDataSizeFix();
        // A factor of 50 gives 32768 bytes. A factor of 1 gives 655, which is rounded down to 654.
        // Values outside 1 to 1000 leave the default.
        if (fix > 0 && fix <= 1000) transfer = std::max<uint32_t>(2, (uint32_t(fix) * kChunk / 100) & ~1u);
    }
    std::vector<uint8_t> chunk(transfer);
    PageBuffer buf[2];
    bool complete[2] = {false, false};
    bool waiting[2] = {false, false};
    bool polled[2] = {false, false};
    int cur = 0;
    // Two clocks run here: stamp restarts after every read attempt, lastProgress only when bytes
    // arrive. The first limits a row of polls, the second catches reads that keep answering
    // without data.
    uint64_t stamp = m_clock->nowMillis();
    int pollsSinceStamp = 0;
    uint64_t lastProgress = stamp;
    int discarded = 0;
    uint32_t rc = QV_OK;
    bool done = false;
    bool poll = true;
    auto other = [](int s) { return 1 - s; };
    auto sideByte = [&](int s) { return duplex ? uint8_t(s ? 0x80 : 0x00) : simplexSide; };

    while (!done && rc == QV_OK) {
        if (discarded > kMaxDiscardedReads) {
            rc = QV_ERR_UNKNOWN_SENSE; // a sense this class does not understand, again and again
            break;
        }
        if (m_clock->nowMillis() - lastProgress >= kStallLimitMs) {
            QV_DEVLOG(kSrc, QV_ERR_PAPER_JAM, "Image data did not arrive in time");
            rc = QV_ERR_PAPER_JAM;
            break;
        }
        if (poll) {
            const uint32_t r = CheckImageDataIsReady(sideByte(cur), transfer);
            ++pollsSinceStamp;
            // Both conditions must hold, more than 874 polls and 25 seconds since the last read,
            // so a few slow polls do not end the page.
            if (pollsSinceStamp > 874 && m_clock->nowMillis() - stamp >= 25000) {
                QV_DEVLOG(kSrc, QV_ERR_PAPER_JAM, "Image data did not arrive in time");
                rc = QV_ERR_PAPER_JAM;
                break;
            }
            polled[cur] = true;
            waiting[cur] = false;
            if (r != QV_OK) {
                // Busy: wait a moment and poll the same side again.
                if (r == QV_ERR_STATUS_NOT_GOOD && m_ucLastStatus == 0x08) {
                    m_clock->sleepMillis(1);
                    continue;
                }
                if (!duplex || r != QV_ERR_STATUS_NOT_GOOD) {
                    rc = r;
                    break;
                }
                QVPetrel_SENSE s{};
                RequestSense(&s);
                if (s.senseKey == 3 && s.senseQualifier == 0x13) {
                    // Nothing is ready on this side. Until the front has its first bytes the loop
                    // stays with it; later it tries the other side, with a longer pause while the
                    // back is still empty.
                    if (buf[0].size == 0) {
                        cur = 0;
                        m_clock->sleepMillis(10);
                    } else {
                        cur = other(cur);
                        m_clock->sleepMillis(buf[1].size ? 1 : 10);
                    }
                    continue;
                }
                // A sense that is not a known error falls through, and the side is treated as
                // ready to read.
                if (const uint32_t e = errorSense(s, m_ucHardWareType, true)) {
                    rc = e;
                    break;
                }
            }
            if (duplex && (waiting[cur] || complete[cur] || (cur == 1 && !polled[1]))) {
                if (complete[cur]) cur = other(cur);
                continue;
            }
            poll = false;
        }
        uint32_t n = 0;
        const uint32_t r = GetImageData(sideByte(cur), chunk.data(), transfer, &n);
        stamp = m_clock->nowMillis();
        pollsSinceStamp = 0;
        if (n) lastProgress = stamp;
        if (duplex) m_clock->sleepMillis(1);
        if (r == QV_OK) {
            if (!buf[cur].append(chunk.data(), n)) {
                rc = QV_ERR_NO_MEMORY;
                break;
            }
            // The sides take turns after each good chunk, unless the other one is already
            // complete.
            if (duplex && !complete[other(cur)]) cur = other(cur);
            poll = true;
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
        QVPetrel_SENSE s{};
        RequestSense(&s);
        if (const uint32_t e = errorSense(s, m_ucHardWareType, false)) {
            QV_DEVLOG(kSrc, e, "Checking condition");
            rc = e;
            break;
        }
        if (s.senseKey == 3 && s.senseQualifier == 0x13) {
            // In simplex there is no other side to turn to, so missing data ends the page with an
            // error.
            if (!duplex) {
                rc = QV_ERR_DATA_NOT_ENOUGH;
                break;
            }
            waiting[cur] = true;
            cur = other(cur);
            m_clock->sleepMillis((buf[0].size == 0 || buf[1].size == 0) ? 10 : 1);
            poll = true;
            continue;
        }
        if (errorKey(s.senseKey)) {
            // poll stays false, so the same side is read again at once. The count runs over the
            // whole page and is not reset by a good read.
            ++discarded; // read again
            continue;
        }
        const bool eom = s.endOfMedium != 0, ili = s.incorrectLength != 0;
        if (!duplex) {
            // A one-sided page ends only when end of medium and incorrect length come together.
            // The short last chunk is still part of the image and is appended first.
            if (eom && ili) {
                if (!buf[0].append(chunk.data(), n)) rc = QV_ERR_NO_MEMORY;
                done = true;
                continue;
            }
            rc = r;
            break;
        }
        // Except on type 16, end of medium finishes both sides at once. The last bytes go to the
        // front if it was being read and is still open, otherwise to the back unless that is
        // complete.
        if (m_ucHardWareType != 16 && eom) {
            const int target = (cur == 0 && !complete[0]) ? 0 : (!complete[1] ? 1 : -1);
            if (target >= 0 && !buf[target].append(chunk.data(), n)) rc = QV_ERR_NO_MEMORY;
            done = true;
            continue;
        }
        // Here each side ends separately with an incorrect length. Its last bytes are added, the
        // loop moves to the other side, and the page is done when both are complete.
        if (ili) {
            if (cur == 0 && !complete[0]) {
                if (!buf[0].append(chunk.data(), n)) {
                    rc = QV_ERR_NO_MEMORY;
                    break;
                }
                complete[0] = true;
                cur = 1;
            } else if (!complete[1]) {
                if (!buf[1].append(chunk.data(), n)) {
                    rc = QV_ERR_NO_MEMORY;
                    break;
                }
                complete[1] = true;
                cur = 0;
            }
            if (complete[0] && complete[1])
                done = true;
            else
                poll = true; // the other side is polled before it is read
            continue;
        }
        rc = r;
    }
    if (rc == QV_OK) {
        *front = buf[0].data;
        *frontLength = uint32_t(buf[0].size);
        if (duplex) {
            *back = buf[1].data;
            *backLength = uint32_t(buf[1].size);
        } else {
            buf[1].release();
        }
        return QV_OK;
    }
    buf[0].release();
    buf[1].release();
    // These four results are specific enough to return directly. For the others the hardware
    // status is read, as an open cover or a multiple feed explains the failure better than the
    // read's own code.
    const uint32_t checked = DoCheckReturnError(rc);
    if (checked == QV_ERR_PAPER_JAM || checked == QV_ERR_COVER_OPEN || checked == QV_ERR_DOUBLE_FEED ||
        checked == QV_ERR_DATA_NOT_ENOUGH)
        return checked;
    QVGrebe_HARDWARE_STATUS st{};
    if (GetHardwareStatus(&st) == QV_OK) {
        if (st.coverOpen) {
            QV_DEVLOG(kSrc, QV_ERR_COVER_OPEN, "Hardware status is ADF condition");
            return QV_ERR_COVER_OPEN;
        }
        if (st.multiFeed) {
            QV_DEVLOG(kSrc, QV_ERR_DOUBLE_FEED, "Hardware status is multi feed");
            return QV_ERR_DOUBLE_FEED;
        }
    }
    // If the check finds nothing, the original code is returned, so a failed read never reports
    // QV_OK.
    return checked != QV_OK ? checked : rc;
}

} // namespace qv::device
