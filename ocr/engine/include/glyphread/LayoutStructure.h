// Page layout handed out by layout-structure recognition: the cell and domain tree of a page with
// its rows, characters, ruled lines and corners, the images it was made from and its colours.
// Records only; the routines that build and release the tree live with the colour recogniser.
//
// Ownership: the layout owns every array and record it points to. Back pointers (owner, row,
// claiming corner, border lines) and the element lists of domains, rows, lines and corners refer
// to records the layout lists itself: they are borrowed (marked below).
//
// Character codes are 16-bit: one-byte codes as such, two-byte Shift-JIS (CP932) codes as
// lead byte x 256 + trail byte. Nothing here converts them.
#pragma once

#include <stdint.h>

#include "glyphread/VumoOcr.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct tagCellColor tagCellColor;
typedef struct tagDomainColor tagDomainColor;
typedef struct tagRowColor tagRowColor;
typedef struct tagCharColor tagCharColor;
typedef struct tagRuledLineColor tagRuledLineColor;
typedef struct tagCornerColor tagCornerColor;

// Progress record handed to the caller's progress function, zeroed before each call.
struct tagVUMOOCR_PROCESS_INFO {
    int32_t kind;       // 0 text, 1 table or figure, 2 text block
    void* chars;        // kind 0: the recognised characters
    int32_t count;      // kind 0: their count
    tagCellColor* cell; // kinds 1 and 2: the cell whose tables and figures or text blocks were found
};

// Declared with the text-image and cell-tagging routines; the layout only points to them.
typedef struct tagTEXTIMG_PARA TEXTIMG_PARA;
typedef struct tagCellTagInfo CellTagInfo;

// A palette colour.
typedef struct tagRGBHSI {
    uint8_t R;
    uint8_t G;
    uint8_t B;
    float H;
    float S;
    float I;
    float weight;
} RGBHSI;

// Colour reference slot embedded in the layout's records; it points into the palette.
typedef struct tagCOLOR_REF {
    RGBHSI* color; // borrowed: the palette entry's colour
    int32_t index; // position of that entry in the palette
    uint8_t given_R;
    uint8_t given_G;
    uint8_t given_B;
    int32_t color_set; // 1 measured or assigned, 0 default colour only
} COLOR_REF;

// Cell kind marking a table's end cell.
#define VUMOOCR_CELL_KIND_TABLE_END ((int32_t)(-2147483647 - 1))
// Code of the last character of a layout.
#define VUMOOCR_CODE_LAYOUT_END 0xFFFEu

typedef struct tagVUMOOCR_LAYOUT_STRUCTURE {
    tagCellColor* root; // the page cell
    tagDomainColor** domains;
    uint32_t domainCount;
    tagCellColor** cells;
    uint32_t cellCount;
    tagRuledLineColor** lines;
    uint32_t lineCount;
    tagCornerColor** corners;
    uint32_t cornerCount;
    tagRowColor** rows;
    uint32_t rowCount;
    tagCharColor** chars;
    uint32_t charCount;
    VUMOOCR_IMAGE* image;
    VUMOOCR_IMAGE* lineImage;
    VUMOOCR_IMAGE* textImage;
    TEXTIMG_PARA* textImageParam;
    uint32_t colorCount;
    RGBHSI** colors;
    uint32_t reduction;
    double textScale;
    void* bitmap; // copy of the recognition bitmap: header, palette and pixels
} VUMOOCR_LAYOUT_STRUCTURE;

//   other readings                   field here
//   parent link                      owner
//   CellArea                         area
//   domain list, Domain_no           domains, domainCount
struct tagCellColor {
    tagDomainColor* owner;  // borrowed; null for the page cell
    tagCornerColor* corner; // borrowed; null until a corner claims the cell
    VUMOOCR_AREA area;
    VUMOOCR_AREA* excluded;
    int16_t excludedCount;
    int32_t kind; // bit value 4: filled; negative: none; VUMOOCR_CELL_KIND_TABLE_END
    tagDomainColor** domains;
    uint32_t domainCount;
    COLOR_REF fill;
    CellTagInfo* tag;
    tagRuledLineColor* leftLine;   // borrowed
    tagRuledLineColor* topLine;    // borrowed
    tagRuledLineColor* rightLine;  // borrowed
    tagRuledLineColor* bottomLine; // borrowed
};

//   other readings                   field here
//   parent cell / parent link        owner
//   Kind                             kind
//   line array and count             rows, rowCount
//   character array, Char_no         chars, charCount
//   corner list, Corner_no           corners, cornerCount
//   character and background colour  charColor, backColor (colour slots, not byte triples)
//   average character size           charSize
struct tagDomainColor {
    tagCellColor* owner; // borrowed
    int32_t kind;        // 0 text, 1 table, 2 figure, 4 and 5 separators and underlines, 6 and 10 text
    VUMOOCR_AREA area;
    uint8_t orientation; // 2 ruled tables, 255 figures and separators
    tagRowColor** rows;
    uint32_t rowCount;
    tagCharColor** chars;
    uint32_t charCount;
    tagCellColor** cells;
    uint32_t cellCount;
    tagRuledLineColor** lines;
    uint32_t lineCount;
    tagCornerColor** corners;
    uint32_t cornerCount;
    VUMOOCR_IMAGE* textImage; // owned
    COLOR_REF charColor;
    COLOR_REF backColor;
    tagRuledLineColor** touchLines; // array owned; lines borrowed
    uint32_t touchLineCount;
    double charSize;
};

struct tagRowColor {
    tagDomainColor* owner; // borrowed
    uint8_t orientation;
    VUMOOCR_AREA area;    // bounding box of its real characters
    tagCharColor** chars; // array owned; characters borrowed from the domain
    uint32_t charCount;
    COLOR_REF charColor;
    COLOR_REF backColor;
    double charSize;
};

// The first candidate's pair is the code and the real-character flag; further candidates follow,
// lower score better. The candidate block as a whole reads as VUMOOCR_CHAR's ten candidates.
//   other readings                   field here
//   domain back pointer              owner
//   line pointer                     row
//   candidate block (ten pairs)      code, real, moreCands
//   certainty (32-bit)               attribute
//   character rectangle              imageArea
//   second rectangle                 recogArea
struct tagCharColor {
    tagDomainColor* owner; // borrowed
    tagRowColor* row;      // borrowed
    uint8_t orientation;
    uint16_t code; // VUMOOCR_CODE_LAYOUT_END ends a layout
    uint16_t real; // 1 for a real character
    VUMOOCR_CAND moreCands[9];
    int32_t attribute;
    VUMOOCR_AREA imageArea;
    VUMOOCR_AREA recogArea;
    COLOR_REF charColor;
    COLOR_REF backColor;
    uint32_t reserved;
    double charSize; // scaled with the reduction factor
};

//   other readings                   field here
//   rectangle left, top, right, bottom  x1, y1, x2, y2
//   orientation (1 horizontal, 2 vertical)  direction
struct tagRuledLineColor {
    tagDomainColor* owner;    // borrowed
    tagCornerColor** corners; // array owned; corners borrowed
    uint32_t cornerCount;
    uint16_t x1;
    uint16_t y1;
    uint16_t x2;
    uint16_t y2;
    int32_t style;   // 0, 1, 4, 5 plain; 6, 7, 8 frame forms of 0, 1, 4
    float thickness; // pixels
    int32_t lineNo;  // shared by the pieces of one original line
    COLOR_REF color;
    tagCellColor** cells; // array owned; cells borrowed
    uint32_t cellCount;
    int32_t direction; // 1 horizontal, 2 vertical, 0 for style 5
};

struct tagCornerColor {
    tagDomainColor* owner; // borrowed
    VUMOOCR_AREA area;
    tagRuledLineColor* topLine;    // borrowed
    tagRuledLineColor* bottomLine; // borrowed
    tagRuledLineColor* leftLine;   // borrowed
    tagRuledLineColor* rightLine;  // borrowed
    uint8_t attributeByte;         // 0x80 top-left, 0x40 top-right, 0x20 bottom-right, 0x10 bottom-left
    int32_t attribute;
    int32_t origin; // 0 or 1 table recognition, 4 filled cells, 8 colour plane
    float thickness;
    tagCellColor** cells; // array owned; cells borrowed
    uint32_t cellCount;
    tagRuledLineColor** lines; // array owned; lines borrowed
    uint32_t lineCount;
    COLOR_REF lineColor;
    COLOR_REF fillColor;
};

// ---- Logical structure of a colour form ------------------------------------------------------

// An input area of a form cell; name is its tag.
typedef struct tagInputArea {
    tagCellColor* cell; // borrowed
    char name[257];
    VUMOOCR_AREA area;
} InputArea;

// A preprinted area of a form cell; text is the characters in it.
typedef struct tagPreprintArea {
    int32_t kind;
    tagCellColor* cell; // borrowed
    char text[257];
    VUMOOCR_AREA area;
} PreprintArea;

// One logical object list (a row or a column of a table). The areas are borrowed from the structure.
typedef struct tagVUMOOCR_LOGICAL_GROUP {
    void* reserved;
    InputArea** labels;
    uint32_t labelCount;
    PreprintArea** values;
    uint32_t valueCount;
} VUMOOCR_LOGICAL_GROUP;

// Owns the areas it lists and its groups.
typedef struct tagVUMOOCR_LOGICAL_STRUCTURE {
    VUMOOCR_LOGICAL_GROUP* first; // borrowed: groups[0], or null
    InputArea** inputs;
    uint32_t inputCount;
    PreprintArea** preprints;
    uint32_t preprintCount;
    VUMOOCR_LOGICAL_GROUP** groups;
    uint32_t groupCount;
} VUMOOCR_LOGICAL_STRUCTURE;

// ---- Operations on the tree and its images ---------------------------------------------------

// The black-and-white layout analysis reads characters as VUMOOCR_CHAR records: cand[0].code is the
// code, cand[0].distance the position of the colour character the record came from, certainty the
// attribute, rect the image area and rect2 the recognition area. A run of them ends with code 12
// (VUMOOCR_CODE_DOMAIN_END); inside a run code 10 ends a row and VUMOOCR_CODE_LAYOUT_END the text.

// 1 for a code that is a real character (not a row, block or text end, space or filler).
int isRealCharCode(uint16_t code);

// Frees the pixels and excluded areas of each non-null record and zeroes it.
void freeBinaryImage(VUMOOCR_IMAGE* a, VUMOOCR_IMAGE* b);
// Copies the work area and its excluded areas; 0 only when the excluded array cannot be had.
int copyAreaInfo(const VUMOOCR_BITMAP* work, VUMOOCR_AREA* area, VUMOOCR_AREA** excluded, uint16_t* count);
// The same with every coordinate multiplied by factor.
int copyAreaInfoTextBinImage(const VUMOOCR_BITMAP* work, int factor, VUMOOCR_AREA* area,
                             VUMOOCR_AREA** excluded, uint16_t* count);
// Multiplies the four values by factor in place (16-bit wrap).
void adjustArea(VUMOOCR_AREA* area, int factor);
// The image record of a 1-bit bitmap, set bits black. 1 on success and for a null image; 0 on failure,
// the image then holding no pixel data.
int copyToBinaryImage(const VUMOOCR_BITMAP* work, const BITMAPINFOHEADER* bitmap, VUMOOCR_IMAGE* image);

// Releases a layout and a logical structure; either may be null.
void ocr_free_document_structure(VUMOOCR_LAYOUT_STRUCTURE* layout, VUMOOCR_LOGICAL_STRUCTURE* logical);
// Releases a cell of a layout with everything under it, clearing it in the layout's flat lists.
void ocr_free_cell_color2(VUMOOCR_LAYOUT_STRUCTURE* layout, tagCellColor* cell);
// Working records; layout may be null.
void ocr_free_cell_color(tagCellColor* cell, VUMOOCR_LAYOUT_STRUCTURE* layout);
void ocr_free_domain_color(tagDomainColor* domain, VUMOOCR_LAYOUT_STRUCTURE* layout);
void freeCharColor(tagCharColor* ch, VUMOOCR_LAYOUT_STRUCTURE* layout);
// Removes the domain from its parent cell's list (later ones move up) and releases it.
void freeDomainColor(tagDomainColor* domain);
// Releases a text domain made from a black-and-white run; null is accepted.
void free_domain_color_emf_color(tagDomainColor* domain);

// One black-and-white record per colour character (recognition area 0). 0, or 1 when memory runs out
// (out null, count 0).
int create_char_bw_from_char_color(tagCharColor* const* chars, uint32_t count, VUMOOCR_CHAR** out,
                                   uint32_t* outCount);
// Colour characters for the records of run before its code-12 record; the given colours of real
// characters come from chars[index] (none when index is not below charCount). 0, or 1.
int create_char_color_from_char_bw(const VUMOOCR_CHAR* run, tagCharColor* const* chars, uint32_t charCount,
                                   tagCharColor*** out, uint32_t* outCount);
// Fills row with the n characters (a copy of the pointers); 0, or 1 when memory runs out.
int set_row_to_row_color(tagCharColor* const* chars, uint32_t n, tagDomainColor* domain, tagRowColor* row);
// A text domain of cell from a text block of the black-and-white analysis: its characters, and one
// row per code 10. 0, or 1 when memory runs out (nothing is left behind).
int set_textblock_to_domain_color(const VUMOOCR_DOMAIN4* block, tagCharColor* const* chars,
                                  uint32_t charCount, tagCellColor* cell, tagDomainColor** out);
// Appends one text domain per block to the cell. 0, or 1 when memory runs out or the count would
// overflow; the cell then holds no domains.
int add_domain4_to_cell_color(const VUMOOCR_DOMAIN4* blocks, uint32_t n, tagCharColor* const* chars,
                              uint32_t charCount, tagCellColor* cell);
// Lays the characters whose flag is not 1 out into text blocks and appends them to the page cell as
// text domains; nothing when every flag is 1. 0, 1 when memory runs out, 14 for more than 60,000
// characters, or the layout analysis's error.
int checklist_emf_color(tagCharColor* const* chars, uint32_t count, int32_t* flags, tagCellColor* cell);
// The image record of a 1-bit cut-out whose area (and excluded areas) already sit in image: the areas
// move by (-dx, -dy), the pixels are copied top row first. 1, or 0 when the bitmap is unusable or
// memory runs out (the image then holds no pixel data).
int setTextblockImageFromBITMAPINFO(VUMOOCR_IMAGE* image, int32_t dx, int32_t dy, const BITMAPINFO* bitmap,
                                    uint16_t resolution);

// Layout analysis of a page (segmentation mode 4 in param): a new layout structure whose domains are
// sorted by top, then left; the caller frees it with ocr_free_document_structure. On failure an
// error word and a null pointer.
uint32_t vumo_ocr_layout_analysis(const VUMOOCR_PAGE* page, VUMOOCR_RECOGNIZE_PARAM param,
                                  VUMOOCR_LAYOUT_STRUCTURE** layout);
// Text blocks from the characters of a colour layout, added to the cell as its domains; the blocks
// are freed with vumo_ocr_textblock_emf_color_free.
uint32_t vumo_ocr_textblock_emf_color(tagCharColor* const* chars, int32_t count, uint8_t mode, int32_t* flags,
                                      tagCellColor* cell, VUMOOCR_IMAGE image);
uint32_t vumo_ocr_textblock_emf_color_free(tagCellColor* cell);

// Releases the tag information of a cell; the cell-tagging routines give the full release.
void freeCellTagInfo(CellTagInfo* tag);

#ifdef __cplusplus
}
#endif
