// Page segmentation entries of the flat interface: areas of a binary page (text blocks, tables,
// figures and the rest), tables and figures with their cells, and the recursive division into
// table cells. The element segmentation itself lives in src/regions; these entries prepare the
// image, label it, call the segmentation and hand the result over.
#pragma once

#include "glyphread/Label.h"
#include "glyphread/VumoOcr.h"
#include "tables/celllink/TableFrame4.h"

#include <cstdint>
#include <vector>

extern "C" {

// The areas of the image into the calling thread's held result (kind 3); textBlock 1 asks for
// text blocks. 0 or an error word; a page without areas gives 0x40008.
uint32_t ocr_segment(uint8_t mode, VUMOOCR_RESULT_SIZE* header, int32_t textBlock, VUMOOCR_IMAGE image);

// Tables and figures of the image's area into the caller's segment result; cancel (may be null) is
// asked before and after labelling, and a stop sets *cancelled and returns 0.
uint32_t ocr_tablefigure(VUMOOCR_CALLBACK cancel, int32_t threshold, int32_t* cancelled,
                         VUMOOCR_SEGMENT_RESULT* result, KK_CUTIMAGELIST* cutImages, VUMOOCR_IMAGE image);

// The table/figure segmentation of one labelled area (bits of width x height, rows of width / 8
// bytes): fills the domain, cell, ruled-line and corner lists of the result and adds cut-out
// images to the list. 0 or an error code.
int doc_tablefigure(const uint8_t* bits, int width, int height, const LB* labels, int labelCount,
                    int16_t resolution, int byteLeft, int top, VUMOOCR_SEGMENT_RESULT* result,
                    KK_CUTIMAGELIST* cutImages, VUMOOCR_CALLBACK cancel, int threshold, int* cancelled);
}

namespace glyphread::segment {

// A copy of the image's area rows from the byte holding its left edge, width / 8 bytes a row and
// height rows, clipped to the page (bytes beyond it stay white); null when memory runs out.
uint8_t* copyAreaRows(const VUMOOCR_IMAGE& image, int width, int height);

// Hands the list's cut-out images, pasted into a copy of the page, over to the result; 0, or
// 0x20001 when memory runs out (the result is left as it was).
uint32_t storeCutImage(VUMOOCR_SEGMENT_RESULT* result, const KK_CUTIMAGELIST& cuts,
                       const VUMOOCR_IMAGE& image);

// Frees the calling thread's held result: for a caller that cannot fetch it (its buffers could not
// be made), so that nothing half-fetched stays behind.
void dropHeldResult();

// The working width of an area: from the byte holding its left edge to its right edge, in whole bytes.
inline int workingWidth(const VUMOOCR_AREA& a) {
    return ((a.right - (a.left / 8) * 8) / 8) * 8 + 8;
}

} // namespace glyphread::segment
