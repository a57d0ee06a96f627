// The viewer's rules (column layout, error table, save names, turns, launch check), its switchable
// table view and the single-page preview with its nine zoom steps.

#include "Viewer.h"

#include "qv/pageviewer/FileRules.h"
#include "qv/pageviewer/ViewerMessages.h"
#include "qv/pageviewer/ViewerServices.h"

#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/appkit/Appearance.h"
#include "qv/launch/Launch.h"
#include "qv/strings/LocalizedString.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <sys/stat.h>
#include <unistd.h>

namespace qv::pageviewer {

// Holds the viewer's small rules as free functions and the widgets that show lists and a single
// page. The preview pane sends its arrow buttons to the page list while that is shown and
// otherwise to the file list, and asks about unsaved merged pages before leaving a file. Its image
// view computes a table of zoom rates from the scroll area's size, then sizes itself and sets the
// scroll bars from the current rate, so the rates have to be computed first. The table view
// filters input through its own enabled flag and lets its owner hook in before a press or key is
// handled.
ColumnLayout columnLayout(int w, int h, bool pagesShown, bool arabic) {
    // Each list column is 200 wide, and the space between columns is 0.
    constexpr int t = 0, c = 200;
    if (!arabic) {
        // At a width of 1000 the columns start at 0, 200 and 400, and the last one gets the
        // remaining 600.
        if (pagesShown) return {{0, 0, c, h}, {c + t, 0, c, h}, {2 * c + 2 * t, 0, w - 2 * c - 2 * t, h}};
        // The hidden page column keeps its place in the result with zero width, and the third
        // column grows to 800 in the same example.
        return {{0, 0, c, h}, {c + t, 0, 0, h}, {c + t, 0, w - c - t, h}};
    }
    // Mirrored, but in the same order of entries: at a width of 1000 the first column starts at
    // 800, the second at 600 and the third at 0.
    if (pagesShown) return {{w - c, 0, c, h}, {w - 2 * c - t, 0, c, h}, {0, 0, w - 2 * c - 2 * t, h}};
    return {{w - c, 0, c, h}, {w - c - t, 0, 0, h}, {0, 0, w - c - t, h}};
}

// Maps a failure code to a message number and a title key. A full disk and an unwritable target
// share number 14 and have no title key; a code that is not listed ends up as 22.
ShownError errorForFileOperation(int code) {
    if (code == kErrDiskFull || code == kErrNotWritable) return {14, QString()};
    if (code == kErrFileExists) return {19, QStringLiteral("IDS_MSG_ERR_TITLE_0019")};
    return {22, QStringLiteral("IDS_MSG_ERR_TITLE_0022")};
}

// Returns 0 for a usable name, -1 for an empty one, -2 for one of spaces only, and -3 for a
// leading dot, a slash or a colon. The last test uses the trimmed name, so a space before the dot
// does not hide it.
int checkFileNameIsAvailable(const QString& name) {
    if (name.isEmpty()) return -1;
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return -2;
    if (trimmed.startsWith(u'.') || trimmed.contains(u'/') || trimmed.contains(u':')) return -3;
    return 0;
}

// Builds the full path for a typed name in the folder of the old file. On failure it returns an
// empty string and a message number; on success the number is 0. errorNumber is written on each
// path and must not be null. Whether the target already exists is not checked.
QString saveTarget(const QString& oldPath, const QString& typed, int* errorNumber) {
    const int check = checkFileNameIsAvailable(typed);
    if (check == -1 || check == -2) {
        *errorNumber = 15;
        return {};
    }
    if (check == -3) {
        *errorNumber = 18;
        return {};
    }
    const QString oldLower = oldPath.toLower();
    // The old file decides the format: 2 is PDF, 0 and 1 are the two JPEG spellings, and an
    // unknown ending counts as PDF.
    const int kind = oldLower.endsWith(QLatin1String("pdf"))    ? 2
                     : oldLower.endsWith(QLatin1String("jpg"))  ? 0
                     : oldLower.endsWith(QLatin1String("jpeg")) ? 1
                                                                : 2;
    const QString text = typed.trimmed();
    const QFileInfo typedInfo(text);
    const QString ext = typedInfo.suffix();
    // Only the part after the last dot is the extension, so "a.b.pdf" gives the base "a.b".
    const QString base = typedInfo.completeBaseName().trimmed();
    const QString path = QFileInfo(oldPath).absolutePath() + u'/' + base;
    QString target;
    // A matching extension is kept in lower case; otherwise the right one is appended to what was
    // typed. For a PDF, "scan.PDF" becomes "scan.pdf" and "scan.jpg" becomes "scan.jpg.pdf". For a
    // JPEG, "scan.jpeg" becomes "scan.jpeg.jpg", because only "jpg" counts as a match.
    if ((ext.toLower() == QLatin1String("jpg") && kind != 2) ||
        (ext.toLower() == QLatin1String("pdf") && kind == 2))
        target = path + u'.' + ext.toLower();
    else
        target = (ext.isEmpty() ? path : path + u'.' + ext) +
                 (kind == 2 ? QStringLiteral(".pdf") : QStringLiteral(".jpg"));
    // The limit applies to encoded bytes, not characters. In UTF-8, 100 characters of three bytes
    // each plus ".pdf" make 304 bytes and are refused.
    const QByteArray name = QFile::encodeName(QFileInfo(target).fileName());
    if (name.isEmpty() || name.size() > 255) {
        *errorNumber = 20;
        return {};
    }
    *errorNumber = 0;
    return target;
}

QImage rotatedImage(const QImage& image, int degrees) {
    // Without a turn the image is returned as it is, with no resampling.
    if (degrees == 0 || image.isNull()) return image;
    // Counter-clockwise positive, as the merge options count.
    return image.transformed(QTransform().rotate(-degrees), Qt::SmoothTransformation);
}

// True only for a regular file that lies under the Editors folder of the work directory and
// belongs to the effective user.
bool isHandOverArchive(const QString& path) {
    const QString root =
        QFileInfo(QString::fromStdString(qv::paths::joinPath(qv::paths::workDir(), "Editors")))
            .canonicalFilePath();
    const QFileInfo info(path);
    // The root is empty when the folder does not exist. The link test has to use the path as
    // given, because the canonical path below has links already resolved.
    if (root.isEmpty() || path.isEmpty() || info.isSymLink() || !info.isFile()) return false;
    const QString canonical = info.canonicalFilePath();
    // The added slash keeps a sibling folder such as "Editors2" from matching.
    if (!canonical.startsWith(root + u'/')) return false;
    struct stat st {};
    return ::stat(QFile::encodeName(canonical).constData(), &st) == 0 && st.st_uid == ::geteuid();
}

// Accepts a start in two cases: the parent process is the home application, or the path names a
// valid hand-over archive and the home application is running. The launcher's pid is meaningful
// only when the result is true; some failures leave it untouched.
bool canLaunch(const QString& sendInfoPath, pid_t* launcher) {
    const QString home = QLatin1String(qv::kHomeAppBundleId);
    const pid_t parent = ::getppid();
    // Pid 1 is what a process gets as parent once its real parent has exited, so it says nothing
    // about who started it.
    if (parent > 1 && launch::Registry::shared().bundleIdOfPid(parent) == home) {
        *launcher = parent;
        return true;
    }
    if (!isHandOverArchive(sendInfoPath)) return false;
    const auto program = launch::Registry::shared().program(home);
    if (!program) return false;
    // A copy is changed, so the registry's own entry keeps its registerName.
    launch::Program plain = *program;
    plain.registerName.clear();
    *launcher = launch::runningPid(plain);
    return *launcher > 0;
}

bool isArabicInterface() {
    return qv::appkit::isArabicOC();
}

// ---- table ----

QVPMCommonTableView::QVPMCommonTableView(QWidget* parent) : QTableWidget(parent) {
    setColumnCount(1);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    setEditTriggers(NoEditTriggers);
    setShowGrid(false);
    setIconSize({84, 84});
    // Rows of 100 leave some space around the 84-pixel icons.
    verticalHeader()->setDefaultSectionSize(100);
    setSelectionBehavior(SelectRows);
    // Scrolling updates the remembered top row.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { noteFirstRowInView(); });
}

void QVPMCommonTableView::noteFirstRowInView() {
    // rowAt() gives -1 when there is no row at the top, as in an empty table; that is stored as 0.
    firstInView_ = std::max(0, rowAt(0));
}

// Searches from the first visible row to the end and then wraps to the top, so visible rows come
// first. With firstInView 3, count 5 and rows 3 and 4 done, it tries 3, 4 and 0 and returns 0. The
// result is -1 when all rows are done or the start is out of range, which covers an empty list.
int nextUnfinishedRow(int firstInView, int count, const QSet<int>& done) {
    if (firstInView < 0 || firstInView >= count) return -1;
    for (int step = 0; step < count; ++step)
        if (const int row = (firstInView + step) % count; !done.contains(row)) return row;
    return -1;
}

// Sets a flag of its own instead of Qt's enabled state; the event handlers below test it and drop
// input. Removing the focus policy also keeps the table from gaining focus by click or Tab.
void QVPMCommonTableView::SetEnable(bool enable) {
    enabled_ = enable;
    setFocusPolicy(enable ? Qt::StrongFocus : Qt::NoFocus);
    viewport()->update();
}

void QVPMCommonTableView::mousePressEvent(QMouseEvent* e) {
    if (!enabled_) return;
    // The hook runs before the base class can change the selection, so the owner still sees the
    // old one.
    if (beforeEvent) beforeEvent();
    QTableWidget::mousePressEvent(e);
}

void QVPMCommonTableView::mouseDoubleClickEvent(QMouseEvent* e) {
    if (enabled_) QTableWidget::mouseDoubleClickEvent(e);
}

void QVPMCommonTableView::keyPressEvent(QKeyEvent* e) {
    if (!enabled_) return;
    if (beforeEvent) beforeEvent();
    // Plain presses only: with Shift or Control an arrow still extends or moves the selection.
    const bool plain = !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    // If the hook returns true the key is used up and the table does not move its selection.
    if (takeKey && plain && takeKey(e->key())) return;
    QTableWidget::keyPressEvent(e);
}

// Opts this table in to the list colour, applies it at once and registers for later theme changes.
void QVPMCommonTableView::useListBackground() {
    listBackground_ = true;
    qv::appkit::addObserverForThemeChange(this);
    doThemeChange();
}

void QVPMCommonTableView::doThemeChange() {
    // Tables that did not ask for the list background keep their palette.
    if (!listBackground_) return;
    QPalette pal = palette();
    pal.setColor(QPalette::Base,
                 qv::appkit::isDarkModeOC() ? QColor(42, 42, 42) : QColor::fromRgbF(0.89, 0.92, 0.96));
    setPalette(pal);
}

void QVPMCommonTableView::wheelEvent(QWheelEvent* e) {
    if (enabled_) QTableWidget::wheelEvent(e);
}

// ---- preview view ----

QVPMImagePreview::QVPMImagePreview(QScrollArea* scrollArea) : scroll_(scrollArea) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

// The order matters: the first call sets the rates for this image, and the second sizes the view
// with them.
void QVPMImagePreview::setImage(const QImage& image) {
    image_ = image;
    imageInitializationDisplay();
    updateViewFrame();
}

// Resets the zoom to step 5, where the whole image just fits, and builds the other steps around
// it. An image of 1000 by 2000 in an area of 800 by 1000 gives ratios 1.25 and 2, so the fit is
// 0.5; step 6 is then 0.65 and step 4 is 0.4. Steps 1 to 9 are used. A small image gets a fit
// above 1 and is enlarged.
void QVPMImagePreview::imageInitializationDisplay() {
    index_ = 5;
    if (image_.isNull()) return;
    // The frame is drawn on both sides, and max(1, ...) below avoids dividing by zero or less
    // before the area has a real size.
    const QSize area = scroll_->size() - QSize(2 * scroll_->frameWidth(), 2 * scroll_->frameWidth());
    const double fit = 1.0 / std::max(double(image_.width()) / std::max(1, area.width()),
                                      double(image_.height()) / std::max(1, area.height()));
    rates_[5] = fit;
    for (int i = 6; i <= 9; ++i)
        rates_[i] = rates_[i - 1] * 1.3;
    for (int i = 4; i >= 1; --i)
        rates_[i] = rates_[i + 1] * 0.8;
}

// Decides both scroll bars together, because each one takes room from the other direction. With
// 400 available and a bar of 16, an image 390 wide fits alone, but not once a vertical bar leaves
// 384.
void QVPMImagePreview::updateViewFrame() {
    const int frame = 2 * scroll_->frameWidth();
    const int bar = scroll_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int cw0 = scroll_->width() - frame, ch0 = scroll_->height() - frame;
    const int cw1 = cw0 - bar, ch1 = ch0 - bar;
    const int iw = image_.isNull() ? 0 : int(image_.width() * rate());
    const int ih = image_.isNull() ? 0 : int(image_.height() * rate());
    const bool horizontal = iw > cw0 || (iw > cw1 && ih > ch0);
    const bool vertical = ih > ch0 || (ih > ch1 && iw > cw0);
    // In a direction without scrolling the view fills the room that is left, so paintEvent() can
    // centre the image in it.
    const int w = horizontal ? iw : (ih > ch0 ? cw1 : cw0);
    const int h = vertical ? ih : (iw > cw0 ? ch1 : ch0);
    // The policies are forced on or off so that the scroll area follows this calculation instead
    // of making its own.
    scroll_->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setCursor(horizontal || vertical ? Qt::OpenHandCursor : Qt::ArrowCursor);
    resize(std::max(0, w), std::max(0, h));
    update();
}

void QVPMImagePreview::zoomIn() {
    if (index_ > 8) return;
    // The old rate is read before the step changes; the ratio of the two rates moves the centre
    // below.
    const double old = rate();
    ++index_;
    // The centre must be taken before updateViewFrame() resizes the view and with it the scroll
    // range.
    const QPointF centre(scroll_->horizontalScrollBar()->value() + scroll_->viewport()->width() / 2.0,
                         scroll_->verticalScrollBar()->value() + scroll_->viewport()->height() / 2.0);
    updateViewFrame();
    // Keeps the point in the middle of the viewport in place. With a position of 300 and a
    // viewport of 400 the centre is 500; at 1.3 times the rate it is 650, so the new position is
    // 450. The scroll bar clamps values outside its range.
    scroll_->horizontalScrollBar()->setValue(
        int(centre.x() * rate() / old - scroll_->viewport()->width() / 2.0));
    scroll_->verticalScrollBar()->setValue(
        int(centre.y() * rate() / old - scroll_->viewport()->height() / 2.0));
}

void QVPMImagePreview::zoomOut() {
    // Step 1 is the smallest; entry 0 of the rates is never filled here.
    if (index_ < 2) return;
    const double old = rate();
    --index_;
    const QPointF centre(scroll_->horizontalScrollBar()->value() + scroll_->viewport()->width() / 2.0,
                         scroll_->verticalScrollBar()->value() + scroll_->viewport()->height() / 2.0);
    updateViewFrame();
    scroll_->horizontalScrollBar()->setValue(
        int(centre.x() * rate() / old - scroll_->viewport()->width() / 2.0));
    scroll_->verticalScrollBar()->setValue(
        int(centre.y() * rate() / old - scroll_->viewport()->height() / 2.0));
}

// Returns bits for the buttons: 4 allows zooming in, 8 zooming out, 12 both, and 0 means there is
// no image.
int QVPMImagePreview::getImageZoomStatus() const {
    if (image_.isNull()) return 0;
    if (index_ <= 1) return 4;
    if (index_ >= 9) return 8;
    return 12;
}

void QVPMImagePreview::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    // Rounded the same way as in updateViewFrame(), so the drawn size agrees with the size of the
    // view.
    const QSize size(int(image_.width() * rate()), int(image_.height() * rate()));
    p.drawImage(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size), image_);
}

void QVPMImagePreview::mousePressEvent(QMouseEvent* e) {
    // Global coordinates are needed because the view itself moves under the pointer while it
    // scrolls.
    dragStart_ = e->globalPosition().toPoint();
    scrollStart_ = {scroll_->horizontalScrollBar()->value(), scroll_->verticalScrollBar()->value()};
}

// Moves the content with the pointer: dragging right lowers the scroll value. Offsets are measured
// from the press, not from the last event, so rounding does not add up.
void QVPMImagePreview::mouseMoveEvent(QMouseEvent* e) {
    const QPoint d = e->globalPosition().toPoint() - dragStart_;
    scroll_->horizontalScrollBar()->setValue(scrollStart_.x() - d.x());
    scroll_->verticalScrollBar()->setValue(scrollStart_.y() - d.y());
}

// ---- preview pane ----

QVPMPreviewController::QVPMPreviewController(QVPMMainWindowController* main) : main_(main) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    auto tool = [this, bar](const char* key) {
        auto* b = new QToolButton(this);
        b->setToolTip(qv::strings::localizedString(key));
        b->setIconSize({18, 18});
        // Flat on the window's own background, which is dark in the dark appearance like its images.
        b->setAutoRaise(true);
        bar->addWidget(b);
        return b;
    };
    prev_ = tool("IDS_TOOLTIP_PREVIOUS_PAGE");
    next_ = tool("IDS_TOOLTIP_NEXT_PAGE");
    bar->addStretch();
    zoomOut_ = tool("IDS_TOOLTIP_ZOOM_OUT");
    zoomIn_ = tool("IDS_TOOLTIP_ZOOM_IN");
    // Needs the four buttons to exist, since it sets an icon on each of them.
    setImgs();
    qv::appkit::addObserverForThemeChange(this);
    layout->addLayout(bar);
    scroll_ = new QScrollArea(this);
    scroll_->setAlignment(Qt::AlignCenter);
    scroll_->setBackgroundRole(QPalette::Dark);
    view_ = new QVPMImagePreview(scroll_);
    scroll_->setWidget(view_);
    // The view sets its own size from the zoom rate, so the scroll area must not resize it.
    scroll_->setWidgetResizable(false);
    layout->addWidget(scroll_, 1);
    info_ = new QLabel(this);
    layout->addWidget(info_);
    connect(zoomIn_, &QToolButton::clicked, this, [this] {
        view_->zoomIn();
        updateStatus();
    });
    connect(zoomOut_, &QToolButton::clicked, this, [this] {
        view_->zoomOut();
        updateStatus();
    });
    connect(next_, &QToolButton::clicked, this, [this] { doPreviousAndNextWithSegmentIndex(1); });
    connect(prev_, &QToolButton::clicked, this, [this] { doPreviousAndNextWithSegmentIndex(0); });
    // Asks the main controller's lists for their state, so those must exist before this pane is
    // built.
    updateStatus();
}

void QVPMPreviewController::setImgs() {
    const bool dark = qv::appkit::isDarkModeOC();
    auto image = [dark](const char* name) {
        const QImage light(QString::fromStdString(
            qv::paths::joinPath(qv::paths::resourceDir("QuvindraViewer"), std::string("Resources/") + name)));
        return QIcon(
            QPixmap::fromImage(dark ? qv::appkit::changeImageColorForDarkMode(light, Qt::white) : light));
    };
    // In the Arabic interface the row of buttons is mirrored and so are the arrows: previous points
    // right, the way an Arabic reader goes back.
    const bool arabic = isArabicInterface();
    prev_->setIcon(image(arabic ? "nextPage.png" : "previousPage.png"));
    next_->setIcon(image(arabic ? "previousPage.png" : "nextPage.png"));
    zoomOut_->setIcon(image("zoomOut.png"));
    zoomIn_->setIcon(image("zoomIn.png"));
}

// Direction 1 means next, anything else previous. With the page list hidden it moves between files
// directly. Otherwise it moves by page, and goes on to the neighbouring file when the page list
// returns false or when the file table has the focus.
void QVPMPreviewController::doPreviousAndNextWithSegmentIndex(int direction) {
    QVPMFileListController* files = main_->fileListViewController();
    if (!main_->getPageListViewStatus()) {
        direction == 1 ? files->nextfile() : files->prefile();
        return;
    }
    QVPMPageListController* pages = main_->pageListViewController();
    if (QApplication::focusWidget() == files->table() ||
        !(direction == 1 ? pages->nextpage() : pages->prepage()))
        changeSelectionShouldShowSavePageMessage(direction);
}

void QVPMPreviewController::changeSelectionShouldShowSavePageMessage(int direction) {
    QVPMFileListController* files = main_->fileListViewController();
    // Without a file to go to, the user is not asked about unsaved pages.
    if (!files->hasNeighbourFile(direction)) return;
    QVPMPageListController* pages = main_->pageListViewController();
    if (pages->hasNewPage()) {
        const int answer = QVPMMessage::ShowQVPMFileChangeMessage();
        // Answer 1001 stays on the file and gives the focus back to the page list, 1000 saves
        // first, and any other answer moves on without saving.
        if (answer == 1001) {
            pages->pageTableView()->setFocus();
            return;
        }
        // No: the merged pages go with the document the list leaves.
        if (answer == 1000) main_->saveMergedPage();
        // A save that was cancelled or failed keeps them, and the file stays.
        if (answer == 1000 && pages->hasNewPage()) {
            pages->pageTableView()->setFocus();
            return;
        }
    }
    direction == 1 ? files->nextfile() : files->prefile();
}

// Null clears the preview. The map is copied, so the caller's map need not outlive the call.
void QVPMPreviewController::setPreviewWithImageInfo(const QVariantMap* info) {
    current_ = info ? *info : QVariantMap();
    view_->setImage(current_.value(QLatin1String(QVPM_KEY_IMAGE_OBJECT)).value<QImage>());
    const QImage& image = view_->image();
    const int dpi = current_.value(QLatin1String(QVPM_KEY_IMAGE_PREVIEW_DPI_WIDTH)).toInt();
    // Shows the page size in whole millimetres: 1240 pixels at 150 DPI give 209.97, displayed as
    // 210. If the height has no DPI entry, that of the width is used.
    if (!image.isNull() && dpi > 0)
        info_->setText(
            qv::strings::localizedString("IDS_PREVIEW_PAGE_SIZE")
                .arg(QLocale().toString(image.width() * 25.4 / dpi, 'f', 0),
                     QLocale().toString(
                         image.height() * 25.4 /
                             current_.value(QLatin1String(QVPM_KEY_IMAGE_PREVIEW_DPI_HEIGHT), dpi).toInt(),
                         'f', 0)));
    else
        info_->clear();
    updateStatus();
}

// Computes the fit again from the scroll area's current size, which also drops the user's zoom
// step.
void QVPMPreviewController::updatePreview() {
    view_->imageInitializationDisplay();
    view_->updateViewFrame();
    updateStatus();
}

void QVPMPreviewController::updateStatus() {
    const int zoom = view_->getImageZoomStatus();
    zoomIn_->setEnabled(zoom & 4);
    zoomOut_->setEnabled(zoom & 8);
    // The list that the arrows act on also decides whether they are enabled: bit 1 for next, bit 2
    // for previous.
    const int status = main_->getPageListViewStatus() ? main_->pageListViewController()->getBtnStatus()
                                                      : main_->fileListViewController()->getBtnStatus();
    next_->setEnabled(status & 1);
    prev_->setEnabled(status & 2);
}

} // namespace qv::pageviewer
