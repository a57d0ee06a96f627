// Page recognition: one page bitmap becomes a layout structure with its text blocks, tables and
// figures, every recognised character and the domains in reading order. Internal routines of the
// flow, the text-block recognition, the table steps and the reading order.
#pragma once

#include "glyphread/GrExport.h"
#include "glyphread/LayoutStructure.h"
#include "glyphread/VumoOcr.h"

#include <cstddef>
#include <cstdint>

// The binary text of the whole page that every text block is collected in (1 = black, rows
// top-down): rows of rowBytes bytes, magnification m against the page.
struct PageTextImage {
    uint8_t* bits;
    int32_t width;
    int32_t rows;
    int32_t rowBytes;
    size_t size;
    int32_t m;
};

// Where result rectangles of a recognition image go on the page.
struct AreaConversion {
    int32_t originX, originY;
    int32_t offsetX, offsetY;
    int32_t m;
};

GR_BEGIN_C

GR_API uint32_t vumo_ocr_segment_color_recognition(const VUMOOCR_PAGE* page, VUMOOCR_RECOGNIZE_PARAM param,
                                                   VUMOOCR_LAYOUT_STRUCTURE** result);
GR_API uint32_t vumo_ocr_segment_color_recognition_extOcr(const VUMOOCR_PAGE* page,
                                                          VUMOOCR_RECOGNIZE_PARAM param,
                                                          VUMOOCR_LAYOUT_STRUCTURE** result, void** regions,
                                                          uint32_t* regionCount);
GR_API void vumo_ocr_free_document_structure(VUMOOCR_LAYOUT_STRUCTURE* layout,
                                             VUMOOCR_LOGICAL_STRUCTURE* logical);

uint32_t ocr_segment_color_recognition(const VUMOOCR_PAGE* page, const VUMOOCR_RECOGNIZE_PARAM* param,
                                       VUMOOCR_LAYOUT_STRUCTURE** result, void** regions,
                                       uint32_t* regionCount);
void freeResult(VUMOOCR_LAYOUT_STRUCTURE** result);
// The root cell, the page cell and ruled-line lists and the domains of the cells after the page's own.
uint32_t assemblePageLists(VUMOOCR_LAYOUT_STRUCTURE* layout, const VUMOOCR_BITMAP* bitmap);
// The page character list: each listed domain's characters, a block end after each, a text end last.
uint32_t assemblePageChars(VUMOOCR_LAYOUT_STRUCTURE* layout);
void shiftOffsetLayoutStructure(VUMOOCR_LAYOUT_STRUCTURE* layout, int32_t dx, int32_t dy);
void shiftOffsetArea(VUMOOCR_AREA* area, int32_t dx, int32_t dy);
void shiftOffsetLine(tagRuledLineColor* line, int32_t dx, int32_t dy);
uint32_t CntDomainInCell(const tagCellColor* cell, uint32_t* cells, uint32_t* lines);
void LinkCellInCell(const tagCellColor* cell, tagCellColor** cellArray, tagRuledLineColor** lineArray,
                    uint32_t cellCapacity, uint32_t lineCapacity, uint32_t* nextCell, uint32_t* nextLine);
// The page text image for a bitmap: 0, or VUMOOCR_ERR_REQ_NOMEMORY.
uint32_t makePageTextImage(const VUMOOCR_BITMAP* bitmap, PageTextImage* out);
void freePageTextImage(PageTextImage* image);

// Text blocks.
// Takes from the recognised text blocks every row that another block's row in the same direction
// holds (a line of ink read twice, in two overlapping blocks) and shrinks a block that lost rows to
// the rows it keeps; 0, or VUMOOCR_ERR_REQ_NOMEMORY.
uint32_t dropSecondReadings(tagDomainColor** domains, uint32_t count);
uint32_t callBinaryRecognition(PageTextImage* pageText, const VUMOOCR_PAGE* page,
                               const VUMOOCR_RECOGNIZE_PARAM* param, tagDomainColor* domain,
                               VUMOOCR_IMAGE* textImageRecord, void* region, int32_t type);
VUMOOCR_AREA AdjustAreaOffset(VUMOOCR_AREA rect, const AreaConversion* conversion);
tagRowColor* createRowWithCharSize(tagDomainColor* domain, uint8_t orientation, tagCharColor* const* chars,
                                   uint32_t count);
double getExpandRate(const tagRowColor* row);
void normalizeRowCharSize(uint32_t count, tagRowColor** rows, uint8_t orientation);
int32_t calcDomainAndRowCharSize(tagDomainColor* domain);
void changeTBtoFigureWithChildren(tagDomainColor* domain, const VUMOOCR_BITMAP* bitmap, int32_t sizeLimit);
int32_t isInvalidTextDomain(const tagDomainColor* domain);
int32_t isMaybePicture(const tagDomainColor* domain, const VUMOOCR_BITMAP* bitmap, int32_t sizeLimit);
int32_t IsLargeLowCertaintyCharLowVarianceContained(tagCharColor* const* chars, uint32_t count,
                                                    int32_t limit1, int32_t limit2, int32_t certaintyLimit,
                                                    const VUMOOCR_BITMAP* bitmap);

// Tables.
void freeTBContents(tagDomainColor* domain);
// Takes the listed domains out of the page's domain array, keeping the order of the others.
void unlinkDomainRefs(VUMOOCR_LAYOUT_STRUCTURE* layout, tagDomainColor* const* listed, uint32_t count);
void freeUnfixedTableResult(VUMOOCR_LAYOUT_STRUCTURE** result);

// Merges the cells of every table that overlap by more than resolution / 49 pixels both ways, nested
// tables first. 0 or VUMOOCR_ERR_REQ_NOMEMORY.
uint32_t RemoveOverlappingCell_chkDomains(int32_t resolution, VUMOOCR_LAYOUT_STRUCTURE* layout,
                                          tagDomainColor** domains, uint32_t count);
uint32_t RemoveOverlappingCell_removeCell(VUMOOCR_LAYOUT_STRUCTURE* layout, tagCellColor* kept,
                                          tagCellColor* removed);
void FreeDomainInCell(tagCellColor* cell);
int32_t getAreaDomainChars(const tagDomainColor* domain, VUMOOCR_AREA* box, VUMOOCR_AREA* box2);
// Reading order.
uint32_t Sort_domain_reading_order(tagDomainColor** domains, uint32_t count, int32_t link);
uint32_t Sort_cell_domain(VUMOOCR_LAYOUT_STRUCTURE* layout, tagDomainColor** domains, uint32_t count);

GR_END_C

#include <vector>

struct VUMOOCR_RECOG_REGION;
// Reads the table domain at index again as a page of its own (its ruled lines, cells and their text)
// and puts the result in the page: one table over the domain, anything else after the page's
// domains. *cancelled is set when the progress function asked to stop. With regions, the region
// records of the cells' text that hold words are added to it. 0 or an error word.
uint32_t callTableRecognition2(void* unused, const VUMOOCR_PAGE* page, const VUMOOCR_RECOGNIZE_PARAM* param,
                               VUMOOCR_LAYOUT_STRUCTURE* layout, uint32_t index, int32_t* cancelled,
                               std::vector<VUMOOCR_RECOG_REGION>* regions);

// Adds the slot of every text domain in the table's cells, nested tables included. 1, or 0.
int32_t extractTBinTable(std::vector<tagDomainColor**>* list, tagDomainColor* table);
// Text blocks of the page's own analysis (the first firstPass domains) against the text found in
// table cells: on a one-bit page a block over cell text is dropped; on a grey or colour page a block
// inside a cell that covers enough of a cell text moves into the cell (listed in moved, still in the
// page's array so that it is read) and the others are dropped. Blocks the table re-analysis added
// that overlap a remaining block are dropped. 0 or VUMOOCR_ERR_REQ_NOMEMORY.
uint32_t resolveCellTextOverlaps(VUMOOCR_LAYOUT_STRUCTURE* layout, uint32_t firstPass, int32_t binary,
                                 std::vector<tagDomainColor*>* moved);

namespace glyphread {

// The order of a colour page's domains after its large-character blocks became figures: reading order
// (Sort_domain_reading_order) unless a build registers its own (the older build orders by kind and
// position). 0, or an error word of the sort.
extern uint32_t (*gColourDomainOrder)(tagDomainColor** domains, uint32_t count);

} // namespace glyphread
