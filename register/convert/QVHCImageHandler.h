#pragma once

// The PDFs the converter makes of earlier products' pictures: one page per picture, of the
// picture's own size in points, and the join of PDFs page after page, each named as made by this
// suite. Nothing throws; a failure is a false result with a warning in the log, and the
// destination is written only whole.

#include <QString>
#include <QStringList>

namespace qv::reg {

class QVHCImageHandler {
public:
    // A PDF of the pictures at `srcPaths`, in order, written to `dstPath`.
    static bool imageToPdf(const QStringList& srcPaths, const QString& dstPath);
    // The pages of the PDFs at `srcPaths`, in order, written to `combinedPath`.
    static bool joinPdf(const QStringList& srcPaths, const QString& combinedPath);

    // The creator every PDF made here names.
    static constexpr const char* kCreator = "Quvindra Zove";
    // The largest picture read, in megabytes of decoded pixels.
    static constexpr int kPictureLimitMB = 512;

private:
    // A one-page PDF of the picture's bytes at `pdfPath`; false for data that is no picture.
    static bool convertToPDF(const QByteArray& imgData, const QString& pdfPath);
};

} // namespace qv::reg
