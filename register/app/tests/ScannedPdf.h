#pragma once
// A PDF of image pages without text, as the scan daemon writes it: each page drawn by the page
// generator from its lines and put in by the suite's PDF maker; with `creator`, the creator text the
// daemon gives the PDFs it hands over.

#include "QvSvcPDFMaker/QvSvcPDFMaker.h"
#include "qv/pagegen/PageGen.h"

#include <QFile>
#include <QString>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qv::reg::testing {

inline bool writeScannedPdf(const QString& path, const std::vector<std::vector<std::string>>& pages,
                            const char* creator = nullptr) {
    QvPDFContextRef pdf = nullptr;
    if (QvSvcPDFCreateEmptyFileWithQuartz(QFile::encodeName(path).constData(), &pdf) != 0) return false;
    bool ok = creator == nullptr || QvSvcPDFSetPDFAttributeWithQuartz(pdf, "Creator", creator) == 0;
    for (const auto& lines : pages) {
        qv::pagegen::PageLayout layout;
        layout.dpi = 200;
        layout.widthPx = 1654;
        layout.heightPx = 2339;
        layout.fontPt = 16;
        layout.givenLines = lines;
        const std::optional<qv::pagegen::Page> page = qv::pagegen::render(layout);
        const std::string jpegPath = QFile::encodeName(path + ".page.jpg").toStdString();
        ok = ok && page && qv::pagegen::writeJpeg(*page, jpegPath);
        std::ifstream in(jpegPath, std::ios::binary);
        const std::string jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        QFile::remove(QString::fromStdString(jpegPath));
        QvImageRef image = ok ? QvImageCreateWithJPEGData(jpeg.data(), jpeg.size()) : nullptr;
        ok = ok && image != nullptr &&
             QvSvcPDFAddImageWithQuartz(pdf, image, nullptr, 10, 200, 200,
                                        QvRect{0, 0, 1654 * 72.0 / 200, 2339 * 72.0 / 200}) == 0;
        if (image != nullptr) QvImageRelease(image);
    }
    char* kept = nullptr;
    ok = QvSvcPDFSavePDFWithQuartzStatus(&pdf, &kept) == 0 && ok;
    if (kept != nullptr) QvSvcPDFFreeData(kept);
    return ok;
}

} // namespace qv::reg::testing
