// Internal records behind the opaque handles of the public interface.
#pragma once

#include "PdfFile.h"

#include <QvSvcPDFMaker/QvSvcPDFMaker.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct QvPDFPage {
    QvPDFDocument* doc = nullptr;
    int index = 0; // 0-based
};

struct QvPDFDocument {
    qv::pdf::PdfFile file;
    uint64_t serial = 0;
    std::vector<std::unique_ptr<QvPDFPage>> pages;
    std::recursive_mutex lock;
    std::shared_ptr<void> rasteriser; // the rendering library's document, loaded on first use
};

struct QvImage {
    bool jpeg = false;
    int width = 0, height = 0;
    int bitsPerPixel = 0; // samples: 1, 8, 24, 32; JPEG: 8 x components
    int components = 0;
    int bytesPerRow = 0;
    bool adobeInverted = false; // CMYK JPEG written by Adobe software
    std::string data;
    // A JPEG image made from a file: the file stays open and its bytes are read only where they
    // are written (or asked for), so that a page goes from the file to the PDF without a copy held
    // in memory. data stays empty until then.
    int fd = -1;
    uint64_t fileLength = 0;

    QvImage() = default;
    QvImage(const QvImage&) = delete;
    QvImage& operator=(const QvImage&) = delete;
    ~QvImage();
    // The JPEG bytes in data, read from the file where the image was made from one; false when the
    // file no longer holds as many bytes as at the start.
    bool loadFileBytes();
};

bool qvpdfAcquireImage(QvPDFDocumentRef doc, int pageIndex, void** outData,
                       ImageDescriptionHandle_QueltPDFLib* outDesc, int* outRotation, bool ruleB,
                       bool* oldMono, size_t* outLen);

namespace qv::pdf {

// Writing contexts created and not yet saved or freed (for tests).
size_t openContextCount();

// JPEG frame header: false when the data hold no usable frame header.
bool readJpegInfo(const std::string& data, int& width, int& height, int& components, bool& adobe);

ImageDescription_QueltPDFLib** newDescription();

// Page helpers shared by the extraction, inspection and writing parts.
struct PageBoxes {
    double llx = 0, lly = 0, urx = 0, ury = 0;
    double width() const { return urx - llx; }
    double height() const { return ury - lly; }
};
bool readBox(PdfFile& f, const Object& arr, PageBoxes& out);
// The page's media box; US Letter when it has none (neither its own nor inherited).
bool mediaBox(PdfFile& f, int pageIndex, PageBoxes& out);
bool pageBox(PdfFile& f, int pageIndex, int box, PageBoxes& out); // 0 media, 1 crop, 2 bleed, 3 trim, 4 art
int pageRotation(PdfFile& f, int pageIndex);
bool pageContentStreams(PdfFile& f, const Object& page, std::vector<Object>& out);

} // namespace qv::pdf
