// Character recognition of a binary text image without page layout analysis: the black
// components are labelled, cleaned and merged into runs (text-line mode) or character candidates
// (character mode), and each region is read by the engine's recogniser into a page layout's
// characters in page coordinates.
#include <algorithm>
#include <cstring>
#include <vector>

#include "api/AreaText.h"
#include "api/Results.h"
#include "forms/keyword/KeyWordImage.h"
#include "glyphread/LayoutStructure.h"
#include "glyphread/Memory.h"
#include "lineexe/Nest.h"
#include "regions/texture/CheckCode.h"

// Both counters go up before the recogniser is called, so failed readings are included. This one
// counts single characters, the next one lines.
int32_t EXT_vumo_ocr_char3 = 0;
int32_t EXT_vumo_ocr_text3 = 0;

namespace {

constexpr int32_t kNoMemory = 0x10001;

// One labelled area and the characters read in it. The region owns them without a destructor, so
// they must be handed over by storeRegions or freed by releaseRegions.
struct Region {
    VUMOOCR_AREA area{};
    std::vector<tagCharColor*> chars;
};

void releaseChars(std::vector<tagCharColor*>& chars) {
    for (tagCharColor* c : chars)
        GR_FREE(c);
    chars.clear();
}

// Also fine after a successful storeRegions, which leaves the lists empty.
void releaseRegions(std::vector<Region>& regions) {
    for (Region& r : regions)
        releaseChars(r.chars);
}

// Both sides must be under g: with g = 30, a mark of 20 by 20 is too small but a stroke of 5 by 40
// is not.
bool tooSmall(const VUMOOCR_AREA& a, int32_t g) {
    return int32_t(a.right) - a.left < g && int32_t(a.bottom) - a.top < g;
}

// Needs ten candidates: the first becomes the character's own code and distance, the other nine
// fill moreCands. The caller owns the result, and null means out of memory.
tagCharColor* makeChar(const VUMOOCR_CAND* cands, int32_t certainty, const VUMOOCR_AREA& rect,
                       const VUMOOCR_AREA& rect2) {
    auto* c = static_cast<tagCharColor*>(GR_CALLOC(1, sizeof(tagCharColor)));
    if (!c) return nullptr;
    c->code = cands[0].code;
    c->real = cands[0].distance;
    for (int k = 0; k < 9; ++k)
        c->moreCands[k] = cands[k + 1];
    c->attribute = certainty;
    c->imageArea = rect;
    c->recogArea = rect2;
    return c;
}

// The line reading of one region into its characters: 1 when the line could not be read (the
// region is skipped), 0, or the word of the result fetch or 0x10001.
int32_t readLine(VUMOOCR_IMAGE* image, const uint16_t* codes, int32_t count, const VUMOOCR_PARAM& param,
                 int32_t g, Region& region, bool* skipped) {
    *skipped = false;
    VUMOOCR_RESULT_SIZE size{};
    ++EXT_vumo_ocr_text3;
    // An unreadable line is no error, so the remaining regions are still processed. A negative
    // code count is passed on as 0.
    if (vumo_ocr_text3(&size, codes, uint16_t(std::max(count, 0)), *image, param) != 0) {
        *skipped = true;
        return 0;
    }
    VUMOOCR_RESULT got{};
    // The size filled in by the reading determines the buffer, so the reading has to come before
    // both allocation and fetch.
    if (!AllocResultBuffer(&size, &got)) return kNoMemory;
    if (uint32_t e = vumo_ocr_result(&got)) {
        Free_Recog_Result(&got, nullptr);
        return int32_t(e);
    }
    int32_t e = 0;
    for (uint16_t i = 0; i < got.charCount && got.chars; ++i) {
        const VUMOOCR_CHAR& ch = got.chars[i];
        if (ch.cand[0].code == 0xFFFE || tooSmall(ch.rect, g) || check_code(ch.cand[0].code) != 1) continue;
        tagCharColor* c = makeChar(ch.cand, ch.certainty, ch.rect, ch.rect2);
        if (!c) {
            e = kNoMemory;
            // Leaves only the loop, so the result buffer is still freed below. Characters made so
            // far stay in the region and are released with it.
            break;
        }
        region.chars.push_back(c);
    }
    Free_Recog_Result(&got, nullptr);
    return e;
}

// Reads each label's area by narrowing image->area to it. A label too small to read still yields
// an empty region, so regions and labels keep the same order and number unless an error stops the
// loop.
int32_t recognise(VUMOOCR_IMAGE* image, const LB* labels, int32_t count,
                  const VUMOOCR_RECOGNIZE_PARAM* options, const uint16_t* codes, int32_t codeCount,
                  bool characterMode, std::vector<Region>& regions) {
    const int32_t R = int16_t(image->resolution);
    const int32_t g = idet_SizeThreshold(R, codeCount);
    const VUMOOCR_PARAM param = kw_RecogniserParam(options);
    const VUMOOCR_AREA saved = image->area;
    int32_t e = 0;
    for (int32_t i = 0; i < count && !e; ++i) {
        const LB& l = labels[i];
        Region region;
        region.area = VUMOOCR_AREA{l.xs, l.ys, l.xe, l.ye};
        const int32_t w = int32_t(l.xe) - l.xs, h = int32_t(l.ye) - l.ys;
        if (w >= g || h >= g) {
            image->area = region.area;
            // A shape at least twice as wide as high probably holds several characters and is read
            // as a line: 50 by 30 goes to the single-character reader, 70 by 30 does not.
            if (characterMode && w < 2 * h) {
                VUMOOCR_CAND cands[10]{};
                VUMOOCR_ONECHAR one{};
                one.count = 10;
                one.cands = cands;
                ++EXT_vumo_ocr_char3;
                const uint32_t r = vumo_ocr_char4(&region.area, &one, codes, uint16_t(std::max(codeCount, 0)),
                                                  *image, param);
                if (r != 0) {
                    // Unlike a failed line, a failed single-character reading ends the whole run
                    // with its error.
                    e = int32_t(r);
                } else if (!tooSmall(one.rect, g) && check_code(cands[0].code) == 1) {
                    // This reader reports one rectangle, which serves as both image and
                    // recognition area.
                    tagCharColor* c = makeChar(cands, one.certainty, one.rect, one.rect);
                    if (!c)
                        e = kNoMemory;
                    else
                        region.chars.push_back(c);
                }
            } else {
                bool skipped = false;
                e = readLine(image, codes, codeCount, param, g, region, &skipped);
            }
        }
        // Added even after an error, so that the caller's releaseRegions finds the characters
        // already read.
        regions.push_back(std::move(region));
    }
    // Reached after errors too: the caller's image must not keep the area of the last label.
    image->area = saved;
    return e;
}

// Hands the regions' characters to the result (and, in text-line mode, one row per region).
int32_t storeRegions(VUMOOCR_LAYOUT_STRUCTURE* result, std::vector<Region>& regions, bool rows) {
    // Everything is allocated before the result or the regions are changed, so a failure leaves
    // both as they were.
    size_t total = 0;
    for (const Region& r : regions)
        total += r.chars.size();
    tagCharColor** chars = nullptr;
    if (total) {
        chars = static_cast<tagCharColor**>(GR_CALLOC(total, sizeof(tagCharColor*)));
        if (!chars) return kNoMemory;
    }
    std::vector<tagRowColor*> made;
    tagRowColor** grown = nullptr;
    if (rows && !regions.empty()) {
        bool failed = false;
        // Room for the rows already in the result plus one for each region.
        grown =
            static_cast<tagRowColor**>(GR_CALLOC(result->rowCount + regions.size(), sizeof(tagRowColor*)));
        failed = !grown;
        for (size_t i = 0; i < regions.size() && !failed; ++i) {
            auto* row = static_cast<tagRowColor*>(GR_CALLOC(1, sizeof(tagRowColor)));
            // A region without characters still gets its row, with no character array.
            if (row && !regions[i].chars.empty()) {
                row->chars =
                    static_cast<tagCharColor**>(GR_CALLOC(regions[i].chars.size(), sizeof(tagCharColor*)));
                if (!row->chars) {
                    GR_FREE(row);
                    row = nullptr;
                }
            }
            if (!row)
                failed = true;
            else
                made.push_back(row);
        }
        // Only the new rows and arrays are freed; the characters still belong to the regions.
        if (failed) {
            for (tagRowColor* row : made) {
                GR_FREE(row->chars);
                GR_FREE(row);
            }
            GR_FREE(grown);
            GR_FREE(chars);
            return kNoMemory;
        }
    }
    size_t n = 0;
    for (size_t i = 0; i < regions.size(); ++i) {
        // made is either empty or has exactly one row per region, so the same index fits both.
        tagRowColor* row = made.empty() ? nullptr : made[i];
        if (row) {
            row->area = regions[i].area;
            row->charCount = uint32_t(regions[i].chars.size());
        }
        for (size_t k = 0; k < regions[i].chars.size(); ++k) {
            tagCharColor* c = regions[i].chars[k];
            chars[n++] = c;
            if (row) {
                row->chars[k] = c;
                c->row = row;
            }
        }
        // The result owns the characters from here on. Without clearing, releaseRegions would free
        // them a second time.
        regions[i].chars.clear();
    }
    // The character list is replaced, whereas rows are appended after the existing ones.
    result->chars = chars;
    result->charCount = uint32_t(total);
    if (grown) {
        for (uint32_t i = 0; i < result->rowCount; ++i)
            grown[i] = result->rows[i];
        for (size_t i = 0; i < made.size(); ++i)
            grown[result->rowCount + i] = made[i];
        // Just the old pointer array is freed, since the rows themselves moved into grown.
        GR_FREE(result->rows);
        result->rows = grown;
        result->rowCount += uint32_t(made.size());
    }
    return 0;
}

// Undoes the enlargement f, then applies the scale s; f must not be 0. Left and top round down,
// right and bottom up, so the box never loses an edge: with f = 2 and s = 3, 101 becomes 150 as a
// left edge and 153 as a right one.
uint16_t toPage(uint32_t v, uint32_t f, uint32_t s, bool roundUp) {
    return uint16_t(((roundUp ? v + f - 1 : v) / f) * s);
}

} // namespace

extern "C" {

// Without options all fields stay 0. A mode above 2 is lowered to 2.
VUMOOCR_PARAM kw_RecogniserParam(const VUMOOCR_RECOGNIZE_PARAM* options) {
    VUMOOCR_PARAM p{};
    if (options) {
        p.mode = std::min<uint8_t>(options->mode, 2);
        p.category = options->dictionaryType;
        p.postProcess = options->flag;
    }
    return p;
}

// A list of permitted codes halves the smallest accepted size: at resolution 400 it is 30 pixels
// without codes and 15 with them. Multiplying before dividing keeps the precision at other
// resolutions.
int32_t idet_SizeThreshold(int32_t resolution, int32_t codeCount) {
    return codeCount <= 0 ? 30 * resolution / 400 : 15 * resolution / 400;
}

// Text-line mode: each label is read as a line and becomes a row of the result.
int32_t idet_ocr_char(VUMOOCR_IMAGE* image, const LB* labels, int32_t count,
                      const VUMOOCR_RECOGNIZE_PARAM* options, VUMOOCR_LAYOUT_STRUCTURE* result,
                      const uint16_t* codes, int32_t codeCount) {
    std::vector<Region> regions;
    int32_t e = recognise(image, labels, count, options, codes, codeCount, false, regions);
    if (!e) e = storeRegions(result, regions, true);
    releaseRegions(regions);
    return e;
}

// Character mode: narrow labels are read as single characters, and no rows are made.
int32_t idet_ocr_char3(VUMOOCR_IMAGE* image, const LB* labels, int32_t count,
                       const VUMOOCR_RECOGNIZE_PARAM* options, VUMOOCR_LAYOUT_STRUCTURE* result,
                       const uint16_t* codes, int32_t codeCount) {
    std::vector<Region> regions;
    int32_t e = recognise(image, labels, count, options, codes, codeCount, true, regions);
    if (!e) e = storeRegions(result, regions, false);
    releaseRegions(regions);
    return e;
}

// Labels the components, drops noise and nested ones, merges the rest by mode, moves them to image
// coordinates, reads them and converts the characters to page coordinates. The order matters,
// because the labels are relative to the cut-out while the recogniser is given areas of the whole
// image.
int32_t OcrCharacter(VUMOOCR_IMAGE* image, const VUMOOCR_RECOGNIZE_PARAM* options,
                     const TEXT_IMAGE_INFO* info, VUMOOCR_LAYOUT_STRUCTURE* result, int32_t scale,
                     const uint16_t* codes, int32_t codeCount, int32_t mode) {
    if (!image || !result) return 0x20002;
    uint8_t* start = nullptr;
    int32_t width = 0, height = 0, imageWidth = 0, rowBytes = 0;
    GetCutImageInfo(&start, &width, &height, &imageWidth, &rowBytes, image);
    LB* labels = nullptr;
    uint16_t count = 0;
    int bandCount = 0;
    int* bands = nullptr;
    int32_t labelled =
        GetLabelData(&labels, &count, start, width, height, rowBytes, &bandCount, &bands, nullptr);
    GR_FREE(bands);
    // An area without components is a valid blank: success is returned and the result stays
    // untouched.
    if (labelled == LB_NOLABEL) {
        GR_FREE(labels);
        return 0;
    }
    if (labelled != 0) {
        GR_FREE(labels);
        return int32_t(MakeErrCode(&labelled, 0x20000));
    }
    const int32_t R = int16_t(image->resolution);
    // At resolution 400 the two limits are 5 and 300 pixels. The returned count replaces the old
    // one.
    count = uint16_t(LabelNoizeRemove(labels, count, R / 80, 3 * R / 4));
    // The extra element avoids a request for zero bytes when no label is left.
    LB* nested = static_cast<LB*>(GR_CALLOC(size_t(count) + 1, sizeof(LB)));
    if (!nested) {
        GR_FREE(labels);
        return kNoMemory;
    }
    uint16_t kept = 0;
    int32_t e = count > 0 ? nest2d(labels, count, nested, &kept) : 0;
    GR_FREE(labels);
    if (e) {
        GR_FREE(nested);
        return e;
    }
    const bool characterMode = mode != 0;
    if (!characterMode) {
        kept = uint16_t(MergeNearLabel(nested, kept, R / 4, 0));
    } else {
        // Merges in three rounds of growing distance, 50, 100 and 150 at resolution 400. The array
        // is passed by address because the call may replace it, so nested must be read again
        // afterwards.
        const int32_t sizes[3] = {R / 8, R / 4, R * 150 / 400};
        for (int32_t t : sizes)
            if (!e && kept > 0) e = MergeNearLabel2(&nested, &kept, t);
        if (e) {
            GR_FREE(nested);
            return e;
        }
    }
    // The left edge is rounded down to a multiple of 8, as eight pixels of a binary image share a
    // byte and the cut-out starts on a whole one: an area starting at 21 gives an offset of 16.
    const uint16_t dx = uint16_t(image->area.left & ~7), dy = image->area.top;
    for (uint16_t i = 0; i < kept; ++i) {
        nested[i].xs = uint16_t(nested[i].xs + dx);
        nested[i].xe = uint16_t(nested[i].xe + dx);
        nested[i].ys = uint16_t(nested[i].ys + dy);
        nested[i].ye = uint16_t(nested[i].ye + dy);
    }
    e = characterMode ? idet_ocr_char3(image, nested, kept, options, result, codes, codeCount)
                      : idet_ocr_char(image, nested, kept, options, result, codes, codeCount);
    GR_FREE(nested);
    if (e) return e;
    // A missing or zero expansion and a scale of 0 or less count as 1, which also keeps toPage
    // from dividing by 0.
    const uint32_t f = info && info->expansion ? info->expansion : 1;
    const uint32_t s = scale > 0 ? uint32_t(scale) : 1;
    // storeRegions has just replaced the list, so these are all characters of this run and none is
    // converted twice.
    for (uint32_t i = 0; i < result->charCount; ++i) {
        tagCharColor* c = result->chars[i];
        for (VUMOOCR_AREA* a : {&c->imageArea, &c->recogArea}) {
            a->left = toPage(a->left, f, s, false);
            a->top = toPage(a->top, f, s, false);
            a->right = toPage(a->right, f, s, true);
            a->bottom = toPage(a->bottom, f, s, true);
        }
    }
    return 0;
}

} // extern "C"
