// The merge preview: two pages shown joined side by side or one above the other, each turned as
// the user chooses, swapped by dragging one half onto the other, and saved or added.

#include "Viewer.h"

#include "qv/pageviewer/FileRules.h"
#include "qv/pageviewer/ViewerServices.h"

#include "qv/strings/LocalizedString.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::pageviewer {

namespace {

// Shows two page images as the halves of one merged sheet and keeps an options map describing the
// join. setMergeInfo() loads the pages and options, arrange() sizes the halves, and
// updatePreview() then scales both images, so it has to run after arrange(). Button clicks and
// drops change position_, side_ and swapped_; the halves hold pixels that are already turned,
// while the options hold the degrees for each page. swapped_ says which page each half shows, so
// it must change together with the images. On save or add, the state is written into the options
// and passed to the main controller.
constexpr char kMime[] = "application/x-qv-merge-half";
// Here the literal text is itself the key in the options map, whereas the next two keys take the
// value of a macro.
const QString kSwap = QStringLiteral("QVPM_KEY_MERGE_SWAP_POSITION");
const QString kR1 = QLatin1String(QVPM_KEY_ROTATE_DEGREE_IMAGE1);
const QString kR2 = QLatin1String(QVPM_KEY_ROTATE_DEGREE_IMAGE2);

// A resolution that is missing, not a number or not positive becomes 72 on that axis alone, so the
// divisions by DPI in this file never meet a zero.
QSizeF dpiOf(const QVariantMap& info) {
    const double w = info.value(QLatin1String(QVPM_KEY_IMAGE_PREVIEW_DPI_WIDTH)).toDouble();
    const double h = info.value(QLatin1String(QVPM_KEY_IMAGE_PREVIEW_DPI_HEIGHT)).toDouble();
    return {w > 0 ? w : 72, h > 0 ? h : 72};
}

} // namespace

// ---- halves ----

QVPMMergeSubView::QVPMMergeSubView(QVPMMergePreviewController* owner, bool first)
    : QWidget(owner), owner_(owner), first_(first) {
    setAcceptDrops(true);
    setObjectName(first ? QStringLiteral("firstHalf") : QStringLiteral("secondHalf"));
    turn_ = new QToolButton(this);
    turn_->setText(QStringLiteral("⟲"));
    turn_->setToolTip(qv::strings::localizedString("IDS_TOOLTIP_ROTATE_IMAGE"));
    // The turn goes through the controller because it has to update the degrees in the options as
    // well as the pixels in this half.
    connect(turn_, &QToolButton::clicked, owner, [owner, first] {
        if (first)
            owner->leftImageRotate();
        else
            owner->rightImageRotate();
    });
}

// The button is in no layout, so it is put back 6 pixels from the top right corner after each
// resize.
void QVPMMergeSubView::resizeEvent(QResizeEvent*) {
    turn_->move(width() - turn_->sizeHint().width() - 6, 6);
}

void QVPMMergeSubView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (image_.isNull()) return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The image is stretched to fill rect_, which updatePreview() computes; this widget does no
    // scaling of its own.
    p.drawImage(rect_, image_);
    p.setPen(QColor(120, 120, 120));
    // A one-pixel outline reaches one pixel past the given width and height, so the rectangle is
    // shrunk to keep the frame inside the image area.
    p.drawRect(rect_.adjusted(0, 0, -1, -1));
}

void QVPMMergeSubView::mousePressEvent(QMouseEvent* e) {
    pressAt_ = e->position().toPoint();
}

void QVPMMergeSubView::mouseMoveEvent(QMouseEvent* e) {
    if (!(e->buttons() & Qt::LeftButton) || image_.isNull()) return;
    // Short movements still count as a click. With a start distance of 10, moving 6 right and 4
    // down is just enough to begin a drag.
    if ((e->position().toPoint() - pressAt_).manhattanLength() < QApplication::startDragDistance()) return;
    // The drag object's parent is this half, which is what dragEnterEvent() of the other half sees
    // as the source. Qt disposes of the drag afterwards, and the drag owns its mime data, so
    // neither is deleted here.
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setData(QLatin1String(kMime), first_ ? "1" : "2");
    drag->setMimeData(data);
    drag->setPixmap(QPixmap::fromImage(image_.scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    // This call runs until the button is released. Its result is not needed, because the swap is
    // done by the dropEvent() of the half that receives the drop.
    drag->exec(Qt::MoveAction);
}

// The source is null when the drag comes from another process, so it is tested before use. The
// parent comparison relies on the controller having placed both halves under mergeView_. Without
// an accepted enter event Qt delivers no drop, so dropEvent() need not check again.
void QVPMMergeSubView::dragEnterEvent(QDragEnterEvent* e) {
    // Only the other half of the same preview can be dropped here.
    if (e->mimeData()->hasFormat(QLatin1String(kMime)) &&
        e->mimeData()->data(QLatin1String(kMime)) != (first_ ? "1" : "2") && e->source() &&
        e->source()->parent() == parent())
        e->acceptProposedAction();
}

// The payload is not read: with two halves, an accepted drop can only mean that they change
// places.
void QVPMMergeSubView::dropEvent(QDropEvent* e) {
    e->acceptProposedAction();
    owner_->doDragDropSubView();
}

// ---- controller ----

QVPMMergePreviewController::QVPMMergePreviewController(QVPMMainWindowController* main) : main_(main) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* strip = new QHBoxLayout;
    strip->setContentsMargins(15, 6, 15, 6);
    // The id given here is what idClicked reports and what updateStatus() uses to find the button
    // again, so ids and state values must stay in step.
    auto segment = [this, strip](QButtonGroup* group, int id, const QString& text, const char* tip) {
        auto* b = new QToolButton(this);
        b->setText(text);
        b->setCheckable(true);
        b->setToolTip(qv::strings::localizedString(tip));
        group->addButton(b, id);
        strip->addWidget(b);
        return b;
    };
    // The ids equal the values of side_: 0 for the long side, 1 for the short side.
    sideGroup_ = new QButtonGroup(this);
    segment(sideGroup_, 0, qv::strings::localizedString("IDS_SEGMENT_LONGSIDE"),
            "IDS_TOOLTIP_SEGMENT_LONGSIDE_MERGE");
    segment(sideGroup_, 1, qv::strings::localizedString("IDS_SEGMENT_SHORTSIDE"),
            "IDS_TOOLTIP_SEGMENT_SHORTSIDE_MERGE");
    strip->addSpacing(16);
    // The id is 0 or 2 for side by side or stacked, plus 1 when the pages are swapped, so 3 means
    // stacked with the second page on top.
    arrangement_ = new QButtonGroup(this);
    segment(arrangement_, 0, QStringLiteral("1|2"), "IDS_TOOLTIP_SEGMENT_LEFTRIGHT_MERGE_1");
    segment(arrangement_, 1, QStringLiteral("2|1"), "IDS_TOOLTIP_SEGMENT_LEFTRIGHT_MERGE_2");
    segment(arrangement_, 2, QStringLiteral("1/2"), "IDS_TOOLTIP_SEGMENT_UPDOWN_MERGE_1");
    segment(arrangement_, 3, QStringLiteral("2/1"), "IDS_TOOLTIP_SEGMENT_UPDOWN_MERGE_2");
    strip->addStretch();
    add_ = new QPushButton(qv::strings::localizedString("IDS_BUTTON_ADD_MERGED_PAGE"), this);
    save_ = new QPushButton(qv::strings::localizedString("IDS_BUTTON_SAVE"), this);
    strip->addWidget(add_);
    strip->addWidget(save_);
    layout->addLayout(strip);
    mergeView_ = new QWidget(this);
    layout->addWidget(mergeView_, 1);
    first_ = new QVPMMergeSubView(this, true);
    second_ = new QVPMMergeSubView(this, false);
    // The halves are built as children of the controller and then moved, because arrange() gives
    // them coordinates relative to mergeView_ and dragEnterEvent() compares their parents.
    // mergeView_ has no layout, which leaves their geometry to arrange().
    first_->setParent(mergeView_);
    second_->setParent(mergeView_);
    connect(sideGroup_, &QButtonGroup::idClicked, this, [this](int id) {
        if (id == 0)
            longSideMerge();
        else
            shortSideMerge();
        // Clicking the button that is already checked also gets here, after the merge method has
        // returned early; the buttons are then simply set from the unchanged state.
        updateStatus();
    });
    connect(arrangement_, &QButtonGroup::idClicked, this, [this](int id) {
        switch (id) {
        case 0:
            leftRightMerge();
            break;
        case 1:
            rightLeftMerge();
            break;
        case 2:
            upDownMerge();
            break;
        default:
            downUpMerge();
            break;
        }
        updateStatus();
    });
    connect(save_, &QPushButton::clicked, this, [this] { saveMergePage(); });
    connect(add_, &QPushButton::clicked, this, [this] { addMergePage(); });
    updateStatus();
}

// Expects exactly three maps: first page, second page, options. Any other count empties the
// preview and disables its buttons. pageMerge decides whether the add or the save button is
// visible, and that is applied even when the list is rejected.
void QVPMMergePreviewController::setMergeInfo(const QVariantList& info, bool pageMerge) {
    pageMerge_ = pageMerge;
    add_->setVisible(pageMerge);
    save_->setVisible(!pageMerge);
    // A new pair starts unswapped; a swap flag already present in the options is not read back.
    swapped_ = false;
    hasInfo_ = info.size() == 3;
    if (!hasInfo_) {
        firstInfo_.clear();
        secondInfo_.clear();
        options_.clear();
        first_->setImage({});
        second_->setImage({});
        updateStatus();
        return;
    }
    firstInfo_ = info.at(0).toMap();
    secondInfo_ = info.at(1).toMap();
    options_ = info.at(2).toMap();
    // A missing or non-numeric mode falls back to 0, which means side by side here and the long
    // side for side_ below.
    position_ = isNumberValue(options_.value(QLatin1String(QVPM_KEY_MERGE_MODE_POSITION)))
                    ? options_.value(QLatin1String(QVPM_KEY_MERGE_MODE_POSITION)).toInt()
                    : 0;
    side_ = isNumberValue(options_.value(QLatin1String(QVPM_KEY_MERGE_MODE_SIDE)))
                ? options_.value(QLatin1String(QVPM_KEY_MERGE_MODE_SIDE)).toInt()
                : 0;
    const QImage a = firstInfo_.value(QLatin1String(QVPM_KEY_IMAGE_OBJECT)).value<QImage>();
    const QImage b = secondInfo_.value(QLatin1String(QVPM_KEY_IMAGE_OBJECT)).value<QImage>();
    // Both images and both degrees are required, since rotateImageOperation() refuses to work
    // without the degrees. If both degrees are missing, only the first is logged.
    if (a.isNull() || b.isNull() || !isNumberValue(options_.value(kR1)) ||
        !isNumberValue(options_.value(kR2))) {
        if (!isNumberValue(options_.value(kR1)))
            qvpmLog(kLogError,
                    QStringLiteral("initPreview(),not found QVPM_KEY_ROTATE_DEGREE_IMAGE1 in option dic"));
        else if (!isNumberValue(options_.value(kR2)))
            qvpmLog(kLogError,
                    QStringLiteral("initPreview(),not found QVPM_KEY_ROTATE_DEGREE_IMAGE2 in option dic"));
        hasInfo_ = false;
        first_->setImage({});
        second_->setImage({});
        updateStatus();
        return;
    }
    // The stored degrees are applied once here; later turns act on the pixels already turned and
    // add to the stored value.
    first_->setImage(rotatedImage(a, options_.value(kR1).toInt()));
    second_->setImage(rotatedImage(b, options_.value(kR2).toInt()));
    // The halves need their size before updatePreview() can fit images into them. The short side
    // check comes last because it reads the images and position_ set above, and its result is kept
    // for the life of this pair.
    arrange();
    updatePreview();
    canShortSide_ = judgeShortSideMerge();
    updateStatus();
}

// Leaves a gap of three pixels between the halves. At a width of 803 each half is 400 wide and the
// second starts at 403.
void QVPMMergePreviewController::arrange() {
    const int w = mergeView_->width(), h = mergeView_->height();
    if (position_ == 0) {
        first_->setGeometry(0, 0, (w - 3) / 2, h);
        second_->setGeometry((w + 3) / 2, 0, (w - 3) / 2, h);
    } else {
        first_->setGeometry(0, 0, w, (h - 3) / 2);
        second_->setGeometry(0, (h + 3) / 2, w, (h - 3) / 2);
    }
    mergeView_->update();
    // The divider is painted by this widget and not by mergeView_, so both need a repaint when the
    // position changes.
    update();
}

void QVPMMergePreviewController::resizeMergeView() {
    arrange();
    updatePreview();
}

void QVPMMergePreviewController::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    resizeMergeView();
}

void QVPMMergePreviewController::paintEvent(QPaintEvent*) {
    // The dashed divider between the halves.
    QPainter p(this);
    p.setPen(QPen(QColor(128, 128, 128), 1, Qt::DashLine));
    // The line is drawn in this widget's coordinates, so the offset of mergeView_ is added. For a
    // width of 803 it lands at 401, the middle of the gap covering 400 to 402.
    const QPoint o = mergeView_->pos();
    if (position_ == 0) {
        const int x = o.x() + mergeView_->width() / 2;
        p.drawLine(x, o.y(), x, o.y() + mergeView_->height());
    } else {
        const int y = o.y() + mergeView_->height() / 2;
        p.drawLine(o.x(), y, o.x() + mergeView_->width(), y);
    }
}

// Fits both pages with one common scale, so that their relative physical size counts and not their
// pixel count. The DPI is looked up through swapped_, which must therefore match the images when
// this runs.
void QVPMMergePreviewController::updatePreview() {
    if (!hasInfo_) return;
    const QSizeF d1 = dpiOf(swapped_ ? secondInfo_ : firstInfo_),
                 d2 = dpiOf(swapped_ ? firstInfo_ : secondInfo_);
    const QImage &i1 = first_->image(), &i2 = second_->image();
    // Converts to a size at 96 pixels per inch: 1500 pixels at 150 DPI become 960.
    const QSizeF s1(i1.width() / d1.width() * 96, i1.height() / d1.height() * 96);
    const QSizeF s2(i2.width() / d2.width() * 96, i2.height() / d2.height() * 96);
    const QSize half = first_->size();
    // Leaves 32 pixels at each outer edge. Along the joining direction only one edge of a half is
    // an outer one, hence 32 there and 64 across it.
    const double mw = position_ == 0 ? 32 : 64, mh = position_ == 0 ? 64 : 32;
    // The floor of 1 keeps the divisions below valid when the window is smaller than the margins.
    const double aw = std::max(1.0, half.width() - mw), ah = std::max(1.0, half.height() - mh);
    // The largest ratio wins, so the more demanding page fits. With 400 by 600 available and two
    // pages of 800 by 1000, the ratios are 2 and about 1.67; s is 2 and each image gets 400 by
    // 500.
    const double s = std::max({s1.width() / aw, s1.height() / ah, s2.width() / aw, s2.height() / ah});
    // Null images give zero sizes and a zero scale, which must not be divided by.
    if (s <= 0) return;
    const int w = int(std::max(s1.width(), s2.width()) / s), h = int(std::max(s1.height(), s2.height()) / s);
    const int hw = half.width(), hh = half.height();
    if (position_ == 0) {
        // The first image is pushed to the right edge of its half and the second to the left edge
        // of its own, so that they meet at the divider. Both get the same box.
        first_->setImageRect({hw - w, (hh - h) / 2, w, h});
        second_->setImageRect({0, (hh - h) / 2, w, h});
    } else {
        first_->setImageRect({(hw - w) / 2, hh - h, w, h});
        second_->setImageRect({(hw - w) / 2, 0, w, h});
    }
}

// Exchanges the images only. The caller has to bring swapped_ into line and refresh the preview.
void QVPMMergePreviewController::swapSubView() {
    const QImage a = first_->image();
    first_->setImage(second_->image());
    second_->setImage(a);
}

// Turns the first half (1), the second (2) or both (3), with positive degrees counter-clockwise.
// The degrees in the options belong to pages, not halves: turning half 2 while swapped changes the
// value of page 1. Nothing happens if either stored degree is missing.
void QVPMMergePreviewController::rotateImageOperation(int target, int degrees, bool swapImage) {
    if (target <= 0 || degrees == 0 || !isNumberValue(options_.value(kR1)) ||
        !isNumberValue(options_.value(kR2)))
        return;
    const int r1 = options_.value(kR1).toInt(), r2 = options_.value(kR2).toInt();
    int v1 = r1, v2 = r2;
    const int new1 = rotationAdd(degrees, r1), new2 = rotationAdd(degrees, r2);
    if (target == 3) {
        first_->setImage(rotatedImage(first_->image(), degrees));
        second_->setImage(rotatedImage(second_->image(), degrees));
        v1 = new1;
        v2 = new2;
    } else if (target == 2) {
        second_->setImage(rotatedImage(second_->image(), degrees));
        (swapped_ ? v1 : v2) = swapped_ ? new1 : new2;
    } else {
        first_->setImage(rotatedImage(first_->image(), degrees));
        (swapped_ ? v2 : v1) = swapped_ ? new2 : new1;
    }
    options_.insert(kR1, v1);
    options_.insert(kR2, v2);
    // The swap follows the turn and leaves swapped_ alone, so callers that pass true must set it
    // afterwards.
    if (swapImage) swapSubView();
    updatePreview();
    updateStatus();
}

// Gives the size of what a half shows now, in millimetres. The comparison with swapped_ picks the
// page: the first half shows the first page unless swapped. At 150 DPI, 1240 pixels are about 210
// mm.
QSizeF QVPMMergePreviewController::halfSizeMm(bool firstHalf, bool turned) const {
    const QImage& i = firstHalf ? first_->image() : second_->image();
    const bool showsFirstPage = firstHalf != swapped_;
    const QSizeF d = dpiOf(showsFirstPage ? firstInfo_ : secondInfo_);
    const QSizeF mm(i.width() / d.width() * 25.4, i.height() / d.height() * 25.4);
    return turned ? mm.transposed() : mm;
}

// Tells whether one half may take a quarter turn: its turned sides must match the other half
// within 16 mm and the merged size must be allowed. Two halves of 210 by 297 differ by 87, so the
// answer is no; 210 by 297 beside 297 by 210 passes the first test.
bool QVPMMergePreviewController::judgeRotateDegree(bool first) const {
    const QSizeF l = halfSizeMm(true, false), r = halfSizeMm(false, false);
    if (std::abs(l.width() - r.height()) > 16 || std::abs(l.height() - r.width()) > 16) return false;
    return first ? QVPMFileController::isAllowableSizeAfterMerge(l.transposed(), r, position_)
                 : QVPMFileController::isAllowableSizeAfterMerge(l, r.transposed(), position_);
}

// Passes height before width, which gives the sizes after both pages make a quarter turn. It pairs
// each half with the page of the same number, which holds because setMergeInfo() resets swapped_
// before calling it.
bool QVPMMergePreviewController::judgeShortSideMerge() const {
    const QSizeF d1 = dpiOf(firstInfo_), d2 = dpiOf(secondInfo_);
    const QSizeF l(first_->image().height() / d1.height() * 25.4,
                   first_->image().width() / d1.width() * 25.4);
    const QSizeF r(second_->image().height() / d2.height() * 25.4,
                   second_->image().width() / d2.width() * 25.4);
    return QVPMFileController::isAllowableSizeAfterMerge(l, r, position_);
}

// Turns a quarter clockwise if the result can still be joined, otherwise half a turn, which keeps
// the outline of the page.
void QVPMMergePreviewController::leftImageRotate() {
    rotateImageOperation(1, judgeRotateDegree(true) ? -90 : 180, false);
    mergeView_->update();
}

void QVPMMergePreviewController::rightImageRotate() {
    rotateImageOperation(2, judgeRotateDegree(false) ? -90 : 180, false);
    mergeView_->update();
}

// Undoes the quarter turn made by shortSideMerge(). The guard on side_ keeps a repeated click from
// turning the pages again.
void QVPMMergePreviewController::longSideMerge() {
    if (side_ != 1) return;
    side_ = 0;
    rotateImageOperation(3, 90, false);
}

void QVPMMergePreviewController::shortSideMerge() {
    if (side_ != 0) return;
    side_ = 1;
    rotateImageOperation(3, -90, false);
}

// position_ and arrange() come first because the rotation refreshes the preview from the new half
// sizes. Passing the old swapped_ brings the first page back to the first half only if it was
// elsewhere.
void QVPMMergePreviewController::leftRightMerge() {
    if (position_ == 1) {
        position_ = 0;
        arrange();
        rotateImageOperation(3, 90, swapped_);
        swapped_ = false;
    } else if (swapped_) {
        swapSubView();
        swapped_ = false;
    }
    // Needed although the rotation has already refreshed the preview: at that time swapped_ still
    // had its old value, so the DPI could have been taken from the wrong page.
    updatePreview();
    updateStatus();
}

void QVPMMergePreviewController::rightLeftMerge() {
    if (position_ == 1) {
        position_ = 0;
        arrange();
        // The images change places only if they are not swapped yet, so the second page ends up on
        // the left either way.
        rotateImageOperation(3, 90, !swapped_);
        swapped_ = true;
    } else if (!swapped_) {
        swapSubView();
        swapped_ = true;
    }
    updatePreview();
    updateStatus();
}

void QVPMMergePreviewController::upDownMerge() {
    if (position_ == 0) {
        position_ = 1;
        arrange();
        // Turning both pages keeps the same edges together. Two pages of 210 by 297 joined along
        // their 297 sides become 297 by 210 and, stacked, still meet along 297. Going back turns
        // them by 90 the other way.
        rotateImageOperation(3, -90, swapped_);
        swapped_ = false;
    } else if (swapped_) {
        swapSubView();
        swapped_ = false;
    }
    updatePreview();
    updateStatus();
}

void QVPMMergePreviewController::downUpMerge() {
    if (position_ == 0) {
        position_ = 1;
        arrange();
        rotateImageOperation(3, -90, !swapped_);
        swapped_ = true;
    } else if (!swapped_) {
        swapSubView();
        swapped_ = true;
    }
    updatePreview();
    updateStatus();
}

// Both the flag and the images change before the refresh, which takes the DPI through the flag.
// The arrangement button then follows, for example from 1|2 to 2|1.
void QVPMMergePreviewController::doDragDropSubView() {
    swapped_ = !swapped_;
    swapSubView();
    updatePreview();
    updateStatus();
}

void QVPMMergePreviewController::updateStatus() {
    for (QAbstractButton* b : sideGroup_->buttons())
        b->setEnabled(hasInfo_);
    for (QAbstractButton* b : arrangement_->buttons())
        b->setEnabled(hasInfo_);
    save_->setEnabled(hasInfo_);
    add_->setEnabled(hasInfo_);
    first_->turnButton()->setEnabled(hasInfo_);
    second_->turnButton()->setEnabled(hasInfo_);
    if (!hasInfo_) return;
    // Setting a button checked in code does not emit idClicked, so this cannot start another
    // merge.
    sideGroup_->button(side_ == 1 ? 1 : 0)->setChecked(true);
    // Must follow the loop above, which enables the whole group.
    sideGroup_->button(1)->setEnabled(canShortSide_);
    arrangement_->button((position_ == 0 ? 0 : 2) + (swapped_ ? 1 : 0))->setChecked(true);
}

// The degrees are not written here because rotateImageOperation() stores them at each turn.
void QVPMMergePreviewController::saveInfoToOptionDic() {
    options_.insert(QLatin1String(QVPM_KEY_MERGE_MODE_SIDE), side_);
    options_.insert(QLatin1String(QVPM_KEY_MERGE_MODE_POSITION), position_);
    options_.insert(kSwap, swapped_);
}

// The options must be brought up to date first, since they are all that the main controller
// receives.
void QVPMMergePreviewController::saveMergePage() {
    saveInfoToOptionDic();
    main_->saveMergedFile(options_);
}

void QVPMMergePreviewController::addMergePage() {
    saveInfoToOptionDic();
    main_->addMergedPageIntoPdf(options_);
}

} // namespace qv::pageviewer
