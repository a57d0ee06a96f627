// The page camera's pixel windows, sensor registers, frame capture, white-mark search and
// automatic gain control.

#include "qv/device/GannetCameraAnalysis.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace qv::device {

namespace {

// Maps a plane number to its byte within a pixel: 1 is byte 0, 3 is byte 2, and any other value,
// such as the 0 used throughout the search and gain control, is the middle byte.
int planeOffset(int plane) {
    return plane == 1 ? 0 : plane == 3 ? 2 : 1;
}
// One sample, the coordinates held inside the frame.
inline int px(const uint8_t* f, int x, int y, int plane) {
    // Clamping repeats the edge pixels, so a window that hangs over the frame still sums its full
    // number of samples and the fixed divisors stay right.
    x = std::clamp(x, 0, kCamWidth - 1);
    y = std::clamp(y, 0, kCamHeight - 1);
    return f[size_t(y) * kCamRowBytes + size_t(x) * 3 + size_t(planeOffset(plane))];
}
int box(const uint8_t* f, int x, int y, int rx, int ry, int plane) {
    int s = 0;
    for (int dy = -ry; dy <= ry; ++dy)
        for (int dx = -rx; dx <= rx; ++dx)
            s += px(f, x + dx, y + dy, plane);
    return s / ((2 * rx + 1) * (2 * ry + 1));
}

// Register and value pairs, written in this order. They also put 0x13 back to 0 after the
// white-mark search has set it to 0xEF.
constexpr int kRegInit[][2] = {{0xAC, 0xDF}, {0x8F, 0x00}, {0x64, 0xFB}, {0x0E, 0x00}, {0x2D, 0x00},
                               {0x2E, 0x00}, {0x13, 0x00}, {0x14, 0x41}, {0x00, 0x00}, {0x01, 0x40},
                               {0x02, 0x40}, {0x03, 0x40}, {0x08, 0x00}, {0x10, 0x00}, {0x42, 0x80},
                               {0x43, 0x8F}, {0x44, 0x80}, {0x45, 0x80}};

} // namespace

const uint16_t GannetCameraAnalysis::g_TimeTbl[kTimeTblNum] = {
    1,   4,   10,  19,  38,  58,  77,  96,  115, 134, 154, 172, 191, 211, 230,
    249, 268, 287, 307, 325, 345, 364, 383, 402, 421, 440, 460, 478, 498, 511};

// The codes jump (30 to 48, 63 to 112, 126 to 239), so gain control steps through the index and
// never calculates with the codes themselves.
const uint8_t GannetCameraAnalysis::g_GainTbl[kGainTblNum] = {
    0,   4,   8,   12,  16,  18,  20,  22,  24,  26,  28,  30,  48,  49,  50,  51,  52,  53,  54,  55,
    56,  57,  58,  59,  60,  61,  62,  63,  112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123,
    124, 125, 126, 239, 240, 241, 242, 243, 244, 245, 246, 247, 248, 249, 250, 251, 252, 253, 254, 255};

int GetPixelValue_3x3(const uint8_t* f, int x, int y, int plane) {
    return box(f, x, y, 1, 1, plane);
}
int GetPixelValue_9x3(const uint8_t* f, int x, int y, int plane) {
    return box(f, x, y, 4, 1, plane);
}
int GetPixelValue_3x9(const uint8_t* f, int x, int y, int plane) {
    return box(f, x, y, 1, 4, plane);
}
// Samples only the two diagonals of a 13x13 square: the centre plus 4 * 6 points makes 25.
int GetPixelValue_13x13X(const uint8_t* f, int x, int y, int plane) {
    int s = px(f, x, y, plane);
    for (int k = 1; k <= 6; ++k)
        s += px(f, x - k, y - k, plane) + px(f, x + k, y - k, plane) + px(f, x - k, y + k, plane) +
             px(f, x + k, y + k, plane);
    return s / 25;
}
// Samples a V that opens upwards from (x, y): the tip plus 2 * 6 points makes 13. Nothing below
// row y is read.
int GetPixelValue_7v7(const uint8_t* f, int x, int y, int plane) {
    int s = px(f, x, y, plane);
    for (int k = 1; k <= 6; ++k)
        s += px(f, x - k, y - k, plane) + px(f, x + k, y - k, plane);
    return s / 13;
}
// Mean over a rectangle whose right and bottom bounds are exclusive. A rectangle that is empty
// after clipping gives 0, the same as a black one.
int GetPixelValueAve(const uint8_t* f, int x1, int y1, int x2, int y2, int plane) {
    x1 = std::max(x1, 0), y1 = std::max(y1, 0), x2 = std::min(x2, kCamWidth), y2 = std::min(y2, kCamHeight);
    if (x2 <= x1 || y2 <= y1) return 0;
    int64_t s = 0;
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x)
            s += px(f, x, y, plane);
    return int(s / (int64_t(x2 - x1) * (y2 - y1)));
}
// Percentage of samples that differ from the rectangle's own mean by more than the threshold. An
// empty rectangle gives -1 and leaves *average unwritten.
int GetPixelValueAveVariation(const uint8_t* f, int x1, int y1, int x2, int y2, int threshold, int* average,
                              int plane) {
    x1 = std::max(x1, 0), y1 = std::max(y1, 0), x2 = std::min(x2, kCamWidth), y2 = std::min(y2, kCamHeight);
    if (x2 <= x1 || y2 <= y1) return -1;
    const int avg = GetPixelValueAve(f, x1, y1, x2, y2, plane);
    if (average) *average = avg;
    int64_t n = 0;
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x)
            n += std::abs(px(f, x, y, plane) - avg) > threshold;
    return int(n * 100 / (int64_t(x2 - x1) * (y2 - y1)));
}
// Unlike the averaging functions, this one includes the x2 column and the y2 row, so equal corners
// still cover one pixel.
int GetBigDiffCount(const uint8_t* f, int x1, int y1, int x2, int y2, int threshold, int plane) {
    if (y2 < y1) return 0;
    x1 = std::max(x1, 0), y1 = std::max(y1, 0), x2 = std::min(x2, kCamWidth - 1),
    y2 = std::min(y2, kCamHeight - 1);
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            n += px(f, x, y, plane) >= threshold;
    return n;
}

GannetCameraAnalysis::GannetCameraAnalysis(GannetCameraPort& port, qv::Clock& clock)
    : m_port(port), m_clock(clock) {
    // -1 marks an index whose level has not been measured; the gain control tests for it before it
    // goes back to a setting.
    std::fill(std::begin(m_nTimeGetVal), std::end(m_nTimeGetVal), -1);
    std::fill(std::begin(m_nGainGetVal), std::end(m_nGainGetVal), -1);
    std::memset(m_levels, 0, sizeof m_levels);
    std::memset(m_diffFlag, 0, sizeof m_diffFlag);
}

GannetCameraAnalysis::~GannetCameraAnalysis() = default;

bool GannetCameraAnalysis::Allocate() {
    // m_rot[0] doubles as the allocated flag, so repeated calls keep the buffers and every pointer
    // into them.
    if (m_rot[0]) return true;
    for (auto& b : m_buffers)
        b.assign(kCamFrameBytes, 0);
    for (int i = 0; i < 3; ++i)
        m_rot[i] = m_buffers[i].data();
    m_mat = m_buffers[3].data();
    m_startStill = m_buffers[4].data();
    m_detectStill = m_buffers[5].data();
    m_tmp = m_buffers[6].data();
    m_old = m_buffers[7].data();
    m_pre = m_rot[0];
    m_cur = m_rot[1];
    m_keep = nullptr;
    m_allocTick = Now();
    return true;
}

int GannetCameraAnalysis::doI2cRead(int reg, int* value) {
    if (!m_port.IsOpen() || !m_port.GetRegister(reg, value)) return -1;
    return 0;
}

int GannetCameraAnalysis::doI2cWrite(int reg, int value) {
    if (!m_port.IsOpen() || !m_port.SetRegister(reg, value)) return -1;
    return 0;
}

bool GannetCameraAnalysis::doInitCameraReg() {
    for (const auto& r : kRegInit)
        doI2cWrite(r[0], r[1]);
    return true;
}

// The value needs nine bits and is split over two registers: index 29 gives 511, written as 0xFF
// to 0x10 and 1 to 0x08.
int GannetCameraAnalysis::doSetExposureTime(int index) {
    index = std::clamp(index, 0, kTimeTblNum - 1);
    const int v = g_TimeTbl[index];
    doI2cWrite(0x10, v & 0xFF);
    return doI2cWrite(0x08, v >> 8);
}

int GannetCameraAnalysis::doSetGain(int index) {
    return doI2cWrite(0x00, index < 0 ? 0 : g_GainTbl[std::min(index, kGainTblNum - 1)]);
}

int GannetCameraAnalysis::doSetLastTimeAndGain() {
    int rc = 0;
    // A negative OK index stands for no accepted setting, and its register is then left alone.
    if (m_nAGC_TimeNo_OK >= 0) rc = doSetExposureTime(m_nAGC_TimeNo_OK);
    if (m_nAGC_GainNo_OK >= 0) rc = doSetGain(m_nAGC_GainNo_OK);
    return rc;
}

// Captures into m_cur until the frame is new. Returns 0 when a frame is usable, 1 when the
// registers no longer hold the accepted settings, -1 without buffers, -2 when the capture fails
// and -3 when the exposure cannot be read back.
int GannetCameraAnalysis::doGetCameraCapture(bool keep) {
    if (!Allocate() || !m_rot[0] || !m_rot[1] || !m_rot[2]) return -1;
    const uint32_t start = Now();
    int result = 0;
    for (int poll = 0; poll < 1000; ++poll) {
        if (!m_port.Capture(m_cur)) return -2;
        bool fresh;
        // While gain control runs, the whole frame is compared with m_pre. Once m_nAGC reaches
        // 100, only the first 96000 bytes are compared with m_old, which is refreshed here for the
        // next call.
        if (m_nAGC < 100) {
            fresh = std::memcmp(m_cur, m_pre, kCamFrameBytes) != 0;
        } else {
            fresh = std::memcmp(m_cur, m_old, 96000) != 0;
            if (fresh) std::memcpy(m_old, m_cur, 96000);
        }
        if (fresh) break;
        // A still scene can deliver identical frames. After at least five captures and more than
        // 200 ms the registers decide: if they still hold the accepted gain and exposure, the
        // unchanged frame counts as valid.
        if (poll >= 4 && Now() - start > 200) {
            int g = 0, lo = 0, hi = 0;
            if (doI2cRead(0x00, &g) != 0) break;
            if (m_nAGC_TimeNo_OK < 0 || m_nAGC_GainNo_OK < 0) break;
            const int t = g_TimeTbl[m_nAGC_TimeNo_OK];
            if (g != g_GainTbl[m_nAGC_GainNo_OK]) return 1;
            if (doI2cRead(0x10, &lo) != 0 || doI2cRead(0x08, &hi) != 0) return -3;
            if (lo != (t & 0xFF) || hi != (t >> 8)) return 1;
            break;
        }
        Sleep(10);
    }
    // The new frame stays in m_keep, and m_cur moves to the one of the three buffers that neither
    // m_pre nor m_keep uses. With m_pre on buffer 0 and the capture in buffer 1, m_cur becomes
    // buffer 2. The caller must therefore read the frame through m_keep, not m_cur.
    if (keep) {
        m_keep = m_cur;
        uint8_t* other = m_rot[2];
        if (m_pre == m_rot[2] || m_keep == m_rot[2])
            other = (m_keep != m_rot[0] && m_pre != m_rot[0]) ? m_rot[0] : m_rot[1];
        m_cur = other;
    }
    return result;
}

bool GannetCameraAnalysis::doCheckCameraAGC(int* level) {
    doGetCameraCapture(false);
    int l = GetPixelValue_3x9(m_cur, m_whiteX1, m_whiteY1, 0);
    // The second mark is consulted only when the first reads too dark, so shade on one mark alone
    // does not lower the reported level.
    if (l < kChkLevel) l = GetPixelValue_3x9(m_cur, m_whiteX2, m_whiteY2, 0);
    SwapPreCur();
    *level = l;
    return l >= kChkLevel;
}

// Returns the level of the first mark that lies within 15 of kChkLevel, or -1 when neither does.
int GannetCameraAnalysis::doGetWhiteBaseValue(const uint8_t* frame) {
    int v = GetPixelValue_3x3(frame, m_whiteX1, m_whiteY1, 0);
    if (std::abs(v - kChkLevel) <= 15) return v;
    v = GetPixelValue_3x3(frame, m_whiteX2, m_whiteY2, 0);
    if (std::abs(v - kChkLevel) <= 15) return v;
    return -1;
}

// Opens the search range to exposure 0..29 and gain 0..7 and starts from the last accepted pair,
// or from 0 without one.
void GannetCameraAnalysis::doResetAGC() {
    m_nAGCTimeMin = 0, m_nAGCTimeMax = 29, m_nAGCGainMin = 0, m_nAGCGainMax = 7;
    m_nTimeUpStep = m_nTimeDownStep = m_nGainUpStep = m_nGainDownStep = 3;
    std::fill(std::begin(m_nTimeGetVal), std::end(m_nTimeGetVal), -1);
    std::fill(std::begin(m_nGainGetVal), std::end(m_nGainGetVal), -1);
    m_nAGC_TimeNo = std::max(m_nAGC_TimeNo_OK, 0);
    m_nAGC_GainNo = std::max(m_nAGC_GainNo_OK, 0);
    // Gain is raised only at full exposure, so a start with gain above 0 has to begin at exposure
    // 29.
    if (m_nAGC_GainNo_OK > 0 && m_nAGC_TimeNo < 29) m_nAGC_TimeNo = 29;
}

// Locates the two white marks and the paper's extent in a black and white copy of the frame. The
// right mark is found first, the left one relative to it, then the paper end. Each passed check
// sets a bit in F. Returns 0 when both marks pass, -1 when one does not and -2 when the camera
// fails.
int GannetCameraAnalysis::doGetWhiteBasePositionForCameraAGC() {
    doI2cWrite(0x13, 0xEF);
    for (int waited = 0; waited < m_agcCaptureTimer; waited += 50)
        Sleep(50);
    if (!Allocate()) return -1;
    std::vector<uint8_t> B(kCamFrameBytes), cap(kCamFrameBytes);
    const uint32_t start = Now();
    for (;;) {
        if (!m_port.Capture(cap.data())) return -2;
        int r13 = 0;
        // The value is not needed; the read only shows that the registers still answer.
        if (doI2cRead(0x13, &r13) != 0) return -2;
        int p1 = 0, p2 = 0;
        for (int y = 5; y <= 14; ++y)
            for (int x = 0; x < 10; ++x) {
                p1 += px(cap.data(), 295 + x, y, 0);
                p2 += px(cap.data(), 415 + x, y, 0);
            }
        p1 /= 100, p2 /= 100;
        // The darker of two 10x10 patches sets the threshold: a mean of 120 gives 200, a mean of
        // 150 gives 190.
        const int v = std::min(p1, p2);
        const int t = v < 140 ? v + 80 : v + 40;
        for (size_t i = 0; i < kCamFrameBytes; i += 3) {
            const uint8_t b = cap[i + 1] >= t ? 255 : 0;
            B[i] = B[i + 1] = B[i + 2] = b;
        }
        // A white pixel adds 3 * 255 = 765, so a result above 25 needs at least 170 white pixels
        // among the 5000 in the area.
        auto sum = [&](int x0, int y0) {
            int64_t s = 0;
            for (int y = y0; y < y0 + 50; ++y)
                for (int x = x0; x < x0 + 100; ++x)
                    s += 3 * px(B.data(), x, y, 0);
            return s / 5000;
        };
        // One area with enough white is sufficient. After 7 seconds the search goes on with the
        // last frame, and the checks below decide whether it holds marks.
        if (sum(230, 10) > 25 || sum(410, 10) > 25 || Now() - start > 7000) break;
        Sleep(50);
    }
    const uint8_t* b = B.data();
    int F = 0;
    // Right mark.
    int limit = 150, top = 0, bottom = 0, x = 0, y = 0;
    // Each round may pick a bright spot below the real mark, so an incomplete match with its top
    // below row 30 makes the next round search only the rows above it.
    for (int round = 0; round < 8; ++round) {
        F = 0;
        bool found = false;
        // Scans column by column from the left. A mean above 230 tolerates two black samples out
        // of 25 (23 * 255 / 25 = 234) but not three (224).
        for (x = 410; x <= 518 && !found; x += 2)
            for (y = 15; y < limit; y += 2)
                if (GetPixelValue_13x13X(b, x, y, 0) > 230) {
                    found = true;
                    break;
                }
        if (found) {
            // The loop has already added 2 once more after the hit, so it is taken back here.
            x -= 2;
            F = 0x001;
        } else {
            x = 520, y = 15;
        }
        int xr = x, xl = x - 2;
        bool leftFound = false;
        // Walks right from the hit to the first dark column, then left below. A 9x3 mean under 101
        // means at most 10 of the 27 samples are white.
        for (int xx = x; xx <= 552; xx += 2)
            if (GetPixelValue_9x3(b, xx, y, 0) < 101) {
                xr = xx;
                if (xx != x) F |= 0x002;
                break;
            }
        int lastX = x;
        for (int xx = x; xx >= 392; xx -= 2) {
            lastX = xx;
            if (GetPixelValue_9x3(b, xx, y, 0) < 101) {
                xl = xx;
                leftFound = true;
                break;
            }
        }
        if (!leftFound) xl = lastX - 2;
        m_whiteX2 = (xr + xl) / 2;
        // Only a width of 10 to 33 pixels counts as a mark, and only with a real left edge, not
        // the substitute set just above.
        if (leftFound && xr - xl >= 10 && xr - xl <= 33) F |= 0x004;
        int whiteRow = y;
        // The hit row can lie off the white area at the mark's centre column, so up to ten rows,
        // two apart, are tried upwards for a white start.
        for (int yy = y, n = 0; n < 10 && yy >= 5; yy -= 2, ++n)
            if (GetPixelValue_3x9(b, m_whiteX2, yy, 0) > 230) {
                whiteRow = yy;
                break;
            }
        top = whiteRow;
        for (int yy = whiteRow; yy > 5; yy -= 2)
            if (GetPixelValue_3x9(b, m_whiteX2, yy, 0) < 101) {
                top = yy;
                break;
            }
        if (top < whiteRow) F |= 0x008;
        if (whiteRow <= 189) {
            bottom = whiteRow;
            for (int yy = whiteRow; yy <= 189; yy += 2)
                if (GetPixelValue_3x9(b, m_whiteX2, yy, 0) < 101) {
                    bottom = yy;
                    break;
                }
            // Equal rows mean that no height was measured. The paper top is then assumed 30 rows
            // lower, and m_whiteY2 keeps its earlier value.
            if (bottom == top) {
                m_paperTopY = top + 30;
            } else {
                m_whiteY2 = (top + bottom) / 2;
                // Places the paper top one mark height below the mark: top 20 and bottom 46 give
                // centre 33 and paper top 72.
                m_paperTopY = 2 * bottom - top;
                const int h = bottom - top;
                if (h >= 10 && h <= 40) F |= 0x010;
                // A mark close to the frame's upper edge may show no dark row above it. It still
                // passes both vertical checks if it is taller than 24 rows and rows 0 to 2 are
                // dark there.
                if (!(F & 0x008) && h > 24 && GetPixelValue_9x3(b, m_whiteX2, 1, 0) < 11) F |= 0x018;
            }
        }
        if (!(top > 30 && F != 0x1F)) break;
        limit = top;
    }
    // Left mark.
    const int s = m_whiteX2 < 471 ? 0 : m_whiteX2 - 470;
    int lx = 230 + s, ly = m_whiteY2 - 5;
    if (m_whiteY2 >= 15) {
        bool found = false;
        // Starts just above the right mark's centre and scans upwards, each row from right to
        // left. The V pattern tolerates one black sample out of 13 (12 * 255 / 13 = 235).
        for (int yy = m_whiteY2 - 5; yy > 11 && !found; yy -= 2)
            for (int xx = 300 + s; xx > 230 + s; xx -= 2)
                if (GetPixelValue_7v7(b, xx, yy, 0) > 230) {
                    lx = xx, ly = yy;
                    found = true;
                    break;
                }
        if (found) {
            // The V only shows white above its tip, so the point moves up until the full diagonal
            // cross is white too, or row 5 is reached.
            while (ly > 5 && GetPixelValue_13x13X(b, lx, ly, 0) <= 230)
                ly -= 2;
            F |= 0x020;
        }
    } else {
        lx = m_whiteX2;
    }
    // Keeps the 9x3 and 3x9 windows around the start point inside the frame, also when no left
    // mark was found.
    lx = std::clamp(lx, 4, 630);
    ly = std::clamp(ly, 4, 470);
    int right = lx, left = lx;
    bool leftEdge = false;
    for (int xx = lx; xx < s + 320; xx += 2)
        if (GetPixelValue_9x3(b, xx, ly, 0) < 101) {
            right = xx;
            if (xx != lx) F |= 0x040;
            break;
        }
    for (int xx = lx; xx > s + 180; xx -= 2)
        if (GetPixelValue_9x3(b, xx, ly, 0) < 101) {
            left = xx;
            leftEdge = true;
            break;
        }
    m_whiteX1 = (right + left) / 2;
    if (leftEdge && right - left >= 10 && right - left <= 33) F |= 0x080;
    {
        int whiteRow = ly;
        for (int yy = ly, n = 0; n < 10 && yy >= 5; yy -= 2, ++n)
            if (GetPixelValue_3x9(b, m_whiteX1, yy, 0) > 230) {
                whiteRow = yy;
                break;
            }
        int t1 = whiteRow;
        for (int yy = whiteRow; yy > 5; yy -= 2)
            if (GetPixelValue_3x9(b, m_whiteX1, yy, 0) < 101) {
                t1 = yy;
                break;
            }
        if (t1 < whiteRow) F |= 0x100;
        int b1 = whiteRow;
        for (int yy = whiteRow; yy <= 189; yy += 2)
            if (GetPixelValue_3x9(b, m_whiteX1, yy, 0) < 101) {
                b1 = yy;
                break;
            }
        if (b1 != t1) {
            m_whiteY1 = (t1 + b1) / 2;
            // Both marks give an estimate of the paper top, and the higher one on the page wins.
            m_paperTopY = std::min(m_paperTopY, 2 * b1 - t1);
            if (b1 - t1 >= 10 && b1 - t1 <= 40) {
                F |= 0x200;
                // With both side checks and the height passed, a missing dark row above the mark
                // is forgiven. This must come before the run check below, which can clear the side
                // bits.
                if ((F & 0x040) && (F & 0x080) && !(F & 0x100)) F |= 0x100;
            }
        } else {
            m_paperTopY = std::min(m_paperTopY, t1 + 30);
        }
    }
    // Measures the unbroken white run through the mark's centre row. At 34 pixels or more it is
    // wider than a mark may be, so both side bits are withdrawn and the search fails.
    if ((F & 0x040) && (F & 0x080)) {
        int run = 0;
        for (int xx = m_whiteX1; xx < kCamWidth && px(b, xx, m_whiteY1, 0) == 255; ++xx)
            ++run;
        for (int xx = m_whiteX1 - 1; xx >= 0 && px(b, xx, m_whiteY1, 0) == 255; --xx)
            ++run;
        if (run >= 34) F &= ~0x0C0;
    }
    // Paper end.
    int found = -1, counted = 0;
    // Scans from the bottom row up. A row that is white at both frame edges ends the search at
    // once; otherwise the eleventh row with white in one of the middle columns does, and those
    // rows need not be adjacent.
    for (int yy = 479; yy >= 1 && found < 0; --yy) {
        const bool l = px(b, 0, yy, 0) || px(b, 1, yy, 0) || px(b, 2, yy, 0);
        const bool r = px(b, 637, yy, 0) || px(b, 638, yy, 0) || px(b, 639, yy, 0);
        if (l && r)
            found = yy;
        else if (px(b, 220, yy, 0) || px(b, 318, yy, 0) || px(b, 319, yy, 0) || px(b, 320, yy, 0) ||
                 px(b, 440, yy, 0))
            if (++counted == 11) found = yy;
    }
    const int m = std::max(m_whiteY1, m_whiteY2);
    if (found >= 0) {
        m_paperEndY = found;
        F |= 0x400;
    }
    // An end row less than 100 or more than 400 rows below the lower mark centre is replaced by a
    // default: with m = 40, rows 140 to 440 are kept and anything else becomes 292.
    if (found < 0 || found < m + 100 || found > m + 400) {
        m_paperEndY = m + 252;
        F |= 0x800;
    }
    m_searchFlags = F;
    // Both accepted patterns contain all ten mark bits (0x3FF). The paper end never causes a
    // failure, because a default stands in for it.
    return ((F & ~0x800) == 0x7FF || F == 0xBFF) ? 0 : -1;
}

// Advances the gain control by one step per call, with its state in m_nAGC: 0 start, 2 first
// reading, 3 and 4 exposure up and down, 6 and 7 gain up and down, 100 finished, negative failed.
// It also returns 0 while still searching, so the caller has to look at m_nAGC to know when to
// stop.
int GannetCameraAnalysis::doCameraAGC() {
    constexpr int T = kChkLevel;
    if (m_nAGC < 0) return m_nAGC;
    if (m_nAGC >= 100) return 0;
    auto accept = [&] {
        m_nAGC_TimeNo_OK = m_nAGC_TimeNo;
        m_nAGC_GainNo_OK = m_nAGC_GainNo;
        m_nAGC = 100;
    };
    int L = 0;
    auto finish = [&] {
        m_bOK_etLib2Init = false;
        std::fill(std::begin(m_nTimeGetVal), std::end(m_nTimeGetVal), -1);
        std::fill(std::begin(m_nGainGetVal), std::end(m_nGainGetVal), -1);
        m_nAGC_OkLEVEL = L;
        Sleep(10);
        return 0;
    };
    if (!m_bOK_etLib2Init) {
        if (m_nAGC != 0) {
            m_nAGC = -1;
            Sleep(10);
            return 0;
        }
        m_bOK_etLib2Init = true;
        m_nAGC = 1;
        doInitCameraReg();
        // The mark search runs only once; later runs reuse its positions. The registers are
        // initialised again afterwards because the search changes 0x13.
        if (!m_bSkipGetWhiteForCameraAGC) {
            m_nWPosOK = 0;
            const int r = doGetWhiteBasePositionForCameraAGC();
            m_nWPosOK = r == 0 ? 1 : -1;
            m_bSkipGetWhiteForCameraAGC = true;
            doInitCameraReg();
            // Only a camera failure ends the run here. Marks that were not found are reported as
            // -3 by the next call, through m_nWPosOK.
            if (r < -1) return r;
        }
        m_nAGC = 2;
        doResetAGC();
        doSetExposureTime(m_nAGC_TimeNo);
        doSetGain(m_nAGC_GainNo);
        // Gives the camera time to apply the settings before the next call measures them.
        Sleep(m_agcCaptureTimer);
        return 0;
    }
    doCheckCameraAGC(&L);
    if (m_nWPosOK <= 0) {
        m_bOK_etLib2Init = false;
        std::fill(std::begin(m_nTimeGetVal), std::end(m_nTimeGetVal), -1);
        std::fill(std::begin(m_nGainGetVal), std::end(m_nGainGetVal), -1);
        m_nAGC_OkLEVEL = L;
        m_nAGC = -3;
        Sleep(10);
        return -3;
    }
    bool done = false;
    auto raiseGain = [&] {
        m_nAGC = 6;
        if (m_nAGC_GainNo == 0) {
            m_nAGC_GainNo = m_nAGCGainMin + 1;
            return;
        }
        if (m_nAGC_GainNo >= m_nAGCGainMax) {
            accept();
            done = true;
            return;
        }
        int next = m_nAGC_GainNo + 1;
        // Far below the target, the gain jumps by a fraction of the remaining range, and the
        // growing divisor shrinks later jumps. From gain 1 with a maximum of 7, r is 6 / 3 = 2 and
        // the next gain 3; then r is 4 / 4 = 1 and single steps follow.
        const int r = std::abs(m_nAGCGainMax - m_nAGCGainMin) / m_nGainUpStep;
        if (T - L >= 31 && r >= 2) {
            ++m_nGainUpStep;
            next = m_nAGCGainMin + r;
        }
        if (next == m_nAGC_GainNo) next = m_nAGC_GainNo + 1;
        m_nAGC_GainNo = std::min(next, m_nAGCGainMax);
        doSetGain(m_nAGC_GainNo);
    };
    auto lowerExposure = [&] {
        if (m_nAGCTimeMin >= m_nAGC_TimeNo) {
            accept();
            done = true;
            return;
        }
        m_nAGC = 4;
        int next = m_nAGC_TimeNo - 1;
        // The same narrowing for exposure: from 29 with range 0..29, r is 29 / 3 = 9, so index 9
        // is tried next. If that is still far too bright, 9 / 4 = 2 leads to index 2.
        const int r = std::abs(m_nAGCTimeMax - m_nAGCTimeMin) / m_nTimeDownStep;
        if (L - T >= 31 && r > 1) {
            ++m_nTimeDownStep;
            next = m_nAGCTimeMin + r;
            if (next == m_nAGC_TimeNo) next = m_nAGC_TimeNo - 1;
        }
        next = std::max(next, m_nAGCTimeMin);
        // Going back to a measured index in a range narrower than 2 would only alternate between
        // two settings, so the run ends with the OK pair stored by the bright branch.
        if (m_nTimeGetVal[next] == -1 || std::abs(m_nAGCTimeMax - m_nAGCTimeMin) >= 2) {
            m_nAGC_TimeNo = next;
            doSetExposureTime(next);
        } else {
            m_nAGC = 100;
        }
    };
    auto lowerGain = [&] {
        if (m_nAGCGainMin < m_nAGC_GainNo) {
            m_nAGC = 7;
            int next = m_nAGC_GainNo - 1;
            const int r = std::abs(m_nAGCGainMax - m_nAGCGainMin) / m_nGainDownStep;
            if (L - T >= 31 && r >= 2) {
                ++m_nGainDownStep;
                next = m_nAGCGainMin + r;
            }
            if (next == m_nAGC_GainNo) next = m_nAGC_GainNo - 1;
            next = std::max(next, m_nAGCGainMin);
            if (m_nGainGetVal[next] == -1 || std::abs(m_nAGCGainMax - m_nAGCGainMin) >= 2) {
                m_nAGC_GainNo = next;
                doSetGain(next);
            } else {
                m_nAGC = 100;
            }
        } else {
            if (m_nAGC_GainNo == 0 && m_nAGCTimeMax > m_nAGCTimeMin)
                m_nAGC = 4;
            else
                accept();
            done = true;
        }
    };
    if (L < T) {
        m_nTimeGetVal[m_nAGC_TimeNo] = L;
        m_nGainGetVal[m_nAGC_GainNo] = L;
        // Too dark at these settings, so both become lower bounds; the bright branch sets the
        // upper bounds in the same way.
        m_nAGCTimeMin = std::max(m_nAGCTimeMin, m_nAGC_TimeNo);
        m_nAGCGainMin = std::max(m_nAGCGainMin, m_nAGC_GainNo);
        // Together with the bright branch, levels from T - 9 to T + 14 are accepted.
        if (L > T - 10) {
            accept();
            return finish();
        }
        if (m_nAGC == 2) {
            if (L > T - 15) accept();
            // A dark first reading goes straight to full exposure and stays in state 2, so the
            // next call judges that setting. Gain is touched only if it is still too dark.
            if (m_nAGC_TimeNo < 29) {
                m_nAGC_TimeNo = 29;
                doSetExposureTime(29);
            } else {
                m_nAGC = 6;
            }
        } else if (m_nAGC == 3 || m_nAGC == 4) {
            if (m_nAGCTimeMax <= m_nAGC_TimeNo) {
                // At the upper bound, only index 29 leaves gain as a way to get brighter. A lower
                // bound means the next exposure was already too bright, so this one is accepted.
                if (m_nAGC_TimeNo == 29)
                    m_nAGC = 6;
                else
                    accept();
            } else {
                m_nAGC = 3;
                int next = m_nAGC_TimeNo + 1;
                const int r = std::abs(m_nAGCTimeMax - m_nAGCTimeMin) / m_nTimeUpStep;
                if (T - L >= 31 && r > 1) {
                    ++m_nTimeUpStep;
                    next = m_nAGCTimeMin + r;
                    if (next == m_nAGC_TimeNo) next = m_nAGC_TimeNo + 1;
                }
                m_nAGC_TimeNo = std::min(next, m_nAGCTimeMax);
                doSetExposureTime(m_nAGC_TimeNo);
            }
        } else if (m_nAGC == 6 || m_nAGC == 7) {
            raiseGain();
            if (done) return finish();
        }
    } else {
        m_nTimeGetVal[m_nAGC_TimeNo] = L;
        m_nGainGetVal[m_nAGC_GainNo] = L;
        m_nAGCTimeMax = std::min(m_nAGCTimeMax, m_nAGC_TimeNo);
        m_nAGCGainMax = std::min(m_nAGCGainMax, m_nAGC_GainNo);
        // Stored before any further step, so a search that stops without accept still leaves a
        // pair that was bright enough.
        m_nAGC_TimeNo_OK = m_nAGC_TimeNo;
        m_nAGC_GainNo_OK = m_nAGC_GainNo;
        if (L < T + 15) {
            accept();
            return finish();
        }
        if (m_nAGC == 2) {
            // The first reading gets a wider tolerance, up to T + 19, which avoids a search when
            // the starting settings are nearly right.
            if (L < T + 20) {
                accept();
                return finish();
            }
            // Gain is reduced before exposure, the reverse of the order in which they are raised.
            if (m_nAGC_GainNo > 0) {
                m_nAGC = 7;
                lowerGain();
            } else {
                lowerExposure();
            }
            if (done) return finish();
        } else if (m_nAGC == 3 || m_nAGC == 4) {
            lowerExposure();
            if (done) return finish();
        } else if (m_nAGC == 6 || m_nAGC == 7) {
            lowerGain();
            if (done) return finish();
        }
    }
    Sleep(m_agcCaptureTimer);
    return 0;
}

} // namespace qv::device
