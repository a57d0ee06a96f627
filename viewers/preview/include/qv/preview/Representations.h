#pragma once

// What the preview views draw: the PDF representation (a document of several pages with a current
// page, its page bounds and the page drawn into a picture) and the picture of an image file, with the
// workspace icon of a file and the framework's picture resources.

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <mutex>

namespace Poppler {
class Document;
}

#define QV_PREVIEW_EXPORT __attribute__((visibility("default")))

namespace qv::preview {

class QV_PREVIEW_EXPORT PdfRep {
public:
    // Null when the document cannot be read or stays locked with the password given.
    static std::shared_ptr<PdfRep> fromFile(const QString& path, const QString& password = {});
    static std::shared_ptr<PdfRep> fromData(const QByteArray& data, const QString& password = {});
    ~PdfRep();

    int pageCount() const;
    int currentPage() const; // from 0
    void setCurrentPage(int index);
    // The page's bounds in points, turned by the page's own rotation; empty outside the document.
    QRectF boundsForPage(int index) const;
    QRectF bounds() const { return boundsForPage(currentPage()); }
    // The page drawn to fill `pixels` (its own rotation applied); null when it cannot be drawn.
    QImage render(int index, const QSize& pixels) const;

private:
    PdfRep() = default;
    std::unique_ptr<Poppler::Document> doc_;
    int current_ = 0;
    mutable std::recursive_mutex lock_; // poppler's document is used from one thread at a time
};
using PdfRepRef = std::shared_ptr<PdfRep>;

// Pictures larger than this many pixels are refused before decoding.
inline constexpr qint64 kMaxImagePixels = 92390544;

// The picture of an image file with its resolution; null when it cannot be read or is too large.
QV_PREVIEW_EXPORT QImage loadImageRep(const QString& path);
// The pixel size of an image file without decoding it; invalid when it cannot be read.
QV_PREVIEW_EXPORT QSize imagePixelSize(const QString& path);
// A picture's size in points: its pixels at its resolution (72 dpi when it has none).
QV_PREVIEW_EXPORT QSizeF sizeInPoints(const QImage& image);

// The desktop's icon for the file's type, 32 × 32 points; a drawn document sheet when the desktop
// theme has none.
QV_PREVIEW_EXPORT QImage fileIcon(const QString& path);

// The folder of the framework's pictures ("pdf", "jpeg", "pdf_lock").
QV_PREVIEW_EXPORT QString resourceFolder();
QV_PREVIEW_EXPORT QString pathForResource(const QString& name, const QString& type);

} // namespace qv::preview
