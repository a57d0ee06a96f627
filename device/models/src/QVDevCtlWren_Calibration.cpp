// The Wren family's calibration before a page: the gain and offset of the two sensors' front end
// (searched by bisection with the lamp off and on), the shading table measured from dark and lit
// calibration lines, both cached per resolution class; and the start of a page.

#include "qv/device/DevLog.h"
#include "qv/device/QVDevCtlWren.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace qv::device {

namespace {

constexpr const char* kSrc = "QVDeviceCtl/QVDevCtlWren";

// The calibration line's pixels by resolution: wide lines, the Heroni, the other models.
struct CalRow {
    uint32_t upTo, wide, heroni, other;
};
constexpr CalRow kCalWidths[] = {{150, 5920, 2720, 2960},
                                 {225, 5760, 2752, 2800},
                                 {300, 6640, 2752, 2800},
                                 {0xFFFFFFFF, 5440, 5440, 5440}};
// Bytes per calibration line: two full rows of six bytes per pixel, then a third row only up to
// the last pixel used. For the Heroni at 150 dpi that is 2 * 2720 * 6 + 2592 * 6 = 48192. A width
// and its length must therefore be changed together, or the sample loops leave the line.
constexpr CalRow kCalLengths[] = {{150, 86592, 48192, 51072},
                                  {225, 84672, 48576, 49152},
                                  {300, 95232, 48576, 49152},
                                  {0xFFFFFFFF, 96384, 96384, 96384}};

// Takes the first row that reaches the resolution, so 200 dpi uses the 225 row. The last row's
// limit is the largest 32-bit value, so the loop always finds a match.
uint32_t pick(const CalRow (&rows)[4], uint32_t resolution, bool wide, bool heroni) {
    for (const CalRow& r : rows)
        if (resolution <= r.upTo) return wide ? r.wide : heroni ? r.heroni : r.other;
    return rows[3].other;
}

uint64_t nowSeconds(qv::Clock& clock) {
    return clock.nowMicros() / 1000000;
}

uint16_t le16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

// One bisection of a side's calibration value.
struct Search {
    // lo and hi are bounds that lie outside the values still open, so a search starts one step
    // beyond the legal range on both sides. value is the next one to try.
    int value, lo, hi, divisor = 2;
    bool active = true, found = false, failed = false;
};

// The next value of a side's bisection once its bounds have moved: it stops when they meet; after
// its first acceptable value it closes in by a third from the bound that holds acceptable values
// (`fromHigh`: the high one); before that it halves.
void nextValue(Search& x, bool acceptable, bool fromHigh) {
    // The new value always lies strictly between bounds that are at least 2 apart, so every pass
    // narrows the range and the search ends.
    if (std::abs(x.hi - x.lo) < 2) {
        x.active = false;
        return;
    }
    if (x.found) {
        if (acceptable) x.divisor = 3;
        // With lo = 31 acceptable and hi = 64, q is 33 / 3 = 11 and the gain search tries 42. Once
        // a third is less than 2 steps, it goes back to halving.
        const int q = (x.hi - x.lo) / x.divisor;
        x.value = q >= 2 ? (fromHigh ? x.hi - q : x.lo + q) : (x.lo + x.hi) / 2;
    } else {
        x.value = (x.lo + x.hi) / 2;
        x.divisor = 2;
    }
}

// Counts the block's samples of each side over the pixel range of every row: `isA` and `isB` are
// the two tests, each marked after its tenth sample; the scan of a row stops once every active side
// is marked by the first test.
template <typename A, typename B>
void countSamples(const uint8_t* block, uint32_t width, uint32_t first, uint32_t last, Search (&s)[2], A isA,
                  B isB, bool (&markA)[2], bool (&markB)[2]) {
    // The counts run on over the three rows and do not restart, so ten samples anywhere in the
    // range are enough, and up to nine stray ones are ignored.
    int countA[2] = {0, 0}, countB[2] = {0, 0};
    markA[0] = markA[1] = markB[0] = markB[1] = false;
    const size_t rowBytes = size_t(width) * 6;
    for (int row = 0; row < 3; ++row) {
        const uint8_t* r = block + row * rowBytes;
        for (uint32_t p = first; p <= last; ++p) {
            for (int side = 0; side < 2; ++side) {
                if (!s[side].active || markA[side]) continue;
                // A pixel is six bytes: the front sample, the back sample and a third one that is
                // not read.
                const uint16_t v = le16(r + p * 6 + side * 2);
                if (isA(side, v) && ++countA[side] >= 10) markA[side] = true;
                if (isB(side, v) && ++countB[side] >= 10) markB[side] = true;
            }
            // Returning here can leave isB's count unfinished. That does no harm to the callers,
            // because they let the first test outweigh the second.
            if ((!s[0].active || markA[0]) && (!s[1].active || markA[1])) return;
        }
    }
}

} // namespace

// The 28-byte record for SendAGCParameter: high byte first, unlike the shading headers. A negative
// offset goes out in two's complement, so -1 becomes FF FF; bytes without a value are 0.
void _AGCDATA::toBytes(uint8_t out[28]) const {
    std::memset(out, 0, 28);
    auto put = [&](int at, uint16_t v) {
        out[at] = uint8_t(v >> 8);
        out[at + 1] = uint8_t(v);
    };
    put(4, uint16_t(wOffsetFront));
    put(6, uint16_t(wOffsetBack));
    put(10, wGainFront);
    put(12, wGainBack);
}

// Index into the gain and the shading caches, so resolutions of the same class share their
// entries.
int QVDevCtlWren::ResolutionClass(uint32_t resolution) {
    return resolution <= 150 ? 0 : resolution <= 200 ? 1 : resolution <= 300 ? 2 : 3;
}

uint32_t QVDevCtlWren::CalibrationWidth(uint32_t resolution) const {
    return pick(kCalWidths, resolution, m_bWideLineFlag, m_ucHardWareType == 23);
}

uint32_t QVDevCtlWren::CalibrationLineBytes(uint32_t resolution) const {
    return pick(kCalLengths, resolution, m_bWideLineFlag, m_ucHardWareType == 23);
}

// ---- gain and offset -----------------------------------------------------------------------------------

uint32_t QVDevCtlWren::DoAGC() {
    const int cls = ResolutionClass(m_reqWindow.xResolution);
    _AGCPRM& entry = m_stAgcPrm[cls];
    if (cls == m_iLastAgcClass && (entry.ucValid & 1)) {
        const bool pageRenews = m_nAGCPageCounter == 1 || m_nAGCPageCounter > 30;
        // Nothing is sent to the scanner on this path, which is why only the class that was sent
        // last may take it.
        if (!pageRenews && nowSeconds(*m_clock) < m_ullAgcExpireSec) return QV_OK;
        entry.ucValid &= ~1;
        // Counts renewals caused by time alone; a renewal caused by the page counter starts the
        // count again. The count sets the next lifetime further down.
        if (pageRenews)
            m_iAgcRenewCount = 0;
        else if (m_iAgcRenewCount < 3)
            ++m_iAgcRenewCount;
    } else if (cls != m_iLastAgcClass) {
        entry.ucValid &= ~1;
        m_iAgcRenewCount = 0;
    }
    // A new calibration makes the class's shading stale.
    m_stShdPrm[cls].ucValid = 0;
    m_nAGCPageCounter = 1;
    uint32_t rc = DoAGCID(cls, &entry);
    if (rc != QV_OK) {
        // Clearing the bit on failure makes the next page calibrate again rather than reuse a
        // result that was not completed or not sent.
        entry.ucValid &= ~1;
        return rc;
    }
    entry.ucValid |= 1;
    uint8_t bytes[28];
    entry.agc.toBytes(bytes);
    if ((rc = SendAGCParameter(bytes, 28)) != QV_OK) {
        entry.ucValid &= ~1;
        return rc;
    }
    m_iLastAgcClass = cls;
    // The lifetime grows as renewals by time follow each other: 80 seconds after a fresh start,
    // 180 after the first such renewal, 300 from the second on. It runs from the end of the
    // calibration.
    m_ullAgcExpireSec = nowSeconds(*m_clock) + (m_iAgcRenewCount == 0   ? 80
                                                : m_iAgcRenewCount == 1 ? 180
                                                                        : 300);
    return QV_OK;
}

// Finds the offsets with the lamp off, then the gains with the lamp on. The order matters because
// the gain search measures with the offsets already applied. prm is written only when both sides
// succeed, so a failure leaves its old values.
uint32_t QVDevCtlWren::DoAGCID(int cls, _AGCPRM* prm) {
    if (!prm) return QV_DEVFAIL(kSrc, QV_ERR_BAD_ARGUMENT, "parameter is null");
    if (prm->ucValid == 1) return QV_OK;
    uint32_t rc;
    _AGCDATA agc;
    // A fixed gain for the offset search; AdjustGain replaces it afterwards.
    agc.wGainFront = agc.wGainBack = 40;
    bool failed[2] = {false, false};
    if ((rc = LampControl(false)) != QV_OK || (rc = AdjustOffset(cls, &agc, failed)) != QV_OK ||
        (rc = LampControl(true)) != QV_OK)
        return rc;
    // If a side cannot reach its brightness, both targets are lowered and both sides are searched
    // again. The front's upper limit goes from 34816 to 30720 and then 26624. AdjustGain sets both
    // flags anew each time, so the last attempt decides.
    for (const uint16_t margin : {uint16_t(0), uint16_t(4096), uint16_t(8192)}) {
        if ((rc = AdjustGain(cls, &agc, failed, margin)) != QV_OK) return rc;
        if (!failed[0] && !failed[1]) break;
    }
    if (failed[0] || failed[1]) {
        if (failed[1]) (void)ShowOpticalErr(3);
        if (failed[0]) (void)ShowOpticalErr(2);
        return QV_DEVFAIL(kSrc, QV_ERR_BRIGHTNESS,
                          failed[0] && failed[1] ? "AGC calulation failed(both face)"
                          : failed[1]            ? "AGC calulation failed(back face)"
                                                 : "AGC calulation failed(front face)");
    }
    (void)ShowOpticalErr(0);
    prm->agc = agc;
    return QV_OK;
}

// Prepares a search: sets the window for calibration reads and sizes the block to one calibration
// line plus 8 bytes. Running out of memory is turned into an error code here, so no exception
// reaches the callers.
uint32_t QVDevCtlWren::AgcReadWindow(std::vector<uint8_t>* block) {
    if (const uint32_t rc = SetWindow(&m_reqWindow, WrenWndAgcRead, 0); rc != QV_OK) return rc;
    try {
        block->assign(CalibrationLineBytes(m_reqWindow.xResolution) + 8, 0);
    } catch (const std::bad_alloc&) {
        return QV_DEVFAIL(kSrc, QV_ERR_NO_MEMORY, "malloc failed.");
    }
    return QV_OK;
}

// One trial: the values are sent before the line is fetched, so that the block shows their effect.
uint32_t QVDevCtlWren::AgcPass(const _AGCDATA& agc, std::vector<uint8_t>* block) {
    uint8_t bytes[28];
    agc.toBytes(bytes);
    if (const uint32_t rc = SendAGCParameter(bytes, 28); rc != QV_OK) return rc;
    return GetImg(block->data(), uint32_t(block->size()));
}

// Searches each side for the lowest offset whose dark line is not too dark. Ten samples of 4095 or
// less mean too dark and raise lo; every other result lowers hi. A failed search is told through
// failed[], not through the return code, which covers transfer and argument errors.
uint32_t QVDevCtlWren::AdjustOffset(int cls, _AGCDATA* agc, bool failed[2]) {
    if (!agc || !failed) return QV_ERR_BAD_ARGUMENT;
    if (cls > 3 || cls < 0) {
        failed[0] = failed[1] = true;
        return QV_ERR_GENERAL;
    }
    // 500 pixels around the middle of the line: 1046 to 1545 around 1296 of 2592 pixels, and 2342
    // to 2841 around 2592 of 5184.
    const uint32_t first = cls == 3 ? 2342 : 1046, last = cls == 3 ? 2841 : 1545;
    std::vector<uint8_t> block;
    uint32_t rc;
    if ((rc = AgcReadWindow(&block)) != QV_OK) return rc;
    const uint32_t width = CalibrationWidth(m_reqWindow.xResolution);
    // The legal offsets are -128 to 127, and the bounds lie one step outside. Starting at 0, a
    // line that is too dark sets lo = 0 and tries 64; if 64 is acceptable, hi = 64 and the next
    // try is 64 - 64 / 3 = 43.
    Search s[2] = {{0, -129, 128}, {0, -129, 128}};
    // Both sides are tried in the same pass and may finish at different times. A finished side
    // keeps its last value in the record, and its samples are skipped.
    while (s[0].active || s[1].active) {
        _AGCDATA pass = *agc;
        pass.wOffsetFront = int16_t(s[0].value);
        pass.wOffsetBack = int16_t(s[1].value);
        if ((rc = AgcPass(pass, &block)) != QV_OK) return rc;
        bool dark[2], usable[2];
        countSamples(
            block.data(), width, first, last, s, [](int, uint16_t v) { return v <= 4095; },
            [](int, uint16_t v) { return v <= 8192; }, dark, usable);
        for (int side = 0; side < 2; ++side) {
            Search& x = s[side];
            if (!x.active) continue;
            const bool acceptable = usable[side] && !dark[side];
            if (dark[side]) {
                // 127 is the highest offset; if the line is still too dark there, the side has
                // failed.
                if (x.value > 126) {
                    x.failed = true, x.active = false, x.hi = x.value;
                    continue;
                }
                x.lo = std::max(x.lo, x.value);
            } else if (acceptable) {
                x.found = true;
                // At -128 there is nothing lower to try, so an acceptable value there is final.
                if (x.value < -127) {
                    x.active = false, x.hi = x.value;
                    continue;
                }
                x.hi = std::min(x.hi, x.value);
            } else {
                if (x.value < -127) {
                    x.failed = true, x.active = false, x.hi = x.value;
                    continue;
                }
                x.hi = std::min(x.hi, x.value);
            }
            nextValue(x, acceptable, true);
        }
    }
    for (int side = 0; side < 2; ++side) {
        failed[side] = !s[side].found || s[side].failed;
        // hi holds the lowest value that was not too dark. A failed side is given the neutral
        // offset 0.
        const int16_t v = failed[side] ? 0 : int16_t(s[side].hi);
        (side ? agc->wOffsetBack : agc->wOffsetFront) = v;
    }
    return QV_OK;
}

// The mirror of AdjustOffset with the lamp on: it looks for the highest gain that is not too
// bright, so results gather in lo. A side has succeeded once ten samples reach its lower target
// while fewer than ten exceed the upper one.
uint32_t QVDevCtlWren::AdjustGain(int cls, _AGCDATA* agc, bool failed[2], uint16_t margin) {
    if (!agc || !failed) return QV_ERR_BAD_ARGUMENT;
    if (cls > 3 || cls < 0) {
        failed[0] = failed[1] = true;
        return QV_ERR_GENERAL;
    }
    // A larger margin would take the back's lower target, 26624, below zero and wrap it round in
    // 16 bits. DoAGCID passes at most 8192.
    if (margin >= 26625) {
        failed[0] = failed[1] = true;
        return QV_OK;
    }
    const uint32_t first = 0, last = cls == 3 ? 5183 : 2591;
    std::vector<uint8_t> block;
    uint32_t rc;
    if ((rc = AgcReadWindow(&block)) != QV_OK) return rc;
    const uint32_t width = CalibrationWidth(m_reqWindow.xResolution);
    // The two sides have their own targets. With no margin the front must land between 31232 and
    // 34816 and the back between 26624 and 29952.
    const uint16_t bright[2] = {uint16_t(34816 - margin), uint16_t(29952 - margin)};
    const uint16_t reach[2] = {uint16_t(31232 - margin), uint16_t(26624 - margin)};
    // Legal gains are 0 to 63. From 31, an acceptable line sets lo = 31 and tries 42; if that is
    // too bright, hi = 42 and the next try is 31 + 11 / 3 = 34.
    Search s[2] = {{31, -1, 64}, {31, -1, 64}};
    while (s[0].active || s[1].active) {
        _AGCDATA pass = *agc;
        pass.wGainFront = uint16_t(s[0].value);
        pass.wGainBack = uint16_t(s[1].value);
        if ((rc = AgcPass(pass, &block)) != QV_OK) return rc;
        bool tooBright[2], reached[2];
        countSamples(
            block.data(), width, first, last, s, [&](int side, uint16_t v) { return v > bright[side]; },
            [&](int side, uint16_t v) { return v >= reach[side]; }, tooBright, reached);
        for (int side = 0; side < 2; ++side) {
            Search& x = s[side];
            if (!x.active) continue;
            const bool acceptable = reached[side] && !tooBright[side];
            if (tooBright[side]) {
                // Gain 0 cannot be lowered, so a line that is still too bright there fails the
                // side.
                if (x.value <= 0) {
                    x.failed = true, x.active = false, x.lo = x.value;
                    continue;
                }
                x.hi = std::min(x.hi, x.value);
            } else if (acceptable) {
                x.found = true;
                if (x.value > 62) {
                    x.active = false, x.lo = x.value;
                    continue;
                }
                x.lo = std::max(x.lo, x.value);
            } else {
                if (x.value > 62) {
                    x.failed = true, x.active = false, x.lo = x.value;
                    continue;
                }
                x.lo = std::max(x.lo, x.value);
            }
            nextValue(x, acceptable, false);
        }
    }
    for (int side = 0; side < 2; ++side) {
        failed[side] = !s[side].found || s[side].failed;
        (side ? agc->wGainBack : agc->wGainFront) = uint16_t(std::max(0, s[side].lo));
    }
    return QV_OK;
}

// ---- shading ----------------------------------------------------------------------------------------------

namespace {
// The sample index of (row, pixel, sensor) in a calibration line.
size_t sampleAt(uint32_t width, int row, uint32_t pixel, int sensor) {
    // Three samples per pixel, of which the loops use 0 for the front and 1 for the back. With a
    // width of 2720, row 1, pixel 10, back is 8160 + 30 + 1 = 8191.
    return size_t(row) * width * 3 + size_t(pixel) * 3 + size_t(sensor);
}
} // namespace

// Averages each sample over 16 calibration lines to even out noise. The row width comes from
// m_reqWindow, so lineBytes must belong to the same resolution. Sixteen 16-bit samples fit easily
// in the 32-bit sum, and the shift by 4 divides by 16.
void QVDevCtlWren::GetAveLine(uint32_t first, uint32_t last, const uint16_t* data, uint16_t* ave,
                              uint32_t lineBytes) const {
    const uint32_t width = CalibrationWidth(m_reqWindow.xResolution);
    const size_t stride = lineBytes / 2;
    for (int row = 0; row < 3; ++row)
        for (uint32_t p = first; p <= last; ++p)
            for (int sensor = 0; sensor < 2; ++sensor) {
                const size_t at = sampleAt(width, row, p, sensor);
                uint32_t sum = 0;
                for (int line = 0; line < 16; ++line)
                    sum += data[size_t(line) * stride + at];
                ave[at] = uint16_t(sum >> 4);
            }
}

// Moves each black value away from white by one percent of their distance: black 2000 and white
// 30000 give 2000 - 280 = 1720. Black 100 would give -199, so the clamp to 0 is needed. It must
// see the white line before CalcShdW changes it.
void QVDevCtlWren::AdjustShdB(uint32_t first, uint32_t last, const uint16_t* white, uint16_t* black,
                              uint32_t width) const {
    for (int row = 0; row < 3; ++row)
        for (uint32_t p = first; p <= last; ++p)
            for (int sensor = 0; sensor < 2; ++sensor) {
                const size_t at = sampleAt(width, row, p, sensor);
                const int b = black[at], w = white[at];
                black[at] = uint16_t(std::clamp(b + (b - w) / 100, 0, 65535));
            }
}

// Decides how a 16-bit table entry is shared. Black gets the low 8 - k bits and white the rest: a
// range up to 31 needs 5 bits, so k = 3. A range above 255 is shifted down by s to fit 8 bits.
uint8_t QVDevCtlWren::PackShdBHeader(_SHDPRM* prm, uint16_t lowest, uint16_t highest) {
    const uint32_t range = uint32_t(highest) - lowest;
    uint8_t k = 0, s = 0;
    if (range <= 31)
        k = 3;
    else if (range <= 63)
        k = 2;
    else if (range <= 127)
        k = 1;
    else if (range > 255) {
        s = 1;
        // For a range of 1000, s = 1 covers only 511, so s becomes 2, which covers 1023; 1000 >> 2
        // = 250 fits in a byte. The full 16-bit range ends at s = 8.
        for (uint32_t bound = 511; s < 8 && range > bound; bound = bound * 2 + 1)
            ++s;
    }
    // The lowest black value is repeated six times, low byte first, in bytes 0 to 11; k and s
    // follow, which makes the 14 bytes that SendShdData sends.
    for (int i = 0; i < 6; ++i) {
        prm->black[2 * i] = uint8_t(lowest);
        prm->black[2 * i + 1] = uint8_t(lowest >> 8);
    }
    prm->black[12] = k;
    prm->black[13] = s;
    return s;
}

// Stores each black value as its distance from the lowest one, shifted by s. It assigns whole
// entries and so wipes earlier white bits; it must run before CalcShdW, which adds its bits to
// them.
void QVDevCtlWren::CalcShdB(uint32_t first, uint32_t last, const uint16_t* black, _SHDPRM* prm,
                            uint32_t width) const {
    uint16_t m = 0xFFFF, mx = 0;
    for (int row = 0; row < 3; ++row)
        for (uint32_t p = first; p <= last; ++p)
            for (int sensor = 0; sensor < 2; ++sensor) {
                const uint16_t b = black[sampleAt(width, row, p, sensor)];
                m = std::min(m, b);
                mx = std::max(mx, b);
            }
    const uint8_t s = PackShdBHeader(prm, m, mx);
    for (int row = 0; row < 3; ++row)
        for (uint32_t p = first; p <= last; ++p)
            for (int sensor = 0; sensor < 2; ++sensor) {
                const size_t at = sampleAt(width, row, p, sensor);
                prm->wShdTbl[at] = black[at] > m ? uint16_t((black[at] - m) >> s) : 0;
            }
}

// Raises the front by 1.6 and the back by 1.8, then applies the row's percentage, where a stored 0
// counts as 100. A front value of 20000 at 95 percent becomes 32000 and then 30400; a back value
// of 40000 would be 72000 and is held at 65535.
void QVDevCtlWren::AdjustShdTbl(uint32_t first, uint32_t last, uint16_t* white, uint32_t width) const {
    // The rows' percentages: front rows 0, 1, 2 from EEPROM bytes 165, 163, 164; back from 181, 179, 180.
    const uint8_t* f = m_paraFromEEPROM.frontShading;
    const uint8_t* b = m_paraFromEEPROM.backShading;
    const uint8_t percent[2][3] = {{f[2], f[0], f[1]}, {b[2], b[0], b[1]}};
    for (int row = 0; row < 3; ++row)
        for (uint32_t p = first; p <= last; ++p)
            for (int sensor = 0; sensor < 2; ++sensor) {
                const size_t at = sampleAt(width, row, p, sensor);
                const uint32_t pct = percent[sensor][row] ? percent[sensor][row] : 100;
                const uint32_t factor = sensor == 0 ? 160 : 180;
                white[at] = uint16_t(std::min<uint32_t>(65535, (white[at] * factor / 100) * pct / 100));
            }
}

// Turns white into its height above black, scales it and packs it into the bits that black left
// free. Both lines must already be averaged and black adjusted; the white line is overwritten.
void QVDevCtlWren::CalcShdW(uint32_t first, uint32_t last, uint16_t* white, const uint16_t* black,
                            _SHDPRM* prm, uint32_t width) const {
    for (int row = 0; row < 3; ++row)
        for (uint32_t p = first; p <= last; ++p)
            for (int sensor = 0; sensor < 2; ++sensor) {
                const size_t at = sampleAt(width, row, p, sensor);
                // A white sample below black becomes 0 instead of wrapping round to a large value.
                white[at] = white[at] < black[at] ? 0 : uint16_t(white[at] - black[at]);
            }
    AdjustShdTbl(first, last, white, width);
    uint16_t mw = 0xFFFF, mx = 0;
    for (int row = 0; row < 3; ++row)
        for (uint32_t p = first; p <= last; ++p)
            for (int sensor = 0; sensor < 2; ++sensor) {
                const uint16_t w = white[sampleAt(width, row, p, sensor)];
                mw = std::min(mw, w);
                mx = std::max(mx, w);
            }
    for (int i = 0; i < 3; ++i) {
        prm->white[2 * i] = uint8_t(mw);
        prm->white[2 * i + 1] = uint8_t(mw >> 8);
    }
    const uint8_t k = prm->black[12];
    // White has 8 + k bits, so its limit is 256 << k, and v is the smallest shift that brings the
    // range below it. With k = 3 the limit is 2048; a range of 30000 needs v = 4, since 2048 << 4
    // is 32768, and 30000 >> 4 = 1875 fits.
    const uint32_t limit = uint16_t(256u << k);
    const uint32_t range = uint32_t(mx) - mw;
    uint8_t v = 0;
    while (v < 8 && range >= (limit << v))
        ++v;
    prm->white[6] = v;
    prm->white[7] = 0;
    for (int row = 0; row < 3; ++row)
        for (uint32_t p = first; p <= last; ++p)
            for (int sensor = 0; sensor < 2; ++sensor) {
                const size_t at = sampleAt(width, row, p, sensor);
                // The black part is below 1 << (8 - k), so the two parts do not overlap. Pixels at
                // the lowest white value add no bits.
                if (white[at] > mw) prm->wShdTbl[at] |= uint16_t(((white[at] - mw) >> v) << (8 - k));
            }
}

// Reads 16 lines with the lamp off and 16 with it on, averages each set and packs both into one
// table. On success the lamp stays on, ready for the page.
uint32_t QVDevCtlWren::MakeShdPrm(uint32_t resolution, _SHDPRM* prm) {
    uint32_t rc;
    if ((rc = LampControl(false)) != QV_OK || (rc = SetWindow(&m_reqWindow, WrenWndShadingRead, 0)) != QV_OK)
        return rc;
    const uint32_t l = CalibrationLineBytes(resolution);
    std::vector<uint16_t> buffer;
    try {
        // One buffer holds the 16 raw lines with 8 extra bytes, then the averaged black line, then
        // the white one: 18 * l + 8 bytes, or 867464 for l = 48192. Using 16-bit elements keeps
        // the samples aligned.
        buffer.assign((18 * size_t(l) + 8) / 2 + 1, 0);
    } catch (const std::bad_alloc&) {
        return QV_DEVFAIL(kSrc, QV_ERR_NO_MEMORY, "malloc failed.");
    }
    uint8_t* raw = reinterpret_cast<uint8_t*>(buffer.data());
    uint16_t* blackLine = reinterpret_cast<uint16_t*>(raw + 16 * size_t(l) + 8);
    uint16_t* whiteLine = blackLine + l / 2;
    const uint32_t first = 0, last = resolution > 300 ? 5183 : 2591;
    const uint32_t width = CalibrationWidth(resolution);
    if ((rc = GetImg(raw, 16 * l + 8)) != QV_OK) return rc;
    // Black has to be averaged now, because the lit read below reuses the same raw area.
    GetAveLine(first, last, reinterpret_cast<const uint16_t*>(raw), blackLine, l);
    if ((rc = LampControl(true)) != QV_OK || (rc = GetImg(raw, 16 * l + 8)) != QV_OK) return rc;
    GetAveLine(first, last, reinterpret_cast<const uint16_t*>(raw), whiteLine, l);
    // The order is fixed: the black adjustment needs the untouched white line, CalcShdB sets the
    // header and clears the entries, and CalcShdW reads k from that header and adds its bits.
    AdjustShdB(first, last, whiteLine, blackLine, width);
    CalcShdB(first, last, blackLine, prm, width);
    CalcShdW(first, last, whiteLine, blackLine, prm, width);
    prm->dwShdTblLen = l;
    return QV_OK;
}

// The same table goes out twice, once behind the black header and once behind the white one, since
// each entry carries both parts. length is in bytes.
uint32_t QVDevCtlWren::SendShdData(_SHDPRM* prm, uint32_t length) {
    uint32_t rc;
    const uint8_t* table = reinterpret_cast<const uint8_t*>(prm->wShdTbl.data());
    if ((rc = SetWindow(&m_reqWindow, WrenWndShadingSend, length)) != QV_OK ||
        (rc = SendShdB(prm->black, 14, table, length)) != QV_OK ||
        (rc = SendShdW(prm->white, 8, table, length)) != QV_OK)
        return rc;
    return QV_OK;
}

// Sends the cached table or measures a new one. It relies on DoAGC having run first: a new gain
// calibration clears ucValid, and the measurement is made with the gains now in the scanner.
uint32_t QVDevCtlWren::DoShading() {
    const uint32_t resolution = m_reqWindow.xResolution;
    _SHDPRM& entry = m_stShdPrm[ResolutionClass(resolution)];
    if (entry.ucValid) return SendShdData(&entry, entry.dwShdTblLen);
    // Works on a copy and replaces the entry only after measuring and sending have both succeeded,
    // so a failure leaves the cache entry invalid and the next page measures again.
    _SHDPRM work = entry;
    uint32_t rc;
    if ((rc = MakeShdPrm(resolution, &work)) != QV_OK || (rc = SendShdData(&work, work.dwShdTblLen)) != QV_OK)
        return rc;
    work.ucValid = 1;
    entry = std::move(work);
    return QV_OK;
}

// ---- start of a page
// -----------------------------------------------------------------------------------------

uint32_t QVDevCtlWren::DoStartScan() {
    uint32_t rc;
    Wren_ADF_INFO adf;
    if ((rc = GetADFInformation(&adf)) != QV_OK)
        return QV_DEVFAIL(kSrc, rc, "Getting ADF information failed");
    // Either restart bit sets the counter to 1, which forces a new calibration in DoAGC. Otherwise
    // the counter moves on, and DoAGC renews by itself once it passes 30.
    if (adf.word & (kWrenAdfCalibrationRestartA | kWrenAdfCalibrationRestartB))
        m_nAGCPageCounter = 1;
    else
        ++m_nAGCPageCounter;
    if ((rc = GetParamsFromEEPROM()) != QV_OK)
        return QV_DEVFAIL(kSrc, rc, "Getting paramters from EEPROM failed");
    CalcRawWindowInfo();
    m_bStopThreads = 0;
    // Cleared before the thread starts, so that GetImageDataInfo does not report lines of the page
    // before.
    m_deliveredLines[0] = m_deliveredLines[1] = 0;
    if ((rc = DoAGC()) != QV_OK) return QV_DEVFAIL(kSrc, rc, "AGC failed");
    if ((rc = DoShading()) != QV_OK) return QV_DEVFAIL(kSrc, rc, "Shading failed");
    // The calibration has set windows of its own, so the scan window goes out after it. The
    // front's window stands for both sides: the two differ only in linesToSkip.
    if ((rc = SetWindow(&m_rawWindow[0], WrenWndScan, 0)) != QV_OK)
        return QV_DEVFAIL(kSrc, rc, "Putting window info to structure from properties failed");
    if ((rc = BeginScanningThread()) != QV_OK) return QV_DEVFAIL(kSrc, rc, "Starting scanning thread failed");
    return QV_OK;
}

} // namespace qv::device
