/*
 * Opens PDFs and pictures for the preview, measures them in points (1/72 inch) and draws PDF pages
 * at a wanted pixel size; it also supplies file icons and resource paths. A PdfRep owns one
 * Poppler document, and its methods here hold lock_ while they use it, so a long render makes the
 * others wait. Failures come back as null pointers, null images or empty values, which callers
 * must test.
 */
#include "qv/preview/Representations.h"

#include <qv/Paths.h>

#include <poppler-qt6.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QThread>

#include <cmath>

namespace qv::preview {

std::shared_ptr<PdfRep> PdfRep::fromFile(const QString& path, const QString& password) {
    const QByteArray pw = password.toUtf8();
    // The one password is tried both as owner and as user password. A document that stays locked
    // is given up below, so a PdfRep made here can be read.
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(path, pw, pw);
    if (!doc || doc->isLocked()) return nullptr;
    auto rep = std::shared_ptr<PdfRep>(new PdfRep);
    doc->setRenderHint(Poppler::Document::Antialiasing);
    doc->setRenderHint(Poppler::Document::TextAntialiasing);
    rep->doc_ = std::move(doc);
    return rep;
}

// Follows the same steps as fromFile, with the document's bytes in place of a path.
std::shared_ptr<PdfRep> PdfRep::fromData(const QByteArray& data, const QString& password) {
    const QByteArray pw = password.toUtf8();
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::loadFromData(data, pw, pw);
    if (!doc || doc->isLocked()) return nullptr;
    auto rep = std::shared_ptr<PdfRep>(new PdfRep);
    doc->setRenderHint(Poppler::Document::Antialiasing);
    doc->setRenderHint(Poppler::Document::TextAntialiasing);
    rep->doc_ = std::move(doc);
    return rep;
}

PdfRep::~PdfRep() = default;

int PdfRep::pageCount() const {
    std::lock_guard g(lock_);
    return doc_ ? doc_->numPages() : 0;
}

int PdfRep::currentPage() const {
    std::lock_guard g(lock_);
    return current_;
}

void PdfRep::setCurrentPage(int index) {
    std::lock_guard g(lock_);
    // Indices start at 0; one outside the document is ignored and the current page stays.
    if (index >= 0 && index < (doc_ ? doc_->numPages() : 0)) current_ = index;
}

QRectF PdfRep::boundsForPage(int index) const {
    std::lock_guard g(lock_);
    if (!doc_ || index < 0 || index >= doc_->numPages()) return {};
    const std::unique_ptr<Poppler::Page> page = doc_->page(index);
    if (!page) return {};
    // pageSizeF is the crop box turned by the page's own rotation.
    return QRectF(QPointF(0, 0), page->pageSizeF());
}

QImage PdfRep::render(int index, const QSize& pixels) const {
    std::lock_guard g(lock_);
    if (!doc_ || pixels.isEmpty() || index < 0 || index >= doc_->numPages()) return {};
    const std::unique_ptr<Poppler::Page> page = doc_->page(index);
    if (!page) return {};
    const QSizeF points = page->pageSizeF();
    if (points.isEmpty()) return {};
    // Each axis gets its own resolution, so the page fills the wanted size even if the proportions
    // differ: 595 points drawn 1190 pixels wide need 144 dpi.
    const double xres = 72.0 * pixels.width() / points.width();
    const double yres = 72.0 * pixels.height() / points.height();
    QImage image = page->renderToImage(xres, yres);
    if (image.isNull()) return {};
    // The renderer may round to a neighbouring pixel count; callers get exactly the size they
    // asked for.
    if (image.size() != pixels) image = image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

// Asks the reader for the size without decoding the pixels; the size is invalid when it cannot be
// told.
QSize imagePixelSize(const QString& path) {
    QImageReader reader(path);
    return reader.size();
}

QImage loadImageRep(const QString& path) {
    QImageReader reader(path);
    const QSize size = reader.size();
    // Tested before read() so that an oversized picture is never decoded. The product needs 64
    // bits: 50000 x 50000 exceeds an int. A picture whose size the reader cannot tell is refused
    // too.
    if (!size.isValid() || qint64(size.width()) * size.height() > kMaxImagePixels) return {};
    QImage image = reader.read();
    return image;
}

QSizeF sizeInPoints(const QImage& image) {
    if (image.isNull()) return {0, 0};
    const double dpiX = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() * 0.0254 : 72.0;
    const double dpiY = image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() * 0.0254 : 72.0;
    // Rounding undoes the loss of storing whole dots per metre: 300 dpi is kept as 11811, which
    // gives 299.9994 back. A width of 2550 pixels then makes 612 points.
    return {image.width() * 72.0 / std::round(dpiX), image.height() * 72.0 / std::round(dpiY)};
}

QImage fileIcon(const QString& path) {
    // 32 points drawn at five times the pixels, so that the views' five-fold icon stays sharp.
    constexpr int kSide = 32, kRatio = 5;
    static const QMimeDatabase db;
    // Matching by extension alone leaves the file unread, so it need not exist.
    const QMimeType mime = db.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    if (QThread::currentThread() == qApp->thread()) { // the desktop's theme is read on the main thread only
        const QIcon themed = QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName()));
        if (!themed.isNull()) {
            QImage picture = themed.pixmap(kSide * kRatio, kSide * kRatio).toImage();
            if (!picture.isNull()) {
                picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
                // The theme may deliver fewer pixels than asked for. Taking the ratio from the
                // real width keeps the icon 32 points wide: 160 pixels give 5, 48 give 1.5.
                picture.setDevicePixelRatio(double(picture.width()) / kSide);
                return picture;
            }
        }
    }
    // A sheet with a folded corner and the file's extension.
    QImage icon(kSide * kRatio, kSide * kRatio, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // From here on the coordinates are in the 32-point square.
    p.scale(kRatio, kRatio);
    QPolygonF sheet;
    sheet << QPointF(5, 1) << QPointF(21, 1) << QPointF(27, 7) << QPointF(27, 31) << QPointF(5, 31);
    p.setPen(QPen(QColor(120, 120, 120), 0.8));
    p.setBrush(QColor(250, 250, 250));
    p.drawPolygon(sheet);
    p.drawLine(QPointF(21, 1), QPointF(21, 7));
    p.drawLine(QPointF(21, 7), QPointF(27, 7));
    // At most four letters fit the band: "numbers" is shown as NUMB.
    const QString ext = QFileInfo(path).suffix().toUpper().left(4);
    if (!ext.isEmpty()) {
        const QColor band = ext == QLatin1String("PDF") ? QColor(200, 40, 40) : QColor(40, 110, 200);
        p.fillRect(QRectF(5, 18, 22, 9), band);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(7);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(5, 18, 22, 9), Qt::AlignCenter, ext);
    }
    p.end();
    // Set only after painting: a painter opened on an image with this ratio would apply the
    // five-fold scale a second time.
    icon.setDevicePixelRatio(kRatio);
    return icon;
}

QString resourceFolder() {
    return QString::fromStdString(qv::paths::resourceDir("QVViewer"));
}

// The type is the extension without its dot. A resource that does not exist gives an empty string,
// not a path that fails later.
QString pathForResource(const QString& name, const QString& type) {
    const QString path = resourceFolder() + QLatin1Char('/') + name + QLatin1Char('.') + type;
    return QFileInfo::exists(path) ? path : QString();
}

} // namespace qv::preview
