// The Finch family's scanning thread: the scanner starts reading before the sheet reaches the
// sensor, so the thread finds the top of the sheet itself against an average of the empty paper
// path, drops the lines above it (keeping a margin with over-scan), checks the page's length and
// fills the front ring; and the start of a page.

#include "qv/device/DevLog.h"
#include "qv/device/QVDevCtlFinch.h"
#include "qv/device/QVScanHost.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace qv::device {

namespace {

constexpr const char* kSrc = "QVDeviceCtl/QVDevCtlFinch";

} // namespace

// Bytes in one output line, three per pixel: 2592 pixels give 7776 and 5184 give 15552. These
// widths must match the m_rawWidth that ScanningThread sets, since SplitRawLines packs its lines
// at that pitch.
uint32_t QVDevCtlFinch::RingUnitSize() const {
    return m_reqWindow.xResolution < 301 ? 7776 : 15552;
}

// A strip of 1.68 mm at each edge, in whole pixels: 19 at 300 dpi and 39 at 600. The averaging and
// the search for the sheet both leave it out.
uint32_t QVDevCtlFinch::SideMargin() const {
    return uint32_t(std::trunc(m_finchRaw[0].xResolution * 1.68 / 25.4));
}

// Turns the raw line's three separate planes, stored in the order blue, red, green, into
// interleaved red, green, blue pixels. Only the first m_rawWidth pixels of each plane are used, so
// at low resolution 2592 of the 3160 in a plane reach the output.
void QVDevCtlFinch::SplitRawLines(const uint8_t* raw, uint32_t lines, uint8_t* out) const {
    const uint32_t w = m_rawWidth;
    for (uint32_t y = 0; y < lines; ++y, raw += m_rawStride) {
        const uint8_t* blue = raw + m_planeOffset[0];
        const uint8_t* red = raw + m_planeOffset[1];
        const uint8_t* green = raw + m_planeOffset[2];
        uint8_t* o = out + size_t(y) * w * 3;
        for (uint32_t x = 0; x < w; ++x) {
            o[3 * x] = red[x];
            o[3 * x + 1] = green[x];
            o[3 * x + 2] = blue[x];
        }
    }
}

void QVDevCtlFinch::CalcAveBaseScanLine(const uint8_t* lines, uint32_t count, uint32_t unit, uint8_t* base,
                                        long* averages) const {
    if (unit == 0 || count == 0) return;
    // At most four lines form the base, the same four that ScanningThread keeps out of its search
    // for the sheet.
    const uint32_t n = std::min(count, 4u);
    for (uint32_t i = 0; i < unit; ++i) {
        uint32_t sum = 0;
        for (uint32_t l = 0; l < n; ++l)
            sum += lines[size_t(l) * unit + i];
        base[i] = uint8_t(sum / n);
    }
    const uint32_t width = unit / 3, margin = SideMargin();
    // A negative average means not yet known. Once all three are set they are kept, although the
    // base line itself has just been rewritten.
    if (width < 2 * margin || (averages[0] >= 0 && averages[1] >= 0 && averages[2] >= 0)) return;
    for (int c = 0; c < 3; ++c) {
        long sum = 0, pixels = 0;
        for (uint32_t x = margin; x + margin < width; ++x, ++pixels)
            sum += base[3 * x + c];
        averages[c] = pixels ? sum / pixels : 0;
    }
}

void QVDevCtlFinch::GetAve1ScanLine(const uint8_t* line, uint32_t unit, long* averages) const {
    const uint32_t width = unit / 3, margin = SideMargin();
    if (unit == 0 || width < 2 * margin || (m_nLineMode != 1 && m_nLineMode != 2) ||
        (averages[0] >= 0 && averages[1] >= 0 && averages[2] >= 0))
        return;
    for (int c = 0; c < 3; ++c) {
        long sum = 0, pixels = 0;
        for (uint32_t x = margin; x + margin < width; ++x, ++pixels)
            sum += line[3 * x + c];
        averages[c] = pixels ? sum / pixels : 0;
    }
}

// Returns the index of the first line that belongs to the sheet, or count when none does. A pixel
// counts as dark only if it and its left neighbour lie more than 30 below the base in all three
// colours, so a single dark column does not register. The caller keeps counter between chunks,
// which lets a run of dark lines span two of them.
uint32_t QVDevCtlFinch::AutoSkipUpperByAveBase(const uint8_t* lines, uint32_t unit, uint32_t count,
                                               const uint8_t* base, long* averages, long* counter) const {
    const uint32_t width = unit / 3, margin = SideMargin();
    if (count == 0 || unit == 0 || width < 2 * margin || (m_nLineMode != 1 && m_nLineMode != 2)) return 0;
    uint32_t i = 0;
    if (averages[0] < 0 || averages[1] < 0 || averages[2] < 0) {
        GetAve1ScanLine(lines, unit, averages);
        i = 1; // that line lies above the paper
    }
    // The thresholds follow the line size. With 7776 bytes, perLine and total are both 259 and
    // minimum is 12; with 15552 bytes they are 518, 1036 and 25.
    const long perLine = long(unit / 30);
    const long total = unit == 15552 ? 1036 : perLine;
    const long minimum = long(std::trunc(std::trunc(double(unit / 30)) * 10 * 0.5 / 100));
    for (; i < count; ++i) {
        const uint8_t* l = lines + size_t(i) * unit;
        long j = 0;
        for (uint32_t x = margin + 1; x + margin < width; ++x) {
            bool dark = true;
            for (int c = 0; c < 3 && dark; ++c) {
                const int b0 = base[3 * x + c], b1 = base[3 * (x - 1) + c];
                dark = l[3 * x + c] + 30 < b0 && l[3 * (x - 1) + c] + 30 < b1;
            }
            if (!dark) continue;
            ++j;
            // Either one line with more than perLine dark pixels or a run whose sum exceeds total
            // marks the sheet. At 600 dpi three lines of 400 do it, since 1200 is over 1036. A
            // line with fewer than minimum dark pixels sets the sum back to 0.
            if (j > perLine || *counter + j > total) return i; // the top of the paper is line i
        }
        *counter = j >= minimum ? *counter + j : 0;
    }
    return count;
}

// Rewrites the reported lengths to match what is delivered: the dropped lines come off, stopping
// at 0, and the kept margin is added once the sheet was found. With 100 dropped and a margin of
// 20, an image of 2000 becomes 1920 and a paper length of 1500 becomes 1420. With automatic set,
// both then become 1423, the paper plus three lines but no more than the image.
void QVDevCtlFinch::Quillon_UpdateImage2Info(Wren_ADF_IMAGE_INFO* reply, bool found, uint32_t dropped,
                                             uint32_t margin, bool automatic) const {
    for (int pair = 0; pair < 2; ++pair) {
        uint16_t& image = reply->words[1 + pair];
        uint16_t& paper = reply->words[3 + pair];
        image = image > dropped ? uint16_t(image - dropped) : 0;
        paper = paper > dropped ? uint16_t(paper - dropped) : 0;
        if (found) {
            image = uint16_t(image + margin);
            paper = uint16_t(paper + margin);
        }
        if (automatic) image = paper = uint16_t(std::min<uint32_t>(paper + 3u, image));
    }
}

bool QVDevCtlFinch::Quillon_ChkMinimumScanImageLength(const Wren_ADF_IMAGE_INFO* reply, uint32_t minimum,
                                                      uint32_t margin) {
    if (minimum == 0) return false;
    // The margin counts towards the required length for at most 6.5 mm, which is 76 lines at 300
    // dpi. A minimum of 0 turns the check off.
    const double limit = m_finchRaw[0].yResolution * 6.5 / 25.4;
    const uint32_t m = margin <= limit ? margin : uint32_t(std::trunc(limit));
    if (reply->words[3] < minimum + m) {
        m_nScanError = QV_ERR_PAGE_TOO_SHORT;
        return true;
    }
    return false;
}

uint32_t QVDevCtlFinch::WriteToRing(const uint8_t* data, uint64_t bytes, bool end) {
    QVDevCtlWren_LoopBuffer& ring = m_SepImageBuf[0];
    const uint64_t block = uint64_t(ring.UnitSize()) * m_finchRaw[0].linesPerTransfer;
    uint64_t done = 0;
    // The body runs at least once, so a call with no bytes still hands over an empty block and can
    // carry the end mark. With more than one block, only the last has it.
    do {
        char* to = nullptr;
        const uint32_t rc = ring.GetBlockPtrToWrite(&to, kBufWaitForever);
        if (rc != QV_BUF_OK) return rc;
        const uint64_t n = std::min(block, bytes - done);
        if (n) std::memcpy(to, data + done, n);
        done += n;
        ring.EndWriteBlock(uint32_t(n), end && done >= bytes);
    } while (done < bytes);
    return QV_OK;
}

// Reads the page chunk by chunk: fetch the data and its length information, work out how many
// lines k are valid, split them, then either write them to the ring or, until the sheet is found,
// drop them. Errors are left in m_nScanError, as the thread has no return value.
void QVDevCtlFinch::ScanningThread() {
    const Finch_WINDOW_INFO& f = m_finchRaw[0];
    const uint32_t a1 = f.smallMarginLines, a2 = f.extensionLines, a3 = f.lines20mm;
    const uint32_t p = m_bOverScan ? f.topMarginLines : 0;
    const bool automatic = m_props.paperSize == PAPER_BUSINESS_CARD || m_props.paperSize == PAPER_CARD_SMALL;
    const uint32_t unit = RingUnitSize();
    const uint32_t n = f.linesPerTransfer ? f.linesPerTransfer : 1;
    std::vector<uint8_t> split, margin, base;
    try {
        split.assign(size_t(n) * unit, 0);
        margin.assign(size_t(unit) * f.topMarginLines, 0);
        base.assign(unit, 0);
    } catch (const std::bad_alloc&) {
        CancelReadImageData();
        m_nScanError = QV_ERR_NO_MEMORY;
        return;
    }
    size_t marginFill = 0;
    uint32_t rc;
    if ((rc = LampControl(true)) != QV_OK || (rc = SetWindow(&f, WrenWndScan, 0)) != QV_OK) {
        CancelReadImageData();
        m_nScanError = rc;
        return;
    }
    const bool low = f.xResolution < 301;
    // The last plane starts at 6320 or 10720 and is cut to the used width, which gives the
    // strides: 6320 + 2592 = 8912 and 10720 + 5184 = 15904.
    m_rawStride = low ? 8912 : 15904;
    m_rawWidth = low ? 2592 : 5184;
    m_planeOffset[0] = 0;
    m_planeOffset[1] = low ? 3160 : 5360;
    m_planeOffset[2] = low ? 6320 : 10720;
    if ((rc = StartGetImageDataOfPage()) != QV_OK) {
        CancelReadImageData();
        m_nScanError = rc;
        return;
    }
    const uint64_t s = m_rawStride, l = f.lines;
    // Each transfer carries 8 bytes beyond its raw lines, and a shorter last transfer has them
    // too. For 100 lines at 32 per transfer that is four transfers and 32 extra bytes in total.
    const uint64_t chunk = s * n + 8;
    const uint64_t total = s * l + 8 * ((s * l + s * n - 1) / (s * n));
    // For failures after the page has started: it cancels the scan as well as the read, which the
    // earlier exits do not. A code of 0 leaves the result of CancelScan as the thread's error.
    auto endWith = [&](uint32_t code) {
        const uint32_t cancel = CancelScan();
        CancelReadImageData();
        m_nScanError = code ? code : cancel;
    };
    // While carry equals a1 the top of the sheet is still being searched for. After that it holds
    // the lines that remain to be dropped from the next chunks. The value 4095 in state means that
    // no bright base has been found.
    uint32_t linesDone = 0, dropped = 0, carry = a1, currentMargin = p, state = 4095;
    uint64_t remaining = total;
    bool end = false, frontDone = m_props.scanFace == 2, found = false;
    long averages[3] = {-1, -1, -1};
    long counter = 0;
    Wren_ADF_IMAGE_INFO kept;
    // Acts only at the end of the page. It works on a copy of kept, so calling it twice for one
    // chunk does not subtract the dropped lines twice. On false the scan has already been ended
    // and the caller must return at once.
    auto checkEnd = [&](bool pageEnd) -> bool {
        if (!(pageEnd || end)) return true;
        Wren_ADF_IMAGE_INFO r = kept;
        Quillon_UpdateImage2Info(&r, found, dropped, currentMargin, automatic);
        m_imageLenInfo = r;
        if (Quillon_ChkMinimumScanImageLength(&r, a3, currentMargin)) {
            endWith(QV_ERR_PAGE_TOO_SHORT);
            return false;
        }
        return true;
    };
    while (!m_bStopThreads) {
        const uint64_t before = remaining;
        const uint32_t request = uint32_t(std::min(chunk, remaining));
        const uint32_t chunkLines = remaining <= chunk ? uint32_t(remaining / s) : n;
        uint32_t received = 0;
        Wren_ADF_IMAGE_INFO info;
        if ((rc = GetImageDataCmd()) != QV_OK ||
            (rc = GetImageData(m_transfer.data(), request, &received)) != QV_OK ||
            (rc = GetImageLenInfo(&info)) != QV_OK) {
            endWith(rc);
            return;
        }
        if (info.words[0] & kFinchImageFlagStopped) {
            const uint32_t cancel = CancelScan();
            CancelReadImageData();
            if (cancel != QV_OK) m_nScanError = cancel;
            return;
        }
        if (info.words[0] & kWrenImageFlagError) {
            Wren_DEVICE_STATUS status;
            uint32_t code = GetHardwareStatus(&status);
            if (code == QV_OK) code = ProperError(status.errorCode);
            endWith(code);
            return;
        }
        // One sensor reads one side, so both pairs of lengths are given the same values.
        info.words[2] = info.words[1];
        info.words[4] = info.words[3];
        const bool pageEnd = info.words[0] & kWrenImageFlagPageEnd;
        uint32_t k = 0;
        if (!frontDone) {
            // The reported length ends the page only when it falls inside this chunk. With 64
            // lines done, 32 per chunk and a length of 80, k is 16 and the end is set. A length
            // equal to the window's, already passed or further on takes the whole chunk.
            const uint32_t r = info.words[1];
            if (r == l || r <= linesDone || linesDone + n < r) {
                k = n;
            } else {
                k = r - linesDone;
                frontDone = end = true;
            }
            if (automatic && pageEnd) {
                info.words[3] = info.words[4] = r > f.topMarginLines ? uint16_t(r - f.topMarginLines) : 0;
                if (info.words[3] == 0) {
                    endWith(QV_ERR_NO_PAPER);
                    return;
                }
                const uint32_t e = std::min<uint32_t>(info.words[3] + 3u, r);
                if (linesDone < e && e <= linesDone + n) {
                    k = e - linesDone;
                    end = true;
                } else if (e <= linesDone) {
                    k = 0;
                }
            }
        }
        kept = info;
        if (remaining <= received && !frontDone) end = true;
        remaining = remaining > received ? remaining - received : 0;
        // Only the lines the chunk holds are split.
        k = std::min<uint32_t>(k, uint32_t(received / s));
        k = std::min(k, n);
        SplitRawLines(m_transfer.data(), k, split.data());
        if (k > 0 && found) {
            if (!checkEnd(pageEnd)) return;
            if ((rc = WriteToRing(split.data(), uint64_t(k) * unit, end)) != QV_OK) {
                if (rc != QV_BUF_CANCELLED) QV_DEVLOG(kSrc, rc, "m_SepImageBuf[0].GetBlockPtrToWrite failed");
                endWith(rc == QV_BUF_CANCELLED ? 0 : rc);
                return;
            }
        } else if (k > 0) {
            // The top of the sheet.
            const bool averagesKnown = averages[0] >= 0 && averages[1] >= 0 && averages[2] >= 0;
            // The base comes from the first chunk that has lines. If a colour averages below 128,
            // state stays 4095 and the page ends as too short once four lines are in.
            if (!averagesKnown) {
                CalcAveBaseScanLine(split.data(), k, unit, base.data(), averages);
                state = averages[0] >= 128 && averages[1] >= 128 && averages[2] >= 128 ? 128 : 4095;
            }
            uint32_t skip = k;
            if (dropped + k >= 4) {
                const uint32_t first = dropped >= 4 ? 0 : 4 - dropped;
                if (state == 4095) {
                    endWith(QV_ERR_PAGE_TOO_SHORT);
                    return;
                }
                if (carry == a1)
                    skip = first +
                           AutoSkipUpperByAveBase(split.data() + size_t(first) * unit, unit, k - first,
                                                  base.data(), averages, &counter) +
                           carry;
                else
                    skip = carry;
                if (skip > k) {
                    carry = skip - k;
                    skip = k;
                } else {
                    carry = 0;
                }
                if (dropped + skip > a2 + p) {
                    endWith(QV_ERR_PAGE_TOO_SHORT);
                    return;
                }
            }
            if (m_bOverScan && !margin.empty()) {
                // The newest dropped bytes stay in the margin.
                const size_t bytes = size_t(skip) * unit, size = margin.size();
                const uint8_t* from = split.data();
                if (bytes >= size) {
                    std::memcpy(margin.data(), from + bytes - size, size);
                    marginFill = size;
                } else {
                    // Older bytes move out at the front before the new ones are added, so the
                    // buffer stays in scan order and never exceeds its size.
                    if (marginFill + bytes > size) {
                        const size_t out = marginFill + bytes - size;
                        std::memmove(margin.data(), margin.data() + out, marginFill - out);
                        marginFill -= out;
                    }
                    std::memcpy(margin.data() + marginFill, from, bytes);
                    marginFill += bytes;
                }
            }
            dropped += skip;
            const uint32_t rest = k - skip;
            if (rest > 0) {
                // At most p whole lines go in front of the sheet, fewer if fewer were dropped.
                // currentMargin takes the real number, because the length calculation adds it
                // back.
                const size_t keep = std::min(marginFill, size_t(p) * unit) / unit * unit;
                std::vector<uint8_t> out;
                try {
                    out.resize(keep + size_t(rest) * unit);
                } catch (const std::bad_alloc&) {
                    endWith(QV_ERR_NO_MEMORY);
                    return;
                }
                std::memcpy(out.data(), margin.data() + marginFill - keep, keep);
                std::memcpy(out.data() + keep, split.data() + size_t(skip) * unit, size_t(rest) * unit);
                currentMargin = uint32_t(keep / unit);
                found = true;
                // The length information is stored before the block with the end mark is handed
                // over, and a page that is too short writes nothing more.
                if (!checkEnd(pageEnd)) return;
                if ((rc = WriteToRing(out.data(), out.size(), end)) != QV_OK) {
                    if (rc != QV_BUF_CANCELLED)
                        QV_DEVLOG(kSrc, rc, "m_SepImageBuf[0].GetBlockPtrToWrite failed");
                    endWith(rc == QV_BUF_CANCELLED ? 0 : rc);
                    return;
                }
            }
        }
        if (!checkEnd(pageEnd)) return;
        if (frontDone || end) break;
        linesDone += chunkLines;
        if (before <= received) break;
    }
    // A stop request matters only if the page had not ended yet; a finished page goes on to the
    // final checks.
    if (m_bStopThreads && !frontDone && !end) {
        endWith(0);
        return;
    }
    if (!found) {
        // The stream ended before the top of a sheet.
        m_SepImageBuf[0].EndWriteBlock(0, true);
    }
    Wren_ADF_IMAGE_INFO r = m_imageLenInfo;
    if (r.words[1] == 0 || !found) {
        endWith(QV_ERR_NO_PAPER);
        return;
    }
    if (Quillon_ChkMinimumScanImageLength(&r, a3, currentMargin)) {
        CancelReadImageData();
        return;
    }
}

// Prepares and starts one page. The order matters: the stored adjustments are read first, the
// calibration is settled under its mutex, the window is sent, and the thread starts last, so an
// error in a step before it returns with no thread started.
uint32_t QVDevCtlFinch::DoStartScan() {
    uint32_t rc;
    Wren_ADF_INFO adf;
    if ((rc = GetADFInformation(&adf)) != QV_OK)
        return QV_DEVFAIL(kSrc, rc, "Getting ADF information failed");
    if ((rc = GetParamsFromEEPROM()) != QV_OK)
        return QV_DEVFAIL(kSrc, rc, "Getting paramters from EEPROM failed");
    CalcRawWindowInfo();
    // Must be cleared before the thread starts, since its read loop runs only while this is 0.
    m_bStopThreads = 0;
    m_deliveredLines[0] = m_deliveredLines[1] = 0;
    const uint32_t raw = m_finchRaw[0].xResolution;
    {
        // A calibration running on the poll thread gives way to the page.
        m_bPageWaiting = true;
        std::lock_guard<std::recursive_mutex> lock(m_clbMutex);
        m_bPageWaiting = false;
        if ((rc = CheckAndUpdateAGCShading(raw, nullptr)) != QV_OK)
            return QV_DEVFAIL(kSrc, rc, "CheckAndUpdateAGCShading failed");
        if ((rc = UseEffectiveClbWhenScan(raw)) != QV_OK)
            return QV_DEVFAIL(kSrc, rc, "UseEffectiveClbWhenScan failed");
    }
    if ((rc = SetWindow(&m_finchRaw[0], WrenWndScan, 0)) != QV_OK)
        return QV_DEVFAIL(kSrc, rc, "Putting window info to structure from properties failed");
    // The Finch reads the front of the sheet only.
    m_props.scanFace = 1;
    if ((rc = BeginScanningThread()) != QV_OK) return QV_DEVFAIL(kSrc, rc, "Start scanning thread failed");
    return QV_OK;
}

} // namespace qv::device
