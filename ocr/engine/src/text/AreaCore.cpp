// The text core of an area request: the area is cut out and its white-out areas blanked, its
// components labelled and nested, the character size and the line orientation estimated, lines
// searched and tidied, each block recognised, spaces and line feeds inserted, and the characters,
// after the language step and the correction passes, left as the calling thread's held result.
//
// This file holds only the core: a test that scripts the core replaces it as a whole.
#include "api/AreaText.h"
#include "api/Categories.h"
#include "api/Engine.h"
#include "api/EngineParams.h"
#include "api/LangModule.h"
#include "api/RegionPlugin.h"
#include "api/RequestChecks.h"
#include "api/Results.h"
#include "api/ThreadData.h"
#include "bigram/Bigram.h"
#include "block/Block.h"
#include "block/LangPath.h"
#include "dict/DictionarySet.h"
#include "glyphread/Label.h"
#include "glyphread/Memory.h"
#include "lineexe/LineBuild.h"
#include "lineexe/LineRecords.h"
#include "lineexe/LineSearch.h"
#include "lineexe/Nest.h"
#include "lineexe/Orientation.h"
#include "lineexe/SizeHisto.h"
#include "lineexe/Slant.h"
#include "lineexe/Underline.h"
#include "recog/Classify.h"
#include "segment/eqpitch/EqPitch.h"
#include "text/Corrections.h"
#include "text/TextForm.h"
#include "text/TouchLines.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace glyphread;

// The limit covers both kinds of underline together: the label pass fills it first and the search
// along the lines gets what is left.
constexpr int kMaxUnderlines = 100;
constexpr uint32_t kBit(int k) {
    return 1u << k;
}

// The request's progress callback as the block recognisers call it: once per finished line.
thread_local VUMOOCR_CALLBACK tCallback = nullptr;
// With no callback it answers 1, because a 0 from the callback is what the core itself takes as a
// request to stop.
int32_t blockCallback(VUMOOCR_CHAR*, int32_t) {
    return tCallback ? static_cast<int32_t>(tCallback(nullptr, 0)) : 1;
}

// The core passes 0x10000 for linking, 0x20000 for checks, labelling and text forming, and 0x30000
// for line and block work. MakeErrCode takes the code by address, hence the by-value parameter.
uint32_t errorWord(int32_t code, uint32_t module) {
    return MakeErrCode(&code, module);
}

// A missing callback means the request cannot be cancelled here. The core answers a cancel with 0
// and an already cleared size, so the caller sees an empty success and not an error.
bool cancelled(const VUMOOCR_PARAM& p) {
    return p.callback && p.callback(nullptr, 0) == 0;
}

// The mode of a size histogram of the boxes (measure 1 heights, 2 widths). clearSmall empties the bins
// up to 1/20 inch when they lie inside the histogram; clamp raises the mode to min(1/20 inch, bin
// count). 0 with *value set, 1 out of memory, 8 when there is no mode.
enum class Histo { Labels, Nests };
// The histogram is allocated by the size_histo call and freed here as soon as the mode is known.
// The value is written only on 0, so a caller's estimate survives the other codes.
int sizeMode(const LB* boxes, uint16_t count, int measure, Histo kind, int resolution, bool clearSmall,
             bool clamp, int* value, int* bins = nullptr) {
    uint16_t* h = nullptr;
    int largest = 0, peak = 0;
    const int r = kind == Histo::Labels ? size_histo_LB(boxes, count, &h, &largest, &peak, measure)
                                        : size_histo(boxes, count, &h, &largest, &peak, measure);
    if (r != 0) return 1;
    const int binCount = largest + 1;
    const int noise = resolution / 20;
    // At 400 dpi noise is 20, so bins 0 to 20 are emptied, which keeps dots and specks from
    // winning the mode. A histogram of 20 bins or fewer is left whole, since clearing would leave
    // nothing to choose from.
    if (clearSmall && noise < binCount)
        for (int i = 0; i <= noise; ++i)
            h[i] = 0;
    int lower = 0, upper = 0, error = 0;
    // The mode search is skipped for no boxes or for boxes that are all of size 0; the mode then
    // stays 0 and the function answers 8.
    int mode = count > 0 && largest > 0 ? most_freq3(h, largest, peak, &lower, &upper, &error) : 0;
    GR_FREE(h);
    if (error) return 1;
    if (bins) *bins = binCount;
    if (mode <= 0) return 8;
    // At 400 dpi a mode below 20 becomes 20 if there are at least 20 bins; with only 12 bins the
    // floor is 12.
    if (clamp) mode = std::max(std::min(noise, binCount), mode);
    *value = mode;
    return 0;
}

// The working lines: an array of count records, chained by next for the block recognisers.
struct Lines {
    // The array owns its records and the elements hanging from them. The count must follow every
    // step that drops or merges lines, because release frees exactly that many records.
    TEXT_LINE* a = nullptr;
    int count = 0;
    // The next pointers point into the array itself, so the chain has to be built again after a
    // step that may move the array or change the count.
    void chain() {
        for (int i = 0; i < count; ++i)
            a[i].next = i + 1 < count ? &a[i + 1] : nullptr;
    }
    // The elements of each line go before the array that holds the pointers to them. The fields
    // are reset, so a second call does nothing harmful to memory already given back.
    void release() {
        for (int i = 0; a && i < count; ++i)
            Free_Line2_Element(&a[i]);
        GR_FREE(a);
        a = nullptr;
        count = 0;
    }
};

// The thread settings a one-character recognition inside line clean-up may change.
struct ThreadSettings {
    // These are copies of values, not references, so the snapshot stays as it was while the thread
    // record changes.
    uint16_t optionWord;
    uint8_t mode;
    uint32_t categoryMask, categoryWord, extraCategoryMask;
    int32_t dictionarySwitch[3];
    explicit ThreadSettings(const ThreadSharedData& t)
        : optionWord(t.optionWord), mode(t.mode), categoryMask(t.categoryMask), categoryWord(t.categoryWord),
          extraCategoryMask(t.extraCategoryMask), dictionarySwitch{t.dictionarySwitch[0],
                                                                   t.dictionarySwitch[1],
                                                                   t.dictionarySwitch[2]} {}
    // Puts back just the fields captured above; extra fields changed by a recognition would need
    // to be added in both places.
    void restore(ThreadSharedData& t) const {
        t.optionWord = optionWord;
        t.mode = mode;
        t.categoryMask = categoryMask;
        t.categoryWord = categoryWord;
        t.extraCategoryMask = extraCategoryMask;
        std::copy(dictionarySwitch, dictionarySwitch + 3, t.dictionarySwitch);
    }
};

// Code 10 is a line feed and 0xFFFE the end record. Neither stands for ink, so result copying
// gives them no rectangle and word assignment passes over them.
bool isLineOrEnd(uint16_t c) {
    return c == 10 || c == 0xFFFE;
}

// Moves a rectangle by the area origin.
VUMOOCR_AREA moved(const VUMOOCR_AREA& r, int dx, int dy) {
    // The shift used by the core is x0, the area's left edge rounded down to a multiple of 8, and
    // not the left edge itself. With left 13, x0 is 8 and buffer column 5 moves to image column
    // 13.
    return {static_cast<uint16_t>(r.left + dx), static_cast<uint16_t>(r.top + dy),
            static_cast<uint16_t>(r.right + dx), static_cast<uint16_t>(r.bottom + dy)};
}

// Clamps at 0, because a plain 16-bit subtraction would wrap: 3 minus 8 would become 65531.
uint16_t saturatingSub(uint16_t a, int b) {
    return static_cast<uint16_t>(std::max(0, a - b));
}

// Every character other than line feeds, end records and spaces goes to the word of the region record
// that holds it; a word that already holds characters grows only within the line it started in.
void assignRegionWords(VUMOOCR_RECOG_REGION* region, const VUMOOCR_CHAR* chars, int count, int x0, int y0) {
    // The flag is raised at the start and by each line feed or end record. It falls only when an
    // empty word takes its first character, and while it is up a word that already has characters
    // does not grow.
    bool lineStart = true;
    for (int i = 0; i < count; ++i) {
        const uint16_t code = chars[i].cand[0].code;
        if (isLineOrEnd(code)) {
            lineStart = true;
            continue;
        }
        if (code == 32 || code == 0x8140) continue;
        const VUMOOCR_AREA& r = chars[i].rect;
        // The characters are in image coordinates by now, while the words are looked up in
        // coordinates of the area buffer, so the origin is taken off again.
        const uint16_t rect[4] = {saturatingSub(r.left, x0), saturatingSub(r.top, y0),
                                  saturatingSub(r.right, x0), saturatingSub(r.bottom, y0)};
        const int32_t w = rgnrec_getRegionCharIdx(region->words, region->wordCount, rect);
        if (w < 0) continue;
        VUMOOCR_RECOG_WORD& word = region->words[w];
        // The first character fixes where the word starts in the result array. The index is that
        // of the final text, so no later step may insert or remove characters.
        if (word.charCount == 0) {
            word.firstChar = i;
            word.charCount = 1;
            lineStart = false;
        } else if (!lineStart) {
            // The count is a span and not a tally: a word starting at index 4 whose latest
            // character is at 9 gets 6, including spaces or characters of other words between
            // them.
            word.charCount = static_cast<int16_t>(i - word.firstChar + 1);
        }
    }
}

// Stores one pass of the orientation decision as the held area result.
void holdPass(ThreadSharedData& t, VUMOOCR_RESULT& pass, int choice) {
    // The character array changes owner here. Clearing the pass's pointer keeps the caller's
    // cleanup from freeing the array that the thread now holds. Whatever was held before must
    // already have been released, since the pointer is overwritten.
    t.held.chars = pass.chars;
    t.held.charCount = pass.charCount;
    pass.chars = nullptr;
    pass.charCount = 0;
    uint16_t feeds = 0;
    for (int i = 0; i < t.held.charCount; ++i)
        feeds += t.held.chars[i].cand[0].code == 10 ? 1 : 0;
    // The size record is rebuilt from zero, so this path reports no underlines. Choice 1 gives
    // selector 0, horizontal, and choice 2 gives selector 1, vertical.
    t.resultSize = {};
    t.resultSize.word = feeds;
    t.resultSize.selector = static_cast<uint8_t>(choice - 1);
    t.resultSize.charCount = t.held.charCount;
    t.resultKind = kResultAreaText;
}

// The size estimate of the extended reading: the hint when given, else the larger of the mode and
// three quarters of the bin count, nothing cleared. 0 with *value set, 1 out of memory, 8 for 0.
int extendedSize(const LB* boxes, uint16_t count, int measure, Histo kind, int hint, int* value) {
    // A positive hint wins outright and the boxes are not looked at, so the estimate cannot fail
    // for lack of a mode.
    if (hint > 0) {
        *value = hint;
        return 0;
    }
    int bins = 0, mode = 0;
    // Neither clearing nor clamping is asked for, so the resolution has no effect and can be
    // passed as 0.
    const int r = sizeMode(boxes, count, measure, kind, 0, false, false, &mode, &bins);
    if (r == 1) return 1;
    if (r == 8) return 8;
    *value = std::max(mode, 3 * bins / 4);
    // With 41 bins and a mode of 25 the result is 30, because 3 * 41 / 4 rounds down to 30. A mode
    // of 35 would stand as it is.
    return *value > 0 ? 0 : 8;
}

// The core; extended (non-null) selects the extended reading with its grey re-reading, autoTwin
// (non-null) the reading of the older build's automatic-direction entry.
uint32_t textCore(VUMOOCR_RESULT_SIZE* size, int32_t widthHint, int32_t heightHint,
                  const uint16_t* categories, uint16_t categoryCount, VUMOOCR_IMAGE image,
                  VUMOOCR_PARAM param, int32_t allowHorzInVert, VUMOOCR_RECOG_REGION* region,
                  const VUMOOCR_PARAM_EX* extended,
                  const glyphread::AutoOrientationTwin* autoTwin = nullptr) {
    // The extended reading takes precedence: the twin's rules apply only when no extended
    // parameters are given. Both flags stay fixed for the whole request.
    const bool ex = extended != nullptr;
    const bool twin = !ex && autoTwin != nullptr;
    if (ex) {
        // Dropping these two here switches off the region and digit-string steps further down
        // without separate tests for the extended reading.
        region = nullptr;
        allowHorzInVert = 0;
    }
    // 1. The work record.
    GlobalData* work = InitGlobalData();
    if (!work) return ex ? VUMOOCR_ERR_NOMEMORY : noThreadRecordError();
    ThreadSharedData& t = *work->thread;

    // Everything the request owns, released on every way out.
    struct Owned {
        // A pointer that is freed early in the core must also be set to null, or this destructor
        // would free it a second time.
        GlobalData* work = nullptr;
        uint8_t* area = nullptr;
        LB* labels = nullptr;
        int* bands = nullptr;
        LB* underlines = nullptr;
        LB* nests = nullptr;
        RectLink* links = nullptr;
        uint16_t* heads = nullptr;
        Lines lines;
        uint16_t* projection = nullptr;
        CategoryCodes* codes = nullptr;
        FormResult form{};
        int16_t (*boxes)[4] = nullptr;
        // The callback in force on entry is kept and put back on exit, so a request running inside
        // another one leaves the outer request's callback in place.
        VUMOOCR_CALLBACK savedCallback = tCallback;
        ~Owned() {
            GR_FREE(area);
            GR_FREE(labels);
            GR_FREE(bands);
            GR_FREE(underlines);
            GR_FREE(nests);
            GR_FREE(links);
            GR_FREE(heads);
            lines.release();
            GR_FREE(projection);
            destroyCategoryCodes(codes);
            GR_FREE(form.records);
            GR_FREE(boxes);
            tCallback = savedCallback;
            // The work record goes last, after the category codes that were created with it.
            EndGlobalData(work);
        }
    } o;
    o.work = work;

    // 2. Per-request settings of the thread; the previous result goes.
    t.extraCategoryMask = 0;
    // The search text belongs to the thread and outlives the request that made it, so it is freed
    // here and not by the Owned destructor.
    if (t.searchText || t.searchCapacity) {
        GR_FREE(t.searchText);
        t.searchText = nullptr;
        t.searchCapacity = 0;
    }
    // This comes before the parameter checks, so a request that is then rejected also leaves the
    // thread without its earlier result.
    if (t.held.chars || t.held.lines || t.held.cells || t.held.domains || t.resultKind) {
        Free_Recog_Result(&t.held, &t.resultSize);
        t.resultKind = kResultNone;
    }

    // 3. ASCII requests are horizontal, without language steps; Latin-word mode.
    const bool ascii = !ex && (gCharSet & kCharSetAscii) != 0;
    // The parameters were passed by value, so these changes stay inside the request. They come
    // before the checks, which therefore see the adjusted values. Clearing bit 23 turns off the
    // language-segment mode.
    if (ascii) {
        param.mode = 0;
        param.postProcess = 0;
        param.category &= ~kBit(23);
    }
    // Any of category bits 0 to 6, 10, 11 or 19 rules this mode out, as does any orientation other
    // than horizontal. When it is on, the region is dropped, so no words are assigned at the end.
    const int32_t latinWords = !ex && !ascii && !(param.category & 0x80C7Fu) && param.mode == 0 ? 1 : 0;
    if (latinWords) region = nullptr;

    // 4. Checks and the thread's option and category words.
    if (const int32_t c = PrmChkRecog(size, categories, categoryCount, image, param))
        return errorWord(c, 0x20000);
    *size = {};
    // The bit is flipped in the parameter copy as well, so the nested calls below that receive
    // param or a copy of it see the flipped value.
    param.category ^= kBit(24);
    const uint32_t category = param.category;
    t.optionWord = static_cast<uint16_t>(category >> 16); // bit 8 inverted with the copy's bit 24
    t.categoryMask = category & 0x8FFFFu;
    {
        const bool b29 = category & kBit(29), b28 = category & kBit(28);
        bool needReduction = true, needDistance = true;
        const int32_t switches[4][3] = {{1, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        // Bit 29 counts 2 and bit 28 counts 1: bit 29 alone picks row 2, the switches 0, 1, 0.
        const int row = (b29 ? 2 : 0) + (b28 ? 1 : 0);
        std::copy(switches[row], switches[row] + 3, t.dictionarySwitch);
        // Bit 29 drops the need for the distance data, and bits 28 and 29 together drop the need
        // for the projection data too. With bit 28 alone, or neither, both must be loaded. A
        // missing one ends the request before any image work is done.
        if (b29) needDistance = false;
        if (b29 && b28) needReduction = false;
        if ((needReduction && !gPsd.projectionLoaded) || (needDistance && !gPsd.popcountLoaded))
            return VUMOOCR_ERR_BADFILE;
    }
    tCallback = param.callback;

    // 5. The area buffer: a copy of the area's rows, its white-out areas painted white.
    const VUMOOCR_AREA& a = image.area;
    // The buffer starts on a byte boundary so that rows can be copied without shifting bits. For
    // left 13 and right 30, x0 is 8 and the width 24, covering columns 8 to 31.
    const int x0 = a.left & ~7, y0 = a.top;
    const int bufferWidth = (a.right & ~7) - x0 + 8;
    const int areaHeight = a.bottom - a.top + 1;
    const int rowBytes = image.rowBytes;
    // Two widths are in use: this one is the full stride of a row in pixels, while bufferWidth
    // counts only the columns around the area.
    const int imageWidth = rowBytes * 8;
    {
        // The buffer keeps the stride of the source image, so one memcpy moves all rows and column
        // 0 of every row is image column x0.
        const size_t bytes = static_cast<size_t>(rowBytes) * static_cast<size_t>(areaHeight);
        if (!(o.area = static_cast<uint8_t*>(GR_CALLOC(bytes, 1)))) return VUMOOCR_ERR_NOMEMORY;
        const size_t offset = static_cast<size_t>(a.top) * rowBytes + a.left / 8;
        // The copy starts a.left / 8 bytes into a row, so for an area reaching the last image row
        // whole strides would run past the end of the image. The length is cut to what remains and
        // the tail stays zero, which is white.
        const size_t available = static_cast<size_t>(image.rows) * rowBytes - offset;
        std::memcpy(o.area, image.bits + offset, std::min(bytes, available));
        if (image.outAreaCount >= 1) DrawWhiteOutArea(o.area, rowBytes, image);
    }

    // 6. Labelling.
    uint16_t labelCount = 0;
    int bandCount = 0;
    {
        // The buffer can hold up to 7 extra columns on each side of the area. The clip gives the
        // labelling the requested columns in buffer coordinates: left 13 with x0 8 becomes 5.
        const LB_CLIP clip{static_cast<uint16_t>(a.left - x0), 0, static_cast<uint16_t>(a.right - x0),
                           static_cast<uint16_t>(areaHeight - 1)};
        const int r = GetLabelData(&o.labels, &labelCount, o.area, bufferWidth, areaHeight, rowBytes,
                                   &bandCount, &o.bands, &clip);
        // An area without ink has no character size.
        if (r == LB_NOLABEL && labelCount == 0) return 0x30008;
        if (r != 0) return errorWord(r, 0x20000);
    }
    // A cancelled request leaves through the same destructor as a failed one, so the labels and
    // the buffer need no handling here.
    if (cancelled(param)) return 0;

    // 7. Character height from the labels.
    const int resolution = image.resolution;
    int height = heightHint;
    // The size estimates of the extended reading replace the plain ones below.
    auto exSize = [&](const LB* boxes, uint16_t n, int measure, Histo kind, int hint,
                      int* value) -> uint32_t {
        // Turns the helper's 0, 1 and 8 into the words the core returns: success, out of memory,
        // and no character size.
        const int r = extendedSize(boxes, n, measure, kind, hint, value);
        return r == 0 ? 0 : r == 1 ? VUMOOCR_ERR_NOMEMORY : 0x30008;
    };
    if (ex) {
        if (const uint32_t r = exSize(o.labels, labelCount, 1, Histo::Labels, heightHint, &height)) return r;
    } else if (height <= 0) {
        // Specks are still among the labels at this point, so the small bins are cleared and the
        // result is kept from falling under 1/20 inch where the histogram reaches that far.
        const int r = sizeMode(o.labels, labelCount, 1, Histo::Labels, resolution, true, true, &height);
        if (r == 1) return VUMOOCR_ERR_NOMEMORY;
        if (r == 8) return 0x30008;
    }

    // 8. Labels that touch two lines.
    const int orientation0 = param.mode; // 0, 1 or 2 as asked
    // Splitting needs the character height as its measure, which is why the size is estimated
    // first and then again after nesting.
    if (!ex && ENGPRM_isDivideTouchLine()) {
        int32_t n = labelCount;
        const VUMOOCR_AREA inBuffer{static_cast<uint16_t>(a.left - x0), 0,
                                    static_cast<uint16_t>(a.right - x0),
                                    static_cast<uint16_t>(areaHeight - 1)};
        // The label array is passed by address because it may be replaced by another one; o.labels
        // must hold the current array when the destructor runs.
        const int32_t r = DivideTouchLineLabel(o.area, bufferWidth, areaHeight, rowBytes, &inBuffer,
                                               &o.labels, &n, bandCount, o.bands, orientation0, height);
        // The count is brought back into 16 bits by capping it at 65535, where a bare cast would
        // wrap 65536 to 0.
        labelCount = static_cast<uint16_t>(std::min<int32_t>(n, 0xFFFF));
        if (r != 0) return errorWord(r, 0x20000);
    }

    // 9. Underlines.
    int underlineCount = 0;
    {
        // The call works on int counts, so the 16-bit label count travels through a local and is
        // written back afterwards.
        int n = labelCount;
        int found = 0;
        if (rm_underline_rect2(&o.labels, &n, height, &o.underlines, &found, &bandCount, o.bands) != 0)
            return VUMOOCR_ERR_NOMEMORY;
        labelCount = static_cast<uint16_t>(n);
        // The part of the list beyond 100 is not reported, though the array stays whole until the
        // destructor frees it.
        underlineCount = std::min(found, kMaxUnderlines);
    }
    // Underlines found along the lines at 400 dpi, after those of the labels.
    UL_PIECE pieces[kUnderlineMaxPieces];
    // Stays 0 when the search along the lines is not run, as for vertical text, and the result
    // then holds the label underlines alone.
    uint16_t pieceCount = 0;
    // false only when memory runs out; a line too tall for the search keeps what was found.
    auto underlinesAlongLines = [&](int lineCount) {
        uint16_t n = 0;
        const int r =
            ex_underline400dpi(o.lines.a, lineCount, o.area, imageWidth, areaHeight, height, 1, pieces, &n);
        if (r == 1) return false;
        // With 70 underlines from the labels at most 30 pieces are taken, so the total stays
        // within 100.
        pieceCount = std::min<uint16_t>(n, static_cast<uint16_t>(kMaxUnderlines - underlineCount));
        return true;
    };

    // 10. Nesting.
    uint16_t nestCount = 0;
    // There is room for one nest per label. Underline removal can leave no label, and the minimum
    // of one record keeps that case from looking like an allocation failure.
    if (!(o.nests = static_cast<LB*>(GR_CALLOC(std::max<size_t>(labelCount, 1), sizeof(LB)))))
        return VUMOOCR_ERR_NOMEMORY;
    {
        // The band-aware nesting is used from two bands upward; with one band or none the plain
        // one does the same job.
        const int r = bandCount < 2 ? nest2d(o.labels, labelCount, o.nests, &nestCount)
                                    : nest3d(o.labels, labelCount, o.nests, &nestCount, bandCount, o.bands);
        if (r != 0) return VUMOOCR_ERR_NOMEMORY;
        for (uint16_t i = 0; i < nestCount; ++i)
            o.nests[i].number = static_cast<uint16_t>(i + 1);
    }
    // The nests replace the labels from here on. The pointer is cleared because the destructor
    // frees it too.
    GR_FREE(o.labels);
    o.labels = nullptr;
    if (cancelled(param)) return 0;

    // 11. Character height again, over the nests.
    if (ex) {
        if (const uint32_t r = exSize(o.nests, nestCount, 1, Histo::Nests, heightHint, &height)) return r;
    } else if (heightHint <= 0) {
        // The test is on the hint, because height is already positive from the first estimate and
        // could not tell whether the caller had fixed it. Nested boxes give a better measure than
        // loose labels, so the value is replaced.
        const int r = sizeMode(o.nests, nestCount, 1, Histo::Nests, resolution, true, true, &height);
        if (r == 1) return VUMOOCR_ERR_NOMEMORY;
        if (r == 8) return 0x30008;
    }

    const bool japanese = (gCharSet & kCharSetShiftJis) != 0;
    const bool japaneseStep = japanese && !(category & kBit(31));
    int width = widthHint;
    int direction = 1; // 1 horizontal, 2 vertical
    auto characterSetStep = [&] {
        // Runs only after the direction is fixed, since trick depends on it. The requested
        // category mask is stored in categoryWord first, so it is on record before trick runs.
        if (!japaneseStep) return;
        t.categoryWord = t.categoryMask;
        trick(direction);
    };

    if (category & kBit(21)) {
        // 12. One line of all nests.
        if (orientation0 == 2 && !ex) return VUMOOCR_ERR_MODE;
        // The extended reading takes the line horizontally whatever was asked.
        direction = !ex && orientation0 == 1 ? 2 : 1;
        // The thread counts orientation from 0 while the core counts from 1: horizontal is 0 here
        // and 1 in direction.
        t.mode = static_cast<uint8_t>(direction - 1);
        CheckInvalidateFlag(direction, categories, categoryCount, work);
        characterSetStep();
        TEXT_LINE* one = nullptr;
        if (make_oneline(o.nests, nestCount, &one, direction) != 0 || !one) return VUMOOCR_ERR_NOMEMORY;
        // Ownership passes to o.lines at once, so every exit below frees the line with its
        // elements.
        o.lines.a = one;
        o.lines.count = 1;
        if (ex) {
            if (const uint32_t r = exSize(o.nests, nestCount, 2, Histo::Nests, widthHint, &width)) return r;
        } else if (width <= 0) {
            int bins = 0;
            const int r =
                sizeMode(o.nests, nestCount, 2, Histo::Nests, resolution, true, false, &width, &bins);
            if (r == 1) return VUMOOCR_ERR_NOMEMORY;
            if (r == 8) return 0x30008;
            // The width histogram supplies the bin count for this floor. At 400 dpi with 60 bins
            // the height becomes at least 20, even when it came from a hint.
            height = std::max(height, std::min(resolution / 20, bins));
        }
        // Searched only for horizontal text and only while category bit 25 is clear; the other
        // branch applies the same condition after its lines are built.
        if (direction == 1 && !(category & kBit(25))) {
            if (!underlinesAlongLines(1)) return VUMOOCR_ERR_NOMEMORY;
        }
    } else {
        // 13. Character width; the extended reading links by the height alone.
        if (!ex && width <= 0) {
            // This first width keeps the small bins. It serves linking and the orientation
            // decision, and is estimated again with small bins cleared once the lines exist.
            const int r = sizeMode(o.nests, nestCount, 2, Histo::Nests, resolution, false, false, &width);
            if (r == 1) return VUMOOCR_ERR_NOMEMORY;
            if (r == 8) return 0x30008;
        }
        // 14. Links.
        if (!(o.links = static_cast<RectLink*>(GR_CALLOC(std::max<size_t>(nestCount, 1), sizeof(RectLink)))))
            return VUMOOCR_ERR_NOMEMORY;
        // The band linker is used only when horizontal text was asked for and there are at least
        // two bands. A vertical or automatic request goes through the general linker, which can
        // report an error.
        if (bandCount >= 2 && orientation0 == 0) {
            make_connectYoko(o.nests, nestCount, o.links, bandCount, o.bands, 0);
        } else if (const int r = make_connect_hs(o.nests, nestCount, o.links, 0, bufferWidth, areaHeight)) {
            return errorWord(r, 0x10000);
        }
        copy_index(o.links, nestCount);
        // The extended reading passes the height alone because it has not estimated a width yet;
        // its width variable still holds just the caller's hint.
        cut_large_than_freq(o.links, o.nests, nestCount, ex ? height : std::max(height, width));

        // 15. Orientation.
        if (orientation0 == 0 || orientation0 == 1) {
            // Modes 0 and 1 are explicit requests and map to directions 1 and 2, with no detection
            // at all.
            direction = orientation0 + 1;
        } else if (twin
                       ? (t.categoryMask & 0x8FFFFu & ~0x70000u & ~0x1F80u) == 0 && (t.categoryMask & 0x1F80u)
                       : !(t.categoryMask & ~0x1F80u)) {
            // Alphanumeric categories only (the twin judges the categories apart from the kinds).
            direction = 1;
        } else {
            // The plain reading gets here when a category outside bits 7 to 12 is requested. The
            // twin also gets here when none of those bits is set, whereas the plain reading takes
            // an empty mask as horizontal.
            int error = 0;
            int decided = -1;
            uint8_t bigramInfo[8] = {};
            // With the bigram data loaded, the detector may answer -1 for undecided and both
            // orientations are then read. Without it the simpler detector's answer is final, and
            // anything other than 2 counts as horizontal.
            if (isBigramLoaded(bigramInfo)) {
                decided = detect_orientation4(o.links, o.nests, nestCount, std::max(height, width), &error);
                if (error) return VUMOOCR_ERR_NOMEMORY;
                if (decided == -1) {
                    // 15a. Both orientations recognised; the likelier one is kept.
                    VUMOOCR_RESULT passes[2] = {};
                    uint32_t e = 0;
                    // The nested recognition gets its own copy by address, so changes it makes
                    // cannot reach param, which is still needed below.
                    VUMOOCR_PARAM request = param;
                    const int choice = detect_orientation_recognize(&request, &image, passes, &e, work);
                    // Anything the nested passes left as the thread's result is released before
                    // holdPass overwrites the held pointers.
                    Free_Recog_Result(&t.held, &t.resultSize);
                    t.resultKind = kResultNone;
                    struct FreePasses {
                        VUMOOCR_RESULT* p;
                        // Frees whichever passes were not kept. The kept one has a null pointer by
                        // then, because holdPass took its array.
                        ~FreePasses() {
                            GR_FREE(p[0].chars);
                            GR_FREE(p[1].chars);
                        }
                    } freePasses{passes};
                    if (choice < 0) return e == 1 ? VUMOOCR_ERR_NOMEMORY : e;
                    // No choice leaves the thread without a result and the caller with a cleared
                    // size, reported as success.
                    if (choice != 1 && choice != 2) return 0;
                    // The passes are stored the other way round from the choice: choice 2,
                    // vertical, keeps passes[0] and choice 1 keeps passes[1].
                    holdPass(t, passes[choice == 2 ? 0 : 1], choice);
                    *size = t.resultSize;
                    if (choice == 2) freeRecogRegion(region);
                    if (!ex && ENGPRM_isRecognizeHorzStrInVertStr() && allowHorzInVert == 1) {
                        if (recognizeHorzStringInVertString(widthHint > 0 ? widthHint : 0,
                                                            heightHint > 0 ? heightHint : 0, &image, &param,
                                                            work) != 0) {
                            Free_Recog_Result(&t.held, &t.resultSize);
                            t.resultKind = kResultNone;
                            return VUMOOCR_ERR_NOMEMORY;
                        }
                        // The digit-string step works on the held result and may change its
                        // length, so the count given to the caller is refreshed from the thread.
                        size->charCount = t.resultSize.charCount;
                    }
                    t.lineOrientation = static_cast<uint8_t>(choice - 1);
                    // This path ends here with the candidate check. The line, block and language
                    // steps below do not run for it, since the kept pass already is a finished
                    // text.
                    checkValidCandidates(t.held.chars, t.held.charCount, category, categories, categoryCount,
                                         work);
                    return 0;
                }
            } else {
                decided = detect_orientation2(o.links, o.nests, nestCount, 0, &error);
                if (error) return VUMOOCR_ERR_NOMEMORY;
            }
            // Only an answer of 2 makes the text vertical; any other value falls back to
            // horizontal.
            direction = decided == 2 ? 2 : 1;
        }

        // 16. The orientation is known.
        t.lineOrientation = static_cast<uint8_t>(direction - 1);
        // The direction must be in the thread record before block recognition, and the category
        // setup for this direction follows it.
        t.mode = static_cast<uint8_t>(direction - 1);
        CheckInvalidateFlag(direction, categories, categoryCount, work);
        characterSetStep();

        // 17. Line search.
        if (!(o.heads = static_cast<uint16_t*>(GR_CALLOC(kLineHeadCapacity, sizeof(uint16_t)))))
            return VUMOOCR_ERR_NOMEMORY;
        int lineCount = 0;
        // The heads array is fixed at kLineHeadCapacity entries; the number of lines found then
        // sets the size of the line array.
        if (const int r = search_line(o.links, nestCount, direction, o.heads, &lineCount))
            return errorWord(r, 0x30000);
        // The twin goes on with no line, which gives an empty result.
        if (lineCount == 0) return twin ? 0 : 0x30008;
        if (!(o.lines.a =
                  static_cast<TEXT_LINE*>(GR_CALLOC(static_cast<size_t>(lineCount), sizeof(TEXT_LINE)))))
            return VUMOOCR_ERR_NOMEMORY;
        o.lines.count = lineCount;
        // The count was stored just before, so if this call fails the destructor walks all
        // records; they were zeroed on allocation.
        if (make_line(o.links, o.nests, nestCount, o.heads, lineCount, o.lines.a, direction) != 0)
            return VUMOOCR_ERR_NOMEMORY;
        if (ex) {
            if (const uint32_t r = exSize(o.nests, nestCount, 2, Histo::Nests, widthHint, &width)) return r;
            if (const uint32_t r = exSize(o.nests, nestCount, 1, Histo::Nests, heightHint, &height)) return r;
        } else {
            if (widthHint <= 0) {
                // Replaces the width used for linking. The nests are freed shortly after, so this
                // is the last place where the sizes can be measured from them.
                const int r = sizeMode(o.nests, nestCount, 2, Histo::Nests, resolution, true, false, &width);
                if (r == 1) return VUMOOCR_ERR_NOMEMORY;
                if (r == 8) return 0x30008;
            }
            if (heightHint <= 0) {
                // Unlike the earlier height estimates, this one neither clears small bins nor
                // applies a floor, so the final height is the plain mode.
                const int r =
                    sizeMode(o.nests, nestCount, 1, Histo::Nests, resolution, false, false, &height);
                if (r == 1) return VUMOOCR_ERR_NOMEMORY;
                if (r == 8) return 0x30008;
            }
        }
        // The lines are built and nothing below reads the nests, links or heads, so this memory is
        // returned before the costly recognition.
        GR_FREE(o.nests);
        GR_FREE(o.links);
        GR_FREE(o.heads);
        o.nests = nullptr;
        o.links = nullptr;
        o.heads = nullptr;
        if (cancelled(param)) return 0;

        // 18. Underlines along the lines.
        if (direction == 1 && !(category & kBit(25))) {
            o.lines.chain();
            if (!underlinesAlongLines(o.lines.count)) return VUMOOCR_ERR_NOMEMORY;
        }

        // 19. Line clean-up.
        int* count = &o.lines.count;
        auto fail = [](int r) { return errorWord(r, 0x30000); };
        // Lines are judged by their thickness: the character height when they run horizontally,
        // the width when they run vertically.
        if (int r = remove_small_string2(&o.lines.a, count, direction == 2 ? width : height, 0))
            return fail(r);
        if (int r = line_align(&o.lines.a, *count, direction)) return fail(r);
        for (int i = 0; i < *count; ++i)
            if (int r = up_down_rect_integ(&o.lines.a[i])) return fail(r);
        {
            StringImage request{};
            request.image = image;
            request.param = param;
            // Merging small strings may recognise single characters and so change the thread's
            // settings. The snapshot is taken just before the call.
            const ThreadSettings settings(t);
            const int r = integ_small_strings(&o.lines.a, count, height, width, direction, &request);
            // Restored before the result is tested, so the settings are put back on failure too.
            settings.restore(t);
            if (r) return fail(r);
        }
        // Needs more than three lines, so a short text is not thinned out, and category bit 20
        // switches the step off.
        if (*count > 3 && !(category & kBit(20)))
            if (int r = remove_small_string(&o.lines.a, count, std::max(height, width), direction))
                return fail(r);
        int error = 0;
        // The slant is measured once, after the small strings are gone, and both merging steps
        // below use the same value.
        const float slant = calc_slant(o.lines.a, *count, std::max(height, width), direction, &error);
        if (error) return fail(error);
        if (int r = integ_string_slant(&o.lines.a, count, std::max(height, width), direction, slant))
            return fail(r);
        if (int r = integ_overlap_string(&o.lines.a, count, std::max(height, width), direction, slant))
            return fail(r);
        // The merges can change the order or extent of lines, so they are aligned a second time
        // before recognition.
        if (int r = line_align(&o.lines.a, *count, direction)) return fail(r);
    }
    // The mode is written again for both branches, so block recognition starts with the decided
    // direction whatever the clean-up did.
    t.mode = static_cast<uint8_t>(direction - 1);
    for (int i = 0; i < o.lines.count; ++i)
        if (int r = up_down_rect_integ(&o.lines.a[i])) return errorWord(r, 0x30000);
    // The clean-up may have moved the array or dropped records, so the links made before the
    // underline search can no longer be used.
    o.lines.chain();
    // The extra mask was zeroed at the start of the request, so this adds only categories set
    // since then. It waits until after the clean-up, whose single-character readings use the mask
    // without them.
    if (japaneseStep) t.categoryMask |= t.extraCategoryMask;

    // 20. Projection buffer.
    {
        // Twice the longer side: a stride of 1200 pixels and a height of 800 give 2400 entries, so
        // the same buffer serves either direction.
        const size_t n = 2 * static_cast<size_t>(std::max(imageWidth, areaHeight));
        if (!(o.projection = static_cast<uint16_t*>(GR_CALLOC(n, sizeof(uint16_t)))))
            return VUMOOCR_ERR_NOMEMORY;
    }
    if (category & kBit(25)) lineRectsChange(o.lines.a);

    // 21. Block recognition.
    if (categories && categoryCount) {
        // Built only for an explicit category list. Otherwise the pointer stays null and
        // rec_block2 gets no list.
        if (!(o.codes = createCategoryCodes(categories, categoryCount, gPsd.codes, kanriCount(gPsd.kanri[0]),
                                            work)))
            return VUMOOCR_ERR_NOMEMORY;
    }
    // Packs the buffer origin into one word, x in the low half and y in the high half: x0 8 and y0
    // 3 give 0x00030008.
    const int32_t origin = static_cast<int32_t>(static_cast<uint32_t>(x0) | static_cast<uint32_t>(y0) << 16);
    const int16_t hHint = heightHint > 0 ? static_cast<int16_t>(height) : 0;
    const int16_t wHint = heightHint > 0 ? static_cast<int16_t>(width) : 0;
    int32_t error = 0;
    int32_t recognised = 0;
    // A line counts as unread when it has characters but no candidates; empty lines do not count.
    auto unread = [&] {
        for (const TEXT_LINE* l = o.lines.a; l; l = l->next)
            if (l->count > 0 && !l->cands) return true;
        return false;
    };
    bool ownReading = true;
    if (ascii && ENGPRM_isUseCenparmiEngine()) {
        // The alphanumeric sub-engine is optional; where it is missing the lines come back unread
        // and the engine's own block recognition reads them.
        recognised = rec_block2_alpha_numeric(o.lines.a, &error);
        // An error from the sub-engine keeps this false, so no second reading hides it and the
        // error check below reports it.
        ownReading = error == 0 && unread();
        // The sub-engine's count is dropped, so the result of the engine's own reading starts from
        // zero.
        if (ownReading) recognised = 0;
    }
    if (!ownReading) {
        // the sub-engine's reading stands
    } else if (direction == 1 && (category & kBit(27))) {
        // With bits 26 and 27 both set, rec_block4 is tried first. If it returns 0 without an
        // error, rec_block3 reads the same lines; with bit 27 alone rec_block3 is the only reader.
        if (category & kBit(26)) {
            recognised = rec_block4(o.lines.a, direction, o.area, static_cast<int16_t>(imageWidth), 0, 10,
                                    nullptr, &error, blockCallback, origin, work);
            if (recognised == 0 && error == 0) {
                for (TEXT_LINE* l = o.lines.a; l; l = l->next) {
                    // Before the second reader runs, each line's count is cut to the rectangles
                    // actually in its list. A count of 12 with 9 nodes becomes 9, so the next
                    // reader is not told of more boxes than exist.
                    int16_t n = 0;
                    for (const RECT_NODE* r = l->rects; r && n < l->count; r = r->next)
                        ++n;
                    l->count = n;
                }
            }
        }
        if (recognised == 0 && error == 0)
            recognised = rec_block3(o.lines.a, direction, o.area, static_cast<int16_t>(imageWidth), 0, 10,
                                    nullptr, &error, blockCallback, origin, work);
    } else if (gPsd.languageModule == 1 && (param.postProcess & 0x80)) {
        LangPathParam lp{};
        // The copy is limited to the smaller of the two sizes, so neither the request field nor
        // the image record is overrun.
        std::memcpy(lp.request, &image, std::min(sizeof lp.request, sizeof image));
        lp.callback = blockCallback;
        lp.postProcess = param.postProcess;
        // These two fields carry the character size and not the size of the area. The area itself
        // goes into lp.area as inclusive corners counted from 0.
        lp.areaHeight = static_cast<int16_t>(height);
        lp.areaWidth = static_cast<int16_t>(width);
        lp.image = o.area;
        lp.imageWidth = static_cast<int16_t>(imageWidth);
        lp.imageHeight = static_cast<int16_t>(areaHeight);
        lp.evaluate = 1;
        lp.area[0] = 0;
        lp.area[1] = 0;
        lp.area[2] = static_cast<int16_t>(a.right - a.left);
        lp.area[3] = static_cast<int16_t>(a.bottom - a.top);
        lp.formatHeight = static_cast<int16_t>(height);
        lp.formatWidth = static_cast<int16_t>(width);
        recognised = rec_block5sp(o.lines.a, direction, 10, o.projection, &error, origin, hHint, wHint, &lp,
                                  region, work);
    } else {
        recognised = rec_block2(o.lines.a, direction, o.area, imageWidth, areaHeight, 10, o.projection,
                                &error, blockCallback, origin, hHint, wHint, o.codes, region,
                                static_cast<uint32_t>(latinWords), work);
        // The twin may supply its own rule for the count, which replaces the reader's value before
        // the tests below.
        if (twin && autoTwin->verticalCount) recognised = autoTwin->verticalCount(recognised, direction);
        // The twin gives up on a negative count of the vertical reading; the work storage goes.
        if (twin && direction == 2 && static_cast<int16_t>(recognised) < 0) return 0xFFFFFF9Cu;
    }
    // Tested before the count, so a failed reading is not mistaken for a text without characters.
    if (error != 0) return errorWord(error, 0x30000);
    // Nothing recognised is a success: the caller's size was cleared after the checks and the
    // thread holds no result.
    if (recognised == 0) return 0;

    // 22. Language segments move to image coordinates.
    if (category & kBit(23))
        for (LangSegRecord* s = LangSeg; s; s = s->next) {
            // The segments were recorded in buffer coordinates. They are shifted in place in a
            // shared list, so this may happen only once per request.
            s->left = static_cast<int16_t>(s->left + x0);
            s->right = static_cast<int16_t>(s->right + x0);
            s->top = static_cast<int16_t>(s->top + y0);
            s->bottom = static_cast<int16_t>(s->bottom + y0);
        }

    // 23. Text forming.
    {
        // With bits 26 and 27 both set, the character boxes are saved before text forming and put
        // back afterwards, because forming works on the same lines.
        const bool keepBoxes = (category & kBit(26)) && (category & kBit(27));
        if (keepBoxes) {
            int n = 0;
            // Negative counts add nothing, and at least one box is allocated even when there are
            // no characters.
            for (const TEXT_LINE* l = o.lines.a; l; l = l->next)
                n += std::max<int>(l->count, 0);
            if (!(o.boxes = static_cast<int16_t(*)[4]>(GR_CALLOC(std::max(n, 1), sizeof(int16_t[4])))))
                return VUMOOCR_ERR_NOMEMORY;
            boxInformationChange(o.lines.a, o.boxes);
        }
        const int16_t area[4] = {0, 0, static_cast<int16_t>(a.right - a.left),
                                 static_cast<int16_t>(a.bottom - a.top)};
        const int32_t r = apiform_area(o.lines.a, &o.form, area, direction, height, width,
                                       (category & kBit(30)) ? 1 : 0, japaneseStep ? 0 : 1, latinWords);
        // Put back before the return code is looked at, so the lines have their own boxes again on
        // failure too.
        if (keepBoxes) boxInformationReload(o.lines.a, o.boxes);
        if (r != 0) return errorWord(r, 0x20000);
    }

    // 24. The held result.
    const bool korean = (gCharSet & kCharSetEucKr) != 0;
    {
        // The records are read up to the first end record. If there is none, the last record is
        // taken as the end; with no records at all end is -1 and the count becomes 0.
        int end = -1;
        uint16_t feeds = 0;
        for (int i = 0; i < o.form.count; ++i) {
            const uint16_t c = o.form.records[i].cand[0].code;
            if (c == 0xFFFE) {
                end = i;
                break;
            }
            feeds += c == 10 ? 1 : 0;
        }
        if (end < 0) end = o.form.count - 1;
        // A line feed directly before the end becomes the end. The records A, 10, 0xFFFE turn into
        // A, 0xFFFE with a character count of 2, while the feed has already been counted and stays
        // in the word field.
        if (end >= 1 && o.form.records[end - 1].cand[0].code == 10) {
            --end;
            o.form.records[end].cand[0].code = 0xFFFE;
        }
        VUMOOCR_RESULT_SIZE s{};
        s.word = feeds;
        s.selector = static_cast<uint8_t>(direction - 1);
        s.charCount = static_cast<uint16_t>(end + 1);
        const int underlinesTotal = underlineCount + pieceCount;
        // Two closing records follow the underlines, so 3 underlines need 5 line records. Without
        // underlines none are allocated.
        s.lineCount = underlinesTotal > 0 ? static_cast<uint16_t>(underlinesTotal + 2) : 0;
        if (!AllocResultBuffer(&s, &t.held)) return VUMOOCR_ERR_NOMEMORY;
        for (int i = 0; i <= end; ++i) {
            const VUMOOCR_CHAR& from = o.form.records[i];
            VUMOOCR_CHAR& to = t.held.chars[i];
            std::memcpy(to.cand, from.cand, sizeof to.cand);
            to.certainty = from.certainty;
            const uint16_t c = from.cand[0].code;
            // Line feeds and end records keep the candidates and certainty copied above but are
            // given no rectangle.
            if (isLineOrEnd(c)) continue;
            if (c == 32 || c == 0x8140) {
                if (korean && !ex) {
                    to.rect = from.rect;
                    to.rect2 = moved(from.rect2, x0, y0);
                }
                continue;
            }
            to.rect = moved(from.rect, x0, y0);
            to.rect2 = moved(from.rect2, x0, y0);
        }
        int k = 0;
        // The index k runs on through both loops, so label underlines come first and the pieces
        // follow without a gap.
        for (int i = 0; i < underlineCount; ++i, ++k) {
            const LB& u = o.underlines[i];
            t.held.lines[k] = {static_cast<uint16_t>(u.xs + x0), static_cast<uint16_t>(u.ys + y0),
                               static_cast<uint16_t>(u.xe + x0), static_cast<uint16_t>(u.ye + y0), 2};
        }
        for (int i = 0; i < pieceCount; ++i, ++k) {
            const UL_PIECE& u = pieces[i];
            t.held.lines[k] = {static_cast<uint16_t>(u.x0 + x0), static_cast<uint16_t>(u.y0 + y0),
                               static_cast<uint16_t>(u.x1 + x0), static_cast<uint16_t>(u.y1 + y0), 2};
        }
        if (underlinesTotal > 0) {
            // The table end and list end records fill the two extra places counted in lineCount; a
            // reader needs them to find the end of the list.
            t.held.lines[k++] = {0, 0, 0, 0, VUMOOCR_LINE_TABLE_END};
            t.held.lines[k++] = {0, 0, 0, 0, VUMOOCR_LINE_LIST_END};
        }
        t.resultSize = s;
        *size = s;
    }
    GR_FREE(o.form.records);
    // Resets the record pointer, since the destructor frees it as well.
    o.form = {};

    // From here on a failure has to take back the result that is already held; every error return
    // below goes through this.
    auto dropResult = [&] {
        Free_Recog_Result(&t.held, &t.resultSize);
        t.resultKind = kResultNone;
    };

    // 25. The search text of language-segment mode.
    if (category & kBit(23)) {
        // One hundred bytes per character, capped to 16 bits: 655 characters give 65500, while 656
        // would give 65600 and so get 65535. One byte beyond the stated capacity is allocated and
        // stays zero.
        const uint16_t capacity =
            t.held.charCount < 656 ? static_cast<uint16_t>(t.held.charCount * 100) : 0xFFFF;
        if (!(t.searchText = static_cast<char*>(GR_CALLOC(static_cast<size_t>(capacity) + 1, 1)))) {
            dropResult();
            return VUMOOCR_ERR_NOMEMORY;
        }
        t.searchCapacity = capacity;
    }

    // 25a. Doubtful kanji read again from the grey image.
    if (ex && extended->grey) grayRereadKanji(t.held.chars, t.held.charCount, extended);

    // 26. Language step (the extended reading without the language lock).
    const uint8_t level = param.postProcess & 3u;
    // Runs only for a Japanese character set with a non-zero level and the language module loaded.
    // The recovery step further down uses the same flag.
    const bool languageStep = japanese && level >= 1 && level <= 3 && gPsd.languageModule == 1;
    if (const int r = ex ? 0 : LockLang()) {
        dropResult();
        return VUMOOCR_ERR_SYSTEM | static_cast<uint32_t>(r);
    }
    struct Unlock {
        // Releases the lock on the early returns below. The normal path clears the flag and
        // unlocks by hand, because there the return code matters. The extended reading did not
        // take the lock, so it starts with false.
        bool held;
        ~Unlock() {
            if (held) UnlockLang();
        }
    } unlock{!ex};
    if (korean) {
        // The Korean step ignores the post-processing level and works on the held result directly.
        ExecBigramLangProcess2(&t.held);
    } else if (languageStep) {
        const uint16_t category16 = static_cast<uint16_t>(category & 0xFFFFu);
        const LangStepInputs in{&size->selector, &category16, &level};
        // The language step can replace the array or change the count, so it works through this
        // holder and the thread's fields are updated from it afterwards.
        LangCharHolder holder{t.held.chars, t.held.charCount};
        int32_t r = 0;
        if (category & kBit(23)) {
            // Segment mode needs two runs: the original characters go to the search text and the
            // copy to the ordinary language step, so neither run sees the other's changes.
            LangCharHolder copy{static_cast<VUMOOCR_CHAR*>(GR_MALLOC(sizeof(VUMOOCR_CHAR) * holder.count)),
                                holder.count};
            if (!copy.chars) r = 1;
            if (r == 0) {
                std::memcpy(copy.chars, holder.chars, sizeof(VUMOOCR_CHAR) * holder.count);
                long sum = 0, n = 0;
                for (int i = 0; i < holder.count; ++i) {
                    const uint16_t c = holder.chars[i].cand[0].code;
                    // Codes 10 to 12 and those from 0xFFFD up are control records, and their
                    // certainty would distort the average.
                    if ((c >= 10 && c <= 12) || c >= 0xFFFD) continue;
                    sum += holder.chars[i].certainty;
                    ++n;
                }
                // Means an average certainty above 543: for 10 characters a sum of 5430 is not
                // enough and 5431 is. With no counted character both sides are 0 and the search
                // text stays empty.
                if (sum > 543 * n) {
                    LangRegionRecord text{t.searchText, t.searchCapacity, 0};
                    r = ExecLangProcess2(&param, &holder, &text, LangSeg, 0, in);
                }
                // The segments are released whether or not the search text was made.
                free_LangSeg();
                if (r == 0) {
                    r = ExecLangProcess(&param, &copy, in);
                    // After the swap the holder has the ordinary result and copy has the original
                    // array, which is then freed. On an error there is no swap and the unused copy
                    // is freed instead.
                    if (r == 0) std::swap(holder, copy);
                }
            }
            GR_FREE(copy.chars);
        } else {
            r = ExecLangProcess(&param, &holder, in);
        }
        // Written back before the error test, so dropping the result frees the array that exists
        // now and not one the language step has replaced.
        t.held.chars = holder.chars;
        t.held.charCount = holder.count;
        t.resultSize.charCount = holder.count;
        size->charCount = holder.count;
        if (r != 0) {
            dropResult();
            return r == 1 ? VUMOOCR_ERR_NOMEMORY : static_cast<uint32_t>(r);
        }
    }

    // 27. Candidates after the first empty one are cleared (not in the extended reading).
    for (int i = 0; !ex && i < t.held.charCount; ++i) {
        // If the candidate at position 3 is the first empty one, positions 3 to 9 are all zeroed,
        // so no leftover follows the end of a list.
        VUMOOCR_CAND* c = t.held.chars[i].cand;
        for (int k = 0; k < 10; ++k)
            if (c[k].code == 0) {
                std::fill(c + k, c + 10, VUMOOCR_CAND{0, 0});
                break;
            }
    }
    t.resultKind = kResultAreaText;

    // 28. Language misses recovered from the image.
    if (!ex && ENGPRM_isRecoveryLangMiss() && languageStep)
        recoveryLangMiss(t.held.charCount, t.held.chars, direction, o.area, imageWidth, areaHeight, x0, y0,
                         work);

    // 29. The area buffer goes; the language lock is released.
    GR_FREE(o.area);
    // The recovery step above reads the image, so the buffer can go only now. The null keeps the
    // destructor from freeing it again.
    o.area = nullptr;
    if (!ex) {
        // Cleared before the call, so a failing unlock is not attempted a second time by the
        // guard.
        unlock.held = false;
        if (const int r = UnlockLang()) {
            *size = {};
            // A failed unlock costs the caller the whole text: the size is zeroed and the held
            // result dropped.
            dropResult();
            return VUMOOCR_ERR_SYSTEM | static_cast<uint32_t>(r);
        }
    }

    // 30. Horizontal digit strings inside vertical text.
    if (ENGPRM_isRecognizeHorzStrInVertStr() && allowHorzInVert == 1 && !(category & kBit(23))) {
        // Hints of 0 or less are passed on as 0. The held text may change length here, so the
        // count is then read back from the thread.
        if (recognizeHorzStringInVertString(widthHint > 0 ? widthHint : 0, heightHint > 0 ? heightHint : 0,
                                            &image, &param, work) != 0) {
            dropResult();
            freeRecogRegion(region);
            return VUMOOCR_ERR_NOMEMORY;
        }
        size->charCount = t.resultSize.charCount;
    }

    // 31. Width forms and candidate checks.
    if (!ex && ENGPRM_isChangeHalfFullByOrient() && japanese)
        changeHalfFullByOrient(t.held.chars, t.held.charCount, t.resultSize.selector);
    if (!ex && ENGPRM_isRemoveJapaneseHalfSymbols())
        removeJapaneseHalfSymbols(t.held.charCount, t.held.chars);
    // Comes after the width changes, so it judges the characters as they will be delivered, and
    // before word assignment, whose indices refer to this final array.
    checkValidCandidates(t.held.chars, t.held.charCount, category, categories, categoryCount, work);

    // 32. Recognition regions.
    if (region && region->words && region->wordCount > 0)
        assignRegionWords(region, t.held.chars, t.held.charCount, x0, y0);
    // The text itself stays with the thread until the next request releases it; the caller
    // receives only the sizes.
    return 0;
}

} // namespace

extern "C" uint32_t ocr_text_entry3(VUMOOCR_RESULT_SIZE* size, int32_t widthHint, int32_t heightHint,
                                    const uint16_t* categories, uint16_t categoryCount, void*,
                                    VUMOOCR_IMAGE image, VUMOOCR_PARAM param, void*, int32_t allowHorzInVert,
                                    VUMOOCR_RECOG_REGION* region) {
    // The two unnamed pointer arguments are accepted for the call's form and not used.
    return textCore(size, widthHint, heightHint, categories, categoryCount, image, param, allowHorzInVert,
                    region, nullptr);
}

namespace glyphread {

uint32_t textEntryAutoOrientation(VUMOOCR_RESULT_SIZE* size, const uint16_t* categories,
                                  uint16_t categoryCount, VUMOOCR_IMAGE image, VUMOOCR_PARAM param,
                                  const AutoOrientationTwin& twin) {
    // Runs without size hints and without a region, so both sizes are estimated, and it allows
    // horizontal digit strings in vertical text.
    return textCore(size, 0, 0, categories, categoryCount, image, param, 1, nullptr, nullptr, &twin);
}

} // namespace glyphread

extern "C" uint32_t ocr_text_entry3_ex(VUMOOCR_RESULT_SIZE* size, int32_t widthHint, int32_t heightHint,
                                       const uint16_t* categories, uint16_t categoryCount, void*,
                                       VUMOOCR_IMAGE image, VUMOOCR_PARAM_EX param, void*) {
    // The core gets the plain part by value and the address of the whole record, which lives as
    // long as this call. That non-null address is what selects the extended reading.
    return textCore(size, widthHint, heightHint, categories, categoryCount, image, param.param, 0, nullptr,
                    &param);
}
