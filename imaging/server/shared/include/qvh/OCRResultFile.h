#pragma once

// The workers' OCR result files, read through the suite's result-file library (libOcrResultStore.so,
// loaded at run time from the suite's library folder; $QV_OCR_RESULT_LIBRARY names another file).

#include "ocrhub/OcrResults.h"

#include <QString>

namespace qvh {

// 0 with *results filled (release it with freeOCRResult); -1 when the library or its entries are
// missing; the library's code when the file does not load.
int loadOCRResultFile(const QString& path, _OcrPageResults* results);
void freeOCRResult(_OcrPageResults* results);

} // namespace qvh
