/*
 * Finds the text blocks and figures of a page and returns them as a sorted list of domains in page
 * coordinates. ocr_layout_analysis fills one LayoutWork record and sends it through phases chosen
 * by bits: normalise, segment, bases, domains. One-bit pages and deeper ones have separate phase
 * functions that take the same bits. Segment and bases may run at the same time, so each writes
 * its own fields of the record, and domains needs the results of both. The work data is freed
 * after the phases; the layout with its images and domains is what the caller receives.
 */
#include "api/layout/LayoutAnalysis.h"

#include "api/Engine.h"
#include "api/EngineParams.h"
#include "api/LangModule.h"
#include "api/RequestChecks.h"
#include "api/Results.h"
#include "api/ThreadData.h"
#include "api/segment/PageSegment.h"
#include "colour/textimage/BitmapTextImage.h"
#include "compat/NameTables.h"
#include "glyphread/Compat.h"
#include "glyphread/Dib.h"
#include "glyphread/Memory.h"
#include "glyphread/TextImage.h"
#include "regions/ryouiki/DocSegment.h"
#include "regions/ryouiki/Photographs.h"

#include <pthread.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kWrongMode = 0x6000Eu;
constexpr int kTooLarge = 8;
// The binariser's success without its component filter.
constexpr int32_t kBinUnfiltered = 8;

using NiblackFn = int32_t (*)(const BITMAPINFOHEADER*, const uint8_t*, int32_t, int32_t, uint8_t**, int32_t*,
                              float, float, float, int32_t, int32_t, int32_t, int32_t);
using FreeBinImgFn = void (*)(uint8_t*);

// Counts the helper threads now running for all calls in the process. It is read and changed under
// LockThreadData.
int gRunningLayoutThreads = 0;

int32_t widthOf(const BITMAPINFO* b) {
    return b->bmiHeader.biWidth;
}
// A bitmap with its top row first has a negative height, so the row count is the absolute value.
int32_t heightOf(const BITMAPINFO* b) {
    return std::abs(b->bmiHeader.biHeight);
}
// Bytes of a one-bit row padded to 32 pixels: 100 pixels take 16 bytes, which hold 128.
size_t rows32(int64_t width) {
    return size_t((width + 31) / 32) * 4;
}

// The code comes by value, which gives MakeErrCode a variable of its own to point at.
uint32_t withClass(int32_t code, uint32_t category) {
    return MakeErrCode(&code, category);
}

// The children hang from the records and must go before the array. The list is reset, so freeing
// it again finds nothing.
void freeList(RyouikiList& list) {
    for (int i = 0; list.records && i < list.count; ++i)
        GR_FREE(list.records[i].children);
    GR_FREE(list.records);
    list = RyouikiList{nullptr, 0, 0};
}

// Empties the set, frees the set record itself and clears the caller's pointer through the
// reference, so later cleanup passes over it.
void deleteSet(Elemset*& set) {
    if (!set) return;
    DelElemset(set);
    GR_FREE(set);
    set = nullptr;
}

// The 400 dpi size of a w x h page at the given resolution; 8 when it is too large to work on.
int size400(int w, int h, double resolution, int64_t* w400, int64_t* h400) {
    if (resolution <= 0) return kTooLarge;
    // A 1700 x 2200 page at 200 dpi becomes 3400 x 4400. One 9000 wide at 100 dpi would become
    // 36000 and returns 8.
    const double scale = 400.0 / resolution;
    const double fw = double(w) * scale, fh = double(h) * scale;
    if (fw > 32736.0 || fh > 32767.0) return kTooLarge;
    *w400 = int64_t(fw);
    *h400 = int64_t(fh);
    // The fraction is cut off, so one pixel at 600 dpi gives 0.67 and then 0; such a page is
    // refused as well.
    if (*w400 <= 0 || *h400 <= 0) return kTooLarge;
    return 0;
}

// A one-bit page (rows of ((width + 31) / 32) x 4 bytes) at 400 dpi; 0, 8 or 1.
int normalise(const uint8_t* bits, int w, int h, double resolution, uint8_t** out, int32_t* w400,
              int32_t* h400) {
    int64_t nw = 0, nh = 0;
    if (const int rc = size400(w, h, resolution, &nw, &nh)) return rc;
    // Zeroed, so the padding at the end of each row starts clear. The caller owns the buffer, and
    // the outputs are written only on success.
    auto* dst = static_cast<uint8_t*>(GR_CALLOC(rows32(nw) * size_t(nh), 1));
    if (!dst) return 1;
    norm2_fast(bits, w, h, 1, dst, int(nw), 400.0 / resolution, int(nh), 1);
    *out = dst;
    *w400 = int32_t(nw);
    *h400 = int32_t(nh);
    return 0;
}

// Describes a bitmap without copying it, so bits and labels must outlive the record. The area
// takes in the row padding: a width of 100 gives a right edge of 127.
LayoutSegmentPage page400Record(uint8_t* bits, int w, int h, int labelSwitch, const LB* labels,
                                uint16_t labelCount) {
    LayoutSegmentPage p{};
    p.image.resolution = 400;
    p.image.rowBytes = uint16_t(rows32(w));
    p.image.rows = uint16_t(h);
    p.image.bits = bits;
    p.image.area = VUMOOCR_AREA{0, 0, uint16_t(rows32(w) * 8 - 1), uint16_t(h - 1)};
    p.labelSwitch = labelSwitch;
    p.labels = labels;
    p.labelCount = labelCount;
    return p;
}

// Figures of the set judged to be text join out as text blocks (kind 4). 0 or 1.
int textAmongFigures(const Elemset& elements, const uint8_t* page, int w, int h, Elemset& out) {
    const int paddedWidth = int(rows32(w) * 8);
    for (uint16_t i = 0; i < elements.count; ++i) {
        const Element& e = *elements.items[i];
        if (e.kind != ELEM_FIGURE) continue;
        int verdict = 0;
        if (const int rc =
                discriminate_textblock(page, paddedWidth, h, e.xs, e.ys, std::min<int>(e.xe, paddedWidth - 1),
                                       std::min<int>(e.ye, h - 1), &verdict))
            return rc;
        if (!verdict) continue;
        // The figure stays in its own set. A copy with the text block kind goes out, so the two
        // sets can be freed independently.
        Element* copy = glyphread::layout::copyElement(e);
        if (!copy) return 1;
        copy->kind = ELEM_DAN;
        // The set takes the copy over only when the call returns 0; otherwise it must be deleted
        // here.
        if (AddElemset(&out, copy)) {
            DelElement(copy);
            return 1;
        }
    }
    return 0;
}

// Codes whose low half is 3 or 8 say that nothing was found: the page simply has no elements.
bool nothingFound(uint32_t rc) {
    // Only the low 16 bits are compared, so 0x40008 and 0x60008 both match whatever class they
    // carry.
    return (rc & 0xFFFF) == 3 || (rc & 0xFFFF) == 8;
}

// Runs ocr_segment_out on a 400 dpi page and turns a result of nothing found into 0. The component
// set may then still be null although the call succeeded.
uint32_t segment400(LayoutWork* w, uint8_t* bits, int pass, int labelSwitch, const LB* labels, uint16_t count,
                    Elemset** components, Elemset* elements) {
    VUMOOCR_RESULT_SIZE header{};
    const uint32_t rc =
        ocr_segment_out(4, &header, 0, components, elements, pass,
                        page400Record(bits, w->width400, w->height400, labelSwitch, labels, count));
    return rc != 0 && rc != kWrongMode && nothingFound(rc) ? 0 : rc;
}

// Character size, small-base removal and the base sets shared by both variants. 0 or an error word.
uint32_t prepareBases(LayoutWork* w) {
    // The order is fixed: the character size decides which bases are too small, and the contain
    // records made there are needed to divide the components among the bases.
    int size = 55;
    if (const uint32_t rc = CalcCharSize(w->components, &size)) return rc;
    if (const uint32_t rc =
            MakeContainSmallRemoved(w->bases, &w->baseCount, size, &w->contain, &w->containCount))
        return rc;
    return DivideBase_set2(w->components, w->contain, w->bases, w->baseCount, 1, &w->baseSetCount,
                           &w->baseSets);
}

// The domains of the tree output (and of the extra sets, merged into it first) after the existing ones.
uint32_t addTreeDomains(LayoutWork* w, Elemset* extraA, Elemset* extraB) {
    // The extra sets join the tree first, so that a single call makes the domains for all of them.
    // The one-bit path passes two sets, the colour path one.
    for (Elemset* extra : {extraA, extraB}) {
        if (!extra || extra->count == 0) continue;
        if (glyphread::layout::moveElements(*extra, w->tree)) return VUMOOCR_ERR_NOMEMORY;
    }
    if (Add_domain_color(w->tree.count, w->tree.items, &w->domains, &w->domainCount))
        return VUMOOCR_ERR_NOMEMORY;
    return 0;
}

// Grounds of white text. A black area that carries white characters is one large component of the
// page, and the tree inside its base would make it a text block with black characters on its own
// box. A component at least six character units in size, 40 % black or more, that wholly holds three
// or more components of the white-text search (no letter holds three counters) is such a ground: it
// leaves the components and becomes a figure of the page, so that the white characters form blocks
// of their own inside it.
uint32_t takeOutWhiteTextGrounds(LayoutWork* w) {
    // Without at least three white-text components no ground can qualify, so the sizes need not be
    // worked out.
    if (!w->components || !w->whiteComponents || w->whiteComponents->count < 3) return 0;
    // The character unit is the smaller of the black and the white characters' sizes: on a page that
    // is all white text the ground is the only black component, and its own size no unit.
    int size = 55, whiteSize = 55;
    if (const uint32_t rc = CalcCharSize(w->components, &size)) return rc;
    if (const uint32_t rc = CalcCharSize(w->whiteComponents, &whiteSize)) return rc;
    // The unit is at least 40. Sizes 30 and 55 give 30 and then 40, so a ground must average 240
    // pixels in width and height.
    const int unit = std::max(std::min(size, whiteSize), 40);
    const int row4 = int(rows32(w->width400));
    Elemset& components = *w->components;
    const Elemset& white = *w->whiteComponents;
    // The index moves on only past a component that stays; after a removal the same index is
    // examined again.
    for (uint16_t i = 0; i < components.count;) {
        Element* c = components.items[i];
        const int cw = c->xe - c->xs + 1, ch = c->ye - c->ys + 1;
        // With unit 40 a component of 300 x 200 averages 250 and passes the 240 limit.
        bool ground = (cw + ch) / 2 >= 6 * unit;
        int held = 0;
        for (uint16_t k = 0; ground && k < white.count && held < 3; ++k) {
            const Element& e = *white.items[k];
            if (e.xs >= c->xs && e.ys >= c->ys && e.xe <= c->xe && e.ye <= c->ye) ++held;
        }
        // Pixels are counted only for a component that passed both earlier tests. One of 300 x 200
        // then needs 24000 black pixels.
        ground =
            ground && held >= 3 &&
            double(PixelCountAll(w->page400, row4 * 8, w->height400, row4, c->xs, c->ys,
                                 std::min<int>(c->xe, row4 * 8 - 1),
                                 std::min<int>(c->ye, w->height400 - 1))) >= 0.4 * double(cw) * double(ch);
        if (!ground) {
            ++i;
            continue;
        }
        Element* figure = glyphread::layout::copyElement(*c);
        if (!figure) return VUMOOCR_ERR_NOMEMORY;
        figure->kind = ELEM_FIGURE;
        figure->state = 2;
        if (AddElemset(&w->elements, figure)) {
            DelElement(figure);
            return VUMOOCR_ERR_NOMEMORY;
        }
        // The segment phase made its domains before this figure existed, so the figure needs a
        // domain of its own here.
        if (Add_domain_color(1, &figure, &w->domains, &w->domainCount) || SubElemset(&components, c))
            return VUMOOCR_ERR_NOMEMORY;
        // Deleted only after it has left the set, which would otherwise hold a dangling pointer.
        DelElement(c);
    }
    return 0;
}

// Code 1 becomes the memory error. A value above 0xFFFF already carries a class and is kept, such
// as 0x40008; a small code gets the request class.
uint32_t phaseFailure(int rc) {
    if (rc == 0) return 0;
    if (rc == 1) return VUMOOCR_ERR_NOMEMORY;
    return uint32_t(rc) > 0xFFFF ? uint32_t(rc) : withClass(rc, VUMOOCR_ERR_REQUEST);
}

// Runs the selected phases on this thread, in order.
uint32_t runPhases(LayoutWork* w, int phases) {
    return w->colour ? ocr_layout_analysis_color(w, phases) : ocr_layout_analysis_bw(w, phases);
}

// Phases 2 and 4 on two threads when the engine allows it, else one after the other.
uint32_t runSegmentAndBases(LayoutWork* w) {
    bool threaded = false;
    pthread_t thread{};
    // The helper thread takes the segment phase with slot 1, and the calling thread keeps the
    // bases with slot 0.
    LayoutThreadArg second{w, 1, LAYOUT_PHASE_SEGMENT, 0};
    if (ENGPRM_isUseThread() && pthread_available()) {
        LockThreadData();
        // Up to three helpers may run at once. The place is reserved under the lock before the
        // thread is made, so two callers cannot both take the last one.
        const bool room = gRunningLayoutThreads <= 2;
        if (room) ++gRunningLayoutThreads;
        UnlockThreadData();
        if (room) {
            threaded = pthread_create(&thread, nullptr, ocr_layout_analysis_Thread, &second) == 0;
            if (!threaded) {
                // Without a thread the reserved place is given back, and the phases run one after
                // the other below.
                LockThreadData();
                --gRunningLayoutThreads;
                UnlockThreadData();
            }
        }
    }
    // In this order a failed segment phase skips the bases, whereas with two threads both have
    // been started.
    if (!threaded) {
        const uint32_t rc = runPhases(w, LAYOUT_PHASE_SEGMENT);
        return rc ? rc : runPhases(w, LAYOUT_PHASE_BASES);
    }
    LayoutThreadArg first{w, 0, LAYOUT_PHASE_BASES, 0};
    ocr_layout_analysis_Thread(&first);
    // The join must happen even if the bases failed: the helper uses w and the argument record on
    // this stack, and its result may be read only after it has ended.
    const bool joined = pthread_join(thread, nullptr) == 0;
    LockThreadData();
    --gRunningLayoutThreads;
    UnlockThreadData();
    if (!joined) return 14;
    // If both phases failed, the segment phase's error is reported, as in the sequential run.
    return second.result ? second.result : first.result;
}

} // namespace

namespace glyphread::layout {
int runningLayoutThreads() {
    LockThreadData();
    // The number is a snapshot and may have changed by the time the caller uses it.
    const int n = gRunningLayoutThreads;
    UnlockThreadData();
    return n;
}
} // namespace glyphread::layout

extern "C" {

// qsort passes pointers to the array slots, which are themselves pointers, hence the double step.
// Top decides, then left: top 10, left 50 comes before top 20, left 5.
int comp_pos_domain_color(const void* lhs, const void* rhs) {
    const tagDomainColor* a = *static_cast<tagDomainColor* const*>(lhs);
    const tagDomainColor* b = *static_cast<tagDomainColor* const*>(rhs);
    if (a->area.top != b->area.top) return a->area.top < b->area.top ? -1 : 1;
    if (a->area.left != b->area.left) return a->area.left < b->area.left ? -1 : 1;
    return 0;
}

// Labels the page, or uses labels passed in, and has doc_segment_out form the components and
// elements. The thread's held result is cleared and not refilled: the output goes to the two sets
// and the domain count in the header. If the segmentation itself fails, the component set is
// deleted and its pointer nulled.
uint32_t ocr_segment_out(uint8_t mode, VUMOOCR_RESULT_SIZE* header, int32_t flag, Elemset** components,
                         Elemset* elements, int32_t pass, LayoutSegmentPage page) {
    ThreadSharedData* t = GetThreadSharedData();
    if (!t) return noThreadRecordError();
    Free_Recog_Result(&t->held, &t->resultSize);
    t->resultKind = kResultNone;
    const VUMOOCR_IMAGE& image = page.image;
    if (const int32_t e = PrmChkDocSegment(mode, header, image)) return withClass(e, VUMOOCR_ERR_REQUEST);
    *header = VUMOOCR_RESULT_SIZE{};
    if (flag != 0 || mode != 4) return kWrongMode;
    *components = nullptr;

    const VUMOOCR_AREA& a = image.area;
    // The work area starts at a byte boundary and is a whole number of bytes wide. With left 13
    // and right 100 it starts at 8 and is 96 pixels wide, reaching 103.
    const int width = ((a.right - (a.left / 8) * 8) / 8) * 8 + 8;
    const int height = a.bottom - a.top + 1;
    const int16_t dpi = int16_t(image.resolution);

    // Labels passed in: only those still carrying a number.
    LB* labels = nullptr;
    uint16_t labelCount = 0;
    if (page.labels && page.labelCount) {
        // The labels are copied because fast mode clears entries further down, and the caller
        // still needs its own. Number 0 marks a label to leave out, which is how the one-bit path
        // hides the ground.
        labels = static_cast<LB*>(GR_MALLOC(sizeof(LB) * page.labelCount));
        if (!labels) return VUMOOCR_ERR_NOMEMORY;
        for (uint16_t i = 0; i < page.labelCount; ++i)
            if (page.labels[i].number != 0) labels[labelCount++] = page.labels[i];
        // If no label is left, the page is labelled as though none had been passed.
        if (labelCount == 0) {
            GR_FREE(labels);
            labels = nullptr;
        }
    }
    const bool passedIn = labels != nullptr;
    // Only the low 15 bits of the field are used as the number of areas.
    const int outCount = image.outAreaCount & 0x7FFF;
    uint8_t* copy = nullptr;
    const uint8_t* work = image.bits + size_t(a.top) * image.rowBytes + a.left / 8;
    int rowBytes = image.rowBytes;
    // A copy is made when areas must be blanked, when the page has 400 dpi or more, or when its
    // rows do not match the work width. Otherwise the caller's rows are read in place.
    if (outCount > 0 || image.resolution >= 400 || image.rowBytes * 8 != width) {
        copy = glyphread::segment::copyAreaRows(image, width, height);
        if (!copy) {
            GR_FREE(labels);
            return VUMOOCR_ERR_NOMEMORY;
        }
        rowBytes = width / 8;
        if (outCount > 0) DrawWhiteOutArea(copy, rowBytes, image);
        work = copy;
    }
    int* bands = nullptr;
    if (!passedIn) {
        uint32_t need = 0;
        if (GetNeedLabelNum(work, width, height, &need) == 1) {
            GR_FREE(copy);
            return VUMOOCR_ERR_NOMEMORY;
        }
        // The drawing changes pixels, so it is limited to the private copy and skipped when the
        // caller's rows are in use.
        if (need > 37500 && width + height > 8191 && copy) DrawBlackOutPhotoArea(copy, width, height, dpi);
        int bandCount = 0;
        // The clip counts from the byte boundary: left 13 and right 100 become 5 and 92.
        const LB_CLIP clip{uint16_t(a.left - (a.left / 8) * 8), 0, uint16_t(a.right - (a.left / 8) * 8),
                           uint16_t(height - 1)};
        if (const int rc = GetLabelData(&labels, &labelCount, work, width, height, rowBytes, &bandCount,
                                        &bands, &clip)) {
            GR_FREE(copy);
            GR_FREE(bands);
            return withClass(rc, VUMOOCR_ERR_REQUEST);
        }
    }
    if (ENGPRM_isFastModeLayoutLabel()) {
        // At 400 dpi the limit is 20 pixels when the label switch is 0 and the pass is not, and 8
        // otherwise.
        const int th = (page.labelSwitch == 0 && pass != 0) ? (dpi + 10) / 20 : (dpi + 25) / 50;
        for (uint16_t i = 0; i < labelCount; ++i) {
            LB& l = labels[i];
            // A label must be below the limit in both directions to be cleared, so at limit 8 a
            // stroke of 30 x 4 stays.
            if (l.xe - l.xs + 1 < th && l.ye - l.ys + 1 < th) l = LB{};
        }
    }
    // Describes the work rows, not the caller's page, since the labels and the list count from the
    // byte boundary.
    VUMOOCR_IMAGE record{};
    record.resolution = image.resolution;
    record.rowBytes = uint16_t(rowBytes);
    record.rows = uint16_t(height);
    record.bits = const_cast<uint8_t*>(work);
    record.area = VUMOOCR_AREA{uint16_t(a.left - (a.left / 8) * 8), 0, uint16_t(a.right - (a.left / 8) * 8),
                               uint16_t(height - 1)};
    RyouikiList list{nullptr, 0, 0};
    uint16_t frequent = 0;
    int rc = doc_segment_out(work, width, height, 2, &list, labels, labelCount, dpi, &frequent, components,
                             elements, pass, page.labelSwitch);
    uint32_t result = 0;
    if (rc) {
        freeList(list);
        deleteSet(*components);
        result = uint32_t(rc) > 0xFFFF ? uint32_t(rc) : withClass(rc, 0x40000u);
    } else {
        rc = FindDotArea(&list, labels, labelCount, frequent, record);
        if (rc == 0) {
            // The count is read while the list still exists; the list is freed on both outcomes.
            header->domainCount = uint16_t(list.count);
        } else {
            deleteSet(*components);
            result = withClass(rc, VUMOOCR_ERR_REQUEST);
        }
        freeList(list);
    }
    GR_FREE(labels);
    GR_FREE(bands);
    GR_FREE(copy);
    return result;
}

// Runs the requested phases of a one-bit page in a fixed order. Each later phase reads fields of
// the work record left by earlier ones, so a caller that splits the bits over several calls must
// keep that order. What was stored before a failure is left for the caller's cleanup.
uint32_t ocr_layout_analysis_bw(LayoutWork* w, int phases) {
    const BITMAPINFO* img = w->image1;
    if (phases & LAYOUT_PHASE_NORMALISE) {
        const int rc = normalise(GetBitPointer(img), widthOf(img), heightOf(img), w->resolution1, &w->page400,
                                 &w->width400, &w->height400);
        if (rc) return rc == 1 ? VUMOOCR_ERR_NOMEMORY : uint32_t(rc);
        // With this bit alone the work ends here; with more bits set, the same call goes on.
        if (phases == LAYOUT_PHASE_NORMALISE) return 0;
    }
    if (!w->page400) return 0;
    const int w4 = w->width400, h4 = w->height400;
    const size_t row4 = rows32(w4);
    if (phases & LAYOUT_PHASE_SEGMENT) {
        if (const uint32_t rc = segment400(w, w->page400, 2, 1, nullptr, 0, &w->components, &w->elements))
            return rc;
        if (const int rc = textAmongFigures(w->elements, w->page400, w4, h4, w->textBlocks))
            return phaseFailure(rc);
        // Here the segment phase starts the domain list on its own; the bases phase, which may run
        // at the same time, leaves it alone.
        if (Create_domain_color(w->elements.count, w->elements.items, &w->domains, &w->domainCount))
            return VUMOOCR_ERR_NOMEMORY;
    }
    if (phases & LAYOUT_PHASE_BASES) {
        // Inverting turns the white regions into set pixels, so that labelling can find them.
        // Their labels are the bases.
        uint32_t* inverted = nullptr;
        if (InvertBits2(reinterpret_cast<const uint32_t*>(w->page400), int32_t(row4), h4, &inverted) != 0 ||
            !inverted)
            return VUMOOCR_ERR_NOMEMORY;
        w->inverted400 = reinterpret_cast<uint8_t*>(inverted);
        int bandCount = 0;
        int* bands = nullptr;
        uint16_t* labelImage = nullptr;
        const LB_CLIP clip{0, 0, uint16_t(row4 * 8 - 1), uint16_t(h4 - 1)};
        int rc =
            GetLabelDataLabelImageForQuvindra(&w->bases, &w->baseCount, w->inverted400, int(row4 * 8), h4,
                                              int(row4), &bandCount, &bands, &clip, &labelImage, 0, 0);
        if (rc == 8) {
            // No label in the label image: the bases come from plain labelling, and no white text is
            // searched.
            GR_FREE(bands);
            GR_FREE(labelImage);
            bands = nullptr;
            rc = GetLabelData(&w->bases, &w->baseCount, w->inverted400, int(row4 * 8), h4, int(row4),
                              &bandCount, &bands, &clip);
            GR_FREE(bands);
            return rc == 0 || rc == 8 ? 0 : phaseFailure(rc);
        }
        GR_FREE(bands);
        if (rc) {
            GR_FREE(labelImage);
            return phaseFailure(rc);
        }
        // A single label is the ground itself, so there is no white text to search.
        if (w->baseCount > 1) {
            // The ground is the label with the largest box; the rest of the inverted page is white text.
            uint16_t ground = 0;
            // Starting at -1 lets a label whose box has zero area win too, so a ground is found
            // whatever the sizes are.
            int64_t best = -1;
            for (uint16_t i = 0; i < w->baseCount; ++i) {
                const LB& l = w->bases[i];
                const int64_t area = int64_t(l.xe - l.xs) * int64_t(l.ye - l.ys);
                if (area > best) best = area, ground = i;
            }
            // The ground is erased in a copy, and w->inverted400 stays whole.
            auto* copy = static_cast<uint8_t*>(GR_MALLOC(row4 * size_t(h4)));
            if (!copy) {
                GR_FREE(labelImage);
                return VUMOOCR_ERR_NOMEMORY;
            }
            std::memcpy(copy, w->inverted400, row4 * size_t(h4));
            const uint16_t number = w->bases[ground].number;
            const size_t stride = row4 * 8;
            // The label image has one number for each pixel, the bitmap one bit. For x = 10 the
            // bit is in byte 1 under mask 0x20, and clearing it removes the pixel.
            for (int y = 0; y < h4; ++y)
                for (size_t x = 0; x < stride; ++x)
                    if (labelImage[size_t(y) * stride + x] == number)
                        copy[size_t(y) * row4 + (x >> 3)] &= uint8_t(~(0x80 >> (x & 7)));
            // With number 0 the ground is left out by ocr_segment_out. The number is restored
            // right after the call, before an error can return, because the domains phase works on
            // these bases.
            w->bases[ground].number = 0;
            Elemset local{};
            uint32_t r = segment400(w, copy, 2, ENGPRM_isFastModeLayoutLabel() ? 1 : 0, w->bases,
                                    w->baseCount, &w->whiteComponents, &local);
            w->bases[ground].number = number;
            // Only figures judged to be text survive, as copies in w->whiteText; the other
            // elements of this search go with the local set.
            if (r == 0) r = phaseFailure(textAmongFigures(local, copy, w4, h4, w->whiteText));
            DelElemset(&local);
            GR_FREE(copy);
            GR_FREE(labelImage);
            if (r) return r;
        } else {
            GR_FREE(labelImage);
        }
    }
    if (phases & LAYOUT_PHASE_DOMAINS) {
        // Must come first: it takes grounds out of the components, from which prepareBases then
        // works out the character size and the base sets.
        if (const uint32_t rc = takeOutWhiteTextGrounds(w)) return rc;
        if (const uint32_t rc = prepareBases(w)) return rc;
        // The white components join the base sets here, after their last use in the search for
        // grounds, and their set can then be deleted.
        if (const int rc = layout_add_contained_baseset(w->whiteComponents, w->baseSetCount, w->bases,
                                                        w->contain, w->baseSets))
            return phaseFailure(rc);
        deleteSet(w->whiteComponents);
        if (const int rc = layout_tree_extract(&w->elements, w->baseSets, w->baseSetCount, w->bases,
                                               w->contain, &w->tree))
            return phaseFailure(rc);
        GR_FREE(w->bases);
        // Cleared after the early release, so that layout_free_shared_data does not free the bases
        // twice.
        w->bases = nullptr;
        w->baseCount = 0;
        if (const uint32_t rc = addTreeDomains(w, &w->textBlocks, &w->whiteText)) return rc;
        // Comes last, when all domains exist and their areas still count in 400 dpi pixels like
        // the page. vumo_ocr_segment_color2 later tells white text by these colours.
        getDomainCharaColor(w->page400, int(row4 * 8), h4, int(row4), w->domains, w->domainCount);
    }
    return 0;
}

// Nothing is normalised in advance: the segment phase makes a 400 dpi page from the extracted text
// image, the bases phase another from a plain binarisation. The domains phase joins the characters
// of the first with the elements and bases of the second.
uint32_t ocr_layout_analysis_color(LayoutWork* w, int phases) {
    if (phases == 0 || phases == LAYOUT_PHASE_NORMALISE) return 0;
    const BITMAPINFO* img = w->image1;
    const BITMAPINFOHEADER* header = &img->bmiHeader;
    const int width = widthOf(img), height = heightOf(img);
    if (phases & LAYOUT_PHASE_SEGMENT) {
        TEXTIMG_PARA para{};
        unsigned tw = 0, th = 0, tsize = 0;
        if (ExtractTextParaUnlocked(unsigned(w->resolution1), width, unsigned(height), &para, &tw, &th,
                                    &tsize))
            return VUMOOCR_ERR_ARGUMENT;
        const int m = para.expand;
        const bool fast = ENGPRM_isFastModeBinarization() != 0;
        if (m != 1 && fast) para.niblack_k += 0.1;
        auto* text = static_cast<uint8_t*>(GR_CALLOC(tsize ? tsize : 1, 1));
        if (!text) return VUMOOCR_ERR_NOMEMORY;
        uint32_t rc = 0;
        if (fast) {
            // The second image serves only if it is a separate one at the magnification the
            // parameters ask for; otherwise null is passed.
            const uint8_t* second =
                w->magnification2 == m && w->image2 != w->image1 ? GetBitPointer(w->image2) : nullptr;
            int threadCount = 1;
            const int running = glyphread::layout::runningLayoutThreads();
            // The threads share a budget of four with the layout helpers: with one helper running,
            // three are used here, and with three or more, one.
            if (ENGPRM_isUseThread() && pthread_available() && running < 3) threadCount = 4 - running;
            rc = BitmapToTextImg(header, GetBitPointer(img), second, 236, text, w->resolution1 < 330 ? 1 : 2,
                                 para, threadCount);
        } else {
            // The entry's own work, without its lock: this may run on a helper thread.
            rc = BitmapToTextImg(header, GetBitPointer(img), nullptr, 204, text, 1, para, 1);
        }
        if (rc) {
            GR_FREE(text);
            return rc;
        }
        // The layout keeps a copy of the text image.
        auto* rec = static_cast<VUMOOCR_IMAGE*>(GR_CALLOC(1, sizeof(VUMOOCR_IMAGE)));
        auto* bits = static_cast<uint8_t*>(GR_MALLOC(tsize ? tsize : 1));
        if (!rec || !bits) {
            GR_FREE(rec);
            GR_FREE(bits);
            GR_FREE(text);
            return VUMOOCR_ERR_NOMEMORY;
        }
        std::memcpy(bits, text, tsize);
        // The text image is magnified, so its resolution is too: 150 dpi at factor 2 is recorded
        // as 300.
        rec->resolution = uint16_t(w->resolution1 * m);
        rec->rowBytes = uint16_t(rows32(tw));
        rec->rows = uint16_t(th);
        rec->bits = bits;
        rec->area = VUMOOCR_AREA{0, 0, uint16_t(tw - 1), uint16_t(th - 1)};
        // From here the image belongs to the layout, so later failures in this phase do not free
        // it themselves.
        w->layout->textImage = rec;
        uint8_t* text400 = nullptr;
        // The scale follows from the magnified resolution: a text image 2000 wide at 300 dpi
        // becomes 2666 wide.
        const int n =
            normalise(text, int(tw), int(th), w->resolution1 * m, &text400, &w->width400, &w->height400);
        GR_FREE(text);
        if (n) return n == 1 ? VUMOOCR_ERR_NOMEMORY : uint32_t(n);
        w->page400 = text400;
        if (const uint32_t r = segment400(w, w->page400, 0, 0, nullptr, 0, &w->components, &w->elements))
            return r;
        if (const int r = textAmongFigures(w->elements, w->page400, w->width400, w->height400, w->textBlocks))
            return phaseFailure(r);
    }
    if (phases & LAYOUT_PHASE_BASES) {
        const auto binarise = glyphread::compat::fromFarProc<NiblackFn>(
            GetProcAddress(nullptr, "Niblack_DeltaG_NoizeRemove_fast"));
        const auto release =
            glyphread::compat::fromFarProc<FreeBinImgFn>(GetProcAddress(nullptr, "FreeBinImg"));
        if (!binarise || !release) return 0x1000Eu;
        uint8_t* bin = nullptr;
        int32_t stride = 0;
        // The binariser reads the rows as stored and wants a positive height.
        BITMAPINFOHEADER positive = *header;
        positive.biHeight = height;
        const int32_t b = binarise(&positive, GetBitPointer(img), 7, 6, &bin, &stride, -0.1f, 8.0f, 8.0f, 0,
                                   0, width - 1, height - 1);
        if ((b != 0 && b != kBinUnfiltered) || !bin) {
            if (bin) release(bin);
            return b == 4 ? VUMOOCR_ERR_NOMEMORY : 0x1000Eu;
        }
        // A copy in rows of ((width + 31) / 32) x 4 bytes serves the layout and the normalisation.
        const size_t row = rows32(width);
        auto* bits = static_cast<uint8_t*>(GR_CALLOC(row * size_t(height), 1));
        auto* rec = bits ? static_cast<VUMOOCR_IMAGE*>(GR_CALLOC(1, sizeof(VUMOOCR_IMAGE))) : nullptr;
        if (!rec) {
            GR_FREE(bits);
            release(bin);
            return VUMOOCR_ERR_NOMEMORY;
        }
        // The shorter of the two row lengths is copied: for a width of 100 the target row has 16
        // bytes, and from a stride of 13 the last three stay zero.
        for (int y = 0; y < height; ++y)
            std::memcpy(bits + size_t(y) * row, bin + size_t(y) * size_t(stride),
                        std::min<size_t>(row, size_t(stride)));
        release(bin);
        rec->resolution = uint16_t(w->resolution1);
        rec->rowBytes = uint16_t(row);
        rec->rows = uint16_t(height);
        rec->bits = bits;
        rec->area = VUMOOCR_AREA{0, 0, uint16_t(width - 1), uint16_t(height - 1)};
        w->layout->lineImage = rec;
        // The size is kept in locals because width400 and height400 belong to the segment phase,
        // which may be writing them on the other thread. segment400 reads those fields, so
        // ocr_segment_out is called directly here.
        int32_t cw = 0, ch = 0;
        const int n = normalise(bits, width, height, w->resolution1, &w->colour400, &cw, &ch);
        if (n) return n == 1 ? VUMOOCR_ERR_NOMEMORY : uint32_t(n);
        VUMOOCR_RESULT_SIZE hdr{};
        if (const uint32_t r = ocr_segment_out(4, &hdr, 0, &w->colourComponents, &w->colourElements, 2,
                                               page400Record(w->colour400, cw, ch, 0, nullptr, 0));
            r != 0 && !nothingFound(r))
            return r;
        // On colour pages the domain list starts in this phase and not in the segment phase.
        if (Create_domain_color(w->colourElements.count, w->colourElements.items, &w->domains,
                                &w->domainCount))
            return VUMOOCR_ERR_NOMEMORY;
        const size_t row4 = rows32(cw);
        uint32_t* inverted = nullptr;
        if (InvertBits2(reinterpret_cast<const uint32_t*>(w->colour400), int32_t(row4), ch, &inverted) != 0 ||
            !inverted)
            return VUMOOCR_ERR_NOMEMORY;
        w->inverted400 = reinterpret_cast<uint8_t*>(inverted);
        int bandCount = 0;
        int* bands = nullptr;
        const LB_CLIP clip{0, 0, uint16_t(row4 * 8 - 1), uint16_t(ch - 1)};
        const int rc = GetLabelData(&w->bases, &w->baseCount, w->inverted400, int(row4 * 8), ch, int(row4),
                                    &bandCount, &bands, &clip);
        GR_FREE(bands);
        // Code 8 lets the phase end normally, and the domains phase then works with the bases as
        // they stand.
        if (rc != 0 && rc != 8) return phaseFailure(rc);
    }
    if (phases & LAYOUT_PHASE_DOMAINS) {
        if (const uint32_t rc = prepareBases(w)) return rc;
        // Collects copies of the figures, so this set can be deleted without touching w->elements.
        Elemset figures{};
        for (uint16_t i = 0; i < w->elements.count; ++i)
            if (w->elements.items[i]->kind == ELEM_FIGURE) {
                Element* copy = glyphread::layout::copyElement(*w->elements.items[i]);
                if (!copy || AddElemset(&figures, copy)) {
                    DelElement(copy);
                    DelElemset(&figures);
                    return VUMOOCR_ERR_NOMEMORY;
                }
            }
        int count = 0;
        int rc =
            GetZuBaseSetOut(figures.count, figures.items, w->colourComponents, &w->figureComponents, &count);
        // Stored even if the call failed, because the cleanup below needs the number of sets.
        w->figureSetCount = count;
        DelElemset(&figures);
        // The loop ends at the first failure. The sets are deleted either way before the code is
        // looked at.
        for (int i = 0; rc == 0 && i < count; ++i)
            rc = layout_add_contained_baseset(&w->figureComponents[i], w->baseSetCount, w->bases, w->contain,
                                              w->baseSets);
        DelElemsetList(w->figureComponents, w->figureSetCount);
        GR_FREE(w->figureComponents);
        w->figureComponents = nullptr;
        w->figureSetCount = 0;
        if (rc) return phaseFailure(rc);
        if (const int r = layout_tree_extract(&w->colourElements, w->baseSets, w->baseSetCount, w->bases,
                                              w->contain, &w->tree))
            return phaseFailure(r);
        // The colour path collects no set of white text, so just the text blocks found among the
        // figures are added.
        if (const uint32_t r = addTreeDomains(w, &w->textBlocks, nullptr)) return r;
    }
    return 0;
}

// Serves as the start routine of the helper and as an ordinary call on the current thread. The
// outcome goes into the argument record, and the returned pointer is null in both cases.
void* ocr_layout_analysis_Thread(void* argument) {
    auto* a = static_cast<LayoutThreadArg*>(argument);
    ThreadSharedData* t = GetThreadSharedData();
    if (!t) {
        a->result = 1;
        return nullptr;
    }
    // The slot is recorded just for the two phases that can run side by side; a call for
    // normalising alone leaves the thread's earlier slot in place.
    if (a->phases & (LAYOUT_PHASE_SEGMENT | LAYOUT_PHASE_BASES)) t->layoutSlot = uint32_t(a->slot);
    a->result = runPhases(a->work, a->phases);
    return nullptr;
}

// Releases what the phases and the image conversion left in the work record, after a success as
// well as after a failure at some point. Pointers and counts are reset, since parts may already
// have been freed by the phases. The layout and the domains are not touched.
void layout_free_shared_data(LayoutWork* w) {
    deleteSet(w->components);
    if (w->figureComponents) {
        DelElemsetList(w->figureComponents, w->figureSetCount);
        GR_FREE(w->figureComponents);
        w->figureComponents = nullptr;
    }
    w->figureSetCount = 0;
    deleteSet(w->colourComponents);
    deleteSet(w->whiteComponents);
    if (w->baseSets) {
        DelElemsetList(w->baseSets, w->baseSetCount);
        GR_FREE(w->baseSets);
        w->baseSets = nullptr;
    }
    w->baseSetCount = 0;
    for (Elemset* s : {&w->elements, &w->colourElements, &w->textBlocks, &w->whiteText, &w->tree})
        DelElemset(s);
    FreeBaseContain(w->contain, w->containCount);
    w->contain = nullptr;
    w->containCount = 0;
    GR_FREE(w->bases);
    w->bases = nullptr;
    w->baseCount = 0;
    GR_FREE(w->page400);
    GR_FREE(w->colour400);
    GR_FREE(w->inverted400);
    w->page400 = w->colour400 = w->inverted400 = nullptr;
    const VUMOOCR_BITMAP* bitmap = w->page ? w->page->bitmap : nullptr;
    // image2 starts as another name for image1, so the comparison keeps one image from being freed
    // twice.
    if (w->image2 && w->image2 != w->image1) ocr_bitmap2myimg_free(bitmap, w->image2);
    if (w->image1) ocr_bitmap2myimg_free(bitmap, w->image1);
    w->image1 = w->image2 = nullptr;
}

// Kept apart from the shared data because on success the domains pass to the layout; only the
// failure path calls this.
void layout_free_shared_domain(LayoutWork* w) {
    for (uint32_t i = 0; i < w->domainCount; ++i)
        GR_FREE(w->domains[i]);
    GR_FREE(w->domains);
    w->domains = nullptr;
    w->domainCount = 0;
}

// Takes no engine lock, so callers that need it must hold it already. On success the caller owns
// the layout and releases it with ocr_free_document_structure; on failure the output is null,
// provided the pointer to it was given.
uint32_t ocr_layout_analysis(const VUMOOCR_PAGE* page, VUMOOCR_RECOGNIZE_PARAM param,
                             VUMOOCR_LAYOUT_STRUCTURE** layout) {
    if (!layout) return VUMOOCR_ERR_NULL;
    *layout = nullptr;
    if (param.mode != 4) return kWrongMode;
    if (!page || !page->bitmap || !page->bitmap->bitmapInfo) return VUMOOCR_ERR_NULL;
    const VUMOOCR_BITMAP* bitmap = page->bitmap;
    if (bitmap->resolution <= 0) return 0x40008u;
    LayoutWork w{};
    w.page = page;
    w.param = param;
    w.out = layout;
    // Every depth other than one bit takes the colour path.
    w.colour = bitmap->bitmapInfo->bmiHeader.biBitCount != 1 ? 1 : 0;
    w.layout = static_cast<VUMOOCR_LAYOUT_STRUCTURE*>(GR_CALLOC(1, sizeof(VUMOOCR_LAYOUT_STRUCTURE)));
    if (!w.layout) return VUMOOCR_ERR_REQ_NOMEMORY;
    // The domains are freed separately because the layout receives them only at the very end and
    // does not know them yet.
    auto fail = [&](uint32_t rc) {
        layout_free_shared_data(&w);
        layout_free_shared_domain(&w);
        ocr_free_document_structure(w.layout, nullptr);
        *layout = nullptr;
        return rc;
    };
    w.resolution1 = 0;
    if (const uint32_t rc = ocr_bitmap2myimg(bitmap, &w.image1, &w.resolution1, 7)) return fail(rc);
    w.image2 = w.image1;
    w.magnification2 = 1;
    if (ENGPRM_isFastModeBinarization() && int(w.resolution1) != bitmap->resolution) {
        TEXTIMG_PARA para{};
        unsigned tw = 0, th = 0, ts = 0;
        ExtractTextParaUnlocked(unsigned(w.resolution1), widthOf(w.image1), unsigned(heightOf(w.image1)),
                                &para, &tw, &th, &ts);
        // Picks the factor for the second image: 100 dpi gives 3 and a target of 300, 200 dpi
        // gives 2 and 400. From 276 dpi up the factor is 1 and the target is passed as 0.
        const int m = w.resolution1 < 126 ? 3 : w.resolution1 < 276 ? 2 : 1;
        double r2 = m == 1 ? 0 : m * w.resolution1;
        BITMAPINFO* second = nullptr;
        if (const uint32_t rc = ocr_bitmap2myimg(bitmap, &second, &r2, m == 1 ? 6 : 7)) return fail(rc);
        w.image2 = second;
        w.magnification2 = m;
    }
    uint32_t rc = 0;
    if (ENGPRM_isUseThread() && pthread_available()) {
        // Normalising runs to its end first, because on a one-bit page both parallel phases read
        // the 400 dpi page it makes.
        LayoutThreadArg first{&w, 1, LAYOUT_PHASE_NORMALISE, 0};
        ocr_layout_analysis_Thread(&first);
        rc = first.result;
        if (rc == 0) rc = runSegmentAndBases(&w);
        if (rc == 0) rc = runPhases(&w, LAYOUT_PHASE_DOMAINS);
    } else {
        // One call with all the bits runs the phases in order on this thread.
        rc = runPhases(&w, LAYOUT_PHASE_ALL);
    }
    if (rc) return fail(rc);
    // Can go this early because the remaining steps use only the caller's bitmap, the domains and
    // the two images owned by the layout.
    layout_free_shared_data(&w);

    // Back to the page's own resolution, limited to the bitmap and clipped to the area.
    const int bw = bitmap->bitmapInfo->bmiHeader.biWidth;
    const int bh = std::abs(bitmap->bitmapInfo->bmiHeader.biHeight);
    // For a 200 dpi page the factor is 0.5, so a 400 dpi coordinate of 801 becomes 400.
    const double back = double(bitmap->resolution) / 400.0;
    VUMOOCR_AREA clip = bitmap->area;
    for (const VUMOOCR_IMAGE* r : {w.layout->textImage, w.layout->lineImage}) {
        // An image at another resolution counts in other pixels and cannot limit the area; a text
        // image at 300 dpi is passed over for a 150 dpi page.
        if (!r || int(r->resolution) != bitmap->resolution) continue;
        clip.left = std::max(clip.left, r->area.left);
        clip.top = std::max(clip.top, r->area.top);
        clip.right = std::min(clip.right, r->area.right);
        clip.bottom = std::min(clip.bottom, r->area.bottom);
    }
    for (uint32_t i = 0; i < w.domainCount; ++i) {
        VUMOOCR_AREA& a = w.domains[i]->area;
        int l = int(a.left * back), t = int(a.top * back), r = int(a.right * back), b = int(a.bottom * back);
        r = std::min(r, bw - 1);
        b = std::min(b, bh - 1);
        l = std::max<int>(l, clip.left);
        t = std::max<int>(t, clip.top);
        r = std::min<int>(r, clip.right);
        b = std::min<int>(b, clip.bottom);
        // Negative values are raised to 0 before the cast, as -1 would otherwise turn into 65535.
        a = VUMOOCR_AREA{uint16_t(std::max(l, 0)), uint16_t(std::max(t, 0)), uint16_t(std::max(r, 0)),
                         uint16_t(std::max(b, 0))};
    }
    // Sorting follows the conversion because rounding can make tops equal: 800 and 801 both become
    // 400 at factor 0.5, and then left decides.
    if (w.domainCount > 1)
        std::qsort(w.domains, w.domainCount, sizeof(tagDomainColor*), comp_pos_domain_color);
    // Ownership of the domains passes to the layout here, so the work record must not free them
    // any more.
    w.layout->domains = w.domains;
    w.layout->domainCount = w.domainCount;
    *layout = w.layout;
    return 0;
}

// The public entry: the same analysis under the engine lock, which it holds for the whole run.
uint32_t vumo_ocr_layout_analysis(const VUMOOCR_PAGE* page, VUMOOCR_RECOGNIZE_PARAM param,
                                  VUMOOCR_LAYOUT_STRUCTURE** layout) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    return ocr_layout_analysis(page, param, layout);
}

} // extern "C"
