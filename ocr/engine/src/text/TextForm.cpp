/*
 * Turns a chain of recognised lines into one flat array of character records, with blank lines,
 * spaces, line feeds and an end record put in from the geometry. The chain is first copied into
 * vectors of records. Spaces are then inserted by a method chosen from the character set and the
 * English-word flag, trailing blank lines are dropped, and indentation is matched between lines.
 * Korean spaces get their areas only after that, when no more records are inserted. Steps that may
 * add records work on a copy, which is dropped if the total would pass 65535.
 */
#include "text/TextForm.h"

#include "api/Engine.h"
#include "glyphread/Memory.h"
#include "lineexe/SizeHisto.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr uint16_t kLineFeed = 10, kEnd = 0xFFFE, kSpace = 0x20, kWideSpace = 0x8140;
// The result's record and line counts have 16 bits, so no more records than this can be reported.
constexpr size_t kMaxRecords = 65535;

using Line = std::vector<VUMOOCR_CHAR>; // one output line without its line feed

// A record without a place on the page: both rectangles stay zero. Spaces, line feeds and the end
// record are made this way.
VUMOOCR_CHAR special(uint16_t code) {
    VUMOOCR_CHAR c{};
    c.cand[0].code = code;
    c.cand[0].distance = 1;
    c.certainty = 999;
    return c;
}

bool isSpace(uint16_t c) {
    return c == kSpace || c == kWideSpace;
}
// Half-width letters and the full-width Shift JIS ones; digits do not count as letters.
bool isLetter(uint16_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0x8260 && c <= 0x8279) ||
           (c >= 0x8281 && c <= 0x829A);
}
bool isSkipped(uint16_t c) {
    return c == kLineFeed || c == kEnd || c == 0xFFFD || c == 0xFFFF || isSpace(c);
}
// Width in half-width columns: 'A' is 1, the full-width 0x8260 is 2.
int32_t units(uint16_t c) {
    return c == kWideSpace || c >= 256 ? 2 : 1;
}

// Positions along the line of the character rectangle (R) and the space area (S).
struct Along {
    bool vertical;
    int32_t rStart(const VUMOOCR_CHAR& c) const { return vertical ? c.rect.top : c.rect.left; }
    int32_t rEnd(const VUMOOCR_CHAR& c) const { return vertical ? c.rect.bottom : c.rect.right; }
    int32_t sStart(const VUMOOCR_CHAR& c) const { return vertical ? c.rect2.top : c.rect2.left; }
    int32_t sEnd(const VUMOOCR_CHAR& c) const { return vertical ? c.rect2.bottom : c.rect2.right; }
};

// Tells whether a record is unfit for measuring: long and thin, tiny, or badly read. With b 28 on
// a horizontal line, a mark 90 wide and 20 high is noise. A b of 0 switches the long-and-thin test
// off, as gapHistogram does.
bool isNoise(const VUMOOCR_CHAR& c, bool vertical, int32_t b) {
    const int32_t w = c.rect2.right - c.rect2.left + 1, h = c.rect2.bottom - c.rect2.top + 1;
    if (b > 0 && (vertical ? (h > 3 * b && w < b && w <= h) : (w > 3 * b && h < b && w >= h))) return true;
    if (std::max(w, h) <= 10) return true;
    return c.certainty <= 500 && c.cand[0].distance >= 2000;
}

// The largest space-area size of a line's characters that are not noise.
int32_t largestSize(const Line& line, bool vertical, int32_t pitch) {
    // Stays 0 when no character is fit to measure, and spacesBySize then returns the line as it
    // is.
    int32_t m = 0;
    for (const VUMOOCR_CHAR& c : line) {
        if (isSkipped(c.cand[0].code) || isNoise(c, vertical, pitch)) continue;
        m = std::max<int32_t>(m,
                              std::max(c.rect2.right - c.rect2.left + 1, c.rect2.bottom - c.rect2.top + 1));
    }
    return m;
}

// Japanese and Chinese: gaps measured in the line's largest character size.
Line spacesBySize(const Line& line, bool vertical, int32_t m, int32_t start, int32_t spaceFlag) {
    if (m == 0 || line.empty()) return line;
    const Along a{vertical};
    const int32_t half = m / 2;
    Line out;
    int32_t edge = start;
    // Says how the gap before the next character is measured: in half sizes beside letters, else
    // in full sizes.
    bool letter = isLetter(line.front().cand[0].code);
    for (size_t i = 0; i < line.size(); ++i) {
        const VUMOOCR_CHAR& c = line[i];
        // Takes off two pixels, so characters that touch or stand one pixel apart leave no gap.
        const int32_t gap = a.sStart(c) - edge - 2;
        if (gap > 0) {
            // Kept at 1 or more because it divides the gap. With m 30 and no letters, a gap of 80
            // gives two spaces, and the remaining 20, more than half of 30, adds one half-width
            // space. Between letters the unit is 15: five spaces, and the remaining 5 adds
            // nothing.
            const int32_t unit = std::max(1, letter ? half : m);
            if (gap >= unit)
                out.insert(out.end(), static_cast<size_t>(gap / unit),
                           special(letter || spaceFlag == 1 ? kSpace : kWideSpace));
            if (gap % unit > unit / 2) out.push_back(special(kSpace));
        }
        out.push_back(c);
        if (!vertical && isLetter(c.cand[0].code)) {
            // Half sizes go on only while the next character is a letter too, or the line ends.
            // Horizontal letters are measured from their own rectangle, other characters from the
            // space area.
            letter = i + 1 == line.size() || isLetter(line[i + 1].cand[0].code);
            edge = c.rect.right;
        } else {
            letter = false;
            edge = a.sEnd(c);
        }
    }
    return out;
}

// The gap histogram of a line (bins 0 … length); length 0 when the line has no measurable gap.
std::vector<int32_t> gapHistogram(const Line& line, const Along& a, int32_t start, int32_t* length) {
    int32_t edge = start, d = 0;
    for (const VUMOOCR_CHAR& c : line) {
        // Noise does not count as the end of a gap, but its far edge still starts the next one.
        if (!isNoise(c, a.vertical, 0)) d = std::max(d, a.rStart(c) - edge);
        edge = a.rEnd(c);
    }
    *length = d;
    std::vector<int32_t> bins(static_cast<size_t>(d) + 1, 0);
    edge = start;
    for (const VUMOOCR_CHAR& c : line) {
        // Bin i counts gaps of i empty pixels: a character ending at 40 and the next starting at
        // 46 fall into bin 5. The largest difference d is therefore one more than the highest
        // filled bin.
        const int32_t index = a.rStart(c) - edge - 1;
        if (!isNoise(c, a.vertical, 0) && index >= 0 && index <= d) ++bins[static_cast<size_t>(index)];
        edge = a.rEnd(c);
    }
    return bins;
}

// Averages only small letters without ascenders or descenders; 0 when the line has none of them.
int32_t meanLetterHeight(const Line& line) {
    int32_t sum = 0, n = 0;
    for (const VUMOOCR_CHAR& c : line) {
        const uint16_t k = c.cand[0].code;
        if (k == 'a' || k == 'c' || k == 'e' || k == 'n' || k == 'o')
            sum += c.rect.bottom - c.rect.top + 1, ++n;
    }
    return n ? sum / n : 0;
}

// Narrow letters and points of a Latin line get the width of a letter, so that the gaps beside them
// measure like the gaps between letters; only when such characters stand apart from both neighbours
// by gaps near the space threshold.
void expandIlRegion(Line* line, const Along& a, int32_t threshold) {
    const size_t n = line->size();
    // The first and last characters are not widened, since both neighbours are needed to measure
    // the gaps.
    if (n < 3 || (a.vertical && n < 4) || threshold <= 0) return;
    Line& l = *line;
    // The width aimed at is five sixths of the small-letter height (24 gives 20), or, without such
    // letters, half the mean height of the capitals.
    int32_t d = meanLetterHeight(l) * 5 / 6;
    if (d == 0) {
        int32_t sum = 0, count = 0;
        for (size_t i = 1; i + 1 < n; ++i)
            if (const uint16_t k = l[i].cand[0].code; k >= 'A' && k <= 'Z')
                sum += l[i].rect.bottom - l[i].rect.top + 1, ++count;
        d = count ? sum / count / 2 : 0;
    }
    auto narrow = [](uint16_t k) {
        return k == ',' || k == '.' || k == '1' || k == 'I' || k == 'i' || k == 'l' || k == 0xA5;
    };
    std::vector<size_t> chosen;
    int64_t sum = 0;
    for (size_t i = 1; i + 1 < n; ++i) {
        if (!narrow(l[i].cand[0].code)) continue;
        const int32_t before = a.rStart(l[i]) - a.rEnd(l[i - 1]), after = a.rStart(l[i + 1]) - a.rEnd(l[i]);
        if (before <= 0 || after <= 0) continue;
        // Adds up the empty pixels on the nearer side of each chosen character.
        sum += std::min(before, after) - 1;
        chosen.push_back(i);
    }
    // The mean must exceed 0.7 of the threshold. With threshold 10 and two characters, nearer gaps
    // of 9 and 7 give 0.8 and the widening goes ahead; 7 and 5 give 0.6 and the line stays.
    if (chosen.empty() || static_cast<double>(sum) / (static_cast<double>(threshold) * chosen.size()) <= 0.7)
        return;
    for (size_t i : chosen) {
        VUMOOCR_CHAR& c = l[i];
        // Half the missing width goes to either side, at least one pixel: a character 6 wide with
        // d 20 grows by 7 each way.
        const int32_t o = std::max(1, (d - (a.rEnd(c) - a.rStart(c) + 1)) / 2);
        // Stops at the neighbours' edges, so rectangles do not grow into each other. The loop runs
        // forward, so a neighbour already widened counts with its new end.
        const int32_t from = std::max(a.rStart(c) - o, a.rEnd(l[i - 1]));
        const int32_t to = c.cand[0].code == 0xA5 ? a.rEnd(c) : std::min(a.rEnd(c) + o, a.rStart(l[i + 1]));
        (a.vertical ? c.rect.top : c.rect.left) = static_cast<uint16_t>(from);
        (a.vertical ? c.rect.bottom : c.rect.right) = static_cast<uint16_t>(to);
    }
}

// Spaces before the characters whose gap to the one before exceeds the threshold; in English-word
// mode the gaps are measured with the narrow characters widened.
Line spacesByThreshold(const Line& line, const Along& a, int32_t threshold, int32_t pitch, int32_t start,
                       bool englishWord = false) {
    // Gaps are measured on this copy while the original records go to the output, so the widened
    // rectangles stay out of the result. Both have the same length, so one index serves both.
    Line measured = line;
    if (englishWord) expandIlRegion(&measured, a, threshold);
    Line out;
    int32_t edge = start;
    for (size_t i = 0; i < line.size(); ++i) {
        const VUMOOCR_CHAR& c = line[i];
        const VUMOOCR_CHAR& m = measured[i];
        const int32_t s = a.rStart(m);
        if (s > edge && s - edge > threshold) {
            // Two half-width spaces for each whole pitch, at least one in total: with pitch 28 a
            // gap of 60 gives four, a gap of 20 gives one.
            const int32_t k = pitch > 0 ? (s - edge) / pitch : 0;
            out.insert(out.end(), static_cast<size_t>(std::max(1, 2 * k)), special(kSpace));
        }
        out.push_back(c);
        edge = a.rEnd(m);
    }
    return out;
}

// Korean: every run of spaces gets space areas that share out the gap up to the character after it.
void koreanSpaceRects(std::vector<Line>& lines, const Along& a, int32_t start) {
    for (Line& l : lines) {
        // The first free position after the previous character. Spaces at the end of a line get no
        // area, as no character follows to bound them.
        int32_t edge = start;
        size_t run = 0; // first space of the current run
        bool inRun = false;
        for (size_t i = 0; i < l.size(); ++i) {
            const uint16_t code = l[i].cand[0].code;
            if (isSpace(code)) {
                if (!inRun) run = i, inRun = true;
                continue;
            }
            const VUMOOCR_CHAR& g = l[i];
            if (inRun) {
                int32_t width = 0;
                for (size_t k = run; k < i; ++k)
                    width += l[k].cand[0].code == kWideSpace ? 2 : 1;
                const int32_t limit = a.sStart(g) - 1;
                const int32_t span = std::max(0, limit - edge + 1);
                // Whole pixels for a half-width space. From edge 100 to a character at 131 there
                // are 31 pixels; three half-width spaces get 10 each, 100-109, 110-119 and
                // 120-129, and the odd pixel stays unused.
                const int32_t unit = width ? span / width : 0;
                int32_t pos = edge;
                for (size_t k = run; k < i; ++k) {
                    const int32_t w = (l[k].cand[0].code == kWideSpace ? 2 : 1) * unit;
                    // With no room left the end is raised to the start, so the area does not turn
                    // inside out.
                    const int32_t from = std::max(0, pos), to = std::max(from, std::min(pos + w - 1, limit));
                    VUMOOCR_AREA& r = l[k].rect2;
                    if (a.vertical)
                        r = {g.rect2.left, uint16_t(from), g.rect2.right, uint16_t(to)};
                    else
                        r = {uint16_t(from), g.rect2.top, uint16_t(to), g.rect2.bottom};
                    // Four zeros are what special leaves in a record without an area, so an area
                    // that comes out like that is made one pixel longer.
                    if (!r.left && !r.top && !r.right && !r.bottom) (a.vertical ? r.bottom : r.right) = 1;
                    pos += w;
                }
                inRun = false;
            }
            edge = a.sEnd(g) + 1;
        }
    }
}

// Korean: a threshold per line by Otsu's method over the gaps. false when no threshold is found.
bool spacesByOtsu(Line* line, const Along& a, int32_t pitch, int32_t start) {
    int32_t length = 0;
    const std::vector<int32_t> bins = gapHistogram(*line, a, start, &length);
    if (length == 0) return true;
    // The result is a bin number, that is, empty pixels, while spacesByThreshold compares edge
    // differences, which are one larger. A gap in bin t itself therefore already gets a space.
    const int32_t t = threshold_otsu_histo(bins.data(), length, 0);
    if (t < 0) return false;
    *line = spacesByThreshold(*line, a, t, pitch, start);
    return true;
}

// English words: the threshold from the median gap and the letter height.
bool spacesByEnglishWords(Line* line, const Along& a, int32_t pitch, int32_t start) {
    int32_t d = 0;
    const std::vector<int32_t> bins = gapHistogram(*line, a, start, &d);
    if (d == 0) return true;
    // Gaps without an empty pixel (bin 0) are left out, so touching letters do not pull the median
    // down.
    int64_t total = 0;
    for (int32_t i = 1; i <= d; ++i)
        total += bins[static_cast<size_t>(i)];
    int32_t median = 0;
    for (int64_t i = 1, run = 0; i <= d; ++i)
        if ((run += bins[static_cast<size_t>(i)]) * 2 > total) {
            median = static_cast<int32_t>(i);
            break;
        }
    // The narrowest gap wider than twice the median stands for the space between words; without
    // one, the largest difference d does.
    int32_t g = d;
    for (int32_t i = median; i <= d; ++i)
        if (bins[static_cast<size_t>(i)] && i > 2 * median) {
            g = i;
            break;
        }
    // Lies two thirds of the way from the median to g, rounded up. Gaps of 2, 3, 3 and 12 pixels
    // give median 3, g 12 and threshold 9, so only the last gets a space. The threshold is raised
    // to a quarter of the small-letter height if it falls below that.
    const int32_t t = (median + 2 * g + 2) / 3;
    const int32_t quarter = meanLetterHeight(*line) / 4;
    const int32_t threshold = t < quarter ? quarter : t + (t == median ? 1 : 0);
    if (threshold < 0) return false;
    *line = spacesByThreshold(*line, a, threshold, pitch, start, true);
    return true;
}

// Replaces the leading spaces of line k by spaces worth the units before the character of line j
// that overlaps k's first character. false when no character of j overlaps it.
bool alignUnder(std::vector<Line>& lines, size_t k, size_t j, const Along& a, int32_t spaceFlag) {
    Line& line = lines[k];
    size_t first = 0;
    while (first < line.size() && isSpace(line[first].cand[0].code))
        ++first;
    if (first == line.size() || lines[j].empty()) return false;
    const VUMOOCR_CHAR& f = line[first];
    const int32_t fs = a.sStart(f), fe = a.sEnd(f);
    // Columns passed so far in line j, its spaces included, so indentation given to j earlier
    // carries over to k.
    int32_t u = 0;
    for (const VUMOOCR_CHAR& g : lines[j]) {
        // The two characters match when the middle of each lies strictly inside the other; merely
        // touching extents are not enough.
        const int32_t gs = a.sStart(g), ge = a.sEnd(g);
        if (!isSpace(g.cand[0].code) && 2 * gs < fs + fe && fs + fe < 2 * ge && 2 * fs < gs + ge &&
            gs + ge < 2 * fe) {
            Line spaces;
            if (isLetter(f.cand[0].code)) {
                spaces.assign(static_cast<size_t>(u), special(kSpace));
            } else {
                // Before a non-letter, pairs of columns become one space each and an odd column a
                // half-width one: 5 units give two and one.
                spaces.assign(static_cast<size_t>(u / 2), special(spaceFlag == 1 ? kSpace : kWideSpace));
                if (u % 2) spaces.push_back(special(kSpace));
            }
            // f refers into this line, so it must not be used once the records move; the new
            // spaces are ready by now.
            line.erase(line.begin(), line.begin() + static_cast<ptrdiff_t>(first));
            line.insert(line.begin(), spaces.begin(), spaces.end());
            return true;
        }
        u += units(g.cand[0].code);
    }
    return false;
}

void alignIndentation(std::vector<Line>& lines, const Along& a, int32_t spaceFlag) {
    std::vector<bool> aligned(lines.size(), false);
    // First pass, downwards: a line takes its indentation from the nearest line above with a
    // matching character, going further up when the nearer ones have none.
    for (size_t k = 1; k < lines.size(); ++k)
        for (size_t j = k; j-- > 0;)
            if (!lines[j].empty() && alignUnder(lines, k, j, a, spaceFlag)) {
                aligned[k] = true;
                break;
            }
    // Second pass, upwards, for lines that found nothing above, the first line among them.
    // Starting from the bottom means the lines below are already settled when they serve as a
    // model.
    for (size_t k = lines.size(); k-- > 0;) {
        if (aligned[k]) continue;
        for (size_t j = k + 1; j < lines.size(); ++j)
            if (!lines[j].empty() && alignUnder(lines, k, j, a, spaceFlag)) break;
    }
}

size_t recordCount(const std::vector<Line>& lines) {
    // Starts at 1 for the end record; the 1 added per line is its line feed.
    size_t n = 1;
    for (const Line& l : lines)
        n += l.size() + 1;
    return n;
}

int32_t form(TEXT_LINE* chain, FormResult* out, const int16_t* area, int32_t direction, int32_t height,
             int32_t width, int32_t spaceFlag, int32_t englishWord) {
    const bool vertical = direction == 2;
    const Along a{vertical};
    // 1.4 times the line size, in whole pixels: a height of 20 gives 28. It is the unit for blank
    // lines and for wide gaps.
    const int32_t pitch = 14 * (vertical ? width : height) / 10;
    const int16_t left = area ? area[0] : 0, top = area ? area[1] : 0;
    const int16_t right = area ? area[2] : 0, bottom = area ? area[3] : 0;

    // Lines with their blank lines before them.
    std::vector<Line> lines;
    size_t records = 1;
    // Vertical lines follow each other from right to left, so the distance starts at the area's
    // right edge.
    int32_t edge = vertical ? right : top;
    for (const TEXT_LINE* l = chain; l; l = l->next) {
        const int32_t gap = vertical ? edge - l->right - 1 : l->top - edge - 1;
        const int32_t blanks = gap > 0 && pitch > 0 ? gap / pitch : 0;
        records += static_cast<size_t>(blanks) + static_cast<size_t>(std::max<int16_t>(l->count, 0)) + 1;
        // Checked before the lines are inserted, so a huge gap cannot fill the memory first. Here
        // the excess is an error, while later excess only drops the inserted spaces.
        if (lines.size() + static_cast<size_t>(blanks) + 1 > kMaxRecords || records > kMaxRecords) return 8;
        lines.insert(lines.end(), static_cast<size_t>(blanks), Line{});
        edge = vertical ? l->left : l->bottom;
        Line line;
        for (int16_t i = 0; i < l->count; ++i) {
            const RECT_NODE& r = l->rects[i];
            VUMOOCR_CHAR c{};
            c.rect = {uint16_t(r.x), uint16_t(r.y), uint16_t(r.x + r.width - 1),
                      uint16_t(r.y + r.height - 1)};
            c.rect2 = {uint16_t(r.spaceLeft), uint16_t(r.spaceTop), uint16_t(r.spaceRight),
                       uint16_t(r.spaceBottom)};
            if (l->cands) {
                const uint32_t* w = l->cands + static_cast<size_t>(i) * kLineCandidates;
                for (int k = 0; k < kLineCandidates; ++k)
                    c.cand[k] = {candCode(w[k]), candDistance(w[k])};
                c.certainty = static_cast<int32_t>(1000.0 * calc_certainty(w));
            } else {
                // With certainty 0 and this distance isNoise rejects the record, so an unread line
                // does not influence the spacing measures.
                c.cand[0] = {0xFFFF, 0xFFFF}; // a line left unread
            }
            line.push_back(c);
        }
        lines.push_back(std::move(line));
    }

    // Spaces inside the lines, by the method of the code page.
    const bool korean = glyphread::gCharSet & glyphread::kCharSetEucKr;
    const bool ascii = glyphread::gCharSet & glyphread::kCharSetAscii;
    // Gaps at the head of a line count from here. English-word mode moves it to the first
    // character edge found inside the area: with lines starting at 50 and 80, only the second has
    // a gap before it.
    int32_t start = vertical ? top : left;
    if (!korean && englishWord) {
        bool found = false;
        for (const Line& l : lines)
            for (const VUMOOCR_CHAR& c : l) {
                const int32_t s = a.rStart(c), e = a.rEnd(c);
                if (s >= (vertical ? top : left) && e <= (vertical ? bottom : right))
                    start = found ? std::min(start, s) : s, found = true;
            }
    }
    std::vector<Line> spaced = lines;
    for (Line& l : spaced) {
        if (korean) {
            if (!spacesByOtsu(&l, a, pitch, start)) return 1;
        } else if (englishWord) {
            if (!spacesByEnglishWords(&l, a, pitch, start)) return 1;
        } else if (!ascii) {
            // ASCII text without the English-word flag reaches no branch and gets no spaces inside
            // its lines.
            l = spacesBySize(l, vertical, largestSize(l, vertical, pitch), start, spaceFlag);
        }
    }
    if (recordCount(spaced) <= kMaxRecords) lines = std::move(spaced);

    // Trailing blank lines go; an area of one empty line gives nothing.
    while (lines.size() >= 2 && lines.back().empty())
        lines.pop_back();
    // An empty chain is a different case: it passes on and yields the end record alone, with 0
    // lines.
    if (lines.size() == 1 && lines.front().empty()) return 3;
    if (lines.size() >= 2) {
        std::vector<Line> aligned = lines;
        alignIndentation(aligned, a, spaceFlag);
        if (recordCount(aligned) <= kMaxRecords) lines = std::move(aligned);
    }

    if (korean) koreanSpaceRects(lines, a, vertical ? top : left);

    // Fits 16 bits, since both the first layout and each accepted copy were checked against
    // kMaxRecords.
    const size_t n = recordCount(lines);
    auto* recordsOut = static_cast<VUMOOCR_CHAR*>(GR_MALLOC(sizeof(VUMOOCR_CHAR) * n));
    if (!recordsOut) return 1;
    size_t k = 0;
    for (const Line& l : lines) {
        for (const VUMOOCR_CHAR& c : l)
            recordsOut[k++] = c;
        recordsOut[k++] = special(kLineFeed);
    }
    recordsOut[k++] = special(kEnd);
    // The array now belongs to the receiver of out.
    out->records = recordsOut;
    out->count = static_cast<uint16_t>(n);
    out->lines = static_cast<uint16_t>(lines.size());
    return 0;
}

} // namespace

extern "C" {

int32_t apiform_area(TEXT_LINE* lines, FormResult* out, const int16_t* area, int32_t direction,
                     int32_t height, int32_t width, int32_t, int32_t spaceFlag, int32_t englishWord) {
    // The result is emptied before the work starts, so after a failure it holds no records. The
    // return is 0, 1 for failure, 3 for an empty area or 8 for too many records.
    if (!out) return 1;
    *out = FormResult{};
    try {
        return form(lines, out, area, direction, height, width, spaceFlag, englishWord);
    } catch (const std::bad_alloc&) {
        // The vectors may throw; the exception is turned into a code here so that it does not
        // leave a C entry.
        return 1;
    }
}

} // extern "C"
