// The overhead book scanner persona of the simulator: its hardware status, its keywords (shading
// store, lamp-off time, infrared LED, arming, dates, counter, power-off time) and the persona's
// calibration and page fixtures.

#include "qv/scannersim/OverheadPersona.h"

#include "qv/device/GannetDistortion.h"
#include "qv/scannersim/ScannerSim.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qv::scannersim {

namespace {
constexpr uint8_t STATUS_GOOD = 0x00;
constexpr uint8_t STATUS_CHECK = 0x02;

// Reads four bytes at `at`, most significant first. Bytes past the end of `d` count as zero, so a
// short block still gives a value.
uint32_t beAt(const std::vector<uint8_t>& d, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i)
        v = v << 8 | (at + i < d.size() ? d[at + i] : 0);
    return v;
}
// The space one region of the shading store takes: three bytes a sample plus a 32-byte header,
// rounded up to a multiple of 65536. The 65567 is 32 + 65535, so an empty region still takes 65536
// bytes, while 65505 bytes of samples take 131072.
uint32_t regionSize(int width, int lines) {
    const int64_t n = int64_t(width) * lines * 3;
    return uint32_t((n + 65567) / 65536 * 65536);
}
void putLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
} // namespace

// The read clears the scan button alone; the other flags last until the persona's state is
// changed.
std::vector<uint8_t> SimScanner::overheadHardwareStatus() {
    std::vector<uint8_t> s(32, 0);
    const OverheadState& o = m_overhead;
    if (m_scanButton) s[4] |= 0x01;
    if (o.lampLit) s[4] |= 0x80;
    if (o.sleepRequest) s[6] |= 0x10;
    if (o.secondButton) s[14] |= 0x10;
    if (o.stopButton) s[14] |= 0x08;
    if (o.fingerCaught) s[17] |= 0x04;
    m_scanButton = false; // the press is reported once
    return s;
}

// The answering half of a keyword exchange: overheadKeyword() has left the keyword in
// m_pendingKeyword, and a 0x1C command fetches its reply here. False means that the command wasn't
// handled here.
bool SimScanner::overheadCommand() {
    const auto& c = m_cdb;
    if (c[0] == 0xC2) {
        m_dataIn = overheadHardwareStatus();
        m_status = STATUS_GOOD;
        m_phase = Phase::DataIn;
        return true;
    }
    if (c[0] != 0x1C) return false;
    const std::string k = m_pendingKeyword;
    const uint32_t allocation = uint32_t(c[3]) << 8 | c[4];
    std::vector<uint8_t> r;
    OverheadState& o = m_overhead;
    m_status = STATUS_GOOD;
    if (k == "GET DEV PARAM  S") {
        r.assign(80, 0);
        std::memcpy(r.data(), o.devParam, 4);
    } else if (k == "GET SHADING LEN ") {
        r = {uint8_t(o.shadingLengthUnits >> 24), uint8_t(o.shadingLengthUnits >> 16),
             uint8_t(o.shadingLengthUnits >> 8), uint8_t(o.shadingLengthUnits)};
    } else if (k == "GET SHADING DAT ") {
        ++o.shadingReads;
        // Length and offset were stored by overheadKeyword(). A read of 100 bytes that begins 50
        // before the end of the store gets 50 stored bytes and 50 of filler.
        const uint32_t count = std::min(m_shadingRead[0], allocation), at = m_shadingRead[1];
        r.assign(count, 0xEE); // beyond the store the scanner answers filler
        for (uint32_t i = 0; i < count && size_t(at) + i < o.shadingStore.size(); ++i)
            r[i] = o.shadingStore[at + i];
    } else if (k == "GET LAMP OFF TIM") {
        r.assign(o.lampOff, o.lampOff + 6);
    } else if (k == "READ COUNT      ") {
        r.assign(14, 0);
        for (int i = 0; i < 4; ++i)
            r[10 + i] = uint8_t(o.count >> (8 * i));
    } else if (k == "GET POWOFF TIME ") {
        r = {m_powerOff[0], m_powerOff[1]};
    } else if (k == "CHANGE IRLED    ") {
        r = {0, 0};
        if (o.irLedNotReady > 0) {
            // A refused try uses up one count, leaves the LED as it was and reports "becoming
            // ready" (sense 2/04/01). The keyword is cleared below all the same, so the host must
            // send it again before the next try.
            --o.irLedNotReady;
            m_senseKey = 2, m_asc = 4, m_ascq = 1;
            m_ili = m_eom = false;
            m_status = STATUS_CHECK;
        } else {
            o.irLed = m_keywordByte;
            r[0] = o.notReadyReply;
        }
    } else if (k == "SET SCAN        " || k == "SET TIMER SCAN  " || k == "SET SCAN MODE   ") {
        r = {o.notReadyReply, 0};
    } else {
        // Leaves before the clear below, so the pending keyword is still there for whoever handles
        // it.
        return false; // the common keywords (device id)
    }
    m_pendingKeyword.clear();
    // Cuts the reply to the length the host allowed; a shorter one isn't padded.
    if (r.size() > allocation) r.resize(allocation);
    m_dataIn = r;
    m_phase = Phase::DataIn;
    return true;
}

// The first half of the exchange. Values sent along are recorded here, and a keyword that has a
// reply waits in m_pendingKeyword until overheadCommand() fetches it. The argument is byte 16,
// right after the 16 characters of the keyword, and counts as zero when absent.
bool SimScanner::overheadKeyword(const std::string& k, const std::vector<uint8_t>& data) {
    OverheadState& o = m_overhead;
    const uint8_t arg = data.size() > 16 ? data[16] : 0;
    if (k == "GET DEV PARAM  S" || k == "GET SHADING LEN " || k == "GET LAMP OFF TIM" ||
        k == "READ COUNT      " || k == "GET POWOFF TIME ") {
        m_pendingKeyword = k;
    } else if (k == "GET SHADING DAT ") {
        // Another size is refused with an illegal-request sense (5/26/00). The result is still
        // true, because the keyword has been dealt with.
        if (data.size() != 32) {
            checkCondition(5, 0x26, 0x00);
            return true;
        }
        m_shadingRead[0] = beAt(data, 20);
        m_shadingRead[1] = beAt(data, 28);
        m_pendingKeyword = k;
    } else if (k == "CHANGE IRLED    ") {
        // Only noted here: the LED changes when the reply is fetched, and that may still be
        // refused as not ready.
        m_keywordByte = arg;
        m_pendingKeyword = k;
    } else if (k == "SET SCAN        ") {
        o.lastScanMode = arg;
        m_pendingKeyword = k;
    } else if (k == "SET TIMER SCAN  ") {
        o.lastTimerScanMode = arg;
        m_pendingKeyword = k;
    } else if (k == "SET SCAN MODE   ") {
        o.lastImageQuality = arg;
        m_pendingKeyword = k;
    } else if (k == "FIRST READ DATE " && data.size() == 23) {
        std::memcpy(o.firstReadDate, data.data() + 16, 7);
    } else if (k == "SET POWOFF TIME " && data.size() == 18) {
        m_powerOff[0] = data[16];
        m_powerOff[1] = data[17];
    } else if (k == "END WAITING SCAN") {
    } else {
        // A known keyword with the wrong length, such as a date block of other than 23 bytes, ends
        // here too.
        return false;
    }
    finish(STATUS_GOOD);
    return true;
}

// --- fixtures

uint8_t OverheadCalibration::whiteAt(int column, int colour) const {
    // `u` runs from -1 at the left edge through 0 at the centre to 1 at the right, so the white
    // falls off as a parabola, by edgeFall at the edges. Colour 2 lies 8 below colour 0.
    const double u = (column - kPageWidth / 2.0) / (kPageWidth / 2.0);
    return uint8_t(std::lround(centreWhite - edgeFall * u * u - 4.0 * colour));
}

uint8_t OverheadCalibration::sample(int k, int colour) const {
    // The middle column of the sample's step: with a step of 8, sample 1 stands for column 12.
    return whiteAt(k * step + step / 2, colour);
}

double OverheadCalibration::lightingAt(int column, int colour) const {
    // The scanner's light between two stored samples: linear between the sample centres.
    const double pos = (column - step / 2.0) / step;
    // With a step of 8, column 8 gives a position of 0.5, halfway between the centres at 4 and 12.
    // Before the first centre and after the last one the clamps hold that sample's value
    // unchanged.
    const int k0 = std::clamp(int(std::floor(pos)), 0, width - 1), k1 = std::min(k0 + 1, width - 1);
    const double f = std::clamp(pos - k0, 0.0, 1.0);
    return sample(k0, colour) * (1 - f) + sample(k1, colour) * f;
}

// Lays out the white region (a 32-byte header, then the samples), two regions left at zero and 80
// bytes of camera gains. The header's numbers are little-endian, unlike the big-endian length and
// offset in the keywords.
std::vector<uint8_t> OverheadShadingStore(const OverheadCalibration& cal) {
    const uint32_t whiteRegion = regionSize(cal.width, cal.lines);
    const uint32_t secondRegion = regionSize(0, 0), blackRegion = regionSize(0, 0);
    std::vector<uint8_t> store(whiteRegion + secondRegion + blackRegion + 80, 0);
    uint8_t* h = store.data();
    h[0] = uint8_t(cal.year), h[1] = uint8_t(cal.year >> 8);
    h[2] = cal.month, h[3] = cal.day, h[4] = cal.hour, h[5] = cal.minute, h[6] = cal.second;
    h[7] = 0;
    h[8] = cal.level;
    putLe32(h + 16, uint32_t(cal.width));
    putLe32(h + 20, uint32_t(cal.lines));
    putLe32(h + 24, uint32_t(cal.step));
    putLe32(h + 28, uint32_t(cal.step));
    for (int y = 0; y < cal.lines; ++y)
        for (int k = 0; k < cal.width; ++k)
            for (int c = 0; c < 3; ++c)
                store[32 + (size_t(y) * size_t(cal.width) + size_t(k)) * 3 + size_t(c)] = cal.sample(k, c);
    std::memcpy(store.data() + whiteRegion + secondRegion + blackRegion, cal.cameraGain, 80);
    return store;
}

void InstallOverheadCalibration(SimScanner& sim, const OverheadCalibration& cal) {
    std::vector<uint8_t> store = OverheadShadingStore(cal);
    // Computed before the store is moved away below. The unit is 1024 bytes, rounded up: three
    // regions of 65536 and the gains make 196688 bytes, hence 193 units.
    const uint32_t units = uint32_t((store.size() + 1023) / 1024);
    sim.withOverhead([&](SimScanner::OverheadState& o) {
        o.shadingStore = std::move(store);
        o.shadingLengthUnits = units;
        return 0;
    });
}

// One line is computed and repeated, since the light varies only across the page. Where the
// lighting is 246 the level passes unchanged; where it is 123, a level of 200 becomes 100.
Sheet OverheadFlatPage(const OverheadCalibration& cal, uint8_t level, uint32_t lines, uint32_t width) {
    Sheet s;
    s.pixelsPerLine = width;
    s.lines = lines;
    const int left = (OverheadCalibration::kPageWidth - int(width)) / 2;
    std::vector<uint8_t> line(size_t(width) * 3);
    for (uint32_t x = 0; x < width; ++x)
        for (int c = 0; c < 3; ++c)
            line[size_t(x) * 3 + size_t(c)] =
                uint8_t(std::clamp(std::lround(level * cal.lightingAt(int(x) + left, c) / 246.0), 0L, 255L));
    s.front.reserve(line.size() * lines);
    for (uint32_t y = 0; y < lines; ++y)
        s.front.insert(s.front.end(), line.begin(), line.end());
    return s;
}

// Works backwards: for each raw line, colour and column it finds the point of the page seen there,
// takes the picture or the mat at that point and applies the light. A null `rgb` gives a page of
// mat alone.
Sheet OverheadPicturePage(const OverheadCalibration& cal, const uint8_t* rgb, uint32_t pictureWidth,
                          uint32_t pictureHeight, uint32_t lines, uint8_t matLevel, uint32_t width) {
    Sheet s;
    s.pixelsPerLine = width;
    s.lines = lines;
    s.front.resize(size_t(width) * lines * 3);
    const int left = (OverheadCalibration::kPageWidth - int(width)) / 2;
    // Where the picture's first column and row fall on the page once the scanner's software has
    // corrected its optics (negative: the picture is cut).
    const int64_t x0 = (int64_t(width) - int64_t(pictureWidth)) / 2;
    const int64_t y0 = (int64_t(lines) - int64_t(pictureHeight)) / 2;
    // The camera's optics: towards the far end of the sweep a line is imaged smaller about the line's
    // centre, and the red and blue sensor lines see the page a little apart. The raw lines carry the
    // picture as the optics show it, so that the correction the computer applies lays it flat again.
    const auto& optics = device::ImgCorrectionTable();
    const int tableLines = int(optics.size());
    auto row = [&](int line) -> const device::GannetCorrectionRow& {
        // Lines outside the table use its first or last row.
        return optics[size_t(std::clamp(line, 0, tableLines - 1))];
    };
    const double centre = width / 2.0;
    auto level = [&](double px, int64_t py, int c) {
        // The picture's colour at a fractional column, the mat around it.
        if (rgb == nullptr || py < 0 || py >= int64_t(pictureHeight) || px < 0 || px > pictureWidth - 1.0)
            return double(matLevel);
        const int64_t a = int64_t(px), b = std::min<int64_t>(a + 1, int64_t(pictureWidth) - 1);
        const double f = px - double(a);
        const uint8_t* line = rgb + size_t(py) * pictureWidth * 3;
        return line[size_t(a) * 3 + size_t(c)] * (1 - f) + line[size_t(b) * 3 + size_t(c)] * f;
    };
    for (uint32_t y = 0; y < lines; ++y) {
        for (int c = 0; c < 3; ++c) {
            // The page line whose colour `c` this raw line holds: the one whose offset points here.
            int line = int(y);
            for (int k = 0; k < 2; ++k)
                line = int(std::lround(double(y) - (c == 1 ? 0.0 : row(line)[size_t(c)])));
            const double magnification = row(line)[size_t(3 + c)];
            const int64_t py = int64_t(line) - y0;
            for (uint32_t x = 0; x < width; ++x) {
                // Scales about the centre, measured between pixel middles. With a width of 100 and
                // a magnification of 0.5, raw column 50 shows page column 50.5 and raw column 0
                // shows -49.5, which is off the page.
                const double column = centre - 0.5 + (x + 0.5 - centre) / magnification;
                const double value = level(column - double(x0), py, c);
                // The light is taken at the raw column, as the stored white samples are, not at
                // the page column the picture came from.
                s.front[(size_t(y) * width + x) * 3 + size_t(c)] = uint8_t(
                    std::clamp(std::lround(value * cal.lightingAt(int(x) + left, c) / 246.0), 0L, 255L));
            }
        }
    }
    return s;
}

} // namespace qv::scannersim
