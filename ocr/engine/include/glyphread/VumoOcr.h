// Flat interface of the OCR engine: request and result records, error words and the entry points.
// Coordinates are 16-bit pixel coordinates with inclusive right and bottom edges.
#pragma once

#include <stdint.h>

#include "glyphread/GrExport.h"
#include "glyphread/WinTypes.h"

// ---- Error words ---------------------------------------------------------------------------
// High half: category; low half: code. 0 is success.
#define VUMOOCR_OK 0x00000u
#define VUMOOCR_ERR_SYSTEM 0x10000u
#define VUMOOCR_ERR_REQUEST 0x20000u
#define VUMOOCR_ERR_NOMEMORY 0x10001u
#define VUMOOCR_ERR_NOT_INITIALIZED 0x10015u
#define VUMOOCR_ERR_REQ_NOMEMORY 0x20001u
#define VUMOOCR_ERR_NULL 0x20002u
#define VUMOOCR_ERR_EMPTY 0x20003u
#define VUMOOCR_ERR_OPEN 0x20004u
#define VUMOOCR_ERR_READ 0x20005u
#define VUMOOCR_ERR_BADFILE 0x20006u
#define VUMOOCR_ERR_LANGMODULE 0x20007u
#define VUMOOCR_ERR_UNSUPPORTED 0x20008u
#define VUMOOCR_ERR_GEOMETRY 0x20009u
#define VUMOOCR_ERR_MODE 0x2000Au
#define VUMOOCR_ERR_NO_KIND 0x2000Bu
#define VUMOOCR_ERR_NO_CATEGORY 0x2000Cu
#define VUMOOCR_ERR_LANGOPTION 0x2000Du
#define VUMOOCR_ERR_ARGUMENT 0x2000Eu
#define VUMOOCR_ERR_SUBMODULE 0x20010u
#define VUMOOCR_ERR_ALREADY 0x20012u
#define VUMOOCR_ERR_CODEPAGE 0x20014u
#define VUMOOCR_ERR_DICT_UNUSED 0x20015u

// ---- Control codes of character results ------------------------------------------------------
#define VUMOOCR_CODE_LINE_END 10u
#define VUMOOCR_CODE_CELL_END 11u
#define VUMOOCR_CODE_DOMAIN_END 12u
#define VUMOOCR_CODE_IGNORE 0xFFFDu
#define VUMOOCR_CODE_END 0xFFFEu
#define VUMOOCR_CODE_UNREADABLE 0xFFFFu

// Ruled-line kinds used as list markers.
#define VUMOOCR_LINE_GROUP_SEPARATOR 11
#define VUMOOCR_LINE_TABLE_END 12
#define VUMOOCR_LINE_LIST_END (-2)

GR_BEGIN_C

// ---- Request records -------------------------------------------------------------------------

typedef struct tagVUMOOCR_AREA {
    uint16_t left;
    uint16_t top;
    uint16_t right;
    uint16_t bottom;
} VUMOOCR_AREA;

// Binary image request: one bit per pixel, 1 = black, most significant bit leftmost, rows top-down.
typedef struct tagVUMOOCR_IMAGE {
    uint16_t resolution;
    uint16_t rowBytes;
    uint16_t rows;
    uint8_t* bits;
    VUMOOCR_AREA area;
    VUMOOCR_AREA* outAreas; // white-out areas inside the area
    uint16_t outAreaCount;  // bit 15 must be clear
    uint8_t reserved[6];
} VUMOOCR_IMAGE;

typedef uint32_t (*VUMOOCR_CALLBACK)(void* context, uint32_t value);

typedef struct tagVUMOOCR_PARAM {
    uint8_t mode;              // 0 horizontal, 1 vertical, 2 decide
    uint32_t category;         // low 16 bits and bit 19: categories; bits 16-18: kinds; high half: options
    uint8_t postProcess;       // low two bits 1 = language processing
    VUMOOCR_CALLBACK callback; // returns 0 to cancel
} VUMOOCR_PARAM;

typedef struct tagVUMOOCR_BITMAP {
    uint32_t size;
    BITMAPINFO* bitmapInfo;
    int32_t resolution;
    VUMOOCR_AREA area;
    VUMOOCR_AREA* areas;
    int16_t areaCount;
    uint8_t reserved[6];
} VUMOOCR_BITMAP;

// First argument of the page-level entries.
typedef struct tagVUMOOCR_PAGE {
    VUMOOCR_BITMAP* bitmap;
    void* list;    // 0 for page recognition
    int32_t count; // 0 for page recognition
} VUMOOCR_PAGE;

struct tagVUMOOCR_PROCESS_INFO;
typedef struct tagVUMOOCR_PROCESS_INFO VUMOOCR_PROCESS_INFO;
typedef int32_t (*VUMOOCR_PROGRESS)(VUMOOCR_PROCESS_INFO* info);

typedef struct tagVUMOOCR_RECOGNIZE_PARAM {
    uint32_t size;
    uint32_t dictionaryType; // non-zero
    uint8_t flag;            // 1 for Japanese
    uint8_t mode;
    uint8_t reserved[6];
    double value;
    uint32_t percentage; // at most 100
    uint32_t flags;      // low four bits must all be set
    VUMOOCR_PROGRESS progress;
} VUMOOCR_RECOGNIZE_PARAM;

// Dictionary set, passed by value: ten file paths.
typedef struct tagVUMOOCR_DICINFO {
    const char* EVEC_FILE; // optional
    const char* DIST_FILE; // optional
    const char* DIC_FILE0;
    const char* KANRI_FILE0;
    const char* DIC_FILE1;
    const char* KANRI_FILE1;
    const char* DIC_FILE2;
    const char* KANRI_FILE2;
    const char* LANG_DIC; // Japanese with the language module only
    const char* LANG_USR; // optional
} VUMOOCR_DICINFO;

typedef struct tagVUMOOCR_INITPARAM {
    uint32_t size;    // at least 8
    uint32_t options; // bits 0-3: 0 = no language module, 1 = load it
} VUMOOCR_INITPARAM;

// ---- Result records ---------------------------------------------------------------------------

typedef struct tagVUMOOCR_CAND {
    uint16_t code;
    uint16_t distance; // smaller is better
} VUMOOCR_CAND;

typedef struct tagVUMOOCR_CHAR {
    VUMOOCR_CAND cand[10]; // best first; cand[0].code is the character's code
    int32_t certainty;     // 0 to 1000
    VUMOOCR_AREA rect;
    VUMOOCR_AREA rect2;
} VUMOOCR_CHAR;

typedef struct tagVUMOOCR_RULEDLINE {
    uint16_t x1;
    uint16_t y1;
    uint16_t x2;
    uint16_t y2;
    int16_t kind; // 11 group separator, 12 end of a table's lines, -2 end of the list
} VUMOOCR_RULEDLINE;

typedef struct tagVUMOOCR_CELL {
    VUMOOCR_AREA rect;
    int16_t row; // -1 in row or column marks a table end
    int16_t column;
    uint8_t attribute;
    VUMOOCR_CHAR* chars;      // held: (intptr_t)-1 when the cell has no text
    VUMOOCR_RULEDLINE* lines; // held: index of the first line or -1
} VUMOOCR_CELL;

// Domain kinds.
#define VUMOOCR_DOMAIN_TEXT 0
#define VUMOOCR_DOMAIN_TABLE 1
#define VUMOOCR_DOMAIN_TEXT_IN_CELL 10

typedef struct tagVUMOOCR_DOMAIN {
    uint16_t kind; // 0 text, 1 table, 2 to 5 figure and picture kinds, 10 text in a cell
    VUMOOCR_AREA rect;
    uint8_t orientation;
    uint8_t attribute;
    VUMOOCR_CHAR* chars;      // text domains
    VUMOOCR_CELL* cells;      // tables
    VUMOOCR_RULEDLINE* lines; // tables
} VUMOOCR_DOMAIN;

typedef struct tagVUMOOCR_RESULT {
    VUMOOCR_DOMAIN* domains;
    uint16_t domainCount;
    VUMOOCR_CHAR* chars;
    uint16_t charCount;
    VUMOOCR_CELL* cells;
    uint16_t cellCount;
    VUMOOCR_RULEDLINE* lines;
    uint16_t lineCount;
} VUMOOCR_RESULT;

typedef struct tagVUMOOCR_RESULT_SIZE {
    uint16_t word;
    uint8_t selector;
    uint16_t charCount;
    uint16_t cellCount;
    uint16_t lineCount;
    uint16_t domainCount;
} VUMOOCR_RESULT_SIZE;

// Search text record of vumo_ocr_result_search.
typedef struct tagVUMOOCR_TEXT {
    char* text;
    uint16_t capacity; // in: bytes available without the terminator; out: bytes copied
} VUMOOCR_TEXT;

// ---- Segmentation results ---------------------------------------------------------------------

typedef struct tagVUMOOCR_CELL2 {
    VUMOOCR_AREA rect;
    int16_t row;
    int16_t column;
    VUMOOCR_AREA* entries; // white-out rectangles of the cell
    int16_t entryCount;
    uint8_t attribute;
    uint8_t reserved[13];
} VUMOOCR_CELL2;

typedef struct tagVUMOOCR_RULEDLINE2 {
    uint16_t x1;
    uint16_t y1;
    uint16_t x2;
    uint16_t y2;
    int16_t kind;
    uint8_t reserved[6];
} VUMOOCR_RULEDLINE2;

typedef struct tagVUMOOCR_SEG_CORNER {
    VUMOOCR_AREA rect;
    VUMOOCR_AREA sides[4]; // top, bottom, left, right side lines (x1, y1, x2, y2)
    uint8_t flag;
    uint32_t value;
    float width;
} VUMOOCR_SEG_CORNER;

typedef struct tagVUMOOCR_SEG_DOMAIN {
    uint16_t kind;
    VUMOOCR_AREA rect;
    uint8_t byte1;
    uint8_t byte2;               // article label of article segmentation
    VUMOOCR_CELL2* cells;        // into the result's cell array
    VUMOOCR_RULEDLINE2* lines;   // into the result's ruled-line array
    VUMOOCR_SEG_CORNER* corners; // into the result's corner array
} VUMOOCR_SEG_DOMAIN;

typedef struct tagVUMOOCR_SEG_EXTRA {
    uint8_t* buffer; // owned
    uint32_t size;
} VUMOOCR_SEG_EXTRA;

typedef struct tagVUMOOCR_SEGMENT_RESULT {
    VUMOOCR_SEG_DOMAIN* domains;
    int16_t domainCount;
    VUMOOCR_CELL2* cells;
    int16_t cellCount;
    VUMOOCR_RULEDLINE2* lines;
    int16_t lineCount;
    VUMOOCR_SEG_CORNER* corners;
    int16_t cornerCount;
    VUMOOCR_SEG_EXTRA* extra;
} VUMOOCR_SEGMENT_RESULT;

// ---- Variant-4 segmentation results -----------------------------------------------------------
// Arrays of a result are allocated only when their count is positive; every table's cells, ruled
// lines and corners lie contiguously from its domain's pointers and end with a terminator record.

// Domain kinds of a variant-4 result.
#define VUMOOCR_DOMAIN4_TEXT 0
#define VUMOOCR_DOMAIN4_TABLE 1
#define VUMOOCR_DOMAIN4_FIGURE 2
#define VUMOOCR_DOMAIN4_SEPARATOR 4 // also underline rectangles
#define VUMOOCR_DOMAIN4_SEPARATOR2 5
// Kind of the terminator ruled line, flag of the terminator corner.
#define VUMOOCR_RULEDLINE4_END 12
#define VUMOOCR_CORNER4_END (-1)

typedef struct tagVUMOOCR_RULEDLINE4 {
    VUMOOCR_AREA segment; // start x, start y, end x, end y
    uint8_t kind;
    uint8_t reserved[3];
    uint32_t value; // carried as the table module gives it
} VUMOOCR_RULEDLINE4;

typedef struct tagVUMOOCR_CORNER4 {
    VUMOOCR_AREA area;
    VUMOOCR_AREA arms[4]; // line segments
    uint8_t value8;
    int16_t value16;
    int16_t flag; // -1 on the terminator; 0 when the area is left out of the text pass
    uint32_t value32;
} VUMOOCR_CORNER4;

// A table cell, and the record of a work area. The terminator cell is zero but for its position,
// whose two halves are both -1.
typedef struct tagVUMOOCR_CELL4 {
    VUMOOCR_AREA area;
    int16_t row;
    int16_t column;
    int32_t unused1;
    VUMOOCR_AREA* inner; // owned; for a work area the rectangles left out of it
    uint16_t innerCount;
    int16_t type;          // 3 header, 0 input, 1 header text with an input part
    int32_t lines[4];      // left, top, right, bottom: 1-based ruled-line numbers, 0 or less none
    VUMOOCR_AREA area2;    // input part of a type-1 cell, zero when absent
    int32_t rowHeaders[5]; // 1-based cell numbers, 0 or less none
    int32_t unused2;
    int32_t columnHeaders[5];
    int32_t unused3;
    char text[257];
    uint8_t mark;
    uint8_t reserved[16];
} VUMOOCR_CELL4;

typedef struct tagVUMOOCR_DOMAIN4 {
    uint16_t kind;
    VUMOOCR_AREA area;
    uint8_t attribute1;
    uint8_t attribute2;
    VUMOOCR_CHAR* chars;  // owned by the domain in results of the character-based variant, else null
    VUMOOCR_CELL4* cells; // tables: into the result's arrays
    VUMOOCR_RULEDLINE4* lines;
    VUMOOCR_CORNER4* corners;
} VUMOOCR_DOMAIN4;

typedef struct tagVUMOOCR_SEGMENT4_RESULT {
    VUMOOCR_DOMAIN4* domains;
    uint16_t domainCount;
    VUMOOCR_CELL4* cells;
    uint16_t cellCount;
    VUMOOCR_RULEDLINE4* lines;
    uint16_t lineCount;
    VUMOOCR_CORNER4* corners;
    uint16_t cornerCount;
    VUMOOCR_IMAGE* image; // resolution, bytes per row, rows and bits only; or null
} VUMOOCR_SEGMENT4_RESULT;

// ---- Entry points ---------------------------------------------------------------------------

// ---- Lifecycle and dictionaries ----------------------------------------------------------------

// Initialises the engine once per process with a code page ("SHIFT_JIS", "GBK", "BIG5", "EUC_KR",
// "ASCII"), options (null: load the language module) and the dictionary set.
GR_API uint32_t vumo_ocr_init_globalization(const char* codePage, const VUMOOCR_INITPARAM* options,
                                            VUMOOCR_DICINFO dictionaries);
GR_API uint32_t vumo_ocr_init(uint32_t options, VUMOOCR_DICINFO dictionaries);
GR_API uint32_t vumo_ocr_end(void);
GR_API uint32_t vumo_ocr_init_mqdf(const char* path);
GR_API uint32_t vumo_ocr_end_mqdf(void);
// Character bigram models: by code page a forward model, an inverse model, both or none.
GR_API uint32_t vumo_ocr_init_bigram(const char* forwardPath, const char* inversePath, const char* thirdPath);
GR_API uint32_t vumo_ocr_end_bigram(void);
// Internal codes: 0, 1 no memory, 4 cannot open, 5 file too short (or k outside 0..20).
GR_API int32_t vumo_ocr_init_bayes(const char* path, int32_t k);
GR_API uint32_t vumo_ocr_bayes_paramset(const uint64_t* parameter);
GR_API uint32_t vumo_ocr_end_bayes(void);
GR_API uint32_t vumo_ocr_learn(void);
GR_API BOOL DllMain(HINSTANCE instance, DWORD reason, void* reserved);

// Entries kept for callers of the debug and line-cutting interfaces; they do nothing.
GR_API uint32_t vumo_ocr_debug_set(void);
GR_API uint32_t vumo_ocr_debug_gettime(void);
GR_API uint32_t vumo_ocr_debug_getlangout(void* out);
GR_API uint32_t vumo_ocr_cut_and_recog(void);
GR_API int32_t DbgOcr_Init(void);
GR_API int32_t DbgOcr_End(void);
GR_API int32_t DbgOcr_DestroyDbgWnd(void);
GR_API int32_t DbgOcr_ScrollWindow(void);
GR_API int32_t DbgOcr_DispRectangle(void);
GR_API int32_t DbgOcr_DeleteRectangle(void);
GR_API int32_t DbgOcr_DispDot(void);
GR_API int32_t DbgOcr_DeleteDot(void);
GR_API int32_t DbgOcr_DispLine(void);
GR_API int32_t DbgOcr_DeleteLine(void);
GR_API int32_t DbgOcr_DispCircle(void);
GR_API int32_t DbgOcr_DeleteCircle(void);
GR_API int32_t DbgOcr_DispString(void);
GR_API int32_t DbgOcr_DispFontString(void);
GR_API int32_t DbgOcr_DispInputDialog(void);
GR_API int32_t DbgOcr_ShowExternal(void);
GR_API int32_t DbgOcr_SetDbgPrm(void);
GR_API int32_t DbgOcr_DispBinBitImg(void);
GR_API int32_t DbgOcr_DispBinImg(void);
GR_API int32_t DbgOcr_DispBinRectImg(void);
GR_API int32_t DbgOcr_DispDIBImg(void);
GR_API int32_t DbgOcr_DispPbmImg(void);
GR_API int32_t DbgOcr_DispPgmImg(void);
GR_API int32_t DbgOcr_DispPpmImg(void);
GR_API int32_t DbgOcr_DispDbgWnd(void);

typedef struct tagVUMOOCR_LINECUT_ENTRY {
    VUMOOCR_AREA area;
    int32_t kind;
    uint8_t* buffer; // owned by the entry
} VUMOOCR_LINECUT_ENTRY;

typedef struct tagVUMOOCR_LINECUT_RESULT {
    VUMOOCR_LINECUT_ENTRY* entries;
    uint16_t count;
} VUMOOCR_LINECUT_RESULT;

GR_API uint32_t vumo_ocr_LineCutMemoryFree(VUMOOCR_LINECUT_RESULT* record);

typedef struct tagVUMOOCR_M7CUFOOT {
    uint8_t bytes[8];
} VUMOOCR_M7CUFOOT;

GR_API int32_t vumo_ocr_ism7cufoot(VUMOOCR_M7CUFOOT record);

// ---- One character ------------------------------------------------------------------------------

typedef struct tagVUMOOCR_ONECHAR {
    int16_t count;       // candidates wanted, and written
    VUMOOCR_CAND* cands; // the caller's array of count candidates
    int32_t certainty;   // 0 to 1000
    VUMOOCR_AREA rect;   // the character's bounding box
    VUMOOCR_AREA area;   // the image record's area
} VUMOOCR_ONECHAR;

// Buffers the matcher fills for vumo_ocr_char_with_matching_info: four (pointer, size) pairs.
typedef struct tagVUMOOCR_MATCHING_INFO {
    struct {
        void* buffer;
        uint64_t size;
    } lists[4];
} VUMOOCR_MATCHING_INFO;

// Text of an area: lines in reading order with spaces and a line feed after every line but the last,
// the last record 0xFFFE, and ruled-line records for the underlines found. The result is held for the
// calling thread; *size gives its counts for vumo_ocr_result. codes (count entries, may be null)
// restrict the candidates; region, when given with words, receives each word's character range.
struct VUMOOCR_RECOG_REGION;
GR_API uint32_t vumo_ocr_text(VUMOOCR_RESULT_SIZE* size, VUMOOCR_IMAGE image, VUMOOCR_PARAM param);
GR_API uint32_t vumo_ocr_text3(VUMOOCR_RESULT_SIZE* size, const uint16_t* codes, uint16_t count,
                               VUMOOCR_IMAGE image, VUMOOCR_PARAM param);
GR_API uint32_t vumo_ocr_text3_rgn(VUMOOCR_RESULT_SIZE* size, struct VUMOOCR_RECOG_REGION* region,
                                   const uint16_t* codes, uint16_t count, VUMOOCR_IMAGE image,
                                   VUMOOCR_PARAM param);

// The same with the result reduced to the characters along the line: sorted by left edge
// (horizontal) or top edge (vertical), line feeds and spaces left out, then the end record.
GR_API uint32_t vumo_ocr_line(VUMOOCR_RESULT_SIZE* size, VUMOOCR_IMAGE image, VUMOOCR_PARAM param);
GR_API uint32_t vumo_ocr_line3(VUMOOCR_RESULT_SIZE* size, const uint16_t* codes, uint16_t count,
                               VUMOOCR_IMAGE image, VUMOOCR_PARAM param);

// Text options of vumo_ocr_text2, read as far as `size` says. Hints of 0 or less are estimated.
typedef struct tagVUMOOCR_TEXT_OPTIONS {
    uint32_t size;
    uint8_t mode;
    uint32_t category;
    uint8_t postProcess;
    VUMOOCR_CALLBACK callback;
    int32_t widthHint;
    int32_t heightHint;
} VUMOOCR_TEXT_OPTIONS;

// Text of the area of a two-colour device-independent bitmap (either row order, either palette
// order). 0x20002 for null arguments, 0x20008 for a bitmap that is not a plain two-colour one or does
// not fit its own header.
GR_API uint32_t vumo_ocr_text2(const VUMOOCR_BITMAP* bitmap, const VUMOOCR_TEXT_OPTIONS* options,
                               VUMOOCR_RESULT_SIZE* size);

// Extended request: the plain parameters, a grey image of the page (or null) and the reduction
// factor from the binary image to the grey one. Doubtful kanji are read again from the grey image.
struct GRAY_PARAM;
typedef struct tagVUMOOCR_PARAM_EX {
    VUMOOCR_PARAM param;
    struct GRAY_PARAM* grey;
    uint16_t factor;
} VUMOOCR_PARAM_EX;

GR_API uint32_t vumo_ocr_text_ex(VUMOOCR_RESULT_SIZE* size, VUMOOCR_IMAGE image, VUMOOCR_PARAM_EX param);
GR_API uint32_t vumo_ocr_text3_ex(VUMOOCR_RESULT_SIZE* size, const uint16_t* codes, uint16_t count,
                                  VUMOOCR_IMAGE image, VUMOOCR_PARAM_EX param);
// The grey recogniser: its initialisation (an earlier one released first) and release; its own codes.
GR_API uint32_t vumo_ocr_init_ex(int32_t first, const char* path, int32_t second);
GR_API uint32_t vumo_ocr_end_ex(void);
// One character read by the grey recogniser alone from param->grey; the grey record's rectangle
// becomes the character's, certainty 999. The grey recogniser's code.
GR_API uint32_t vumo_ocr_char_ex(const VUMOOCR_IMAGE* image, const VUMOOCR_PARAM_EX* param,
                                 VUMOOCR_CHAR* result);

// Orientation found for the calling thread's last area (0 horizontal, 1 vertical); 3 when the engine
// has no record for threads (not initialised).
GR_API uint8_t get_line_orient_result(void);

GR_API uint32_t vumo_ocr_char(const VUMOOCR_AREA* rect, VUMOOCR_ONECHAR* result, VUMOOCR_IMAGE image,
                              VUMOOCR_PARAM param);
GR_API uint32_t vumo_ocr_char3(const VUMOOCR_AREA* rect, VUMOOCR_ONECHAR* result, const uint16_t* codes,
                               uint16_t count, VUMOOCR_IMAGE image, VUMOOCR_PARAM param);
GR_API uint32_t vumo_ocr_char4(const VUMOOCR_AREA* rect, VUMOOCR_ONECHAR* result, const uint16_t* codes,
                               uint16_t count, VUMOOCR_IMAGE image, VUMOOCR_PARAM param);
GR_API uint32_t vumo_ocr_char_with_matching_info(const VUMOOCR_AREA* rect, VUMOOCR_ONECHAR* result,
                                                 const uint16_t* codes, uint16_t count,
                                                 VUMOOCR_MATCHING_INFO* info, VUMOOCR_IMAGE image,
                                                 VUMOOCR_PARAM param);
GR_API uint32_t vumo_ocr_char3_1(const VUMOOCR_AREA* rect, VUMOOCR_ONECHAR* result, const uint16_t* codes,
                                 uint16_t count, VUMOOCR_IMAGE image, VUMOOCR_PARAM param);
GR_API uint32_t vumo_ocr_char_1(const VUMOOCR_AREA* rect, VUMOOCR_ONECHAR* result, VUMOOCR_IMAGE image,
                                VUMOOCR_PARAM param);
GR_API void vumo_ocr_free_mathcing_info(VUMOOCR_MATCHING_INFO* info);

// Hands out the calling thread's held result once.
GR_API uint32_t vumo_ocr_result(VUMOOCR_RESULT* result);
GR_API uint16_t vumo_ocr_get_searchword_size(void);
GR_API uint32_t vumo_ocr_result_search(VUMOOCR_RESULT* result, VUMOOCR_TEXT* text);

// Engine parameters, set by name; null or empty value restores the default.
GR_API void vumo_ocr_set_engine_param(const char* name, const char* value);

// ---- Page segmentation of binary pages -------------------------------------------------------
// Request of the recursive division: the page, the text-block mode, the depth limit (0 or less: no
// limit), whether text blocks are looked for in every cell, a cancel function (may be null; it
// returns 0 to stop) and the table/figure threshold.
typedef struct tagVUMOOCR_SEGMENT_REQUEST {
    VUMOOCR_IMAGE image;
    uint8_t mode;
    int32_t maxDepth;
    int32_t withText;
    VUMOOCR_CALLBACK cancel;
    int32_t threshold;
} VUMOOCR_SEGMENT_REQUEST;

// Request of the table and figure recognition entries: the image followed by the parameters.
typedef struct tagVUMOOCR_RECOG_REQUEST {
    VUMOOCR_IMAGE image;
    VUMOOCR_PARAM param;
} VUMOOCR_RECOG_REQUEST;

// Areas of the image (mode 0, 1, 2, 4 or 5), held for vumo_ocr_result; the header receives the counts.
GR_API uint32_t vumo_ocr_segment(uint8_t mode, VUMOOCR_RESULT_SIZE* header, VUMOOCR_IMAGE image);
// The same as text blocks.
GR_API uint32_t vumo_ocr_textblock(uint8_t mode, VUMOOCR_RESULT_SIZE* header, VUMOOCR_IMAGE image);
// Tables and figures of the image's area with their cells; the caller frees the result.
GR_API uint32_t vumo_ocr_tablefigure(VUMOOCR_SEGMENT_RESULT* result, VUMOOCR_IMAGE image);
GR_API uint32_t vumo_ocr_segment2(uint8_t mode, int32_t maxDepth, int32_t withText,
                                  VUMOOCR_SEGMENT_RESULT* result, VUMOOCR_IMAGE image);
GR_API uint32_t vumo_ocr_segment3(VUMOOCR_SEGMENT_RESULT* result, VUMOOCR_SEGMENT_REQUEST request);
GR_API uint32_t vumo_ocr_free_segment_result(VUMOOCR_SEGMENT_RESULT* result);
// A table area read cell by cell, and the text of a figure area, held for vumo_ocr_result. flag 0
// asks for an elongated figure.
GR_API uint32_t vumo_ocr_table(VUMOOCR_RESULT_SIZE* header, VUMOOCR_RECOG_REQUEST request);
GR_API uint32_t vumo_ocr_figure(VUMOOCR_RESULT_SIZE* header, int32_t flag, VUMOOCR_RECOG_REQUEST request);
GR_API uint32_t vumo_ocr_figure_org(VUMOOCR_RESULT_SIZE* header, VUMOOCR_RECOG_REQUEST request);

// Reading direction of a page: 0 upright, 1 after a quarter turn counter-clockwise, 2 after half a
// turn, 3 after a quarter turn clockwise.
GR_API uint32_t vumo_ocr_doc_direction(int32_t* direction, VUMOOCR_IMAGE image);

// Articles of a newspaper-like page: the areas (kinds as vumo_ocr_segment gives them) and per
// article its titles, text areas, figures and tables, as pointers into the area list.
typedef struct tagVUMOOCR_AREA_LIST {
    int32_t count;
    VUMOOCR_DOMAIN** items;
} VUMOOCR_AREA_LIST;
typedef struct tagVUMOOCR_ARTICLE {
    VUMOOCR_AREA_LIST titles;
    VUMOOCR_AREA_LIST texts;
    VUMOOCR_AREA_LIST figures;
    VUMOOCR_AREA_LIST tables;
} VUMOOCR_ARTICLE;
typedef struct tagVUMOOCR_ARTICLES {
    int32_t count;
    VUMOOCR_ARTICLE* articles;
} VUMOOCR_ARTICLES;
GR_API uint32_t vumo_ocr_segment_article(VUMOOCR_DOMAIN** areas, int32_t* areaCount,
                                         VUMOOCR_ARTICLES* articles, VUMOOCR_IMAGE image);
GR_API uint32_t vumo_ocr_segment_article_free(VUMOOCR_DOMAIN* areas, VUMOOCR_ARTICLES* articles);

// ---- Variant-4 segmentation of binary form pages ------------------------------------------------
// mode: text-block mode; maxDepth: levels of tables inside cells (0 or less: no limit); withText:
// look for text blocks. The result is the caller's record; the entries fill it and keep nothing.
GR_API uint32_t vumo_ocr_segment4(uint8_t mode, int32_t maxDepth, int32_t withText,
                                  VUMOOCR_SEGMENT4_RESULT* result, VUMOOCR_IMAGE image);
GR_API uint32_t vumo_ocr_segment4_forVOLM(uint8_t mode, int32_t maxDepth, int32_t withText,
                                          VUMOOCR_SEGMENT4_RESULT* result, int32_t margin,
                                          VUMOOCR_IMAGE image);
// Text from characters the caller already has (a metafile or an earlier pass).
GR_API uint32_t vumo_ocr_segment4_emf(const VUMOOCR_CHAR* chars, int32_t charCount, uint8_t mode,
                                      int32_t maxDepth, int32_t withText, VUMOOCR_SEGMENT4_RESULT* result,
                                      VUMOOCR_IMAGE image);
GR_API uint32_t vumo_ocr_free_segment4_result(VUMOOCR_SEGMENT4_RESULT* result);
// Results of vumo_ocr_segment4_emf must be released with this one: their domains own characters.
GR_API uint32_t vumo_ocr_free_segment4_emf_result(VUMOOCR_SEGMENT4_RESULT* result);
// Text blocks from characters: every character whose centre lies in the area and outside its
// excluded rectangles is used and flagged 1. 0x2000E for more than 60000 characters or a mode other
// than 4; no characters give 0 and an empty result.
GR_API uint32_t vumo_ocr_textblock_emf(const VUMOOCR_CHAR* chars, int32_t count, uint8_t mode, int32_t* flags,
                                       VUMOOCR_SEGMENT4_RESULT* result, VUMOOCR_IMAGE image);

// ---- Segmentation of colour pages and by layout analysis --------------------------------------
// Areas of a 24-bit page into the calling thread's held result (fetched with vumo_ocr_result).
GR_API uint32_t vumo_ocr_segment_color(const VUMOOCR_BITMAP* bitmap, uint8_t mode,
                                       VUMOOCR_RESULT_SIZE* header);
// Areas of any page by layout analysis (mode 4) into the held result; white text of a 1-bit page is
// kind 6.
GR_API uint32_t vumo_ocr_segment_color2(const VUMOOCR_BITMAP* bitmap, uint8_t mode,
                                        VUMOOCR_RESULT_SIZE* header);

GR_END_C

GR_BEGIN_C

// ---- Line-cutting sub-engine parameters --------------------------------------------------------

typedef struct tagVUMOOCR_SUBENGINE_IMAGE {
    uint8_t* bits;
    uint16_t width; // area right + 1
    uint16_t height;
    uint16_t rowBytes;
    uint16_t reserved; // 0
    uint16_t xResolution;
    uint16_t yResolution;
} VUMOOCR_SUBENGINE_IMAGE;

typedef struct tagVUMOOCR_SUBENGINE_PARAM {
    uint16_t corners[4][2];         // (left, top), (right, top), (left, bottom), (right, bottom)
    uint32_t word0;                 // 0
    VUMOOCR_SUBENGINE_IMAGE* image; // set by the caller before conversion
    uint32_t word1;                 // 0x40000
    uint16_t one;                   // 1
    uint16_t kind;                  // category bits mapped to the sub-engine's kind word
    uint16_t zero;                  // 0
    uint16_t mode;                  // 2 horizontal, 3 vertical, 1 decide
    const uint16_t* codes;
    uint16_t codeCount;
    uint16_t categoryHigh;
    uint16_t categoryLow;
    uint16_t languageFlag; // 1 when language processing was asked for
    VUMOOCR_CALLBACK callback;
} VUMOOCR_SUBENGINE_PARAM;

GR_API void vumo_ocr_set_sub_engine_parameters(const VUMOOCR_IMAGE* image, const VUMOOCR_PARAM* param,
                                               VUMOOCR_SUBENGINE_PARAM* out, const uint16_t* codes,
                                               uint16_t codeCount);
GR_API void vumo_ocr_set_main_engine_parameters(VUMOOCR_IMAGE* image, VUMOOCR_PARAM* param,
                                                const VUMOOCR_SUBENGINE_PARAM* sub);

GR_END_C
