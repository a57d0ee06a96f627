// Text of the cells of a colour page: the text blocks of a cell's binary image become its text domains,
// and the characters of a text domain are recognised on the expanded text image and stored as the
// domain's characters and rows in page pixels.
#include "api/EngineParams.h"
#include "api/LangModule.h"
#include "api/RecogRegion.h"
#include "api/Results.h"
#include "api/SegmentGlobals.h"
#include "api/ThreadData.h"
#include "api/page/PageRecognition.h"
#include "api/segment/PageSegment.h"
#include "colour/recognize/CellLineRemoval.h"
#include "colour/recognize/LayoutRecognition.h"
#include "glyphread/Label.h"
#include "glyphread/Memory.h"
#include "regions/ryouiki/DocSegment.h"
#include "regions/ryouiki/Photographs.h"
#include "text/AreaCore.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Both codes end a row. makeChar stores 0xFFFE as 10, so the test holds on raw results and on
// stored characters alike.
bool isLineFeed(uint16_t code) {
    return code == 10 || code == 0xFFFE;
}

// An all-zero rectangle counts as no position: makeChar then leaves charSize at 0 and rowBox
// passes the character over.
bool isZero(const VUMOOCR_AREA& a) {
    return a.left == 0 && a.top == 0 && a.right == 0 && a.bottom == 0;
}

// Rectangles of the recognition image to page pixels: left and top rounded down, right and bottom up.
VUMOOCR_AREA scaleDown(const VUMOOCR_AREA& a, int32_t s) {
    // A scale of 0 or 1 returns the rectangle as it is, which also keeps the divisions below from
    // dividing by zero. With s = 3, a left of 10 becomes 3 and a right of 10 becomes (10 + 2) / 3
    // = 4.
    if (s <= 1) return a;
    return VUMOOCR_AREA{uint16_t(a.left / s), uint16_t(a.top / s), uint16_t((a.right + s - 1) / s),
                        uint16_t((a.bottom + s - 1) / s)};
}

// Builds one zero-filled character from a result, or returns null when memory runs out. The row
// link stays null for the caller to set, and the caller owns the block.
tagCharColor* makeChar(const VUMOOCR_CHAR& src, int32_t scale, tagDomainColor* domain, uint8_t orientation) {
    auto* c = static_cast<tagCharColor*>(GR_CALLOC(1, sizeof(tagCharColor)));
    if (!c) return nullptr;
    c->owner = domain;
    c->code = src.cand[0].code == 0xFFFE ? 10 : src.cand[0].code;
    c->real = src.cand[0].distance;
    // The first candidate has gone to code and real, so the list continues from the second. The
    // copy length is that of moreCands, so cand must hold at least that many bytes after its first
    // entry.
    std::memcpy(c->moreCands, src.cand + 1, sizeof(c->moreCands));
    c->attribute = src.certainty;
    c->imageArea = scaleDown(src.rect, scale);
    c->recogArea = scaleDown(src.rect2, scale);
    c->orientation = orientation;
    const VUMOOCR_AREA& r = src.rect;
    // The size is taken across the reading direction: the width for a non-zero orientation, else
    // the height. It comes from the unrounded rectangle, so rows 10 to 39 at scale 2 give 30 / 2 =
    // 15.
    if (!isZero(r))
        c->charSize = orientation != 0 ? double(r.right - r.left + 1) / std::max(scale, 1)
                                       : double(r.bottom - r.top + 1) / std::max(scale, 1);
    return c;
}

// Frees the rows and their pointer arrays but not the characters, which the domain's own list
// holds as well. Freeing them here would make freeChars free them twice.
void freeRows(tagDomainColor* d) {
    for (uint32_t r = 0; r < d->rowCount; ++r) {
        if (!d->rows[r]) continue;
        if (d->rows[r]->chars) GR_FREE(d->rows[r]->chars);
        GR_FREE(d->rows[r]);
    }
    if (d->rows) GR_FREE(d->rows);
    d->rows = nullptr;
    d->rowCount = 0;
}

void freeChars(tagDomainColor* d) {
    for (uint32_t c = 0; c < d->charCount; ++c)
        if (d->chars[c]) GR_FREE(d->chars[c]);
    if (d->chars) GR_FREE(d->chars);
    d->chars = nullptr;
    d->charCount = 0;
}

// Union of the characters' recogArea boxes, cut to clip. Characters without a position are
// skipped, as their zeros would pull the box to the page corner; when none has a position the box
// stays all zero.
VUMOOCR_AREA rowBox(tagCharColor* const* chars, uint32_t n, const VUMOOCR_AREA& clip) {
    VUMOOCR_AREA box{};
    bool any = false;
    for (uint32_t i = 0; i < n; ++i) {
        const VUMOOCR_AREA& a = chars[i]->recogArea;
        if (isZero(a)) continue;
        if (!any) {
            box = a;
            any = true;
        } else {
            box.left = std::min(box.left, a.left), box.top = std::min(box.top, a.top);
            box.right = std::max(box.right, a.right), box.bottom = std::max(box.bottom, a.bottom);
        }
    }
    if (!any) return box;
    box.left = std::max(box.left, clip.left), box.top = std::max(box.top, clip.top);
    box.right = std::min(box.right, clip.right), box.bottom = std::min(box.bottom, clip.bottom);
    return box;
}

// The results held by the calling thread after a recognition.
const VUMOOCR_CHAR* heldChars(uint32_t* count) {
    // The pointer leads into the thread's own data and is not a copy, so callers must turn the
    // results into characters before they start another recognition and must not free them.
    ThreadSharedData* t = GetThreadSharedData();
    *count = t ? t->held.charCount : 0;
    return t ? t->held.chars : nullptr;
}

// Runs the engine on image.area with the caller's character flags plus the extra bits. The size
// record is dropped here: the characters are fetched afterwards through heldChars.
uint32_t recognise(const VUMOOCR_IMAGE& image, const COLOUR_LAYOUT_PARAM* param, uint8_t mode, uint32_t extra,
                   VUMOOCR_RECOG_REGION* region = nullptr) {
    VUMOOCR_PARAM opt{};
    opt.mode = mode;
    opt.category = param->char_flags | extra;
    opt.postProcess = 1;
    VUMOOCR_RESULT_SIZE size{};
    return ocr_text_entry3(&size, 0, 0, nullptr, 0, nullptr, image, opt, nullptr, 1, region);
}

// The words the reading found, from the text image's positions (relative to the byte-aligned corner
// of the area read) to the work image's, as the characters are.
void wordsToWork(VUMOOCR_RECOG_REGION* region, const VUMOOCR_AREA& read, int32_t divisor) {
    if (!region || divisor < 1) return;
    // Word positions count from the byte boundary at or before the left edge. With read.left = 21
    // the base is 16, so a word at 5 with divisor 2 lands at (5 + 16) / 2 = 10. All four edges
    // round down, unlike scaleDown.
    const int x0 = read.left & ~7, y0 = read.top;
    for (int32_t k = 0; region->words && k < region->wordCount; ++k) {
        VUMOOCR_RECOG_WORD& w = region->words[k];
        w.left = uint16_t((w.left + x0) / divisor), w.top = uint16_t((w.top + y0) / divisor);
        w.right = uint16_t((w.right + x0) / divisor), w.bottom = uint16_t((w.bottom + y0) / divisor);
    }
}

// The region keeps a plain pointer to the domain, so it must not be used for access after the
// domain is freed. The box is the domain's area before any reading.
void recordRegion(VUMOOCR_RECOG_REGION* region, tagDomainColor* domain) {
    if (!region) return;
    region->domain = domain;
    region->left = domain->area.left, region->top = domain->area.top;
    region->right = domain->area.right, region->bottom = domain->area.bottom;
    region->kind = domain->kind;
}

} // namespace

extern "C" {

// Replaces all characters and rows of the domain. The old ones are freed first and the new lists
// are attached only once complete, so a failure returns 1 with the domain empty. A count of 0
// empties it too and returns 0.
int setCharResult(tagDomainColor* d, uint32_t count, const VUMOOCR_CHAR* results, int32_t scale) {
    freeRows(d);
    freeChars(d);
    if (count == 0) return 0;
    auto* chars = static_cast<tagCharColor**>(GR_CALLOC(count, sizeof(tagCharColor*)));
    if (!chars) return 1;
    std::vector<tagRowColor*> rows;
    // Undoes everything built so far. The pointer array was zero-filled, so slots not yet reached
    // are null and skipped; the characters are freed once, through chars, since the rows only
    // share them.
    auto fail = [&]() {
        for (tagRowColor* r : rows) {
            if (r->chars) GR_FREE(r->chars);
            GR_FREE(r);
        }
        for (uint32_t i = 0; i < count; ++i)
            if (chars[i]) GR_FREE(chars[i]);
        GR_FREE(chars);
        return 1;
    };
    bool anyFeed = false;
    for (uint32_t i = 0; i < count; ++i) {
        chars[i] = makeChar(results[i], scale, d, d->orientation);
        if (!chars[i]) return fail();
        anyFeed = anyFeed || isLineFeed(results[i].cand[0].code);
    }
    // Makes a row of the characters from `from` up to, but not including, `to`. The row owns its
    // pointer array while the characters stay shared with the domain's list.
    auto addRow = [&](uint32_t from, uint32_t to) -> bool {
        if (to <= from) return true; // an empty row is dropped
        auto* row = static_cast<tagRowColor*>(GR_CALLOC(1, sizeof(tagRowColor)));
        if (!row) return false;
        row->chars = static_cast<tagCharColor**>(GR_MALLOC(sizeof(tagCharColor*) * (to - from)));
        if (!row->chars) {
            GR_FREE(row);
            return false;
        }
        std::copy(chars + from, chars + to, row->chars);
        row->charCount = to - from;
        row->owner = d;
        row->orientation = d->orientation;
        // The box needs the row's pointers in place, and is cut to the domain so that a stray
        // character box cannot widen the row beyond it.
        row->area = rowBox(row->chars, row->charCount, d->area);
        for (uint32_t i = from; i < to; ++i)
            chars[i]->row = row;
        // Growing the vector can throw. The row is not yet in the list that fail walks, so it has
        // to be freed on the spot.
        try {
            rows.push_back(row);
        } catch (...) {
            GR_FREE(row->chars);
            GR_FREE(row);
            return false;
        }
        return true;
    };
    // Without any feed the whole result is one row. Otherwise each feed closes the row before it
    // and belongs to no row itself: A B 10 10 C 10 gives the rows AB and C, the empty one between
    // the two feeds being dropped.
    if (!anyFeed) {
        if (!addRow(0, count)) return fail();
    } else {
        uint32_t start = 0;
        for (uint32_t i = 0; i < count; ++i) {
            if (!isLineFeed(chars[i]->code)) continue;
            if (!addRow(start, i)) return fail();
            start = i + 1;
        }
    }
    if (!rows.empty()) {
        d->rows = static_cast<tagRowColor**>(GR_MALLOC(sizeof(tagRowColor*) * rows.size()));
        if (!d->rows) return fail();
        std::copy(rows.begin(), rows.end(), d->rows);
        d->rowCount = uint32_t(rows.size());
    }
    d->chars = chars;
    d->charCount = count;
    // Runs last because it works on the domain with its finished character and row lists.
    calcDomainAndRowCharSize(d);
    return 0;
}

// Frees only the row's pointer array. The old characters themselves must already be freed or held
// elsewhere, and the domain's list is left for the caller to rebuild, as ocr_text_color does.
// Returns 1 with an empty row when memory runs out.
int setCharResultToRow(tagRowColor* row, uint32_t count, const VUMOOCR_CHAR* results, int32_t scale) {
    if (row->chars) GR_FREE(row->chars);
    row->chars = nullptr;
    row->charCount = 0;
    if (count == 0) return 0;
    row->chars = static_cast<tagCharColor**>(GR_CALLOC(count, sizeof(tagCharColor*)));
    if (!row->chars) return 1;
    for (uint32_t i = 0; i < count; ++i) {
        row->chars[i] = makeChar(results[i], scale, row->owner, row->orientation);
        if (!row->chars[i]) {
            // charCount is still 0 here, so the characters made before the failure are released by
            // hand.
            for (uint32_t k = 0; k < i; ++k)
                GR_FREE(row->chars[k]);
            GR_FREE(row->chars);
            row->chars = nullptr;
            return 1;
        }
        row->chars[i]->row = row;
    }
    row->charCount = count;
    return 0;
}

// Recognises a domain in one of two ways. When it has rows, each is read on its own and the
// domain's list is rebuilt from them; otherwise the whole image area is read at once and
// setCharResult makes the rows. Returns 0, the engine's code, or 0x10001 for missing input or
// memory.
uint32_t ocr_text_color(const VUMOOCR_IMAGE* image, int32_t expand, const COLOUR_LAYOUT_PARAM* param,
                        tagDomainColor* domain, int32_t* /*unused*/, int32_t partFactor, int32_t partFlag,
                        VUMOOCR_RECOG_REGION* region) {
    if (!GetThreadSharedData()) return 0x10001u;
    if (!image || !param || !domain) return 0x10001u;
    recordRegion(region, domain);
    const bool original = ENGPRM_isUseOriginalForPartBinarize() != 0;
    if (domain->rowCount > 0) {
        // Must match the enlargement applied to the row area below. With expand 2 and partFactor 3
        // the row is adjusted by 3 and then by 2, and the results are divided by 6.
        const int32_t divisor = original ? expand * partFactor : expand;
        for (uint32_t r = 0; r < domain->rowCount; ++r) {
            tagRowColor* row = domain->rows[r];
            // Only the record is copied and the pixels are shared, so changing the area for one
            // row leaves the caller's image record as it was.
            VUMOOCR_IMAGE rowImage = *image;
            VUMOOCR_AREA a = row->area;
            if (original) adjustArea(&a, partFactor);
            adjustArea(&a, expand);
            rowImage.area = a;
            const uint32_t rc = recognise(rowImage, param, row->orientation, 0x200000u);
            const uint32_t low = rc & 0xFFFFu;
            // Low words 3 and 8 count as nothing read: the row keeps the characters it had and the
            // loop goes on. Any other non-zero code ends the call.
            if (low == 3 || low == 8) continue;
            if (rc) return rc;
            uint32_t n = 0;
            const VUMOOCR_CHAR* held = heldChars(&n);
            // The row's own characters are all the domain keeps of it: the old ones go first.
            for (uint32_t c = 0; c < row->charCount; ++c) {
                tagCharColor* old = row->chars[c];
                // The domain's list may point to the same character. Its slot is cleared before
                // the free so that the clean-up after the loop does not touch released memory.
                for (uint32_t k = 0; k < domain->charCount; ++k)
                    if (domain->chars[k] == old) domain->chars[k] = nullptr;
                GR_FREE(old);
            }
            if (setCharResultToRow(row, n, held, divisor)) return 0x10001u;
        }
        // From here the domain's list is rebuilt from the rows, in row order.
        uint32_t total = 0;
        for (uint32_t r = 0; r < domain->rowCount; ++r)
            total += domain->rows[r]->charCount;
        for (uint32_t k = 0; k < domain->charCount; ++k)
            if (domain->chars[k]) {
                // A character still in the old list may belong to a row that was skipped above. It
                // is freed only when no row holds it.
                bool inRow = false;
                for (uint32_t r = 0; r < domain->rowCount && !inRow; ++r)
                    for (uint32_t c = 0; c < domain->rows[r]->charCount && !inRow; ++c)
                        inRow = domain->rows[r]->chars[c] == domain->chars[k];
                if (!inRow) GR_FREE(domain->chars[k]);
            }
        if (domain->chars) GR_FREE(domain->chars);
        domain->chars = nullptr;
        domain->charCount = 0;
        if (total > 0) {
            domain->chars = static_cast<tagCharColor**>(GR_MALLOC(sizeof(tagCharColor*) * total));
            if (!domain->chars) return 0x10001u;
            uint32_t n = 0;
            for (uint32_t r = 0; r < domain->rowCount; ++r)
                for (uint32_t c = 0; c < domain->rows[r]->charCount; ++c) {
                    tagCharColor* ch = domain->rows[r]->chars[c];
                    ch->owner = domain;
                    domain->chars[n++] = ch;
                }
            domain->charCount = total;
            // makeChar turned a closing 0xFFFE into 10; the very last character of the domain gets
            // 0xFFFE back, while feeds at the ends of earlier rows stay 10.
            if (domain->chars[total - 1]->code == 10) domain->chars[total - 1]->code = 0xFFFE;
        }
        calcDomainAndRowCharSize(domain);
        return 0;
    }
    // Here partFactor counts only when partFlag is set as well, whereas the row path above looks
    // at the engine setting alone.
    const int32_t divisor = (original && partFlag) ? expand * partFactor : expand;
    const uint8_t direction = uint8_t(std::min<int>(param->orientation, 2));
    const uint32_t rc = recognise(*image, param, direction, 0, region);
    const uint32_t low = rc & 0xFFFFu;
    // Nothing was read: this is reported as success and the domain's characters stay as they were.
    if (low == 3 || low == 8) return 0;
    if (rc) return rc;
    wordsToWork(region, image->area, divisor);
    // With direction 2 the orientation is taken from the one the thread reports after reading. It
    // has to be set before setCharResult, which copies it to rows and characters and thereby
    // chooses width or height for charSize.
    if (direction > 1) {
        ThreadSharedData* t = GetThreadSharedData();
        domain->orientation = t ? t->lineOrientation : domain->orientation;
    }
    uint32_t n = 0;
    const VUMOOCR_CHAR* held = heldChars(&n);
    return setCharResult(domain, n, held, divisor) ? 0x10001u : 0;
}

// Segments the cell's image into text blocks and appends one domain per block, keeping the domains
// already there. The domains may get rows but no characters yet. In the returned word the upper
// half tells the stage: 2 for labelling or bad arguments, 4 for segmentation, while 0x10001 is
// lack of memory.
uint32_t ocr_textblock_color(const BITMAPINFO* /*unusedImage*/, const VUMOOCR_IMAGE* image,
                             const COLOUR_LAYOUT_PARAM* param, tagCellColor* cell, int32_t* /*unusedCancel*/,
                             int32_t lineRemoval, const VUMOOCR_IMAGE* subPixel, int32_t subPixelFactor) {
    using glyphread::segment::copyAreaRows;
    using glyphread::segment::workingWidth;
    if (!image || !image->bits || !param || !cell) return 0x20002u;
    // Ruled lines of the cell go from a copy of the page image first; its text stays.
    std::vector<uint8_t> cleaned;
    VUMOOCR_IMAGE cleanedRecord{};
    if (lineRemoval == 1 && cell->leftLine && cell->topLine && cell->rightLine && cell->bottomLine) {
        cleanedRecord = *image;
        uint8_t* start = nullptr;
        int32_t cw = 0, ch = 0, rb = 0, iw = 0;
        if (const uint32_t rc = RemoveLineImage(&cleanedRecord, &start, &cw, &ch, &rb, &iw, cell)) return rc;
        if (start) {
            try {
                cleaned.assign(image->bits, image->bits + size_t(image->rowBytes) * image->rows);
            } catch (...) {
                GR_FREE(start);
                return 0x10001u;
            }
            const VUMOOCR_AREA& c = cell->area;
            // The cleaned cell image starts at the byte boundary before the cell: with left = 21,
            // cx is 16 and page column 21 is bit 5 of the cell row.
            const int cx = c.left & ~7;
            for (int y = 0; y < ch && c.top + y < image->rows; ++y)
                for (int x = 0; x < cw && (cx + x) / 8 < image->rowBytes; ++x) {
                    const int px = cx + x, py = c.top + y;
                    uint8_t& byte = cleaned[size_t(py) * image->rowBytes + size_t(px / 8)];
                    const uint8_t bit = uint8_t(0x80 >> (px % 8));
                    // Bits are cleared as well as set; setting alone would leave the removed lines
                    // in the copy.
                    if (start[size_t(y) * rb + size_t(x / 8)] & (0x80 >> (x % 8)))
                        byte |= bit;
                    else
                        byte &= uint8_t(~bit);
                }
            GR_FREE(start);
            // The record points into `cleaned`, which is declared at function level so that the
            // pixels last through labelling and segmentation.
            cleanedRecord.bits = cleaned.data();
            cleanedRecord.area = cell->area;
            image = &cleanedRecord;
        } else {
            cleanedRecord = VUMOOCR_IMAGE{};
        }
    }
    const VUMOOCR_AREA& a = image->area;
    const int width = workingWidth(a);
    const int height = a.bottom - a.top + 1;
    // Everything below works in coordinates counted from x0 and a.top, and both are added back
    // when the domains are made.
    const int x0 = (a.left / 8) * 8;
    const int16_t dpi = int16_t(image->resolution);
    const int outCount = image->outAreaCount & 0x7FFF;

    uint8_t* copy = nullptr;
    LB* labels = nullptr;
    int* bands = nullptr;
    RyouikiList list{nullptr, 0, 0};
    // Every exit from here on goes through this, so buffers are released whatever the stage. The
    // records' children go too, which is why their boxes are copied into rows.
    auto cleanup = [&](uint32_t word) {
        if (copy) GR_FREE(copy);
        if (labels) GR_FREE(labels);
        if (bands) GR_FREE(bands);
        for (int i = 0; list.records && i < list.count; ++i)
            GR_FREE(list.records[i].children);
        if (list.records) GR_FREE(list.records);
        return word;
    };
    // The segmentation reads rows of width / 8 bytes; a copy serves when the page's rows differ, when
    // areas are to be whited out and at 400 dpi and more.
    const uint8_t* work = image->bits + size_t(a.top) * image->rowBytes + a.left / 8;
    int rowBytes = image->rowBytes;
    uint16_t labelCount = 0;
    int bandCount = 0;
    bool labelled = false;
    const LB_CLIP clip{uint16_t(a.left - x0), 0, uint16_t(a.right - x0), uint16_t(height - 1)};
    if (outCount > 0 || image->resolution >= 400 || image->rowBytes * 8 != width) {
        copy = copyAreaRows(*image, width, height);
        if (!copy) return cleanup(0x10001u);
        rowBytes = width / 8;
        // Whitening is done on the copy, so the page image keeps its pixels.
        if (outCount > 0) DrawWhiteOutArea(copy, rowBytes, *image);
        work = copy;
        uint32_t need = 0;
        if (GetNeedLabelNum(copy, width, height, &need) == 1) return cleanup(0x20001u);
        // The limit is passed from 37501 needed labels on, as 37501 * 8 = 300008. Images small
        // enough then take GetLabelData2; larger ones have the copy altered by
        // DrawBlackOutPhotoArea and go through the ordinary labelling below.
        if (uint64_t(need) * 8 > 300007u) {
            if (width + height <= 8191) {
                labelCount = 65535;
                if (const int rc = GetLabelData2(&labels, &labelCount, copy, width, height, rowBytes,
                                                 &bandCount, &bands, &clip))
                    return cleanup(0x20000u | uint32_t(rc & 0xFFFF));
                labelled = true;
            } else if (const int rc = DrawBlackOutPhotoArea(copy, width, height, dpi)) {
                return cleanup(0x20000u | uint32_t(rc & 0xFFFF));
            }
        }
    }
    if (!labelled) {
        if (const int rc =
                GetLabelData(&labels, &labelCount, work, width, height, rowBytes, &bandCount, &bands, &clip))
            return cleanup(0x20000u | uint32_t(rc & 0xFFFF));
    }
    VUMOOCR_IMAGE record{};
    record.resolution = image->resolution;
    record.rowBytes = uint16_t(rowBytes);
    record.rows = uint16_t(height);
    record.bits = const_cast<uint8_t*>(work);
    record.area = VUMOOCR_AREA{uint16_t(a.left - x0), 0, uint16_t(a.right - x0), uint16_t(height - 1)};

    uint8_t code = param->orientation & 0x0F;
    // Codes 4 and 5 both segment as code 2 and differ only in extract_text_flag, a variable shared
    // outside this function.
    if (code == 4 || code == 5) {
        extract_text_flag = code == 5 ? 1 : 0;
        code = 2;
    }
    int rowExtract = 0;
    // The forced setting wins. Otherwise the caller's lineRemoval value is passed on, provided
    // layout flag 0x200 is set and the text-colour setting does not turn it off.
    if (ENGPRM_isForceRowExtractWhenTB())
        rowExtract = 1;
    else if (lineRemoval && (param->layout_flags & 0x200u))
        rowExtract = ENGPRM_isTextColorByTB() ? 0 : lineRemoval;
    uint16_t frequent = 0;
    const int rc =
        doc_segment_tb(work, width, height, code, &list, labels, labelCount, dpi, &frequent, record, outCount,
                       rowExtract, int(param->layout_flags & 0x210u), subPixel, subPixelFactor);
    if (rc) return cleanup(0x40000u | uint32_t(rc & 0xFFFF));
    if (list.count <= 0) return cleanup(0x40008u);

    const uint32_t n = uint32_t(list.count);
    // Room is made for all new domains at once, and domainCount rises only as each slot is filled.
    // If memory fails part way, the domains finished so far stay attached and counted.
    auto* grown = static_cast<tagDomainColor**>(
        GR_REALLOC(cell->domains, sizeof(tagDomainColor*) * (size_t(cell->domainCount) + n)));
    if (!grown) return cleanup(0x10001u);
    cell->domains = grown;
    for (uint32_t i = 0; i < n; ++i) {
        const RyouikiResult& r = list.records[i];
        auto* d = static_cast<tagDomainColor*>(GR_CALLOC(1, sizeof(tagDomainColor)));
        if (!d) return cleanup(0x10001u);
        d->owner = cell;
        d->kind = r.kind;
        // Back to page pixels: with x0 = 16, a block starting at 5 starts at page column 21.
        d->area = VUMOOCR_AREA{uint16_t(r.xs + x0), uint16_t(r.ys + a.top), uint16_t(r.xe + x0),
                               uint16_t(r.ye + a.top)};
        d->orientation = r.attr1;
        // Child boxes become rows without characters. A domain that has such rows takes the
        // row-by-row path in ocr_text_color.
        if (r.childCount > 0 && r.children) {
            d->rows = static_cast<tagRowColor**>(GR_CALLOC(r.childCount, sizeof(tagRowColor*)));
            if (!d->rows) {
                GR_FREE(d);
                return cleanup(0x10001u);
            }
            for (uint32_t k = 0; k < r.childCount; ++k) {
                auto* row = static_cast<tagRowColor*>(GR_CALLOC(1, sizeof(tagRowColor)));
                if (!row) {
                    // rowCount counts only the rows stored so far, so freeRows releases just those
                    // and the array.
                    freeRows(d);
                    GR_FREE(d);
                    return cleanup(0x10001u);
                }
                const RyouikiChild& c = r.children[k];
                row->owner = d;
                row->area = VUMOOCR_AREA{uint16_t(c.xs + x0), uint16_t(c.ys + a.top), uint16_t(c.xe + x0),
                                         uint16_t(c.ye + a.top)};
                row->orientation = c.vertical;
                d->rows[d->rowCount++] = row;
            }
        }
        cell->domains[cell->domainCount++] = d;
    }
    return cleanup(0);
}

} // extern "C"
