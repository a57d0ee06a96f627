/*
 * Finds the regions of a page area, or its tables and figures, by labelling the pixels and running
 * the region code on the labels. Both routes cut the area out at byte borders, copy it when the
 * page's rows do not fit or white-out areas must be drawn, and work in coordinates local to that
 * cut. Regions end in the calling thread's held result, shifted back to the page, and the caller's
 * header gets their size; tables and figures go straight into the caller's structure. The vumo_
 * entries take the engine lock, the ocr_ functions take none themselves.
 */
#include "api/segment/PageSegment.h"

#include "api/Engine.h"
#include "api/LangModule.h"
#include "api/RequestChecks.h"
#include "api/Results.h"
#include "api/SegmentGlobals.h"
#include "api/ThreadData.h"
#include "glyphread/Memory.h"
#include "regions/ryouiki/DocSegment.h"
#include "regions/ryouiki/Photographs.h"

#include <algorithm>
#include <cstring>

// The older segmentation of modes 0, 1 and 2 (in the page-region unit).
extern "C" int doc_segment_org(const uint8_t* image, int width, int height, uint8_t mode, RyouikiList* list,
                               const LB* labels, uint16_t labelCount, int16_t resolution,
                               uint16_t* frequentHeight);

namespace glyphread::segment {

// Only whole bytes are copied, so pixels left of the area inside its first byte come along;
// callers pass the true edges to the labelling as a clip. With left 13 and width 48 each row takes
// bytes 1 to 6. The caller frees the copy with GR_FREE.
uint8_t* copyAreaRows(const VUMOOCR_IMAGE& image, int width, int height) {
    const size_t rowOut = size_t(width) / 8;
    const size_t bytes = rowOut * size_t(height);
    // At least one byte is asked for, so that null means lack of memory and not an empty area.
    auto* copy = static_cast<uint8_t*>(GR_CALLOC(bytes > 0 ? bytes : 1, 1));
    if (!copy || !image.bits) return copy;
    const size_t firstByte = image.area.left / 8;
    const size_t rowBytes = image.rowBytes;
    if (firstByte >= rowBytes) return copy;
    // Near the page's right edge fewer bytes may remain than a row of the copy holds: with 100
    // bytes a row, first byte 98 and rowOut 4, only 2 are taken.
    const size_t take = std::min(rowOut, rowBytes - firstByte);
    for (int y = 0; y < height; ++y) {
        const size_t row = size_t(image.area.top) + size_t(y);
        if (row >= image.rows) break;
        std::memcpy(copy + size_t(y) * rowOut, image.bits + row * rowBytes + firstByte, take);
    }
    return copy;
}

// Hands the pasted cut-out images of the list over to the result; 0, or 0x20001 when memory runs out.
uint32_t storeCutImage(VUMOOCR_SEGMENT_RESULT* result, const KK_CUTIMAGELIST& cuts,
                       const VUMOOCR_IMAGE& image) {
    if (cuts.count <= 0) return 0;
    VUMOOCR_IMAGE* pasted = KK_CUTIMAGELIST_getImage(&cuts, &image);
    auto* extra = pasted ? static_cast<VUMOOCR_SEG_EXTRA*>(GR_CALLOC(1, sizeof(VUMOOCR_SEG_EXTRA))) : nullptr;
    if (!extra) {
        KK_CUTIMAGELIST_freeImage(pasted);
        return VUMOOCR_ERR_REQ_NOMEMORY;
    }
    extra->buffer = pasted->bits;
    extra->size = uint32_t(pasted->rowBytes) * pasted->rows;
    // The pixels now belong to extra; clearing the pointer keeps freeImage from releasing them
    // with the record.
    pasted->bits = nullptr;
    KK_CUTIMAGELIST_freeImage(pasted);
    result->extra = extra;
    return 0;
}

void dropHeldResult() {
    if (ThreadSharedData* t = GetThreadSharedData()) {
        Free_Recog_Result(&t->held, &t->resultSize);
        t->resultKind = kResultNone;
    }
}

} // namespace glyphread::segment

namespace {

using glyphread::segment::copyAreaRows;
using glyphread::segment::workingWidth;

uint32_t withClass(int32_t code, uint32_t category) {
    return MakeErrCode(&code, category);
}

// Each record owns its children block, which must go before the array that holds the pointer to
// it. Resetting the list leaves a second call nothing to free.
void freeList(RyouikiList& list) {
    for (int i = 0; list.records && i < list.count; ++i)
        GR_FREE(list.records[i].children);
    GR_FREE(list.records);
    list = RyouikiList{nullptr, 0, 0};
}

// Frees the label table and the bands whichever return is taken, early error returns included.
struct Labels {
    LB* table = nullptr;
    int* bands = nullptr;
    ~Labels() {
        GR_FREE(table);
        GR_FREE(bands);
    }
};

// Owns the copy of the area; it stays null while the page itself is read, so the caller's pixels
// are not freed here.
struct Buffer {
    uint8_t* bits = nullptr;
    ~Buffer() { GR_FREE(bits); }
};

} // namespace

extern "C" {

// Chooses page or copy, labels it, runs the region code for the mode and converts the records into
// domains. Without textBlock, modes 0 to 2 go to doc_segment_org and higher ones to doc_segment;
// with it, doc_segment_tb takes them all.
uint32_t ocr_segment(uint8_t mode, VUMOOCR_RESULT_SIZE* header, int32_t textBlock, VUMOOCR_IMAGE image) {
    ThreadSharedData* t = GetThreadSharedData();
    if (!t) return noThreadRecordError();
    if (const int32_t e = PrmChkDocSegment(mode, header, image)) return withClass(e, VUMOOCR_ERR_REQUEST);
    // The earlier held result goes first: a failing call leaves none, never a half-filled one.
    Free_Recog_Result(&t->held, &t->resultSize);
    t->resultKind = kResultNone;
    *header = VUMOOCR_RESULT_SIZE{};

    const VUMOOCR_AREA& a = image.area;
    // Left 13 and right 50 give width 48 and x0 8: the six bytes that hold the area.
    const int width = workingWidth(a);
    const int height = a.bottom - a.top + 1;
    const int x0 = (a.left / 8) * 8;
    const int16_t dpi = int16_t(image.resolution);

    // The segmentation reads rows of width / 8 bytes: the page itself serves only when its rows are
    // exactly that long; otherwise, with white-out areas and at 400 dpi and more, a copy is made.
    Buffer copy;
    const uint8_t* work = image.bits + size_t(a.top) * image.rowBytes + a.left / 8;
    int rowBytes = image.rowBytes;
    // The top bit of outAreaCount is not part of the count.
    const int outCount = image.outAreaCount & 0x7FFF;
    Labels labels;
    uint16_t labelCount = 0;
    int bandCount = 0;
    bool labelled = false;
    if (outCount > 0 || image.resolution >= 400 || image.rowBytes * 8 != width) {
        copy.bits = copyAreaRows(image, width, height);
        if (!copy.bits) return VUMOOCR_ERR_NOMEMORY;
        rowBytes = width / 8;
        // White-out comes before the label estimate and the labelling, so that blanked pixels add
        // no labels.
        if (outCount > 0) DrawWhiteOutArea(copy.bits, rowBytes, image);
        work = copy.bits;
        uint32_t need = 0;
        // Above 37500 needed labels the second labeller is used, with labelCount preset to 65535,
        // as long as width plus height is at most 8191. A larger area, such as 5000 by 7000, has
        // its photo areas blacked out in the copy and goes on to the ordinary labelling below.
        if (GetNeedLabelNum(copy.bits, width, height, &need) == 0 && need > 37500) {
            if (width + height <= 8191) {
                labelCount = 65535;
                const LB_CLIP clip{uint16_t(a.left - x0), 0, uint16_t(a.right - x0), uint16_t(height - 1)};
                const int rc = GetLabelData2(&labels.table, &labelCount, copy.bits, width, height, rowBytes,
                                             &bandCount, &labels.bands, &clip);
                if (rc) return withClass(rc, VUMOOCR_ERR_REQUEST);
                labelled = true;
            } else {
                DrawBlackOutPhotoArea(copy.bits, width, height, dpi);
            }
        }
    }
    if (!labelled) {
        // The clip gives the true edges inside the byte-aligned rows: left 13 and right 50 become
        // 5 and 42.
        const LB_CLIP clip{uint16_t(a.left - x0), 0, uint16_t(a.right - x0), uint16_t(height - 1)};
        const int rc = GetLabelData(&labels.table, &labelCount, work, width, height, rowBytes, &bandCount,
                                    &labels.bands, &clip);
        if (rc) return withClass(rc, VUMOOCR_ERR_REQUEST);
    }

    // The segmentation sees the area in its own coordinates.
    VUMOOCR_IMAGE record{};
    record.resolution = image.resolution;
    record.rowBytes = uint16_t(rowBytes);
    record.rows = uint16_t(height);
    // The pixels may still be the caller's own page, so nothing that receives this record should
    // write through bits.
    record.bits = const_cast<uint8_t*>(work);
    record.area = VUMOOCR_AREA{uint16_t(a.left - x0), 0, uint16_t(a.right - x0), uint16_t(height - 1)};

    RyouikiList list{nullptr, 0, 0};
    uint16_t frequent = 0;
    int rc = 0;
    // The flag is shared with the region code; modes other than 4 and 5 leave its last value
    // standing.
    if (mode == 4 || mode == 5) extract_text_flag = mode == 5 ? 1 : 0;
    if (textBlock) {
        rc = doc_segment_tb(work, width, height, mode <= 2 ? mode : 2, &list, labels.table, labelCount, dpi,
                            &frequent, record, outCount, 0, 0, nullptr, 0);
    } else {
        if (mode <= 2)
            rc = doc_segment_org(work, width, height, mode, &list, labels.table, labelCount, dpi, &frequent);
        else
            rc = doc_segment(work, width, height, 2, &list, labels.table, record, labelCount, dpi, &frequent);
        // Needs a finished list and the frequent height from the segmentation, so it runs only
        // after success.
        if (rc == 0) rc = FindDotArea(&list, labels.table, labelCount, frequent, record);
    }
    if (rc) {
        freeList(list);
        return withClass(rc, 0x40000u);
    }
    // The low half 8 tells the recursive division that a cell simply has no text, and it goes on.
    if (list.count <= 0) {
        freeList(list);
        return 0x40008u;
    }
    auto* domains = static_cast<VUMOOCR_DOMAIN*>(GR_CALLOC(size_t(list.count), sizeof(VUMOOCR_DOMAIN)));
    if (!domains) {
        freeList(list);
        return VUMOOCR_ERR_NOMEMORY;
    }
    for (int i = 0; i < list.count; ++i) {
        const RyouikiResult& r = list.records[i];
        VUMOOCR_DOMAIN& d = domains[i];
        d.kind = uint16_t(r.kind);
        // Records count from the byte-aligned corner, so x0 is added and not a.left: with left 13,
        // an xs of 5 becomes 13.
        d.rect = VUMOOCR_AREA{uint16_t(r.xs + x0), uint16_t(r.ys + a.top), uint16_t(r.xe + x0),
                              uint16_t(r.ye + a.top)};
        d.orientation = r.attr1;
        d.attribute = r.attr2;
    }
    // From here the held result owns the domains. The size repeated in the header lets the caller
    // make buffers before it fetches them with vumo_ocr_result.
    t->held.domains = domains;
    t->held.domainCount = uint16_t(list.count);
    t->resultSize.domainCount = uint16_t(list.count);
    t->resultKind = kResultSegmentation;
    *header = t->resultSize;
    freeList(list);
    return 0;
}

uint32_t vumo_ocr_segment(uint8_t mode, VUMOOCR_RESULT_SIZE* header, VUMOOCR_IMAGE image) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    return ocr_segment(mode, header, 0, image);
}

uint32_t vumo_ocr_textblock(uint8_t mode, VUMOOCR_RESULT_SIZE* header, VUMOOCR_IMAGE image) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    return ocr_segment(mode, header, 1, image);
}

// A stop inside doc_tablefigure can come with any return code, so callers look at *cancelled
// first. After an error the result is freed, but cut-outs already added to cutImages stay the
// caller's to destroy.
uint32_t ocr_tablefigure(VUMOOCR_CALLBACK cancel, int32_t threshold, int32_t* cancelled,
                         VUMOOCR_SEGMENT_RESULT* result, KK_CUTIMAGELIST* cutImages, VUMOOCR_IMAGE image) {
    if (cancelled) *cancelled = 0;
    if (const int32_t e = PrmChkTableFigure(result, image)) return withClass(e, VUMOOCR_ERR_REQUEST);
    *result = VUMOOCR_SEGMENT_RESULT{};
    if (isLayoutCancel(cancel)) {
        if (cancelled) *cancelled = 1;
        return 0;
    }
    const VUMOOCR_AREA& a = image.area;
    const int width = (a.right / 8 - a.left / 8) * 8 + 8;
    const int height = a.bottom - a.top + 1;
    const int x0 = (a.left / 8) * 8;
    const int outCount = image.outAreaCount & 0x7FFF;
    Buffer copy;
    const uint8_t* work = image.bits + size_t(a.top) * image.rowBytes + a.left / 8;
    int rowBytes = image.rowBytes;
    if (outCount > 0 || image.rowBytes * 8 != width) {
        copy.bits = copyAreaRows(image, width, height);
        if (!copy.bits) return VUMOOCR_ERR_NOMEMORY;
        rowBytes = width / 8;
        if (outCount > 0) DrawWhiteOutArea(copy.bits, rowBytes, image);
        work = copy.bits;
    }
    Labels labels;
    int labelCount = 0;
    int bandCount = 0;
    const LB_CLIP clip{uint16_t(a.left - x0), 0, uint16_t(a.right - x0), uint16_t(height - 1)};
    if (const int rc = GetLabelDataINTextension(&labels.table, &labelCount, work, width, height, rowBytes,
                                                &bandCount, &labels.bands, &clip))
        return withClass(rc, VUMOOCR_ERR_REQUEST);
    if (isLayoutCancel(cancel)) {
        if (cancelled) *cancelled = 1;
        return 0;
    }
    int stop = 0;
    // x0 and top go along so that rectangles come back in page coordinates; vumo_ocr_segment3 uses
    // the cells directly as areas of the page.
    const int rc = doc_tablefigure(work, width, height, labels.table, labelCount, int16_t(image.resolution),
                                   x0, a.top, result, cutImages, cancel, threshold, &stop);
    if (stop && cancelled) *cancelled = 1;
    if (rc) {
        Free_Segment_Result(result);
        return withClass(rc, 0x40000u);
    }
    CheckSegmentResultArea(result, &image.area);
    return 0;
}

} // extern "C"

extern "C" {

uint32_t vumo_ocr_tablefigure(VUMOOCR_SEGMENT_RESULT* result, VUMOOCR_IMAGE image) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    KK_CUTIMAGELIST cuts;
    KK_CUTIMAGELIST_initialize(&cuts);
    int32_t cancelled = 0;
    uint32_t rc = ocr_tablefigure(nullptr, 50, &cancelled, result, &cuts, image);
    if (rc == 0) {
        rc = glyphread::segment::storeCutImage(result, cuts, image);
        // When the pasted image cannot be made, the tables and figures already found are given up
        // too.
        if (rc) Free_Segment_Result(result);
    }
    KK_CUTIMAGELIST_destroy(&cuts);
    return rc;
}

uint32_t vumo_ocr_free_segment_result(VUMOOCR_SEGMENT_RESULT* result) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    Free_Segment_Result(result);
    return 0;
}

} // extern "C"
