/*
 * Finds which of four quarter turns makes a page's text upright, by reading its lines turned
 * opposite ways and comparing the recogniser's distances, where lower is better.
 * textline_direction_OCR_v3 drives it: it drops lines that are barcodes or hold rules, removes
 * specks, straightens a slant and reads two opposite turns. avg_conf_combine_DP_v2 pairs the
 * characters of both readings by position and gives each turn an average distance, using the shape
 * tables to discount characters that look alike upside down. diff_rate4_min ranks the scores, an
 * unclear result brings in the other two turns, and each accepted line casts one vote.
 */
#include "Recognise.h"

#include "LineChecks.h" // IsBarcode
#include "Slant.h"
#include "TryLog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <new>
#include <vector>

namespace tryzarn {

namespace {

using zarn::TEXT_IMAGE;
using zarn::TEXTLINE;

// Marks a candidate without a distance. Chosen passes over it, since as a number it would swamp
// the 16-bit sums.
constexpr uint16_t kNoDistance = 0xFFFF;
// The smallest lean worth a shear, in radians (seven units of the angle range).
constexpr double kSmallestSlant = 0.15530777163376625;

bool In(uint16_t code, std::initializer_list<uint16_t> set) {
    return std::find(set.begin(), set.end(), code) != set.end();
}

// Both codes must reduce to the same representative. A shape that half a turn leaves unchanged
// then matches at once. The others need exactly one side flagged as the turned form: '9' reduces
// to '6' with the flag and '6' to itself without it, so 6 against 9 matches while 6 against 6 does
// not. `alphabet` leaves out the double-byte classes and the 'E' class.
bool SameShape(uint16_t a, uint16_t b, bool alphabet) {
    uint16_t ra = 0, rb = 0;
    const int32_t ta = code_convert(a, &ra), tb = code_convert(b, &rb);
    if (ra != rb) return false;
    if (In(ra, {':', '=', '-', '#', '%', '*', '+', '/', 'o', '1', '8', 'H', 'N', 'S', 'X', 'Z', 0xC8, 0xA5}))
        return true;
    if (!alphabet && In(ra, {0x81A0, 0x8D48})) return true;
    // Both sides flagged, or neither, means the same form was read both ways up, which a shape
    // that changes under half a turn cannot explain.
    if ((ta == 1) == (tb == 1)) return false;
    if (In(ra, {'6', 'b', 'd', 'h', 'n', 0xEB, 'M', '(', '[', '{', '<', '.'})) return true;
    return !alphabet && ra == 'E';
}

// An all-zero box marks a record without a character; the matching skips it and it is not counted
// as filled.
bool EmptyChar(const VUMOOCR_CHAR& c) {
    return c.rect.left == 0 && c.rect.top == 0 && c.rect.right == 0 && c.rect.bottom == 0;
}

// One alignment of characters of the two readings: A[a0..a1] against B[b0..b1], one side a single
// character.
struct Match {
    // Indices are inclusive and may span empty records, which the loops over a match have to skip.
    int32_t a0, a1, b0, b1;
};

// A side's matched characters by class.
struct Classes {
    int32_t kanji = 0, letters = 0, korean = 0;
    // The order of the tests decides codes that fit several classes: '0' and '1' count as letters
    // because is_letter accepts them, while '2' to '9' count in no class.
    void Add(uint16_t code) {
        if (is_kanji(code))
            ++kanji;
        else if (is_letter(code))
            ++letters;
        else if (!is_numeral(code) && is_korean(code))
            ++korean;
    }
};

// The distance a character counts with when rescored: its first candidate with a distance whose code
// is acceptable, else the last candidate examined that had one, else its first candidate's.
uint16_t Chosen(const VUMOOCR_CHAR& c, bool hangul) {
    int32_t last = -1;
    for (int32_t k = 0; k < 10; ++k) {
        if (c.cand[k].distance == kNoDistance) continue;
        last = k;
        const uint16_t code = c.cand[k].code;
        const bool acceptable =
            is_letter(code) || is_numeral(code) || is_numeral_symbol(code) || (hangul && is_korean(code));
        if (acceptable) return c.cand[k].distance;
    }
    // When none of the ten candidates has a distance, this returns kNoDistance itself.
    return last >= 0 ? c.cand[last].distance : c.cand[0].distance;
}

// Sums and wins of the two sides; sums are 16-bit and wrap.
struct Tally {
    uint16_t sumA = 0, sumB = 0;
    int32_t winsA = 0, winsB = 0;
    void Add(uint16_t tA, uint16_t tB) {
        sumA = uint16_t(sumA + tA);
        sumB = uint16_t(sumB + tB);
        // A tie counts as a win for B.
        if (tA < tB)
            ++winsA;
        else
            ++winsB;
    }
    // Characters that look alike both ways up say nothing about the direction, so both sides get
    // the mean and neither a win: 100 and 141 add 120 to each sum.
    void Alike(uint16_t dA, uint16_t dB) {
        const uint16_t half = uint16_t((uint32_t(dA) + dB) / 2);
        sumA = uint16_t(sumA + half);
        sumB = uint16_t(sumB + half);
    }
};

// The image turned clockwise by `turns` quarter turns.
std::vector<uint8_t> Turned(const std::vector<uint8_t>& r0, int32_t w, int32_t h, int32_t turns) {
    // `turns` must be 1, 2 or 3, as any other value would fall into the last branch; the caller
    // uses the image itself for no turn. Odd turns swap the sides: an image 3 wide and 2 high
    // becomes 2 wide and 3 high, and after one turn its top left pixel is the former bottom left
    // one.
    std::vector<uint8_t> out(r0.size());
    const size_t W = size_t(w);
    for (int32_t y = 0; y < (turns % 2 ? w : h); ++y)
        for (int32_t x = 0; x < (turns % 2 ? h : w); ++x) {
            uint8_t v;
            if (turns == 1)
                v = r0[size_t(h - 1 - x) * W + size_t(y)];
            else if (turns == 2)
                v = r0[size_t(h - 1 - y) * W + size_t(w - 1 - x)];
            else
                v = r0[size_t(x) * W + size_t(w - 1 - y)];
            out[size_t(y) * size_t(turns % 2 ? h : w) + size_t(x)] = v;
        }
    return out;
}

// Paints out specks: components no larger than the first size after which enough sizes stay empty.
void RemoveSpecks(std::vector<uint8_t>& image, int32_t w, const std::vector<int32_t>& counts,
                  const std::vector<zarn::rect>& boxes, int32_t n) {
    // Sizes above 40 pixels are not counted, so the gap search ends there.
    int32_t histogram[41] = {};
    for (int32_t k = 1; k <= n; ++k)
        if (counts[size_t(k)] <= 40) ++histogram[counts[size_t(k)]];
    int32_t t = 0;
    for (int32_t j = 1; j <= 20 && t == 0; ++j) {
        // A gap can only begin at an empty size that follows a filled one.
        if (histogram[j] != 0 || histogram[j - 1] == 0) continue;
        int32_t k = 0;
        while (j + k + 1 <= 40 && histogram[j + k + 1] == 0)
            ++k;
        // The gap must be long for its position. With sizes 1 to 3 filled and the next at 10, j is
        // 4 and k is 5, so 4 <= 7 holds and t becomes 4. With sizes 1 to 8 filled and the next at
        // 11, j is 9 and k is 1, so 9 <= 3 fails and the search goes on.
        if (j <= k + 2) t = j;
    }
    if (t < 1 || t > 20) return;
    for (int32_t k = 1; k <= n; ++k) {
        if (counts[size_t(k)] > t) continue;
        const zarn::rect& b = boxes[size_t(k)];
        // The component's whole box is painted white, not only its own pixels.
        for (int32_t y = b.top; y <= b.bottom; ++y)
            for (int32_t x = b.left; x <= b.right; ++x)
                image[size_t(y) * size_t(w) + size_t(x)] = 255;
    }
}

// Results of one line's readings, released however the line ends.
struct Readings {
    VUMOOCR_RESULT r[4] = {};
    Readings() = default;
    // A copy would hold the same array pointers, and both destructors would free them. The records
    // start zeroed, so releasing a turn that was not read does nothing.
    Readings(const Readings&) = delete;
    Readings& operator=(const Readings&) = delete;
    ~Readings() {
        for (VUMOOCR_RESULT& x : r)
            M7FreeResult(&x);
    }
};

} // namespace

// Returns 1 when `code` is the turned form of the representative written to `out`, and 0 when it
// has the same shape or is not in the table. 'O', '0' and 'r' all give 'o' with 0; 'u' gives 'n'
// with 1. SameShape relies on this flag to tell a turned pair from a repeated one.
int32_t code_convert(uint16_t code, uint16_t* out) {
    struct Row {
        uint16_t from, to;
        int32_t twin;
    };
    static constexpr Row kTable[] = {
        {0x29, 0x28, 1},     {0x30, 0x6F, 0},     {0x4F, 0x6F, 0},     {0x72, 0x6F, 0},
        {0x39, 0x36, 1},     {0x3E, 0x3C, 1},     {0x49, 0x31, 0},     {0x6C, 0x31, 0},
        {0x7C, 0x31, 0},     {0x50, 0x64, 1},     {0x70, 0x64, 1},     {0x55, 0x6E, 1},
        {0x75, 0x6E, 1},     {0x56, 0xEB, 1},     {0x76, 0xEB, 1},     {0x57, 0x4D, 1},
        {0x77, 0x4D, 1},     {0x5D, 0x5B, 1},     {0x69, 0x2E, 1},     {0x71, 0x62, 1},
        {0x73, 0x53, 0},     {0x78, 0x58, 0},     {0x7A, 0x5A, 0},     {0x7D, 0x7B, 1},
        {0xC6, 0x2A, 0},     {0xE1, 0x36, 0},     {0xF7, 0x68, 1},     {0x81A0, 0x81A0, 0},
        {0x838D, 0x81A0, 0}, {0x8CFB, 0x81A0, 0}, {0x8346, 0x8D48, 0}, {0x8347, 0x8D48, 0},
        {0x8D48, 0x8D48, 0}, {0x8387, 0x45, 1},   {0x8388, 0x45, 1},
    };
    for (const Row& r : kTable)
        if (r.from == code) {
            *out = r.to;
            return r.twin;
        }
    *out = code;
    return 0;
}

// Folds only the look-alikes of 1 and 0, so other letters pass unchanged. The return value is 0
// for any code, as no turned forms are involved.
int32_t code_convert_numeral(uint16_t code, uint16_t* out) {
    if (In(code, {'I', 'l', '|'}))
        *out = '1';
    else if (In(code, {'0', 'O', 'r', 0x838D}))
        *out = 'o';
    else
        *out = code;
    return 0;
}

// Makes the same two folds as the numeral form, and also joins the lower case of s, x and z to the
// upper case, whose shape it shares.
int32_t code_convert_letter(uint16_t code, uint16_t* out) {
    if (In(code, {'0', 'O', 'r', 0x838D}))
        *out = 'o';
    else if (In(code, {'I', 'l', '|'}))
        *out = '1';
    else if (code == 's')
        *out = 'S';
    else if (code == 'x')
        *out = 'X';
    else if (code == 'z')
        *out = 'Z';
    else if (code == 0xC4)
        *out = 'A';
    else
        *out = code;
    return 0;
}

// The first range contains 0x838D, which is_letter accepts too; Classes::Add asks here first and
// so counts it as kanji.
bool is_kanji(uint16_t c) {
    return (c >= 0x829F && c <= 0x8396) || (c >= 0x878A && c <= 0x9FF9) || (c >= 0xE034 && c <= 0xEAA1);
}
bool is_letter(uint16_t c) {
    // The range 0x41 to 0x7A also takes in the six signs between 'Z' and 'a'.
    return c == '0' || c == '1' || (c >= 0x41 && c <= 0x7A) || c == '|' || (c >= 0xC1 && c <= 0xFF) ||
           c == 0x838D;
}
bool is_numeral(uint16_t c) {
    // The letters and the bar are those code_convert_numeral folds to '1' or 'o', so a digit read
    // as one of them still passes.
    return (c >= '0' && c <= '9') || In(c, {'I', 'O', 'l', 'o', 'r', '|'});
}
bool is_korean(uint16_t c) {
    return c >= 0xB0A1 && c <= 0xC8FE;
}
bool is_numeral_symbol(uint16_t c) {
    // The range covers the ten digits as well as the signs around them.
    return (c >= 0x23 && c <= 0x3E) || c == 0xA0;
}
bool is_same_shape_code(uint16_t a, uint16_t b) {
    return SameShape(a, b, false);
}
bool is_same_shape_alphabet_code(uint16_t a, uint16_t b) {
    return SameShape(a, b, true);
}

// Sorts a copy by exchange and keeps each score's index beside it. The result is the gap between
// the two lowest as a share of the lowest: 200 and 260 give 0.3.
float diff_rate4_min(const float scores[4], int32_t* best, int32_t* second) {
    float v[4] = {scores[0], scores[1], scores[2], scores[3]};
    int32_t index[4] = {0, 1, 2, 3};
    for (int32_t i = 0; i < 4; ++i)
        for (int32_t j = i + 1; j < 4; ++j)
            if (v[i] > v[j]) {
                std::swap(v[i], v[j]);
                std::swap(index[i], index[j]);
            }
    // The division below needs a lowest score other than 0. In this case `best` and `second` are
    // not written and the caller's values stand.
    if (v[0] == 0) return 0;
    *best = index[0];
    *second = index[1];
    return (v[1] - v[0]) / v[0];
}

// Returns 1 when the image was sheared in place, 0 when it was left alone and -1 without memory
// for the edge map. The lean is measured on stroke edges only, those that run across the line of
// text.
int32_t ImageDeSlant_v2(uint8_t* image, int32_t w, int32_t h, int32_t direction) {
    SetHWAngle(-15, 15, 1);
    if (direction != 0 && direction != 1) return 0;
    // At least one byte is requested, because malloc may return null for zero and that would read
    // as a failure.
    uint8_t* edges = static_cast<uint8_t*>(std::malloc(std::max<size_t>(size_t(w) * size_t(h), 1)));
    if (edges == nullptr) return -1;
    std::fill(edges, edges + size_t(w) * size_t(h), uint8_t(255));
    auto at = [&](int32_t x, int32_t y) { return int32_t(image[size_t(y) * size_t(w) + size_t(x)]); };
    // The outermost pixels are skipped because the gradients read all eight neighbours.
    for (int32_t y = 1; y + 1 < h; ++y)
        for (int32_t x = 1; x + 1 < w; ++x) {
            if (at(x, y) != 0) continue;
            // Sobel gradients: gy is the change from top to bottom, gx the change from left to
            // right.
            const int32_t gy = std::abs((at(x - 1, y - 1) + 2 * at(x, y - 1) + at(x + 1, y - 1)) -
                                        (at(x - 1, y + 1) + 2 * at(x, y + 1) + at(x + 1, y + 1)));
            const int32_t gx = std::abs((at(x + 1, y - 1) + 2 * at(x + 1, y) + at(x + 1, y + 1)) -
                                        (at(x - 1, y - 1) + 2 * at(x - 1, y) + at(x - 1, y + 1)));
            if (direction == 0 && gx >= gy && gx > 0) edges[size_t(y) * size_t(w) + size_t(x)] = 0;
            // For a vertical line the edges are stored turned a quarter counter-clockwise, so the
            // same evaluation serves both directions with width and height exchanged.
            if (direction == 1 && gy >= gx && gy > 0) edges[size_t(w - 1 - x) * size_t(h) + size_t(y)] = 0;
        }
    const double slant =
        direction == 0 ? EvaluateMPItalic_space(w, h, edges) : EvaluateMPItalic_space(h, w, edges);
    std::free(edges);
    // A lean below about 8.9 degrees leaves the pixels untouched.
    if (std::fabs(slant) < kSmallestSlant) return 0;
    if (direction == 0)
        SlantImage(w, h, image, false, slant);
    else
        SlantImage_v(w, h, image, false, -slant);
    return 1;
}

// B reads the image turned by half, so a character of A appears there at mirrored positions. With
// a length of 100, one at 10 to 29 in A lies at 70 to 89 in B. The edges must agree exactly. One
// character may match one, or cover a run on the other side. Scores and flags go to `pair` and
// `pair + 2`. The result is 1 when sums and wins contradict each other, or when a reading has too
// many characters.
int32_t avg_conf_combine_DP_v2(const VUMOOCR_RESULT& A, const VUMOOCR_RESULT& B, int32_t width,
                               int32_t height, int32_t language, int32_t length, int32_t pair,
                               float scores[4], int32_t flags[4]) {
    const int32_t nA = A.charCount, nB = B.charCount;
    if (nA > kMostCharacters || nB > kMostCharacters) {
        TryLog(kLogError, "avg_conf_combine_DP_v2 nchar1=%u nchar2=%u", unsigned(nA), unsigned(nB));
        // All four scores are reset, not just this pair's. The flags stay as the caller set them,
        // so its test for reading the other pair does not pass.
        std::fill(scores, scores + 4, kNoReading);
        return 1;
    }
    // `length` is the extent along the text, so comparing it with the width tells which box sides
    // to match; a square image counts as running along x.
    const bool alongX = length == width;
    auto low = [&](const VUMOOCR_CHAR& c) { return int32_t(alongX ? c.rect.left : c.rect.top); };
    auto high = [&](const VUMOOCR_CHAR& c) { return int32_t(alongX ? c.rect.right : c.rect.bottom); };
    auto mirror = [&](int32_t v) { return (length - 1) - v; };
    auto dist = [](const VUMOOCR_CHAR& c) { return c.cand[0].distance; };
    auto code = [](const VUMOOCR_CHAR& c) { return c.cand[0].code; };
    const int32_t limit = 2 * std::min(width, height);

    std::vector<Match> matches;
    // Marks characters of A already used in a group that began at an earlier one, so that they do
    // not start another match.
    std::vector<uint8_t> taken(size_t(std::max(nA, 1)), 0);
    Tally tally;
    int32_t matchedA = 0, matchedB = 0, units = 0;
    Classes classA, classB;
    for (int32_t i = 0; i < nA; ++i) {
        const VUMOOCR_CHAR& a = A.chars[i];
        if (EmptyChar(a) || taken[size_t(i)]) continue;
        bool ended = false;
        // Half a turn reverses the reading order, so the partner of an early character of A is
        // sought from the end of B.
        for (int32_t j = nB - 1; j >= 0 && !ended; --j) {
            const VUMOOCR_CHAR& bj = B.chars[j];
            if (EmptyChar(bj) || high(bj) != mirror(low(a))) continue;
            int32_t k = -1;
            // bj begins the match at a's low edge; this looks for the character of B that closes
            // it at a's high edge. The same record means one to one, and an earlier one means that
            // `a` covers a run of B.
            for (int32_t q = j; q >= 0; --q)
                if (!EmptyChar(B.chars[q]) && low(B.chars[q]) == mirror(high(a))) {
                    k = q;
                    break;
                }
            if (k == j) {
                ended = true;
                // A box at least twice the image's shorter side is no plausible character. It is
                // dropped without a match and without trying further partners.
                if (a.rect.right - a.rect.left + 1 >= limit || a.rect.bottom - a.rect.top + 1 >= limit ||
                    dist(a) == kNoDistance)
                    break;
                if (is_same_shape_code(code(a), code(bj)))
                    tally.Alike(dist(a), dist(bj));
                else
                    tally.Add(dist(a), dist(bj));
                ++matchedA;
                ++matchedB;
                ++units;
                matches.push_back({i, i, j, j});
            } else if (k >= 0) {
                ended = true;
                int32_t n = 0;
                uint16_t tB = 0;
                for (int32_t q = k; q <= j; ++q)
                    if (!EmptyChar(B.chars[q])) {
                        ++n;
                        tB = uint16_t(tB + dist(B.chars[q]));
                    }
                // The single character counts once for each character it covers, so both sums
                // stand for the same number of units: 200 against 150, 180 and 170 adds 600 and
                // 500, one win for B.
                tally.Add(uint16_t(dist(a) * n), tB);
                ++matchedA;
                matchedB += n;
                units += n;
                matches.push_back({i, i, k, j});
            } else {
                int32_t m = -1;
                // No character of B closes the match, so bj may be the wide one; this looks for
                // the character of A that ends where bj does.
                for (int32_t q = i + 1; q < nA; ++q)
                    if (!EmptyChar(A.chars[q]) && high(A.chars[q]) == mirror(low(bj))) {
                        m = q;
                        break;
                    }
                // Nothing closes the group on either side, so an earlier record of B with the same
                // edge may still fit.
                if (m < 0) continue;
                ended = true;
                int32_t n = 0;
                uint16_t tA = 0;
                for (int32_t q = i; q <= m; ++q) {
                    taken[size_t(q)] = 1;
                    if (EmptyChar(A.chars[q])) continue;
                    ++n;
                    tA = uint16_t(tA + dist(A.chars[q]));
                }
                tally.Add(tA, uint16_t(dist(bj) * n));
                matchedA += n;
                units += n;
                ++matchedB;
                matches.push_back({i, m, j, j});
            }
        }
    }
    // Only matched characters decide the class, so stray marks read in one direction have no say.
    for (const Match& m : matches) {
        for (int32_t q = m.a0; q <= m.a1; ++q)
            if (!EmptyChar(A.chars[q])) classA.Add(code(A.chars[q]));
        for (int32_t q = m.b0; q <= m.b1; ++q)
            if (!EmptyChar(B.chars[q])) classB.Add(code(B.chars[q]));
    }

    // 0 tells the caller that the pair was scored in the ordinary way; the rescoring below
    // replaces it with 1 or 2.
    flags[pair] = flags[pair + 2] = 0;
    int32_t filledA = 0, filledB = 0;
    for (int32_t q = 0; q < nA; ++q)
        filledA += EmptyChar(A.chars[q]) ? 0 : 1;
    for (int32_t q = 0; q < nB; ++q)
        filledB += EmptyChar(B.chars[q]) ? 0 : 1;
    // Rescoring needs three matched characters on each side and half of the filled ones, rounded
    // down: with 9 filled, 4 are enough.
    const bool enough = !(matchedA < filledA / 2 || matchedB < 3 || matchedA < 3 || matchedB < filledB / 2);
    int32_t rescore = 0;
    // It is enough that one side is mostly Korean, as the reading made upside down can come out as
    // anything. The letters of language 2 are treated alike.
    if (enough && language == 1 &&
        ((classA.korean > classA.kanji && classA.korean > classA.letters) ||
         (classB.korean > classB.kanji && classB.korean > classB.letters)))
        rescore = 2;
    if (enough && language == 2 &&
        ((classA.letters > classA.kanji && classA.letters > classA.korean) ||
         (classB.letters > classB.kanji && classB.letters > classB.korean)))
        rescore = 1;
    if (rescore != 0) {
        const bool hangul = rescore == 2;
        flags[pair] = flags[pair + 2] = rescore;
        // The matches stay as they are and only the distances are chosen anew, so `units` keeps
        // its value and is still the divisor.
        tally = Tally{};
        for (const Match& m : matches) {
            if (m.a0 == m.a1 && m.b0 == m.b1) {
                const VUMOOCR_CHAR &a = A.chars[m.a0], &b = B.chars[m.b0];
                // Look-alikes are still judged by the first candidates; Chosen is used only when
                // the shapes differ.
                if (hangul ? is_same_shape_code(code(a), code(b))
                           : is_same_shape_alphabet_code(code(a), code(b)))
                    tally.Alike(dist(a), dist(b));
                else
                    tally.Add(Chosen(a, hangul), Chosen(b, hangul));
            } else if (m.a0 == m.a1) {
                int32_t n = 0;
                uint16_t tB = 0;
                for (int32_t q = m.b0; q <= m.b1; ++q)
                    if (!EmptyChar(B.chars[q])) {
                        ++n;
                        tB = uint16_t(tB + Chosen(B.chars[q], hangul));
                    }
                tally.Add(uint16_t(Chosen(A.chars[m.a0], hangul) * n), tB);
            } else {
                // The group is walked from each of its A characters.
                int32_t n = 0;
                uint16_t tA = 0;
                for (int32_t q = m.a0; q <= m.a1; ++q)
                    if (!EmptyChar(A.chars[q])) {
                        ++n;
                        tA = uint16_t(tA + Chosen(A.chars[q], hangul));
                    }
                const uint16_t tB = uint16_t(Chosen(B.chars[m.b0], hangul) * n);
                // Two characters of A at 100 and 120 against one of B at 150 add 220 and 300
                // twice, which gives A two wins.
                for (int32_t q = 0; q < n; ++q)
                    tally.Add(tA, tB);
            }
        }
    }
    // The score is the average distance per unit: a sum of 1200 over 8 units gives 150. A sum of 0
    // counts as no reading, not as a perfect one.
    scores[pair] = tally.sumA == 0 || units == 0 ? kNoReading : float(tally.sumA) / float(units);
    scores[pair + 2] = tally.sumB == 0 || units == 0 ? kNoReading : float(tally.sumB) / float(units);
    // 1 means that the side with the smaller sum has fewer wins, such as sums of 300 and 500 with
    // 2 wins against 5. The caller then distrusts the pair.
    return (tally.sumA < tally.sumB && tally.winsA < tally.winsB) ||
                   (tally.sumB < tally.sumA && tally.winsB < tally.winsA)
               ? 1
               : 0;
}

// Each line passes the filters, is read and votes for its lowest-scoring turn, until the lead is
// clear or the limit of lines is reached. The index of a turn is the number of clockwise quarter
// turns applied before reading, and it is the same in scores, votes and margins. Best score,
// margin and line count are written only on success.
int32_t textline_direction_OCR_v3(const uint8_t* page, int32_t rowBytes, int32_t pageHeight, TEXTLINE* lines,
                                  int32_t scale, TEXT_IMAGE* const* images, int32_t count, int32_t* usable,
                                  int32_t language, ENGINEOBJ* cross, ENGINEOBJ* first, int32_t* direction,
                                  int32_t* bestScore, float* bestMargin, int32_t* accepted,
                                  int32_t* lineCount, FILE* log) {
    *direction = -1;
    *accepted = 0;
    int32_t votes[4] = {}, strong[4] = {};
    float margins[4] = {};
    std::vector<std::array<float, 4>> quads;
    int32_t b = 0, s = 1, leader = 0, runner = -1;
    // `runner` is -1 while a single turn has votes, and then counts as 0.
    auto votesOf = [&](int32_t d) { return d < 0 ? 0 : votes[d]; };
    auto strongOf = [&](int32_t d) { return d < 0 ? 0 : strong[d]; };
    try {
        for (int32_t i = 0; i < count && *accepted < kMostLinesRead; ++i) {
            TEXTLINE& line = lines[i];
            TEXT_IMAGE& image = *images[i];
            const int32_t vertical = line.vertical;
            if (IsBarcode(page, rowBytes, pageHeight, line.box, scale, vertical)) {
                // The images belong to the caller, which therefore sees the line marked as no
                // text.
                image.similarity = 0;
                continue;
            }
            if (!(image.similarity > 0) || image.image == nullptr || image.width < 1 || image.height < 1)
                continue;

            // A white margin of one pixel on each side keeps ink off the border, where
            // ImageDeSlant_v2 finds no edges. From here on the sizes are those with the margin.
            const int32_t W = image.width, H = image.height, W2 = W + 2, H2 = H + 2;
            const size_t n2 = size_t(W2) * size_t(H2);
            std::vector<uint8_t> r0(n2, 255);
            for (int32_t y = 0; y < H; ++y)
                std::copy(image.image + size_t(y) * size_t(W), image.image + size_t(y + 1) * size_t(W),
                          r0.begin() + std::ptrdiff_t(size_t(y + 1) * size_t(W2) + 1));
            // The labelling works on a copy, so the pixels that are read later do not depend on
            // what it does to its buffer.
            std::vector<uint8_t> scratch(r0);
            std::vector<int32_t> labels(n2, 0), counts(size_t(zarn::MaxLabels(W2, H2)) + 1, 0);
            const int32_t n = zarn::CLbl::LabelingScan8(W2, H2, scratch.data(), labels.data(), counts.data());
            if (n <= 0) {
                --*usable;
                continue;
            }
            std::vector<zarn::rect> boxes(size_t(n) + 1);
            zarn::CLbl::GetBound(W2, H2, labels.data(), n, boxes.data());
            // A component that spans half the longer side or four times the shorter one is taken
            // for a rule or frame. At 400 x 40 the bounds are 200 and 160, so one 160 pixels wide
            // rejects the line.
            const int32_t M = std::max(W2, H2) / 2, N = 4 * std::min(W2, H2);
            bool rule = false;
            for (int32_t k = 1; k <= n && !rule; ++k) {
                const zarn::rect& c = boxes[size_t(k)];
                rule = c.right - c.left >= M || c.bottom - c.top >= M || c.right - c.left + 1 >= N ||
                       c.bottom - c.top + 1 >= N;
            }
            if (rule) {
                --*usable;
                continue;
            }
            // The boxes were measured on the image as it stands, so this must come before the
            // shear moves the ink.
            RemoveSpecks(r0, W2, counts, boxes, n);
            const int32_t slanted = ImageDeSlant_v2(r0.data(), W2, H2, vertical);
            if (slanted < 0) return kReadNoMemory;

            const std::vector<uint8_t> turned[4] = {r0, Turned(r0, W2, H2, 1), Turned(r0, W2, H2, 2),
                                                    Turned(r0, W2, H2, 3)};
            float scores[4] = {kNoReading, kNoReading, kNoReading, kNoReading};
            // -1 means the pair has not been scored, which differs from 0, scored without a
            // rescore.
            int32_t flags[4] = {-1, -1, -1, -1};
            int32_t combined[2] = {0, 0};
            bool failed = false;
            Readings readings;
            const int32_t mode = image.vertical != 0 ? 1 : 0;
            // The extent along the text is the same for both pairs, though width and height change
            // places between them.
            const int32_t length = vertical == 0 ? W2 : H2;
            // Reads turns `pair` and `pair + 2`, which are half a turn apart, and scores them
            // against each other. The second pair lies across the first, so sides and mode are
            // exchanged. When the first reading fails the scores keep kNoReading.
            auto readPair = [&](int32_t pair, ENGINEOBJ* engine) {
                const int32_t w = pair == 0 ? W2 : H2, h = pair == 0 ? H2 : W2;
                const int32_t pairMode = pair == 0 ? mode : 1 - mode;
                if (M7_ocr_text3bin1(engine, turned[pair].data(), w, h, pairMode, kReadOption, nullptr, 0,
                                     &readings.r[pair]) != 0) {
                    failed = true;
                    return;
                }
                if (M7_ocr_text3bin1(engine, turned[pair + 2].data(), w, h, pairMode, kReadOption, nullptr, 0,
                                     &readings.r[pair + 2]) != 0)
                    failed = true;
                combined[pair] = avg_conf_combine_DP_v2(readings.r[pair], readings.r[pair + 2], w, h,
                                                        language, length, pair, scores, flags);
            };
            // The pair along the line's own direction is read first; the other costs two more
            // recognitions and is read only when needed.
            const int32_t firstPair = vertical == 0 ? 0 : 1;
            readPair(firstPair, first);
            float q = diff_rate4_min(scores, &b, &s);
            // 200 against 210 gives 0.05 and calls for the other pair; 200 against 240 gives 0.2
            // and settles it. A rescored pair is accepted without this check.
            if (flags[firstPair] == 0 && flags[firstPair + 2] == 0 && q < 0.1f) {
                readPair(1 - firstPair, cross);
                q = diff_rate4_min(scores, &b, &s);
            }

            // These checks apply only to a line that was not sheared.
            if (slanted != 1) {
                if (failed || (combined[0] == 1 && (b == 0 || b == 2)) ||
                    (combined[1] == 1 && (b == 1 || b == 3)))
                    continue;
                const bool all = std::all_of(scores, scores + 4, [](float v) { return v == kNoReading; });
                // When the best turn lies along the line, the second must be its opposite.
                // Otherwise the scores do not even settle whether the text runs along the line or
                // across it.
                const bool crossed = vertical == 0 ? ((b == 0 && s != 2) || (b == 2 && s != 0))
                                                   : ((b == 1 && s != 3) || (b == 3 && s != 1));
                if (crossed || all) {
                    --*usable;
                    continue;
                }
            }
            if (log != nullptr)
                std::fprintf(log, "%d: %5.1f %5.1f %5.1f %5.1f\n", i, double(scores[0]), double(scores[1]),
                             double(scores[2]), double(scores[3]));
            ++*accepted;
            ++votes[b];
            if (q > 0.1f) ++strong[b];
            quads.push_back({scores[0], scores[1], scores[2], scores[3]});

            leader = 0;
            // The strict comparison gives a tie to the lower turn.
            for (int32_t d = 1; d < 4; ++d)
                if (votes[d] > votes[leader]) leader = d;
            runner = -1;
            for (int32_t d = 0; d < 4; ++d)
                if (d != leader && votes[d] >= 1 && (runner < 0 || votes[d] > votes[runner])) runner = d;
            // Stops at a lead of two votes, or at a smaller lead when the leader has at least two
            // votes, one of them strong, and the runner-up has no strong vote: 2 to 1 is then
            // enough. The margins below are skipped for this line, which does no harm because they
            // only break ties and the leader is ahead here.
            if (votes[leader] - votesOf(runner) >= 2 ||
                (votes[leader] >= 2 && votesOf(runner) < votes[leader] && strong[leader] > 0 &&
                 strongOf(runner) == 0))
                break;

            diff_rate4_min(scores, &b, &s);
            const float m = *std::min_element(scores, scores + 4);
            if (m != 0) {
                const int32_t d = int32_t(std::find(scores, scores + 4, m) - scores);
                float other = kNoReading * 2;
                for (int32_t e = 0; e < 4; ++e)
                    if (e != d) other = std::min(other, scores[e]);
                // Margins add up over the lines a turn has won: 200 with 260 as the next lowest
                // adds 0.3.
                margins[d] += (other - m) / m;
            } else {
                --*usable;
            }
        }
    } catch (const std::bad_alloc&) {
        // The destructors have already released the line's vectors and readings by this point.
        return kReadNoMemory;
    }
    if (votes[0] + votes[1] + votes[2] + votes[3] == 0) return kReadNoLine;
    int32_t chosen = leader;
    // Equal votes go to the turn with the larger total margin, and to the runner-up when the
    // margins are equal too.
    if (runner >= 0 && votes[leader] == votes[runner])
        chosen = margins[leader] > margins[runner] ? leader : runner;
    float best = kNoReading, margin = 0;
    for (const auto& quad : quads) {
        const float low = *std::min_element(quad.begin(), quad.end());
        // Only lines that favoured the chosen turn contribute to the reported score and margin.
        if (quad[size_t(chosen)] != low) continue;
        best = std::min(best, low);
        const size_t d = size_t(std::find(quad.begin(), quad.end(), low) - quad.begin());
        // This margin is taken against the opposite turn, not the second best: 200 at turn 1 and
        // 260 at turn 3 give 0.3. The largest one over the lines is reported.
        if (quad[d] != 0) margin = std::max(margin, (quad[(d + 2) % 4] - quad[d]) / quad[d]);
    }
    *direction = chosen;
    *bestScore = int32_t(best);
    *bestMargin = margin;
    *lineCount = count;
    return 0;
}

} // namespace tryzarn
