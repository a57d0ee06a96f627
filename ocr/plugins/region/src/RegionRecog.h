// The region-recognition plug-in's entry points and the steps of its word re-reading.
#pragma once

#include "api/RecogRegion.h"
#include "glyphread/LayoutStructure.h"
#include "glyphread/VumoOcr.h"

#include <cstdint>
#include <vector>

#define QV_REGION_API extern "C" __attribute__((visibility("default")))

// The record the engine keeps of the plug-in: the first reference is always null, the second refers
// to the reference count while the plug-in is initialised.
struct RegionRecogEngine {
    void* reserved;
    int32_t* refCount;
};

enum : int32_t {
    kRegionOk = 0,
    kRegionNoMemory = 1,
    kRegionArgument = 2,
    kRegionNotInitialised = 21,
};

QV_REGION_API int32_t region_recog_init_extOcr(const void* init);
QV_REGION_API int32_t region_recog_end_extOcr(void);
QV_REGION_API int32_t region_recog_setParam(void);
QV_REGION_API int32_t region_recog_getParam(int32_t id, int32_t* value);
// Reads the words of region again and gives the domain's whole character list with the new readings
// in *chars (freed with region_recog_freeWord) and its length in *count. param is the caller's
// parameter record (the page's or the area's); its dictionary-type mask is read.
QV_REGION_API int32_t region_recog_recWord(const VUMOOCR_PAGE* page, const VUMOOCR_IMAGE* textImage,
                                           const void* param, const uint16_t* codes, int32_t codeCount,
                                           int32_t unused, VUMOOCR_RECOG_REGION* region, tagCharColor** chars,
                                           int32_t* count);
QV_REGION_API int32_t region_recog_initPage(void);
QV_REGION_API int32_t region_recog_endPage(void);
QV_REGION_API int32_t region_recog_addWordArea(void);
QV_REGION_API int32_t region_recog_recPage(void);
QV_REGION_API int32_t region_recog_getWord(void);
QV_REGION_API RegionRecogEngine* region_recog_getEngine(void);
QV_REGION_API int32_t region_recog_freeWord(tagCharColor* chars);

namespace regionrecog {

// 10, 11, 12, 32 and 0xFFFD to 0xFFFF mark lines, spaces and ends, not characters.
bool isNotMojiCode(uint16_t code);
// A digit (half- or full-width) read with a confidence of 900 or more.
bool ccc_checkcharcand(uint16_t code, int32_t confidence);
// A character that the narrowed dictionary of the re-reading cannot hold (kana, kanji, full-width
// signs, half-width katakana) and that the first reading read with a confidence of 800 or more: the
// engine pulls such characters into a word beside its letters, and only those below 800 are doubtful.
bool beyondWordClasses(uint16_t code, int32_t confidence);
// True when the new reading is taken: it holds no '?' unless the earlier characters already do.
bool checkRecogResult(const VUMOOCR_CHAR* fresh, int32_t freshCount, tagCharColor* const* chars,
                      int32_t first, int32_t count);
// Gives the new characters the codes of confident earlier digits in the same box.
void changeCharCand(VUMOOCR_CHAR* fresh, int32_t freshCount, tagCharColor* const* chars, int32_t first,
                    int32_t count);
// What the line's reading knows and a word read alone does not, kept in the new reading: the kana,
// kanji and full-width signs at the word's ends (before its first and after its last letter or digit)
// stay, with any letter a new character reaching into them covers whole; a confident character beyond
// the narrowed classes stays, and stays one character where the word's reading cuts it up or joins it
// to a letter; a half-width sign read in the box of a kana, kanji or full-width sign is no reading of
// it; a letter the word's reading
// cuts into pieces inside its box stays whole ("m", not "rn"); a letter whose capital differs in size
// only keeps the line's case; a space stays only at a word gap, one wider than twice the median gap
// between the word's characters (read alone, a word without one gets a space at its widest gap).
void keepWordWhole(std::vector<VUMOOCR_CHAR>& fresh, tagCharColor* const* chars, int32_t first,
                   int32_t count);

} // namespace regionrecog
