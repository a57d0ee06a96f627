/*
 * Adjusts recognised character records after the reading: it changes candidates between half and
 * full width, drops unwanted half-width symbols, and moves the candidate proposed by check_char to
 * the front. For vertical lines it also reads suspicious characters again as horizontal digit
 * strings and splices the digits into the text. That last pass works on the calling thread's held
 * result, which the nested reading replaces, so it keeps a private copy, edits it through
 * mergeHorzStr and puts it back with copyTextResult. The code tests at the end decide by Shift-JIS
 * ranges alone.
 */
#include "text/Corrections.h"

#include "api/Categories.h"
#include "api/EngineParams.h"
#include "api/Results.h"
#include "bigram/Bigram.h"
#include "checks/Checks.h"
#include "codes/HalfFull.h"
#include "glyphread/Memory.h"
#include "match/Candidates.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kCands = 10;

// Line ends, blanks and the marker codes from 0xFFFD up. 0xFFFF counts here too, so a caller that
// wants to treat such records as characters has to except it itself, as recoveryLangMiss does.
bool isStructure(uint16_t c) {
    return c == 10 || c == 11 || c == 12 || c == 0x20 || c == 0x8140 || c >= 0xFFFD;
}

// Merges equal candidates of a record over its candidates up to the first zero code.
void compressRecord(VUMOOCR_CHAR& c) {
    int n = 0;
    while (n < kCands && c.cand[n].code != 0)
        ++n;
    CharCandidate cands[kCands];
    for (int i = 0; i < kCands; ++i)
        cands[i] = {c.cand[i].code, c.cand[i].distance};
    int kept = 0;
    // The merge runs on a copy, so a failure leaves the record untouched.
    if (compress_cand(cands, n, &kept) != 0) return;
    for (int i = 0; i < n; ++i)
        c.cand[i] = {cands[i].code, cands[i].distance};
}

// A zero from a table means the code has no counterpart there, so the next one is tried; a code
// that none of them knows comes back unchanged.
uint16_t full2Half(uint16_t code) {
    if (const uint16_t h = zcdtohcd_num(code)) return h;
    if (const uint16_t h = zcdtohcd_alph_upper(code)) return h;
    if (const uint16_t h = zcdtohcd_alph_lower(code)) return h;
    return code;
}

} // namespace

extern "C" {

uint16_t Half2Full(uint16_t code) {
    if (const uint16_t f = hcdtozcd_num(code)) return f;
    if (const uint16_t f = hcdtozcd_alph_upper(code)) return f;
    if (const uint16_t f = hcdtozcd_alph_lower(code)) return f;
    return code;
}

// Orientation 1 widens codes up to 255, orientation 0 narrows those above; other orientations
// change nothing.
void changeHalfFullByOrient(VUMOOCR_CHAR* chars, int32_t count, int32_t orientation) {
    if (!chars || (orientation != 0 && orientation != 1)) return;
    for (int32_t i = 0; i < count; ++i) {
        VUMOOCR_CHAR& c = chars[i];
        bool changed = false;
        for (int k = 0; k < kCands && c.cand[k].code != 0; ++k) {
            const uint16_t code = c.cand[k].code;
            uint16_t to = code;
            if (orientation == 1 && code <= 255) to = Half2Full(code);
            if (orientation == 0 && code > 255) to = full2Half(code);
            if (to != code) c.cand[k].code = to, changed = true;
        }
        // Conversion can make two candidates equal: with 0x31 and 0x8250 in one record, widening
        // the first gives 0x8250 twice. Only changed records need the merge.
        if (changed) compressRecord(c);
    }
}

void removeJapaneseHalfSymbols(int32_t count, VUMOOCR_CHAR* chars) {
    if (!ENGPRM_isRemoveJapaneseHalfSymbols() || count <= 0 || !chars) return;
    static constexpr uint16_t targetChars[] = {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xB0};
    for (int32_t i = 0; i < count; ++i) {
        VUMOOCR_CHAR& c = chars[i];
        if (isStructure(c.cand[0].code)) continue;
        for (int k = 0; k < kCands && c.cand[k].code != 0;) {
            if (std::find(std::begin(targetChars), std::end(targetChars), c.cand[k].code) ==
                std::end(targetChars)) {
                ++k;
                continue;
            }
            // The rest moves up one place and k stays, so the candidate that slid into the gap is
            // tested next.
            std::memmove(&c.cand[k], &c.cand[k + 1],
                         sizeof(VUMOOCR_CAND) * static_cast<size_t>(kCands - 1 - k));
            c.cand[kCands - 1] = {0, 0};
        }
        // A record without candidates becomes a 0xFFFF marker with empty rectangles instead of
        // being removed, so count and the positions of the other records hold. A record that came
        // in with a zero first code ends the same way.
        if (c.cand[0].code == 0) {
            c.cand[0] = {0xFFFF, 0};
            c.certainty = 999;
            c.rect = {};
            c.rect2 = {};
        }
    }
}

void recoveryLangMiss(int32_t count, VUMOOCR_CHAR* chars, int32_t orientation, const uint8_t* areaBuffer,
                      int32_t imageWidth, int32_t imageRows, int32_t originX, int32_t originY,
                      GlobalData* work) {
    if (!chars) return;
    int32_t lineSize = 0;
    for (int32_t i = 0; i < count; ++i) {
        VUMOOCR_CHAR& c = chars[i];
        const uint16_t code = c.cand[0].code;
        // Zero asks for a new measurement at the next character. Blanks reset it as well as line
        // ends, so after a blank the extent covers only the remainder of the line.
        if (isStructure(code) && code != 0xFFFF) {
            lineSize = 0;
            continue;
        }
        if (lineSize == 0) {
            // The line's extent across its direction, over its characters up to the line's end.
            int32_t lo = INT32_MAX, hi = INT32_MIN;
            for (int32_t j = i; j < count; ++j) {
                const uint16_t k = chars[j].cand[0].code;
                if (k == 10 || k == 11 || k == 12 || k == 0xFFFE) break;
                if (isStructure(k) && k != 0xFFFF) continue;
                const VUMOOCR_AREA& r = chars[j].rect;
                lo = std::min<int32_t>(lo, orientation == 2 ? r.left : r.top);
                hi = std::max<int32_t>(hi, orientation == 2 ? r.right : r.bottom);
            }
            // Both edges are inclusive: tops from 100 and bottoms to 139 give 40.
            lineSize = hi >= lo ? hi - lo + 1 : 1;
        }
        // Record rectangles are in image coordinates; subtracting the origin makes them relative
        // to areaBuffer.
        const int16_t box[4] = {int16_t(c.rect.left - originX), int16_t(c.rect.top - originY),
                                int16_t(c.rect.right - originX), int16_t(c.rect.bottom - originY)};
        const int16_t ref[4] = {int16_t(c.rect2.left - originX), int16_t(c.rect2.top - originY),
                                int16_t(c.rect2.right - originX), int16_t(c.rect2.bottom - originY)};
        CharCandidate cands[kCands];
        for (int k = 0; k < kCands; ++k)
            cands[k] = {c.cand[k].code, c.cand[k].distance};
        const uint16_t proposed = check_char(box, ref, cands, orientation, kCands, lineSize, areaBuffer,
                                             imageWidth, imageRows, work);
        if (proposed == 0xFFFF || proposed == c.cand[0].code) continue;
        int at = 0;
        while (at < kCands - 1 && c.cand[at].code != proposed)
            ++at;
        VUMOOCR_CAND moved = {proposed,
                              c.cand[at].code == proposed ? c.cand[at].distance : c.cand[0].distance};
        if (c.cand[at].code != proposed) at = kCands - 1; // not among the first nine: the tenth is lost
        // The candidates before the proposed one move down a place. With A, B, C and C proposed,
        // at is 2 and the order becomes C, A, B, C keeping its distance. A code that was not in
        // the list takes the distance of the former first candidate.
        std::memmove(&c.cand[1], &c.cand[0], sizeof(VUMOOCR_CAND) * static_cast<size_t>(at));
        c.cand[0] = moved;
    }
}

// Makes a deep copy of the characters and ruled lines only. The target is overwritten without
// being released, so whatever it owned must be freed beforehand. On failure it returns 0 with the
// target empty and targetSize unchanged.
int32_t copyTextResult(const VUMOOCR_RESULT_SIZE* size, VUMOOCR_RESULT* target,
                       VUMOOCR_RESULT_SIZE* targetSize, const VUMOOCR_RESULT* source) {
    if (!target) return 0;
    *target = VUMOOCR_RESULT{};
    if (!source) return 0;
    if (source->charCount) {
        target->chars = static_cast<VUMOOCR_CHAR*>(GR_MALLOC(sizeof(VUMOOCR_CHAR) * source->charCount));
        if (!target->chars) return 0;
        std::memcpy(target->chars, source->chars, sizeof(VUMOOCR_CHAR) * source->charCount);
        target->charCount = source->charCount;
    }
    if (source->lineCount) {
        target->lines =
            static_cast<VUMOOCR_RULEDLINE*>(GR_MALLOC(sizeof(VUMOOCR_RULEDLINE) * source->lineCount));
        if (!target->lines) {
            GR_FREE(target->chars);
            *target = VUMOOCR_RESULT{};
            return 0;
        }
        std::memcpy(target->lines, source->lines, sizeof(VUMOOCR_RULEDLINE) * source->lineCount);
        target->lineCount = source->lineCount;
    }
    if (targetSize && size) *targetSize = *size;
    return 1;
}

// Replaces the record at *index by newCount records. With 10 records, index 4 and 3 new ones, 4 +
// 3 + 5 = 12 result and *index becomes 6, the last inserted, so a caller's loop increment goes on
// behind them. Returning 0 leaves local as it was.
int32_t mergeHorzStr(VUMOOCR_RESULT* local, int32_t* index, const VUMOOCR_CHAR* newChars, int32_t newCount) {
    if (!local || !index || !newChars || newCount < 1 || *index < 0 || *index >= local->charCount) return 0;
    if (newCount < 2) {
        local->chars[*index] = newChars[0];
        return 1;
    }
    const int32_t n = local->charCount + newCount - 1;
    // charCount has 16 bits.
    if (n > 65535) return 0;
    auto* chars = static_cast<VUMOOCR_CHAR*>(GR_MALLOC(sizeof(VUMOOCR_CHAR) * static_cast<size_t>(n)));
    if (!chars) return 0;
    std::memcpy(chars, local->chars, sizeof(VUMOOCR_CHAR) * static_cast<size_t>(*index));
    std::memcpy(chars + *index, newChars, sizeof(VUMOOCR_CHAR) * static_cast<size_t>(newCount));
    std::memcpy(chars + *index + newCount, local->chars + *index + 1,
                sizeof(VUMOOCR_CHAR) * static_cast<size_t>(local->charCount - *index - 1));
    GR_FREE(local->chars);
    local->chars = chars;
    local->charCount = static_cast<uint16_t>(n);
    *index += newCount - 1;
    return 1;
}

int32_t recognizeHorzStringInVertString(int32_t widthHint, int32_t heightHint, const VUMOOCR_IMAGE* image,
                                        const VUMOOCR_PARAM* param, GlobalData* work) {
    ThreadSharedData* t = work ? work->thread : nullptr;
    if (!t || !image || !param || (param->category & (1u << 23))) return 0;
    // copyTextResult carries over neither domains nor cells, so results having them are left
    // alone.
    if (t->resultSize.selector != 1 || t->held.domainCount || t->held.cellCount || !t->held.charCount)
        return 0;
    VUMOOCR_RESULT local{};
    VUMOOCR_RESULT_SIZE localSize{};
    if (!copyTextResult(&t->resultSize, &local, &localSize, &t->held)) return 1;
    const uint32_t kind = t->resultKind;
    const int32_t imageWidth = image->rowBytes * 8, imageRows = image->rows;
    // Mean longer side of the non-empty rectangles from this record to the end of the whole text,
    // not just of the line. Boxes of 30 by 40 and 36 by 20 give 38.
    auto lineSizeFrom = [&](int32_t from) {
        int64_t sum = 0, n = 0;
        for (int32_t j = from; j < local.charCount; ++j) {
            const VUMOOCR_AREA& r = local.chars[j].rect2;
            if (r.right > r.left && r.bottom > r.top)
                sum += std::max(r.right - r.left, r.bottom - r.top), ++n;
        }
        return n ? static_cast<int32_t>(sum / n) : 0;
    };
    int32_t lineSize = widthHint || heightHint ? std::max(widthHint, heightHint) : -1;
    bool fresh = true;
    int32_t status = 0;
    for (int32_t i = 0; i < local.charCount && status == 0; ++i) {
        const VUMOOCR_CHAR c = local.chars[i];
        const uint16_t code = c.cand[0].code;
        if (code == 10 || code == 11 || code == 12 || code == 0xFFFE) {
            fresh = true;
            continue;
        }
        if (!(widthHint || heightHint) && fresh) lineSize = lineSizeFrom(i), fresh = false;
        if (lineSize <= 0) continue;
        if (c.certainty >= 901 && c.cand[0].distance < 1500) continue;
        if (!IsRecogHorzChar(code)) continue;
        const VUMOOCR_AREA& s = c.rect2;
        if (!(s.right < imageWidth && s.bottom < imageRows && s.left <= s.right && s.top <= s.bottom))
            continue;
        const int32_t w = c.rect.right - c.rect.left + 1, h = c.rect.bottom - c.rect.top + 1;
        // Wide enough for digits side by side: width at least two thirds of the line size, height
        // at least half of it and at least four fifths of the width. For a line size of 30 and a
        // width of 25, the height must be 20 or more.
        if (!(3 * w >= 2 * lineSize && 2 * h >= lineSize && 5 * h >= 4 * w)) continue;

        // Read the character's extent again as one horizontal line.
        VUMOOCR_IMAGE again = *image;
        again.area = s;
        again.outAreas = nullptr;
        again.outAreaCount = 0;
        VUMOOCR_PARAM one = *param;
        one.mode = 0;
        one.category |= 1u << 21;
        // The nested reading works on the same thread data, so the orientation of the outer one is
        // kept across it.
        const uint8_t orientation = t->lineOrientation;
        VUMOOCR_RESULT_SIZE againSize{};
        const uint32_t e =
            ocr_text_entry3(&againSize, 0, 0, nullptr, 0, nullptr, again, one, nullptr, 0, nullptr);
        t->lineOrientation = orientation;
        if (e == 0 && t->held.chars && t->held.charCount) {
            // Counts digits of either width, passing over blanks and line ends; the first other
            // code ends the count.
            int32_t digits = 0;
            for (int32_t k = 0; k < t->held.charCount; ++k) {
                const uint16_t d = t->held.chars[k].cand[0].code;
                if (d == 0 || d == 10 || d == 11 || d == 12 || d == 32 || d == 0x8140 || d == 0xFFFE)
                    continue;
                if (!((d >= 0x30 && d <= 0x39) || (d >= 0x824F && d <= 0x8258))) break;
                ++digits;
            }
            // Fewer than two digits leave the character as it was. The last record of the nested
            // result is not taken over.
            if (digits >= 2 && !mergeHorzStr(&local, &i, t->held.chars, t->held.charCount - 1)) status = 1;
        }
        Free_Recog_Result(&t->held, &t->resultSize);
    }
    // If no character was read again, the original result is still held here and must go before
    // the copy replaces it.
    Free_Recog_Result(&t->held, &t->resultSize);
    if (status == 0) {
        // Merging may have added records, so the size has to follow.
        localSize.charCount = local.charCount;
        if (!copyTextResult(&localSize, &t->held, &t->resultSize, &local)) status = 1;
    }
    t->resultKind = status == 0 ? kind : 0;
    {}
    GR_FREE(local.chars);
    GR_FREE(local.lines);
    return status;
}

int32_t IsRecogHorzChar(uint16_t code) {
    if (code == 0x8156 || code == 0x8167) return 1;
    // Two codes above the 0x889F bound are excluded by name, and the two accepted before lie below
    // it.
    if (code == 0x88EA || code == 0x93F1 || code < 0x889F || IsControlCode(code)) return 0;
    return 1;
}

int32_t IsAlpha(uint16_t code) {
    return code == 0x2E || code == 0x8144 || (code >= 0x41 && code <= 0x7A) ||
           (code >= 0x8260 && code <= 0x829A);
}

int32_t IsKatakana(uint16_t code) {
    return (code >= 0x8340 && code <= 0x839F) || (code >= 0xA6 && code <= 0xDD);
}

int32_t IsKanji(uint16_t code) {
    // The lower bound alone would also admit markers such as 0xFFFE, hence the second test.
    return code >= 0x889F && !IsControlCode(code);
}

} // extern "C"
