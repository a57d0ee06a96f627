// Helpers of the keyword module that the whole form layer uses: width conversion of 16-bit
// Shift JIS codes, the letters whose cases look alike, the content-line reader, and the keyword
// match record the matching pipeline fills.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include "glyphread/GrExport.h"
#include "glyphread/LayoutStructure.h"
#include "glyphread/VumoOcr.h"

#ifdef __cplusplus
extern "C" {
#endif

// The next line of file that begins with an ASCII letter or digit, read into buffer; null at the
// end of the file.
GR_API char* FgetsSkipNotAlnum(char* buffer, int size, FILE* file);
// Half-width to full-width: the 26 voiced and semi-voiced half-width katakana pairs (base in the
// high byte, 0xDE or 0xDF in the low byte) to their full-width katakana, every other code through
// _mbbtombc.
GR_API uint16_t HalfToFull(uint16_t code);
// The inverse: voiced full-width katakana to their half-width pairs, every other code through
// _mbctombb.
GR_API uint16_t FullToHalf(uint16_t code);
// 1 when code is one of C K O P S U V W X Z (either case, either width) and other is the same
// letter in any of its four forms; else 0.
GR_API int32_t CheckLetter(uint16_t code, uint16_t other);

// One position of a keyword in the match record.
typedef struct tagKW_MATCH_POSITION {
    int16_t code;          // full-width form; 0 = wildcard position
    uint16_t label_no;     // the position's matches
    uint16_t* label;       // label indices (characters or labels)
    int32_t* label_cand;   // per label: the candidate number it matched with
    int32_t* chosen_label; // per candidate: the chosen label, -1 none
    int32_t* chosen_cand;  // per candidate: the chosen candidate index
} KW_MATCH_POSITION;

// One keyword carried through matching: its positions, their labels, and the answers the
// consistency estimation makes of them. A word read from a list or built from a definition holds
// only its length and codes; the rest stays zero until the matching steps fill it.
typedef struct tagKW_MATCH_INFO {
    int32_t pos_no;             // the keyword length
    KW_MATCH_POSITION* pos;     // pos_no records
    int32_t label_total;        // labels of all positions
    int32_t best_size;          // longest match found (reset before the vertical pass)
    uint16_t* labels;           // every position's labels, in position order (the matches)
    int32_t* label_cand;        // the candidate index of each listed label
    int32_t* cand_status;       // per candidate: 1 accepted
    int32_t* cand_score;        // per candidate: matched positions; 0 or below = dropped
    int32_t* cand_work[8];      // four filled with -1 when made, four zeroed
    VUMOOCR_AREA* cand_area;    // per candidate
    VUMOOCR_AREA* cand_kw_area; // per candidate: the keyword area
    int32_t cand_no;
    uint32_t label_option; // from the item definition
} KW_MATCH_INFO;

// Releases every array of a match record (positions, labels, answers) and clears the record's
// pointers and counts; the length and codes go with the positions.
GR_API void kw_FreeMatchInfo(KW_MATCH_INFO* word);
// Gives a record room for count answers: status, score and the eight further arrays (the first
// four -1, the last four 0), and per position the chosen label (-1) and candidate arrays.
// Earlier answers are released first. 0 or 0x10001 (nothing left allocated).
GR_API int32_t kw_AllocAnswers(KW_MATCH_INFO* word, int32_t count);

// ---- Labels and number chains --------------------------------------------------------------

// A label of data extraction and of the date and company segmentation: a whole number chain
// (kind 1, code 0) or one character (kind 0).
typedef struct tagEXT_LABEL {
    int16_t code;
    int16_t kind;       // 1 number label, 0 character label
    int32_t index;      // number label: head node of its chain; character label: the character
    int16_t cand_index; // the candidate used
    VUMOOCR_AREA rect;
} EXT_LABEL;

// Number chains: the characters that may belong to a number (nodes), linked left to right.
typedef struct tagKW_NUMBER_TBL {
    uint16_t* char_index; // per node: the result character
    uint16_t* cand_index; // per node: the candidate used (0 = first)
    int32_t node_no;
    int32_t* next;       // per node, -1 none
    int32_t* prev;       // per node, -1 none
    int32_t* chain_no;   // per node, -1 in no chain
    int32_t* chain_head; // per chain: its first node
    int32_t chain_count;
    VUMOOCR_AREA** boxes;  // per chain: box 0 the whole chain, then the cut boxes
    int32_t* box_count;    // per chain
    int32_t* paired_label; // per chain: the paired label word, -1 none
} KW_NUMBER_TBL;

// ---- Keyword list --------------------------------------------------------------------------

enum { KW_DIR_U = 0, KW_DIR_D = 1, KW_DIR_L = 2, KW_DIR_R = 3 };
// Character classes of a keyword, in the order of its flag pairs.
enum {
    KW_CLASS_NUM = 0,
    KW_CLASS_ALP,
    KW_CLASS_PER,
    KW_CLASS_HYP,
    KW_CLASS_DAT,
    KW_CLASS_YEN,
    KW_CLASS_HRG,
    KW_CLASS_KTK,
    KW_CLASS_KJI,
    KW_CLASS_COUNT
};

typedef struct tagKW_KEYWORD {
    char* name;
    int32_t limit[4];                 // U, D, L, R: 0 unused, -1 any distance, v eighths of an inch
    int32_t flags[KW_CLASS_COUNT][2]; // first and second flag of each class
    int32_t accept_all[2];            // 1: every label character is admitted
    uint16_t* extra_codes;            // admitted like label-word characters
    int32_t extra_count;
    KW_MATCH_INFO* label_words;
    int32_t label_count;
    KW_MATCH_INFO* cancel_words;
    int32_t cancel_count;
    KW_NUMBER_TBL number;
    uint16_t* between; // codes that may stand between a label and its value
    int32_t between_count;
} KW_KEYWORD;

typedef struct tagKW_SEGMENT_TABLE {
    KW_MATCH_INFO* words; // segmentation words; code 0 = wildcard position
    int32_t word_count;
    KW_NUMBER_TBL number[2]; // number chains; date characters (node arrays only)
    EXT_LABEL* labels;
    int32_t label_count;
    int32_t date_switch;
    int32_t company_switch;
} KW_SEGMENT_TABLE;

typedef struct tagKW_KEYWORD_LIST {
    KW_KEYWORD* keywords;
    int32_t count;
    KW_SEGMENT_TABLE* segments; // one per keyword
    int32_t* cell_no;           // one per result character
} KW_KEYWORD_LIST;

// Reads a keyword list file (Shift JIS). 0; 0x10000 when the file cannot be opened, the count is
// absent or not positive, or the file ends before a keyword is complete; 0x10001 when memory runs
// out. The count is 0 until read; on an error what was read stays for FreeKeyWord.
GR_API int32_t ReadKeyWord(const char* path, KW_KEYWORD** keywords, int32_t* count,
                           KW_SEGMENT_TABLE** segments);
GR_API void FreeKeyWord(KW_KEYWORD_LIST* list);
GR_API void FreeNumberTbl(KW_NUMBER_TBL* table);
// Characters read as digits: kind 0 by the first candidate, 1 by the second; arrays from the
// platform allocator. 0 or 0x10001.
GR_API int32_t ExtractNumberOnly(int32_t resolution, const VUMOOCR_LAYOUT_STRUCTURE* result,
                                 uint16_t** indices, uint16_t** kinds, int32_t* count);
// The two built-in date words (wildcards as code 0). 0 or 0x10001 with nothing left.
GR_API int32_t SetDateTbl(KW_MATCH_INFO** words, int32_t* count);

// ---- Cells and matches ---------------------------------------------------------------------

// Rebuilds a record's flattened matches from its positions. 0 or 0x10001.
GR_API int32_t kw_RebuildMatches(KW_MATCH_INFO* word);
// Gives every character inside a table cell of domain that cell's number (depth first, from 1);
// counter ends as the number of cells.
GR_API int32_t SetCellNo(const VUMOOCR_LAYOUT_STRUCTURE* result, const tagCellColor* domain, int32_t* cell_no,
                         int32_t* counter);
// The cell table: each cell number's cell and the number of its table (entry 0: the top domain).
GR_API int32_t SetTableNo(const tagCellColor* domain, const tagCellColor** cell_domains, int32_t* table_no,
                          int32_t* counter, int32_t* table_counter);
// Reading cells: neighbouring cells of one table row (Yoko) or column (Tate) joined into one.
// cell_count is the largest cell number plus one. 0 or 0x10001.
GR_API int32_t SetCellNoYoko(const int32_t* cell_no, int32_t char_count, const tagCellColor** cell_domains,
                             const int32_t* table_no, int32_t cell_count, int32_t resolution,
                             int32_t* reading);
GR_API int32_t SetCellNoTate(const int32_t* cell_no, int32_t char_count, const tagCellColor** cell_domains,
                             const int32_t* table_no, int32_t cell_count, int32_t resolution,
                             int32_t* reading);
// The matches of every position: characters whose first two candidates (three with kind 4) read
// as the position's code in full width. 0, or 0x10001 with every record's matches released.
GR_API int32_t SetLabelKeyWord(const VUMOOCR_LAYOUT_STRUCTURE* result, KW_MATCH_INFO* records, int32_t count,
                               int32_t kind);
// Each character's nearest row neighbour before and after it (-1 none).
GR_API int32_t SetLeftRightLabel(const VUMOOCR_LAYOUT_STRUCTURE* result, int32_t* before, int32_t* after,
                                 int32_t strict);
// Keeps an inner position's match only when a neighbour in its cell continues the keyword.
GR_API int32_t CutLabelKeyWord(const VUMOOCR_LAYOUT_STRUCTURE* result, KW_MATCH_INFO* records, int32_t count,
                               const int32_t* before, const int32_t* after, const int32_t* cell_no);

// ---- Consistency estimation ----------------------------------------------------------------

// n x n compatibility matrices (n = the record's matches), zeroed by the caller.
GR_API void MakeMatrix(const VUMOOCR_LAYOUT_STRUCTURE* result, const KW_MATCH_INFO* word, int32_t distance,
                       int32_t gap, const int32_t* cell_no, int32_t* matrix);
GR_API void MakeMatrixTate(const VUMOOCR_LAYOUT_STRUCTURE* result, const KW_MATCH_INFO* word,
                           int32_t distance, int32_t gap, const int32_t* cell_no, int32_t* matrix);
// Line pieces (rows of members, width values each, match numbers) that continue each other on
// the next line; matrix piece_count squared.
GR_API void MakeMatrixMulti(const VUMOOCR_LAYOUT_STRUCTURE* result, const KW_MATCH_INFO* word,
                            const int32_t* members, int32_t width, int32_t piece_count, const int32_t* sizes,
                            const VUMOOCR_AREA* boxes, int32_t line_gap, int32_t height, int32_t* matrix);
GR_API void MakeMatrixMultiTate(const VUMOOCR_LAYOUT_STRUCTURE* result, const KW_MATCH_INFO* word,
                                const int32_t* members, int32_t width, int32_t piece_count,
                                const int32_t* sizes, const VUMOOCR_AREA* boxes, int32_t line_gap,
                                int32_t height, int32_t* matrix);
// Labels of a word's positions (its matches are label numbers).
GR_API void MakeMatrixDate(const EXT_LABEL* labels, int32_t label_count, const KW_MATCH_INFO* word,
                           int32_t distance, int32_t gap_limit, int32_t* matrix);
GR_API int32_t ConsistencyEstimation(const VUMOOCR_LAYOUT_STRUCTURE* result, int32_t resolution,
                                     KW_MATCH_INFO* matches, int32_t count, const int32_t* cell_no,
                                     int32_t vertical, int32_t ratio);
GR_API int32_t ConsistencyEstimationMulti(const VUMOOCR_LAYOUT_STRUCTURE* result, int32_t resolution,
                                          KW_MATCH_INFO* matches, int32_t count, const int32_t* cell_no,
                                          int32_t vertical, int32_t ratio);
GR_API int32_t ConsistencyEstimationDate(const EXT_LABEL* labels, int32_t label_count, int32_t resolution,
                                         KW_MATCH_INFO* words, int32_t word_count);
GR_API int32_t ConsistencyEstimationCompany(const EXT_LABEL* labels, int32_t label_count, int32_t resolution,
                                            KW_MATCH_INFO* words, int32_t word_count, int32_t ratio);

// ---- Answer checks and areas ---------------------------------------------------------------
// Each drops answers by setting their score to 0 and passes over answers already dropped.

// The chosen characters lie on one line with an even pitch. The resolution is not used.
GR_API int32_t CheckCharacterLayout(const VUMOOCR_LAYOUT_STRUCTURE* result, int32_t resolution,
                                    KW_MATCH_INFO* records, int32_t count);
GR_API int32_t CheckCharacterLayoutTate(const VUMOOCR_LAYOUT_STRUCTURE* result, int32_t resolution,
                                        KW_MATCH_INFO* records, int32_t count);
// Not too many foreign characters between consecutive chosen ones (across a line break with multi);
// kind other than 0 counts only characters of the first recognition.
GR_API int32_t CheckUnnecessaryCharacter(const VUMOOCR_LAYOUT_STRUCTURE* result, KW_MATCH_INFO* records,
                                         int32_t count, int32_t multi, int32_t kind);
GR_API int32_t CheckUnnecessaryCharacterTate(const VUMOOCR_LAYOUT_STRUCTURE* result, KW_MATCH_INFO* records,
                                             int32_t count, int32_t multi);
// Foreign characters inside the candidate rectangle.
GR_API int32_t CheckUnnecessaryCharacterArea(const VUMOOCR_LAYOUT_STRUCTURE* result, KW_MATCH_INFO* records,
                                             int32_t count);
// Enough positions filled: above minimum (for keywords longer than it) and by the ratio (thousandths).
GR_API int32_t CheckAnswerNum(KW_MATCH_INFO* records, int32_t count, int32_t minimum, int32_t ratio);
// Both rectangles of every live answer from its chosen characters. 0 or 0x10001.
GR_API int32_t SetKeyWordArea(KW_MATCH_INFO* records, int32_t count, const VUMOOCR_LAYOUT_STRUCTURE* result);
// The candidate rectangle of every live answer from its chosen labels. 0 or 0x10001.
GR_API int32_t SetKeyWordAreaDate(KW_MATCH_INFO* words, int32_t count, const EXT_LABEL* labels,
                                  int32_t label_count);
// Of answers with the same candidate rectangle only one stays.
GR_API int32_t CheckCongruentKeyWordArea(const VUMOOCR_LAYOUT_STRUCTURE* result, KW_MATCH_INFO* records,
                                         int32_t count);
// The keyword area grows over a character where an unfilled first or last position would stand.
GR_API int32_t SetKeyWordAreaExtend(KW_MATCH_INFO* records, int32_t count,
                                    const VUMOOCR_LAYOUT_STRUCTURE* result, const int32_t* cell_no);
GR_API int32_t SetKeyWordAreaExtendTate(KW_MATCH_INFO* records, int32_t count,
                                        const VUMOOCR_LAYOUT_STRUCTURE* result, const int32_t* cell_no);

// ---- Number chains -------------------------------------------------------------------------
// All return 0 or 0x10001.

// The nodes: characters a number may hold by the keyword's class flags (cond_index 0 the first
// flags, 1 the second). Characters chosen by live answers of the keyword's label words (cond_index
// 0) or as character labels of the given words are left out.
GR_API int32_t ExtractNumber(int32_t resolution, const VUMOOCR_LAYOUT_STRUCTURE* result,
                             const KW_KEYWORD* cond, KW_NUMBER_TBL* table, int32_t cond_index,
                             const EXT_LABEL* labels, int32_t label_count, const KW_MATCH_INFO* words,
                             int32_t word_count);
// Links of first-candidate nodes to their right neighbours, chains, and chains merged by overlap.
GR_API int32_t MakeLink(int32_t resolution, const VUMOOCR_LAYOUT_STRUCTURE* result, KW_NUMBER_TBL* table,
                        const int32_t* cell_no);
// Links of the date and company segmentation: a character that is no node blocks the link.
GR_API int32_t MakeTrueLink(int32_t resolution, const VUMOOCR_LAYOUT_STRUCTURE* result, KW_NUMBER_TBL* table,
                            const int32_t* cell_no);
// Further links for nodes of candidates up to largest_cand, in place.
GR_API int32_t AddLink(int32_t resolution, const VUMOOCR_LAYOUT_STRUCTURE* result, KW_NUMBER_TBL* table,
                       int32_t largest_cand, const int32_t* cell_no);
// Cuts chains after a segmentation word's last character and before its first.
GR_API int32_t CutYenLink(const VUMOOCR_LAYOUT_STRUCTURE* result, const KW_SEGMENT_TABLE* seg,
                          KW_NUMBER_TBL* table);
// The boxes of every chain: the whole chain, then the chain cut before later-candidate nodes.
GR_API int32_t SetNumberTblArea(const VUMOOCR_LAYOUT_STRUCTURE* result, KW_NUMBER_TBL* table);
// The number chains of a keyword's values.
GR_API int32_t NumberSegmentation(int32_t resolution, const VUMOOCR_LAYOUT_STRUCTURE* result,
                                  const KW_KEYWORD* keyword, const KW_SEGMENT_TABLE* seg,
                                  KW_NUMBER_TBL* table, const int32_t* cell_no);

// ---- Date and company segmentation ---------------------------------------------------------
// All return 0, 0x10001, or the first error of a called step.

// Date characters: characters whose first candidate is a code of some segmentation word.
GR_API int32_t ExtractDate(int32_t resolution, const VUMOOCR_LAYOUT_STRUCTURE* result,
                           const KW_SEGMENT_TABLE* seg, uint16_t** char_index, uint16_t** cand_index,
                           int32_t* count);
// The label list: one number label per chain of the first number table, then the date characters.
GR_API int32_t MakeExtractWord(const VUMOOCR_LAYOUT_STRUCTURE* result, KW_SEGMENT_TABLE* seg);
// The matches of every word position among the labels (a wildcard matches the number labels).
GR_API int32_t SetLabelExtractWord(const EXT_LABEL* labels, int32_t label_count, KW_MATCH_INFO* words,
                                   int32_t word_count);
// The chains of the first number table appended as number labels.
GR_API int32_t AddExtractWordNumber(const VUMOOCR_LAYOUT_STRUCTURE* result, KW_SEGMENT_TABLE* seg);
// Fills the wildcard positions of company answers with number labels; drops those it cannot.
GR_API int32_t AddKeyWordNumber(KW_MATCH_INFO* words, int32_t word_count, const EXT_LABEL* labels,
                                int32_t label_count, int32_t resolution);
// Drops answers whose labels lie in more than one cell (node_chars: the number table's characters).
GR_API int32_t DeleteDifferentCellDate(const VUMOOCR_LAYOUT_STRUCTURE* result, KW_MATCH_INFO* words,
                                       int32_t word_count, const EXT_LABEL* labels, int32_t label_count,
                                       const uint16_t* node_chars, const int32_t* cell_no);
// Of answers sharing a label only one stays.
GR_API int32_t DeleteOverlapDate(KW_MATCH_INFO* words, int32_t word_count);
GR_API int32_t DeleteOverlapCompany(KW_MATCH_INFO* words, int32_t word_count, const EXT_LABEL* labels,
                                    int32_t label_count);
// Drops date answers paired with a cancel word, then keeps the topmost one.
GR_API int32_t SelectSetDateSegmentation(const KW_KEYWORD* keyword, KW_SEGMENT_TABLE* seg);
// Keeps the company answer reaching furthest right.
GR_API int32_t SelectSetCompanySegmentation(KW_SEGMENT_TABLE* seg);
// Appends one data line (kind 9, rectangle divided by scale) per live answer to the result.
GR_API int32_t SetDateSegmentationResult(const KW_SEGMENT_TABLE* seg, int32_t scale,
                                         VUMOOCR_LAYOUT_STRUCTURE* result, int32_t* out_count);
GR_API int32_t DateSegmentation(int32_t resolution, const VUMOOCR_LAYOUT_STRUCTURE* result,
                                const KW_KEYWORD* keyword, KW_SEGMENT_TABLE* seg, const int32_t* cell_no);
GR_API int32_t CompanySegmentation(int32_t resolution, const VUMOOCR_LAYOUT_STRUCTURE* result,
                                   const KW_KEYWORD* keyword, KW_SEGMENT_TABLE* seg, const int32_t* cell_no);

// ---- Word matching and label-value pairing -------------------------------------------------
// Partner arrays of a match record: cand_work[d] for the directions L, R, U, D (the paired number,
// or date candidate for cancel words; -1 none), cand_work[4 + d] the chosen box of that number.
enum { KW_PAIR_L = 0, KW_PAIR_R, KW_PAIR_U, KW_PAIR_D };

// The label words' answers: matches, consistency, layout, one cell, foreign characters, enough
// positions, areas. 0 or the first error.
GR_API int32_t WordMatching(const VUMOOCR_LAYOUT_STRUCTURE* result, int32_t resolution, KW_KEYWORD* keyword,
                            const int32_t* cell_no);
// The same for the cancel words, without the cell check.
GR_API int32_t CancelWordMatching(const VUMOOCR_LAYOUT_STRUCTURE* result, int32_t resolution,
                                  KW_KEYWORD* keyword, const int32_t* cell_no);
// Drops answers whose found characters lie in more than one table cell.
GR_API int32_t DeleteDifferentCell(const VUMOOCR_LAYOUT_STRUCTURE* result, KW_MATCH_INFO* words,
                                   int32_t count, const int32_t* cell_no);
// The gap between a label and a value standing in the direction (KW_PAIR_*) within the keyword's
// limit for it, or -1.
GR_API int32_t CheckPairing(const VUMOOCR_AREA* label, const VUMOOCR_AREA* value, const KW_KEYWORD* keyword,
                            int32_t resolution, int32_t direction);
GR_API int32_t Pairing(int32_t resolution, KW_KEYWORD* keyword, KW_NUMBER_TBL* table);
// A foreign character between a label and its number shortens the number or cancels the pair.
GR_API int32_t CheckOtherCharacter(const VUMOOCR_LAYOUT_STRUCTURE* result, KW_KEYWORD* keyword,
                                   KW_NUMBER_TBL* table);
// Of several directions only the nearest stays.
GR_API int32_t BestPairing(KW_KEYWORD* keyword, KW_NUMBER_TBL* table);
// Only the best-matching (then longest) label words keep their pairs.
GR_API int32_t CheckMatchingPoint(KW_KEYWORD* keyword, KW_NUMBER_TBL* table);
GR_API int32_t CancelPairing(int32_t resolution, KW_KEYWORD* keyword, KW_SEGMENT_TABLE* seg);
GR_API int32_t CancelCheckOtherCharacter(const VUMOOCR_LAYOUT_STRUCTURE* result, KW_KEYWORD* keyword,
                                         KW_SEGMENT_TABLE* seg);
GR_API int32_t CancelBestPairing(KW_KEYWORD* keyword, KW_SEGMENT_TABLE* seg);
// One item line (kind 8) per paired label answer; one data line (kind 9) per pair. Rectangles
// divided by scale. 0 or 0x10001.
GR_API int32_t SetWordMatchingResult(const KW_KEYWORD* keyword, int32_t scale,
                                     VUMOOCR_LAYOUT_STRUCTURE* result, int32_t* out_count);
GR_API int32_t SetAreaResult(const KW_KEYWORD* keyword, const KW_NUMBER_TBL* table, int32_t scale,
                             VUMOOCR_LAYOUT_STRUCTURE* result, int32_t* out_count);

// ---- Keyword extraction over a page --------------------------------------------------------

// Appends n empty lines of the kind, owned by the current domain. 0, or 0x10001 with the line
// list as it was.
GR_API int32_t SetDummyResult(VUMOOCR_LAYOUT_STRUCTURE* result, int32_t kind, int32_t n);
// Appends the last n lines of the result to the current domain's lines. 0 or 0x10001.
GR_API int32_t SetResultRootDomain(int32_t n, VUMOOCR_LAYOUT_STRUCTURE* result);
// The characters of the lines from firstLine on that belong to no line yet join the result's
// characters, owned by their line and its first row. 0 or 0x10001.
GR_API int32_t AddNewCharsDomain(VUMOOCR_LAYOUT_STRUCTURE* result, uint32_t firstLine);
// The result's characters followed by the label characters some keyword of the list admits and
// no page character duplicates (the caller releases the pointer array). 0 or 0x10001.
GR_API int32_t AddOcrCharacter(int32_t resolution, const VUMOOCR_LAYOUT_STRUCTURE* result,
                               const VUMOOCR_LAYOUT_STRUCTURE* labels, const KW_KEYWORD_LIST* list,
                               tagCharColor*** merged, uint32_t* mergedCount);
// Runs mitsumori_keyword.txt (in GLYPHREAD_FORM_DATA_DIR when set) over the result's characters
// and the admitted label characters: item (kind 8) and data (kind 9) lines per keyword, balanced,
// and date and company lines. The result's character list is as on entry afterwards. 0, the word
// of the list reader, or the first error of a step.
GR_API int32_t DrivenExtractTextblock(VUMOOCR_LAYOUT_STRUCTURE* result,
                                      const VUMOOCR_LAYOUT_STRUCTURE* labels, int32_t resolution);

// Keyword extraction on a page image: the page checked (kw_CheckKeywordPage, then 0x20010
// without the binarisers) and reduced, its label regions read as text lines into *result (made
// when null; into a separate result when it already holds characters), and the keyword list of
// mitsumori_keyword.txt run over the page's characters. The caller's exclusion rectangles are
// not changed. 0, a check's word, 0x10001, x | 0x60000 for a failed text or text-pattern image
// x, the recogniser's word, or that of the keyword list (0x10000 without the file).
GR_API int32_t ocr_extract_keyword(VUMOOCR_BITMAP** bitmap, VUMOOCR_RECOGNIZE_PARAM* param,
                                   VUMOOCR_LAYOUT_STRUCTURE** result);
GR_API int32_t vumo_ocr_extract_keyword(VUMOOCR_BITMAP** bitmap, VUMOOCR_RECOGNIZE_PARAM* param,
                                        VUMOOCR_LAYOUT_STRUCTURE** result);

// The checks of a keyword page, in order: 0x20002 a null bitmap reference, record or parameter
// record; 0x2000e a record size outside 1..48; 0x20008 an invalid DIB or resolution; 0x20009 an
// area or exclusion rectangle outside the image or area; 0x2000b and 0x2000c a dictionary type
// without a kind or a character class; 0x2000a a recognition mode above 5 or of 3; 0x20008 a
// page that is not 24 bits per pixel. 0 when all pass.
GR_API int32_t kw_CheckKeywordPage(const VUMOOCR_BITMAP* const* bitmap, const VUMOOCR_RECOGNIZE_PARAM* param);
// The reduced page of keyword extraction: factor n = 1 up to 200 dpi, 2 up to 400, else 3;
// resolution r / n; the area and the exclusion rectangles scaled by n (left and top rounded down,
// right and bottom up and kept inside the reduced image) into a copy whose exclusion array the
// caller releases (GR_FREE). The caller's record and rectangles are not changed. 0 or 0x10001.
GR_API int32_t kw_ReduceKeywordPage(const VUMOOCR_BITMAP* bitmap, VUMOOCR_BITMAP* reduced, int32_t* factor);

// ---- Label windows -------------------------------------------------------------------------

// A window on each position's label list of a word.
typedef struct tagEXT_SUB_POSITION {
    uint16_t* labels; // borrowed: points into the source position's list
    uint16_t count;
} EXT_SUB_POSITION;

typedef struct tagEXT_SUB_KEYWORD {
    int32_t pos_no;        // preset by the caller
    int32_t taken;         // labels taken in all
    EXT_SUB_POSITION* pos; // pos_no records, owned by the caller
} EXT_SUB_KEYWORD;

// Sorts each position's labels by ascending top and rebuilds the flattened list.
GR_API void ext_SortLabel(const EXT_LABEL* labels, int32_t label_count, KW_MATCH_INFO* word);
// The next take labels by ascending top across the positions, after skip[p] labels of each.
GR_API int32_t ext_MakeSubKeyWord(const EXT_LABEL* labels, int32_t label_count, const KW_MATCH_INFO* word,
                                  const int32_t* skip, int32_t take, EXT_SUB_KEYWORD* sub);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
#include <vector>
// One result line to append: its kind, rectangle and characters (null: an all-zero character).
struct KwLine {
    int32_t kind = 0;
    VUMOOCR_AREA area{};
    std::vector<const tagCharColor*> chars;
};
// Appends the lines to the result's line and row lists, each owned by the current domain with
// copies of its characters and one empty row. 0, or 0x10001 with the result unchanged.
int32_t kw_AppendLines(VUMOOCR_LAYOUT_STRUCTURE* result, const std::vector<KwLine>& lines);
#endif
