// Recognition of one character inside a rectangle of a one-bit image: the candidate list, its
// certainty and the bounding box go straight to the caller's record.
#include "api/OneChar.h"
#include "api/Categories.h"
#include "api/Engine.h"
#include "api/RequestChecks.h"
#include "api/Results.h"
#include "api/ThreadData.h"
#include "codes/CodeTables.h"
#include "glyphread/Dib.h"
#include "glyphread/Memory.h"
#include "glyphread/VumoOcr.h"
#include "lineexe/LineRecords.h"
#include "lineexe/SizeHisto.h"
#include "match/Candidates.h"
#include "recog/Classify.h"

#include <algorithm>
#include <cstring>

namespace {

// Codes treated as one look-alike group. A request for 0x2C or 0x8143 brings in the whole group; a
// request for one of the others alone does not.
constexpr uint16_t kSimilarComma[] = {0x2C, 0x8143, 0x27, 0x8166, 0x818C};
// The second group, brought in by 0x2D or 0x815D. The two sizes, 5 and 7, are the 12 spare cells
// that getExtentCategories allocates.
constexpr uint16_t kSimilarHyphen[] = {0x2D, 0x815D, 0xB0, 0x815B, 0x815C, 0x817C, 0x88EA};

// Plain restricts recognition to the codes as given; LookAlike widens them first and maps the
// answers back afterwards.
enum class CharMode { Plain, LookAlike };

// A null list counts as empty.
bool contains(const uint16_t* list, int32_t count, uint16_t code) {
    for (int32_t i = 0; list && i < count; ++i)
        if (list[i] == code) return true;
    return false;
}
template <size_t N> bool contains(const uint16_t (&list)[N], uint16_t code) {
    return contains(list, static_cast<int32_t>(N), code);
}

// The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5. There is no
// bounds check, so x and y must lie inside the image.
bool pixel(const VUMOOCR_IMAGE& image, int32_t x, int32_t y) {
    return (image.bits[static_cast<size_t>(y) * image.rowBytes + x / 8] >> (7 - x % 8)) & 1;
}

// The black pixels' bounding box inside the search area; false for an all-white area.
bool findBox(const VUMOOCR_IMAGE& image, VUMOOCR_AREA* box) {
    const VUMOOCR_AREA& a = image.area;
    // -1 means not found yet. It also ends the outer loops, since a break leaves just the inner
    // one. The edges are inclusive image coordinates.
    int32_t left = -1, right = -1, top = -1, bottom = -1;
    for (int32_t x = a.left; x <= a.right && left < 0; ++x)
        for (int32_t y = a.top; y <= a.bottom; ++y)
            if (pixel(image, x, y)) {
                left = x;
                break;
            }
    // Once one black pixel is known, the three scans below must find one as well, so they need no
    // test of their own.
    if (left < 0) return false;
    for (int32_t x = a.right; x >= a.left && right < 0; --x)
        for (int32_t y = a.top; y <= a.bottom; ++y)
            if (pixel(image, x, y)) {
                right = x;
                break;
            }
    for (int32_t y = a.top; y <= a.bottom && top < 0; ++y)
        for (int32_t x = a.left; x <= a.right; ++x)
            if (pixel(image, x, y)) {
                top = y;
                break;
            }
    for (int32_t y = a.bottom; y >= a.top && bottom < 0; --y)
        for (int32_t x = a.left; x <= a.right; ++x)
            if (pixel(image, x, y)) {
                bottom = y;
                break;
            }
    *box = {static_cast<uint16_t>(left), static_cast<uint16_t>(top), static_cast<uint16_t>(right),
            static_cast<uint16_t>(bottom)};
    return true;
}

uint32_t errorWord(int32_t code, uint32_t category) {
    return MakeErrCode(&code, category);
}

// Shifts the row left and empties the last cell: three candidates A, B, C become B, C, empty with
// a count of 2. A count of 0 goes to -1, which the caller's n <= 0 test covers.
void removeFirst(uint32_t* row, int32_t* count) {
    for (int32_t i = 0; i + 1 < *count; ++i)
        row[i] = row[i + 1];
    if (*count > 0) row[*count - 1] = makeCand(0, 0xFFFF);
    --*count;
}

// Common core of the one-character entries, run under their engine mutex. It sets up the thread's
// settings from the request, finds the box, builds the code restriction, classifies, and then
// cleans and converts the candidates. The result record is filled after classification and
// compression have succeeded, but its count is read earlier as the number of candidates wanted.
uint32_t ocrCharEntry(const VUMOOCR_AREA* rect, VUMOOCR_ONECHAR* result, const uint16_t* codes,
                      uint16_t count, VUMOOCR_MATCHING_INFO* info, VUMOOCR_IMAGE image, VUMOOCR_PARAM param,
                      CharMode mode) {
    using namespace glyphread;
    GlobalData* work = InitGlobalData();
    if (!work) return noThreadRecordError();
    // Hands the working data back on every return below.
    struct Release {
        GlobalData* w;
        ~Release() { EndGlobalData(w); }
    } release{work};
    ThreadSharedData& t = *work->thread;
    // Cleared here because it is ORed into the category mask further down, where bits left by an
    // earlier call would widen the search.
    t.extraCategoryMask = 0;

    if (int32_t c = PrmChkRecogOne(rect, result, codes, count, image, param)) return errorWord(c, 0x20000);

    const uint32_t category = param.category;
    // Bits 29 and 28 choose the dictionary switches: neither gives 1,1,0; bit 28 alone 1,0,0; bit
    // 29 alone 0,1,0; both 0,0,1.
    const bool b29 = category & (1u << 29), b28 = category & (1u << 28);
    bool needReduction = true, needDistance = true;
    if (!b29 && !b28) {
        t.dictionarySwitch[0] = 1, t.dictionarySwitch[1] = 1, t.dictionarySwitch[2] = 0;
    } else if (!b29 && b28) {
        t.dictionarySwitch[0] = 1, t.dictionarySwitch[1] = 0, t.dictionarySwitch[2] = 0;
    } else if (b29 && !b28) {
        t.dictionarySwitch[0] = 0, t.dictionarySwitch[1] = 1, t.dictionarySwitch[2] = 0;
        needDistance = false;
    } else {
        t.dictionarySwitch[0] = 0, t.dictionarySwitch[1] = 0, t.dictionarySwitch[2] = 1;
        needReduction = needDistance = false;
    }
    // Tests just the tables the chosen switches need: bit 29 alone drops the popcount test, and
    // both bits together drop the projection test too.
    if ((needReduction && !gPsd.projectionLoaded) || (needDistance && !gPsd.popcountLoaded))
        return VUMOOCR_ERR_BADFILE;
    t.optionWord = static_cast<uint16_t>(category >> 16);
    // Keeps bits 0 to 15 and bit 19. A category of 0x200C0001 gives the mask 0x80001 and the
    // option word 0x200C; bit 19 is present in both.
    t.categoryMask = category & 0x8FFFF;
    t.mode = param.mode == 2 ? 0 : param.mode;
    // Bit 31 of the category switches the Japanese steps off even under Shift_JIS.
    const bool japaneseStep = (gCharSet & kCharSetShiftJis) && !(category & 0x80000000u);
    if (japaneseStep) {
        // Takes the mask before the extra bits are added to categoryMask below, so the two can
        // differ.
        t.categoryWord = t.categoryMask;
        if (param.mode != 1) trick(1);
    }

    VUMOOCR_AREA box{};
    // The width counts whole row bytes, padding included: 5 bytes per row make 40 pixels.
    const int32_t widthPixels = image.rowBytes * 8;
    // A given rect is used as the box unchanged; without one the box shrinks to the black pixels.
    // An all-white area ends with 0x10008 on both paths, before the candidate row is allocated.
    if (rect) {
        box = *rect;
        if (PixelIsZeroAll(image.bits, widthPixels, image.rows, image.rowBytes, image.area.left,
                           image.area.top, image.area.right, image.area.bottom))
            return 0x10008;
    } else if (!findBox(image, &box)) {
        return 0x10008;
    }

    auto* row = static_cast<uint32_t*>(GR_CALLOC(kCandidateRowWords, sizeof(uint32_t)));
    if (!row) return VUMOOCR_ERR_NOMEMORY;
    struct FreeRow {
        uint32_t* r;
        ~FreeRow() { GR_FREE(r); }
    } freeRow{row};
    if (japaneseStep) t.categoryMask |= t.extraCategoryMask;

    // Category restriction.
    CategoryCodes* restriction = nullptr;
    uint16_t* extended = nullptr;
    int32_t extendedCount = 0;
    // The widened list belongs to this call. When it is empty no restriction is made and the whole
    // dictionary competes, as in the plain mode without codes.
    if (mode == CharMode::LookAlike) {
        if (!getExtentCategories(&extended, &extendedCount, codes, count)) return VUMOOCR_ERR_NOMEMORY;
        if (extendedCount > 0) {
            restriction =
                createCategoryCodes(extended, extendedCount, gPsd.codes, kanriCount(gPsd.kanri[0]), work);
            if (!restriction) {
                // Freed by hand because the guard that owns both objects is declared further down.
                GR_FREE(extended);
                return VUMOOCR_ERR_NOMEMORY;
            }
        }
    } else if (codes && count) {
        restriction = createCategoryCodes(codes, count, gPsd.codes, kanriCount(gPsd.kanri[0]), work);
        if (!restriction) return VUMOOCR_ERR_NOMEMORY;
    }
    // Declared after the guard of the working data and therefore destroyed before it, while the
    // data the restriction was built with still exists.
    struct FreeRestriction {
        CategoryCodes* c;
        uint16_t* e;
        ~FreeRestriction() {
            destroyCategoryCodes(c);
            GR_FREE(e);
        }
    } freeRestriction{restriction, extended};

    // The caller puts the wanted number of candidates into result->count; the same field later
    // returns the number delivered.
    int32_t n = result->count;
    const int16_t r16[4] = {static_cast<int16_t>(box.left), static_cast<int16_t>(box.top),
                            static_cast<int16_t>(box.right), static_cast<int16_t>(box.bottom)};
    const int32_t areaHeight = image.area.bottom - image.area.top + 1;
    int32_t error = 0, status = 0;
    MatchingInfo stages{};
    if (info) {
        // Ties the caller's lists 0 to 3 to the coarse, detail, candidate and final stage; the
        // array after the call must keep this order.
        MatchingInfoList* lists[4] = {&stages.coarse, &stages.detail, &stages.candidates, &stages.final};
        for (int i = 0; i < 4; ++i)
            *lists[i] = {info->lists[i].buffer, static_cast<uint32_t>(info->lists[i].size)};
    }
    get_result2(r16, row, param.mode == 1 ? 2 : 1, image.bits, widthPixels, n, 0, areaHeight, nullptr, &error,
                restriction, 0, &status, info ? &stages : nullptr, work);
    // Copied back before the error test, so that on a failure too the caller holds the current
    // buffers and can release them with vumo_ocr_free_mathcing_info.
    if (info) {
        const MatchingInfoList* lists[4] = {&stages.coarse, &stages.detail, &stages.candidates,
                                            &stages.final};
        for (int i = 0; i < 4; ++i)
            info->lists[i] = {lists[i]->data, lists[i]->count};
    }
    // Recognition errors carry 0x30000, while the parameter check above uses 0x20000.
    if (error) return errorWord(error, 0x30000);

    if (mode == CharMode::LookAlike) adjustCandidateForChar4(codes, count, extended, extendedCount, row, n);

    if (japaneseStep) {
        work->word16 = static_cast<int16_t>(0xFFFF);
        // If the best candidate is still not a requested code, it is removed, unless it is 0xFFFD
        // or 0xFFFF. This happens once; the next candidate is not tested here. When nothing
        // remains, a single 0xFFFF at distance 10000 stands in, so the caller still gets one
        // entry.
        if (mode == CharMode::LookAlike && codes && count) {
            const uint16_t first = candCode(row[0]);
            if (first != 0xFFFD && first != 0xFFFF && !contains(codes, count, first)) {
                removeFirst(row, &n);
                if (n <= 0 || candCode(row[0]) == 0) {
                    row[0] = makeCand(0xFFFF, 10000);
                    n = 1;
                }
            }
        }
    }

    int kept = 0;
    if (int c = compress_cand(reinterpret_cast<CharCandidate*>(row), n, &kept))
        return 0x10000u | static_cast<uint32_t>(c);

    // Codes are converted as the last step on the row, since the comparisons above work on the
    // unconverted ones. The loop and the returned count use n, not kept.
    for (int32_t i = 0; i < n; ++i)
        result->cands[i] = {tcd2ycd(candCode(row[i])), candDistance(row[i])};
    result->count = static_cast<int16_t>(n);
    // Scaled to thousandths and cut, not rounded: 0.8567 gives 856.
    result->certainty = static_cast<int32_t>(calc_certainty(row) * 1000);
    result->rect = box;
    result->area = image.area;
    checkValidCandidatesOneChar(result->cands, n, category, codes, count, work);
    return 0;
}

// Runs the core with the thread's recognition settings restored afterwards.
uint32_t charKeepingSettings(const VUMOOCR_AREA* rect, VUMOOCR_ONECHAR* result, const uint16_t* codes,
                             uint16_t count, VUMOOCR_IMAGE image, VUMOOCR_PARAM param) {
    ThreadSharedData* t = GetThreadSharedData();
    if (!t) return noThreadRecordError();
    // These are the thread fields that ocrCharEntry overwrites. A setting it starts to write in
    // future has to be saved and restored here as well. The restore runs whatever the core
    // answers, its error returns included.
    const uint16_t option = t->optionWord;
    const uint8_t modeByte = t->mode;
    const uint32_t mask = t->categoryMask, extra = t->extraCategoryMask, word = t->categoryWord;
    int32_t switches[3];
    std::memcpy(switches, t->dictionarySwitch, sizeof switches);
    const uint32_t rc = ocrCharEntry(rect, result, codes, count, nullptr, image, param, CharMode::Plain);
    t->optionWord = option;
    t->mode = modeByte;
    t->categoryMask = mask;
    t->extraCategoryMask = extra;
    t->categoryWord = word;
    std::memcpy(t->dictionarySwitch, switches, sizeof switches);
    return rc;
}

} // namespace

using glyphread::engineMutex;
using glyphread::EntryLock;

extern "C" {

// Answers 1 with a list the caller frees with GR_FREE, or 0 with a null list when memory runs out.
// Null codes give a count of 0 but still an allocated list.
int32_t getExtentCategories(uint16_t** out, int32_t* outCount, const uint16_t* codes, int32_t count) {
    *out = nullptr;
    *outCount = 0;
    const int32_t n = codes ? count : 0;
    auto* list = static_cast<uint16_t*>(GR_MALLOC(sizeof(uint16_t) * static_cast<size_t>(n + 12 + 1)));
    if (!list) return 0;
    int32_t k = 0;
    // The requested codes come first and the groups are appended without removing duplicates: 0x2C
    // alone becomes 0x2C, 0x2C, 0x8143, 0x27, 0x8166, 0x818C with a count of 6.
    for (int32_t i = 0; i < n; ++i)
        list[k++] = codes[i];
    // Under another character set the list is a plain copy, and its equal count makes
    // adjustCandidateForChar4 return at once.
    if (glyphread::gCharSet & glyphread::kCharSetShiftJis) {
        if (contains(codes, n, 0x8143) || contains(codes, n, 0x2C))
            for (uint16_t c : kSimilarComma)
                list[k++] = c;
        if (contains(codes, n, 0x815D) || contains(codes, n, 0x2D))
            for (uint16_t c : kSimilarHyphen)
                list[k++] = c;
    }
    *out = list;
    *outCount = k;
    return 1;
}

// Undoes the widening: a candidate that came in through a look-alike group is turned into the form
// the caller asked for, keeping its distance. Equal counts mean that nothing was added, so nothing
// needs mapping.
void adjustCandidateForChar4(const uint16_t* codes, int32_t count, const uint16_t* extended,
                             int32_t extendedCount, uint32_t* candidates, int32_t candidateCount) {
    if (extendedCount == count || !codes || !count || !extended || !extendedCount || !candidates) return;
    uint16_t comma = 0, hyphen = 0;
    // When both forms are requested the later one wins: with 0x2C, 0x8143 the comma form becomes
    // 0x8143.
    for (int32_t i = 0; i < count; ++i) {
        if (codes[i] == 0x2C || codes[i] == 0x8143) comma = codes[i];
        if (codes[i] == 0x2D || codes[i] == 0x815D) hyphen = codes[i];
    }
    if (!comma && !hyphen) return;
    for (int32_t i = 0; i < candidateCount; ++i) {
        const uint16_t c = candCode(candidates[i]);
        // A requested code stays as it is, even if it belongs to a group.
        if (contains(codes, count, c)) continue;
        // A look-alike of a kind that was not asked for is deleted rather than emptied: an empty
        // code would end the list at the compression and lose the candidates after it.
        uint16_t to = c;
        // With 0x2C requested, a candidate 0x8143 or 0x27 becomes 0x2C. A code outside both groups
        // is written back unchanged.
        if (contains(kSimilarComma, c))
            to = comma ? comma : kCodeDeleted;
        else if (contains(kSimilarHyphen, c))
            to = hyphen ? hyphen : kCodeDeleted;
        candidates[i] = makeCand(to, candDistance(candidates[i]));
    }
    int kept = 0;
    // Runs after the mapping because it may have left deleted marks in the row; at most 70
    // candidates are handed over.
    compress_cand(reinterpret_cast<CharCandidate*>(candidates), std::min(candidateCount, 70), &kept);
}

uint32_t vumo_ocr_char(const VUMOOCR_AREA* rect, VUMOOCR_ONECHAR* result, VUMOOCR_IMAGE image,
                       VUMOOCR_PARAM param) {
    EntryLock lock(engineMutex());
    return ocrCharEntry(rect, result, nullptr, 0, nullptr, image, param, CharMode::Plain);
}

// Null codes or a count of 0 make this the same as vumo_ocr_char.
uint32_t vumo_ocr_char3(const VUMOOCR_AREA* rect, VUMOOCR_ONECHAR* result, const uint16_t* codes,
                        uint16_t count, VUMOOCR_IMAGE image, VUMOOCR_PARAM param) {
    EntryLock lock(engineMutex());
    return ocrCharEntry(rect, result, codes, count, nullptr, image, param, CharMode::Plain);
}

// A request for a comma or hyphen code also lets its look-alikes compete, and they are reported
// under the requested code.
uint32_t vumo_ocr_char4(const VUMOOCR_AREA* rect, VUMOOCR_ONECHAR* result, const uint16_t* codes,
                        uint16_t count, VUMOOCR_IMAGE image, VUMOOCR_PARAM param) {
    EntryLock lock(engineMutex());
    return ocrCharEntry(rect, result, codes, count, nullptr, image, param, CharMode::LookAlike);
}

// The lists in info must be set before the call, since their buffers and sizes are read as input
// and then replaced by the returned ones.
uint32_t vumo_ocr_char_with_matching_info(const VUMOOCR_AREA* rect, VUMOOCR_ONECHAR* result,
                                          const uint16_t* codes, uint16_t count, VUMOOCR_MATCHING_INFO* info,
                                          VUMOOCR_IMAGE image, VUMOOCR_PARAM param) {
    EntryLock lock(engineMutex());
    return ocrCharEntry(rect, result, codes, count, info, image, param, CharMode::Plain);
}

// Like vumo_ocr_char3, but the thread's recognition settings are the same after the call as before
// it.
uint32_t vumo_ocr_char3_1(const VUMOOCR_AREA* rect, VUMOOCR_ONECHAR* result, const uint16_t* codes,
                          uint16_t count, VUMOOCR_IMAGE image, VUMOOCR_PARAM param) {
    EntryLock lock(engineMutex());
    return charKeepingSettings(rect, result, codes, count, image, param);
}

uint32_t vumo_ocr_char_1(const VUMOOCR_AREA* rect, VUMOOCR_ONECHAR* result, VUMOOCR_IMAGE image,
                         VUMOOCR_PARAM param) {
    EntryLock lock(engineMutex());
    return charKeepingSettings(rect, result, nullptr, 0, image, param);
}

// Frees the list buffers and zeroes the record, so a second call finds no old pointers. The record
// itself stays the caller's.
void vumo_ocr_free_mathcing_info(VUMOOCR_MATCHING_INFO* info) {
    EntryLock lock(engineMutex());
    if (!info) return;
    for (auto& l : info->lists)
        GR_FREE(l.buffer);
    std::memset(info, 0, sizeof *info);
}

} // extern "C"
