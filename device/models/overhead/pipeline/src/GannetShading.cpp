/*
 * Keeps a scanner unit's shading calibration and evens out scanned rows with it. LoadGannetShading
 * uses the set in memory if it still matches, else a checksummed file, else the device's samples,
 * which it expands, turns into 16-bit gains and tries to store in a file. GannetShading then
 * subtracts the black level from a sample and multiplies by its gain. One buffer is shared by
 * these steps: two 32-byte headers, the unit id at byte 64, state bytes after it, and the tables
 * from byte 72. The id has to be in the buffer before a file name is built.
 */
#include "qv/device/GannetShading.h"

#include "qv/Paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qv::device {

namespace {

// Counted from byte 72, where the tables start, so users of this offset add 72 again to get the
// position in the buffer.
constexpr size_t kSecondAreaOffset = 41847048 - 72; // within the white area
constexpr size_t kSecondAreaSize = kShadingWhiteArea - kSecondAreaOffset;
// The limit includes the terminating zero, which is why the check adds 1 to the string's size.
constexpr size_t kMaxPathBytes = 771;

// Assembled byte by byte, so headers, records and checksums do not depend on the host's byte order
// or on alignment.
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void putLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
// Rounds up for non-negative a: 10 by 4 gives 3. A divisor of zero or less returns a unchanged
// instead of dividing.
int ceilDiv(int a, int b) {
    return b > 0 ? (a + b - 1) / b : a;
}
bool positive(const CLBMAP_GannetSHDINFO& i) {
    return i.width > 0 && i.lines > 0;
}
bool sameSteps(const CLBMAP_GannetSHDINFO& a, const CLBMAP_GannetSHDINFO& b) {
    return a.stepX == b.stepX && a.stepY == b.stepY;
}
void infoToBytes(const CLBMAP_GannetSHDINFO& i, uint8_t* b) {
    putLe32(b, uint32_t(i.width));
    putLe32(b + 4, uint32_t(i.lines));
    putLe32(b + 8, uint32_t(i.stepX));
    putLe32(b + 12, uint32_t(i.stepY));
}
CLBMAP_GannetSHDINFO infoFromBytes(const uint8_t* b) {
    return {int32_t(le32(b)), int32_t(le32(b + 4)), int32_t(le32(b + 8)), int32_t(le32(b + 12))};
}
uint32_t recordSum(const uint8_t* b) {
    return le32(b) + le32(b + 4) + le32(b + 8) + le32(b + 12);
}
// 3 x width x lines as a size, 0 for a negative or empty geometry.
size_t sampleBytes(const CLBMAP_GannetSHDINFO& i) {
    if (i.width <= 0 || i.lines <= 0) return 0;
    return size_t(i.width) * size_t(i.lines) * 3;
}

// Reads may return fewer bytes than asked, so it loops until n are in. An interrupted call is
// repeated; end of file before n bytes is a failure, which is how a truncated file is noticed. A
// size of 0 succeeds at once.
bool readAll(int fd, uint8_t* p, size_t n) {
    while (n) {
        const ssize_t r = ::read(fd, p, n);
        if (r <= 0) {
            if (r < 0 && errno == EINTR) continue;
            return false;
        }
        p += r, n -= size_t(r);
    }
    return true;
}
// Continues after partial writes and interrupted calls; on failure part of the data may already be
// in the file.
bool writeAll(int fd, const uint8_t* p, size_t n) {
    while (n) {
        const ssize_t r = ::write(fd, p, n);
        if (r <= 0) {
            if (r < 0 && errno == EINTR) continue;
            return false;
        }
        p += r, n -= size_t(r);
    }
    return true;
}
bool isDir(const std::string& p) {
    struct stat st {};
    return !p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Pads a sub-sampled set to cover the page: missing lines repeat the last line, missing columns
// are split around the existing ones and repeat the edge samples.
std::vector<uint8_t> padToPage(const std::vector<uint8_t>& src, CLBMAP_GannetSHDINFO* info, int pageW,
                               int pageL) {
    // Steps below 2 count as 1, so the division that follows is by a positive number.
    const int sx = info->stepX < 2 ? 1 : info->stepX, sy = info->stepY < 2 ? 1 : info->stepY;
    const int needW = ceilDiv(pageW, sx), needL = ceilDiv(pageL, sy);
    const int w = std::max(info->width, needW), l = std::max(info->lines, needL);
    if (w == info->width && l == info->lines) return src;
    // An odd remainder goes to the right. Padding 100 columns to 103 puts one copy of the first
    // sample on the left and two copies of the last on the right.
    const int left = (w - info->width) / 2;
    std::vector<uint8_t> out(size_t(w) * size_t(l) * 3);
    for (int y = 0; y < l; ++y) {
        const uint8_t* row = src.data() + size_t(std::min(y, info->lines - 1)) * size_t(info->width) * 3;
        uint8_t* o = out.data() + size_t(y) * size_t(w) * 3;
        for (int x = 0; x < w; ++x) {
            const int sxIdx = std::clamp(x - left, 0, info->width - 1);
            std::memcpy(o + size_t(x) * 3, row + size_t(sxIdx) * 3, 3);
        }
    }
    // The geometry must follow the returned samples, since the caller takes its row stride from
    // it. The steps stay as they were.
    info->width = w, info->lines = l;
    return out;
}

bool powerOfTwo(int v) {
    return v > 0 && (v & (v - 1)) == 0;
}
int log2i(int v) {
    int s = 0;
    while ((1 << s) < v)
        ++s;
    return s;
}

// Interpolation between block centres along one axis of an expanded, repeated image: sample j of
// block b takes centre + |c - j| x (other - centre) >> s, other being the neighbour block's centre.
int interpolate(int j, int step, int count, const int* values /* per block */, int blocks) {
    const int s = log2i(step), half = step / 2;
    const int b = j >> s;
    const int c = half + (b << s);
    const int centre = values[b];
    if (j == c || c >= count) return centre;
    int other;
    if (j < c) {
        if (b == 0) return centre;
        other = values[b - 1];
    } else {
        if (b + 1 >= blocks) return centre;
        other = values[b + 1];
    }
    return centre + ((std::abs(c - j) * (other - centre)) >> s);
}

} // namespace

// Reads a 32-byte little-endian record: date and flags in the first half, geometry from byte 16.
// ToBytes writes the same layout, so the two have to change together.
CLBMAP_GannetSHD CLBMAP_GannetSHD::FromBytes(const uint8_t* b) {
    CLBMAP_GannetSHD h;
    h.year = uint16_t(b[0] | b[1] << 8);
    h.month = b[2], h.day = b[3], h.hour = b[4], h.minute = b[5], h.second = b[6];
    h.valid = b[7];
    h.level = b[8];
    std::memcpy(h.reserved, b + 9, 3);
    h.reserved2 = le32(b + 12);
    h.info = infoFromBytes(b + 16);
    return h;
}

void CLBMAP_GannetSHD::ToBytes(uint8_t* b) const {
    b[0] = uint8_t(year), b[1] = uint8_t(year >> 8);
    b[2] = month, b[3] = day, b[4] = hour, b[5] = minute, b[6] = second;
    b[7] = valid;
    b[8] = level;
    std::memcpy(b + 9, reserved, 3);
    putLe32(b + 12, reserved2);
    infoToBytes(info, b + 16);
}

// Compares the time stamp alone; level, validity and geometry are left to the caller, which checks
// the steps separately.
bool CLBMAP_GannetSHD::SameDate(const CLBMAP_GannetSHD& o) const {
    return year == o.year && month == o.month && day == o.day && hour == o.hour && minute == o.minute &&
           second == o.second;
}

// The data plus 32 bytes, rounded up to a multiple of 65536: 65504 bytes still fit in one unit,
// 65505 take two. An empty set occupies one unit too. The 64-bit product keeps large geometries
// from overflowing before the rounding.
uint32_t ShadingRegionSize(const CLBMAP_GannetSHD& h) {
    const int64_t n = int64_t(h.info.width) * int64_t(h.info.lines) * 3;
    return uint32_t((n + 65567) / 65536 * 65536);
}

uint32_t ShadingRequestOffset(int request, const CLBMAP_GannetSHD& white, const CLBMAP_GannetSHD& second,
                              const CLBMAP_GannetSHD& black) {
    // Tested ahead of the switch because 23 % 10 is 3, which would select the second region. The
    // other requests go by their last digit, so 0 and 10 both point at the white region and 12 at
    // the black one, behind white and second.
    if (request == 23) return ShadingRegionSize(white) + ShadingRegionSize(second) + ShadingRegionSize(black);
    switch (request % 10) {
    case 0:
        return 0;
    case 1:
    case 3:
        return ShadingRegionSize(white);
    case 2:
        return ShadingRegionSize(white) + ShadingRegionSize(second);
    default:
        return 0;
    }
}

// Sums 32-bit words modulo 2^32. One to three bytes left at the end are not counted: 10 bytes
// contribute two words. Writer and reader therefore have to sum the same sections separately, not
// joined together.
uint32_t GannetCalcCheckSumValue(const uint8_t* data, size_t bytes) {
    uint32_t sum = 0;
    for (size_t i = 0; i + 4 <= bytes; i += 4)
        sum += le32(data + i);
    return sum;
}

bool ShadingGeometryFits(const CLBMAP_GannetSHDINFO& info, size_t areaBytes, int bytesPerSample) {
    // stepY must be at least 2 because the expansion halves it; a step of 1 would leave no lines.
    if (info.width <= 0 || info.lines <= 0 || info.stepX <= 0 || info.stepY < 2) return false;
    // The same padding rule as padToPage, worked out in advance in 64 bits so that a set can be
    // refused before its samples are fetched.
    const int64_t w = std::max<int64_t>(info.width, ceilDiv(kShdPageWidth, info.stepX));
    const int64_t l = std::max<int64_t>(info.lines, ceilDiv(kShdPageLines, info.stepY));
    // The padded sub-sampled set, and the table expanded to one line for every two scan lines.
    return w * l * 3 <= int64_t(areaBytes) &&
           w * info.stepX * l * (info.stepY / 2) * 3 * bytesPerSample <= int64_t(areaBytes);
}

// The buffers come from calloc, so they have to go back through free and not delete.
void GannetShadingSet::Free::operator()(uint8_t* p) const {
    std::free(p);
}

// A failed allocation leaves a null pointer and does not throw; loading then fails and shading
// does nothing.
GannetShadingSet::GannetShadingSet()
    : m_buffer(static_cast<uint8_t*>(std::calloc(kShadingBufferSize, 1))),
      m_black(static_cast<uint8_t*>(std::calloc(kBlackTableSize, 1))) {
    if (m_buffer) m_buffer.get()[70] = 1; // one gain line for every two scan lines
}

GannetShadingSet::~GannetShadingSet() = default;

// The white and second headers live in the buffer's first 64 bytes, while the black one is a
// separate member.
CLBMAP_GannetSHD GannetShadingSet::StoredHeader(int i) const {
    if (i == 2) return m_blackHeader;
    return CLBMAP_GannetSHD::FromBytes(m_buffer.get() + 32 * i);
}

// Emptying the geometries makes the comparison with the set in memory fail, so the next load goes
// to the file or the device. The unit id and the half-line setting are kept.
void GannetShadingSet::ClearForReload() {
    for (auto& i : m_info)
        i = {};
    std::memset(m_buffer.get(), 0, 64);
    m_buffer.get()[69] = 0;
    m_blackHeader = {};
}

// row is a table row, not a scan line, and sample counts colour samples, so pixel x, channel c is
// 3 * x + c. Both must lie within the table; they are not checked here.
uint16_t GannetShadingSet::Gain(int row, int sample) const {
    uint16_t g;
    std::memcpy(&g, m_buffer.get() + 72 + (size_t(row) * size_t(m_info[0].width) * 3 + size_t(sample)) * 2,
                2);
    return g;
}

// Gains are in 1/256 units. With a target of 25600, a reference of 100 gets gain 256, and a sample
// of 100 comes out as 100 = 25600 / 256. References 0 and 1 share one entry value, which avoids
// dividing by zero.
void GannetShadingSet::BuildShadingValueTable(uint16_t target, uint16_t* table) {
    table[0] = table[1] = target;
    for (int k = 2; k < 256; ++k)
        table[k] = uint16_t(target / k);
}

// A folder that cannot be used is returned as an empty string, which callers skip. The machine
// folder has to exist already; the user folder is requested with access for its owner alone.
void GannetShadingSet::GetSHDPath(std::string* machine, std::string* user) {
    machine->clear();
    user->clear();
    const auto dirs = qv::paths::dataDirs();
    if (!dirs.empty()) {
        const std::string m = qv::paths::joinPath(dirs.front(), "Quvindra");
        if (m.size() + 1 <= kMaxPathBytes && isDir(m)) *machine = m;
    }
    const std::string u = qv::paths::joinPath(qv::paths::applicationSupportDir(), "Quvindra");
    if (u.size() + 1 <= kMaxPathBytes && qv::paths::ensureDir(u, 0700)) *user = u;
}

std::string GannetShadingSet::FileName(const std::string& folder, const CLBMAP_GannetSHD& w,
                                       const CLBMAP_GannetSHD& s, const CLBMAP_GannetSHD& b) const {
    // The id is taken from the buffer, not from a parameter, so it must have been stored there
    // first.
    const uint8_t* id = m_buffer.get() + 64;
    const int target = w.level < 100 ? 246 : 210;
    // The letter and the target keep sets with different gains apart: level 120 in half-line mode
    // gives D with 210, level 50 in the same mode C with 246. The split at level 100 must agree
    // with MakeGainTable, because the file holds finished gains.
    const char letter = char('A' + (HalfLineMark() == 1 ? 2 : 0) + (w.level >= 100 ? 1 : 0));
    char name[1024];
    if (s.AnyDate() || b.AnyDate())
        std::snprintf(name, sizeof name,
                      "%s/Osprey-%02x%02x%02x%02x-%04d%02d%02d%02d%02d%02d-%04d%02d%02d%02d%02d%02d-"
                      "%04d%02d%02d%02d%02d%02d-S%03d-%c%d.SHD",
                      folder.c_str(), id[0], id[1], id[2], id[3], w.year, w.month, w.day, w.hour, w.minute,
                      w.second, s.year, s.month, s.day, s.hour, s.minute, s.second, b.year, b.month, b.day,
                      b.hour, b.minute, b.second, target, letter, 0);
    else
        std::snprintf(name, sizeof name, "%s/Osprey-%02x%02x%02x%02x-%04d%02d%02d%02d%02d%02d-S%03d-%c%d.SHD",
                      folder.c_str(), id[0], id[1], id[2], id[3], w.year, w.month, w.day, w.hour, w.minute,
                      w.second, target, letter, 0);
    return name;
}

// Turns sub-sampled samples into a table for the whole page, in place. Flag 1 acts along the
// lines' direction of travel and flag 2 across it; together with flag 4 they interpolate, while
// flag 1 without 4 applies a three-line mean. On success info holds the expanded size but keeps
// the original steps, which later comparisons with the device rely on. On failure data is
// untouched, though info may already hold the padded size, so callers must discard it or replace
// it.
bool GannetShadingSet::GannetLoadShadingConvertImg(int side, int pageWidth, int pageLines, int flags,
                                                   CLBMAP_GannetSHDINFO* info, uint8_t* data,
                                                   size_t capacity) const {
    if (!positive(*info) || info->stepX <= 0 || info->stepY <= 0) return false;
    if (sampleBytes(*info) > capacity) return false;
    std::vector<uint8_t> src(data, data + sampleBytes(*info));
    // Pad to the page, then bury the untrusted start (the first 256 scan lines).
    src = padToPage(src, info, pageWidth, pageLines);
    const int w = info->width, l = info->lines;
    const int bury = ceilDiv(256, std::max(1, info->stepY));
    if (bury < l)
        for (int y = 0; y < bury; ++y)
            std::memcpy(src.data() + size_t(y) * size_t(w) * 3, src.data() + size_t(bury) * size_t(w) * 3,
                        size_t(w) * 3);
    // Smoothing only when the interpolation is not asked for.
    if (flags > 0 && !(flags & 4) && l > 2 && (flags & 1)) {
        // The mean reads from a copy so that a smoothed line does not enter the next one's mean;
        // the first and last lines lack a neighbour and stay as they are.
        std::vector<uint8_t> copy = src;
        for (int y = 1; y + 1 < l; ++y)
            for (int i = 0; i < w * 3; ++i) {
                const size_t at = size_t(y) * size_t(w) * 3 + size_t(i);
                src[at] = uint8_t((copy[at - size_t(w) * 3] + copy[at] + copy[at + size_t(w) * 3]) / 3);
            }
    }
    // Expansion: half the lines in half-line mode; every sample repeated, then interpolated between
    // block centres.
    int stepX = info->stepX, stepY = info->stepY;
    // Local steps are halved, not those in info. With 50 sample lines and a stepY of 16, half-line
    // mode gives 50 * 8 = 400 table lines.
    if (HalfLineMark() || side != 0) {
        if (stepY < 2) return false;
        stepY /= 2;
    }
    const int64_t outW = int64_t(w) * stepX, outL = int64_t(l) * stepY;
    if (outW * outL * 3 > int64_t(capacity)) return false;
    // Steps that are not a power of two fall back to plain repetition, as interpolate depends on
    // shifts.
    const bool lerpY = (flags & 4) && (flags & 1) && stepY > 1 && powerOfTwo(stepY);
    const bool lerpX = (flags & 4) && (flags & 2) && stepX > 1 && powerOfTwo(stepX);
    std::vector<int> column(static_cast<size_t>(l)), line(static_cast<size_t>(w));
    // Columns are expanded first into this intermediate image, which still has l lines; the second
    // pass then stretches each column down the page and writes to data.
    std::vector<uint8_t> wide(size_t(outW) * size_t(l) * 3);
    for (int y = 0; y < l; ++y)
        for (int c = 0; c < 3; ++c) {
            for (int x = 0; x < w; ++x)
                line[size_t(x)] = src[(size_t(y) * size_t(w) + size_t(x)) * 3 + size_t(c)];
            for (int64_t X = 0; X < outW; ++X) {
                const int v =
                    lerpX ? interpolate(int(X), stepX, int(outW), line.data(), w) : line[size_t(X / stepX)];
                wide[(size_t(y) * size_t(outW) + size_t(X)) * 3 + size_t(c)] = uint8_t(std::clamp(v, 0, 255));
            }
        }
    for (int64_t X = 0; X < outW; ++X)
        for (int c = 0; c < 3; ++c) {
            for (int y = 0; y < l; ++y)
                column[size_t(y)] = wide[(size_t(y) * size_t(outW) + size_t(X)) * 3 + size_t(c)];
            for (int64_t Y = 0; Y < outL; ++Y) {
                const int v = lerpY ? interpolate(int(Y), stepY, int(outL), column.data(), l)
                                    : column[size_t(Y / stepY)];
                data[(size_t(Y) * size_t(outW) + size_t(X)) * 3 + size_t(c)] = uint8_t(std::clamp(v, 0, 255));
            }
        }
    info->width = int32_t(outW);
    info->lines = int32_t(outL);
    return true;
}

// Needs the white samples at their final size, taking at most half the area, as each byte becomes
// two. With black, the index is the difference: white 200 and black 10 use the gain for 190, the
// same subtraction that GannetShading applies to a scanned sample. Both sets must then share one
// geometry, since one index serves both.
void GannetShadingSet::MakeGainTable(const CLBMAP_GannetSHD& white, bool withBlack) {
    uint16_t table[256];
    BuildShadingValueTable(white.level < 100 ? kShadingTarget246 : kShadingTarget210, table);
    const size_t n = sampleBytes(m_info[0]);
    uint8_t* area = m_buffer.get() + 72;
    // Widened from the end so that the 8-bit samples are not overwritten before they are read.
    for (size_t i = n; i-- > 0;) {
        int index = area[i];
        if (withBlack) index = m_black.get()[i] >= area[i] ? 0 : area[i] - m_black.get()[i];
        const uint16_t g = table[index];
        std::memcpy(area + i * 2, &g, 2);
    }
}

// Corrects a block in place; firstLine is its position on the page. Lines before or after the
// table, and columns beyond a narrower table, are left unchanged.
void GannetShadingSet::GannetShading(uint8_t* block, int width, int rows, int firstLine) const {
    if (!m_buffer || !m_black || !Usable() || !block || width <= 0) return;
    const int half = HalfLineMark() == 1 ? 1 : 0;
    const int tableW = m_info[0].width;
    const int tableRows = m_info[0].lines << half;
    // A table wider than the block is centred on it: 1000 columns over 800 skips 100 on the left.
    const int skip = tableW > width ? (tableW - width) / 2 : 0;
    const int count = std::min(width, tableW) * 3;
    // Black samples are addressed with the gain table's index, so they can be used per sample only
    // if the widths match. A non-zero black level means one constant taken from the first entry.
    const bool perSample = m_blackHeader.level == 0 && positive(m_info[2]) && m_info[2].width == tableW;
    const int blackConst = m_blackHeader.level != 0 ? m_black.get()[0] : 0;
    const uint8_t* gains = m_buffer.get() + 72;
    for (int r = 0; r < rows && firstLine + r < tableRows; ++r) {
        const int line = firstLine + r;
        if (line < 0) continue;
        const size_t tableRow = size_t(line >> half);
        if (int(tableRow) >= m_info[0].lines) break;
        const size_t base = tableRow * size_t(tableW) * 3 + size_t(skip) * 3;
        uint8_t* p = block + size_t(r) * size_t(width) * 3;
        for (int i = 0; i < count; ++i) {
            uint16_t g;
            std::memcpy(&g, gains + (base + size_t(i)) * 2, 2);
            const int black = perSample ? m_black.get()[base + size_t(i)] : blackConst;
            // Sample 100 with black 10 and gain 320 becomes 90 * 320 / 256 = 112. A sample below
            // black is held at 0.
            const int v = std::max(0, int(p[i]) - black) * int(g) / 256;
            p[i] = uint8_t(std::clamp(v, 0, 255));
        }
    }
}

// Looks for a stored set in the machine folder, then the user folder. The table areas serve as the
// read target, so their contents may have changed even when the result is false; the geometries in
// m_info are replaced on success alone.
bool GannetShadingSet::ReadFile(const uint8_t* id, CLBMAP_GannetSHD* white, CLBMAP_GannetSHD* second,
                                CLBMAP_GannetSHD* black) {
    std::string folders[2];
    GetSHDPath(&folders[0], &folders[1]);
    std::memcpy(m_buffer.get() + 64, id, 4);
    for (const std::string& folder : folders) {
        if (folder.empty()) continue;
        const std::string shd = FileName(folder, *white, *second, *black);
        const std::string bin = shd.substr(0, shd.size() - 4) + ".bin";
        const int fd = ::open(shd.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        uint8_t rec[4][16];
        CLBMAP_GannetSHDINFO info[3];
        // The layout is an initial record, then the geometry and data of white, second and black
        // in turn. Each geometry is checked against its area before its data is read, as the
        // position of the next record depends on it.
        bool ok = readAll(fd, rec[0], 16) && readAll(fd, rec[1], 16);
        info[0] = infoFromBytes(rec[1]);
        // A file that names more than the buffers hold is refused before anything is read into them.
        bool lying = !ok || !positive(info[0]) || sampleBytes(info[0]) * 2 > kShadingWhiteArea;
        const size_t whiteBytes = lying ? 0 : sampleBytes(info[0]) * 2;
        ok = ok && !lying && readAll(fd, m_buffer.get() + 72, whiteBytes) && readAll(fd, rec[2], 16);
        if (ok) {
            info[1] = infoFromBytes(rec[2]);
            const size_t secondBytes = sampleBytes(info[1]);
            if (secondBytes > kSecondAreaSize) lying = true;
            ok = !lying &&
                 (secondBytes == 0 || readAll(fd, m_buffer.get() + 72 + kSecondAreaOffset, secondBytes)) &&
                 readAll(fd, rec[3], 16);
            if (ok) {
                info[2] = infoFromBytes(rec[3]);
                if (sampleBytes(info[2]) > kBlackTableSize) lying = true;
                ok = !lying && readAll(fd, m_black.get(), sampleBytes(info[2]));
            }
        }
        uint32_t sum = 0;
        if (ok) {
            sum = recordSum(rec[0]) + recordSum(rec[1]) + recordSum(rec[2]) + recordSum(rec[3]) +
                  GannetCalcCheckSumValue(m_buffer.get() + 72, whiteBytes) +
                  GannetCalcCheckSumValue(m_buffer.get() + 72 + kSecondAreaOffset, sampleBytes(info[1])) +
                  GannetCalcCheckSumValue(m_black.get(), sampleBytes(info[2]));
        }
        ::close(fd);
        // Impossible sizes delete both files and end the search, so that the set is fetched from
        // the device again.
        if (lying) {
            ::unlink(shd.c_str());
            ::unlink(bin.c_str());
            return false;
        }
        if (!ok) continue; // a short file: try the other folder
        char text[32] = {0};
        const int bfd = ::open(bin.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        bool sumOk = false;
        if (bfd >= 0) {
            const ssize_t n = ::read(bfd, text, sizeof text - 1);
            ::close(bfd);
            char* end = nullptr;
            const long long v = n > 0 ? std::strtoll(text, &end, 10) : -1;
            // The whole text has to be a decimal number; even a trailing newline makes the
            // comparison fail.
            sumOk = n > 0 && end && *end == 0 && uint32_t(v) == sum;
        }
        // A wrong sum is treated like impossible sizes: both files go and the other folder is not
        // tried.
        if (!sumOk) {
            ::unlink(shd.c_str());
            ::unlink(bin.c_str());
            return false;
        }
        // A black header with year 0 means that the device has no black reference. The stored set
        // must then contain a black table starting with 0, as the build below writes it.
        const bool noBlack = black->year == 0;
        const bool accepted =
            sameSteps(info[0], white->info) && sameSteps(info[1], second->info) &&
            sameSteps(info[2], black->info) &&
            ceilDiv(kShdPageWidth, info[0].stepX) == ceilDiv(info[0].width, info[0].stepX) &&
            ceilDiv(info[0].lines * (1 + HalfLineMark()), info[0].stepY) >=
                ceilDiv(kShdPageLines, info[0].stepY) &&
            (!noBlack || (sampleBytes(info[2]) > 0 && m_black.get()[0] == 0));
        // The file is intact but does not suit this device or page, so it stays on disk and the
        // search goes on.
        if (!accepted) continue;
        white->info = info[0];
        second->info = info[1];
        black->info = info[2];
        if (noBlack) black->level = 1;
        for (int i = 0; i < 3; ++i)
            m_info[i] = info[i];
        return true;
    }
    return false;
}

// Stores the current set in the first folder that accepts it. Existing files whose names start
// with this unit's id are removed first in each folder tried, so an outdated calibration does not
// linger beside the new one.
bool GannetShadingSet::CreateFile(const uint8_t* id, const CLBMAP_GannetSHD& white,
                                  const CLBMAP_GannetSHD& second, const CLBMAP_GannetSHD& black) {
    std::string folders[2];
    GetSHDPath(&folders[0], &folders[1]);
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "Osprey-%02x%02x%02x%02x-", id[0], id[1], id[2], id[3]);
    uint8_t rec[4][16] = {};
    infoToBytes(m_info[0], rec[1]);
    infoToBytes(m_info[1], rec[2]);
    infoToBytes(m_info[2], rec[3]);
    const size_t whiteBytes = sampleBytes(m_info[0]) * 2, secondBytes = sampleBytes(m_info[1]),
                 blackBytes = sampleBytes(m_info[2]);
    // The initial record is left out because it is all zeros and adds nothing; ReadFile does
    // include it and arrives at the same sum.
    const uint32_t sum = recordSum(rec[1]) + recordSum(rec[2]) + recordSum(rec[3]) +
                         GannetCalcCheckSumValue(m_buffer.get() + 72, whiteBytes) +
                         GannetCalcCheckSumValue(m_buffer.get() + 72 + kSecondAreaOffset, secondBytes) +
                         GannetCalcCheckSumValue(m_black.get(), blackBytes);
    for (const std::string& folder : folders) {
        if (folder.empty()) continue;
        if (DIR* d = ::opendir(folder.c_str())) {
            while (dirent* e = ::readdir(d))
                if (std::strncmp(e->d_name, prefix, std::strlen(prefix)) == 0)
                    ::unlink(qv::paths::joinPath(folder, e->d_name).c_str());
            ::closedir(d);
        }
        const std::string shd = FileName(folder, white, second, black);
        const std::string bin = shd.substr(0, shd.size() - 4) + ".bin";
        // Calibration data is the user's own: readable and writable by the user only.
        const int bfd = ::open(bin.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (bfd < 0) continue;
        const std::string text = std::to_string(sum);
        const bool binOk = writeAll(bfd, reinterpret_cast<const uint8_t*>(text.data()), text.size());
        ::fchmod(bfd, 0600);
        ::close(bfd);
        const int fd = ::open(shd.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) continue;
        ::fchmod(fd, 0600);
        const bool ok = binOk && writeAll(fd, rec[0], 16) && writeAll(fd, rec[1], 16) &&
                        writeAll(fd, m_buffer.get() + 72, whiteBytes) && writeAll(fd, rec[2], 16) &&
                        writeAll(fd, m_buffer.get() + 72 + kSecondAreaOffset, secondBytes) &&
                        writeAll(fd, rec[3], 16) && writeAll(fd, m_black.get(), blackBytes);
        // Some file systems report a write error only at close, so its result counts as part of
        // the write.
        const bool closed = ::close(fd) == 0;
        if (!ok || !closed) {
            ::unlink(shd.c_str());
            ::unlink(bin.c_str());
            continue;
        }
        return true;
    }
    return false;
}

// Returns true with a usable set in memory; m_lastSource then tells where it came from: 1 memory,
// 2 file, 3 device. It is 0 after a failure.
bool GannetShadingSet::LoadGannetShading(GannetShadingSource& source, const uint8_t* id) {
    m_lastSource = 0;
    if (!id || !m_buffer || !m_black) {
        for (auto& i : m_info)
            i = {};
        return false;
    }
    CLBMAP_GannetSHD white, second, black;
    if (source.GetShadingDataGannet(0, &white, &second, &black, nullptr) != 0) return false;
    const CLBMAP_GannetSHDINFO& wi = white.info;
    if (white.year < 1901 || white.year > 9999 || (white.month == 0xFF && white.day == 0xFF) ||
        white.valid != 0)
        return false;
    // Sample count times step gives the covered size in scan units, which must lie in 11..9999
    // both ways. The 64-bit products cannot overflow.
    const int64_t fullW = int64_t(wi.width) * wi.stepX, fullL = int64_t(wi.lines) * wi.stepY;
    if (fullW < 11 || fullW > 9999 || fullL < 11 || fullL > 9999) return false;
    // Geometry the buffers cannot hold (raw, padded or expanded) is refused rather than overrun.
    if (!ShadingGeometryFits(wi, kShadingWhiteArea, 2) || !ShadingGeometryFits(wi, kBlackTableSize, 1))
        return false;
    uint32_t length = 0;
    if (source.GetShadingLenGannet(&length) != 0 || int64_t(length) < int64_t(wi.width) * wi.lines * 3)
        return false;
    uint8_t agc[80];
    // This block is optional: a failed request or values out of range merely skip the hand-over,
    // and loading goes on.
    if (source.GetShadingDataGannet(23, &white, &second, &black, agc) == 0) {
        auto v16 = [&](int i) { return uint16_t(agc[2 * i] | agc[2 * i + 1] << 8); };
        if (v16(0) <= 639 && v16(2) <= 639 && v16(1) <= 479 && v16(3) <= 479)
            source.SetClbAndOnCameraAGCInfo(agc);
    }

    // The stored headers are read before anything overwrites them. A match needs the unit, all
    // three dates and the steps to agree; widths are not compared, since the set in memory is
    // already expanded.
    const CLBMAP_GannetSHD storedWhite = StoredHeader(0), storedSecond = StoredHeader(1);
    const bool same = std::memcmp(m_buffer.get() + 64, id, 4) == 0 && m_buffer.get()[68] == 0 &&
                      positive(m_info[0]) && positive(m_info[2]) && sameSteps(m_info[0], white.info) &&
                      sameSteps(m_info[1], second.info) && sameSteps(m_info[2], black.info) &&
                      storedWhite.SameDate(white) && storedSecond.SameDate(second) &&
                      m_blackHeader.SameDate(black);
    if (same) {
        m_lastSource = 1;
        return true;
    }

    // The old black geometry and header are saved because the reset below would lose them, and
    // they decide whether the black table can be reused.
    const CLBMAP_GannetSHDINFO previousBlack = m_info[2];
    const bool wasDirty = Dirty();
    const CLBMAP_GannetSHD previousBlackHeader = m_blackHeader;
    for (auto& i : m_info)
        i = {0, 0, 1, 2};
    bool fromFile = ReadFile(id, &white, &second, &black);
    if (!fromFile) {
        if (!(white.month == 0xFF && white.day == 0xFF) && !(black.month == 0xFF && black.day == 0xFF) &&
            second.month != 0xFF) {
            m_info[0] = white.info;
            m_info[1] = second.info;
            m_info[2] = black.info;
        }
        if (m_info[0].width > 0 && m_info[0].lines > 0 && m_info[0].stepX > 0 && m_info[0].stepY > 0) {
            // The raw 8-bit samples land where the gain table will be; conversion and widening
            // then happen in the same place.
            if (source.GetShadingDataGannet(10, &white, &second, &black, m_buffer.get() + 72) != 0)
                return false;
        }
        bool reuseBlack = false;
        const bool blackComplete = positive(black.info) && black.info.stepX > 0 && black.info.stepY > 0;
        if (blackComplete && ShadingGeometryFits(black.info, kBlackTableSize, 1)) {
            if (wasDirty || !positive(previousBlack) || !previousBlackHeader.SameDate(black)) {
                if (source.GetShadingDataGannet(12, &white, &second, &black, m_black.get()) != 0)
                    return false;
            } else {
                // The saved geometry is that of the expanded table, so it replaces the raw one the
                // device reported.
                m_info[2] = previousBlack;
                reuseBlack = true;
            }
        }
        bool noBlack = false;
        if (!(m_info[2].width > 0) && m_info[2].lines < 1) noBlack = true;
        std::memcpy(m_buffer.get() + 64, id, 4);
        m_buffer.get()[68] = 0;
        if (!(m_info[0].width > 0) || !(m_info[0].lines > 0)) {
            // Empty geometries keep a half-built set from being taken for a match on the next
            // call.
            for (auto& i : m_info)
                i = {};
            return false;
        }
        // A reused black table has been converted before; a second pass would expand it again. If
        // the conversion fails, loading continues without a black reference, whereas a failure for
        // white ends it.
        if (!noBlack && !reuseBlack &&
            !GannetLoadShadingConvertImg(0, kShdPageWidth, kShdPageLines, 7, &m_info[2], m_black.get(),
                                         kBlackTableSize))
            noBlack = true;
        // Half the area is the limit here because MakeGainTable doubles the size of each sample
        // afterwards.
        if (!GannetLoadShadingConvertImg(0, kShdPageWidth, kShdPageLines, 7, &m_info[0], m_buffer.get() + 72,
                                         kShadingWhiteArea / 2)) {
            for (auto& i : m_info)
                i = {};
            return false;
        }
        if (noBlack) {
            // No black reference: the table is cleared over the page and the set says so.
            m_info[2].width = m_info[0].width;
            // The device's steps are kept so that the stored file passes the step comparison when
            // it is read back.
            m_info[2].lines = m_info[0].lines;
            m_info[2].stepX = black.info.stepX;
            m_info[2].stepY = black.info.stepY;
            std::memset(m_black.get(), 0, sampleBytes(m_info[2]));
        }
        black.level = noBlack ? 1 : 0;
        // This must follow both conversions: the gains are computed sample by sample from the
        // expanded white and black sets.
        MakeGainTable(white,
                      !noBlack && m_info[2].width == m_info[0].width && m_info[2].lines == m_info[0].lines);
        white.info = m_info[0];
        second.info = m_info[1];
        black.info = m_info[2];
        m_blackHeader = black;
        // The result is ignored on purpose of the flow here: the set in memory is complete, and
        // without a file the next start simply asks the device again.
        CreateFile(id, white, second, black);
        m_lastSource = 3;
    } else {
        // A set from a file holds finished gains, so neither conversion nor MakeGainTable runs on
        // this path.
        std::memcpy(m_buffer.get() + 64, id, 4);
        m_buffer.get()[68] = 0;
        m_lastSource = 2;
    }
    // Both paths end here. The headers carry the dates that the next call compares, so they are
    // written once the tables they describe are complete.
    white.ToBytes(m_buffer.get());
    second.ToBytes(m_buffer.get() + 32);
    m_blackHeader = black;
    return true;
}

} // namespace qv::device
