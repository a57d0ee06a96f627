// The lines of an OCR result file as plain objects, for the file-name personalisation framework.
#pragma once

#include "ocrhub/OcrResults.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

#define RECOGNITIONFEED_EXPORT __attribute__((visibility("default")))

// One text line of a page, its rectangle in the coordinates of the OCR result.
class RECOGNITIONFEED_EXPORT OcrLine {
public:
    QString lineText;
    int64_t top = 0;
    int64_t bottom = 0;
    int64_t left = 0;
    int64_t right = 0;
};

class RECOGNITIONFEED_EXPORT RecognitionFeed {
public:
    // The lines of the result file at `path` in page order (block by block, line by line); nothing for
    // an empty path, a missing result library or a file that does not load.
    static std::optional<QList<OcrLine>> loadOcrResultFileWrapper(const QString& path);
    // Appends one line per line of the page that has a text.
    static void extractLinesFromResult(const _OcrPageResults* page, QList<OcrLine>& result);
};
