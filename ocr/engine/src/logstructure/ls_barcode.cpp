// Barcode lines and dotted leaders of the page's text lines, recorded as areas in LogicalParams.
#include <vector>

#include "glyphread/Memory.h"
#include "logstructure/LsRoutines.h"

namespace {

// Judges text lines by the recognition candidates of their characters: enough bar characters make
// a barcode line, a long enough run of full stops or commas a dotted leader. The FromLayout
// functions walk the layout's rows through fromLayout, which runs one check per row and appends
// the area of an accepted row to params->area. The checks answer through an inverted flag that
// starts at 1 and turns 0 on a hit. Both kinds of check leave out null characters and those with
// an all-zero box, so such slots affect neither rates nor runs.
bool hasArea(const tagCharColor* c) {
    return c && (c->imageArea.left || c->imageArea.top || c->imageArea.right || c->imageArea.bottom);
}

// Candidate k of a layout character: the first pair is the code and the real flag in the score's
// place, the others follow in moreCands.
VUMOOCR_CAND candidate(const tagCharColor* c, int k) {
    if (k == 0) return VUMOOCR_CAND{c->code, c->real};
    return c->moreCands[k - 1];
}

// A one-byte entry equals a code below 256 with that byte; a two-byte entry a code of 256 or more
// whose high byte is its first byte and low byte its second.
bool codeIs(uint16_t code, const char* entry) {
    if (!entry) return false;
    const auto b0 = uint8_t(entry[0]), b1 = uint8_t(entry[1]);
    // Bytes 0x81 0x5C match code 0x815C, and the single byte 0x6C matches code 0x006C. The range
    // tests keep a one-byte entry from matching the low byte of a two-byte code.
    if (b1 == 0) return code < 256 && code == b0;
    return code >= 256 && (code >> 8) == b0 && (code & 0xFF) == b1;
}

// Stops at the first candidate that passes both tests. The score test is strict, so a candidate
// whose value equals scoreLimit is passed over.
template <typename Match>
bool anyCandidate(const tagCharColor* c, int32_t examined, int32_t scoreLimit, Match match) {
    // With the cap of 10, the highest entry read is moreCands[8]. A value of 0 or less examines
    // nothing and gives false.
    if (examined > 10) examined = 10;
    for (int k = 0; k < examined; ++k) {
        const VUMOOCR_CAND cand = candidate(c, k);
        if (int32_t(cand.distance) < scoreLimit && match(cand.code)) return true;
    }
    return false;
}

// Counts the characters with an area (total) and those read as a bar character (bars).
void countBars(tagCharColor* const* chars, int32_t count, const VUMOOCR_META_PARAM_BARCODE* bc,
               int32_t examined, int32_t scoreLimit, int32_t* total, int32_t* bars) {
    *total = *bars = 0;
    for (int32_t i = 0; i < count; ++i) {
        const tagCharColor* c = chars[i];
        if (!hasArea(c)) continue;
        ++*total;
        // A character adds at most one to bars, however many of its candidates or list entries
        // match. Without a bar_chars list nothing matches.
        const bool bar = anyCandidate(c, examined, scoreLimit, [&](uint16_t code) {
            for (int32_t s = 0; s < bc->bar_char_count && bc->bar_chars; ++s)
                if (codeIs(code, bc->bar_chars[s])) return true;
            return false;
        });
        if (bar) ++*bars;
    }
}

bool barcodeBy(int32_t total, int32_t bars, const VUMOOCR_META_PARAM_BARCODE* bc) {
    // Both comparisons are strict: with a rate of 0.5, a minimum of 5 and 20 characters, 10 bars
    // fail and 11 pass. A line without counted characters fails too.
    return float(bars) > bc->bar_char_rate * float(total) && bars > bc->bar_char_min;
}

int32_t appendArea(LogicalParams* params, VUMOOCR_AREA area) {
    LogicalAreaParams* a = params->area;
    // The array grows by one entry per call. The pointer and the count change only after success,
    // so on failure they still describe the areas recorded before.
    auto* grown =
        static_cast<VUMOOCR_AREA*>(GR_REALLOC(a->areas, sizeof(VUMOOCR_AREA) * size_t(a->area_count + 1)));
    if (!grown) return LS_NO_MEMORY;
    a->areas = grown;
    a->areas[a->area_count++] = area;
    return LS_OK;
}

template <typename Check>
int32_t fromLayout(const VUMOOCR_LAYOUT_STRUCTURE* layout, LogicalParams* params, Check check) {
    if (!layout || !params || !params->area) return LS_ABSENT;
    for (uint32_t i = 0; i < layout->rowCount && layout->rows; ++i) {
        const tagRowColor* row = layout->rows[i];
        if (!row) continue;
        // The check gets a copy of the row's area and may replace it, so the layout itself is not
        // changed. Areas already appended stay recorded if a later append fails.
        VUMOOCR_AREA area = row->area;
        if (check(row, &area))
            if (int32_t st = appendArea(params, area)) return st;
    }
    return LS_OK;
}

} // namespace

extern "C" {

// Expects non-null meta->barcode and meta->string; the FromLayout caller tests them first.
int32_t LS_Make_Set_BarCordCheck(tagCharColor* const* chars, int32_t count, const MetaLogicalParams* meta,
                                 void*, int32_t* not_barcode) {
    *not_barcode = 1;
    const VUMOOCR_META_PARAM_BARCODE* bc = meta->barcode;
    // A bar_line_min of 0 switches the check off. Otherwise the line needs more slots than the
    // minimum, empty slots included: with 10, a line of 10 is skipped and one of 11 is examined.
    if (bc->bar_line_min == 0 || bc->bar_line_min >= count) return LS_OK;
    int32_t total = 0, bars = 0;
    countBars(chars, count, bc, meta->string->cand_examined, meta->string->bar_score_limit, &total, &bars);
    // With both thresholds at 0, barcodeBy would accept a line with a single bar character, so
    // this setting means no barcode instead.
    if (bc->bar_char_rate == 0.0f && bc->bar_char_min == 0) return LS_OK;
    if (barcodeBy(total, bars, bc)) *not_barcode = 0;
    return LS_OK;
}

// Differs from LS_Make_Set_BarCordCheck in its settings: a bar_line_min of 0 does not switch it
// off, thresholds of 0 let one bar character suffice, and small_word_score is the score limit.
int32_t LS_Make_Set_BarCordCheck_old(tagCharColor* const* chars, int32_t count,
                                     const OldMetaLogicalParams* meta, void*, int32_t* not_barcode) {
    *not_barcode = 1;
    const VUMOOCR_META_PARAM_BARCODE* bc = meta->barcode;
    if (count <= bc->bar_line_min) return LS_OK;
    int32_t total = 0, bars = 0;
    countBars(chars, count, bc, meta->string->cand_examined, meta->string->small_word_score, &total, &bars);
    if (barcodeBy(total, bars, bc)) *not_barcode = 0;
    return LS_OK;
}

int32_t LS_Make_Set_MultipleDotCheck(tagCharColor* const* chars, int32_t count, const MetaLogicalParams* meta,
                                     void*, int32_t* not_dotted, VUMOOCR_AREA* area) {
    *not_dotted = 1;
    const VUMOOCR_META_PARAM_BARCODE* bc = meta->barcode;
    if (bc->bar_line_min == 0 || bc->bar_line_min >= count) return LS_OK;
    // Runs are measured over this list, so a slot without an area neither breaks a run nor counts
    // as a gap in it. The pointers are borrowed from chars.
    std::vector<const tagCharColor*> walked;
    for (int32_t i = 0; i < count; ++i)
        if (hasArea(chars[i])) walked.push_back(chars[i]);

    bool prev1 = false, prev2 = false, inRun = false;
    int32_t first = 0, last = 0, bestLen = 0, bestFirst = 0, bestLast = -1;
    const int32_t n = int32_t(walked.size());
    for (int32_t i = 0; i < n; ++i) {
        const bool dot =
            anyCandidate(walked[size_t(i)], meta->string->cand_examined, meta->string->bar_score_limit,
                         [](uint16_t code) { return code == '.' || code == ','; });
        if (dot) {
            // A run starts only when the two characters before are no dots. After a single other
            // character the old run goes on, and that character counts in its length.
            if (!prev1 && !prev2) {
                inRun = true;
                first = i;
            }
            // The second non-dot in a row closes the run. For dot, dot, x, dot, dot, y, z the run
            // is opened at 0, last stays at 4, and z at 6 closes it with length 5.
            last = i;
        } else if (inRun && !prev1 && prev2) {
            const int32_t len = last - first + 1;
            // Of equally long runs the first is kept.
            if (len > bestLen) {
                bestLen = len;
                bestFirst = first;
                bestLast = last;
            }
            inRun = false;
        }
        prev2 = prev1;
        prev1 = dot;
    }
    if (!(bc->bar_char_min > 0 && bc->bar_char_min < bestLen)) return LS_OK;
    int32_t boxFirst = bestFirst, boxEnd = bestLast + 1;
    if (inRun && last - first + 1 > bestLen) {
        boxFirst = first;
        boxEnd = n - 1;
    }
    // The box starts inverted, so the first character sets all four sides.
    VUMOOCR_AREA box{0xFFFF, 0xFFFF, 0, 0};
    for (int32_t i = boxFirst; i < boxEnd; ++i) {
        const VUMOOCR_AREA& a = walked[size_t(i)]->imageArea;
        if (a.left < box.left) box.left = a.left;
        if (a.top < box.top) box.top = a.top;
        if (a.right > box.right) box.right = a.right;
        if (a.bottom > box.bottom) box.bottom = a.bottom;
    }
    *not_dotted = 0;
    // The area is written only on a hit; otherwise the caller's value stays.
    if (area) *area = box;
    return LS_OK;
}

int32_t LS_Make_Set_BarCordCheck_FromLayout(const VUMOOCR_LAYOUT_STRUCTURE* layout,
                                            const MetaLogicalParams* meta, LogicalParams* params) {
    // The check called for each row reads both blocks without testing them, so they are tested
    // once here.
    if (!meta || !meta->barcode || !meta->string) return LS_ABSENT;
    return fromLayout(layout, params, [&](const tagRowColor* row, VUMOOCR_AREA*) {
        int32_t notBar = 1;
        LS_Make_Set_BarCordCheck(row->chars, int32_t(row->charCount), meta, nullptr, &notBar);
        return notBar == 0;
    });
}

int32_t LS_Make_Set_BarCordCheck_FromLayout_old(const VUMOOCR_LAYOUT_STRUCTURE* layout,
                                                const OldMetaLogicalParams* meta, LogicalParams* params) {
    if (!meta || !meta->barcode || !meta->string) return LS_ABSENT;
    return fromLayout(layout, params, [&](const tagRowColor* row, VUMOOCR_AREA*) {
        int32_t notBar = 1;
        LS_Make_Set_BarCordCheck_old(row->chars, int32_t(row->charCount), meta, nullptr, &notBar);
        return notBar == 0;
    });
}

int32_t LS_Make_Set_MultipleDotCheck_FromLayout(const VUMOOCR_LAYOUT_STRUCTURE* layout,
                                                const MetaLogicalParams* meta, LogicalParams* params) {
    if (!meta || !meta->barcode || !meta->string) return LS_ABSENT;
    // On a hit the check overwrites the area, so the box around the dots is recorded and not the
    // whole row.
    return fromLayout(layout, params, [&](const tagRowColor* row, VUMOOCR_AREA* area) {
        int32_t notDotted = 1;
        LS_Make_Set_MultipleDotCheck(row->chars, int32_t(row->charCount), meta, nullptr, &notDotted, area);
        return notDotted == 0;
    });
}

} // extern "C"
