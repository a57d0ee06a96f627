/*
 * Lays out pages of several PDF files on sheets of paper, either drawn with a QPainter or written
 * as a new PDF that is saved or sent to a CUPS queue. setFiles comes first: it loads the documents
 * and gives their pages one continuous numbering from 1, which the other methods use. drawPage and
 * writeSheets run the same three layout functions, shouldRotate, adjustRectByPaperSize and
 * pageOffset, so a change there moves both. Layout is in points with the origin at the sheet's
 * lower left. The options come from the shared plugSetting(), read at the time of the call.
 */
#include "sendto/print/STPPrintView.h"

#include <poppler/qt6/poppler-qt6.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QTemporaryDir>

#include <cups/cups.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/QUtil.hh>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qv::sendto::print {

// One instance for the whole process, returned by reference: a change made through it applies to
// the next drawPage or printAll.
PlugSetting& plugSetting() {
    static PlugSetting setting;
    return setting;
}

// A page is turned only when its long side lies across the paper's long side. Square pages stay as
// they are on either orientation.
bool shouldRotate(bool rotateFlag, bool landscapePaper, double w, double h) {
    return rotateFlag && ((!landscapePaper && w > h) || (landscapePaper && h > w));
}

// Shrinks but never enlarges, with one factor for both sides. The returned rectangle keeps the
// page's own unturned axes even when rotated is set; only the comparison swaps the sides. An
// 842x595 page turned onto a 559x806 area gives sx 559/595 = 0.939 and sy 806/842 = 0.957, so it
// becomes about 791x559.
QRectF adjustRectByPaperSize(const QRectF& page, bool rotated, const QRectF& imageable, bool scale) {
    if (!scale || page.width() <= 0 || page.height() <= 0) return page;
    const float sx = float(rotated ? imageable.width() / page.height() : imageable.width() / page.width());
    const float sy = float(rotated ? imageable.height() / page.width() : imageable.height() / page.height());
    if (sx >= 1 && sy >= 1) return page;
    const double factor = std::min(sx, sy);
    return QRectF(page.x(), page.y(), page.width() * factor, page.height() * factor);
}

// The offset applies after the quarter turn, which sends (x, y) to (-y, x); for a turned page tx
// therefore moves it up the sheet and ty, negated, across it. Without centering the page goes to
// the top left of the printable area: with ib at (18, 18) sized 559x806, a 400x500 page gets (18,
// 324), its top edge at 824.
QPointF pageOffset(const QRectF& r, bool rotated, bool center, const QSizeF& paper, const QRectF& ib) {
    const double pw = paper.width(), ph = paper.height();
    // Distance from the printable area's centre to the paper's centre. Subtracting it below
    // centres the page in the printable area, not on the sheet, when the margins are uneven.
    const double dx = (pw - ib.width()) * 0.5 - ib.x();
    const double dy = (ph - ib.height()) * 0.5 - ib.y();
    double tx = 0, ty = 0;
    if (rotated && center) {
        tx = (ph - r.width()) * 0.5 - dy;
        ty = -((pw - r.height()) * 0.5 + r.height() - dx);
    } else if (rotated) {
        tx = ib.y() + ib.height() - r.width();
        ty = -r.height() - ib.x();
    } else if (center) {
        tx = (pw - r.width()) * 0.5 - dx;
        ty = (ph - r.height()) * 0.5 - dy;
    } else {
        tx = ib.x();
        ty = ib.y() + ib.height() - r.height();
    }
    return QPointF(double(float(tx)), double(float(ty)));
}

STPPrintView::STPPrintView() = default;
STPPrintView::~STPPrintView() = default;

// Replaces the earlier set. Files that fail to load, need a password or have no pages are skipped
// without stopping the rest, and take no page numbers. documents_ and documentPaths_ must stay
// parallel, because writeSheets reopens the accepted paths in this order. Returns false when no
// page is left.
bool STPPrintView::setFiles(const QStringList& paths) {
    files_ = paths;
    documents_.clear();
    documentPaths_.clear();
    pageCount_ = 0;
    for (const QString& path : paths) {
        std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
        if (!document || document->isLocked() || document->numPages() <= 0) continue;
        document->setRenderHint(Poppler::Document::Antialiasing);
        document->setRenderHint(Poppler::Document::TextAntialiasing);
        document->setRenderBackend(Poppler::Document::QPainterBackend);
        pageCount_ += document->numPages();
        documents_.push_back(std::move(document));
        documentPaths_.push_back(path);
    }
    if (pageCount_ > 0) return true;
    documents_.clear();
    documentPaths_.clear();
    return false;
}

// Turns a number over all documents into a document and a zero-based index. With documents of 3
// and 5 pages, page 4 leaves 1 after the first and gives document 1, index 0. The outputs are
// untouched when it returns false.
bool STPPrintView::locatePage(int pageNumber, int* document, int* index) const {
    if (pageNumber < 1 || pageNumber > pageCount_) return false;
    int remaining = pageNumber;
    for (size_t d = 0; d < documents_.size(); ++d) {
        const int pages = documents_[d]->numPages();
        if (remaining <= pages) {
            *document = int(d);
            *index = remaining - 1;
            return true;
        }
        remaining -= pages;
    }
    return false;
}

// Size in points; an empty size stands for a number out of range or a page that could not be
// opened.
QSizeF STPPrintView::pageSize(int pageNumber) const {
    int d = 0, i = 0;
    if (!locatePage(pageNumber, &d, &i)) return {};
    const std::unique_ptr<Poppler::Page> page = documents_[size_t(d)]->page(i);
    return page ? page->pageSizeF() : QSizeF();
}

void STPPrintView::drawPage(QPainter* painter, int pageNumber, const QSizeF& paper, const QRectF& ib,
                            bool landscapePaper, double dotsPerPoint) const {
    int d = 0, i = 0;
    if (!locatePage(pageNumber, &d, &i)) return;
    const std::unique_ptr<Poppler::Page> page = documents_[size_t(d)]->page(i);
    if (!page) return;
    const PlugSetting& setting = plugSetting();
    const QSizeF size = page->pageSizeF();
    const bool rotated = shouldRotate(setting.rotate, landscapePaper, size.width(), size.height());
    const QRectF r = adjustRectByPaperSize(QRectF(QPointF(0, 0), size), rotated, ib, setting.scale);
    const QPointF offset = pageOffset(r, rotated, setting.center, paper, ib);

    painter->save();
    // The sheet in points, origin at the lower left and y upwards, as the layout is given.
    painter->scale(dotsPerPoint, dotsPerPoint);
    painter->translate(0, paper.height());
    painter->scale(1, -1);
    // The clip is set before the turn because ib is given in the sheet's axes, not the page's.
    painter->setClipRect(ib);
    if (rotated) painter->rotate(90); // a quarter turn counter-clockwise in this space
    painter->translate(offset);
    // The page itself is drawn top down, at its own size scaled into r.
    painter->translate(r.x(), r.y() + r.height());
    painter->scale(r.width() / size.width(), -r.height() / size.height());
    // Poppler sets the painter's transform outright while it draws: the page is recorded first and
    // replayed under the layout's transform.
    QPicture picture;
    QPainter recorder(&picture);
    // At 72 dpi one recorded unit is one point, which is what the scale by r over size expects.
    page->renderToPainter(&recorder, 72.0, 72.0);
    recorder.end();
    painter->drawPicture(0, 0, picture);
    painter->restore();
}

namespace {

// Fixed notation with a decimal point whatever the locale: PDF syntax has no exponents and no
// decimal comma.
std::string number(double v) {
    return QString::number(v, 'f', 4).toStdString();
}

} // namespace

// Builds one sheet for each page from first to last, wrapping the source page as a form XObject so
// that it stays vector content. qpdf reports unreadable input and failed writes by exception,
// which ends the whole output with false and the message in error, if given.
bool STPPrintView::writeSheets(const QString& path, const QPageLayout& layout, int first, int last,
                               QString* error) const {
    const QRectF full = layout.fullRect(QPageLayout::Point);
    const QRectF paint = layout.paintRect(QPageLayout::Point);
    const QSizeF paper = full.size();
    // The printable area with the origin at the lower left, as the layout functions take it.
    const QRectF ib(paint.x(), paper.height() - paint.y() - paint.height(), paint.width(), paint.height());
    const bool landscape = layout.orientation() == QPageLayout::Landscape;
    const PlugSetting& setting = plugSetting();
    try {
        QPDF sheets;
        sheets.emptyPDF();
        QPDFPageDocumentHelper out(sheets);
        // The copied forms may fetch their stream data only when the writer runs, so the source
        // documents are kept alive until then.
        std::vector<std::unique_ptr<QPDF>> sources;
        int n = 0;
        for (const QString& file : documentPaths_) {
            auto source = std::make_unique<QPDF>();
            const QByteArray name = QFile::encodeName(file);
            source->processFile(name.constData());
            for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*source).getAllPages()) {
                // The increment comes first so that pages outside the range are counted too; n has
                // to match the numbering of locatePage, since pageSize(n) looks the page up by it.
                if (++n < first || n > last) continue;
                const QSizeF size = pageSize(n);
                if (size.isEmpty()) continue;
                const bool rotated = shouldRotate(setting.rotate, landscape, size.width(), size.height());
                const QRectF r =
                    adjustRectByPaperSize(QRectF(QPointF(0, 0), size), rotated, ib, setting.scale);
                const QPointF offset = pageOffset(r, rotated, setting.center, paper, ib);
                // Passing true works the page's own /Rotate into the form, in line with the size
                // from Poppler, which also allows for it.
                QPDFObjectHandle form = sheets.copyForeignObject(page.getFormXObjectForPage(true));
                QPDFObjectHandle sheet = sheets.makeIndirectObject(
                    QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 " + number(paper.width()) + " " +
                                            number(paper.height()) + "] /Resources << /XObject << >> >> >>"));
                // The name can be the same on every sheet because each has its own resource
                // dictionary.
                sheet.getKey("/Resources").getKey("/XObject").replaceKey("/Fx0", form);
                QPDFPageObjectHelper placed(sheet);
                // Clipped to the printable area, turned a quarter counter-clockwise when the page is
                // turned, moved by the offset and fitted into the page's rectangle.
                std::string content = "q " + number(ib.x()) + " " + number(ib.y()) + " " +
                                      number(ib.width()) + " " + number(ib.height()) + " re W n\n";
                // Maps (x, y) to (-y, x) and must precede the offset. An 842x595 page filling a
                // 595x842 sheet has offset (0, -595), so its lower left corner lands at (595, 0),
                // the sheet's lower right.
                if (rotated) content += "0 1 -1 0 0 0 cm\n";
                content += "1 0 0 1 " + number(offset.x()) + " " + number(offset.y()) + " cm\n";
                // The rectangle takes lower left and upper right corners; with y upwards r.top()
                // is the lower edge. Shrinking and expanding are both allowed, so the form fills
                // r.
                content += placed.placeFormXObject(form, "/Fx0",
                                                   QPDFObjectHandle::Rectangle(r.left(), r.top(),
                                                                               r.left() + r.width(),
                                                                               r.top() + r.height()),
                                                   true, true, true);
                content += "\nQ\n";
                sheet.replaceKey("/Contents", QPDFObjectHandle::newStream(&sheets, content));
                out.addPage(placed, false);
            }
            sources.push_back(std::move(source));
        }
        if (out.getAllPages().empty()) {
            if (error) *error = QStringLiteral("There is no page to print.");
            return false;
        }
        // The writer keeps the name until it has written.
        const QByteArray name = QFile::encodeName(path);
        QPDFWriter writer(sheets, name.constData());
        writer.setStaticID(false);
        writer.write();
        return true;
    } catch (const std::exception& e) {
        if (error) *error = QString::fromUtf8(e.what());
        return false;
    }
}

bool STPPrintView::printAll(QPrinter* printer, QString* error) const {
    if (pageCount_ == 0) return false;
    // Has to precede the pageLayout() copy below. In full-page mode the layout ignores margins, so
    // the paint rectangle writeSheets reads is the whole sheet.
    printer->setFullPage(true);
    const PlugSetting& setting = plugSetting();
    // Out-of-range settings are pulled in, and last never falls below first: with 10 pages, 4 to
    // 20 prints 4 to 10, and 8 to 3 prints page 8 alone. The check for zero pages above keeps both
    // clamp ranges valid.
    const int first = setting.allPages ? 1 : std::clamp(setting.firstPage, 1, pageCount_);
    const int last = setting.allPages ? pageCount_ : std::clamp(setting.lastPage, first, pageCount_);
    const QPageLayout layout = printer->pageLayout();
    // A printer that writes a PDF file gets the sheets as that file.
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty())
        return writeSheets(printer->outputFileName(), layout, first, last, error);
    // A print queue gets them as one job of the scheduler.
    QTemporaryDir folder;
    const QString job = folder.filePath(QStringLiteral("sheets.pdf"));
    if (!folder.isValid() || !writeSheets(job, layout, first, last, error)) return false;
    const QByteArray queue = printer->printerName().toUtf8();
    if (queue.isEmpty()) {
        if (error) *error = QStringLiteral("No printer is set up.");
        return false;
    }
    cups_option_t* options = nullptr;
    int count = 0;
    // cupsAddOption may reallocate the array and returns the new count, so both are carried from
    // call to call.
    count = cupsAddOption("copies", QByteArray::number(std::max(printer->copyCount(), 1)).constData(), count,
                          &options);
    const QSizeF paper = layout.fullRect(QPageLayout::Point).size();
    // Size in whole points, such as Custom.595x842 for A4, used only when the page size has no
    // key.
    const QByteArray media =
        QStringLiteral("Custom.%1x%2").arg(qRound(paper.width())).arg(qRound(paper.height())).toLatin1();
    const QByteArray named = layout.pageSize().key().toLatin1();
    count = cupsAddOption("media", named.isEmpty() ? media.constData() : named.constData(), count, &options);
    // The sheets are already laid out at paper size; scaling by the scheduler would alter the
    // layout a second time.
    count = cupsAddOption("fit-to-page", "false", count, &options);
    const QByteArray title = printer->docName().toUtf8();
    const int id = cupsPrintFile(queue.constData(), QFile::encodeName(job).constData(), title.constData(),
                                 count, options);
    // Freed before the result is checked, so that the failure path releases the options too. A job
    // id above zero means the queue accepted the file.
    cupsFreeOptions(count, options);
    if (id <= 0) {
        if (error) *error = QString::fromUtf8(cupsLastErrorString());
        return false;
    }
    return true;
}

} // namespace qv::sendto::print
