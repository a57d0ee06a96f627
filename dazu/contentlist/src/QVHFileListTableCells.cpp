// The rows, drawn cells and scroll views of the detail tables.
#include "dazu/contentlist/QVHFileListTableView.h"

#include "ContentValues.h"

#include "dazu/common/QVHCommon.h"
#include "dazu/common/Routes/ThemeColors.h"
#include "dazu/common/TutorialWindow/QVTutorialConfig.h"
#include "dazu/contentlist/QVHContentPasteboard.h"
#include "dazu/contentlist/QVHContentRecords.h"
#include "dazu/state/MainWindowServices.h"
#include "dazu/state/Restricted.h"

#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace qv::dazu {

namespace {

namespace Key = db::ItemKey::Text;

// The star, sync and card buttons are all laid out as squares of this side, and the card layout
// also subtracts it when it works out the room for its steps.
constexpr qreal kButtonSide = 18;
// From one card button's origin to the next.
constexpr qreal kCardButtonStep = 35;
constexpr qreal kCardMargin = 4;
constexpr qreal kPhotoInset = 3;
// The progress ring is two units smaller than the button square it is shown in.
constexpr int kRingSide = 16;
constexpr qreal kRingLineWidth = 2;
const QColor kRingLine(93, 176, 217);
const QColor kRingBack(225, 225, 225);
const QColor kPhotoFrame(192, 192, 192);

// Gives a square of the given side in cell coordinates: a 40 by 24 cell with side 18 yields origin
// (11, 3). In a cell smaller than the side the origin turns negative and the square sticks out
// evenly.
QRectF centred(const QSizeF& in, qreal side) {
    return QRectF((in.width() - side) / 2, (in.height() - side) / 2, side, side);
}

} // namespace

// ---- rows ----

const QColor& HoverTableRowView::bgColor() {
    // A function-local static is built on the first call and lives on, so the returned reference
    // stays valid.
    static const QColor c(Qt::white);
    return c;
}

const QColor& HoverTableRowView::bgColorMouseOver() {
    static const QColor c(226, 239, 248);
    return c;
}

const QColor& HoverTableRowView::selectionColor() {
    static const QColor c(177, 212, 235);
    return c;
}

// Returns true only when the highlight flips, so a caller can repaint just then. No pointer counts
// as outside the row.
bool HoverTableRowView::mouseEntered(const std::optional<QPointF>& pointer, const QRectF& bounds) {
    const bool was = mouseOver;
    mouseOver = pointer && bounds.contains(*pointer);
    return was != mouseOver;
}

// Clears the highlight and returns its old value, so a second call in a row gives false.
bool HoverTableRowView::mouseExited() {
    return std::exchange(mouseOver, false);
}

// Fills the whole row first and then lays the hover band over it. The band is inset by kBandInset,
// which leaves a rim of the base colour around it.
void HoverTableRowView::drawBackground(QPainter& painter, const QRectF& bounds) const {
    const bool dark = QVHCommon::isDarkMode();
    painter.fillRect(bounds, dark ? DarkModeContentsBgColor() : bgColor());
    if (mouseOver)
        painter.fillRect(bounds.adjusted(kBandInset, kBandInset, -kBandInset, -kBandInset),
                         dark ? DarkModeFocusColor() : bgColorMouseOver());
}

// Must come after drawBackground, since in light mode that fills the full bounds with opaque white
// and would cover this band. Both bands use the same inset, so selection covers hover exactly.
void HoverTableRowView::drawSelection(QPainter& painter, const QRectF& bounds) const {
    if (selectionHighlightNone) return;
    painter.fillRect(bounds.adjusted(kBandInset, kBandInset, -kBandInset, -kBandInset),
                     QVHCommon::isDarkMode() ? DarkModeSelectedColor() : selectionColor());
}

// ---- cell buttons ----

QVHTableSyncButton::QVHTableSyncButton(QObject* owner, std::function<void()> changed)
    : owner_(owner), changed_(std::move(changed)) {}

// The destructor body runs while the members still exist, so the timer is ended before the picture
// and the callback go.
QVHTableSyncButton::~QVHTableSyncButton() {
    stopTimer();
}

// While the button takes no clicks it ignores the pointer, so it shows no hover look that would
// promise an action.
void QVHTableSyncButton::mouseEntered() {
    if (!takesClicks()) return;
    QVHTableCellButton::mouseEntered();
}

// The picture is stored before the callback runs, because the callback asks for a repaint that has
// to find the new one. An empty callback is allowed.
void QVHTableSyncButton::showWaitImage(const QImage& picture) {
    image = picture;
    if (changed_) changed_();
}

// ---- cells ----

QVHFileListTableCell::QVHFileListTableCell(QVHTableCellKind kind, QObject* parent)
    : QObject(parent), kind_(kind) {}

// The size must be stored before layout runs, as the layouts read it through size().
void QVHFileListTableCell::setSize(const QSizeF& size, bool rightToLeft) {
    size_ = size;
    layout(rightToLeft);
}

// Returns a position in the order of buttons(), or -1 for a miss. Only frames are compared, so a
// hidden or disabled button can be the answer; buttonTakesClicks has to be asked before pressing
// it.
int QVHFileListTableCell::buttonAt(const QPointF& point) {
    const auto all = buttons();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i]->frame.contains(point)) return int(i);
    return -1;
}

// The negative test comes before the cast to an unsigned type, so the -1 of buttonAt is refused
// rather than turned into a huge index.
bool QVHFileListTableCell::buttonTakesClicks(int index) {
    const auto all = buttons();
    if (index < 0 || std::size_t(index) >= all.size()) return false;
    return !all[std::size_t(index)]->hidden && all[std::size_t(index)]->enabled;
}

// Keeps the point for refreshHover, which later has to judge the hover without a new mouse event.
// A missing point means the pointer left the cell, and then each button gets mouseExited, as a
// hidden one does under the pointer.
void QVHFileListTableCell::pointerMoved(const std::optional<QPointF>& point) {
    pointer_ = point;
    for (QVHTableCellButton* b : buttons()) {
        if (point && b->frame.contains(*point) && !b->hidden)
            b->mouseEntered();
        else
            b->mouseExited();
    }
}

// Uses the last point given to pointerMoved, in cell coordinates like the button frames.
void QVHFileListTableCell::refreshHover(QVHTableCellButton& button) {
    button.updateTrackingAreas(true, pointer_ && button.frame.contains(*pointer_));
}

// Frames are relative to the cell, so the corner of the target rectangle goes along as the offset.
// The cast is needed because buttons() is not const; the buttons are only painted here.
void QVHFileListTableCell::paint(QPainter& painter, const QRectF& rect) const {
    for (QVHTableCellButton* b : const_cast<QVHFileListTableCell*>(this)->buttons())
        b->paint(painter, rect.topLeft());
}

ImageChangeCellView::ImageChangeCellView(QObject* parent)
    : QVHFileListTableCell(QVHTableCellKind::favorite, parent) {}

// With one centred button the reading direction makes no difference.
void ImageChangeCellView::layout(bool) {
    ImageButton.frame = centred(size(), kButtonSide);
}

// Passes on the wanted state, the opposite of _bfavorite, and leaves the field itself as it is.
// The button is disabled after the callback returns, and also when no callback is set.
void ImageChangeCellView::ImageChangeAction() {
    if (_btnaction) _btnaction({cardactionType::favorite, _imageRow}, !_bfavorite);
    ImageButton.disable();
}

void ImageChangeCellView::pressButton(int index) {
    if (index == 0) ImageChangeAction();
}

void ImageChangeCellView::updateMouseOver() {
    if (!ImageButton.hidden && ImageButton.enabled) refreshHover(ImageButton);
}

ImageChangeCellView_card::ImageChangeCellView_card(QObject* parent)
    : QVHFileListTableCell(QVHTableCellKind::card, parent) {}

void ImageChangeCellView_card::layout(bool rightToLeft) {
    rightToLeft_ = rightToLeft;
    // The star stands at the end of the cell; the map, web and mail buttons that show follow it
    // towards the text, one step each (closer together in a cell too narrow for the full steps).
    const qreal y = (size().height() - kButtonSide) / 2;
    // In a cell 160 wide the star starts at 138 when reading left to right, and at 4 when reading
    // right to left.
    const qreal end = rightToLeft ? kCardMargin : size().width() - kCardMargin - kButtonSide;
    const auto all = {&ImageButton_favorite, &ImageButton_map, &ImageButton_url, &ImageButton_mail};
    const auto count =
        std::count_if(all.begin(), all.end(), [](const QVHTableCellButton* b) { return !b->hidden; });
    // The room is the way from the star's origin to the last place that still keeps the margin on
    // the far side.
    const qreal room = size().width() - 2 * kCardMargin - kButtonSide;
    // With four buttons showing, a width of 160 leaves room 134, and a third of that is above 35,
    // so the full step is used. A width of 100 leaves 74, so the step shrinks to about 24.7 and
    // the last button starts at the margin, 4. With one button or none the division is skipped, as
    // it would be by zero.
    const qreal full =
        count > 1 ? std::min(kCardButtonStep, std::max(0.0, room) / qreal(count - 1)) : kCardButtonStep;
    // The step points away from the star: to the left when reading left to right, to the right
    // otherwise.
    const qreal step = rightToLeft ? full : -full;
    int shown = 0;
    for (QVHTableCellButton* b : all) {
        b->frame = QRectF(end + step * shown, y, kButtonSide, kButtonSide);
        // A hidden button gets a frame but does not use up its place, so the next one that shows
        // lands on the same spot and leaves no gap. The layout has to run again whenever a hidden
        // flag changes.
        if (!b->hidden) ++shown;
    }
}

void ImageChangeCellView_card::ImageChangeAction_favorite() {
    if (_btnaction) _btnaction({cardactionType::favorite, _imageRow}, !_bfavorite);
    ImageButton_favorite.disable();
}

// Map, web and mail only ask for something to be opened, so they pass false and, unlike the star,
// stay enabled for another press.
void ImageChangeCellView_card::ImageChangeAction_map() {
    if (_btnaction) _btnaction({cardactionType::address, _imageRow}, false);
}

void ImageChangeCellView_card::ImageChangeAction_url() {
    if (_btnaction) _btnaction({cardactionType::webside, _imageRow}, false);
}

void ImageChangeCellView_card::ImageChangeAction_mail() {
    if (_btnaction) _btnaction({cardactionType::mail, _imageRow}, false);
}

// The indexes run against the layout order: mail is 0 and the star is 3. A search in this order
// meets a button that shows before the hidden one sharing its frame, so keep the two orders
// opposed.
void ImageChangeCellView_card::pressButton(int index) {
    switch (index) {
    case 0:
        ImageChangeAction_mail();
        break;
    case 1:
        ImageChangeAction_url();
        break;
    case 2:
        ImageChangeAction_map();
        break;
    case 3:
        ImageChangeAction_favorite();
        break;
    default:
        break;
    }
}

void ImageChangeCellView_card::updateMouseOver() {
    for (QVHTableCellButton* b : buttons())
        if (b->hidden || !b->enabled) return;
    for (QVHTableCellButton* b : buttons())
        refreshHover(*b);
}

ImageChangeCellView_sync::ImageChangeCellView_sync(QObject* parent)
    : QVHFileListTableCell(QVHTableCellKind::sync, parent),
      syncButton(this, [this] { emit needsDisplay(); }) {
    // Each progress value is turned into a finished ring picture before the repaint is asked for.
    // Naming this cell as the context ends the connection when the cell is destroyed.
    connect(&progress_, &QVHDataSyncProgress::progressArrived, this, [this](double progress) {
        syncButton.image = QVHContentRecords::createCircularProgressImage(
            progress, QSize(kRingSide, kRingSide), kRingLineWidth, kRingLine, kRingBack);
        syncButton.infoProgress = progress;
        emit needsDisplay();
    });
}

ImageChangeCellView_sync::~ImageChangeCellView_sync() = default;

void ImageChangeCellView_sync::layout(bool) {
    syncButton.frame = centred(size(), kButtonSide);
}

// _strContentID must be set before this call, because it is read here to tell the progress object
// which content to follow. An empty id is passed as no id.
void ImageChangeCellView_sync::setSyncStatus(qint64 status) {
    _syncStatus = status;
    syncButton.setDataSyncStatus(int(status));
    progress_.setDataSyncStatusForProgress(
        status, _strContentID.isEmpty() ? std::nullopt : std::optional<QString>(_strContentID));
}

// Statuses 1 and 2 make a press do nothing: no callback runs and the button stays as it is. With
// other statuses the button is disabled once the request has gone out.
void ImageChangeCellView_sync::ImageChangeAction() {
    if (_syncStatus == 1 || _syncStatus == 2) return;
    if (_btnaction) _btnaction({cardactionType::sync, _imageRow}, true);
    syncButton.disable();
}

void ImageChangeCellView_sync::pressButton(int index) {
    if (index == 0) ImageChangeAction();
}

// Being visible and enabled is not enough here; the button's own takesClicks has to agree as well.
bool ImageChangeCellView_sync::buttonTakesClicks(int index) {
    return QVHFileListTableCell::buttonTakesClicks(index) && syncButton.takesClicks();
}

void ImageChangeCellView_sync::updateMouseOver() {
    if (!syncButton.hidden && syncButton.enabled) refreshHover(syncButton);
}

// Nothing is drawn at this point; the ring changes when progress_ emits progressArrived.
void ImageChangeCellView_sync::syncRetProgress(const QVariantMap& info, const QString& contentId) {
    progress_.syncRetProgress(info, contentId);
}

PhotosCellView::PhotosCellView(QObject* parent) : QVHFileListTableCell(QVHTableCellKind::photo, parent) {
    // The qualified name is needed because the member of the same name hides the free function
    // inside the class.
    isDataSync = [] { return qv::dazu::isDataSync(); };
}

QRectF PhotosCellView::imageViewFrame() const {
    return QRectF(QPointF(0, 0), size()).adjusted(kPhotoInset, kPhotoInset, -kPhotoInset, -kPhotoInset);
}

// The picture is handed over through the event queue, so the cell is changed on its own thread and
// not within the caller's stack.
void PhotosCellView::syncRetGetimage(const std::optional<QImage>& img, const QString& contentId, bool) {
    if (!isDataSync || !isDataSync()) return;
    QPointer<PhotosCellView> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, img, contentId] {
            if (!self || !img) return;
            // By the time the queued call runs the cell may show another content, so the id is
            // compared now and a late picture for the former content is dropped.
            const auto shown = values::stringOf(self->_dicFileInfo, Key::contentIdKey);
            if (!shown || *shown != contentId) return;
            self->image = *img;
            emit self->needsDisplay();
        },
        Qt::QueuedConnection);
}

// Does not call the base paint, so this cell draws only its picture and the frame line. The frame
// is drawn even while there is no picture.
void PhotosCellView::paint(QPainter& painter, const QRectF& rect) const {
    const QRectF frame = imageViewFrame().translated(rect.topLeft());
    painter.save();
    if (!image.isNull()) {
        // Scales to fit without distortion: a 200 by 100 picture in a 54 by 40 frame becomes 54 by
        // 27 and is centred. Smaller pictures are enlarged in the same way.
        const QSizeF fitted = QSizeF(image.size()).scaled(frame.size(), Qt::KeepAspectRatio);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(frame.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted),
                          image);
    }
    QPen pen(kPhotoFrame);
    pen.setWidthF(0.2);
    painter.setPen(pen);
    // Without this a brush left in the painter would fill the rectangle and cover the picture.
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);
    painter.restore();
}

// ---- the outer area ----

QVHStackScrollView::Services QVHStackScrollView::defaultServices() {
    // Each outside call goes through a replaceable function. The callers test for an empty one: an
    // absent check lets the drag pass, while an absent importer makes the drop fail.
    Services s;
    s.tutorialRunning = [] { return QVTutorialConfig::shareInstance()->readTutorial_tutorialSwitch(); };
    s.validateBeforeDrag = [] { return QVHFileListCommonCtl::validateBeforeDrag(); };
    s.isFilesAllowed = [](const QStringList& paths) {
        return QVHFileListCommonCtl::isFilesAllowedToDazu(paths);
    };
    s.importFiles = [](const QMimeData* data) {
        return QVHFileListCommonCtl::handleDragOrCopyPBoardInfo(data);
    };
    s.activate = [](QWidget* window) {
        if (window) window->activateWindow();
    };
    return s;
}

QVHStackScrollView::QVHStackScrollView(QWidget* parent) : QScrollArea(parent), services_(defaultServices()) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* document = new QWidget;
    stack_ = new QVBoxLayout(document);
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->setSpacing(0);
    // The stretch takes the spare height below the tables and keeps them at the top. addTable
    // relies on it being the last item.
    stack_->addStretch(1);
    setWidget(document);
    setAcceptDrops(true);
    // The drop position is tested against the viewport, which is the widget under the pointer, so
    // it has to accept drops too.
    viewport()->setAcceptDrops(true);
}

void QVHStackScrollView::addTable(QWidget* table) {
    // Inserts just before the stretch: with two tables the count is 3 and the new one goes in at
    // index 2. The document becomes its parent, which is how scrollContentsBy finds it.
    stack_->insertWidget(stack_->count() - 1, table);
}

// Climbs the parents because a drag may name a table's viewport or another child as its source. A
// drag from another application has no source and gives false.
bool QVHStackScrollView::isTableSource(const QObject* source) {
    for (const QObject* o = source; o; o = o->parent())
        if (qobject_cast<const QTableView*>(o)) return true;
    return false;
}

// The cheap refusals come first, and the file list is read only after they pass. Data without
// files, an unreadable list and an empty one all end in IgnoreAction.
Qt::DropAction QVHStackScrollView::draggingEntered(const QMimeData* data, const QObject* source) {
    if (services_.tutorialRunning && services_.tutorialRunning()) return Qt::IgnoreAction;
    if (isTableSource(source)) return Qt::IgnoreAction;
    if (services_.validateBeforeDrag && !services_.validateBeforeDrag()) return Qt::IgnoreAction;
    bool acceptable = false;
    if (data && ContentPasteboard::hasFileList(data)) {
        const ContentPasteboard::FileList files = ContentPasteboard::fileList(data);
        if (files.error == ContentPasteboard::FileListError::none && !files.paths.isEmpty()) {
            if (services_.isFilesAllowed && !services_.isFilesAllowed(files.paths)) return Qt::IgnoreAction;
            acceptable = true;
        }
    }
    // The window is brought forward only for a drag that would be accepted, so one merely passing
    // over does not take the focus.
    if (acceptable && QGuiApplication::applicationState() != Qt::ApplicationActive && services_.activate)
        services_.activate(window());
    return acceptable ? Qt::CopyAction : Qt::IgnoreAction;
}

// Checks everything again at the release, since the state may have changed since the last move. It
// ends with the full draggingEntered test, so validateBeforeDrag can run twice for one drop. The
// result is true only if the import reports success.
bool QVHStackScrollView::performDrop(const QMimeData* data, const QObject* source, const QPoint& point) {
    if (services_.tutorialRunning && services_.tutorialRunning()) return false;
    if (services_.validateBeforeDrag && !services_.validateBeforeDrag()) return false;
    if (!viewport()->rect().contains(point)) return false;
    if (isTableSource(source)) return false;
    if (draggingEntered(data, source) != Qt::CopyAction) return false;
    return services_.importFiles && services_.importFiles(data);
}

void QVHStackScrollView::dragEnterEvent(QDragEnterEvent* event) {
    const Qt::DropAction action = draggingEntered(event->mimeData(), event->source());
    if (action == Qt::CopyAction) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void QVHStackScrollView::dragMoveEvent(QDragMoveEvent* event) {
    if (draggingEntered(event->mimeData(), event->source()) == Qt::CopyAction) {
        // Copy is set outright, so a source that proposed a move is not told that its files were
        // moved away.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void QVHStackScrollView::dropEvent(QDropEvent* event) {
    // Only a drop that is taken imports: a drag that is cancelled or ends elsewhere brings nothing.
    if (performDrop(event->mimeData(), event->source(), event->position().toPoint())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

// Scrolling shifts the rows under a resting pointer without any mouse event, so each table has to
// work out its hover again. This comes after the base call, when the contents have moved.
void QVHStackScrollView::scrollContentsBy(int dx, int dy) {
    QScrollArea::scrollContentsBy(dx, dy);
    if (reflectScrolled) reflectScrolled();
    if (QWidget* document = widget())
        for (QVHFileListTableView* table : document->findChildren<QVHFileListTableView*>())
            table->updateMouseOver();
}

// ---- the wheel routing ----

QVHTableScrollView::QVHTableScrollView(QAbstractScrollArea* table) : QObject(table), table_(table) {
    // Wheel events arrive at the viewport, not at the table itself, so the filter sits there. The
    // table is the parent and takes this object down with it.
    table->viewport()->installEventFilter(this);
}

// Returns true when the event has been passed on, which keeps it from the table. Any horizontal
// part leaves the whole event to the table, diagonal movement included.
bool QVHTableScrollView::scrollWheel(QWheelEvent* event) {
    if (event->angleDelta().x() != 0 || event->pixelDelta().x() != 0) return false;
    QAbstractScrollArea* outer = nullptr;
    // Starts above the table, so the table cannot find itself, and stops at the nearest scroll
    // area around it.
    for (QWidget* w = table_->parentWidget(); w && !outer; w = w->parentWidget())
        outer = qobject_cast<QAbstractScrollArea*>(w);
    if (!outer) return false;
    QWidget* target = outer->viewport();
    // The local position has to be worked out again for the outer viewport; the global one stays
    // the same.
    const QPointF position = target->mapFromGlobal(event->globalPosition());
    QWheelEvent forwarded(position, event->globalPosition(), event->pixelDelta(), event->angleDelta(),
                          event->buttons(), event->modifiers(), event->phase(), event->inverted(),
                          event->source());
    // sendEvent delivers before it returns, so an event on the stack is enough here.
    QCoreApplication::sendEvent(target, &forwarded);
    return true;
}

bool QVHTableScrollView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel && watched == table_->viewport())
        return scrollWheel(static_cast<QWheelEvent*>(event));
    return QObject::eventFilter(watched, event);
}

} // namespace qv::dazu
