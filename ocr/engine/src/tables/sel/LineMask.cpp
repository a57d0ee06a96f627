/*
 * Each listed component is first unpacked into scratch, then scanned by maskArea in steps of half
 * a window, and the bands it finds are copied from the working image into the mask. buildMask
 * supplies the counting and writing functions and swaps x and y in them, so one scan serves both
 * directions. Marks are only ORed in, so areas add to each other and whatever the mask held before
 * the call stays.
 */
#include "tables/sel/LineMask.h"

#include "glyphread/Memory.h"
#include "tables/sel/SelRecords.h"

#include <algorithm>

namespace {

// The leftmost pixel is the highest bit: x = 10 reads byte 1 and shifts it right by 5.
bool bit(const uint8_t* image, int rowBytes, int x, int y) {
    return (image[size_t(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1;
}

struct Band {
    int first = -1, last = -1;
    bool none() const { return first < 0; }
};

// One area. Along is the direction the windows advance (columns for the horizontal mask); across
// lines are rows. write(line, from, to) ORs the working image's pixels of one across line into the
// mask over along positions from..to.
template <typename Count, typename Write>
int maskArea(int a1, int a2, int c1, int c2, int w, Count countAcross, Write write) {
    // At least 1, since the loop below advances by half and would never end with 0.
    const int half = std::max(1, w / 2);
    // An area shorter than the window gets a lower threshold. With LRATE 0.7 and w 40 a long area
    // needs more than 28 black pixels, one with a2 - a1 = 20 more than 14.
    const double T = LRATE * std::min(w, a2 - a1);
    const int lines = c2 - c1 + 1;
    auto* prev = static_cast<int*>(GR_MALLOC(sizeof(int) * size_t(std::max(lines, 1))));
    auto* cur = static_cast<int*>(GR_MALLOC(sizeof(int) * size_t(std::max(lines, 1))));
    if (!prev || !cur) {
        GR_FREE(prev);
        GR_FREE(cur);
        return kSelErrMemory;
    }
    // prev holds the counts of the half window before hs and cur those from hs on; their sum is
    // the count of the whole window.
    for (int k = 0; k < lines; ++k)
        prev[k] = countAcross(c1 + k, a1, std::min(a1 + half, a2) - 1);
    const int W = WAKUMRG;
    int previousCentre = a1;
    // An area with a2 - a1 below half gets no window and so no marks.
    for (int hs = a1 + half; hs <= a2; hs += half) {
        const int right = std::min(hs + half - 1, a2);
        for (int k = 0; k < lines; ++k)
            cur[k] = countAcross(c1 + k, hs, right);
        // Marks are w long before clamping to the area: with a1 0, w 20 and hs 10 they run from 1
        // to 20.
        const int end = std::max(hs + w / 2, w);
        const int from = std::max(a1, end - w + 1), to = std::min(a2, end);
        auto writeBand = [&](const Band& b) { write((b.first + b.last) / 2, from, to); };
        // P is the band closed last in this window and Q the one closed before it.
        Band P, Q;
        // Thins out bands that lie close together. A band with near neighbours on both sides is
        // not written from here: with W 5 and bands 8-10, 12-13 and 16-17, the gaps are 2 and 3,
        // so 12-13 is left out.
        auto close = [&](const Band& b) {
            if (P.none() && Q.none()) {
                writeBand(b);
            } else if (Q.none()) {
                // Skipping b is not final; the next close decides again, when the neighbour on the
                // other side is known.
                if (b.first - P.last >= W) writeBand(b);
                Q = P;
            } else {
                const bool nearP = b.first - P.last < W, pNearQ = P.first - Q.last < W;
                if (!(nearP && pNearQ)) writeBand(P);
                Q = P;
            }
            P = b;
        };
        Band open;
        for (int k = 0; k < lines; ++k) {
            const bool dense = prev[k] + cur[k] > T;
            if (dense) {
                if (open.none()) open.first = c1 + k;
                open.last = c1 + k;
            } else if (!open.none()) {
                close(open);
                open = Band{};
            }
        }
        // A band that reaches the last across line has no sparse line after it to close it.
        if (!open.none()) close(open);
        // The window's last band never gets a following neighbour, so it is written here in any
        // case, from the previous window's centre to the end of this one.
        if (!P.none()) write((P.first + P.last) / 2, std::max(a1, previousCentre), right);
        previousCentre = hs;
        // The second half of this window is the first half of the next, so each half is counted
        // once.
        std::swap(prev, cur);
    }
    GR_FREE(prev);
    GR_FREE(cur);
    return 0;
}

// The component's own pixels into scratch (rows of (x2 - x1 + 8) / 8 bytes from its box's corner).
void componentBits(const LB32& rec, int width, const SEL_LBL_SOURCE* source, uint8_t* scratch,
                   const int32_t* labelImage) {
    // The label image wins when both are given. One of the two is needed, as scratch is otherwise
    // left as it was.
    if (labelImage) {
        get_lbl_bit_lbimg(labelImage, width, &rec, scratch);
    } else if (source) {
        get_lbl_bit(source->page, source->rowbits, source->kkrects, source->prect2, source->singles, nullptr,
                    source->singleCount, source->pileCount, scratch, source->save, int32_t(rec.number));
    }
}

template <bool Vertical>
int buildMask(const int32_t* list, int listCount, const LB32* table, int w, const uint8_t* image,
              uint8_t* mask, int width, const SEL_LBL_SOURCE* source, uint8_t* scratch, int height,
              const int32_t* labelImage) {
    const int rowBytes = (width + 7) / 8;
    for (int i = 0; i < listCount; ++i) {
        const LB32& rec = table[list[i]];
        const int x1 = int(rec.xs), y1 = int(rec.ys);
        // The far edges are cut to the image because write indexes the image and the mask with
        // page positions.
        const int x2 = std::min(int(rec.xe), width - 1), y2 = std::min(int(rec.ye), height - 1);
        if (x2 < x1 || y2 < y1) continue;
        componentBits(rec, width, source, scratch, labelImage);
        // Uses the uncut xe, because scratch is laid out for the whole box: columns 10 to 25 give
        // (25 - 10 + 8) / 8 = 2 bytes.
        const int crb = (int(rec.xe) - x1 + 8) / 8;
        // Black pixels of the component on one across line between two along positions.
        auto countAcross = [&](int across, int from, int to) {
            int n = 0;
            for (int a = from; a <= to; ++a)
                n += Vertical ? bit(scratch, crb, across - x1, a - y1)
                              : bit(scratch, crb, a - x1, across - y1);
            return n;
        };
        // Density is judged on the component's own pixels, but the marks come from the working
        // image. Black pixels of other components on the same line are therefore copied too, and
        // white gaps stay white.
        auto write = [&](int across, int from, int to) {
            for (int a = from; a <= to; ++a) {
                const int x = Vertical ? across : a, y = Vertical ? a : across;
                if (bit(image, rowBytes, x, y))
                    mask[size_t(y) * rowBytes + x / 8] |= uint8_t(0x80 >> (x % 8));
            }
        };
        const int rc = Vertical ? maskArea(y1, y2, x1, x2, w, countAcross, write)
                                : maskArea(x1, x2, y1, y2, w, countAcross, write);
        // Marks of the areas handled before the failure remain in the mask.
        if (rc != 0) return rc;
    }
    return 0;
}

} // namespace

int SEL_mask_y_inner_new(const int32_t* list, int listCount, const LB32* table, int w, const uint8_t* image,
                         uint8_t* mask, int width, const SEL_LBL_SOURCE* source, uint8_t* scratch, int height,
                         const int32_t* labelImage) {
    return buildMask<false>(list, listCount, table, w, image, mask, width, source, scratch, height,
                            labelImage);
}

int SEL_mask_t_inner_new(const int32_t* list, int listCount, const LB32* table, int w, const uint8_t* image,
                         uint8_t* mask, int width, const SEL_LBL_SOURCE* source, uint8_t* scratch, int height,
                         const int32_t* labelImage) {
    return buildMask<true>(list, listCount, table, w, image, mask, width, source, scratch, height,
                           labelImage);
}
