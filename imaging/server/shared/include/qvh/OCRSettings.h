#pragma once

// The recognition settings file the home application starts the server with in mode 3.

#include <QString>

#include <cstdint>

namespace qvh {

class QvhImgOCRSettings {
public:
    QvhImgOCRSettings() = default;
    // bInitOK tells the outcome; the first six keys are required numbers.
    static QvhImgOCRSettings initWithContentOfFile(const QString& path);

    int32_t OCRMode = 0; // "OCR Mode" minus 1
    int32_t searchableOCRLang = 0;
    int32_t OCRLang = 0;
    int32_t localeInfo = 0;
    int32_t Resolution = 0;
    bool bGetMeta = false; // the negation of "Title Ressult"
    QString workingPath;   // the settings file's folder
    int32_t ocrType = 0;
    int32_t searchableOCR = 0;
    QString pdfPassword;
    int32_t OCRSource = 0;
    int32_t DocTypeStatus = -1;
    bool bInitOK = true;
};

} // namespace qvh
