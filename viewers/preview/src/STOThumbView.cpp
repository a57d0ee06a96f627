/*
 * Shows the pages of a file set as a vertical strip of numbered rows and fills in their thumbnails
 * from a background thread. A new set first gets one placeholder per page (flag 0); drawStart()
 * then launches doDrawPage(), which swaps in rendered pictures (flag 1) and queues repaints. The
 * model normally comes from the bound main view, and page selection is passed back to it. thumbs_
 * and the startIndex_/endIndex_ range that paintEvent() hands to the renderer are shared between
 * the threads under crDrawRect(). The methods that change the model call drawStop() first, and
 * rendering resumes only with another drawStart().
 */
#include "qv/preview/STOThumbView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace qv::preview {

namespace {

constexpr double kBoxHeight = 104;
const QColor kSelected(56, 117, 215);

// The picture's size fitted into the box of a row of this width, proportions kept.
QSizeF fitIntoBox(const QSizeF& picture, double rowWidth) {
    // An empty picture has no proportions and would divide by zero below, so it yields a 0 x 0
    // size.
    if (picture.width() <= 0 || picture.height() <= 0) return {0, 0};
    const double box = 0.65 * rowWidth;
    // The tighter side decides the scale. In a row 200 wide the box is 130 x 104: a picture of 800
    // x 400 gets min(0.1625, 0.26) and becomes 130 x 65, while a 10 x 10 one is enlarged to 104 x
    // 104.
    const double scale = box / picture.width() >= kBoxHeight / picture.height()
                             ? kBoxHeight / picture.height()
                             : box / picture.width();
    return picture * scale;
}

QImage placeholder(const QString& name) {
    return QImage(pathForResource(name, QStringLiteral("png")));
}

} // namespace

STOThumbView::STOThumbView(QWidget* parent) : STOMainView(parent) {
    isThumbClass_ = true;
    currentPage_ = 1;
    setFocusPolicy(Qt::StrongFocus);
}

STOThumbView::~STOThumbView() {
    // A std::thread that is still joinable when destroyed terminates the program, so the renderer
    // is joined here.
    drawStop();
}

void STOThumbView::releaseViewMemory() {
    // Must come before the lock below: drawStop() waits for the renderer, which itself needs
    // crDrawRect() to finish its page.
    drawStop();
    mainView_ = nullptr;
    std::lock_guard g(crDrawRect());
    thumbs_.clear();
}

void STOThumbView::takeModelOf(STOMainView* view) {
    file_ = view ? view->getSTOFile() : nullptr;
}

void STOThumbView::setSTOMainView(STOMainView* mainView) {
    // Null does not unbind the view, and binding the same view again does nothing;
    // refreshFromMainView() is the way to pick up a changed model from it.
    if (!mainView || mainView == mainView_) return;
    drawStop();
    mainView_ = mainView;
    takeModelOf(mainView);
    currentPage_ = 1;
    createExampleImage();
    noDrawedPages_ = file_ ? file_->getTotalPage() : 0;
    relayoutStrip();
    update();
}

void STOThumbView::refreshFromMainView() {
    drawStop();
    takeModelOf(mainView_);
    createExampleImage();
    noDrawedPages_ = file_ ? file_->getTotalPage() : 0;
    startIndex_ = endIndex_ = 0;
    // Keeps the selection where possible: page 9 stays when the new set has 12 pages, becomes 5
    // when it has 5, and becomes 1 when it has none.
    if (currentPage_ > noDrawedPages_) currentPage_ = std::max(1, noDrawedPages_);
    relayoutStrip();
    update();
}

// Common path of the two setters. With a main view bound, the model is taken from it and load() is
// not run, so the result stays false; true means that load() itself succeeded.
template <class Load> bool STOThumbView::loadSet(bool differs, Load load) {
    drawStop(); // the renderer is stopped and joined before the model changes
    bool result = false;
    if (!mainView_ || file_ != mainView_->getSTOFile()) file_.reset();
    if (differs) {
        {
            // The inner scope releases the lock before createExampleImage(), which takes it again.
            std::lock_guard g(crDrawRect());
            thumbs_.clear();
        }
        currentPage_ = 1;
        if (mainView_) {
            takeModelOf(mainView_);
        } else {
            file_.reset();
            result = load();
            if (!result || !file_) return result;
        }
        createExampleImage();
        noDrawedPages_ = file_ ? file_->getTotalPage() : 0;
        startIndex_ = endIndex_ = 0;
    }
    relayoutStrip();
    update();
    return result;
}

bool STOThumbView::setSTOFileWithPath(const QStringList& paths) {
    if (paths.isEmpty()) return false;
    const bool differs = isDifferenceFile(paths);
    return loadSet(differs, [&] { return STOMainView::setSTOFileWithPath(paths); });
}

bool STOThumbView::setSTOFileWithURL(const QList<QUrl>& urls) {
    QStringList paths;
    // URLs that are not local are dropped; if none remain, the empty path list makes the call
    // return false.
    for (const QUrl& url : urls)
        if (url.isLocalFile()) paths.append(url.toLocalFile());
    const bool ok = setSTOFileWithPath(paths);
    if (ok) firstDraw_ = true;
    return ok;
}

bool STOThumbView::setSTOFileWithContentsInfo(const QVariantMap& info) {
    if (info.isEmpty()) return false;
    const bool differs = isDifferentContent(info);
    return loadSet(differs, [&] { return STOMainView::setSTOFileWithContentsInfo(info); });
}

// Tells whether paths need loading and, when they do, remembers them for the next call. Only a PDF
// with the same first path as before, while a model is still held, counts as unchanged; a list of
// images is reported as different each time.
bool STOThumbView::isDifferenceFile(const QStringList& paths) {
    if (paths.isEmpty()) return true;
    if (hasOldFileNames_ && file_ && !oldFileNames_.isEmpty() &&
        STOFile::getFileType(oldFileNames_.first()) == kSTOFilePDF &&
        STOFile::getFileType(paths.first()) == kSTOFilePDF && oldFileNames_.first() == paths.first())
        return false;
    oldFileNames_ = paths;
    hasOldFileNames_ = true;
    return true;
}

bool STOThumbView::isDifferentContent(const QVariantMap& info) {
    if (info.isEmpty()) return true;
    // With a ContentsCount entry, info is a container whose records sit under numbered keys, and
    // the first record stands for the whole set; otherwise info is itself the record.
    const QVariantMap record =
        info.contains(QStringLiteral("ContentsCount")) ? info.value(contentKey(1)).toMap() : info;
    const QString id = record.value(QStringLiteral("ContentID")).toString();
    if (hasOldContentId_ && file_ && oldContentId_ == id) return false;
    oldContentId_ = id;
    hasOldContentId_ = true;
    return true;
}

// Replaces thumbs_ with one placeholder per page, discarding rendered pictures. Flag 0 marks an
// entry as still to be rendered, which both paintEvent() and doDrawPage() rely on. The picture is
// loaded before the lock is taken, so painting does not wait for the disk.
void STOThumbView::createExampleImage() {
    QImage picture;
    if (dynamic_cast<STOPDFFile*>(file_.get()))
        picture = placeholder(QStringLiteral("pdf"));
    else if (auto* wrapper = dynamic_cast<STOContentFileWrapper*>(file_.get()))
        picture = placeholder(wrapper->getContentType() == kSTOContentJPEG ? QStringLiteral("jpeg")
                                                                           : QStringLiteral("pdf"));
    else if (file_)
        picture = placeholder(QStringLiteral("jpeg"));
    std::lock_guard g(crDrawRect());
    thumbs_.clear();
    const int n = file_ ? file_->getTotalPage() : 0;
    for (int i = 0; i < n; ++i) {
        STOImage entry;
        entry.setImageWithFlag(picture, 0);
        thumbs_.append(entry);
    }
}

void STOThumbView::relayoutStrip() {
    const int n = file_ ? file_->getTotalPage() : 0;
    int width = this->width();
    int height = n * kRowHeight;
    if (QScrollArea* scroll = scrollView()) {
        // The filter is installed once per viewport. It lets the strip follow the width of the
        // visible area, which can change without this widget being resized.
        if (watchedViewport_ != scroll->viewport()) {
            watchedViewport_ = scroll->viewport();
            watchedViewport_->installEventFilter(this);
        }
        width = scroll->viewport()->width();
        // Rows stay at the top; a short strip fills the visible height.
        height = std::max(height, scroll->viewport()->height());
    }
    // The renderer fits thumbnails to this width, so it is kept at 1 or more.
    rowWidth_ = std::max(1, width);
    if (QSize(width, height) != size()) resize(width, height);
}

bool STOThumbView::eventFilter(QObject* watched, QEvent* event) {
    // The resize is acted on but still passed to the base class, so the scroll area gets its own
    // handling. Events from a formerly watched viewport fail the first test.
    if (watched == watchedViewport_ && event->type() == QEvent::Resize) {
        relayoutStrip();
        update();
    }
    return STOMainView::eventFilter(watched, event);
}

// Pages count from 1: page 1 starts at y = 0 and page 3 at 2 * kRowHeight. Without a model the
// rectangle is empty.
QRectF STOThumbView::rectForPage(int page) const {
    if (!file_) return {};
    return QRectF(0, kRowHeight * (page - 1), width(), kRowHeight);
}

QRectF STOThumbView::pictureRectForPage(int page, const QSizeF& picture) const {
    const QRectF row = rectForPage(page);
    const QSizeF drawn = fitIntoBox(picture, row.width());
    const double box = 0.65 * row.width();
    // Measured from the row's bottom: 8 below the box, the picture centred in it.
    const double fromBottom = 8 + (kBoxHeight - drawn.height()) / 2;
    return QRectF(row.left() + (box - drawn.width()) / 2, row.bottom() - fromBottom - drawn.height(),
                  drawn.width(), drawn.height());
}

QRectF STOThumbView::labelRectForPage(int page) const {
    const QRectF row = rectForPage(page);
    // The label's lower edge lies 60 above the row's bottom.
    return QRectF(row.left() + 0.65 * row.width() + 8, row.bottom() - 60 - 13, 52, 13);
}

// Either pointer may be null. When there is no model, the outputs are left untouched.
bool STOThumbView::knowsPageRange(int* first, int* length) const {
    if (!file_) return false;
    if (first) *first = 1;
    if (length) *length = file_->getTotalPage();
    return true;
}

void STOThumbView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool dark = isDark();
    painter.fillRect(rect(), dark ? Qt::black : Qt::white);
    if (!file_ || file_->getTotalPage() == 0) return;
    // Held for the whole paint, so the renderer cannot replace an entry while it is being drawn;
    // drawPageWithNumber() relies on this and does not lock.
    std::lock_guard g(crDrawRect());
    bool first = true;
    for (int page = 1; page <= file_->getTotalPage(); ++page) {
        drawPageWithNumber(painter, page);
        // Records the undrawn pages as a range for doDrawPage(). With pages 1 to 3 of 10 rendered,
        // startIndex_ becomes 3 and endIndex_ 9, both counted from 0.
        if (page - 1 < thumbs_.size() && thumbs_.at(page - 1).flag() == 0) {
            if (first) {
                startIndex_ = endIndex_ = page - 1;
                first = false;
            } else {
                ++endIndex_;
            }
        }
    }
}

void STOThumbView::drawPageWithNumber(QPainter& painter, int page) {
    if (!file_ || file_->getTotalPage() == 0 || page < 1 || page > thumbs_.size()) return;
    const bool dark = isDark();
    const bool selected = page == currentPage_;
    const QColor rowColour = selected ? kSelected : (dark ? QColor(Qt::black) : QColor(Qt::white));
    const QRectF row = rectForPage(page);
    painter.fillRect(row, rowColour);
    const STOImage& entry = thumbs_.at(page - 1);
    // Fitted anew from the image's own size, so a thumbnail rendered at another strip width still
    // fits the box.
    const QRectF picture = pictureRectForPage(page, entry.image().size());
    if (!entry.image().isNull()) painter.drawImage(picture, entry.image());
    const QRectF label = labelRectForPage(page);
    painter.fillRect(label, rowColour);
    QFont font(QStringLiteral("Lucida Grande"));
    font.setPixelSize(13);
    painter.setFont(font);
    painter.setPen(selected || dark ? Qt::white : Qt::black);
    // The label's place is fixed in the row, so is its alignment, whatever the writing direction.
    painter.drawText(label.adjusted(0, -2, 0, 2), Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter,
                     QString::number(page));

    // The shadow under a drawn picture of a readable PDF page that is not the current page.
    bool shadow = !selected && entry.flag() == 1;
    if (shadow) {
        if (auto* pdf = dynamic_cast<STOPDFFile*>(file_.get()))
            shadow = pdf->getPDFFlag() == kSTOPDFReadable;
        else if (auto* wrapper = dynamic_cast<STOContentFileWrapper*>(file_.get()))
            shadow = wrapper->getContentType() == kSTOContentPDF && wrapper->getPDFFlag() == kSTOPDFReadable;
        else
            shadow = false;
    }
    if (shadow) {
        const double x = picture.left(), yBottom = picture.bottom(), w = picture.width(),
                     h = picture.height();
        // Eight lines fade outwards below the picture and along both sides. The lower ones go from
        // grey 0.5 at full opacity to white at 0.125; the side ones start at 0.7 and 0.8. At k = 7
        // the side opacity would be -0.075, hence the clamp to 0.
        for (int k = 0; k < 8; ++k) {
            QColor below = QColor::fromRgbF(std::min(1.0, (k + 5) / 10.0), std::min(1.0, (k + 5) / 10.0),
                                            std::min(1.0, (k + 5) / 10.0), (10 - 1.25 * k) / 10.0);
            painter.setPen(QPen(below, 1));
            painter.drawLine(QPointF(x, yBottom + k), QPointF(x + w, yBottom + k));
            const double sideAlpha = std::max(0.0, (8 - 1.25 * k) / 10.0);
            QColor side = QColor::fromRgbF(std::min(1.0, (k + 7) / 10.0), std::min(1.0, (k + 7) / 10.0),
                                           std::min(1.0, (k + 7) / 10.0), sideAlpha);
            painter.setPen(QPen(side, 1));
            painter.drawLine(QPointF(x - k / 1.05, yBottom - 0.5), QPointF(x - k / 1.05, yBottom - h + 2));
            painter.drawLine(QPointF(x + w + k / 1.05, yBottom - 0.5),
                             QPointF(x + w + k / 1.05, yBottom - h + 2));
        }
    }
}

// Renders one page, counted from 1, at the size it has in the strip. doDrawPage() calls it on the
// renderer thread without holding crDrawRect(), which is taken here. A null image means there was
// nothing to draw or no usable size, and it ends the caller's pass.
QImage STOThumbView::smallImageWithPage(int page) const {
    // The local reference keeps the model alive for the whole call.
    const STOFileRef model = file_;
    if (!model || model->getTotalPage() == 0) return {};
    auto* pdf = dynamic_cast<STOPDFFile*>(model.get());
    auto* wrapper = dynamic_cast<STOContentFileWrapper*>(model.get());
    const bool pdfKind = pdf || (wrapper && wrapper->getContentType() == kSTOContentPDF);
    QSizeF natural(0, 0);
    QString iconPath, pagePath;
    if (pdfKind) {
        natural = model->getBoundsForPage(page).size();
        iconPath = pdf ? model->getFileNameArray().value(0)
                       : wrapper->getFilePathDict().value(contentKey(1)).value(0);
    } else {
        // In an image set each page is a file of its own, so page 3 is the path at index 2.
        // value() gives an empty path when the index is out of range.
        pagePath = wrapper ? wrapper->getFilePathDict().value(contentKey(1)).value(page - 1)
                           : model->getFileNameArray().value(page - 1);
        if (STOFile::getFileType(pagePath) != kSTOFileUnknown) {
            const QSize pixels = imagePixelSize(pagePath);
            if (pixels.isValid()) natural = QSizeF(pixels);
        }
        iconPath = pagePath;
    }
    const QImage icon = fileIcon(iconPath);
    // Without a known page or pixel size, the file icon supplies the proportions.
    if (natural.width() == 0 && natural.height() == 0) natural = icon.deviceIndependentSize();
    const QSizeF drawn = fitIntoBox(natural, rowWidth_);
    // Very long, thin pictures can shrink below one pixel: 2000 x 10 in a box 130 wide would be
    // 0.65 high.
    if (drawn.width() < 1 || drawn.height() < 1) return {};
    QImage image(drawn.toSize(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return {};
    // A new QImage has uninitialised pixels, and some branches below do not cover the whole image.
    image.fill(Qt::transparent);
    // Code that needs both locks must take them in this order, crDrawRect() first, or two threads
    // could block each other. Painting the strip waits while a page is drawn here.
    std::lock_guard draw(crDrawRect());
    std::lock_guard main(crMainDrawRect());
    QPainter p(&image);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF all(0, 0, image.width(), image.height());
    if (pdfKind) {
        if (model->getPDFFlag() == kSTOPDFLocked) {
            p.drawImage(all, icon);
            const QImage badge(pathForResource(QStringLiteral("pdf_lock"), QStringLiteral("png")));
            if (!badge.isNull())
                p.drawImage(QRectF(0, all.height() - all.height() / 3, all.width() / 3, all.height() / 3),
                            badge);
        } else if (model->getPDFFlag() == kSTOPDFUnreadable || model->getPDFCreator() != kSTOCreatorSuite) {
            p.drawImage(all, icon);
        } else if (const PdfRepRef rep = model->documentPDFRep()) {
            p.fillRect(all, isDark() ? Qt::black : Qt::white);
            // The renderer counts pages from 0. For a wrapper, the strip's page number is first
            // mapped to the page in the underlying document.
            const int index = wrapper ? wrapper->getDestPageForIndex(page) - 1 : page - 1;
            p.drawImage(all, rep->render(index, image.size()));
        }
    } else {
        const QImage picture =
            STOFile::getFileType(pagePath) != kSTOFileUnknown ? loadImageRep(pagePath) : QImage();
        // A picture of unknown type, or one that fails to load, is shown by its file icon.
        p.drawImage(all, picture.isNull() ? icon : picture);
    }
    return image;
}

QList<bool> STOThumbView::renderedFlags() const {
    // The flags are copied under the lock, so the list is a consistent snapshot; entry i belongs
    // to page i + 1.
    std::lock_guard g(crDrawRect());
    QList<bool> flags;
    for (const STOImage& entry : thumbs_)
        flags.append(entry.flag() == 1);
    return flags;
}

// ---- Selection and navigation ----

void STOThumbView::mousePressEvent(QMouseEvent* event) {
    if (!file_) return;
    const QPointF at = event->position();
    for (int page = 1; page <= file_->getTotalPage(); ++page) {
        // QRectF counts its edges as inside, so a click exactly on the border of pages 2 and 3
        // matches both and goes to page 2. Clicks in the blank area below the last row match
        // nothing.
        if (!rectForPage(page).contains(at)) continue;
        currentPage_ = page;
        if (mainView_) mainView_->setCurrentPage(page);
        setCurrentPage(page);
        emit pageSelected(page);
        return;
    }
}

void STOThumbView::keyPressEvent(QKeyEvent* event) {
    if (!file_) return STOMainView::keyPressEvent(event);
    if (event->key() == Qt::Key_Down) {
        if (currentPage_ < thumbs_.size()) {
            // The main view steps from its own current page, while nextPage() moves only the
            // strip.
            if (mainView_) mainView_->setCurrentPage(mainView_->getCurrentPage() + 1);
            nextPage();
        }
    } else if (event->key() == Qt::Key_Up) {
        if (currentPage_ > 1) {
            previousPage();
            if (mainView_) mainView_->setCurrentPage(mainView_->getCurrentPage() - 1);
        }
    } else {
        return STOMainView::keyPressEvent(event);
    }
    if (QScrollArea* scroll = scrollView()) scroll->viewport()->update();
    // Also emitted when the selection is already at the first or last page and did not move.
    emit pageSelected(currentPage_);
}

void STOThumbView::scrollToCurrent() {
    if (QScrollArea* scroll = scrollView()) {
        const QRectF row = rectForPage(currentPage_);
        // The margin of half a row around the row's centre brings the whole row into view, not
        // just its middle.
        scroll->ensureVisible(0, int(row.center().y()), 0, kRowHeight / 2);
    }
    update();
}

void STOThumbView::nextPage() {
    if (!file_ || currentPage_ >= file_->getTotalPage()) return;
    ++currentPage_;
    scrollToCurrent();
}

void STOThumbView::previousPage() {
    if (!file_ || currentPage_ <= 1) return;
    --currentPage_;
    scrollToCurrent();
}

void STOThumbView::topPage() {
    if (!file_) return;
    currentPage_ = 1;
    scrollToCurrent();
}

void STOThumbView::bottomPage() {
    if (!file_) return;
    currentPage_ = file_->getTotalPage();
    scrollToCurrent();
}

// Moves only the strip and emits nothing. The page is not checked against the page count, so the
// caller must pass a valid one.
void STOThumbView::setCurrentPage(int page) {
    if (!file_) return;
    currentPage_ = page;
    // The strip needs its final height before the scroll area can be asked to show a row in it.
    relayoutStrip();
    scrollToCurrent();
}

// ---- Background rendering ----

void STOThumbView::drawStart() {
    drawStop();
    if (noDrawedPages_ == 0 || !file_) {
        update();
        return;
    }
    // The pass renders only the set the bound main view shows.
    if (!mainView_ || mainView_->getSTOFile() != file_) return;
    rowWidth_ = std::max(1, width());
    stop_ = false;
    // Clears an earlier stop request, which would otherwise end the new pass before its first
    // page.
    gbIsLock() = false;
    // The thread holds its own reference to the model, so the file outlives the pass even if file_
    // is replaced.
    renderer_ = std::thread([this, model = file_] { doDrawPage(model); });
}

// Stops the renderer and waits for it. The stop flag is not looked at during a page, so this can
// block until the current page is done. Call it neither while holding crDrawRect(), which the
// renderer needs to finish, nor from the renderer thread, which cannot join itself.
void STOThumbView::drawStop() {
    stop_ = true;
    if (renderer_.joinable()) renderer_.join();
    stop_ = false;
}

// Body of the renderer thread. Each round picks an index under the lock, renders without holding
// it, then locks again to store the result. Both semaphores are held for the whole pass, so passes
// that share them run one after another.
void STOThumbView::doDrawPage(STOFileRef model) {
    std::lock_guard id(semID());
    std::lock_guard change(semChangeFile());
    const auto stopping = [this] { return stop_.load() || gbIsLock().load(); };
    while (!stopping()) {
        int index = 0;
        {
            std::lock_guard g(crDrawRect());
            // Pages that paintEvent() reported as undrawn come first. A startIndex_ of 0 does not
            // count as a range, so a fresh set goes through the countdown below.
            if (startIndex_ > 0 && startIndex_ <= endIndex_) {
                index = startIndex_++;
            } else {
                // noDrawedPages_ counts down the pages left: with 10 entries and 10 left the index
                // is 0, with 9 left it is 1.
                index = int(thumbs_.size()) - noDrawedPages_;
                --noDrawedPages_;
                if (index < 0) break;
            }
            if (index >= thumbs_.size()) break;
            if (stopping()) {
                ++noDrawedPages_;
                break;
            }
            // The countdown can reach pages already rendered through the range; they are skipped,
            // and the pass ends if none are left.
            if (thumbs_.at(index).flag() == 1) {
                if (noDrawedPages_ <= 0) break;
                continue;
            }
        }
        const QImage picture = smallImageWithPage(index + 1);
        if (picture.isNull()) break;
        {
            std::lock_guard g(crDrawRect());
            // The lock was free during rendering, so the set is checked again; a picture of
            // another model must not land in this strip.
            if (model != file_ || index >= thumbs_.size()) break;
            thumbs_[index].setImageWithFlag(picture, 1);
        }
        emit thumbnailRendered(index + 1);
        // Widgets may only be touched on the GUI thread, so the repaint is queued there instead of
        // being called directly.
        QMetaObject::invokeMethod(this, qOverload<>(&QWidget::update), Qt::QueuedConnection);
        if (noDrawedPages_ <= 0 && !(startIndex_ > 0 && startIndex_ <= endIndex_)) break;
    }
    // The request is used up by this pass. renderingFinished() follows whether the pass was
    // completed or stopped, and is emitted from this thread.
    gbIsLock() = false;
    emit renderingFinished();
}

} // namespace qv::preview
