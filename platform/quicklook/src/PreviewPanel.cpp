/*
 * Shows one item of a data source at a time in a single shared window and decodes it on a pool
 * thread. Opening looks for an accepting controller, whose begin call is the place to set data
 * source and delegate; showCurrent() then asks for the item and starts a decode. The result
 * returns to decoded() as a queued call on the GUI thread, and showImage() fits it to the label. A
 * generation number ties the two halves together, so a late result cannot replace a newer item.
 * Hiding or closing the panel ends the control and drops both pointers.
 */
#include "qv/quicklook/PreviewPanel.h"

#include "qv/appkit/AppKit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeDatabase>
#include <QScreen>
#include <QThreadPool>
#include <QVBoxLayout>

#include <poppler-qt6.h>

#include <memory>

namespace qv::quicklook {

namespace {

// Returned by reference so that the accessor which creates the panel and the destructor which
// clears it write the same pointer.
PreviewPanel*& sharedPanel() {
    static PreviewPanel* panel = nullptr;
    return panel;
}

// The controller an object stands for, when it is one that accepts.
PreviewPanelController* acceptingController(QObject* object, PreviewPanel* panel) {
    // A cross-cast: QObject and the controller interface are unrelated types, so only the run-time
    // type of the object tells whether it has both.
    auto* controller = dynamic_cast<PreviewPanelController*>(object);
    return controller && controller->acceptsPreviewPanelControl(panel) ? controller : nullptr;
}

bool isPdf(const QString& path) {
    // inherits() also takes types derived from PDF. Pool threads share this object, which
    // QMimeDatabase allows.
    static const QMimeDatabase db;
    return db.mimeTypeForFile(path).inherits(QStringLiteral("application/pdf"));
}

} // namespace

QImage decodePreview(const QString& path, const QSize& bound) {
    if (path.isEmpty() || !QFileInfo(path).isFile() || bound.isEmpty()) return {};
    if (isPdf(path)) {
        std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
        if (!document || document->isLocked() || document->numPages() < 1) return {};
        std::unique_ptr<Poppler::Page> page = document->page(0);
        if (!page) return {};
        // Pages are enlarged as well as shrunk to meet the bound. An A5 page of about 420 x 595
        // points in 1600 x 1600 gives min(3.81, 2.69) = 2.69, so it is rendered at about 194 dots
        // an inch, 1129 x 1600 pixels.
        const QSizeF points = page->pageSizeF();
        if (points.isEmpty()) return {};
        // The page fitted in the bound: 72 points an inch.
        const double scale = std::min(bound.width() / points.width(), bound.height() / points.height());
        document->setRenderHint(Poppler::Document::Antialiasing);
        document->setRenderHint(Poppler::Document::TextAntialiasing);
        return page->renderToImage(72.0 * scale, 72.0 * scale);
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // Pictures are only ever shrunk: 400 x 100 in a bound of 200 x 200 is read as 200 x 50, while
    // 40 x 30 keeps its size.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > bound.width() || size.height() > bound.height()))
        reader.setScaledSize(size.scaled(bound, Qt::KeepAspectRatio));
    return reader.read();
}

PreviewPanel* PreviewPanel::sharedPreviewPanel() {
    if (!sharedPanel()) sharedPanel() = new PreviewPanel;
    return sharedPanel();
}

bool PreviewPanel::sharedPreviewPanelExists() {
    return sharedPanel() != nullptr;
}

PreviewPanel::PreviewPanel() : QWidget(nullptr, Qt::Tool) {
    setObjectName(QStringLiteral("QLPreviewPanel"));
    // Keeps an open panel from holding the application alive once its other windows are closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    picture_ = new QLabel(this);
    picture_->setAlignment(Qt::AlignCenter);
    // Without an explicit minimum, a label asks for at least the size of its pixmap, and the panel
    // could not be made smaller than the picture it shows.
    picture_->setMinimumSize(1, 1);
    caption_ = new QLabel(this);
    caption_->setAlignment(Qt::AlignCenter);
    layout->addWidget(picture_, 1);
    layout->addWidget(caption_);
    resize(640, 720);
}

PreviewPanel::~PreviewPanel() {
    // Lets the next sharedPreviewPanel() make a new panel instead of returning a deleted one.
    if (sharedPanel() == this) sharedPanel() = nullptr;
}

void PreviewPanel::updateController() {
    PreviewPanelController* found = nullptr;
    QObject* foundObject = nullptr;
    // Climbs from a widget through its parents and stops at the first that accepts, so a
    // controller nested deeper wins over the window around it.
    auto consider = [&](QWidget* start) {
        for (QWidget* w = start; w && !found; w = w->parentWidget()) {
            if (w == this) break;
            if ((found = acceptingController(w, this))) foundObject = w;
        }
    };
    if (QWidget* active = QApplication::activeWindow(); active && active != this)
        consider(active->focusWidget() ? active->focusWidget() : active);
    for (QWidget* window : qv::appkit::orderedWindows())
        if (!found) consider(window);
    if (!found) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (found) break;
            if (window != this) consider(window);
        }
    }
    // With no taker the present controller stays, and finding the same one again does not begin
    // its control twice.
    if (!found || found == controller_) return;
    // Must come before the new controller begins: endControl() clears the data source and
    // delegate, which would wipe out what begin had just set.
    endControl();
    controller_ = found;
    controllerObject_ = foundObject;
    controller_->beginPreviewPanelControl(this);
}

void PreviewPanel::endControl() {
    // The QPointer turns null when the controller's object is destroyed; the end call is then left
    // out, since controller_ would point to freed memory.
    PreviewPanelController* old = controllerObject_ ? controller_ : nullptr;
    // Cleared before the end call, so a controller that hides the panel from inside it does not
    // get a second one. The data source and delegate stay readable until it returns.
    controller_ = nullptr;
    controllerObject_.clear();
    if (old) old->endPreviewPanelControl(this);
    dataSource_ = nullptr;
    delegate_ = nullptr;
}

void PreviewPanel::makeKeyAndOrderFront() {
    updateController();
    if (delegate_) {
        // Opens where the item was shown, when the delegate says where that is.
        const QRect from = delegate_->sourceFrameOnScreen(this, currentUrl_);
        // A panel already on screen keeps its place; a hidden one is centred on the rectangle.
        if (!from.isEmpty() && !isVisible()) move(from.center() - QPoint(width() / 2, height() / 2));
    }
    showCurrent();
    show();
    raise();
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
}

bool PreviewPanel::enterFullScreenMode() {
    updateController();
    if (!dataSource_ || !QGuiApplication::primaryScreen()) return false;
    showCurrent();
    showFullScreen();
    activateWindow();
    return true;
}

void PreviewPanel::orderOut() {
    // hide() sends no close event, so the control has to be ended here as well as in closeEvent().
    hide();
    endControl();
}

void PreviewPanel::closeEvent(QCloseEvent* event) {
    event->accept();
    endControl();
}

void PreviewPanel::reloadData() {
    showCurrent();
}

void PreviewPanel::setCurrentPreviewItemIndex(int index) {
    current_ = std::max(0, index);
    showCurrent();
}

void PreviewPanel::showCurrent() {
    const int count = dataSource_ ? dataSource_->numberOfPreviewItems(this) : 0;
    // The last item is taken when the list has shrunk: index 4 of 3 items becomes 2, and an empty
    // list gives 0.
    if (current_ >= count) current_ = std::max(0, count - 1);
    const QUrl url = count > 0 ? dataSource_->previewItemAt(this, current_) : QUrl();
    caption_->setText(url.isLocalFile() ? QFileInfo(url.toLocalFile()).fileName() : QString());
    // An item whose picture is already decoded is kept as it is; one without a picture is decoded
    // again.
    if (url == currentUrl_ && !image_.isNull()) return;
    currentUrl_ = url;
    image_ = QImage();
    picture_->clear();
    // Raised even when nothing will be decoded, so that a decode still running for the previous
    // item is dropped.
    const quint64 generation = ++generation_;
    if (!url.isLocalFile()) return;
    const QString path = url.toLocalFile();
    const QSize bound = QSize(1600, 1600);
    // The panel may be gone before the decode ends; the queued call then finds this pointer null.
    QPointer<PreviewPanel> self(this);
    QThreadPool::globalInstance()->start([self, generation, path, bound] {
        const QImage image = decodePreview(path, bound);
        // The panel is looked at on the GUI thread only: the result goes through the application.
        QMetaObject::invokeMethod(
            qApp,
            [self, generation, image] {
                if (self) self->decoded(generation, image);
            },
            Qt::QueuedConnection);
    });
}

void PreviewPanel::decoded(quint64 generation, const QImage& image) {
    // Dropped and failed decodes count too. A failed one goes on to signal imageDecoded with a
    // null currentImage().
    ++finishedDecodes_;
    if (generation != generation_) return; // a later item is on its way
    image_ = image;
    showImage();
    emit imageDecoded(currentUrl_);
}

void PreviewPanel::showImage() {
    if (image_.isNull()) {
        picture_->clear();
        return;
    }
    // Scaling starts from the decoded image each time, not from the last pixmap, so repeated
    // resizing does not add up losses. A picture that fits in both directions is drawn at its own
    // size.
    const QSize room = picture_->size();
    picture_->setPixmap(
        QPixmap::fromImage(image_.size().boundedTo(room) == image_.size()
                               ? image_
                               : image_.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void PreviewPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    showImage();
}

void PreviewPanel::keyPressEvent(QKeyEvent* event) {
    if (delegate_ && delegate_->handleEvent(this, event)) {
        event->accept();
        return;
    }
    const int count = dataSource_ ? dataSource_->numberOfPreviewItems(this) : 0;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        if (current_ > 0) setCurrentPreviewItemIndex(current_ - 1);
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        if (current_ + 1 < count) setCurrentPreviewItemIndex(current_ + 1);
        break;
    case Qt::Key_Escape:
    case Qt::Key_Space:
        orderOut();
        break;
    default:
        // Returns before the accept() below, so keys the panel has no use for keep the default
        // handling. An arrow key at either end of the list is still accepted.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

} // namespace qv::quicklook
