// The character-level direction judgement: character-sized components of an area, a few of them
// picked across the area, each recognised in the four quarter-turn orientations by the outside
// OCR-control library, and a vote over the orientations that read best.
#include "EngineLog.h"
#include "qv/bitmap/Skew.h"
#include "qv/layout/Engine.h"
#include "qv/layout/ReadGate.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

using namespace qv::layout::engine;
using namespace qv::layout::readgate;

namespace {

// Turns a page or tile into one direction code by voting over a few characters. The dodido_chdir
// entries label connected components, the test_chdir functions merge them into character boxes,
// and get_chdir_prm2 picks some of the boxes and adds up one vote for each. A vote comes from
// votesOf, which hands the character to smplrcg at four successive quarter turns and keeps the
// closest reading. Result 10 is internal: it says too few boxes were usable, and makes the entries
// try again on an inverted copy. The grey enlarger, the log mode and the recogniser's function
// pointers are process-wide state, so they must be set up before a judgement starts.
constexpr const char kSource[] = "ImgFrmwk/KELVAFrmwk/M7BDKNIS/SRC/ktjchdir";

// Reject lists: codes whose shapes read alike in several orientations.
// Full-width Latin capitals H I N O P S X Z in Shift JIS.
const std::initializer_list<uint16_t> rjctlstE = {0x8267, 0x8268, 0x826D, 0x826E,
                                                  0x826F, 0x8272, 0x8277, 0x8279};
// Full-width letters H I N O P S X Z M W i l m n o p s u w x z d b q and digits 1 6 8 9 0, then the
// same in ASCII.
#define QV_ASCII_REJECTS                                                                                     \
    0x48, 0x49, 0x4E, 0x4F, 0x50, 0x53, 0x58, 0x5A, 0x4D, 0x57, 0x69, 0x6C, 0x6D, 0x6E, 0x6F, 0x70, 0x73,    \
        0x75, 0x77, 0x78, 0x7A, 0x64, 0x62, 0x71, 0x31, 0x36, 0x38, 0x39, 0x30
const std::initializer_list<uint16_t> rjctlstE_CHS = {
    0xA3C8, 0xA3C9, 0xA3CE, 0xA3CF, 0xA3D0, 0xA3D3, 0xA3D8, 0xA3DA, 0xA3CD, 0xA3D7,
    0xA3E9, 0xA3EC, 0xA3ED, 0xA3EE, 0xA3EF, 0xA3F0, 0xA3F3, 0xA3F5, 0xA3F7, 0xA3F8,
    0xA3FA, 0xA3E4, 0xA3E2, 0xA3F1, 0xA3B1, 0xA3B6, 0xA3B8, 0xA3B9, 0xA3B0, QV_ASCII_REJECTS};
const std::initializer_list<uint16_t> rjctlstE_CHT = {
    0xA2D6, 0xA2D7, 0xA2DC, 0xA2DD, 0xA2DE, 0xA2E1, 0xA2E6, 0xA2E8, 0xA2DB, 0xA2E5,
    0xA2F1, 0xA2F4, 0xA2F5, 0xA2F6, 0xA2F7, 0xA2F8, 0xA2FB, 0xA2FD, 0xA340, 0xA341,
    0xA343, 0xA2EC, 0xA2EA, 0xA2F9, 0xA2B0, 0xA2B5, 0xA2B7, 0xA2B8, 0xA2AF, QV_ASCII_REJECTS};
// Korean uses the single-byte codes alone, without a full-width set, and also rejects capital L
// (0x4C).
const std::initializer_list<uint16_t> rjctlstE_KS = {QV_ASCII_REJECTS, 0x4C};
#undef QV_ASCII_REJECTS
// Kanji alike in several orientations (the listed ones first).
const std::initializer_list<uint16_t> rjctlstJ = {0x889F, 0x88CD, 0x88E4, 0x88EA, 0x8950, 0x89A4, 0x89B3,
                                                  0x89F1, 0x8A8E, 0x8AB1, 0x8AC3, 0x8BA5, 0x8BE6, 0x8C5C,
                                                  0x8CC3, 0x8CC8, 0x8CFB, 0x8D48, 0x8D62, 0x8D91};
// Covers the ASCII punctuation ranges and 161 to 165; ASCII letters and digits pass, so a
// half-width letter or digit can still vote.
bool inHalfRejects(uint16_t c) {
    return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126) ||
           (c >= 161 && c <= 165);
}
bool in(std::initializer_list<uint16_t> list, uint16_t c) {
    return std::find(list.begin(), list.end(), c) != list.end();
}

// Marks an orientation without a usable reading. votesOf leaves it out of the comparison, so it
// cannot win even when all four orientations carry it.
constexpr int32_t kInfinite = INT32_MAX;

// A stated h_dpi wins; res_class counts only where h_dpi is 0, and an unlisted class falls back to
// 300.
int resolutionOf(const KTJBITMAP& b) {
    if (b.h_dpi) return b.h_dpi;
    switch (b.res_class) {
    case 1:
        return 200;
    case 2:
        return 240;
    case 4:
        return 400;
    default:
        return 300;
    }
}

// Reads h_dpi directly and not through resolutionOf, so a bitmap that gives only its res_class
// (h_dpi 0) is refused. The sizes in get_chdir_prm2 are computed from h_dpi and rely on this.
bool refused(const KTJBITMAP* b) {
    return !b || b->h_dpi <= 140 || b->v_dpi <= 140;
}

void trace(const char* marker, int line, const char* text) {
    if (state().logMode >= 3) LogWrite(marker, kSource, line, text);
}

// Stays null until setGreyDoubler is called. Below 240 dpi greyVoteOf then returns -2, which ends
// the whole judgement with -2.
GreyDoubleFn g_doubler = nullptr;

// The four orientations of a character bitmap; the vote 0..5, or -2.
int32_t votesOf(const KTJ_INF* d, KTJBITMAP ch, uint32_t threshold);

// One character cut from the 1-bit page.
int32_t voteOf(const KTJ_INF* d, const KTJBITMAP& page, const KTJBOX& box, uint32_t threshold) {
    const int w = box.xmax - box.xmin + 1, h = box.ymax - box.ymin + 1;
    const int rb = (w + 7) / 8;
    std::vector<uint8_t> bits(size_t(rb) * size_t(h));
    KTJBITMAP ch{};
    ch.data = bits.data();
    // Sets width, height and bpl of ch, so it has to come before the length is computed from them.
    copy_part_of_ktjbmp(&page, box.xmin, box.ymin, w, h, &ch);
    ch.h_dpi = ch.v_dpi = page.h_dpi;
    ch.res_class = page.res_class;
    ch.depth = 1;
    ch.length = int64_t(ch.bpl) * ch.height;
    return votesOf(d, ch, threshold);
}

// One character cut again from the 8-bit page image at the box plus the placement's corner,
// enlarged two times below 240 dpi and binarised on its own.
int32_t greyVoteOf(const KTJBITMAP& page, const KTJBOX& box, const KTJ_INF& placement, const KTJBITMAP& grey,
                   uint32_t threshold) {
    // The box is in tile coordinates and the placement's corner is the tile's position on the
    // page, so their sum addresses the page image. A box at 30 in a tile placed at 500 is cut at
    // 530.
    const int x0 = box.xmin + placement.rcgarea.xmin, y0 = box.ymin + placement.rcgarea.ymin;
    const int w = box.xmax - box.xmin + 1, h = box.ymax - box.ymin + 1;
    // A cut reaching past the page image would read outside its rows, so it fails instead of being
    // clipped. The failure of one character makes get_chdir_prm2 return -2 for the area.
    if (x0 < 0 || y0 < 0 || x0 + w > grey.width || y0 + h > grey.height || grey.depth != 8) return -2;
    const int r = page.h_dpi;
    std::vector<uint8_t> area;
    // Rows are padded to a multiple of four bytes: a width of 21 takes 24. The 255 fill below is
    // what the padding keeps after the row copies.
    int gw = w, gh = h, grb = (w + 3) / 4 * 4;
    if (r >= 240) {
        area.assign(size_t(grb) * size_t(gh), 255);
        for (int y = 0; y < h; ++y)
            std::memcpy(area.data() + size_t(y) * size_t(grb),
                        grey.data + size_t(y0 + y) * grey.bpl + size_t(x0), size_t(w));
    } else {
        if (!g_doubler) return -2;
        KELVAIMG src{};
        src.pData = grey.data;
        src.nDepth = 8;
        src.nWidth = grey.width;
        src.nHeight = grey.height;
        src.nLineBytes = grey.bpl;
        src.nXReso = src.nYReso = r;
        // The window's end coordinates are inclusive, hence the -1; the result is twice as wide
        // and high, and its buffer must be sized for that before the call.
        src.nStartX = x0, src.nStartY = y0, src.nEndX = x0 + w - 1, src.nEndY = y0 + h - 1;
        gw = 2 * w, gh = 2 * h, grb = (gw + 3) / 4 * 4;
        area.assign(size_t(grb) * size_t(gh), 255);
        KELVAIMG out{};
        out.pData = area.data();
        out.nLineBytes = grb;
        const int32_t scale[2] = {20, 0};
        if (g_doubler(&src, scale, &out) != 0) return -2;
    }
    // The 1-bit rows are padded to whole 32-bit words: a width of 42 gives (42 + 31) / 32 * 4 = 8
    // bytes.
    const int brb = (gw + 31) / 32 * 4;
    std::vector<uint8_t> bits(size_t(brb) * size_t(gh), 0);
    filterOtsu(area.data(), gw, gh, grb, 8, 0, bits.data(), brb);
    // On the second attempt only the tile's bits were inverted, while the grey page is still as it
    // came. Flipping the fresh binarisation brings the character to the same polarity as the tile
    // it was found in.
    if (page.inverted)
        for (uint8_t& v : bits)
            v = uint8_t(~v);
    KTJBITMAP ch{};
    ch.data = bits.data();
    ch.width = uint16_t(gw), ch.height = uint16_t(gh), ch.bpl = uint16_t(brb);
    ch.h_dpi = ch.v_dpi = uint16_t(r);
    ch.depth = 1;
    ch.length = int64_t(brb) * gh;
    return votesOf(&placement, ch, threshold);
}

// Takes ch by value because the loop repoints it at each turned bitmap. The turns build on each
// other, so orientation o has had o quarter turns. The pixels of orientation 0 belong to the
// caller; those of the later ones belong to the handle in turned, which every exit releases.
int32_t votesOf(const KTJ_INF* d, KTJBITMAP ch, uint32_t threshold) {
    ABITMAP cur{};
    copystruct_ktjbmp2abmp(&ch, &cur);
    ABMP_HANDLE turned = nullptr;
    int32_t dist[4];
    for (int o = 0; o < 4; ++o) {
        if (o > 0) {
            ABITMAP next{};
            ABMP_HANDLE hNext = abmp_rotate270(&next, &cur);
            if (!hNext) {
                abmp_free_handle(turned);
                return -2;
            }
            // The previous bitmap is released only now because cur still pointed into it while the
            // next turn was made. On the first turn the handle is still null.
            abmp_free_handle(turned);
            turned = hNext;
            cur = next;
            copystruct_abmp2ktjbmp(&cur, &ch);
        }
        KTJRECT rect{0, 0, ch.width - 1, ch.height - 1};
        uint16_t code = 0;
        int32_t found = 0;
        uint32_t distance = 0;
        // A negative answer, which includes the recogniser not being bound, fails the character
        // and through it the whole area.
        const int32_t rc = smplrcg(d, &ch, &rect, &code, &found, &distance, threshold);
        if (rc < 0) {
            abmp_free_handle(turned);
            return -2;
        }
        // A listed look-alike code in any orientation ends the character at once, even if an
        // earlier turn read well, since such a shape says nothing about direction. Code 6 becomes
        // an undecided vote (0), code 5 is counted separately as vote 5.
        if (rc == 6 || rc == 5) {
            abmp_free_handle(turned);
            return rc == 6 ? 0 : 5;
        }
        dist[o] = (!found || distance > threshold) ? kInfinite : int32_t(distance);
    }
    abmp_free_handle(turned);
    int best = -1;
    for (int o = 0; o < 4; ++o)
        if (dist[o] != kInfinite && (best < 0 || dist[o] < dist[best])) best = o;
    // Orientation index plus one is the direction code: a smallest distance at o = 2 gives 3. The
    // comparison above is strict, so of equal distances the earlier orientation wins.
    return best < 0 ? 0 : best + 1;
}

// The judgement of one labelled area; 10 when it gives fewer than two usable characters.
int32_t judgeArea(KTJ_INF* area, const KTJBITMAP& b, int32_t mode) {
    ABITMAP ab{};
    copystruct_ktjbmp2abmp(&b, &ab);
    // The area rectangle has inclusive corners while ARECT takes a corner with width and height,
    // hence the +1.
    const ARECT rect{area->rcgarea.xmin, area->rcgarea.ymin, area->rcgarea.xmax - area->rcgarea.xmin + 1,
                     area->rcgarea.ymax - area->rcgarea.ymin + 1};
    CLbl_data labels;
    trace("[TIME_S1]", __LINE__, "lbl_main2 Start");
    if (lbl_main2(&ab, &rect, &labels) != 0) return -2;
    trace("[TIME_E1]", __LINE__, "lbl_main2 End");
    // The recogniser gets a fresh descriptor and not the caller's: all character kinds and country
    // 0, so the Japanese reject lists apply whatever language the area names.
    KTJ_INF fresh{};
    fresh.chcategory = 1855;
    fresh.country = 0;
    trace("[TIME_S1]", __LINE__, "test_chdir Start");
    ab.flag = b.inverted; // carried over to the judged bitmap
    const int32_t rc = test_chdir(&fresh, &ab, b.h_dpi, &labels, mode);
    trace("[TIME_E1]", __LINE__, "test_chdir End");
    return rc;
}

} // namespace

namespace qv::layout::engine {
void setGreyDoubler(GreyDoubleFn fn) {
    g_doubler = fn;
}
} // namespace qv::layout::engine

extern "C" {

// Shifts the window so that column x lands on bit 0 of each output row. With x = 10 and width 12
// the source bytes are 1 and 2, the shift is 2 and a row takes 2 bytes; the last mask is 0xF0,
// clearing the four bits beyond the width. The window must lie inside the source, and the
// destination must hold height rows of that size. The size fields are set even when nothing is
// copied.
void copy_part_of_ktjbmp(const KTJBITMAP* s, int32_t x, int32_t y, int32_t width, int32_t height,
                         KTJBITMAP* d) {
    const int rb = (width + 7) / 8;
    const int firstByte = x >> 3, lastByte = (x + width - 1) >> 3;
    d->width = uint16_t(width);
    d->height = uint16_t(height);
    d->bpl = uint16_t(rb);
    // A window row spanning more than 1024 source bytes is not copied.
    if (width < 1 || lastByte - firstByte + 1 > 1024) return;
    const int shift = x & 7;
    const uint8_t lastMask = uint8_t(0xFF << ((8 - width % 8) % 8));
    for (int r = 0; r < height; ++r) {
        const uint8_t* in = s->data + size_t(y + r) * s->bpl + firstByte;
        const int n = lastByte - firstByte + 1;
        uint8_t* out = d->data + size_t(r) * size_t(rb);
        for (int i = 0; i < rb; ++i) {
            // Bytes beyond the window's last source byte count as 0 and are not read, which keeps
            // the last row inside the source buffer.
            const unsigned hi = i < n ? in[i] : 0u, lo = i + 1 < n ? in[i + 1] : 0u;
            out[i] = uint8_t((hi << shift | lo >> (8 - shift)) & 0xFF);
        }
        out[rb - 1] &= lastMask;
    }
}

// Maps a distance to 1 to 255 in steps of four, where a smaller value is a closer match: 400 gives
// 1, 401 gives 2, 1411 gives 1011 / 4 + 2 = 254, and anything larger gives 255.
uint32_t dist2cert(uint32_t distance) {
    if (distance <= 400) return 1;
    if (distance <= 1411) return (distance - 400) / 4 + 2;
    return 255;
}

// For certainties from 2 to 254 this is the first distance beyond the band that dist2cert maps to
// that value: 2 covers 401 to 403 and gives 404. Certainty 1 gives 400, the end of its own band.
uint32_t cert2dist(uint32_t certainty) {
    return certainty * 4 + 396;
}

// Orders by top edge, then left edge. The early break in reduce_box_with_max depends on the top
// edges ascending.
int sort_cmpb(const void* a, const void* b) {
    const auto* p = static_cast<const KTJBOX*>(a);
    const auto* q = static_cast<const KTJBOX*>(b);
    if (p->ymin != q->ymin) return p->ymin < q->ymin ? -1 : 1;
    if (p->xmin != q->xmin) return p->xmin < q->xmin ? -1 : 1;
    return 0;
}

// Joins overlapping boxes, such as the separate strokes of one character, while the union stays
// within limit, given in hundredths of a pixel. At limit 10000 a union from 0 to 99 is allowed (99
// * 100 + 100) and one from 0 to 100 is not. Sorts and compacts the caller's array in place;
// entries past the returned count are leftovers.
int32_t reduce_box_with_max(KTJBOX* boxes, int32_t count, int32_t limit) {
    for (int i = 0; i < count; ++i)
        boxes[i].flags &= uint16_t(~(8 | 16));
    std::qsort(boxes, size_t(count), sizeof(KTJBOX), sort_cmpb);
    constexpr uint16_t kAbsorbed = 16;
    // A box that has grown can overlap one it was compared with earlier, so passes repeat until
    // one merges nothing.
    for (bool merged = true; merged;) {
        merged = false;
        for (int i = 0; i < count; ++i) {
            KTJBOX& q = boxes[i];
            if (q.flags & kAbsorbed) continue;
            for (int j = i + 1; j < count; ++j) {
                KTJBOX& r = boxes[j];
                if (r.flags & kAbsorbed) continue;
                // Later boxes start no higher than this one, so none of them can overlap either.
                // Merging keeps this true: q takes in only boxes from further down the order, so
                // its ymin does not change.
                if (q.ymax < r.ymin) break;
                if (!(r.xmax >= q.xmin && q.xmax >= r.xmin && r.ymax >= q.ymin && q.ymax >= r.ymin)) continue;
                const int x1 = std::min(q.xmin, r.xmin), x2 = std::max(q.xmax, r.xmax);
                const int y1 = std::min(q.ymin, r.ymin), y2 = std::max(q.ymax, r.ymax);
                if ((x2 - x1) * 100 + 100 > limit || (y2 - y1) * 100 + 100 > limit) continue;
                q.xmin = int16_t(x1), q.xmax = int16_t(x2), q.ymin = int16_t(y1), q.ymax = int16_t(y2);
                r.flags |= kAbsorbed;
                merged = true;
            }
        }
    }
    int n = 0;
    for (int i = 0; i < count; ++i)
        if (!(boxes[i].flags & kAbsorbed)) boxes[n++] = boxes[i];
    return n;
}

// Counts boxes that continue the row or column of the given one. A row neighbour overlaps it
// vertically by about 80 % of the neighbour's own height and lies no further away sideways than
// the box's height; a column neighbour is the same with the axes exchanged. Boxes with flags 0 are
// skipped, so the candidate marks must be set for the whole array first.
int32_t cnt_lbl_tateyoko(const KTJBOX* boxes, int32_t count, int32_t index) {
    const KTJBOX& b = boxes[index];
    const int X1 = b.xmin, Y1 = b.ymin, X2 = b.xmax, Y2 = b.ymax;
    const int W = X2 - X1 + 1, H = Y2 - Y1 + 1;
    const long A = long(W) * H;
    int n = 0;
    for (int j = 0; j < count; ++j) {
        if (j == index || !boxes[j].flags) continue;
        const KTJBOX& o = boxes[j];
        const long area = long(o.xmax - o.xmin + 1) * (o.ymax - o.ymin + 1);
        // The smaller area must be at least half the larger, which keeps specks and large shapes
        // from counting as neighbours.
        const bool areasAlike = std::min(A, area) * 100 >= std::max(A, area) * 50;
        const bool row =
            o.ymin <= Y2 && o.ymax >= Y1 &&
            (std::min(Y2, int(o.ymax)) - std::max(Y1, int(o.ymin))) * 100 + 20 >= (o.ymax - o.ymin) * 80 &&
            (o.xmin < X1 ? o.xmax >= X1 - H : o.xmin <= X2 + H) && areasAlike;
        // The continue makes a box that satisfies both tests count once.
        if (row) {
            ++n;
            continue;
        }
        const bool column =
            o.xmin <= X2 && o.xmax >= X1 &&
            (o.xmax - o.xmin) * 80 <= (std::min(X2, int(o.xmax)) - std::max(X1, int(o.xmin))) * 100 + 20 &&
            (o.ymin < Y1 ? o.ymax >= Y1 - W : o.ymin <= Y2 + W) && areasAlike;
        if (column) ++n;
    }
    return n;
}

int32_t smplrcg(const KTJ_INF* d, const KTJBITMAP* z, const KTJRECT* rect, uint16_t* code, int32_t* found,
                uint32_t* distance, uint32_t threshold) {
    RGCHARBITMAP bitmap{};
    bitmap.dpi = uint32_t(resolutionOf(*z));
    bitmap.rowbytes = z->bpl;
    bitmap.height = z->height;
    bitmap.pixels = z->data;
    bitmap.rect[0] = 0;
    bitmap.rect[1] = 0;
    bitmap.rect[2] = uint16_t(z->width - 1);
    bitmap.rect[3] = uint16_t(z->height - 1);
    // Zero-filled because the returned count is not looked at: if the library writes no result,
    // code 0 is read below and taken as nothing recognised.
    RGCHARRESULT results[10] = {};
    RGCHARRESULTS block{10, 0, results};
    const uint64_t cat = d->chcategory;
    // Translates the six low kind bits of chcategory into the library's class mask. The usual 1855
    // sets all six, giving 8190.
    const int32_t mask = ((cat & 1) ? 1040 : 0) + ((cat & 2) ? 260 : 0) + ((cat & 4) ? 130 : 0) +
                         ((cat & 8) ? 4160 : 0) + ((cat & 16) ? 2080 : 0) + ((cat & 32) ? 520 : 0);
    const uint32_t engineMode = (cat & 0x700) ? 0x80030001u : 0x80030000u;
    RGCHAROPTION option{};
    option.option = (cat == 1855 ? 0x8003FFFFu : engineMode) | uint32_t(mask);
    if (!funcSetLangAndEngine || !funcExecMuki2) return -3;
    // Only countries 2 to 4 go through as they are; 0 and 1 both select language 1. The reject
    // lists further down still tell the two apart.
    const int32_t language = (d->country >= 2 && d->country <= 4) ? d->country : 1;
    funcSetLangAndEngine(language, mask, int32_t(engineMode));
    const uint16_t r[4] = {uint16_t(rect->xmin), uint16_t(rect->ymin), uint16_t(rect->xmax),
                           uint16_t(rect->ymax)};
    const int32_t answer = funcExecMuki2(r, &block, bitmap, option);
    // Callers here test only the sign, so -2 and -3 both end as a failed character.
    if (answer != 0) return (answer & 0xFFFF) == 1 ? -2 : -3;
    const uint16_t c = results[0].code;
    if (c == 0 || c == 0xFFFD || c == 0xFFFF) {
        *code = c;
        *found = 0;
        *distance = 0;
    } else {
        *code = c;
        *found = 1;
        *distance = results[0].distance;
    }
    const uint8_t kind = d->country;
    // Country 1 has no reject list, so its readings are used as they stand.
    if (kind > 4 || kind == 1 || !*found) return 0;
    // Rejects a listed code only when it was read closely enough to be believed; a poor reading is
    // returned as 0 with its distance and left to the caller's threshold.
    auto alike = [&](bool listed) {
        if (listed && *distance < threshold) {
            *distance = 0;
            return 6;
        }
        return 0;
    };
    if (kind == 0) {
        if (in(rjctlstE, c)) {
            *distance = 0;
            return 5;
        }
        // A non-zero high byte means a two-byte code, looked up among the kanji; single-byte codes
        // go through the half-width ranges.
        return alike((c >> 8) ? in(rjctlstJ, c) : inHalfRejects(c));
    }
    const auto& e = kind == 2 ? rjctlstE_CHS : kind == 3 ? rjctlstE_CHT : rjctlstE_KS;
    if (in(e, c)) {
        *distance = 0;
        return 5;
    }
    return 0;
}

int32_t get_chdir_prm(KTJ_INF* d, const KTJBITMAP* b, KTJBOX* boxes, int32_t n, int32_t mode) {
    return get_chdir_prm2(d, b, boxes, n, nullptr, nullptr, mode);
}

// Picks up to N boxes, has each vote and returns the leading direction, or 0, 5, -2 or 10. The box
// flags carry the selection from step to step, so the steps depend on their order. With both
// second and grey the characters are cut again from the grey page and second's language applies;
// otherwise they come from b and d is used.
int32_t get_chdir_prm2(KTJ_INF* d, const KTJBITMAP* b, KTJBOX* boxes, int32_t n, KTJ_INF* second,
                       const KTJBITMAP* grey, int32_t mode) {
    const int r = b->h_dpi;
    const bool regrey = second && grey;
    const int N = regrey && r < 200 ? 15 : 7;
    // 1. Candidates.
    int nc = 0;
    for (int i = 0; i < n; ++i) {
        KTJBOX& x = boxes[i];
        // Sizes are kept in hundredths of a pixel to stay in integers. At 200 dpi a candidate is
        // 11 to 65 pixels each way, and its width is 92 to 135 % of its height.
        const int w100 = (x.xmax - x.xmin) * 100 + 100, h = x.ymax - x.ymin + 1;
        const int q = h > 0 ? w100 / h : 0;
        const bool cand = q >= 92 && q <= 135 && w100 > 5 * r && h * 100 > 5 * r && w100 <= 13000 * r / 400 &&
                          h * 100 <= 13000 * r / 400;
        x.flags = cand ? 1 : 0;
        nc += cand;
    }
    // 2. Selected: of a typical size, with a neighbour in its row or column.
    const int lo = 16 * r / 200 - 1, hi = 36 * r / 200;
    // At 200 dpi the limits are 15 and 36, so dx and dy of 15 to 35 pass, which is a size of 16 to
    // 36 pixels.
    std::vector<int> selected;
    for (int i = 0; i < n; ++i) {
        const KTJBOX& x = boxes[i];
        if (x.flags != 1) continue;
        const int dx = x.xmax - x.xmin, dy = x.ymax - x.ymin;
        if (lo <= dx && dx < hi && lo <= dy && dy < hi && cnt_lbl_tateyoko(boxes, n, i) >= 1)
            selected.push_back(i);
    }
    for (int i : selected)
        boxes[i].flags |= 4;
    // 3. Three of the selected, spread over them, or all of them.
    const int s = int(selected.size());
    // Takes the quarter, middle and three-quarter positions: of 8 selected these are indices 2, 4
    // and 6. Boxes sorted from top to bottom thus give picks from different heights of the area.
    std::vector<int> picks;
    if (s > 3)
        picks = {selected[size_t(s / 2 - s / 4)], selected[size_t(s / 2)], selected[size_t(s / 2 + s / 4)]};
    else
        picks = selected;
    for (int i : picks)
        boxes[i].flags = 2;
    // Puts the selected boxes that were not picked back to 1, so that step 4 can still draw on
    // them. Picked ones hold 2 and are unaffected.
    for (int i : selected)
        boxes[i].flags &= uint16_t(~4);
    // 4. Fill up to N from the remaining candidates, spread over them.
    const int k = int(picks.size());
    const int R = N - k, e = nc - k;
    if (R > 0 && e > 0) {
        std::vector<int> pos(static_cast<size_t>(R));
        // With 43 candidates, 3 picks and N = 7, R is 4 and e is 40; the step is 40 / 5 = 8 and
        // the positions are 4, 12, 20 and 28 among the remaining candidates. Here e is greater
        // than R, so the step is at least 1 and the positions ascend, as the single pass below
        // needs. With nc up to N, all remaining candidates are taken.
        if (nc > N) {
            const int step = e / (N + 1 - k);
            for (int i = 0; i < R; ++i)
                pos[size_t(i)] = e / 2 + (i - R / 2) * step;
        } else {
            for (int i = 0; i < R; ++i)
                pos[size_t(i)] = i;
        }
        int slot = 0, count = 0;
        for (int i = 0; i < n && slot < R && count < e; ++i) {
            if (boxes[i].flags != 1) continue;
            if (count == pos[size_t(slot)]) {
                boxes[i].flags = 2;
                ++slot;
            }
            ++count;
        }
    }
    std::vector<int> picked;
    for (int i = 0; i < n; ++i)
        if (boxes[i].flags == 2) picked.push_back(i);
    // 5.
    if (picked.size() < 2) return 10;
    // 6., 7. Recognition in four orientations.
    const uint32_t threshold = mode == 1 ? 1050 : 4050;
    // Indexed by the vote itself: 0 undecided, 1 to 4 a direction, 5 a rejected letter or digit.
    // Negative votes must be caught before the increment.
    int votes[6] = {};
    for (int i : picked) {
        const int32_t v =
            regrey ? greyVoteOf(*b, boxes[i], *second, *grey, threshold) : voteOf(d, *b, boxes[i], threshold);
        if (v < 0) return -2;
        ++votes[v];
    }
    // 8.
    int best = 1;
    for (int dir = 2; dir <= 4; ++dir)
        if (votes[dir] > votes[best]) best = dir;
    int ties = 0;
    for (int dir = 1; dir <= 4; ++dir)
        ties += votes[dir] == votes[best];
    // A direction needs at least two votes and no equal rival: three votes each for 1 and 3 give
    // 0. Three or more votes of 5 turn the undecided result into 5, no judgement possible.
    if (ties >= 2 || votes[best] < 2) return votes[5] < 3 ? 0 : 5;
    return best;
}

namespace {

// The labelled components no larger than half an inch each way at `r` dpi, as boxes merged up to that
// size; their count after the merge.
int characterBoxes(const LBL_DATA* labels, int32_t r, std::vector<KTJBOX>* boxes) {
    boxes->reserve(size_t(labels->count) + 3);
    for (int64_t i = 1; i <= labels->count; ++i) {
        const KRECT& k = labels->rects[i];
        if ((k.x2 - k.x1 + 1) * 100 <= 50 * r && (k.y2 - k.y1 + 1) * 100 <= 50 * r)
            boxes->push_back(KTJBOX{0, 0, int16_t(k.x1), int16_t(k.y1), int16_t(k.x2), int16_t(k.y2)});
    }
    trace("[TIME_S2]", __LINE__, "reduce_box_with_max Start");
    const int n = reduce_box_with_max(boxes->data(), int32_t(boxes->size()), 50 * r);
    trace("[TIME_E2]", __LINE__, "reduce_box_with_max End");
    return n;
}

} // namespace

int32_t test_chdir(KTJ_INF* d, const ABITMAP* bitmap, int32_t r, const LBL_DATA* labels, int32_t mode) {
    std::vector<KTJBOX> boxes;
    const int n = characterBoxes(labels, r, &boxes);
    KTJBITMAP b{};
    copystruct_abmp2ktjbmp(bitmap, &b);
    // Set after the conversion so that the resolution handed in and the inversion mark are what
    // get_chdir_prm sees.
    b.h_dpi = b.v_dpi = uint16_t(r);
    b.inverted = bitmap->flag;
    trace("[TIME_S2]", __LINE__, "get_chdir_prm Start");
    const int32_t rc = get_chdir_prm(d, &b, boxes.data(), n, mode);
    trace("[TIME_E2]", __LINE__, "get_chdir_prm End");
    return rc;
}

// The components come from the 1-bit tile while the pixels to recognise come from secondImage,
// which is given the tile's resolution because both are taken to share one scale.
int32_t test_chdir2(KTJ_INF* d, const ABITMAP* bitmap, int32_t r, const LBL_DATA* labels, KTJ_INF* second,
                    const ABITMAP* secondImage, int32_t mode) {
    std::vector<KTJBOX> boxes;
    const int n = characterBoxes(labels, r, &boxes);
    KTJBITMAP b{}, g{};
    copystruct_abmp2ktjbmp(bitmap, &b);
    b.h_dpi = b.v_dpi = uint16_t(r);
    b.inverted = bitmap->flag;
    copystruct_abmp2ktjbmp(secondImage, &g);
    g.h_dpi = g.v_dpi = uint16_t(r);
    trace("[TIME_S2]", __LINE__, "get_chdir_prm2 Start");
    const int32_t rc = get_chdir_prm2(d, &b, boxes.data(), n, second, &g, mode);
    trace("[TIME_E2]", __LINE__, "get_chdir_prm2 End");
    return rc;
}

int32_t dodido_chdir3(KTJ_INF* tile, KTJBITMAP* bitmap, KTJ_INF* placement, KTJBITMAP* pageImage,
                      int32_t mode) {
    LogExtDodidoIn("dodido_chdir3", tile, bitmap, placement);
    int32_t rc;
    if (!tile || !placement || !pageImage || refused(bitmap) || bitmap->depth != 1) {
        rc = -2;
    } else {
        // Runs once on the tile and, if that gives 10, once on its inverted copy. The page image
        // is handed over unchanged both times; the inverted mark, passed on through ab.flag, tells
        // greyVoteOf to flip its own binarisation.
        auto judge = [&](const KTJBITMAP& b) {
            ABITMAP ab{}, grey{};
            copystruct_ktjbmp2abmp(&b, &ab);
            copystruct_ktjbmp2abmp(pageImage, &grey);
            const ARECT rect{tile->rcgarea.xmin, tile->rcgarea.ymin,
                             tile->rcgarea.xmax - tile->rcgarea.xmin + 1,
                             tile->rcgarea.ymax - tile->rcgarea.ymin + 1};
            CLbl_data labels;
            trace("[TIME_S1]", __LINE__, "lbl_main2 Start");
            if (lbl_main2(&ab, &rect, &labels) != 0) return -2;
            trace("[TIME_E1]", __LINE__, "lbl_main2 End");
            KTJ_INF fresh{};
            fresh.chcategory = 1855;
            ab.flag = b.inverted;
            trace("[TIME_S1]", __LINE__, "test_chdir2 Start");
            const int32_t r = test_chdir2(&fresh, &ab, b.h_dpi, &labels, placement, &grey, mode);
            trace("[TIME_E1]", __LINE__, "test_chdir2 End");
            return r;
        };
        rc = judge(*bitmap);
        // Only 10 leads to a second attempt; an undecided 0 or a failure is returned as it is. A
        // second 10 becomes 5, so the internal code does not reach the caller.
        if (rc == 10) {
            std::vector<uint8_t> inv(size_t(bitmap->bpl) * bitmap->height);
            for (size_t i = 0; i < inv.size(); ++i)
                inv[i] = uint8_t(~bitmap->data[i]);
            KTJBITMAP copy = *bitmap;
            copy.data = inv.data();
            copy.inverted = 1;
            rc = judge(copy);
            if (rc == 10) rc = 5;
        }
    }
    LogExtDodidoOut("dodido_chdir3", rc);
    return rc;
}

int32_t dodido_chdir2(KTJ_INF* area, KTJBITMAP* bitmap, int32_t mode) {
    LogExtDodidoIn("dodido_chdir2", area, bitmap, nullptr);
    int32_t rc;
    if (!area || refused(bitmap) || bitmap->depth != 1) {
        rc = -2;
    } else {
        rc = judgeArea(area, *bitmap, mode);
        if (rc == 10) {
            // Light print on a dark ground: the inverted copy.
            std::vector<uint8_t> inv(size_t(bitmap->bpl) * bitmap->height);
            for (size_t i = 0; i < inv.size(); ++i)
                inv[i] = uint8_t(~bitmap->data[i]);
            // Only the copy is pointed at the inverted pixels, so the caller's bitmap stays as it
            // was. The buffer inv has to outlive the judgement that reads it.
            KTJBITMAP copy = *bitmap;
            copy.data = inv.data();
            copy.inverted = 1;
            rc = judgeArea(area, copy, mode);
            if (rc == 10) rc = 5;
        }
    }
    LogExtDodidoOut("dodido_chdir2", rc);
    return rc;
}
}
