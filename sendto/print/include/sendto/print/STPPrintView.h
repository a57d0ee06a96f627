#pragma once

// The print view: the pages of the PDF files to print, one page per sheet, each turned to the paper
// when asked, shrunk to the printable area when asked (never enlarged), and put at the top left of
// the printable area or in its centre. Geometry is in points with the origin at the paper's lower
// left, as the print system gives it; the pages are drawn with poppler into the printer's painter.

#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QStringList>

#include <memory>
#include <vector>

class QPainter;
class QPrinter;

namespace Poppler {
class Document;
}

namespace qv::sendto::print {

// The print layout shared by the plug-in, the view and the print dialog's pane.
struct PlugSetting {
    int copies = 1;
    bool collate = true;
    bool allPages = true;
    int firstPage = 1;
    int lastPage = 1;
    bool scale = false;   // shrink pages to the printable area
    bool center = true;   // centre pages
    bool rotate = true;   // turn pages to the paper
    bool saveFile = true; // leave the scanned files
    bool showPanel = true;
};
PlugSetting& plugSetting();

// Whether a page of this size is turned on paper of this orientation.
bool shouldRotate(bool rotateFlag, bool landscapePaper, double pageWidth, double pageHeight);
// The page rectangle shrunk to the printable area when `scale` is set.
QRectF adjustRectByPaperSize(const QRectF& page, bool rotated, const QRectF& imageable, bool scale);
// The translation applied after the rotation: the page's origin in the (turned) drawing space.
QPointF pageOffset(const QRectF& page, bool rotated, bool center, const QSizeF& paper,
                   const QRectF& imageable);

class STPPrintView {
public:
    STPPrintView();
    ~STPPrintView();

    // Opens each path as a PDF (unreadable ones are skipped); false without a page.
    bool setFiles(const QStringList& paths);
    int pageCount() const { return pageCount_; }
    // The document and page index of a page counted over all files from 1.
    bool locatePage(int pageNumber, int* document, int* index) const;
    QSizeF pageSize(int pageNumber) const;

    // Draws page `pageNumber` on a sheet of `paper` with its printable area (both in points, origin
    // at the lower left) into `painter`, whose coordinates are the sheet's at `dotsPerPoint`.
    void drawPage(QPainter* painter, int pageNumber, const QSizeF& paper, const QRectF& imageable,
                  bool landscapePaper, double dotsPerPoint) const;

    // Prints every page on `printer`; false when the printer refused the job (`error` says why).
    // The sheets are made as a PDF in which each page lies as a form object, its text kept as text;
    // a printer writing a PDF file gets that file, a print queue gets it as one job.
    bool printAll(QPrinter* printer, QString* error = nullptr) const;
    // Writes the sheets of the pages `first` to `last` on paper of `layout` to `path`.
    bool writeSheets(const QString& path, const QPageLayout& layout, int first, int last,
                     QString* error) const;

private:
    std::vector<std::unique_ptr<Poppler::Document>> documents_;
    QStringList files_;
    std::vector<QString> documentPaths_;
    int pageCount_ = 0;
};

} // namespace qv::sendto::print
