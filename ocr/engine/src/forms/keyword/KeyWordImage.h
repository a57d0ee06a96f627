// Labels and binary images of the keyword module: noise removal and merging of labels before
// label recognition, the text-pattern image helpers and the settings they read.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "glyphread/Dib.h"
#include "glyphread/GrExport.h"
#include "glyphread/Label.h"
#include "glyphread/LayoutStructure.h"
#include "glyphread/TextImage.h"
#include "glyphread/VumoOcr.h"

#ifdef __cplusplus
extern "C" {
#endif

// Parameters of the form-recognition text-pattern extractor; zero-filled before the file is read.
typedef struct tagTEXT_PATTERN_PARAM {
    int32_t niblack_area;
    float niblack_k;
    int32_t ext_char_likelyhood_th;
    int32_t rm_line_likelyhood_th;
    int32_t edge_th_for_line_extract;
    int32_t smoothing_filter;
    int32_t reserved;
} TEXT_PATTERN_PARAM;

// The text image's expansion factor over the reduced page image, and its geometry.
typedef struct tagTEXT_IMAGE_INFO {
    uint32_t expansion;
    TEXTIMG_PARA geometry;
} TEXT_IMAGE_INFO;

// The contrast mode the text image of a colour or grey page is made with (flags of
// vumo_ocr_BitmapToTextImg); process-wide, 0 unless set.
extern int32_t gContrastFreeMode;

// The engine's binary text image of a reduced page image (a DIB): a copy of a two-colour image
// (expansion 1), else the enlarged text image of a grey or colour one, with the bitmap record's
// area and exclusions scaled. 0; 1 when the copy, the buffer or the area copy fails; otherwise
// the error word of the text-image calls.
GR_API int32_t convertToTextBinaryImage(const VUMOOCR_BITMAP* bitmap, const BITMAPINFOHEADER* reduced,
                                        VUMOOCR_IMAGE* text, TEXT_IMAGE_INFO* info);
// The form-recognition text-pattern extractor (defined with the colour tables' form-demo mode, which
// hands it cells too). The form-recognition component of this engine extracts nothing: it answers 4
// (failure) and leaves the output empty.
GR_API int32_t FormRecog_ExtractTextPattern(const void* image, int32_t flags, const void* param,
                                            void* output);
// The text-pattern image: a copy of the text image in which label-sized regions that pass the
// windows of form_demo.properties2 would be replaced by the extractor's output. 0, 0x10001, or
// the labelling error as an error word of category 0x20000.
GR_API int32_t ExtractTextPatternImage(const BITMAPINFO* dib, int32_t resolution, const VUMOOCR_IMAGE* text,
                                       const TEXT_IMAGE_INFO* info, VUMOOCR_IMAGE* pattern);
// Keeps labels smaller than maximum - 1 both ways and at least minimum one way, renumbered;
// returns how many.
GR_API int32_t LabelNoizeRemove(LB* labels, int32_t count, int32_t minimum, int32_t maximum);
// Merges labels within a horizontally and b vertically into runs, in passes; returns the count.
GR_API int32_t MergeNearLabel(LB* labels, int32_t count, int32_t a, int32_t b);
// Appends the character candidates made of mutually nearest pieces within size (stacked, then
// side by side) to the labels (tracked allocator). 0, 0x10001 or the word of nest2d.
GR_API int32_t MergeNearLabel2(LB** labels, uint16_t* count, int32_t size);
// Label readings of the last result making: lines and single characters sent to the recogniser.
extern int32_t EXT_vumo_ocr_char3;
extern int32_t EXT_vumo_ocr_text3;
// Recognises the black components of the image's area into result, which holds no characters:
// mode 0 reads runs of components as text lines (one row per run appended to the rows), another
// mode reads merged character candidates, narrow ones as single characters. Characters come
// back in page coordinates (text image over info's expansion, times scale). 0 (also for a blank
// image), 0x10001, the labelling error as a word of category 0x20000, or the recogniser's word;
// no character is left in result on failure.
GR_API int32_t OcrCharacter(VUMOOCR_IMAGE* image, const VUMOOCR_RECOGNIZE_PARAM* options,
                            const TEXT_IMAGE_INFO* info, VUMOOCR_LAYOUT_STRUCTURE* result, int32_t scale,
                            const uint16_t* codes, int32_t codeCount, int32_t mode);
// The recogniser's settings from the parameter record: the mode byte capped at 2, the flag word as
// categories and the flag byte as post-processing.
GR_API VUMOOCR_PARAM kw_RecogniserParam(const VUMOOCR_RECOGNIZE_PARAM* options);
// The label regions read as text lines (with a row each) or as characters (without rows); regions
// smaller than 30 R / 400 both ways (15 R / 400 with a code list) are not read.
GR_API int32_t idet_ocr_char(VUMOOCR_IMAGE* image, const LB* labels, int32_t count,
                             const VUMOOCR_RECOGNIZE_PARAM* options, VUMOOCR_LAYOUT_STRUCTURE* result,
                             const uint16_t* codes, int32_t codeCount);
GR_API int32_t idet_ocr_char3(VUMOOCR_IMAGE* image, const LB* labels, int32_t count,
                              const VUMOOCR_RECOGNIZE_PARAM* options, VUMOOCR_LAYOUT_STRUCTURE* result,
                              const uint16_t* codes, int32_t codeCount);
// The smallest side a label region must reach at least one way to be read.
GR_API int32_t idet_SizeThreshold(int32_t resolution, int32_t codeCount);
// The image enlarged n times, areas included. 0 or 0x10001.
GR_API int32_t SubPixelBinaryImage(const VUMOOCR_IMAGE* src, int32_t n, VUMOOCR_IMAGE* dst);
// Pastes src with its top-left pixel at the rectangle's top-left, within both images.
GR_API int32_t CopyBinaryImageArea(const VUMOOCR_IMAGE* src, const VUMOOCR_AREA* rect, VUMOOCR_IMAGE* dst);
// The path of a fixed-name form data file: in the folder GLYPHREAD_FORM_DATA_DIR names when set,
// else in the working folder. 0 when the path does not fit.
GR_API int32_t kw_FormDataPath(const char* name, char* path, size_t size);
// Reads form_demo.properties2: 1 when read, 0 when it cannot be opened (nothing written). Bounds
// the file does not name are 0 (lower) and INT_MAX (upper).
GR_API int32_t readFormDemoParam2(TEXT_PATTERN_PARAM* param, int32_t* x1, int32_t* x2, int32_t* y1,
                                  int32_t* y2, int32_t* dx1, int32_t* dx2, int32_t* dy1, int32_t* dy2);

#ifdef __cplusplus
}
#endif
