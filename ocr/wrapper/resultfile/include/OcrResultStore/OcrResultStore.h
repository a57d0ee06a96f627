// The OCR result file library: one page of OCR results on disk. Callers load the library by path and
// bind the three functions by name. Each returns 0 on success and -1 on failure.
#pragma once

#include "ocrhub/OcrResults.h"

#define OCRRESULTSTORE_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

enum {
    OCRRESULT_OK = 0,
    OCRRESULT_FAILED = -1,
    OCRRESULT_FILE_VERSION = 2, // the version the writer stores; 3 and above are refused
};

OCRRESULTSTORE_EXPORT int SaveOCRResultFile(_OcrPageResults* pOcrResult, const char* szFilePath);
OCRRESULTSTORE_EXPORT int LoadOCRResultFile(const char* szFilePath, _OcrPageResults* pOcrResult);
OCRRESULTSTORE_EXPORT int FreeMemoryOCRResultFile(_OcrPageResults* pOcrResult);

#ifdef __cplusplus
} // extern "C"
#endif
