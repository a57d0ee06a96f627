/*
 * Shows one page of a PDF, JPEG or content model inside a scroll area, with zoom, panning, page
 * turns, deletion and small previews. Each setter builds its model through swapModel, which
 * empties the view under the locks before the new model goes in; paging and painting then work
 * from file_, currentPage_ and scale_. Turns and deletions are noted in pageInfos_, and
 * getDegreeFromPage reads them back for fitting, painting and previews. previews_ and
 * previewDegrees_ run in parallel, so an entry must be added to or removed from both.
 */
#include "qv/preview/STOMainView.h"

#include "BuildFolder.h"

#include <QvSvcImgFrmwk/QvSvcImgFrmwk.h>
#include <qv/volumes/Volumes.h>
#include <qv/workspace/Workspace.h>

#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace qv::preview {

// Held for thumbs_ and while a preview is drawn. Where both drawing locks are held together, this
// one is taken before crMainDrawRect; the opposite order could deadlock with
// getPreviewImageWithPage.
std::recursive_mutex& crDrawRect() {
    static std::recursive_mutex lock;
    return lock;
}

// Covers file_ and the page cache while a model is swapped, a page is painted or a preview drawn.
// It is recursive, so a thread that already holds it can take it again.
std::recursive_mutex& crMainDrawRect() {
    static std::recursive_mutex lock;
    return lock;
}

std::mutex& semChangeFile() {
    static std::mutex lock;
    return lock;
}

std::mutex& semID() {
    static std::mutex lock;
    return lock;
}

std::atomic<bool>& gbIsLock() {
    static std::atomic<bool> flag{false};
    return flag;
}

// The largest scale, up to 4, at which the turned page fits. A 600 by 800 page in an area of 800
// by 600 gets min(1.33, 0.75) = 0.75; turned by 90 it measures 800 by 600 and gets 1.
float fitScale(const QSizeF& page, const QSize& available, int degree) {
    double w = page.width(), h = page.height();
    if (degree % 180 != 0) std::swap(w, h);
    const float sx = float(double(available.width()) / w);
    const float sy = float(double(available.height()) / h);
    float s = std::min(sx, sy);
    // Written as a negated comparison so that NaN, which 0 divided by 0 gives, ends up at 4 as
    // well.
    if (!(s <= 4.0f)) s = 4.0f; // an empty page divides to infinity
    return s;
}

QSizeF scaledSize(const QSizeF& size, float scale) {
    if (scale == 0.0f) return size;
    // Half a pixel is taken off before the fraction is cut, so the result stays just under the
    // exact size: 612 at 0.5 gives 305.5 and then 305. A scale of 0 means that none is set yet and
    // returns the size unchanged.
    return {std::trunc(size.width() * scale - 0.5), std::trunc(size.height() * scale - 0.5)};
}

// The longer side becomes 128 and the other keeps the proportion: 600 by 800 gives 96 by 128. Both
// sides must be above zero, which getPreviewImageWithPage checks before it calls.
QSizeF previewSize(const QSizeF& page) {
    const double w = page.width(), h = page.height();
    const double W = h < w ? 128.0 : w * 128.0 / h;
    const double H = w > h ? h * 128.0 / w : 128.0;
    return {W, H};
}

namespace {

QImage lockBadge() {
    // Loaded once and then shared; if the resource is missing the image is null, and
    // drawLockedIcon leaves the badge out.
    static const QImage badge(pathForResource(QStringLiteral("pdf_lock"), QStringLiteral("png")));
    return badge;
}

// The icon drawn into `r` with the lock badge a third of its size in its lower-left corner.
void drawLockedIcon(QPainter& p, const QImage& icon, const QRectF& r) {
    p.drawImage(r, icon);
    const QImage badge = lockBadge();
    if (!badge.isNull())
        p.drawImage(QRectF(r.left(), r.bottom() - r.height() / 3, r.width() / 3, r.height() / 3), badge);
}

} // namespace

namespace {

// The views start the image framework once until a host window's close resets it: a second start
// of a started framework would load its tables again over the ones it holds.
std::mutex& frameworkLock() {
    static std::mutex lock;
    return lock;
}
bool& frameworkStarted() {
    static bool started = false;
    return started;
}

void startImageFramework() {
    std::lock_guard g(frameworkLock());
    if (frameworkStarted()) return;
    QVSVC_IMAGE_GLOBAL_PARAMS params{};
    // A failed start leaves the flag false, so the next view that is built tries again.
    frameworkStarted() = QvSvcImgFrmwkInit(&params, 0) == 0; // showing pages does not depend on it
}

// The flag is shared by all views in the process. After a reset the framework stays down until
// another view is constructed.
void resetImageFramework() {
    std::lock_guard g(frameworkLock());
    if (!frameworkStarted()) return;
    QvSvcImgFrmwkReset(0);
    frameworkStarted() = false;
}

} // namespace

STOMainView::STOMainView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    gbIsLock() = false;
    startImageFramework();
}

STOMainView::~STOMainView() = default;

// Drops the model and all cached images, then resets the image framework. The destructor does not
// reset it, so a host that wants the framework released has to call this.
void STOMainView::releaseViewMemory() {
    file_.reset();
    thumbs_.clear();
    pageInfos_.clear();
    hasInfo_ = false;
    previews_.clear();
    previewDegrees_.clear();
    pageCache_ = QImage();
    resetImageFramework();
}

QScrollArea* STOMainView::scrollView() const {
    // A widget set on a QScrollArea is a child of the area's viewport, so the area is two parents
    // up. The result is null outside a scroll area, and callers then skip fitting and scrolling.
    QWidget* viewport = parentWidget();
    return viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
}

STOContentFileWrapper* STOMainView::content() const {
    // Null for a plain PDF or JPEG model; many methods use this to tell the two kinds of model
    // apart.
    return dynamic_cast<STOContentFileWrapper*>(file_.get());
}

void STOMainView::clearThumbnails() {
    std::lock_guard g(crDrawRect());
    thumbs_.clear();
}

// Replaces the model and returns whether there is a new one. The old model is released before
// make() runs, so when make() gives null the view ends up empty and does not fall back to the old
// file. pageInfos_ and the previews are left alone; the callers or setPageInfosDic bring them up
// to date.
template <class Make> bool STOMainView::swapModel(Make make) {
    currentPage_ = 1;
    // The flag is raised before the wait for semChangeFile and lowered after the old model is
    // gone, so work that watches it can give up instead of holding up the swap.
    gbIsLock() = true;
    std::unique_lock change(semChangeFile()); // a running renderer stops at its next page
    clearThumbnails();
    {
        std::lock_guard g(crMainDrawRect());
        file_.reset();
        pageCache_ = QImage();
    }
    gbIsLock() = false;
    // The new model is built without crMainDrawRect, so painting can go on meanwhile and finds no
    // file. The lock is taken again just to put the model in place.
    STOFileRef made = make();
    if (made) {
        std::lock_guard g(crMainDrawRect());
        file_ = made;
    }
    if (file_) {
        // fitImageToView works only while firstDraw_ is set, and reFrameWithPageSize uses the
        // scale that it computes, so the order of these lines matters.
        firstDraw_ = true;
        fitImageToView();
        currentPage_ = 1;
        reFrameWithPageSize(getImageSize());
        update();
    }
    return bool(file_);
}

bool STOMainView::setSTOFileWithPath(const QStringList& paths) {
    if (paths.isEmpty()) return false;
    const int type = STOFile::getFileType(paths.first());
    // False is also returned when the same PDF is already shown; in that case the current model
    // stays as it is.
    if (!isDifferenceFile(paths)) return false;
    return swapModel([&]() -> STOFileRef {
        currentDrawRect_ = QRectF();
        // An unknown type is tried as a PDF. An Office path gives no model here, since Office
        // files are shown through content records.
        if (type == kSTOFileUnknown || type == kSTOFilePDF) return STOPDFFile::initWithFile(paths);
        if (type == kSTOFileJPEG) return STOJPEGFile::initWithFile(paths);
        return nullptr;
    });
}

bool STOMainView::setSTOFileWithPathDeletePageOfJPEGs(const QStringList& paths, int deleted,
                                                      const QStringList& passwords) {
    if (paths.isEmpty()) return false;
    const int type = STOFile::getFileType(paths.first());
    if (!isDifferenceFile(paths)) return false;
    const bool made = swapModel([&]() -> STOFileRef {
        currentDrawRect_ = QRectF();
        if (type == kSTOFileUnknown || type == kSTOFilePDF) {
            auto pdf = STOPDFFile::initWithFileWithPassword(paths, passwords);
            // The page list must exist before the first deletion, and it can be made only after
            // the PDF's page count is known.
            if (pdf && pdf->getQuvindraAI()) pdf->initWithArrPDFPages();
            return pdf;
        }
        if (type == kSTOFileJPEG) return STOJPEGFile::initWithFile(paths);
        return nullptr;
    });
    // Just the preview of the deleted page is taken out, so the others need no new drawing:
    // deleted = 2 removes index 1 from both lists.
    if (made && deleted > 0 && previews_.size() >= deleted) {
        previews_.removeAt(deleted - 1);
        if (deleted - 1 < previewDegrees_.size()) previewDegrees_.removeAt(deleted - 1);
    }
    return made;
}

bool STOMainView::setSTOFileWithURL(const QList<QUrl>& urls) {
    if (urls.isEmpty()) return false;
    QStringList paths;
    for (const QUrl& url : urls)
        if (url.isLocalFile()) paths.append(url.toLocalFile());
    const bool ok = setSTOFileWithPath(paths);
    if (ok) firstDraw_ = true;
    return ok;
}

bool STOMainView::setSTOFileWithContentsInfo(const QVariantMap& info) {
    if (!isDifferentContent(info)) return false;
    return swapModel([&]() -> STOFileRef {
        STOFileRef made = STOContentFileWrapper::initWithContentsInfo(info);
        if (made) currentDrawRect_ = QRectF();
        return made;
    });
}

// Loads the records without comparing content IDs, because after an edit the same ID stands for
// changed files. With a valid deletedPage one preview is removed; with 0, a negative number or one
// past the end, all previews are drawn again.
bool STOMainView::reSetSTOFileWithContentsInfo(const QVariantMap& info, int deletedPage) {
    const bool made = swapModel([&]() -> STOFileRef {
        STOFileRef file = STOContentFileWrapper::initWithContentsInfo(info);
        if (file) currentDrawRect_ = QRectF();
        return file;
    });
    if (made) {
        if (deletedPage <= 0 || previews_.size() < deletedPage) {
            ResetPreviewImages();
        } else {
            previews_.removeAt(deletedPage - 1);
            if (deletedPage - 1 < previewDegrees_.size()) previewDegrees_.removeAt(deletedPage - 1);
        }
    }
    return made;
}

// Two PDFs count as the same when their first paths are equal as text. Any other pairing counts as
// different, so JPEGs are reloaded even when the path has not changed.
bool STOMainView::isDifferenceFile(const QStringList& paths) {
    if (paths.isEmpty() || !file_ || file_->getFileNameArray().isEmpty()) return true;
    const QString shown = file_->getFileNameArray().first();
    if (STOFile::getFileType(shown) != kSTOFilePDF || STOFile::getFileType(paths.first()) != kSTOFilePDF)
        return true;
    return shown != paths.first();
}

bool STOMainView::isDifferentContent(const QVariantMap& info) {
    if (info.isEmpty()) return true;
    // With several records the first one stands for the whole set, so a change in a later record
    // alone is not noticed here.
    const QVariantMap record =
        info.contains(QStringLiteral("ContentsCount")) ? info.value(contentKey(1)).toMap() : info;
    const QString id = record.value(QStringLiteral("ContentID")).toString();
    if (!file_ || file_->getContentIDArray().isEmpty()) return true;
    return file_->getContentIDArray().first() != id;
}

QStringList STOMainView::getFileNameArray() const {
    return file_ ? file_->getFileNameArray() : QStringList();
}

QStringList STOMainView::getContentIDArray() const {
    return file_ ? file_->getContentIDArray() : QStringList();
}

int STOMainView::getCurrentPage() const {
    // This is the shown page; after a deletion it can differ from the page number in the file. 0
    // means that no file is loaded.
    return file_ ? currentPage_ : 0;
}

int STOMainView::getPageCount() const {
    return file_ ? file_->getTotalPage() : 0;
}

QSizeF STOMainView::getImageSize() const {
    return file_ ? file_->getImageSize() : QSizeF(0, 0);
}

// ---- Paging and zoom ----

void STOMainView::showPage(int page, bool redrawScrollView) {
    // Setting firstDraw_ again makes the new page fit the view and drops any zoom that scaleView
    // had set. The page number is stored as given, so callers must keep it between 1 and
    // getPageCount().
    currentDrawRect_ = QRectF();
    if (file_) file_->setCurrentPage(page);
    currentPage_ = page;
    firstDraw_ = true;
    fitImageToView();
    const int d = getDegreeFromPage(page).toInt();
    QSizeF size = getImageSize();
    // The model reports the size without the turn, so a quarter turn swaps width and height before
    // the widget is sized. fitScale makes the same swap for itself.
    if (d % 180 != 0) size.transpose();
    reFrameWithPageSize(size);
    update();
    if (redrawScrollView && scrollView()) scrollView()->viewport()->update();
}

void STOMainView::setCurrentPage(int page) {
    showPage(page, true);
}

void STOMainView::nextPage() {
    if (!file_ || currentPage_ >= getPageCount()) return;
    showPage(currentPage_ + 1, false);
}

void STOMainView::previousPage() {
    if (!file_ || currentPage_ <= 1) return;
    showPage(currentPage_ - 1, false);
}

void STOMainView::topPage() {
    if (!file_ || currentPage_ == 1) return;
    showPage(1, false);
}

void STOMainView::bottomPage() {
    if (!file_ || currentPage_ == getPageCount()) return;
    showPage(getPageCount(), false);
}

void STOMainView::fitImageToView() {
    QScrollArea* scroll = scrollView();
    // scaleView clears firstDraw_, and from then on this returns early, so a repaint does not undo
    // the user's zoom.
    if (!firstDraw_ || !scroll) return;
    const int t = scroll->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                      ? 0
                      : scroll->horizontalScrollBar()->sizeHint().height();
    // The scroll bar's thickness is taken from both sides unless the horizontal bar is switched
    // off. A width of 500 with a 15 pixel bar gives 484.5 and then 484.
    const QSize available(int(scroll->width() - 0.5 - t), int(scroll->height() - 0.5 - t));
    if (!file_) return;
    scale_ = minScale_ = fitScale(getImageSize(), available, getDegreeFromPage(currentPage_).toInt());
}

void STOMainView::reFrameWithPageSize(const QSizeF& size) {
    QScrollArea* scroll = scrollView();
    if (!scroll) return;
    const QSize K = scroll->viewport()->size();
    const QSizeF S = scaledSize(size, scale_);
    // The widget is never made smaller than the viewport, so a small page is centred by drawPage
    // and a large one makes the scroll bars appear.
    const int W = std::max(K.width(), int(S.width()));
    if (W == 0) return;
    const int H = std::max(K.height(), int(S.height()));
    if (H == 0) return;
    if (QSize(W, H) != this->size()) resize(W, H);
}

void STOMainView::scaleView(float s) {
    // The condition also refuses NaN. The upper limit of 4 is the same as in fitScale.
    if (!(s > 0.0f && s <= 4.0f)) return;
    const float old = scale_;
    scale_ = s;
    firstDraw_ = false;
    QSizeF page(0, 0);
    QRect V;
    if (QScrollArea* scroll = scrollView()) {
        page = getImageSize();
        // The scroll position is read before the widget is resized, because a resize can make the
        // scroll area clamp its bars.
        V = QRect(QPoint(scroll->horizontalScrollBar()->value(), scroll->verticalScrollBar()->value()),
                  scroll->viewport()->size());
        QSizeF turned = page;
        if (getDegreeFromPage(currentPage_).toInt() % 180 != 0) turned.transpose();
        reFrameWithPageSize(turned);
        const QSize K = scroll->viewport()->size();
        const float ratio = s / old;
        const float mx = float(V.x() + V.width() / 2.0f), my = float(V.y() + V.height() / 2.0f);
        // Keeps the point in the middle of the viewport in place. With the left edge at 100, a
        // viewport 400 wide and a ratio of 2, the middle 300 moves to 600, so the new edge is 600
        // - 200 = 400. Negative results stop at 0.
        QPointF o(ratio * mx - V.width() / 2.0, ratio * my - V.height() / 2.0);
        o.setX(std::max(0.0, o.x()));
        o.setY(std::max(0.0, o.y()));
        currentDrawRect_ = QRectF(o, QSizeF(K));
        scroll->horizontalScrollBar()->setValue(int(o.x()));
        scroll->verticalScrollBar()->setValue(int(o.y()));
    }
    update();
}

// ---- Drawing ----

void STOMainView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), isDark() ? QColor(30, 30, 30) : QColor(236, 236, 236));
    if (!file_ || file_->getTotalPage() == 0) return;
    std::unique_lock<std::recursive_mutex> focus(crMainDrawRect(), std::defer_lock);
    // A view with isThumbClass_ set paints without the lock; other views hold it until the page is
    // drawn, so swapModel cannot take the model away halfway.
    if (!isThumbClass_) focus.lock();
    drawPage(painter);
}

void STOMainView::drawPage(QPainter& painter) {
    // Fitting comes first because the page rectangle below is computed from scale_. For a content
    // model, getImageSize also moves the inner model to the wrapper's page.
    fitImageToView();
    QSizeF wh = getImageSize();
    const int d = getDegreeFromPage(currentPage_).toInt();
    if (d % 180 != 0) wh.transpose();
    const QSizeF F = size();
    const QSizeF S = scaledSize(wh, scale_);
    // The page rectangle is centred in the widget: a 400 by 500 page in an 800 by 600 widget
    // starts at (200, 50).
    const QRectF P((F.width() - S.width()) / 2, (F.height() - S.height()) / 2, S.width(), S.height());

    QString iconPath;
    STOContentFileWrapper* wrapper = content();
    if (dynamic_cast<STOPDFFile*>(file_.get())) {
        iconPath = file_->getFileNameArray().value(0);
    } else if (wrapper) {
        const QStringList paths = wrapper->getFilePathDict().value(contentKey(1));
        // A PDF or an Office file is one file for all its pages, so its first path gives the icon.
        // Otherwise every page has its own path. value() returns an empty string for an index out
        // of range.
        const int type = wrapper->getContentType();
        iconPath = (type == kSTOContentPDF || type == kSTOContentOffice)
                       ? paths.value(0)
                       : paths.value(file_->getCurrentPage() - 1);
    } else {
        iconPath = file_->getFileNameArray().value(file_->getCurrentPage() - 1);
    }
    const QImage icon = fileIcon(iconPath);
    const QSizeF is = icon.deviceIndependentSize();
    const QRectF R((F.width() - 5 * is.width()) / 2, (F.height() - 5 * is.height()) / 2, 5 * is.width(),
                   5 * is.height());
    const auto drawIcon = [&] { painter.drawImage(R, icon); };

    painter.setRenderHint(QPainter::Antialiasing);
    if (scale_ < 1.0f) painter.setRenderHint(QPainter::SmoothPixmapTransform);

    // A page drawn into P, turned by d about P's centre (d = 90 a quarter turn clockwise).
    const auto drawTurned = [&](const QImage& image) {
        // For 90 and 270, S already has its sides swapped. The image is therefore drawn into the
        // unswapped rectangle around the centre, and the painter's rotation makes it cover P.
        // Angles other than 0, 90, 180 and 270 draw nothing.
        if (d == 0) {
            painter.drawImage(P, image);
            return;
        }
        if (d != 90 && d != 180 && d != 270) return;
        painter.save();
        painter.translate(P.center());
        painter.rotate(d);
        const QSizeF unturned = d == 180 ? S : S.transposed();
        painter.drawImage(QRectF(QPointF(-unturned.width() / 2, -unturned.height() / 2), unturned), image);
        painter.restore();
    };
    const auto pageImage = [&](const PdfRepRef& rep, int index, const QSizeF& pixels) {
        // One rendered page is kept, keyed by rep address, index and pixel size, so a repaint
        // without a change of page or zoom does no rendering. The turn is left out of the key
        // because the cached image is not turned. An address can be reused by a later rep, which
        // is why swapModel also empties the image.
        const QString key = QStringLiteral("%1/%2/%3x%4")
                                .arg(quintptr(rep.get()))
                                .arg(index)
                                .arg(int(pixels.width()))
                                .arg(int(pixels.height()));
        if (key != pageCacheKey_ || pageCache_.isNull()) {
            pageCache_ = rep->render(index, pixels.toSize());
            pageCacheKey_ = key;
        }
        return pageCache_;
    };

    if (dynamic_cast<STOPDFFile*>(file_.get())) {
        const PdfRepRef rep = file_->getPDFRep();
        // Without a rep there is no page to draw, so the file's icon stands in, with the lock
        // badge when the PDF is locked.
        if (!rep) {
            if (file_->getPDFFlag() == kSTOPDFLocked)
                drawLockedIcon(painter, icon, R);
            else
                drawIcon();
            return;
        }
        painter.fillRect(P, isDark() ? Qt::black : Qt::white);
        if (file_->getPDFFlag() == kSTOPDFLocked)
            drawLockedIcon(painter, icon, R);
        else if (file_->getPDFFlag() == kSTOPDFUnreadable || file_->getPDFCreator() != kSTOCreatorSuite)
            drawIcon();
        else if (kOlderBuild) // the older build turns plain PDF pages
            drawTurned(pageImage(rep, file_->getCurrentPage() - 1, d == 0 || d == 180 ? S : S.transposed()));
        else
            painter.drawImage(P, pageImage(rep, file_->getCurrentPage() - 1, S));
        return;
    }
    if (wrapper && wrapper->getContentType() == kSTOContentPDF) {
        const PdfRepRef rep = wrapper->getPDFRep();
        if (wrapper->getPDFFlag() == kSTOPDFLocked) {
            drawLockedIcon(painter, icon, R);
            return;
        }
        if (!rep) {
            drawIcon();
            return;
        }
        painter.fillRect(P, Qt::white);
        if (wrapper->getPDFFlag() == kSTOPDFUnreadable || wrapper->getPDFCreator() != kSTOCreatorSuite) {
            drawIcon();
            return;
        }
        // The deleted pages are still in the file, so the rep is asked for the page that the
        // wrapper maps to. With pages 1 and 3 left, shown page 2 renders index 2.
        const int dest = wrapper->getDestPageForIndex(currentPage_);
        drawTurned(pageImage(rep, dest - 1, d == 0 || d == 180 ? S : S.transposed()));
        return;
    }
    if (wrapper) {
        // Fetching the image also moves the content model to the wrapper's current page.
        const QImage image = wrapper->getImageRep();
        if (wrapper->getContentType() == kSTOContentOffice || wrapper->getPDFCreator() == kSTOCreatorOther ||
            image.isNull()) {
            drawIcon();
            return;
        }
        drawTurned(image);
        return;
    }
    if (dynamic_cast<STOJPEGFile*>(file_.get())) {
        const QImage image = file_->getImageRep();
        if (image.isNull())
            drawIcon();
        else
            painter.drawImage(P, image);
    }
}

// ---- Pan ----

void STOMainView::mousePressEvent(QMouseEvent* event) {
    QScrollArea* scroll = scrollView();
    if (event->button() != Qt::LeftButton || !scroll) return QWidget::mousePressEvent(event);
    dragging_ = true;
    // Global coordinates are used because scrolling moves this widget under the pointer, and local
    // positions would shift along with it.
    dragStart_ = event->globalPosition().toPoint();
    dragOrigin_ = QPoint(scroll->horizontalScrollBar()->value(), scroll->verticalScrollBar()->value());
}

void STOMainView::mouseMoveEvent(QMouseEvent* event) {
    QScrollArea* scroll = scrollView();
    if (!dragging_ || !scroll) return QWidget::mouseMoveEvent(event);
    // Start minus current makes the page follow the hand: a drag from 100 to 70 adds 30 to the
    // scroll value. Each move is measured from the start of the drag, so rounding does not add up,
    // and the bars clamp values beyond their range.
    const QPoint delta = dragStart_ - event->globalPosition().toPoint();
    scroll->horizontalScrollBar()->setValue(dragOrigin_.x() + delta.x());
    scroll->verticalScrollBar()->setValue(dragOrigin_.y() + delta.y());
}

void STOMainView::mouseReleaseEvent(QMouseEvent* event) {
    dragging_ = false;
    QWidget::mouseReleaseEvent(event);
}

// ---- Queries ----

int64_t STOMainView::displayType() const {
    if (auto* pdf = dynamic_cast<STOPDFFile*>(file_.get())) {
        if (pdf->getPDFFlag() == kSTOPDFUnreadable) return kSTOShowUnreadable;
        if (pdf->getPDFFlag() == kSTOPDFLocked) return kSTOShowLocked;
        if (pdf->getPDFCreator() != kSTOCreatorSuite) return kSTOShowOtherApp;
        return kSTOShowPage;
    }
    if (auto* jpeg = dynamic_cast<STOJPEGFile*>(file_.get()))
        return jpeg->getImageRep().isNull() ? kSTOShowUnreadable : kSTOShowPage;
    return kSTOShowPage;
}

int64_t STOMainView::displayTypeOfContentsInfo() const {
    STOContentFileWrapper* wrapper = content();
    if (!wrapper) return kSTOShowPage;
    if (wrapper->getContentType() == kSTOContentPDF) {
        if (wrapper->getPDFFlag() == kSTOPDFUnreadable) return kSTOShowUnreadable;
        if (wrapper->getPDFFlag() == kSTOPDFLocked) return kSTOShowLocked;
        if (wrapper->getPDFCreator() != kSTOCreatorSuite) return kSTOShowOtherApp;
        return kSTOShowPage;
    }
    // Office content has no image and so reports unreadable here, which also makes rotatePage and
    // deletePage refuse it. Painting does not use this result and shows the icon.
    if (wrapper->getImageRep().isNull()) return kSTOShowUnreadable;
    if (wrapper->getPDFCreator() == kSTOCreatorOther) return kSTOShowOtherApp;
    return kSTOShowPage;
}

// Returns the stored turn as text; an empty string means none, and toInt() makes it 0. Outside the
// older build the key is the page number in the file, so turns stay with their page after a
// deletion: with pages 1 and 3 left, shown page 2 looks up key 3. Plain models have no such
// mapping there and get no turn.
QString STOMainView::getDegreeFromPage(int page) const {
    if (!file_ || !hasInfo_) return {};
    if (kOlderBuild) // keyed by the shown page itself
        return pageInfos_.value(QStringLiteral("RotateInfo")).toMap().value(QString::number(page)).toString();
    STOContentFileWrapper* wrapper = content();
    const int dest = wrapper ? wrapper->getDestPageForIndex(page) : -1;
    if (dest <= 0) return {};
    const QVariantMap rot = pageInfos_.value(QStringLiteral("RotateInfo")).toMap();
    if (rot.isEmpty()) return {};
    return rot.value(QString::number(dest)).toString();
}

bool STOMainView::isOfficeTypeFile() const {
    STOContentFileWrapper* wrapper = content();
    return wrapper && wrapper->getContentType() == kSTOContentOffice;
}

bool STOMainView::openFile() {
    STOContentFileWrapper* wrapper = content();
    if (!wrapper) return false;
    const QString path = wrapper->getFilePathDict().value(contentKey(1)).value(0);
    if (path.isEmpty() || !QFileInfo::exists(path) || !checkFileAccess(path)) return false;
    return qv::workspace::openWithDefaultApplications({QFile::encodeName(path).toStdString()});
}

bool STOMainView::checkFileAccess(const QString& path) {
    // Permission bits on a network mount may not reflect what the server allows, so the file is
    // really opened there. For a local path the bits are enough.
    if (isNetWorkPath(path)) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly);
    }
    const QFileInfo info(path);
    return info.exists() && info.isReadable();
}

bool STOMainView::isNetWorkPath(const QString& path) {
    const std::optional<qv::volumes::Mount> mount =
        qv::volumes::mountOf(QFile::encodeName(path).toStdString());
    // A path whose mount cannot be found is treated as local.
    if (!mount) return false;
    // The network file systems that stand for WebDAV, SMB and AFP shares here; NFS is not one of them.
    static const char* const kTypes[] = {"cifs",        "smb3",       "smbfs", "davfs",
                                         "fuse.davfs2", "fuse.sshfs", "afpfs"};
    return std::any_of(std::begin(kTypes), std::end(kTypes),
                       [&](const char* t) { return mount->fsType == t; });
}

QString STOMainView::getPathInFrameworkForResource(const QString& name, const QString& type) {
    return pathForResource(name, type);
}

// ---- Page edits and previews ----

bool STOMainView::rotatePage(int degrees) {
    if (kOlderBuild) {
        if (!file_ || displayType() != kSTOShowPage) return false;
        const int old = getDegreeFromPage(currentPage_).toInt();
        hasInfo_ = true;
        QVariantMap rot = pageInfos_.value(QStringLiteral("RotateInfo")).toMap();
        // The older build keeps two maps. RotateInfo is keyed by shown page and is written into
        // the bytes by the next deletion; the other is keyed by original page and carries on after
        // it.
        QVariantMap original = pageInfos_.value(QStringLiteral("RotateInfo_OriginalPage")).toMap();
        int turned = old;
        if (degrees == 270)
            turned = old == 0 ? 270 : old - 90;
        else if (degrees == 90)
            turned = old == 270 ? 0 : old + 90;
        rot.insert(QString::number(currentPage_), QString::number(turned));
        pageInfos_.insert(QStringLiteral("RotateInfo"), rot);
        auto* pdf = dynamic_cast<STOPDFFile*>(file_.get());
        if (!pdf || !pdf->getQuvindraAI()) return true;
        const int dest = pdf->getDestPageForIndex(currentPage_);
        if (dest < 1) return false;
        original.insert(QString::number(dest), QString::number(turned));
        pageInfos_.insert(QStringLiteral("RotateInfo_OriginalPage"), original);
        return true;
    }
    if (displayTypeOfContentsInfo() != kSTOShowPage) return false;
    const int old = getDegreeFromPage(currentPage_).toInt();
    hasInfo_ = true;
    QVariantMap rot = pageInfos_.value(QStringLiteral("RotateInfo")).toMap();
    int turned = old;
    if (degrees == 270)
        turned = old == 0 ? 270 : old - 90;
    else if (degrees == 90)
        turned = old == 270 ? 0 : old + 90;
    STOContentFileWrapper* wrapper = content();
    // The turn is filed under the file's page number, the key that getDegreeFromPage looks up.
    const int dest = wrapper ? wrapper->getDestPageForIndex(currentPage_) : -1;
    if (dest <= 0) return false;
    rot.insert(QString::number(dest), QString::number(turned));
    pageInfos_.insert(QStringLiteral("RotateInfo"), rot);
    return true;
}

// Removes the current page and records the result in pageInfos_. The older build rewrites the
// PDF's bytes; the other path just shortens the wrapper's page list and leaves the file alone.
// currentPage_ is not moved here.
bool STOMainView::deletePage() {
    if (kOlderBuild) {
        if (!file_ || displayType() != kSTOShowPage) return false;
        const QVariantMap rot =
            hasInfo_ ? pageInfos_.value(QStringLiteral("RotateInfo")).toMap() : QVariantMap();
        auto* pdf = dynamic_cast<STOPDFFile*>(file_.get());
        if (!pdf) return false;
        // The original page number has to be read before deletePDFPage, which takes this page's
        // entry out of the list.
        const int dest = pdf->getQuvindraAI() ? pdf->getDestPageForIndex(currentPage_) : 0;
        if (pdf->getQuvindraAI() && dest < 1) return false;
        if (pdf->deletePDFPage(currentPage_, rot) != 0) return false;
        QVariantMap original = pageInfos_.value(QStringLiteral("RotateInfo_OriginalPage")).toMap();
        original.remove(QString::number(dest));
        // The turns so far are part of the document's bytes now.
        pageInfos_.clear();
        hasInfo_ = true;
        pageInfos_.insert(QStringLiteral("PDFDoc"), pdf->getPDFData());
        if (currentPage_ - 1 < previews_.size()) previews_.removeAt(currentPage_ - 1);
        if (currentPage_ - 1 < previewDegrees_.size()) previewDegrees_.removeAt(currentPage_ - 1);
        if (pdf->getQuvindraAI()) {
            pageInfos_.insert(QStringLiteral("ArrPDFPages"), pdf->getArrPDFPages());
            pageInfos_.insert(QStringLiteral("ArrDeletePages"), pdf->getArrDeletePages());
            // The original-page turns are the one part of the old info that is carried over,
            // without the deleted page's entry.
            if (!original.isEmpty()) pageInfos_.insert(QStringLiteral("RotateInfo_OriginalPage"), original);
        }
        return true;
    }
    if (displayTypeOfContentsInfo() != kSTOShowPage) return false;
    STOContentFileWrapper* wrapper = content();
    const int dest = wrapper ? wrapper->getDestPageForIndex(currentPage_) : -1;
    if (dest <= 0) return false;
    if (wrapper->getContentType() != kSTOContentPDF) return false;
    if (wrapper->deletePage(currentPage_) != 0) return false;
    if (hasInfo_) {
        QVariantMap rot = pageInfos_.value(QStringLiteral("RotateInfo")).toMap();
        // Only the deleted page's turn goes. The others are keyed by file page numbers, so none
        // has to be renumbered.
        rot.remove(QString::number(dest));
        if (rot.isEmpty())
            pageInfos_.remove(QStringLiteral("RotateInfo"));
        else
            pageInfos_.insert(QStringLiteral("RotateInfo"), rot);
    } else {
        hasInfo_ = true;
        pageInfos_.clear();
    }
    pageInfos_.insert(QStringLiteral("ArrPDFPages"), wrapper->getArrPDFPages());
    pageInfos_.insert(QStringLiteral("ArrDeletePages"), wrapper->getArrDeletePages());
    if (currentPage_ - 1 < previews_.size()) previews_.removeAt(currentPage_ - 1);
    if (currentPage_ - 1 < previewDegrees_.size()) previewDegrees_.removeAt(currentPage_ - 1);
    return true;
}

// Replaces the stored edits and hands them to the model. Null or empty info clears the view's copy
// but leaves the model's page list as it stands. The model is updated before the previews, because
// their number and order come from its page list.
void STOMainView::setPageInfosDic(const QVariantMap* info, bool resetPreviewImages) {
    if (info && !info->isEmpty()) {
        pageInfos_ = *info;
        hasInfo_ = true;
        if (STOContentFileWrapper* wrapper = content()) wrapper->setArrPDFPagesInfo(pageInfos_);
        if (auto* pdf = dynamic_cast<STOPDFFile*>(file_.get()); pdf && kOlderBuild) {
            // The saved bytes go in first, so that the rep and the page count belong to the
            // document that the page list describes.
            if (pageInfos_.contains(QStringLiteral("PDFDoc")))
                pdf->setPDFRepInfo(pageInfos_.value(QStringLiteral("PDFDoc")).toByteArray());
            if (pdf->getQuvindraAI()) pdf->setArrPDFPagesInfo(pageInfos_);
        }
    } else {
        pageInfos_.clear();
        hasInfo_ = false;
    }
    if (resetPreviewImages) ResetPreviewImages();
    update();
}

// Draws a page, or its icon, at most 128 pixels on a side. The size comes from getBoundsForPage,
// which takes a shown page and does not move the model.
QImage STOMainView::getPreviewImageWithPage(int page, const QString& degree) {
    if (!file_ || file_->getTotalPage() == 0) return {};
    STOContentFileWrapper* wrapper = content();
    QSizeF wh(0, 0);
    QString iconPath;
    QImage picture;
    const QStringList paths = wrapper ? wrapper->getFilePathDict().value(contentKey(1)) : QStringList();
    if (wrapper && wrapper->getContentType() == kSTOContentPDF) {
        wh = wrapper->getBoundsForPage(page).size();
        iconPath = paths.value(0);
    } else if (wrapper) {
        const QString path = paths.value(page - 1);
        if (STOFile::getFileType(path) != kSTOFileUnknown && wrapper->getPDFCreator() != kSTOCreatorOther) {
            picture = loadImageRep(path);
            wh = sizeInPoints(picture);
        }
        iconPath = path;
    }
    const QImage icon = wrapper ? fileIcon(iconPath) : QImage();
    if (wh.width() == 0 && wh.height() == 0) wh = icon.deviceIndependentSize();
    // A plain model has no wrapper, so both its page size and its icon are empty and it always
    // returns here. That is what allows the code below to use wrapper without a check.
    if (wh.isEmpty())
        return QImage(128, 128, QImage::Format_ARGB32_Premultiplied); // a plain file: nothing drawn
    const QSizeF WH = previewSize(wh);
    // A very narrow page could round to 0 pixels, 1 by 1000 for example, so each side is at least
    // 1.
    QImage image(std::max(1, int(std::lround(WH.width()))), std::max(1, int(std::lround(WH.height()))),
                 QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return {};
    image.fill(Qt::transparent);
    bool turn = false;
    {
        // Same order as everywhere both are held: crDrawRect, then crMainDrawRect. The block ends
        // before the turn, which works on the local image alone.
        std::lock_guard draw(crDrawRect());
        std::lock_guard main(crMainDrawRect());
        QPainter p(&image);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF all(0, 0, image.width(), image.height());
        if (wrapper->getContentType() == kSTOContentPDF) {
            const PdfRepRef rep = wrapper->getPDFRep();
            if (wrapper->getPDFFlag() == kSTOPDFLocked) {
                drawLockedIcon(p, icon, all);
            } else if (wrapper->getPDFFlag() == kSTOPDFUnreadable ||
                       wrapper->getPDFCreator() != kSTOCreatorSuite) {
                p.drawImage(all, icon);
            } else if (rep && wrapper->getCurrentPage() > 0) {
                p.fillRect(all, Qt::white);
                p.drawImage(all, rep->render(wrapper->getDestPageForIndex(page) - 1, image.size()));
                turn = true;
            }
        } else if (!picture.isNull()) {
            p.drawImage(all, picture);
            // Only a real page may be turned; icons stay upright even if a turn is stored.
            turn = true;
        } else {
            p.drawImage(all, icon);
        }
    }
    ++previewRenders_;
    if (degree.isEmpty() || !turn) return image;
    const int d = degree.toInt();
    // imageRotated turns counter-clockwise, while stored turns are clockwise. Subtracting 180
    // converts between them: 90 becomes -90, a clockwise quarter turn, and 270 becomes 90. A half
    // turn is the same both ways.
    return imageRotated(image, float(d % 180 != 0 ? d - 180 : d));
}

void STOMainView::ResetPreviewImages() {
    if (isOfficeTypeFile()) return;
    previews_.clear();
    previewDegrees_.clear();
    for (int page = 1; page <= getPageCount(); ++page) {
        const QString degree = getDegreeFromPage(page);
        const QImage image = getPreviewImageWithPage(page, degree);
        // A failed image is skipped in both lists, so they stay equal in length, though later
        // entries then sit one place lower than their page.
        if (image.isNull()) continue;
        previews_.append(image);
        previewDegrees_.append(degree.isEmpty() ? QStringLiteral("0") : degree);
    }
}

// Draws again just the previews whose stored turn differs from the page's present one, so turning
// one page costs one rendering. Pages without an entry are passed over; adding them is left to
// ResetPreviewImages.
void STOMainView::UpdatePreviewImages() {
    if (isOfficeTypeFile() || getPageCount() < 1) return;
    for (int page = 1; page <= getPageCount(); ++page) {
        const int i = page - 1;
        if (i >= previewDegrees_.size() || i >= previews_.size()) continue;
        QString degree = getDegreeFromPage(page);
        // ResetPreviewImages stores a missing turn as "0", so the same form is needed here or
        // every unturned page would look changed.
        if (degree.isEmpty()) degree = QStringLiteral("0");
        if (degree == previewDegrees_.at(i)) continue;
        const QImage image = getPreviewImageWithPage(page, degree);
        if (image.isNull()) continue;
        previews_[i] = image;
        previewDegrees_[i] = degree;
    }
}

QString STOMainView::saveFileToTemporary(const QVariantList& list, const QVariantMap& compress,
                                         const QString& creator) {
    // The view adds its own tempEditFolder_ to the caller's arguments and returns the result as it
    // comes.
    return saveFilesToTemporary(list, compress, creator, tempEditFolder_);
}

} // namespace qv::preview
