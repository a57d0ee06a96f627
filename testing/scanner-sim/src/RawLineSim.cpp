/*
 * Simulates a scanner driven by two-byte escape frames. write() takes a frame, or the data an
 * earlier frame announced; answers queue in m_replies and read() hands them out one a call.
 * frame() answers at once or sets m_dataLeft, and dataDone() applies the collected data. To scan,
 * the host sends a window (0xD1), starts the stream (0xD6) and asks for each chunk (0xD3). The
 * setters, getters, write() and read() lock m_mutex; the helpers they call must not, since the
 * mutex isn't recursive.
 */
#include "qv/scannersim/RawLineSim.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qv::scannersim {

namespace {

constexpr uint8_t ESC = 0x1B;
constexpr uint8_t ACK = 0x06;
constexpr uint8_t NAK = 0x15;

// The order of an exchange. Query answers with data and no acknowledgement; Control is
// acknowledged and may have data after that; ControlWithData is acknowledged, takes its transfers
// and is answered again; QueryAfterAck sends an acknowledgement, then the data. Unknown is
// refused.
enum class Shape { Query, Control, ControlWithData, QueryAfterAck, Unknown };

struct Command {
    Shape shape;
    int dataTransfers; // data-out transfers after the first acknowledgement
};

Command commandOf(uint8_t code) {
    switch (code) {
    case 0x03: // hardware status
    case 0x13: // hardware information
    case 0x33: // feeder information
    case 0x43: // image length information
    case 0x24: // main EEPROM read
    case 0x64: // second EEPROM read
        return {Shape::Query, 0};
    case 0x17: // back to the boot ROM
    case 0x34: // commit the main EEPROM
    case 0x44: // erase the second EEPROM
    case 0x55: // cancel
    case 0xB7: // the power-off timer (Heroni)
    case 0x65: // end of job (Finch)
    case 0xD2:
    case 0xD3:
    case 0xD6:
        return {Shape::Control, 0};
    case 0x06: // firmware download: length, then image
    case 0xC3: // black shading: header, then table
    case 0xC4: // white shading
        // Nothing is answered between the two transfers; the second acknowledgement comes after
        // the last one.
        return {Shape::ControlWithData, 2};
    case 0x14:
    case 0x16:
    case 0xB1: // power-off time (Heroni)
    case 0xD8: // batch start and end (Heroni)
    case 0x54:
    case 0xB0:
    case 0xB2:
    case 0xB3:
    case 0xB4:
    case 0xC5:
    case 0xC6:
    case 0xD0:
    case 0xD1:
    case 0xD4:
    case 0xE1:
    case 0xE4:
    case 0xC2: // calibration exchange start and end (Finch)
    case 0x56: // factory data write (Finch)
    case 0x66: // factory data read (Finch): the kind, then the data and an acknowledgement
        return {Shape::ControlWithData, 1};
    case 0xB5: // thermistor
    case 0xB6: // power-off time (Heroni)
    case 0xC7: // AGC parameter
        return {Shape::QueryAfterAck, 0};
    default:
        return {Shape::Unknown, 0};
    }
}

// Applies an EEPROM write phase (address, length, data) to an image.
void applyWrite(std::array<uint8_t, 256>& image, const std::vector<uint8_t>& phase) {
    if (phase.size() < 2) return; // an empty transfer writes nothing
    const size_t address = phase[0];
    // The length byte is trusted no further than the bytes that came, and the loop also stops at
    // the end of the image: ten bytes for address 250 write six.
    const size_t n = std::min<size_t>(phase[1], phase.size() - 2);
    for (size_t i = 0; i < n && address + i < image.size(); ++i)
        image[address + i] = phase[2 + i];
}

} // namespace

// A null clock selects the system clock. The second EEPROM starts as 0xFF throughout, the same
// state the erase command (0x44) leaves.
RawLineSim::RawLineSim(qv::Clock* clock) : m_clock(clock ? clock : &qv::SystemClock::instance()) {
    m_second.fill(0xFF);
}

void RawLineSim::setSheets(int sheets) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sheets = sheets;
}

int RawLineSim::sheets() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sheets;
}

void RawLineSim::setRefusalCost(uint64_t micros) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_refusalCost = micros;
}

void RawLineSim::setProduct(const std::string& name16, const std::string& revision4) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_name = name16;
    // Name and revision are padded or cut to exactly 16 and 4 characters, because the information
    // reply copies them whole into fixed fields at bytes 8 and 24.
    m_name.resize(16, ' ');
    m_revision = revision4;
    m_revision.resize(4, '0');
}

// A standing error: until it is set back to zero, frame() refuses whatever is neither a query nor
// the cancel. The no-paper error in dataDone() differs, as it is reported once and blocks nothing.
void RawLineSim::setErrorCode(uint8_t code) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_errorCode = code;
}

void RawLineSim::setIdleSecondByte(uint8_t value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_idleSecond = value;
}

void RawLineSim::setWideLines(bool wide) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_wide = wide;
}

// `present` decides whether a 0x16 command can start the main firmware; `running` is the state the
// status and information replies show.
void RawLineSim::setMainFirmware(bool running, bool present) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_main = running;
    m_mainPresent = present;
}

int RawLineSim::downloads() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_downloads;
}

bool RawLineSim::mainFirmware() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_main;
}

void RawLineSim::setFeederReply(std::array<uint8_t, 4> reply) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_feeder = reply;
}

void RawLineSim::setImageLengthReply(std::array<uint8_t, 10> reply) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_imageLength = reply;
}

void RawLineSim::setThermistor(uint8_t first, uint8_t second) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_thermistor[0] = first;
    m_thermistor[1] = second;
}

// Served once, ahead of generated data, by the next 0xD2 or 0xD3. Another accepted Control frame
// in between discards it.
void RawLineSim::setImageBlock(std::vector<uint8_t> block) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_imageBlock = std::move(block);
}

// Both sides are RGB, three bytes a pixel, `width` pixels a line. Outside Finch mode the back
// needs as many lines as the front, since nextChunk() counts lines on the front alone. A loaded
// picture sheet replaces this page when the stream starts.
void RawLineSim::setRawPage(std::vector<uint8_t> front, std::vector<uint8_t> back, uint32_t width,
                            uint32_t startLine) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pageFront = std::move(front);
    m_pageBack = std::move(back);
    m_pageWidth = width;
    m_pageStart = startLine;
}

void RawLineSim::addPictureSheet(PictureSheet sheet) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_feed.push_back(std::move(sheet));
    // The count and the queue are separate: setSheets() adds sheets without pictures, and
    // dataDone() takes one from the count and a picture only if one is queued.
    ++m_sheets;
}

void RawLineSim::pressScanButton() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_buttonPressed = true;
}

namespace {

// The colour around a picture: the mean of its first line, the backing it was taken on.
std::array<uint8_t, 3> surroundOf(const std::vector<uint8_t>& rgb, uint32_t width) {
    std::array<uint8_t, 3> c{};
    // No complete first line means black.
    if (width == 0 || rgb.size() < size_t(width) * 3) return c;
    for (int k = 0; k < 3; ++k) {
        uint64_t sum = 0;
        for (uint32_t x = 0; x < width; ++x)
            sum += rgb[size_t(x) * 3 + size_t(k)];
        c[size_t(k)] = uint8_t(sum / width);
    }
    return c;
}

// `rgb` (`width` by `lines`) resampled bilinearly by `sx` across and `sy` along, laid centred on
// lines of `outWidth` pixels (cut where it is wider, `surround` where it is narrower).
std::vector<uint8_t> laidOn(const std::vector<uint8_t>& rgb, uint32_t width, uint32_t lines, double sx,
                            double sy, uint32_t outWidth, const std::array<uint8_t, 3>& surround,
                            uint32_t* outLines) {
    const uint32_t cols = uint32_t(std::lround(width * sx)), rows = uint32_t(std::lround(lines * sy));
    *outLines = rows;
    std::vector<uint8_t> out(size_t(outWidth) * rows * 3, 0);
    // Filling everything first lets the loops below skip the columns outside the picture.
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = surround[i % 3];
    if (width == 0 || lines == 0 || rgb.size() < size_t(width) * lines * 3) return out;
    // Negative when the picture is wider than the line, which cuts it equally on both sides.
    const int64_t left = (int64_t(outWidth) - int64_t(cols)) / 2;
    for (uint32_t y = 0; y < rows; ++y) {
        // Maps pixel middles to pixel middles. Enlarged twice, output row 0 falls at -0.25 and is
        // clamped to 0, while row 1 falls at 0.25 and takes three quarters of source row 0 and one
        // quarter of row 1.
        const double fy = std::clamp((y + 0.5) / sy - 0.5, 0.0, double(lines - 1));
        const uint32_t y0 = uint32_t(fy), y1 = std::min(y0 + 1, lines - 1);
        const double wy = fy - y0;
        for (uint32_t x = 0; x < outWidth; ++x) {
            const int64_t c = int64_t(x) - left;
            if (c < 0 || c >= int64_t(cols)) continue;
            const double fx = std::clamp((double(c) + 0.5) / sx - 0.5, 0.0, double(width - 1));
            const uint32_t x0 = uint32_t(fx), x1 = std::min(x0 + 1, width - 1);
            const double wx = fx - x0;
            for (int k = 0; k < 3; ++k) {
                auto at = [&](uint32_t xx, uint32_t yy) {
                    return double(rgb[(size_t(yy) * width + xx) * 3 + k]);
                };
                const double v = (at(x0, y0) * (1 - wx) + at(x1, y0) * wx) * (1 - wy) +
                                 (at(x0, y1) * (1 - wx) + at(x1, y1) * wx) * wy;
                out[(size_t(y) * outWidth + x) * 3 + k] = uint8_t(std::lround(v));
            }
        }
    }
    return out;
}

} // namespace

// Turns the loaded sheet into the page the stream is cut from. It runs at 0xD6 and not when the
// sheet is fed, because the size depends on the resolution of the window.
void RawLineSim::layPicture() {
    const PictureSheet& p = *m_picture;
    // At least 1, so that the scales are not zero and laidOn() can divide by them.
    const uint32_t xdpi = std::max(m_windowX, 1u), ydpi = std::max(m_windowY, 1u);
    // The host's output width of the window: the full 8.64 in of the scan path.
    const uint32_t width = 10368 * xdpi / 1200;
    // At 300 dpi the width is 2592 pixels, and a picture taken at 200 dpi is enlarged 1.5 times.
    const double sx = double(xdpi) / p.dpi, sy = double(ydpi) / p.dpi;
    uint32_t rows = 0;
    // The Finch's sheet runs on its paper path; the others' pictures lie on the backing they were
    // taken on.
    m_surround[0] = m_finch ? std::array<uint8_t, 3>{m_pathLevel, m_pathLevel, m_pathLevel}
                            : surroundOf(p.front, p.width);
    m_surround[1] = m_finch || p.back.empty() ? std::array<uint8_t, 3>{} : surroundOf(p.back, p.width);
    // The columns the picture covers, clamped to the line; finchChunk() draws the leading edge's
    // shadow between them.
    const int64_t cols = std::lround(p.width * sx), left = (int64_t(width) - cols) / 2;
    m_pictureColumns[0] = uint32_t(std::max<int64_t>(left, 0));
    m_pictureColumns[1] = uint32_t(std::clamp<int64_t>(left + cols, 0, width));
    m_pageFront = laidOn(p.front, p.width, p.lines, sx, sy, width, m_surround[0], &rows);
    // A missing back becomes zeros of the front's size, so nextChunk() can index both sides with
    // the same line count.
    m_pageBack = m_finch || p.back.empty()
                     ? std::vector<uint8_t>(m_pageFront.size(), 0)
                     : laidOn(p.back, p.width, p.lines, sx, sy, width, m_surround[1], &rows);
    m_pageWidth = width;
    m_pageStart = kPictureStartLine;
    if (m_finch) return; // the Finch's length reply follows the stream
    // The front shows the sheet half an inch after the back does: 150 lines at 300 dpi.
    // nextChunk() adds the same lead.
    m_frontLead = (ydpi + 1) / 2;
    // Where each side of the sheet ends in the stream (the window's end when it runs past it), and
    // the sheet's length.
    auto put = [&](size_t at, uint32_t v) {
        m_imageLength[at] = uint8_t(v >> 8);
        m_imageLength[at + 1] = uint8_t(v);
    };
    // Big-endian pairs: the front's end at bytes 2 and 3, the back's at 4 and 5, the sheet's own
    // length, not cut to the window, at 8 and 9.
    put(2, std::min(m_pageStart + m_frontLead + rows, m_windowLines));
    put(4, std::min(m_pageStart + rows, m_windowLines));
    put(8, rows);
}

// Chunks are counted from the start of the stream. Chunk number `chunks` is still delivered, then
// the error stands and further requests are refused; zero never matches, as counting begins at 1.
void RawLineSim::failStreamAfter(int chunks, uint8_t code) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failAfterChunks = chunks;
    m_streamFailure = code;
}

// `offset` is the setting at which the dark level is 4100, and `whitePerGain` is what a step of
// gain adds with the lamp on. The mask keeps the side index at 0 or 1.
void RawLineSim::setSensor(int side, int offset, int whitePerGain) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sensorOffset[side & 1] = offset;
    m_whitePerGain[side & 1] = whitePerGain;
}

int RawLineSim::offset(int side) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_offset[side & 1];
}

int RawLineSim::gain(int side) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_gain[side & 1];
}

bool RawLineSim::lampOn() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lamp;
}

void RawLineSim::setBusy(bool busy) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_busy = busy;
}

// Switches the layout of the stream and calibration data, the surround of pictures, and the feeder
// and length replies.
void RawLineSim::setFinchMode(bool on) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_finch = on;
}

// Overrides finchFactoryDefault() for this resolution and kind. The 0x66 command looks it up with
// the resolution of the last calibration window.
void RawLineSim::setFactoryData(uint32_t dpi, uint8_t kind, std::vector<uint8_t> bytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_factory[{dpi, kind}] = std::move(bytes);
}

std::vector<std::pair<int, int>> RawLineSim::agcHistory() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_agcHistory;
}

int RawLineSim::calibrationExchanges() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_exchanges;
}

std::vector<uint8_t> RawLineSim::finchFactoryDefault(uint32_t dpi, uint8_t kind) const {
    if (kind == 1) {
        // The parameter the sensor model calls right: its offset and a gain a little below the top.
        std::vector<uint8_t> a(28, 0);
        const int offset = m_sensorOffset[0], gain = 34;
        // Same layout as the 0xC6 data dataDone() reads: offsets at bytes 4 to 7 and gains at 10
        // to 13, high byte first, with both sides given the same value. The sample lines below are
        // low byte first.
        a[4] = a[6] = uint8_t(offset >> 8);
        a[5] = a[7] = uint8_t(offset);
        a[10] = a[12] = uint8_t(gain >> 8);
        a[11] = a[13] = uint8_t(gain);
        return a;
    }
    // The samples in a Finch line, also used by calibrationData(); the two numbers must stay the
    // same there.
    const uint32_t samples = dpi <= 300 ? 8912 : 15904;
    std::vector<uint8_t> line(size_t(samples) * 2);
    for (uint32_t i = 0; i < samples; ++i) {
        // The factory's black, its reference white and the white it measured then.
        const uint16_t v = kind == 2 ? 4100 : kind == 3 ? 40000 : 36000;
        line[2 * i] = uint8_t(v);
        line[2 * i + 1] = uint8_t(v >> 8);
    }
    return line;
}

// Computes the samples from the current lamp, offset and gain, so a host that adjusts them sees
// the effect in its next read. The size is what read() was asked for.
std::vector<uint8_t> RawLineSim::calibrationData(uint32_t bytes) const {
    if (m_finch) {
        // One sample a pixel: rows of the window's width, the third row what remains of the line.
        std::vector<uint8_t> out(bytes, 0);
        const uint32_t lineSamples = m_calibrationRes <= 300 ? 8912 : 15904;
        const uint32_t w = std::max(m_calibrationWidth, 1u);
        for (uint32_t i = 0; i < bytes / 2; ++i) {
            const uint32_t j = i % lineSamples;
            // With a width of 2592 and 8912 samples, samples 0 to 5183 are two full rows and the
            // remaining 3728 count on from pixel 0 as the third.
            const uint32_t pixel = j < 2 * w ? j % w : j - 2 * w;
            int v = 4100 + (m_offset[0] - m_sensorOffset[0]) * 64;
            // The last factor runs from 0.997 to 1.003 over seven pixels. With 1000 per gain step
            // and a gain of 34, the lamp adds 33898 to 34102.
            if (m_lamp) v += m_whitePerGain[0] * m_gain[0] * (1000 + int(pixel % 7) - 3) / 1000;
            v = std::clamp(v, 0, 65535);
            out[2 * i] = uint8_t(v);
            out[2 * i + 1] = uint8_t(v >> 8);
        }
        return out;
    }
    // Samples of three per pixel (front, back, a third one), little-endian; the lit level varies a
    // little from pixel to pixel as a real sensor's does.
    std::vector<uint8_t> out(bytes, 0);
    const uint32_t samples = bytes / 2;
    // The third sample of a pixel and an incomplete pixel at the end stay zero.
    for (uint32_t i = 0; i + 2 < samples; i += 3) {
        const uint32_t pixel = (i / 3) % std::max(m_calibrationWidth, 1u);
        for (int side = 0; side < 2; ++side) {
            // An offset two steps above the sensor's own raises the dark level by 128, to 4228.
            int v = 4100 + (m_offset[side] - m_sensorOffset[side]) * 64;
            if (m_lamp) v += m_whitePerGain[side] * m_gain[side] * (1000 + int(pixel % 7) - 3) / 1000;
            v = std::clamp(v, 0, 65535);
            out[2 * (i + side)] = uint8_t(v);
            out[2 * (i + side) + 1] = uint8_t(v >> 8);
        }
    }
    return out;
}

// Writes the same bytes as layPicture(), so outside Finch mode a picture laid at the start of the
// stream overwrites them.
void RawLineSim::setReportedLengths(uint16_t front, uint16_t back) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_imageLength[2] = uint8_t(front >> 8);
    m_imageLength[3] = uint8_t(front);
    m_imageLength[4] = uint8_t(back >> 8);
    m_imageLength[5] = uint8_t(back);
}

void RawLineSim::setPaperPathLevel(uint8_t level) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pathLevel = level;
}

namespace {
uint32_t linesIn(double mm, uint32_t resolution) {
    // Rounds up to whole lines: 6.5 mm at 300 dpi is 76.8, hence 77. The tiny subtraction keeps a
    // rounding error from turning an exact count into one line more.
    return uint32_t(std::ceil(resolution * mm / 25.4 - 1e-9));
}
} // namespace

std::vector<uint8_t> RawLineSim::finchImageLength() const {
    std::vector<uint8_t> r(m_imageLength.begin(), m_imageLength.end());
    const uint32_t w = m_pageWidth;
    const uint32_t pageLines = w ? uint32_t(m_pageFront.size() / (size_t(w) * 3)) : 0;
    const uint32_t paperEnd = m_pageStart + pageLines;
    // The image runs 6.5 mm past the paper's end unless the window ends first.
    const uint32_t imageEnd = std::min(paperEnd + linesIn(6.5, m_windowY), m_windowLines);
    // The lengths are filled in from the start, but the flag appears only once the stream has
    // reached the image's end. Without a page the image is the whole window and the paper length
    // is zero.
    if (pageLines && m_streamLine >= imageEnd) r[0] |= 0x02;
    const uint16_t image = uint16_t(pageLines ? imageEnd : m_windowLines),
                   paper = uint16_t(pageLines ? paperEnd : 0);
    r[2] = uint8_t(image >> 8), r[3] = uint8_t(image);
    r[6] = uint8_t(paper >> 8), r[7] = uint8_t(paper);
    return r;
}

std::vector<uint8_t> RawLineSim::finchChunk() {
    const bool low = m_windowX <= 300;
    const uint32_t stride = low ? 8912 : 15904, plane = m_windowE, w = m_pageWidth;
    // At least one line, and no more than the window has left. frame() asks for a chunk only while
    // lines remain, so the subtraction can't wrap.
    const uint32_t n = std::min(m_windowPerTransfer ? m_windowPerTransfer : 1, m_windowLines - m_streamLine);
    // Eight zero bytes follow the lines.
    std::vector<uint8_t> chunk(size_t(n) * stride + 8, 0);
    const uint32_t pageLines = w ? uint32_t(m_pageFront.size() / (size_t(w) * 3)) : 0;
    const uint32_t shadow = linesIn(0.7, m_windowY);
    const uint8_t shadowLevel = uint8_t(std::max(int(m_pathLevel) - 60, 0));
    const uint32_t pixels = low ? 2592 : 5184;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t y = m_streamLine + i;
        uint8_t* line = chunk.data() + size_t(i) * stride;
        const bool onPage = pageLines && y >= m_pageStart && y < m_pageStart + pageLines;
        // The shadow is added to `y` rather than subtracted from the start, which would wrap when
        // the page starts closer to the top than the shadow is high.
        const bool inShadow = pageLines && y + shadow >= m_pageStart && y < m_pageStart;
        for (uint32_t x = 0; x < pixels; ++x) {
            uint8_t rgb[3] = {m_pathLevel, m_pathLevel, m_pathLevel};
            // A picture's leading edge casts its shadow across the picture only: a grey band, darker
            // than the light paper path but no ink (a black band would read as a printed line).
            if (inShadow && (!m_picture || (x >= m_pictureColumns[0] && x < m_pictureColumns[1])))
                rgb[0] = rgb[1] = rgb[2] = shadowLevel;
            if (onPage && x < w)
                std::memcpy(rgb, &m_pageFront[size_t(y - m_pageStart) * w * 3 + size_t(x) * 3], 3);
            // One byte a pixel in three planes: blue first, red at `plane`, green at twice that.
            line[plane + x] = rgb[0], line[2 * plane + x] = rgb[1], line[x] = rgb[2];
        }
    }
    m_streamLine += n;
    // The count and the error are set after the chunk is built, so this chunk still goes out and
    // the next request meets the error.
    if (++m_chunks == m_failAfterChunks) {
        m_imageLength[0] |= 0x20;
        m_errorCode = m_streamFailure;
    }
    return chunk;
}

std::vector<uint8_t> RawLineSim::nextChunk() {
    if (m_finch) return finchChunk();
    // The raw line: three planes (blue, red, green) of e pixels of three bytes, the front sample
    // first and the back one second; the host's output width W follows the planes.
    const uint32_t e = m_windowE, w = m_pageWidth;
    // The last plane holds only `w` pixels, so the stride isn't 9 * e: with e = 3000 and w = 2592
    // it is 18000 + 7776 = 25776 bytes.
    const uint32_t stride = 6 * e + 3 * w;
    const uint32_t n = std::min(m_windowPerTransfer ? m_windowPerTransfer : 1, m_windowLines - m_streamLine);
    std::vector<uint8_t> chunk(size_t(n) * stride + 8, 0);
    const uint32_t pageLines = w ? uint32_t(m_pageFront.size() / (size_t(w) * 3)) : 0;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t y = m_streamLine + i;
        const uint32_t frontStart = m_pageStart + m_frontLead;
        const bool front = y >= frontStart && y < frontStart + pageLines;
        const bool back = y >= m_pageStart && y < m_pageStart + pageLines;
        uint8_t* line = chunk.data() + size_t(i) * stride;
        for (uint32_t x = 0; x < w && x < e; ++x) {
            // Beyond the sheet the sensors see what lies around it (dark unless a picture says).
            const uint8_t* f =
                front ? &m_pageFront[(size_t(y - frontStart) * w + x) * 3] : m_surround[0].data();
            // The back is seen from behind, so its columns run from right to left: x = 0 takes
            // column w - 1.
            const uint8_t* b =
                back ? &m_pageBack[(size_t(y - m_pageStart) * w + (w - 1 - x)) * 3] : m_surround[1].data();
            // Red goes to the middle plane, green to the last and blue to the first. The third
            // byte of each pixel stays zero.
            line[3 * e + 3 * x] = f[0], line[6 * e + 3 * x] = f[1], line[3 * x] = f[2];
            line[3 * e + 3 * x + 1] = b[0], line[6 * e + 3 * x + 1] = b[1], line[3 * x + 1] = b[2];
        }
    }
    m_streamLine += n;
    if (++m_chunks == m_failAfterChunks) {
        m_imageLength[0] |= 0x20;
        m_errorCode = m_streamFailure;
    }
    return chunk;
}

void RawLineSim::setMainEeprom(size_t address, const std::vector<uint8_t>& bytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Fills both copies, so the bytes count as already committed without raising the commit
    // counter.
    for (size_t i = 0; i < bytes.size() && address + i < 256; ++i)
        m_working[address + i] = m_committed[address + i] = bytes[i];
}

void RawLineSim::setSecondEeprom(const std::array<uint8_t, 256>& image) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_second = image;
}

// Changes only the byte sent for the next acknowledgement or refusal, once; what the command does
// stays the same.
void RawLineSim::replaceNextAck(uint8_t byte) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nextAck = byte;
}

std::array<uint8_t, 256> RawLineSim::workingEeprom() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_working;
}

std::array<uint8_t, 256> RawLineSim::committedEeprom() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_committed;
}

std::array<uint8_t, 256> RawLineSim::secondEeprom() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_second;
}

int RawLineSim::commits() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_commits;
}

std::vector<uint8_t> RawLineSim::frames() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames;
}

// The transfers of the last such command, not of all of them. A copy is returned, as a reference
// would outlive the lock.
std::vector<std::vector<uint8_t>> RawLineSim::dataOf(uint8_t code) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_dataOf.find(code);
    return it == m_dataOf.end() ? std::vector<std::vector<uint8_t>>() : it->second;
}

size_t RawLineSim::transfers() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_transfers;
}

// With this on, a successful 0x16 makes the status carry the error bit with code zero. Calling
// this method again removes the flag.
void RawLineSim::setErrorFlagAfterSwitch(bool on) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_flagAfterSwitch = on;
    m_flagOnly = false;
}

void RawLineSim::ack(bool good) {
    uint8_t byte = good ? ACK : NAK;
    // Sleeps with the mutex held, so calls from other threads wait as well.
    if (!good && m_refusalCost) m_clock->sleepMicros(m_refusalCost);
    if (m_nextAck) {
        byte = *m_nextAck;
        m_nextAck.reset();
    }
    m_replies.push_back({byte});
}

std::vector<uint8_t> RawLineSim::statusReply() {
    const uint8_t code = m_errorCode ? m_errorCode : m_latchedError;
    // Reported once: this clears it even when a standing error was reported in its place.
    m_latchedError = 0;
    const bool error = code != 0 || m_flagOnly;
    uint8_t first = 0;
    // Idle with the main firmware running gives 0x18; an error makes it 0x98 and puts the code in
    // the second byte in place of the idle value.
    if (error) first |= 0x80;
    if (m_main) first |= 0x10;
    first |= 0x08; // powered
    if (m_wide) first |= 0x01;
    if (m_busy) first |= 0x40;
    return {first, error ? code : m_idleSecond};
}

// Carries out a command, or refuses it with a NAK. For a command with data it only acknowledges
// and sets m_dataLeft; dataDone() does the rest.
void RawLineSim::frame(uint8_t code) {
    m_frames.push_back(code);
    m_code = code;
    m_data.clear();
    const Command c = commandOf(code);
    // While the scanner reports an error it refuses everything but the queries and the cancel.
    if (m_errorCode != 0 && c.shape != Shape::Query && code != 0x55) {
        ack(false);
        return;
    }
    switch (c.shape) {
    case Shape::Unknown:
        ack(false);
        return;
    case Shape::Control:
        if (code == 0x17) m_main = false;
        if (code == 0x34) {
            // 0x14 writes reach only the working copy; this makes them lasting.
            m_committed = m_working;
            ++m_commits;
        }
        if (code == 0x44) m_second.fill(0xFF);
        ack();
        if (code == 0xD6) {
            m_streaming = true;
            m_streamLine = 0;
            m_chunks = 0;
            // The picture stays loaded, so a second start without a new sheet lays it again, at
            // the window then in force.
            if (m_picture) layPicture();
        }
        // A preset block comes before generated data. Past the window's last line a 0xD3 gets its
        // acknowledgement and nothing more.
        if ((code == 0xD2 || code == 0xD3) && !m_imageBlock.empty())
            m_replies.push_back(std::move(m_imageBlock));
        else if (code == 0xD3 && m_streaming && m_streamLine < m_windowLines)
            m_replies.push_back(nextChunk());
        else if (code == 0xD2 && m_calibrationWindow)
            m_calibrationRead = true;
        m_imageBlock.clear();
        return;
    case Shape::ControlWithData:
        ack();
        // From here write() takes this many transfers as data, even one that looks like a frame.
        m_dataLeft = c.dataTransfers;
        return;
    case Shape::QueryAfterAck:
        ack();
        if (code == 0xB5)
            m_replies.push_back({m_thermistor[0], m_thermistor[1]});
        else if (code == 0xB6)
            m_replies.push_back({m_powerOff[0], m_powerOff[1]});
        else
            m_replies.push_back(std::vector<uint8_t>(28, 0));
        return;
    case Shape::Query:
        break;
    }
    switch (code) {
    case 0x03:
        m_replies.push_back(statusReply());
        break;
    case 0x13: {
        std::vector<uint8_t> info(96, 0);
        const std::string name = m_main ? m_name : std::string("SCANNER         ");
        std::copy(name.begin(), name.end(), info.begin() + 8);
        std::copy(m_revision.begin(), m_revision.end(), info.begin() + 24);
        m_replies.push_back(info);
        break;
    }
    case 0x33: {
        std::vector<uint8_t> feeder(m_feeder.begin(), m_feeder.end());
        // The Finch's feeder reports the sheets it holds.
        if (m_finch && m_sheets > 0) feeder[0] &= uint8_t(~0x40);
        if (m_buttonPressed) feeder[1] |= 0x01;
        // A press is reported in one feeder reply only.
        m_buttonPressed = false;
        m_replies.push_back(std::move(feeder));
        break;
    }
    case 0x43:
        if (m_finch && m_streaming)
            m_replies.push_back(finchImageLength());
        else
            m_replies.push_back(std::vector<uint8_t>(m_imageLength.begin(), m_imageLength.end()));
        break;
    case 0x24:
        m_replies.push_back(std::vector<uint8_t>(m_working.begin(), m_working.end()));
        break;
    case 0x64:
        m_replies.push_back(std::vector<uint8_t>(m_second.begin(), m_second.end()));
        break;
    }
}

// Runs when the last announced transfer is in: applies the data according to m_code, records it
// for dataOf() and sends the second acknowledgement.
void RawLineSim::dataDone() {
    if (m_code == 0xD4 && !m_data.empty() && m_data.front() == std::vector<uint8_t>{1}) {
        m_dataOf[m_code] = m_data;
        if (m_sheets > 0) {
            --m_sheets;
            // With no picture queued, the one from the sheet before stays loaded.
            if (!m_feed.empty()) {
                m_picture = std::move(m_feed.front());
                m_feed.pop_front();
            }
            ack();
        } else {
            m_latchedError = 0x42; // no paper
            ack(false);
        }
        return;
    }
    if (m_code == 0xD1 && !m_data.empty() && m_data.front().size() == 72) {
        const std::vector<uint8_t>& w = m_data.front();
        // Byte 34 tells the kinds of window apart: 16 is calibration, 8 a scan, which the block
        // further down reads. A scan window therefore also ends calibration mode.
        m_calibrationWindow = w[34] == 16;
        m_calibrationWidth = uint32_t(w[22]) << 24 | uint32_t(w[23]) << 16 | uint32_t(w[24]) << 8 | w[25];
        if (m_calibrationWindow) m_calibrationRes = uint32_t(w[10]) << 8 | w[11];
    }
    if (m_code == 0xC6 && !m_data.empty() && m_data.front().size() >= 14) {
        const std::vector<uint8_t>& a = m_data.front();
        // Offsets are signed, so FF FE means -2; gains are not. The check for 14 bytes covers the
        // last index read, 13.
        m_offset[0] = int16_t(a[4] << 8 | a[5]);
        m_offset[1] = int16_t(a[6] << 8 | a[7]);
        m_gain[0] = a[10] << 8 | a[11];
        m_gain[1] = a[12] << 8 | a[13];
        m_agcHistory.emplace_back(m_offset[0], m_gain[0]);
    }
    if (m_code == 0xC2 && !m_data.empty() && m_data.front() == std::vector<uint8_t>{0}) ++m_exchanges;
    if (m_code == 0x66 && !m_data.empty() && m_data.front().size() == 1) {
        const uint8_t kind = m_data.front()[0];
        const auto it = m_factory.find({m_calibrationRes, kind});
        // Here the data goes out before the acknowledgement, the reverse of QueryAfterAck.
        m_replies.push_back(it != m_factory.end() ? it->second : finchFactoryDefault(m_calibrationRes, kind));
        m_dataOf[m_code] = m_data;
        ack();
        return;
    }
    if (m_code == 0xD0 && !m_data.empty() && !m_data.front().empty()) m_lamp = m_data.front()[0] == 1;
    if (m_code == 0xD1 && !m_data.empty() && m_data.front().size() == 72 && m_data.front()[34] == 8) {
        // A scan window: the raw stream's geometry.
        const std::vector<uint8_t>& d = m_data.front();
        auto be = [&](size_t at, int n) {
            uint32_t v = 0;
            for (int i = 0; i < n; ++i)
                v = v << 8 | d[at + i];
            return v;
        };
        m_windowX = be(10, 2);
        m_windowY = be(12, 2);
        m_windowE = be(22, 4);
        m_windowLines = be(26, 4);
        // Low byte first, unlike the other numbers of the window.
        m_windowPerTransfer = uint32_t(d[52] | d[53] << 8);
        // A new window stops the running stream; 0xD3 yields no lines until another 0xD6.
        m_streaming = false;
    }
    if (m_code == 0xB1 && !m_data.empty() && m_data.front().size() == 2) {
        m_powerOff[0] = m_data.front()[0];
        m_powerOff[1] = m_data.front()[1];
    }
    if (m_code == 0x14 && !m_data.empty()) applyWrite(m_working, m_data.front());
    if (m_code == 0x54 && !m_data.empty()) applyWrite(m_second, m_data.front());
    // Without a firmware present the switch is acknowledged but changes nothing.
    if (m_code == 0x16 && !m_data.empty() && m_data.front() == std::vector<uint8_t>{0x80} && m_mainPresent) {
        m_main = true;
        m_flagOnly = m_flagAfterSwitch;
    }
    m_dataOf[m_code] = m_data;
    if (m_code == 0x06 && m_data.size() == 2) {
        const std::vector<uint8_t>& image = m_data[1];
        unsigned total = 0;
        for (size_t i = 0; i + 1 < image.size(); ++i)
            total += image[i];
        // An image is 65536 bytes and a closing byte equal to the low byte of their sum: a sum of
        // 0x1234 needs 0x34. It is accepted only while the main firmware isn't running, and a 0x16
        // is still needed to start it.
        const bool sound = image.size() == 65537 && uint8_t(total) == image.back() && !m_main;
        if (sound) {
            m_revision.assign(image.begin(), image.begin() + 4);
            m_mainPresent = true;
            ++m_downloads;
        }
        ack(sound);
        return;
    }
    ack();
}

// False means the transfer was not accepted, but it is counted in m_transfers all the same.
bool RawLineSim::write(const std::vector<uint8_t>& data) {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_transfers;
    if (m_dataLeft > 0) {
        m_data.push_back(data);
        if (--m_dataLeft == 0) dataDone();
        return true;
    }
    if (data.size() != 2 || data[0] != ESC) return false; // not a frame: the pipe stalls
    m_replies.clear();                                    // a new command drops what the last one left unread
    frame(data[1]);
    return true;
}

std::optional<std::vector<uint8_t>> RawLineSim::read(uint32_t capacity) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Calibration samples come only after the queued acknowledgement has been read, and once for
    // each 0xD2. They fill `capacity`, whereas queued replies go out whole whatever its value.
    if (m_replies.empty() && m_calibrationRead) {
        m_calibrationRead = false;
        return calibrationData(capacity);
    }
    if (m_replies.empty()) return std::nullopt;
    std::vector<uint8_t> r = std::move(m_replies.front());
    m_replies.pop_front();
    return r;
}

} // namespace qv::scannersim
