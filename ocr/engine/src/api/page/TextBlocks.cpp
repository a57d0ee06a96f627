// Recognition of one text block of a page: its characters in page coordinates, its rows and their
// character sizes, and the checks that turn blocks holding a picture or no text into figures.
#include "api/Categories.h"
#include "api/Engine.h"
#include "api/EngineParams.h"
#include "api/RecogRegion.h"
#include "api/Results.h"
#include "api/page/PageRecognition.h"
#include "colour/textimage/BitmapTextImage.h"
#include "glyphread/Dib.h"
#include "glyphread/Memory.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Codes 10, 11, 12 and 0xFFFE each close a row. buildRows cuts the character list at them, and
// dropSecondReadings removes those that follow a dropped row.
bool isRowEnd(uint16_t code) {
    return code == 10 || code == 11 || code == 12 || code == 0xFFFE;
}

// A rectangle of four zeros stands for "no rectangle". Corners are inclusive elsewhere, so a
// one-pixel box at the page corner would read the same way.
bool isZero(const VUMOOCR_AREA& a) {
    return a.left == 0 && a.top == 0 && a.right == 0 && a.bottom == 0;
}

// Characters coded 0xFFFD or 0xFFFF have no say in a row's box, size or expansion rate.
bool sizedCode(uint16_t code) {
    return code != 0xFFFD && code != 0xFFFF;
}

int32_t widthOf(const BITMAPINFO* b) {
    return b->bmiHeader.biWidth;
}
// A DIB stored top-down has a negative height; the absolute value is its number of rows in either
// order.
int32_t heightOf(const BITMAPINFO* b) {
    return std::abs(b->bmiHeader.biHeight);
}

// Saturates where a plain cast would wrap: -3 becomes 0 and 70000 becomes 65535.
uint16_t cut16(int64_t v) {
    return uint16_t(std::clamp<int64_t>(v, 0, 0xFFFF));
}

// Frees the record and its pointer array but not the characters, which belong to the domain.
// dropSecondReadings depends on this when it throws the rows away and builds new ones from the
// same characters.
void freeRowRecord(tagRowColor* row) {
    if (!row) return;
    if (row->chars) GR_FREE(row->chars);
    GR_FREE(row);
}

// Frees the rows and the characters they share, then nulls the arrays and counts, so a second call
// finds nothing to free. The domain's area, kind, orientation and charSize stay as they were.
void freeDomainChars(tagDomainColor* d) {
    for (uint32_t r = 0; r < d->rowCount; ++r)
        freeRowRecord(d->rows[r]);
    if (d->rows) GR_FREE(d->rows);
    d->rows = nullptr;
    d->rowCount = 0;
    for (uint32_t c = 0; c < d->charCount; ++c)
        if (d->chars[c]) GR_FREE(d->chars[c]);
    if (d->chars) GR_FREE(d->chars);
    d->chars = nullptr;
    d->charCount = 0;
}

// The area of a one-bit page's recognition image as its negative in an image of its own: white
// letters cut out of a black ground become black letters on white. Rows span the area's bytes; the
// bits left and right of the area stay white. The conversion puts the characters read there back on
// the page. Null when out of memory.
uint8_t* invertedBlock(const VUMOOCR_IMAGE& source, VUMOOCR_IMAGE* out, AreaConversion* conv) {
    const VUMOOCR_AREA a = source.area;
    // Corners are inclusive. An area from column 13 to 29 touches bytes 1 to 3, so a row takes 3
    // bytes.
    const int first = a.left / 8, last = a.right / 8;
    const int rowBytes = last - first + 1, rows = int(a.bottom) - int(a.top) + 1;
    auto* bits = static_cast<uint8_t*>(GR_CALLOC(size_t(rowBytes) * size_t(rows), 1));
    if (!bits) return nullptr;
    // Masks for the columns inside the area: with left 13 and right 29 they are 0x07 and 0xFC.
    // Without them the inverted neighbours of the block would show up as black at its edges. When
    // the area lies within one byte, both masks apply to that byte.
    const uint8_t keepFirst = uint8_t(0xFF >> (a.left % 8)), keepLast = uint8_t(0xFF << (7 - a.right % 8));
    for (int y = 0; y < rows; ++y) {
        const uint8_t* from = source.bits + size_t(a.top + y) * source.rowBytes + first;
        uint8_t* to = bits + size_t(y) * size_t(rowBytes);
        for (int b = 0; b < rowBytes; ++b)
            to[b] = uint8_t(~from[b]);
        to[0] &= keepFirst;
        to[rowBytes - 1] &= keepLast;
    }
    *out = source;
    out->rowBytes = uint16_t(rowBytes);
    out->rows = uint16_t(rows);
    out->bits = bits;
    // Columns count from the first copied byte: page columns 13 to 29 become 5 to 21. The
    // conversion adds the 8 skipped columns and the top row back.
    out->area = VUMOOCR_AREA{uint16_t(a.left % 8), 0, uint16_t(a.right - 8 * first), uint16_t(rows - 1)};
    *conv = AreaConversion{0, 0, 8 * first, a.top, 1};
    return bits;
}

// One recognition of a block: its code, its characters fetched from the thread's result, the line
// orientation it reported and where its rectangles go on the page.
struct Reading {
    // fetchReading resets this to 0 for a bare class. A code whose low half is 3 or 8 stays here
    // and marks a reading without text.
    uint32_t rc;
    VUMOOCR_RESULT_SIZE size;
    // Buffers sized from size and owned by the reading; freeReading releases them.
    VUMOOCR_RESULT held;
    // Meaningful once fetchReading has returned 0.
    uint8_t lineOrient;
    // Kept with the reading because the negative is read from an image with other coordinates;
    // swapping two readings must swap their conversions too.
    AreaConversion conv;
};

void freeReading(Reading* r) {
    Free_Recog_Result(&r->held, &r->size);
}

// Fetches the characters of the recognition just made: 0, or the error word that ends the block's
// recognition (the recognition's own, or a failed fetch's). A code whose low half is 0, 3 or 8
// stands for no text.
uint32_t fetchReading(Reading* r) {
    // The low half is the code proper and the high half a class. So 0x20005 is returned as an
    // error, 0x20003 means no text, and 0x20000 is turned into 0 and may still bring characters.
    const uint32_t low = r->rc & 0xFFFFu;
    if (r->rc != 0 && low != 3 && low != 8) {
        if (low != 0) return r->rc;
        r->rc = 0; // a class alone (the figure road's "too few components") is no failure: no text
    }
    if (r->rc == 0 && r->size.charCount > 0) {
        if (!AllocResultBuffer(&r->size, &r->held)) {
            freeReading(r);
            return VUMOOCR_ERR_REQ_NOMEMORY;
        }
        if (const uint32_t e = vumo_ocr_result(&r->held)) {
            freeReading(r);
            return e;
        }
    }
    // The call takes no reading as argument, so it is made here, before another recognition runs.
    r->lineOrient = get_line_orient_result();
    return 0;
}

// The mean certainty of a reading's characters (row ends and spaces left out); 0 without any.
double meanCertainty(const Reading& r) {
    // A reading without text scores 0, so it cannot beat one whose characters have a certainty
    // above 0.
    if (r.rc != 0) return 0;
    double sum = 0;
    int n = 0;
    for (uint32_t k = 0; k < r.held.charCount; ++k) {
        const VUMOOCR_CHAR& c = r.held.chars[k];
        // The best candidate decides whether a character counts.
        if (IsControlCode(c.cand[0].code) || IsSpaceCode(c.cand[0].code)) continue;
        sum += c.certainty;
        ++n;
    }
    return n ? sum / n : 0;
}

// Inclusive corners need the added 1: a box from 10 to 19 is 10 pixels long.
int largerSide(const VUMOOCR_AREA& a) {
    return std::max(int(a.right) - int(a.left), int(a.bottom) - int(a.top)) + 1;
}

// Gives the domain rows cut at the row ends of its characters, their sizes and its average.
uint32_t buildRows(tagDomainColor* d) {
    // The domain must come in with its rows already released and rowCount 0: the old array is not
    // freed here, and the count is not touched when no row results. On failure the new records are
    // freed, while the characters remain the domain's for the caller to deal with.
    std::vector<tagRowColor*> rows;
    auto fail = [&]() {
        for (tagRowColor* r : rows)
            freeRowRecord(r);
        return VUMOOCR_ERR_REQ_NOMEMORY;
    };
    uint32_t start = 0;
    // The loop runs one step past the last character so that a final row without a row end is
    // closed too. For codes A, B, 0xFFFE, C it makes rows from 0 to 1 and from 3 to 3. Two row
    // ends in succession make no row, because k equals start.
    for (uint32_t k = 0; k <= d->charCount; ++k) {
        const bool end = k == d->charCount || isRowEnd(d->chars[k]->code);
        if (!end) continue;
        if (k > start) {
            tagRowColor* row = createRowWithCharSize(d, d->orientation, d->chars + start, k - start);
            if (!row) return fail();
            // No character of this stretch had a usable box and size. The record goes, but its
            // characters stay in the domain's list without a row.
            if (row->charCount == 0)
                freeRowRecord(row);
            else
                rows.push_back(row);
        }
        start = k + 1;
    }
    if (!rows.empty()) {
        d->rows = static_cast<tagRowColor**>(GR_MALLOC(rows.size() * sizeof(tagRowColor*)));
        if (!d->rows) return fail();
        std::copy(rows.begin(), rows.end(), d->rows);
        d->rowCount = uint32_t(rows.size());
    }
    // Sizes are evened out between rows before they are handed down to the characters and
    // averaged, so that all three levels agree.
    normalizeRowCharSize(d->rowCount, d->rows, d->orientation);
    double sum = 0;
    int n = 0;
    for (uint32_t r = 0; r < d->rowCount; ++r) {
        tagRowColor* row = d->rows[r];
        for (uint32_t c = 0; c < row->charCount; ++c) {
            // The row's size replaces the size measured from the character's own box.
            row->chars[c]->charSize = row->charSize;
            row->chars[c]->row = row;
        }
        // Rows without a size are left out of the average instead of pulling it down.
        if (row->charSize > 0) sum += row->charSize, ++n;
    }
    d->charSize = n ? sum / n : 0;
    return 0;
}

// Four code ranges, each from lo[i] to hi[i] with both ends included.
struct CodeRanges {
    uint16_t lo[4], hi[4];
};

// The first matching character set wins when several bits are set. For any other set the result is
// false and r is left untouched.
bool rangesFor(uint32_t set, CodeRanges* r) {
    if (set & glyphread::kCharSetShiftJis) {
        *r = {{0x8141, 0x824F, 0x8260, 0x8281}, {0x81AC, 0x8258, 0x8279, 0x829A}};
    } else if (set & glyphread::kCharSetGbk) {
        *r = {{0xA1A2, 0xA3B0, 0xA3C1, 0xA3E1}, {0xA1FE, 0xA3B9, 0xA3DA, 0xA3FA}};
    } else if (set & glyphread::kCharSetBig5) {
        *r = {{0xA141, 0xA2AF, 0xA2CF, 0xA2E9}, {0xA241, 0xA2B8, 0xA2E8, 0xA343}};
    } else if (set & glyphread::kCharSetEucKr) {
        *r = {{0xA1A2, 0xA3B0, 0xA3C1, 0xA3E1}, {0xA1EB, 0xA3B9, 0xA3DA, 0xA3FA}};
    } else {
        return false;
    }
    return true;
}

} // namespace

extern "C" {

// Moves a rectangle from image to page: subtract the origin, divide by the scale m, add the
// offset. Left and top round down, right and bottom round up, so the result covers every page
// pixel touched. With origin 40, offset 20 and m 2, columns 45 to 52 become 22 to 26. The "no
// rectangle" value passes through unchanged; a null conversion or an m below 1 counts as scale 1.
VUMOOCR_AREA AdjustAreaOffset(VUMOOCR_AREA rect, const AreaConversion* c) {
    if (isZero(rect)) return rect;
    const int32_t ox = c ? c->originX : 0, oy = c ? c->originY : 0;
    const int32_t x1 = std::max(0, int32_t(rect.left) - ox), y1 = std::max(0, int32_t(rect.top) - oy);
    const int32_t x2 = std::max(0, int32_t(rect.right) - ox), y2 = std::max(0, int32_t(rect.bottom) - oy);
    const int32_t dx = c ? c->offsetX : 0, dy = c ? c->offsetY : 0, m = c && c->m > 0 ? c->m : 1;
    if (dx == 0 && dy == 0 && m == 1)
        return VUMOOCR_AREA{uint16_t(x1), uint16_t(y1), uint16_t(x2), uint16_t(y2)};
    return VUMOOCR_AREA{cut16(dx + x1 / m), cut16(dy + y1 / m), cut16(dx + (x2 + m - 1) / m),
                        cut16(dy + (y2 + m - 1) / m)};
}

// Gives the factor that turns a row's largest character size into the row's size. It is 1.16 when
// at least 80% of the counted characters have codes 33 to 126 or lie in the character set's
// ranges, otherwise 1.05. An unlisted character set gives 1.05 without looking at the characters.
double getExpandRate(const tagRowColor* row) {
    CodeRanges r{};
    if (!row || !rangesFor(glyphread::gCharSet, &r)) return 1.05;
    int all = 0, latin = 0;
    for (uint32_t k = 0; k < row->charCount; ++k) {
        const tagCharColor* c = row->chars[k];
        if (!c || isZero(c->recogArea) || !sizedCode(c->code)) continue;
        ++all;
        bool l = c->code >= 33 && c->code <= 126;
        for (int i = 0; i < 4 && !l; ++i)
            l = c->code >= r.lo[i] && c->code <= r.hi[i];
        if (l) ++latin;
    }
    // Compared in whole numbers: 4 of 5 characters gives 400 against 400 and passes, 3 of 4 gives
    // 300 against 320 and does not. A row with nothing to count takes 1.05.
    return all > 0 && latin * 100 >= all * 80 ? 1.16 : 1.05;
}

// Null means out of memory. A row with no usable character still comes back, with charCount 0, and
// the caller has to free it. The row gets its own pointer array but shares the characters with the
// domain.
tagRowColor* createRowWithCharSize(tagDomainColor* domain, uint8_t orientation, tagCharColor* const* chars,
                                   uint32_t count) {
    auto* row = static_cast<tagRowColor*>(GR_CALLOC(1, sizeof(tagRowColor)));
    if (!row) return nullptr;
    row->owner = domain;
    row->orientation = orientation;
    if (count > 0) {
        row->chars = static_cast<tagCharColor**>(GR_MALLOC(count * sizeof(tagCharColor*)));
        if (!row->chars) {
            GR_FREE(row);
            return nullptr;
        }
        // Pointers to unusable characters are kept as well; the loop below leaves them out of the
        // box and the largest size, not out of the row.
        std::memcpy(row->chars, chars, count * sizeof(tagCharColor*));
        row->charCount = count;
    }
    bool any = false;
    double largest = 0;
    for (uint32_t k = 0; k < count; ++k) {
        const tagCharColor* c = chars[k];
        if (!c || isZero(c->recogArea) || !sizedCode(c->code) || !(c->charSize > 0)) continue;
        const VUMOOCR_AREA& a = c->recogArea;
        if (!any) {
            row->area = a;
            any = true;
        } else {
            row->area.left = std::min(row->area.left, a.left);
            row->area.top = std::min(row->area.top, a.top);
            row->area.right = std::max(row->area.right, a.right);
            row->area.bottom = std::max(row->area.bottom, a.bottom);
        }
        largest = std::max(largest, c->charSize);
    }
    if (!any) {
        if (row->chars) GR_FREE(row->chars);
        row->chars = nullptr;
        row->charCount = 0;
        row->charSize = 0;
        return row;
    }
    // getExpandRate reads the row's character list, so chars and charCount must be set by now. A
    // largest character of 20 gives 21 at the rate 1.05.
    row->charSize = largest * getExpandRate(row);
    return row;
}

// Gives neighbouring rows of nearly the same size their common mean. Each pass takes the first
// remaining row, gathers rows that match it, and removes the whole group. As the first row is
// always in its group, the list shrinks with each pass and the loop ends.
void normalizeRowCharSize(uint32_t count, tagRowColor** rows, uint8_t orientation) {
    if (count < 2 || !rows) return;
    const bool vertical = orientation == 1;
    std::vector<tagRowColor*> left(rows, rows + count);
    // Puts rows in reading order: vertical ones from right to left, others from top to bottom. The
    // caller's array keeps its order, since a copy is sorted.
    std::stable_sort(left.begin(), left.end(), [&](const tagRowColor* a, const tagRowColor* b) {
        return vertical ? a->area.left > b->area.left : a->area.top < b->area.top;
    });
    const double t = ENGPRM_getSameCharSizeTh();
    while (left.size() >= 2) {
        // Holds positions in left, in ascending order, which the removal at the end of the pass
        // relies on.
        std::vector<size_t> group{0};
        VUMOOCR_AREA box = left[0]->area;
        double sum = left[0]->charSize;
        for (size_t k = 1; k < left.size(); ++k) {
            // Rows belong to the same column when their extents along the line direction meet:
            // left to right for horizontal rows, top to bottom for vertical ones. The box grows
            // with the group, so a later row is compared with the extent of all rows gathered so
            // far.
            const VUMOOCR_AREA& a = left[k]->area;
            const bool overlaps = vertical ? !(a.bottom < box.top || a.top > box.bottom)
                                           : !(a.right < box.left || a.left > box.right);
            // A row of another column is passed over, whereas a row in this column with a
            // different size ends the group.
            if (!overlaps) continue;
            const double mean = sum / double(group.size());
            const double s = left[k]->charSize;
            // The tolerance is relative to the running mean. With t at 0.1 and sizes 20, 21, 40,
            // 20 down one column, the first two become 20.5; 40 stops the group, so the last row
            // keeps its 20 and is not joined across the larger one.
            if (s < mean * (1 - t) || s > mean * (1 + t)) break;
            group.push_back(k);
            sum += s;
            box.left = std::min(box.left, a.left);
            box.top = std::min(box.top, a.top);
            box.right = std::max(box.right, a.right);
            box.bottom = std::max(box.bottom, a.bottom);
        }
        if (group.size() >= 2) {
            const double mean = sum / double(group.size());
            for (size_t k : group)
                left[k]->charSize = mean;
        }
        // Removing from the back keeps the smaller positions valid.
        for (auto it = group.rbegin(); it != group.rend(); ++it)
            left.erase(left.begin() + std::ptrdiff_t(*it));
    }
}

// Works the sizes out again from the rows the domain already has, leaving rows, boxes and
// characters in place. The result is 1 on each path, even for a null or empty domain, so it tells
// the caller nothing about success.
int32_t calcDomainAndRowCharSize(tagDomainColor* d) {
    if (!d) return 1;
    d->charSize = 0;
    if (d->charCount == 0 || d->rowCount == 0) return 1;
    for (uint32_t r = 0; r < d->rowCount; ++r) {
        tagRowColor* row = d->rows[r];
        double largest = 0;
        for (uint32_t c = 0; c < row->charCount; ++c) {
            const tagCharColor* ch = row->chars[c];
            if (ch && sizedCode(ch->code) && ch->charSize > 0) largest = std::max(largest, ch->charSize);
        }
        // A row with no sized character gets 0 and is left out of the domain's average below.
        row->charSize = largest > 0 ? largest * getExpandRate(row) : 0;
    }
    normalizeRowCharSize(d->rowCount, d->rows, d->orientation);
    double sum = 0;
    int n = 0;
    for (uint32_t r = 0; r < d->rowCount; ++r) {
        tagRowColor* row = d->rows[r];
        for (uint32_t c = 0; c < row->charCount; ++c)
            if (row->chars[c]) row->chars[c]->charSize = row->charSize;
        if (row->charSize > 0) sum += row->charSize, ++n;
    }
    d->charSize = n ? sum / n : 0;
    return 1;
}

// Makes a one-bit image of the block, has it read as text (type 0), table (1) or figure (2), and
// replaces the domain's characters and rows with the result in page coordinates. The old
// characters survive an error or an empty reading; they are freed once new ones are there to be
// copied. The region record is used for type 0 alone.
uint32_t callBinaryRecognition(PageTextImage* pageText, const VUMOOCR_PAGE* page,
                               const VUMOOCR_RECOGNIZE_PARAM* param, tagDomainColor* domain,
                               VUMOOCR_IMAGE* /*textImageRecord*/, void* regionRecord, int32_t type) {
    if (!page || !page->bitmap || !page->bitmap->bitmapInfo || !param || !domain) return VUMOOCR_ERR_NULL;
    const VUMOOCR_BITMAP* bitmap = page->bitmap;
    const BITMAPINFO* bmi = bitmap->bitmapInfo;
    const int32_t res = bitmap->resolution;
    const VUMOOCR_AREA area = domain->area;
    VUMOOCR_IMAGE image{};
    AreaConversion conv{0, 0, 0, 0, 1};
    PageTextImage own{};
    uint8_t* cutText = nullptr;
    // image.bits may point into either of these buffers, so this must wait until the last
    // recognition and the negative's copy are done.
    auto release = [&]() {
        freePageTextImage(&own);
        if (cutText) GR_FREE(cutText);
    };
    if (bmi->bmiHeader.biBitCount == 1) {
        // A text image made here lives for this call; one passed in stays the caller's.
        if (!pageText) {
            if (makePageTextImage(bitmap, &own)) return VUMOOCR_ERR_REQ_NOMEMORY;
            pageText = &own;
        }
        image.resolution = uint16_t(res);
        image.rowBytes = uint16_t(pageText->rowBytes);
        image.rows = uint16_t(pageText->rows);
        image.bits = pageText->bits;
        image.area = area;
        // Characters come back in image positions, which on a one-bit page are page positions.
    } else {
        // RECT excludes its right and bottom edge while the area includes them, hence the added 1.
        const RECT rect{area.left, area.top, LONG(area.right) + 1, LONG(area.bottom) + 1};
        BITMAPINFO* cut = CutBITMAPINFO(bmi, &rect);
        if (!cut) return VUMOOCR_ERR_REQ_NOMEMORY;
        // The text image follows the stored row order: the cut is turned top-down first.
        if (cut->bmiHeader.biHeight > 0) {
            const size_t row = size_t(GetImageWidthByte(cut));
            uint8_t* px = GetBitPointer(cut);
            std::vector<uint8_t> swap(row);
            // Swaps rows from the outside in. Of 5 rows, 0 changes with 4 and 1 with 3, and the
            // middle one stays.
            for (int32_t y = 0, h = cut->bmiHeader.biHeight; y < h / 2; ++y) {
                uint8_t* a = px + size_t(y) * row;
                uint8_t* b = px + size_t(h - 1 - y) * row;
                std::memcpy(swap.data(), a, row);
                std::memcpy(a, b, row);
                std::memcpy(b, swap.data(), row);
            }
            // The negative height records the new row order; without it the header would still
            // describe the pixels as bottom-up.
            cut->bmiHeader.biHeight = -cut->bmiHeader.biHeight;
        }
        TEXTIMG_PARA para{};
        unsigned tw = 0, th = 0, ts = 0;
        // Yields the scale, width, rows and byte size of the text image. A scale below 1 or no
        // rows is refused, since both are used as divisors later on.
        if (ExtractTextParaUnlocked(unsigned(res), widthOf(cut), unsigned(heightOf(cut)), &para, &tw, &th,
                                    &ts) ||
            para.expand < 1 || th == 0) {
            FreeBITMAPINFOUtilBuffer(cut);
            return VUMOOCR_ERR_REQ_NOMEMORY;
        }
        const int32_t m = para.expand;
        cutText = static_cast<uint8_t*>(GR_CALLOC(ts ? ts : 1, 1));
        if (!cutText) {
            FreeBITMAPINFOUtilBuffer(cut);
            return VUMOOCR_ERR_REQ_NOMEMORY;
        }
        const uint32_t rc = BitmapToTextImg(&cut->bmiHeader, GetBitPointer(cut), nullptr, m == 1 ? 204 : 140,
                                            cutText, res < 330 ? 1 : 2, para, 1);
        FreeBITMAPINFOUtilBuffer(cut);
        if (rc) {
            release();
            return VUMOOCR_ERR_REQ_NOMEMORY;
        }
        // Bytes per row follow from the total: 1200 bytes over 100 rows give 12.
        const int32_t cutRow = int32_t(ts / th);
        image.resolution = uint16_t(m * res);
        if (pageText) {
            // With a page-wide text image the block is pasted at its own place and read there.
            // That image must be in the same scale m as the cut, because the position is the page
            // position times m.
            PasteBits(cutText, int32_t(tw), int32_t(th), cutRow, 1, pageText->bits, pageText->width,
                      pageText->rows, pageText->rowBytes, m * area.left, m * area.top, 0);
            image.rowBytes = uint16_t(pageText->rowBytes);
            image.rows = uint16_t(pageText->rows);
            image.bits = pageText->bits;
            image.area = VUMOOCR_AREA{cut16(m * area.left), cut16(m * area.top), cut16(m * area.right),
                                      cut16(m * area.bottom)};
        } else {
            // Without a page-wide image the cut itself is read, so its area starts at 0,0 and not
            // at the block's corner.
            image.rowBytes = uint16_t(cutRow);
            image.rows = uint16_t(th);
            image.bits = cutText;
            image.area =
                VUMOOCR_AREA{0, 0, cut16(m * (area.right - area.left)), cut16(m * (area.bottom - area.top))};
        }
        // Keeps the area inside the image: rows of 12 bytes end at column 95. The lower limit of 0
        // stops an image without width from giving a negative column that would wrap to a huge
        // one.
        image.area.right =
            std::min<uint16_t>(image.area.right, uint16_t(std::max(image.rowBytes * 8 - 1, 0)));
        image.area.bottom = std::min<uint16_t>(image.area.bottom, uint16_t(std::max(int(image.rows) - 1, 0)));
        // The origin is the block's corner in the image and the offset its corner on the page,
        // which serves both cases above. With m 2 and a block at column 100, a character at 230 in
        // the page-wide image or at 30 in the cut comes out at 115.
        conv = AreaConversion{image.area.left, image.area.top, area.left, area.top, m};
    }
    VUMOOCR_PARAM opt{};
    // Parameter modes 2 and 4 force mode 2. Otherwise the domain's orientation is passed, which
    // for a block read before is the one that reading left there.
    opt.mode = (param->mode == 2 || param->mode == 4) ? 2 : domain->orientation;
    opt.category = param->dictionaryType;
    opt.postProcess = param->flag;
    opt.callback = nullptr;
    Reading reading{};
    reading.conv = conv;
    auto* region = type == 0 ? static_cast<VUMOOCR_RECOG_REGION*>(regionRecord) : nullptr;
    // Words from an earlier reading are released before the recognition fills the record again.
    if (region) freeRecogRegion(region);
    if (type == 2)
        reading.rc = vumo_ocr_figure(&reading.size, 0, VUMOOCR_RECOG_REQUEST{image, opt});
    else if (type == 1)
        reading.rc = vumo_ocr_table(&reading.size, VUMOOCR_RECOG_REQUEST{image, opt});
    else if (region)
        reading.rc = vumo_ocr_text3_rgn(&reading.size, region, nullptr, 0, image, opt);
    else
        reading.rc = vumo_ocr_text(&reading.size, image, opt);
    // Uses the same rule as fetchReading: low halves 0, 3 and 8 are no failure, and after any
    // other code the region keeps no words.
    if (region && (reading.rc & 0xFFFFu) != 0 && (reading.rc & 0xFFFFu) != 3 && (reading.rc & 0xFFFFu) != 8)
        freeRecogRegion(region);
    if (region) {
        // The block's words in page positions: the reading gives them from the byte-aligned corner
        // of the area it read.
        region->domain = domain;
        region->left = area.left, region->top = area.top, region->right = area.right,
        region->bottom = area.bottom;
        region->kind = domain->kind;
        // Rounds the column down to a multiple of 8: for an area starting at 45 a word at 12 lies
        // at image column 52. The row needs no rounding. The conversion then takes the image
        // position to the page.
        const int32_t x0 = image.area.left & ~7, y0 = image.area.top;
        for (int32_t k = 0; region->words && k < region->wordCount; ++k) {
            VUMOOCR_RECOG_WORD& w = region->words[k];
            const VUMOOCR_AREA in{cut16(w.left + x0), cut16(w.top + y0), cut16(w.right + x0),
                                  cut16(w.bottom + y0)};
            const VUMOOCR_AREA out = AdjustAreaOffset(in, &conv);
            w.left = out.left, w.top = out.top, w.right = out.right, w.bottom = out.bottom;
        }
    }
    // The characters must be fetched before the negative is recognised below, as that makes a new
    // result for the thread. After an error fetchReading has already freed what it allocated, so
    // the images are all that is left to release.
    if (const uint32_t r = fetchReading(&reading)) {
        release();
        return r;
    }
    // The figure road reads a line printed over a tint or a pattern. White letters cut out of a solid
    // black ground read better as ordinary text from the block's negative, above all when the block
    // holds several lines: of the two readings the one read with more certainty is kept.
    if (type == 2 && bmi->bmiHeader.biBitCount == 1) {
        Reading negative{};
        negative.conv = conv;
        VUMOOCR_IMAGE inverted{};
        uint8_t* bits = invertedBlock(image, &inverted, &negative.conv);
        if (!bits) {
            freeReading(&reading);
            release();
            return VUMOOCR_ERR_REQ_NOMEMORY;
        }
        // The same options are used, but with the ordinary text recognition. The inverted bits can
        // go straight afterwards, because the fetch reads the thread's result and not the image.
        negative.rc = vumo_ocr_text(&negative.size, inverted, opt);
        GR_FREE(bits);
        // A real error in the second reading fails the whole block, even if the first one found
        // text.
        if (const uint32_t r = fetchReading(&negative)) {
            freeReading(&reading);
            release();
            return r;
        }
        // On equal certainty, including two readings without text, the figure reading stays. After
        // the swap, negative holds the losing reading, so the single free below fits both
        // outcomes.
        if (meanCertainty(negative) > meanCertainty(reading)) {
            std::swap(reading, negative);
            conv = reading.conv;
        }
        freeReading(&negative);
    }
    const uint32_t rc = reading.rc;
    VUMOOCR_RESULT& held = reading.held;
    VUMOOCR_RESULT_SIZE& size = reading.size;
    const uint8_t lineOrient = reading.lineOrient;
    const uint32_t n = rc == 0 ? held.charCount : 0;
    if (n == 0) {
        // Without text the orientation is the one thing that changes in the domain. The code
        // returned is 0 or one whose low half is 3 or 8.
        domain->orientation = lineOrient;
        Free_Recog_Result(&held, &size);
        release();
        return rc;
    }
    // From here on a memory failure leaves the domain without characters and rows, as the old ones
    // are gone.
    freeDomainChars(domain);
    auto* chars = static_cast<tagCharColor**>(GR_CALLOC(n, sizeof(tagCharColor*)));
    bool ok = chars != nullptr;
    for (uint32_t k = 0; ok && k < n; ++k) {
        const VUMOOCR_CHAR& src = held.chars[k];
        auto* c = static_cast<tagCharColor*>(GR_CALLOC(1, sizeof(tagCharColor)));
        if (!c) {
            ok = false;
            break;
        }
        chars[k] = c;
        c->owner = domain;
        c->code = src.cand[0].code;
        c->real = src.cand[0].distance;
        // The first candidate went into code and real; the remaining ones follow it here.
        std::memcpy(c->moreCands, src.cand + 1, sizeof(c->moreCands));
        c->attribute = src.certainty;
        c->imageArea = AdjustAreaOffset(src.rect, &conv);
        c->recogArea = AdjustAreaOffset(src.rect2, &conv);
        const VUMOOCR_AREA& r = src.rect;
        // Size is measured across the line, by width when lineOrient is not 0 and by height
        // otherwise. It comes from the unrounded image box to keep fractions: rows 40 to 80 at
        // scale 2 give 20.5. A character without a box keeps 0 and so does not affect its row's
        // size.
        if (!isZero(r))
            c->charSize = lineOrient != 0 ? double(r.right - r.left + 1) / conv.m
                                          : double(r.bottom - r.top + 1) / conv.m;
    }
    Free_Recog_Result(&held, &size);
    release();
    // The array was zeroed, so entries not yet reached are null and are skipped.
    if (!ok) {
        for (uint32_t k = 0; chars && k < n; ++k)
            if (chars[k]) GR_FREE(chars[k]);
        if (chars) GR_FREE(chars);
        return VUMOOCR_ERR_REQ_NOMEMORY;
    }
    domain->chars = chars;
    domain->charCount = n;
    // Set before buildRows, which hands the orientation to each row and sorts the rows by it.
    domain->orientation = lineOrient;
    if (buildRows(domain)) {
        freeDomainChars(domain);
        return VUMOOCR_ERR_REQ_NOMEMORY;
    }
    return 0;
}

namespace {

// A box whose right or bottom lies before its left or top counts as 0. The product is formed in 64
// bits because two 16-bit sides can exceed 32 bits.
int64_t boxArea(const VUMOOCR_AREA& a) {
    return int64_t(std::max(0, int(a.right) - int(a.left) + 1)) * std::max(0, int(a.bottom) - int(a.top) + 1);
}

// Inclusive corners make boxes that share a single column or row of pixels overlap by 1.
int64_t sharedArea(const VUMOOCR_AREA& a, const VUMOOCR_AREA& b) {
    const int w = std::min(int(a.right), int(b.right)) - std::max(int(a.left), int(b.left)) + 1;
    const int h = std::min(int(a.bottom), int(b.bottom)) - std::max(int(a.top), int(b.top)) + 1;
    return w > 0 && h > 0 ? int64_t(w) * h : 0;
}

// Kinds 0 and 10 hold text directly; tables, figures and blocks without rows take no part in the
// comparison.
bool readText(const tagDomainColor* d) {
    return d && (d->kind == 0 || d->kind == 10) && d->rowCount > 0;
}

} // namespace

// Works in three steps: tie characters to their rows, mark the rows read twice, then rebuild the
// blocks that lost one. If memory runs out, the blocks handled before that point stay changed.
uint32_t dropSecondReadings(tagDomainColor** domains, uint32_t count) {
    // Each row's characters point to it afresh; a character of no row points nowhere.
    std::vector<std::vector<bool>> dropped(count);
    for (uint32_t i = 0; i < count; ++i) {
        tagDomainColor* d = domains[i];
        if (!readText(d)) continue;
        dropped[i].assign(d->rowCount, false);
        // The removal below goes by these pointers, and a row end is recognised partly by having
        // none.
        for (uint32_t k = 0; k < d->charCount; ++k)
            if (d->chars[k]) d->chars[k]->row = nullptr;
        for (uint32_t r = 0; r < d->rowCount; ++r)
            for (uint32_t c = 0; c < d->rows[r]->charCount; ++c)
                if (d->rows[r]->chars[c]) d->rows[r]->chars[c]->row = d->rows[r];
    }
    // Two rows of different blocks in the same direction that share four fifths of the smaller one's
    // box are one line read twice: the smaller reading goes (of two equal ones, the later block's).
    bool any = false;
    for (uint32_t i = 0; i < count; ++i)
        for (uint32_t j = i + 1; j < count; ++j) {
            const tagDomainColor* a = domains[i];
            const tagDomainColor* b = domains[j];
            if (!readText(a) || !readText(b) || a->orientation != b->orientation ||
                sharedArea(a->area, b->area) == 0)
                continue;
            for (uint32_t r = 0; r < a->rowCount; ++r)
                for (uint32_t s = 0; s < b->rowCount; ++s) {
                    // A row already marked cannot knock out another one, so of several readings of
                    // a line at least one remains.
                    if (dropped[i][r] || dropped[j][s]) continue;
                    const int64_t ra = boxArea(a->rows[r]->area), sa = boxArea(b->rows[s]->area);
                    const int64_t shared = sharedArea(a->rows[r]->area, b->rows[s]->area);
                    // Compared without division: boxes of 1000 and 600 sharing 500 give 2500
                    // against 2400, so the smaller row is dropped.
                    if (shared == 0 || shared * 5 < std::min(ra, sa) * 4) continue;
                    (ra >= sa ? dropped[j][s] : dropped[i][r]) = true;
                    any = true;
                }
        }
    if (!any) return 0;
    for (uint32_t i = 0; i < count; ++i) {
        tagDomainColor* d = domains[i];
        if (!readText(d) || std::find(dropped[i].begin(), dropped[i].end(), true) == dropped[i].end())
            continue;
        // Compares row addresses, so the old row records must stay alive until all characters have
        // been gone through.
        auto isDropped = [&](const tagRowColor* row) {
            for (uint32_t r = 0; r < d->rowCount; ++r)
                if (d->rows[r] == row) return bool(dropped[i][r]);
            return false;
        };
        // The characters of the dropped rows and the row end after each go; the rows are made again.
        uint32_t kept = 0;
        bool afterDropped = false;
        // Closes the gaps in place; kept never runs ahead of k. With "AB", row end, "C", row end
        // and the first row dropped, A, B and their row end are freed and two entries remain.
        for (uint32_t k = 0; k < d->charCount; ++k) {
            tagCharColor* c = d->chars[k];
            const bool goes =
                c && ((c->row && isDropped(c->row)) || (afterDropped && !c->row && isRowEnd(c->code)));
            // Characters without a row leave the flag alone, so several row ends after a dropped
            // row all go with it.
            if (c && c->row) afterDropped = goes;
            if (goes) {
                GR_FREE(c);
                continue;
            }
            d->chars[kept++] = c;
        }
        d->charCount = kept;
        // buildRows expects a domain without rows, so records and array are released and the count
        // is set to 0 first.
        for (uint32_t r = 0; r < d->rowCount; ++r)
            freeRowRecord(d->rows[r]);
        GR_FREE(d->rows);
        d->rows = nullptr;
        d->rowCount = 0;
        if (buildRows(d)) return VUMOOCR_ERR_REQ_NOMEMORY;
        // The block shrinks to the rows it keeps.
        for (uint32_t r = 0; r < d->rowCount; ++r) {
            const VUMOOCR_AREA& a = d->rows[r]->area;
            // The first row replaces the old area and later ones widen it. A block that lost all
            // its rows does not enter this loop and keeps its former area.
            if (r == 0) {
                d->area = a;
                continue;
            }
            d->area.left = std::min(d->area.left, a.left);
            d->area.top = std::min(d->area.top, a.top);
            d->area.right = std::max(d->area.right, a.right);
            d->area.bottom = std::max(d->area.bottom, a.bottom);
        }
    }
    return 0;
}

// Gives 1 when nothing but control codes and spaces is found, which includes a null domain and one
// without characters.
int32_t isInvalidTextDomain(const tagDomainColor* d) {
    for (uint32_t k = 0; d && k < d->charCount; ++k)
        if (d->chars[k] && !IsControlCode(d->chars[k]->code) && !IsSpaceCode(d->chars[k]->code)) return 0;
    return 1;
}

// Tells whether a character looks like a misread picture: large, read with low certainty and, on
// grey or colour pages, of nearly even brightness. Other bit depths than 1, 8 and 24 give 0.
int32_t IsLargeLowCertaintyCharLowVarianceContained(tagCharColor* const* chars, uint32_t count,
                                                    int32_t limit1, int32_t limit2, int32_t certaintyLimit,
                                                    const VUMOOCR_BITMAP* bitmap) {
    if (!bitmap || !bitmap->bitmapInfo) return 0;
    const int bits = bitmap->bitmapInfo->bmiHeader.biBitCount;
    if (bits != 1 && bits != 8 && bits != 24) return 0;
    uint32_t sure = 0;
    for (uint32_t k = 0; k < count; ++k)
        if (chars[k] && chars[k]->attribute > 700) ++sure;
    // More than ten characters with a certainty above 700 settle that the block is text, whatever
    // else it contains.
    if (sure > 10) return 0;
    if (count == 2 && chars[0] && chars[1] && chars[1]->code == 0xFFFE &&
        largerSide(chars[0]->imageArea) >= limit1 && chars[1]->attribute < certaintyLimit)
        return 1;
    // The spread of grey values below is worked out for 8 and 24 bits alone.
    if (bits == 1) return 0;
    const BITMAPINFO* dib = bitmap->bitmapInfo;
    for (uint32_t k = 0; k < count; ++k) {
        const tagCharColor* c = chars[k];
        if (!c || largerSide(c->imageArea) < limit2 || c->attribute >= certaintyLimit) continue;
        const VUMOOCR_AREA& a = c->imageArea;
        double sum = 0, squares = 0;
        int64_t n = 0;
        // Clipped to the bitmap, because a character's box may reach past its edge.
        for (int y = a.top; y <= a.bottom && y < heightOf(dib); ++y)
            for (int x = a.left; x <= a.right && x < widthOf(dib); ++x) {
                const uint32_t rgb = GetPixelColor(dib, x, y);
                const uint32_t b = rgb & 0xFF, g = (rgb >> 8) & 0xFF, r = (rgb >> 16) & 0xFF;
                // The weights add up to 1024 and 512 rounds to nearest, so white stays exactly
                // 255.
                const int grey = int((306 * r + 601 * g + 117 * b + 512) / 1024);
                sum += grey;
                squares += double(grey) * grey;
                ++n;
            }
        // The box lies wholly outside the bitmap, and dividing by n would fail.
        if (n == 0) continue;
        const double mean = sum / double(n);
        // Variance as the mean of the squares less the square of the mean. Half the pixels at 100
        // and half at 200 give 2500 and count as a picture; half at 0 and half at 255 give about
        // 16256 and do not.
        if (squares / double(n) - mean * mean < 3050) return 1;
    }
    return 0;
}

int32_t isMaybePicture(const tagDomainColor* d, const VUMOOCR_BITMAP* bitmap, int32_t sizeLimit) {
    if (!d || (d->kind != 0 && d->kind != 10) || !bitmap) return 0;
    // Scales the limit to the page's resolution: 100 stays 100 at 288 and becomes 200 at 576.
    const int32_t limit = sizeLimit * bitmap->resolution / 288;
    return IsLargeLowCertaintyCharLowVarianceContained(d->chars, d->charCount, limit, limit, 600, bitmap);
}

// Goes down through the cells of a table, nested tables included, and judges each text block on
// its own; the table itself stays a table. A sizeLimit of 0 switches off both size checks and
// leaves the test for missing text.
void changeTBtoFigureWithChildren(tagDomainColor* d, const VUMOOCR_BITMAP* bitmap, int32_t sizeLimit) {
    if (!d) return;
    if (d->kind == 1) {
        for (uint32_t c = 0; c < d->cellCount; ++c) {
            tagCellColor* cell = d->cells[c];
            for (uint32_t k = 0; cell && k < cell->domainCount; ++k)
                changeTBtoFigureWithChildren(cell->domains[k], bitmap, sizeLimit);
        }
        return;
    }
    if (d->kind != 0 && d->kind != 10) return;
    // A block taken for a picture loses its text but keeps its area, unlike the block without text
    // further down.
    if (sizeLimit != 0 && isMaybePicture(d, bitmap, sizeLimit)) {
        freeTBContents(d);
        d->kind = 2;
        return;
    }
    if (sizeLimit != 0 && bitmap) {
        // Dividing by 144 makes this limit about twice that of isMaybePicture: with sizeLimit 100
        // at resolution 288 it is 200 against 100.
        const int32_t limit = sizeLimit * bitmap->resolution / 144;
        for (uint32_t k = 0; k < d->charCount; ++k) {
            tagCharColor* c = d->chars[k];
            if (!c || largerSide(c->imageArea) < limit || c->attribute >= 600) continue;
            // The character is overwritten in place, so the list and the rows pointing to it stay
            // valid. With certainty 999 it no longer meets the test above if the block is checked
            // again.
            c->code = 0x8140;
            c->real = 0xFFFF;
            c->attribute = 999;
            c->imageArea = VUMOOCR_AREA{};
        }
    }
    // Comes after the replacement, so it judges the codes as they now stand. A block without text
    // becomes a figure with an empty area.
    if (isInvalidTextDomain(d)) {
        freeTBContents(d);
        d->area = VUMOOCR_AREA{};
        d->kind = 2;
    }
}

} // extern "C"
