#pragma once

// Page files for the preview's tests: JPEG pages, the suite's own PDFs (the PDF maker's, marked as
// the suite's) and PDFs the suite did not write.

#include "QvSvcPDFMaker/QvSvcPDFMaker.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSizeF>
#include <QString>

namespace qv::dazu::pagefiles {

// The JPEG with the comment segment `comment` right after the start of the image, as the suite's
// scanner writes it.
inline QByteArray withComment(const QByteArray& jpeg, const QByteArray& comment) {
    const int length = comment.size() + 2;
    return jpeg.left(2) + QByteArray("\xFF\xFE", 2) + char(length >> 8) + char(length & 0xFF) + comment +
           jpeg.mid(2);
}

// A one-colour page; with `comment`, its comment segment as the suite's scanner writes it.
inline QByteArray jpegOf(int w, int h, QColor colour = Qt::white, const QByteArray& comment = {}) {
    QImage page(w, h, QImage::Format_RGB32);
    page.fill(colour);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    page.save(&buffer, "JPEG", 90);
    return comment.isEmpty() ? jpeg : withComment(jpeg, comment);
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// `pages` scanned pages written by the PDF maker, marked as the suite's: grey 2 × 2.8-inch pages at
// 300 dpi, or `jpeg` as a scan at 300 dpi over `page` (in points).
inline bool writeSuitePdf(const QString& path, int pages = 1, QByteArray jpeg = {},
                          QSizeF page = QSizeF(144, 201.6)) {
    if (jpeg.isEmpty()) jpeg = jpegOf(600, 840, QColor(90, 90, 90));
    QvPDFContextRef pdf = nullptr;
    if (QvSvcPDFCreateEmptyFileWithQuartz(QFile::encodeName(path).constData(), &pdf) != 0) return false;
    QvSvcPDFSetPDFAttributeWithQuartz(pdf, "kCGPDFContextCreator", "Quvindra Zove");
    QvImageRef image = QvImageCreateWithJPEGData(jpeg.constData(), size_t(jpeg.size()));
    bool ok = image != nullptr;
    for (int i = 0; ok && i < pages; ++i)
        ok = QvSvcPDFAddImageWithQuartz(pdf, image, nullptr, 0, 300, 300,
                                        QvRect{0, 0, page.width(), page.height()}) == 0;
    if (image) QvImageRelease(image);
    char* kept = nullptr;
    const bool saved = QvSvcPDFSavePDFWithQuartzStatus(&pdf, &kept) == 0;
    if (kept) QvSvcPDFFreeData(kept);
    return ok && saved;
}

// A PDF of `pages` A6 pages that the suite did not write.
inline bool writeOtherPdf(const QString& path, int pages) {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A6));
    QPainter painter(&writer);
    for (int i = 0; i < pages; ++i) {
        if (i) writer.newPage();
        painter.fillRect(QRect(0, 0, 400, 400), Qt::black);
    }
    return painter.end();
}

} // namespace qv::dazu::pagefiles
