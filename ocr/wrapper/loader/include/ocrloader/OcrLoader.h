// The engine loader's flat interface: it starts the suite's own OCR engine (libglyphread, from the
// loader's own folder) for one East-Asian language with the dictionary set of that language, and runs
// page, area and character recognition on it. Every function answers 0 or a 0x2xxxx code.
#pragma once

#include <stdint.h>

#include "glyphread/LayoutStructure.h"
#include "glyphread/TextImage.h"
#include "glyphread/VumoOcr.h"
#include "qv/pixel/ImageRecords.h"

#define OCRLOADER_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

// Codes of the loader beside the engine's own.
#define OCRLOADER_ERR_FATAL 0x10001
#define OCRLOADER_ERR_MEMORY 0x20001
#define OCRLOADER_ERR_NULL 0x20002
#define OCRLOADER_ERR_PROFILE 0x20004
#define OCRLOADER_ERR_LANGUAGE 0x20006
#define OCRLOADER_ERR_BITMAP 0x20008
#define OCRLOADER_ERR_EMPTY_AREA 0x20009
#define OCRLOADER_ERR_NOT_READY 0x2000E
#define OCRLOADER_ERR_DEPTH 0x60008

// The layouts the loader builds itself carry this in their root cell's kind.
#define OCRLOADER_OWN_LAYOUT 0x8000

// The region plug-in to connect: its file (the loader names its own) and the sub-engine's name.
typedef struct QUELTWRP_REGION_RECOG_EXT_OCR_OBJECT {
    const char* pluginFile;
    const char* engineName;
} QUELTWRP_REGION_RECOG_EXT_OCR_OBJECT;

OCRLOADER_API int32_t ocrloader_InitInstance(uint16_t language);
OCRLOADER_API int32_t ocrloader_ExitInstance(void);
OCRLOADER_API int32_t ocrloader_InitExtOcr(const QUELTWRP_REGION_RECOG_EXT_OCR_OBJECT* object);
OCRLOADER_API int32_t ocrloader_InitExtOcrAbbyy(const QUELTWRP_REGION_RECOG_EXT_OCR_OBJECT* object);
OCRLOADER_API int32_t ocrloader_EndExtOcr(void);
OCRLOADER_API int32_t ocrloader_EndExtOcrAbbyy(void);
OCRLOADER_API int32_t ocrloader_LoadLibrary(void);
OCRLOADER_API void ocrloader_UnLoadLibrary(void);

OCRLOADER_API int32_t ocrloader_ExecRecognition(const BITMAPINFO* bitmap, VUMOOCR_LAYOUT_STRUCTURE** out);
OCRLOADER_API int32_t ocrloader_ExecRecogSlctArea(const BITMAPINFO* bitmap, VUMOOCR_LAYOUT_STRUCTURE** out,
                                                  const VUMOOCR_AREA* area);
OCRLOADER_API int32_t ocrloader_FreeRecogResult(VUMOOCR_LAYOUT_STRUCTURE* layout);
OCRLOADER_API int32_t ocrloader_ExecRecogOneArea(const BITMAPINFO* bitmap, VUMOOCR_LAYOUT_STRUCTURE** out,
                                                 const VUMOOCR_AREA* area, int32_t unused,
                                                 VUMOOCR_PARAM param);
OCRLOADER_API int32_t ocrloader_ExecRecogOneChar(const VUMOOCR_AREA* area, tagCharColor* out,
                                                 VUMOOCR_IMAGE image, VUMOOCR_PARAM param);
OCRLOADER_API int32_t ocrloader_ExecBinarize(const BITMAPINFO* bitmap, BITMAPINFO** out,
                                             const VUMOOCR_AREA* area, int32_t unused);
OCRLOADER_API int32_t ocrloader_FreeBinarize(BITMAPINFO* bitmap);
OCRLOADER_API int32_t ocrloader_ExtractTextPara(unsigned resolution, int width, unsigned height,
                                                TEXTIMG_PARA* para, unsigned* outWidth, unsigned* outHeight,
                                                unsigned* outSize);
OCRLOADER_API int32_t ocrloader_ExecBitmapToTextImg(const BITMAPINFOHEADER* header, const uint8_t* bits,
                                                    int mode, uint8_t* out, TEXTIMG_PARA para);
OCRLOADER_API int32_t ocrloader_ExecRecogOneAreaColor(const KELVAIMG* image, const VUMOOCR_AREA* area,
                                                      VUMOOCR_RESULT* result);
OCRLOADER_API int32_t ocrloader_FreeRecogOneAreaColor(VUMOOCR_RESULT* result);

// Windows-style helpers kept beside the interface.
OCRLOADER_API char* itoa(int value, char* buffer, int radix);
OCRLOADER_API int IntersectRect(RECT* dst, const RECT* a, const RECT* b);
OCRLOADER_API int UnionRectLng(RECT* dst, const RECT* a, const RECT* b);

#ifdef __cplusplus
} // extern "C"
#endif
