// Matching a recognised short document (a business card) against the card database: entries of
// weighted keywords, each searched on the page, ranked by the weighted mean of their best rates.
#pragma once

#include "forms/extractword/ExtRecords.h"

#ifdef __cplusplus
extern "C" {
#endif

// One database entry while it is scored.
typedef struct tagMIS_SCORE {
    int32_t id;
    uint32_t point;   // thousandths
    int32_t* weights; // one per keyword, owned
} MIS_SCORE;

// One entry of the ranking handed to the caller.
typedef struct tagMIS_MATCH_RESULT {
    int32_t id;
    uint32_t point;
} MIS_MATCH_RESULT;

// Reads the database: entries separated by empty lines, each a "%d" identifier line and "%d %s"
// keyword lines (weight, first word). One group of item definitions per entry. 0; 0x10000 when
// the file cannot be opened or holds no entry; 0x10001 with nothing left allocated.
GR_API int32_t mis_ReadMeishiDB(const char* path, EXT_KEYWORD** groups, int32_t* count, MIS_SCORE** scores);
// The weighted mean of each entry's best keyword match rates, in thousandths. 0.
GR_API int32_t mis_SetMatchPoint(const EXT_KEYWORD* groups, int32_t count, MIS_SCORE* scores);
// The best *resultCount entries (at most count), highest first, equal points in file order; the
// count becomes the number delivered. 0 entries: nothing allocated, *match not written.
// 0 or 0x10001.
GR_API int32_t mis_SetMatchResult(const EXT_KEYWORD* groups, int32_t count, const MIS_SCORE* scores,
                                  MIS_MATCH_RESULT** match, int32_t* resultCount);
GR_API void mis_FreeScores(MIS_SCORE* scores, int32_t count);
// Steps of a page's matching after its recognition: meishi_db.txt (in GLYPHREAD_FORM_DATA_DIR
// when set) read, every entry's keywords searched on the result, scored and ranked; everything
// but the ranking released. 0, 0x10000 without a database, 0x10001, or the extraction's error.
GR_API int32_t mis_MatchRecognisedDocument(int32_t resolution, VUMOOCR_AREA area,
                                           const VUMOOCR_AREA* exclusions, int32_t exclusionCount,
                                           VUMOOCR_LAYOUT_STRUCTURE* result, uint32_t firstAdded,
                                           MIS_MATCH_RESULT** match, int32_t* resultCount);
// Recognises the page of *handle into *result (ext_MakeResult; the result is made usable even
// when recognition fails) and ranks the card database's entries by how well their keywords are
// found on it. *resultCount is the most entries wanted on entry and the number delivered on
// return. 0, the word of recognition or extraction, 0x10000 without a database, or 0x10001.
GR_API int32_t vumo_ocr_document_matching(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                                          VUMOOCR_LAYOUT_STRUCTURE** result, MIS_MATCH_RESULT** match,
                                          int32_t* resultCount);
GR_API int32_t vumo_ocr_free_match_result(MIS_MATCH_RESULT* match);

#ifdef __cplusplus
}
#endif
