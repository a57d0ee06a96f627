// Data extraction for data definitions, and the label steps it shares with the date and company
// segmentation of the keyword module.
#pragma once

#include "forms/extractword/ExtRecords.h"
#include "forms/keyword/KeyWord.h"

#ifdef __cplusplus
extern "C" {
#endif

// ---- Label steps (0 or 0x10001) --------------------------------------------------------------
// Keeps only labels that a label of another position supports (to the right, on the same line,
// the next position within 250 px at 400 dpi).
GR_API int32_t ext_ReduceLabelExtractWord(const EXT_LABEL* labels, int32_t label_count, int32_t resolution,
                                          KW_MATCH_INFO* words, int32_t word_count);
// The label range of every position of all parts: part i's positions take its part_labels[i]
// labels, counted on from first_label. Two arrays the caller releases.
GR_API int32_t ext_ExtractWordStartEnd(int32_t** starts, int32_t** ends, int32_t first_label,
                                       const int32_t* part_positions, const int32_t* part_labels,
                                       int32_t part_count);
// Fills the wildcard positions of live answers with number labels of their ranges; drops the rest.
GR_API int32_t ext_AddKeyWordNumber(KW_MATCH_INFO* words, int32_t word_count, const EXT_LABEL* labels,
                                    int32_t label_count, int32_t resolution, const int32_t* starts,
                                    const int32_t* ends);
// Answers of words made of wildcard positions only, from chains that follow each other.
GR_API int32_t ext_AddKeyWordOnlyNumber(KW_MATCH_INFO* words, int32_t word_count, const EXT_LABEL* labels,
                                        int32_t label_count, int32_t resolution, const int32_t* starts,
                                        const int32_t* ends);
// Drops answers whose consecutive labels lie further apart than margin allows.
GR_API int32_t ext_DeleteDistantChar(int32_t resolution, KW_MATCH_INFO* words, int32_t word_count,
                                     const EXT_LABEL* labels, int32_t label_count, int32_t margin);

// ---- Data extraction (0, 0x10001 or the first error of a step) -------------------------------
// Occurrences of a data definition among the characters of an area; they replace its list.
GR_API int32_t sub_extract_data(int32_t resolution, tagCharColor** chars, uint32_t count,
                                VUMOOCR_LAYOUT_STRUCTURE* result, EXT_DATA_DEF* def);
// One occurrence of all non-blank characters (owned copies).
GR_API int32_t ext_SetAllData(tagCharColor** chars, uint32_t count, EXT_DATA_DEF* def);
// One occurrence per table cell holding non-blank characters (owned copies).
GR_API int32_t ext_SetAllDataCell(VUMOOCR_LAYOUT_STRUCTURE* result, tagCharColor** chars, uint32_t count,
                                  EXT_DATA_DEF* def);
GR_API int32_t ext_SetDateItem(const EXT_DATA_DEF* def, KW_KEYWORD* cond, KW_MATCH_INFO* word);
GR_API int32_t ext_SetDateItemHier(const EXT_DATA_DEF* def, KW_KEYWORD* cond, KW_SEGMENT_TABLE* seg,
                                   int32_t part);
// Chains of a part table; with one_cell only within a cell; margin in percent.
GR_API int32_t ext_MakeTrueLink(int32_t resolution, const VUMOOCR_LAYOUT_STRUCTURE* result,
                                KW_NUMBER_TBL* table, const int32_t* cell_no, int32_t one_cell,
                                int32_t margin);
// Drops chains shorter than minimum or longer than maximum (when above 0).
GR_API int32_t ext_CheckLinkNum(KW_NUMBER_TBL* table, int32_t minimum, int32_t maximum);
// The part tables' number tables merged into the whole one.
GR_API int32_t ext_HierToOne(KW_NUMBER_TBL* whole, const KW_SEGMENT_TABLE* parts, int32_t part_count);
GR_API int32_t ext_SetDataExtractInfo(tagCharColor** chars, uint32_t count, const int32_t* cell_no,
                                      const KW_SEGMENT_TABLE* whole, EXT_DATA_DEF* def);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
// Puts a character list in the result's place for the guard's lifetime and the result's own
// list and count back when it ends, on every path.
class ExtCharacterSwap {
public:
    ExtCharacterSwap(VUMOOCR_LAYOUT_STRUCTURE* result, tagCharColor** chars, uint32_t count)
        : r(result), oldChars(result->chars), oldCount(result->charCount) {
        r->chars = chars;
        r->charCount = count;
    }
    ~ExtCharacterSwap() {
        r->chars = oldChars;
        r->charCount = oldCount;
    }
    ExtCharacterSwap(const ExtCharacterSwap&) = delete;
    ExtCharacterSwap& operator=(const ExtCharacterSwap&) = delete;

private:
    VUMOOCR_LAYOUT_STRUCTURE* r;
    tagCharColor** oldChars;
    uint32_t oldCount;
};
#endif
