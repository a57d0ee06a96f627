/*
 * Looks for a framed mark in the image around a text line, reads the text inside it and joins the
 * characters to the line. Both entry functions cut a one-bit working window, label its connected
 * components and let SMEFrameRemoval decide whether there is a mark while it wipes the frame and
 * stray specks. What remains is recognised with a fixed dictionary type, filtered, scaled back and
 * merged through ext_AddOcrCharacter. SecurityMarkExtraction works on the line's page image and
 * also tests the recognition score and adjusts candidates, whereas SecurityMarkExtraction2 starts
 * from a bitmap that it doubles and smooths. The window and labels are freed on each path, and the
 * new characters either pass to the line or are freed.
 */
#include "colour/securitymark/SecurityMark.h"

#include "forms/extractword/ExtRecords.h"
#include "glyphread/Dib.h"
#include "glyphread/Memory.h"
#include "glyphread/TextImage.h"
#include "regions/slant/SlantOcr.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Overrides dictionaryType in a local copy of the recognition parameters, so the caller's own
// setting is not changed.
constexpr uint32_t kMarkCategories = 0x8001030D;

// The ten candidate codes of a character, the first being its code.
uint16_t candidate(const tagCharColor* c, int position) {
    // Positions count from 1: position 1 is code itself, position 2 is moreCands[0] and position
    // 10 is moreCands[8].
    return position == 1 ? c->code : c->moreCands[position - 2].code;
}

// Position (1 to 10) of a code among the candidates, 0 when absent.
int positionOf(const tagCharColor* c, uint16_t code) {
    for (int p = 1; p <= 10; ++p)
        if (candidate(c, p) == code) return p;
    return 0;
}

// The second candidate of c becomes `code` when it stands third or later, or when it is absent and
// one of the two look-alikes leads. 1 when it was set, 0 when the code leads already (first two),
// -1 when neither.
int correct(tagCharColor* c, uint16_t code, uint16_t likeA, uint16_t likeB) {
    const int p = positionOf(c, code);
    const uint16_t first = candidate(c, 1), second = candidate(c, 2);
    // Only the second candidate is ever overwritten; the leading code stays. A code found at
    // position 5 is copied to position 2 with result 1, while an absent code brought in by a
    // look-alike in the first two places gives 2.
    if (p >= 3 || (p == 0 && (first == likeA || first == likeB || second == likeA || second == likeB))) {
        c->moreCands[0].code = code;
        return p >= 3 ? 1 : 2;
    }
    return p ? 0 : -1;
}

// The leftmost pixel of a byte is its highest bit: x = 10 lies in byte 1 under mask 0x20.
void clearBit(uint8_t* row, int x) {
    row[x >> 3] = uint8_t(row[x >> 3] & ~(0x80 >> (x & 7)));
}

// Wipes one component from both the label image and the window. Only pixels that carry its number
// are touched, so text lying inside a frame's box survives when the frame is erased.
void erase(const LB& l, uint16_t* labelImage, uint8_t* window, int width, int bytesPerRow) {
    for (int y = l.ys; y <= l.ye; ++y)
        for (int x = l.xs; x <= l.xe; ++x) {
            uint16_t& v = labelImage[size_t(y) * size_t(width) + size_t(x)];
            if (v != l.number) continue;
            v = 0;
            clearBit(window + size_t(y) * size_t(bytesPerRow), x);
        }
}

// Leaves the record with a null list and a count of 0. Rows are not touched.
void freeChars(VUMOOCR_LAYOUT_STRUCTURE* r) {
    for (uint32_t i = 0; r->chars && i < r->charCount; ++i)
        GR_FREE(r->chars[i]);
    GR_FREE(r->chars);
    r->chars = nullptr;
    r->charCount = 0;
}

} // namespace

GR_BEGIN_C

void PixNumTable(uint8_t table[256]) {
    // Entry i is the number of set bits in i, so 0xF0 gives 4. The table lets black pixels be
    // counted a byte at a time.
    for (int i = 0; i < 256; ++i)
        table[i] = uint8_t(__builtin_popcount(unsigned(i)));
}

// Sets *found when the window looks like a framed mark, and erases the frame and small leftovers
// from window and labelImage together. Returns 0 with or without a mark; an error means unusable
// dimensions. Several later tests compare with s, the enlargement of the window.
int SMEFrameRemoval(int s, const LB* labels, int n, uint16_t* labelImage, uint8_t* window, int W, int H,
                    int bytesPerRow, int* found) {
    *found = 0;
    if (W < 1 || H < 1 || W > 8 * bytesPerRow) return SME_ERR_GEOMETRY;
    int frame = -1, heightSum = 0, B = 0, T0 = H, right = -1, rightmost = -1;
    for (int i = 0; i < n; ++i) {
        const LB& l = labels[i];
        const int h = l.ye - l.ys + 1;
        if (h <= 0) return SME_ERR_GEOMETRY;
        heightSum += h;
        const double aspect = double(l.xe - l.xs + 1) / h, hs = double(h) / s;
        // A frame candidate is wider than tall, within limits, and has at least two other
        // components wholly inside its box. At s = 2 a box of 200 by 50 has aspect 4 and scaled
        // height 25, so it passes.
        if (aspect > 1.8 && aspect < 10 && hs >= 4 && hs <= 74) {
            int inside = 0;
            for (int j = 0; j < n && inside < 2; ++j)
                inside += j != i && labels[j].xs >= l.xs && labels[j].xe <= l.xe && labels[j].ys >= l.ys &&
                          labels[j].ye <= l.ye;
            if (inside >= 2) {
                frame = i;
                break;
            }
        }
        B = std::max<int>(B, l.ye);
        T0 = std::min<int>(T0, l.ys);
        // The strict comparison keeps the first of several components that end at the same column.
        if (l.xe > right) right = l.xe, rightmost = i;
    }
    std::vector<char> erased(size_t(std::max(n, 1)), 0);
    if (frame >= 0) {
        *found = 1;
        erase(labels[frame], labelImage, window, W, bytesPerRow);
        erased[size_t(frame)] = 1;
    }
    const double band = B - T0 + 1;
    for (int i = 0; i < n; ++i) {
        if (erased[size_t(i)]) continue;
        const LB& l = labels[i];
        const int w = l.xe - l.xs + 1, h = l.ye - l.ys + 1;
        bool drop = false;
        // A long flat component on the uppermost or lowest line also counts as a frame, for
        // instance when only one rule of it is left. It must be over four times as wide as high
        // and span three times the mean height: with a mean of 20, xe - xs must be at least 60.
        if (i != frame && (l.ye == B || l.ys == T0) && double(w) / h > 4 &&
            double(l.xe - l.xs) >= 3.0 * heightSum / n) {
            frame = i;
            *found = 1;
            // Applies only once a frame is known. At s = 2 both sides must be at most 7 pixels.
            drop = true;
        } else if (frame >= 0 && h - 1 < 3.5 * s && w - 1 < 3.5 * s) {
            // Small marks outside the middle third of the window.
            const int centre = (l.xs + l.xe) / 2;
            drop = centre < W / 3 || centre > 2 * W / 3;
        }
        // The component furthest right goes as well when it is small against the band, lies at
        // middle height, and every other component ends before it begins.
        if (!drop && i == rightmost) {
            const double centre = (l.ys + l.ye) / 2.0;
            bool alone = true;
            for (int j = 0; j < n && alone; ++j)
                alone = j == i || labels[j].xe < l.xs;
            drop = centre > band / 3 && centre < 2 * band / 3 && w < 0.55 * band && h < 0.55 * band && alone;
        }
        // Components one pixel thick are dropped whatever the tests above said.
        if (h == 1 || w == 1) drop = true;
        if (drop) {
            erase(l, labelImage, window, W, bytesPerRow);
            erased[size_t(i)] = 1;
        }
    }
    // The window's own shape can also settle it: with suitable proportions and 2 to 15 components
    // it is taken as a mark even if no frame was seen. The count includes components erased above.
    const double aspect = double(W) / H, hs = double(H) / s;
    if (aspect > 1.8 && aspect < 10 && hs >= 4 && hs <= 74 && n >= 2 && n <= 15) *found = 1;
    return 0;
}

// Lower scores are better. The mean may exceed the reference by less than 50, or the mean without
// the first or without the last character must be below it, so one bad character at an end does
// not reject the rest. With reference 300, scores of 200, 200 and 900 average 433 but give 200
// without the last, and pass.
int SMEScoreAccepted(tagCharColor* const* chars, uint32_t n, int32_t reference) {
    uint64_t sum = 0;
    for (uint32_t i = 0; i < n; ++i)
        sum += chars[i]->real;
    int64_t average = reference, first = 0, last = 0;
    if (n > 0) {
        // An empty list keeps the reference as its average and is accepted.
        average = int64_t(sum / n);
        if (n > 1) {
            first = int64_t((sum - chars[0]->real) / (n - 1));
            last = int64_t((sum - chars[n - 1]->real) / (n - 1));
        }
    }
    return average < reference + 50 || first < reference || last < reference;
}

// Adjusts candidates in one row, or in the whole record when index is negative. Apart from 2 for a
// null record it returns 0 whether or not something changed, so callers learn nothing from the
// result.
int SMECheckCategory(int index, VUMOOCR_LAYOUT_STRUCTURE* record) {
    if (!record) return 2;
    tagCharColor** chars = record->chars;
    uint32_t m = record->charCount;
    if (index >= 0) {
        if (uint32_t(index) >= record->rowCount || !record->rows || !record->rows[index]) return 0;
        chars = record->rows[index]->chars;
        m = record->rows[index]->charCount;
    }
    if (!chars) return 0;
    // Related persons only: the character before the pair for "related" and "person".
    for (uint32_t k = 1; m > 4 && k + 1 < m; ++k) {
        if (!chars[k] || !chars[k + 1] || !chars[k - 1]) continue;
        if (chars[k]->code != 0x8C57 || chars[k + 1]->code != 0x8ED2) continue;
        const int r = correct(chars[k - 1], 0x8AD6, 0x897B, 0x895B);
        // A code brought in by a look-alike ends the search. One moved up from a lower place ends
        // it only for a whole record; within a row the scan goes on.
        if (r == 2 || (r == 1 && index < 0)) return 0;
    }
    // Company confidential: the character after "outside" that follows "company" or "person".
    for (uint32_t k = 1; m > 2 && k + 1 < m; ++k) {
        if (!chars[k] || !chars[k + 1] || !chars[k - 1]) continue;
        if (chars[k]->code != 0x8A4F || (chars[k - 1]->code != 0x8ED0 && chars[k - 1]->code != 0x8ED2))
            continue;
        // The first change ends the search, so at most one such pattern is corrected per call.
        if (correct(chars[k + 1], 0x94E9, 0x8AEC, 0x9688) > 0) return 0;
    }
    return 0;
}

// Positions in rect are multiplied by s to reach the page image. A return of 0 also covers finding
// no mark; *found tells the two apart. The line is extended only after the frame test and the
// score test have passed.
int SecurityMarkExtraction(int, int markFlag, int referenceScore, int, const VUMOOCR_RECOGNIZE_PARAM* param,
                           int lineIndex, int s, const VUMOOCR_AREA* rect, int, int deleteEnglish, int* found,
                           VUMOOCR_LAYOUT_STRUCTURE* line) {
    if (found) *found = 0;
    const VUMOOCR_IMAGE* page = line ? line->image : nullptr;
    if (s <= 0 || !page || !page->bits || page->rowBytes <= 0 || page->rows <= 0 || !rect || !found)
        return SME_ERR_GEOMETRY;
    if (!(rect->left < rect->right && rect->top < rect->bottom)) return 0;
    const int imageWidth = page->rowBytes * 8;
    // Evaluated from left to right, this rounds down to a byte boundary: s = 3 and left = 7 give
    // 21, then 16. Starting on a whole byte lets rows be copied with memcpy instead of bit shifts.
    const int x0 = s * rect->left / 8 * 8;
    // The window reaches 20 rect units further right than the line, but not past the last image
    // column.
    const int xr = std::min(s * (rect->right + 20), imageWidth - 1);
    int x1 = xr | 7;
    if (x1 > imageWidth - 1) {
        x1 = imageWidth - 1;
        if (!(x0 < x1)) return 0;
    }
    // Rows below the page's last one are not read.
    const int y0 = s * rect->top, y1 = std::min(s * rect->bottom, int(page->rows) - 1);
    if (x0 >= x1 || y0 >= y1) return 0;
    // This corrects the characters the line already has, and happens before the size tests, so it
    // takes effect even where no mark is looked for.
    if (markFlag == 0) SMECheckCategory(lineIndex, line);
    const double h = double(rect->bottom - rect->top + 1) / s, w = double(rect->right - rect->left + 1) / s;
    if (h > 75 || h < 3.5 || w < 24 || !line->root) return 0;

    // W and H count both end pixels. Rows are padded to four bytes: W = 40 takes 5 bytes of data
    // and rb = 8.
    const int W = x1 - x0 + 1, H = y1 - y0 + 1, bytes = x1 / 8 - x0 / 8 + 1, rb = (x1 - x0 + 32) / 32 * 4;
    auto* buf = static_cast<uint8_t*>(GR_CALLOC(size_t(rb) * size_t(H), 1));
    if (!buf) return SME_ERR_MEMORY;
    uint8_t bits[256];
    PixNumTable(bits);
    long black = 0;
    for (int y = 0; y < H; ++y) {
        const uint8_t* src = page->bits + size_t(y0 + y) * page->rowBytes + x0 / 8;
        uint8_t* dst = buf + size_t(y) * rb;
        std::memcpy(dst, src, size_t(bytes));
        for (int b = 0; b <= bytes / 2; ++b)
            black += bits[dst[b]];
    }
    // A mark on a dark ground: its left half more than half black.
    if (black > long(W) * H / 4 && H > 2)
        for (int y = 1; y < H - 1; ++y)
            for (int b = 0; b < bytes; ++b)
                buf[size_t(y) * rb + b] = uint8_t(~buf[size_t(y) * rb + b]);
    // Clears the outermost columns, the row padding and then the first and last rows, leaving a
    // white edge around the window. It must follow the inversion, which can turn those columns
    // black.
    for (int y = 0; y < H; ++y) {
        uint8_t* row = buf + size_t(y) * rb;
        clearBit(row, 0);
        clearBit(row, W - 1);
        for (int b = bytes; b < rb; ++b)
            row[b] = 0;
    }
    std::memset(buf, 0, size_t(rb));
    std::memset(buf + size_t(H - 1) * rb, 0, size_t(rb));

    LB* labels = nullptr;
    uint16_t count = 0;
    uint16_t* labelImage = nullptr;
    // Common exit that releases the window, the labels and the label image, then passes the result
    // through.
    auto done = [&](int r) {
        GR_FREE(buf);
        GR_FREE(labels);
        GR_FREE(labelImage);
        return r;
    };
    // An image without components is no error, merely no mark.
    if (int r = GetLabelDataLabelImage(&labels, &count, buf, W, H, rb, nullptr, nullptr, nullptr, &labelImage,
                                       1, 0))
        return done(r == LB_NOLABEL ? 0 : r);
    if (count < 2) return done(0);
    if (int r = SMEFrameRemoval(s, labels, count, labelImage, buf, W, H, rb, found)) return done(r);
    if (!*found) return done(0);
    if (line->charCount == 0) return done(0);

    VUMOOCR_IMAGE image{};
    image.resolution = page->resolution;
    image.rowBytes = uint16_t(rb);
    image.rows = uint16_t(H);
    image.bits = buf;
    // The buffer starts at the byte boundary, so the area restores the true left edge: s = 2 and
    // left = 13 give 26 - 24 = 2.
    image.area = VUMOOCR_AREA{uint16_t(s * rect->left - x0), 0, uint16_t(xr - x0), uint16_t(H - 1)};
    VUMOOCR_RECOGNIZE_PARAM copy{};
    if (param) copy = *param;
    copy.dictionaryType = kMarkCategories;
    VUMOOCR_LAYOUT_STRUCTURE recog{};
    int r = sla_ocr_text(image, &copy, &recog);
    // Each filter runs only if the steps before it succeeded; the first error code is kept and
    // returned.
    if (!r && deleteEnglish) r = ext_DeleteEnglishCharacter(&recog);
    if (!r) r = ext_DeleteEquivalentCharacter(&recog);
    if (r) {
        freeChars(&recog);
        *found = 0;
        return done(r);
    }
    for (uint32_t i = 0; i < recog.charCount; ++i) {
        tagCharColor* c = recog.chars[i];
        for (VUMOOCR_AREA* a : {&c->imageArea, &c->recogArea}) {
            // From window pixels back to the units of rect: with s = 2 and x0 = 24, a left of 10
            // becomes 5 + 12 = 17.
            a->left = uint16_t(a->left / s + x0 / s), a->right = uint16_t(a->right / s + x0 / s);
            a->top = uint16_t(a->top / s + y0 / s), a->bottom = uint16_t(a->bottom / s + y0 / s);
        }
    }
    const bool accepted = SMEScoreAccepted(recog.chars, recog.charCount, referenceScore) != 0;
    if (!accepted) {
        *found = 0;
        freeChars(&recog);
        return done(0);
    }
    // Index -1 treats the mark's characters as one list, and this comes after the score test so
    // that rejected text is not worked on.
    SMECheckCategory(-1, &recog);
    tagCharColor** joined = nullptr;
    uint32_t total = 0;
    VUMOOCR_LAYOUT_STRUCTURE* added = &recog;
    // On success the joined array replaces the line's, and only the two old pointer arrays are
    // freed, since the characters now belong to the line. On failure the line keeps its own list
    // and the new characters are freed.
    if (ext_AddOcrCharacter(&line, &added, &joined, &total) == 0) {
        GR_FREE(line->chars);
        line->chars = joined;
        line->charCount = total;
        GR_FREE(recog.chars);
    } else {
        freeChars(&recog);
    }
    *found = 1;
    return done(0);
}

// Variant for a word bitmap. The work image is at twice the bitmap's size whatever s is; s only
// scales the resulting boxes. Returns 0 when the word is unsuitable or holds no mark.
int SecurityMarkExtraction2(const VUMOOCR_BITMAP* word, const VUMOOCR_RECOGNIZE_PARAM* param, int s,
                            int deleteEnglish, VUMOOCR_LAYOUT_STRUCTURE* line) {
    if (s < 1) return SME_ERR_GEOMETRY;
    if (!word || !word->bitmapInfo) return SME_ERR_GEOMETRY;
    const VUMOOCR_AREA& a = word->area;
    // For a word from 100 to 160 across, W is 121. The limits below are checked against half of W
    // and H, thus at bitmap size.
    const int W = 2 * (a.right - a.left) + 1, H = 2 * (a.bottom - a.top) + 1;
    if (H / 2.0 > 75 || H / 2.0 < 3.5 || W / 2.0 < 24 || double(W) / H > 10 || double(W) / H < 1.8 || !line ||
        !line->root)
        return 0;
    // The text image at twice the bitmap's size; its own size is allocated, which holds the W x H work area.
    const BITMAPINFOHEADER& header = word->bitmapInfo->bmiHeader;
    const int bw = header.biWidth, bh = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    const int tw = std::max(2 * bw, W), th = std::max(2 * bh, H), rb = (tw + 31) / 32 * 4;
    auto* image = static_cast<uint8_t*>(GR_CALLOC(size_t(rb) * size_t(th), 1));
    if (!image) return SME_ERR_MEMORY;
    uint8_t* bits = CloneDIBBuffer(word->bitmapInfo, header.biHeight < 0);
    if (!bits) {
        GR_FREE(image);
        return SME_ERR_COPY;
    }
    auto* text = static_cast<uint8_t*>(GR_CALLOC(size_t((2 * bw + 31) / 32 * 4) * size_t(2 * bh), 1));
    const TEXTIMG_PARA para{2, 1.0, -0.1};
    // A failed allocation is turned into an error code here, so that both kinds of failure share
    // the release below.
    const uint32_t made =
        text ? vumo_ocr_BitmapToTextImg(&header, GetBitPointer(word->bitmapInfo), 0, text, para)
             : VUMOOCR_ERR_TEXTIMG_NOMEMORY;
    FreeBITMAPINFOUtilBuffer(bits);
    if (made) {
        GR_FREE(text);
        GR_FREE(image);
        return int(made);
    }
    // Into the work image, top row first (the text image keeps the bitmap's stored row order).
    const int trb = (2 * bw + 31) / 32 * 4;
    for (int y = 0; y < 2 * bh; ++y) {
        // A positive biHeight means the bottom row is stored first, so the order is reversed: with
        // bh = 50, work row 0 comes from text row 99.
        const int from = header.biHeight > 0 ? 2 * bh - 1 - y : y;
        std::memcpy(image + size_t(y) * rb, text + size_t(from) * trb, size_t(std::min(trb, rb)));
    }
    GR_FREE(text);
    auto at = [&](int x, int y) { return (image[size_t(y) * rb + size_t(x >> 3)] >> (7 - (x & 7))) & 1; };
    auto put = [&](int x, int y, bool black) {
        uint8_t& b = image[size_t(y) * rb + size_t(x >> 3)];
        b = uint8_t(black ? b | (0x80 >> (x & 7)) : b & ~(0x80 >> (x & 7)));
    };
    // These limits keep the passes one pixel inside the work area, so the neighbours they read on
    // every side exist.
    const int lastRow = 2 * (a.bottom - a.top) - 1, lastColumn = 2 * (a.right - a.left) - 1;
    long black = 0, white = 0;
    for (int y = 1; y <= lastRow; ++y)
        for (int x = 1; x <= lastColumn; ++x) {
            const bool above = at(x, y - 1), below = at(x, y + 1);
            if (at(x, y)) {
                // A black pixel with white above and below is removed, and a white one between two
                // black ones is filled. The pass works in place, so the row above already holds
                // its new values, and the counts are of pixels after the change.
                if (!above && !below) {
                    put(x, y, false);
                    ++white;
                } else {
                    ++black;
                }
            } else if (above && below) {
                put(x, y, true);
                ++black;
            } else {
                ++white;
            }
        }
    // More black than white means light text on a dark ground, so the inner rows are inverted to
    // give dark text.
    if (white < black)
        for (int y = 1; y < H - 1; ++y)
            for (int b = 0; b < rb; ++b)
                image[size_t(y) * rb + b] = uint8_t(~image[size_t(y) * rb + b]);
    // Whole bytes were inverted, so everything from column W on may now be black and is cleared,
    // along with column 0.
    for (int y = 0; y < th; ++y) {
        put(0, y, false);
        put(rb * 8 - 1, y, false);
        for (int x = W; x < rb * 8; ++x)
            put(x, y, false);
    }
    // The same smoothing along the row, done after any inversion.
    for (int y = 1; y <= lastRow; ++y)
        for (int x = 1; x <= lastColumn; ++x) {
            const bool left = at(x - 1, y), right = at(x + 1, y);
            if (at(x, y) && !left && !right)
                put(x, y, false);
            else if (!at(x, y) && left && right)
                put(x, y, true);
        }
    LB* labels = nullptr;
    uint16_t count = 0;
    uint16_t* labelImage = nullptr;
    auto done = [&](int r) {
        GR_FREE(image);
        GR_FREE(labels);
        GR_FREE(labelImage);
        return r;
    };
    if (int r = GetLabelDataLabelImage(&labels, &count, image, W, H, rb, nullptr, nullptr, nullptr,
                                       &labelImage, 1, 0))
        return done(r == LB_NOLABEL ? 0 : r);
    if (count < 2) return done(0);
    int found = 0;
    // The scale is 2 here, not s, because the work image is twice the bitmap's size.
    if (int r = SMEFrameRemoval(2, labels, count, labelImage, image, W, H, rb, &found)) return done(r);
    if (!found) return done(0);
    VUMOOCR_IMAGE request{};
    request.resolution = uint16_t(word->resolution);
    request.rowBytes = uint16_t(rb);
    request.rows = uint16_t(H);
    request.bits = image;
    // The area spans the full padded row; the columns from W on were cleared above and add no ink.
    request.area = VUMOOCR_AREA{0, 0, uint16_t(rb * 8 - 1), uint16_t(2 * (a.bottom - a.top))};
    VUMOOCR_RECOGNIZE_PARAM copy{};
    if (param) copy = *param;
    copy.dictionaryType = kMarkCategories;
    VUMOOCR_LAYOUT_STRUCTURE recog{};
    int r = sla_ocr_text(request, &copy, &recog);
    if (!r && deleteEnglish) r = ext_DeleteEnglishCharacter(&recog);
    if (!r) r = ext_DeleteEquivalentCharacter(&recog);
    if (r) {
        freeChars(&recog);
        return done(r);
    }
    // Halving undoes the doubling and s sets the line's scale: 101 with s = 3 becomes 151. The
    // product is formed in 64 bits and capped, so a large value does not wrap in 16 bits.
    auto back = [s](uint16_t& v) { v = uint16_t(std::min<int64_t>(int64_t(v) * s / 2, 65535)); };
    for (uint32_t i = 0; i < recog.charCount; ++i)
        for (VUMOOCR_AREA* box : {&recog.chars[i]->imageArea, &recog.chars[i]->recogArea}) {
            back(box->left);
            back(box->top);
            back(box->right);
            back(box->bottom);
        }
    tagCharColor** joined = nullptr;
    uint32_t total = 0;
    VUMOOCR_LAYOUT_STRUCTURE* added = &recog;
    // The characters move to the line or are freed under the same ownership as in
    // SecurityMarkExtraction.
    if (ext_AddOcrCharacter(&line, &added, &joined, &total) == 0) {
        GR_FREE(line->chars);
        line->chars = joined;
        line->charCount = total;
        GR_FREE(recog.chars);
    } else {
        freeChars(&recog);
    }
    return done(0);
}

GR_END_C
