// Tags of form cells: header cells get the text of the characters in them, data cells a name made of
// their headers' texts. Texts are Shift JIS bytes.
#pragma once

#include <stdint.h>

#include "glyphread/GrExport.h"
#include "glyphread/VumoOcr.h"

extern "C" {

typedef struct tagVUMOOCR_TAG_OPTION {
    uint16_t columnSeparator; // between two column headers' texts, 0 none
    uint16_t joiner;          // between the row part and the column part, 0 none
    uint16_t rowSeparator;    // between two row headers' texts, 0 none
    uint16_t order;           // 0 row part first, 1 column part first
    int32_t columnCount;      // column headers used, -1 all
    int32_t rowCount;         // row headers used, -1 all
    int32_t selection;        // 0 nearest headers, 1 farthest
} VUMOOCR_TAG_OPTION;

// Bytes a code counts for, and the code written at position (returns the new position).
int char_size(uint16_t code);
int char_connect(char* text, int position, uint16_t code);
// 2 for a double-byte lead byte, else 1 (the engine's Shift JIS rule).
int char_range_check(uint8_t byte);
// A new string with & < > ' " escaped (GR_FREE), or null when memory runs out.
char* xml_escape(const char* text);
// Replaces every occurrence in place; the buffer must have room for the growth.
void replaceString(char* buffer, const char* pattern, const char* replacement);

// Texts of the type-3 cells of a segment4 result from the characters, and tags of its other cells in
// their text fields. 0, or 0x20000 with 2 (no options or result), 3 (no cells), 14 (order or selection
// above 1) or 19 (mode not 1).
GR_API uint32_t ocr_tag(int32_t mode, const VUMOOCR_TAG_OPTION* options, VUMOOCR_SEGMENT4_RESULT* segment,
                        const VUMOOCR_CHAR* chars, int32_t charCount);

// The tag of a cell from its headers' texts (nearest first; a null text is a header that may not be
// used). Writes at most 256 bytes and a terminator into out; 0 when the cell gets no tag.
int composeTag(const VUMOOCR_TAG_OPTION* options, const char* const* rowTexts, int rowCount,
               const char* const* columnTexts, int columnCount, const bool* rowFull, const bool* columnFull,
               char out[257]);
}

#include "glyphread/LayoutStructure.h"

extern "C" {
// Classifies the cells of the layout's tables, gives header cells the text of the page's characters
// in them, names input areas by their headers (mode 1) and lists every input and preprinted area in a
// new logical structure (released with ocr_free_document_structure). 0, 0x20000 with 2 (no options or
// layout), 3 (no cells) or 14 (order or selection above 1), a cell tagging word, or 0x10001.
GR_API uint32_t ocr_recognize_logical_structure(int32_t mode, const VUMOOCR_TAG_OPTION* options,
                                                int32_t runningMode, const VUMOOCR_PAGE* page,
                                                VUMOOCR_LAYOUT_STRUCTURE* layout,
                                                VUMOOCR_LOGICAL_STRUCTURE** logical);
// Frees the tag information of the node and of every node below it.
void freeTagInfo(tagCellColor* node);
}
