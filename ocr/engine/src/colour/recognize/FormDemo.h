// The form-demo running mode: its settings file, form_demo.properties in the working directory, the
// hand-over of table cells to the form-recognition text-pattern extraction, and the records of that
// extraction (which answers "not supported" in this engine).
#pragma once

#include <stdint.h>

#include "glyphread/GrExport.h"
#include "glyphread/LayoutStructure.h"
#include "glyphread/WinTypes.h"

extern "C" {

// 1 selects the form-demo mode; 0 unless a host sets it.
GR_API extern int32_t gRunningMode;

#define FORM_DEMO_FILE_NAME "form_demo.properties"
// Longest folder or name value; longer values are refused, never cut.
#define FORM_DEMO_MAX_TEXT 255

typedef struct tagFORM_DEMO_OPTIONS {
    int32_t niblack_area;
    float niblack_k;
    int32_t ext_char_likelyhood_th;
    int32_t rm_line_likelyhood_th;
    int32_t edge_th_for_line_extract;
    int32_t smoothing_filter;
    int32_t reserved;
} FORM_DEMO_OPTIONS;

// Everything the file can hold; a key missing from the file leaves its field as it was.
typedef struct tagFORM_DEMO_SETTINGS {
    FORM_DEMO_OPTIONS options;
    int32_t th1, th2, cx1, cx2, cy1, cy2;
    char output_folder[FORM_DEMO_MAX_TEXT + 1]; // empty when absent
    char output_name[FORM_DEMO_MAX_TEXT + 1];
} FORM_DEMO_SETTINGS;

// Image record of the form-recognition extractors.
typedef struct tagFR_IMAGE {
    BITMAPINFO* dib; // owned copy
    int32_t value;   // the resolution handed in
    int32_t left, top, right, bottom;
    int32_t reserved1, reserved2;
    int16_t reserved3;
    int32_t kind; // 2
} FR_IMAGE;

// Four corners as x, y pairs: (right, top), (left, top), (right, bottom), (left, bottom).
typedef struct tagFR_QUAD {
    int32_t xy[8];
} FR_QUAD;
typedef struct tagFR_REGION {
    FR_QUAD* quad;
} FR_REGION;
typedef struct tagFR_ESTIMATED_OUTPUT {
    int32_t count;
    FR_REGION** regions;
} FR_ESTIMATED_OUTPUT;

// Reads the file; 1 when it was read, 0 when it cannot be opened (nothing changes then).
int readFormDemoSettings(FORM_DEMO_SETTINGS* settings);
// The cell hand-over's keys only.
int readFormDemoParam(FORM_DEMO_OPTIONS* options, int32_t* th1, int32_t* th2, int32_t* cx1, int32_t* cx2,
                      int32_t* cy1, int32_t* cy2);
// 1, or 0 when the bitmap copy cannot be allocated.
int setFrImage(FR_IMAGE* image, const BITMAPINFO* bitmap, const VUMOOCR_AREA* area, int32_t value);
void freeFrImage(FR_IMAGE* image);
// 1 when a text pattern was extracted for the cell (output then released with
// FormRecog_FreeEstimatedOutput), else 0.
int ExtractTextPattern_forFormDemo(const BITMAPINFO* cellBitmap, const tagCellColor* cell, int32_t resolution,
                                   int enable, FR_ESTIMATED_OUTPUT* output);

// The form-recognition extractors. Both answer FR_NOT_SUPPORTED here and leave their outputs alone.
#define FR_NOT_SUPPORTED 4
typedef struct tagFR_STAMP_RESULT {
    FR_QUAD* quad;                    // in: the stamp rectangle
    BITMAPINFO* stampFree;            // out: the page without the stamp (same size)
    BITMAPINFO* pattern;              // out: the text under the stamp
    int32_t left, top, right, bottom; // out: the pattern's rectangle in the image record
} FR_STAMP_RESULT;
// One extractor serves the colour tables' form-demo cells and the keyword module's label regions: each
// hands its own image, parameter and output records (see also forms/keyword/KeyWordImage.h).
GR_API int32_t FormRecog_ExtractTextPattern(const void* image, int32_t flags, const void* param,
                                            void* output);
void FormRecog_FreeEstimatedOutput(FR_ESTIMATED_OUTPUT* output);
int FormRecog_ExtractStamp(const FR_IMAGE* image, int32_t window, float k, int32_t a, int32_t b, int32_t c,
                           int32_t d, FR_STAMP_RESULT* result);
}
