// Text blocks of an image area from characters the caller already has.
#include "api/RequestChecks.h"
#include "api/Results.h"
#include "glyphread/Memory.h"
#include "regions/ryouiki/Segment4Text.h"
#include "tables/celllink/Segment4.h"

#include <cstring>

extern "C" {

// Works in two passes over the characters: the first counts those to use, the second copies and
// flags them. The result is zeroed before the checks, so it is empty after an early return too.
uint32_t vumo_ocr_textblock_emf(const VUMOOCR_CHAR* chars, int32_t count, uint8_t mode, int32_t* flags,
                                VUMOOCR_SEGMENT4_RESULT* result, VUMOOCR_IMAGE image) {
    if (result) std::memset(result, 0, sizeof *result);
    if (count == 0) return 0;
    // The limit of 60000 also keeps the number of copied characters within the 16 bits passed on
    // below.
    if (count < 0 || count > 60000 || mode != 4 || !chars || !flags) return VUMOOCR_ERR_ARGUMENT;
    int32_t code = PrmChkTableFigure(result, image);
    if (code != 0) return MakeErrCode(&code, VUMOOCR_ERR_REQUEST);
    const int32_t excluded = image.outAreas ? (image.outAreaCount & 0x7FFF) : 0;
    int32_t selected = 0;
    for (int32_t i = 0; i < count; ++i) {
        const VUMOOCR_CHAR& c = chars[i];
        const uint16_t k = c.cand[0].code;
        // Characters with such codes or an inverted rectangle are flagged as used, which keeps
        // them out of the second pass and of later calls with the same flags.
        if (k <= 12 || k >= 0xFFFD || c.rect.left > c.rect.right || c.rect.top > c.rect.bottom) {
            flags[i] = 1;
            continue;
        }
        if (flags[i] != 0) continue; // taken by an earlier block
        bool out = false;
        for (int32_t q = 0; q < excluded && !out; ++q)
            out = apart_area_emf(&image.outAreas[q], &c.rect) == 0;
        if (!out && contain_area_emf(&image.area, &c.rect)) ++selected;
    }
    if (selected == 0) return 0;
    auto* copy = static_cast<VUMOOCR_CHAR*>(GR_MALLOC(sizeof(VUMOOCR_CHAR) * size_t(selected)));
    if (!copy) return VUMOOCR_ERR_NOMEMORY;
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i) {
        // The tests repeat those of the first pass, so n ends equal to selected and the copy is
        // filled exactly.
        if (flags[i] != 0) continue;
        const VUMOOCR_CHAR& c = chars[i];
        bool out = false;
        for (int32_t q = 0; q < excluded && !out; ++q)
            out = apart_area_emf(&image.outAreas[q], &c.rect) == 0;
        if (out || !contain_area_emf(&image.area, &c.rect)) continue;
        copy[n++] = c;
        // The flag is set before the segmentation runs and stays set if that fails.
        flags[i] = 1;
    }
    const VUMOOCR_AREA& a = image.area;
    // The rows start at the whole byte holding the left edge: left 19 gives byte 2, three pixels
    // before the edge.
    const uint8_t* rows = image.bits + size_t(a.top) * image.rowBytes + a.left / 8;
    code = doc_segment_tb_emf(rows, uint16_t(image.rowBytes * 8), uint16_t(a.bottom - a.top + 1), copy,
                              uint16_t(n), 2, result, image);
    GR_FREE(copy);
    // A code above 0xFFFF is passed on unchanged; a smaller one is first made into an error word.
    if (code != 0) return uint32_t(code) > 0xFFFF ? uint32_t(code) : MakeErrCode(&code, VUMOOCR_ERR_REQUEST);
    for (uint16_t i = 0; i < result->domainCount; ++i) {
        uint8_t& dir = result->domains[i].attribute1;
        // Maps 1 to 0 and 2 to 1; other values stay.
        dir = dir == 1 ? 0 : dir == 2 ? 1 : dir;
    }
    return 0;
}

} // extern "C"
