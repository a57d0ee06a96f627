/*
 * Runs a row of segment buttons of which at most one is meant to be selected, and keeps their
 * geometry, colours, visibility and keyboard focus in step. Segments must be created with
 * setSegmentCount first, because labels, fonts, enabling and selection reach only segments that
 * already exist, and they stay invisible until a layout has run. Clicks and forwarded arrow keys
 * meet in btnAction, which moves the selection, calls the action callback and gives the focus
 * back. Colour setters just store a value and let setSegBtnColor push the whole set to the
 * segments.
 */
#include "dazu/common/UI/QVTabBtn.h"

#include "dazu/common/UI/QVBorderTabView.h"
#include "dazu/common/UI/QVCustomUI.h"

#include <QFocusEvent>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

namespace qv::dazu {

namespace {
// A segment is shown once a layout added it, unless it was hidden.
constexpr char kInView[] = "qvTabInView";
constexpr char kHidden[] = "qvTabHidden";

// A widget counts as its own descendant, and a null widget gives false.
bool isDescendant(const QWidget* w, const QWidget* ancestor) {
    for (; w; w = w->parentWidget())
        if (w == ancestor) return true;
    return false;
}
} // namespace

// The segments' key delegate: forwards the arrow keys to the header while it exists.
class QVTabBtn::KeyForwarder final : public QVKeyBtnDelegate {
public:
    explicit KeyForwarder(QVTabBtn* owner) : owner_(owner) {}
    bool respondsTo(Method method) const override {
        return method == Method::nextBtn || method == Method::preBtn;
    }
    void nextBtn(QWidget* sender) override {
        if (owner_) owner_->nextBtn(sender);
    }
    void preBtn(QWidget* sender) override {
        if (owner_) owner_->preBtn(sender);
    }

private:
    // Becomes null once the header is destroyed, so a key arriving through a delegate that is
    // still held is dropped.
    QPointer<QVTabBtn> owner_;
};

QVTabBtn::QVTabBtn(QWidget* parent) : QWidget(parent), keyForwarder_(std::make_shared<KeyForwarder>(this)) {
    // The segments are placed by hand and mirror nothing themselves.
    setLayoutDirection(Qt::LeftToRight);
    // The header is the single Tab stop of the row; focusInEvent passes the focus on to the
    // selected segment.
    setFocusPolicy(Qt::TabFocus);
    segBtnStyle = qv::profiles::QVGuruImageViewStyle::custom;
    qv::appkit::addObserverForThemeChange(this);
}

QVTabBtn::~QVTabBtn() {
    qv::appkit::removeObserverForThemeChange(this);
}

// The field is a reference to one of the header's own colour members, so storing and recolouring
// stay together for all the colour setters.
void QVTabBtn::setColor(QColor& field, const QColor& c) {
    field = c;
    setSegBtnColor();
}

void QVTabBtn::setBackgroundColor(const QColor& c) {
    setColor(backgroundColor_, c);
}
void QVTabBtn::setBorderColor(const QColor& c) {
    setColor(borderColor_, c);
}
void QVTabBtn::setOnStateColor(const QColor& c) {
    setColor(onStateColor_, c);
}
void QVTabBtn::setOnStateDarkColor(const QColor& c) {
    setColor(onStateDarkColor_, c);
}
void QVTabBtn::setOnStateBorderColor(const QColor& c) {
    setColor(onStateBorderColor_, c);
}
void QVTabBtn::setOnStateTitleColor(const QColor& c) {
    setColor(onStateTitleColor_, c);
}
void QVTabBtn::setTitleBackgroudColor(const QColor& c) {
    setColor(titleBackgroudColor_, c);
}
void QVTabBtn::setOnHoverColor(const QColor& c) {
    setColor(onHoverColor_, c);
}
void QVTabBtn::setMouseDownColor(const QColor& c) {
    setColor(mouseDownColor_, c);
}

void QVTabBtn::setCanHover(bool on) {
    canHover_ = on;
    setSegBtnColor();
}

void QVTabBtn::setIsBordered(bool on) {
    isBordered_ = on;
    setSegBtnColor();
}

void QVTabBtn::setFont(const QFont& font) {
    font_ = font;
    for (QVSegmentButton* segment : segBtns)
        segment->setFont(font);
}

void QVTabBtn::setIsEnable(bool on) {
    isEnable_ = on;
    setSegBtnColor();
    for (QVSegmentButton* segment : segBtns)
        segment->setEnabled(on);
}

void QVTabBtn::setSegBtnWidth(qreal width) {
    segBtnWidth_ = width;
    applyWidths();
    layoutSegBtns();
}

// A width of zero or less means automatic: the segment's text is measured in a temporary push
// button and 12 is added, so a size hint of 60 gives 72. The label must be set before this runs,
// since setLabel does not measure again.
void QVTabBtn::applyWidths() {
    for (QVSegmentButton* segment : segBtns) {
        int w = int(segBtnWidth_);
        if (segBtnWidth_ <= 0) w = QPushButton(segment->text()).sizeHint().width() + 12;
        segment->resize(std::max(0, w), segment->height());
    }
}

// The value is used as the gap between neighbouring segments; the first segment stays at 0.
void QVTabBtn::setSegStartX(qreal x) {
    segStartX_ = x;
    segStartOffset = x;
    layoutSegBtns();
}

void QVTabBtn::setSegmentCount(int count) {
    segmentCount_ = std::max(0, count);
    // The old segments are only dropped from the list here. They remain children of the header
    // until layoutSegBtns finds them missing from the list and deletes them.
    segBtns.clear();
    for (int b = 0; b < segmentCount_; ++b) {
        auto* segment = new QVSegmentButton(this);
        segment->hide(); // not in the view before the next layout
        segment->setProperty(kInView, false);
        // Keeps the segments out of the Tab chain; setFocus called from code still reaches them.
        segment->setFocusPolicy(Qt::NoFocus);
        // Tags equal list positions, 0 to count - 1. The arrow key steps and the index-based
        // setters rely on that.
        segment->tag = b;
        // The height stays 0 until layoutSegBtns gives the segment the height of the header.
        segment->setGeometry(0, 0, std::max(0, int(segBtnWidth_)), 0);
        segment->btnAction = [this](QVBaseButton* sender) {
            btnAction(static_cast<QVSegmentButton*>(sender));
        };
        segment->keyDelegate = keyForwarder_;
        segBtns.push_back(segment);
    }
}

// Both marks must agree before a segment shows. A property that was never set reads as false, so a
// new segment counts as not hidden.
void QVTabBtn::updateVisibility(QVSegmentButton* segment) const {
    segment->setVisible(segment->property(kInView).toBool() && !segment->property(kHidden).toBool());
}

void QVTabBtn::layoutSegBtns() {
    // Every other child widget leaves the header.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (std::find(segBtns.begin(), segBtns.end(), child) != segBtns.end()) continue;
        child->hide();
        // Deletion waits for the event loop, so a replaced segment may still be running its own
        // handler at this point.
        child->deleteLater();
    }
    qreal x = 0;
    for (QVSegmentButton* segment : segBtns) {
        // Changing the parent hides a widget; updateVisibility below shows it again where needed.
        if (segment->parentWidget() != this) segment->setParent(this);
        segment->setProperty(kInView, true);
        segment->setGeometry(int(x), segment->y(), segment->width(), height());
        updateVisibility(segment);
        // QRect::right() is left + width - 1, hence the + 1. With widths of 80 and a gap of 5 the
        // segments start at 0, 85 and 170. Starting from the placed geometry keeps truncated
        // fractions from adding up.
        x = segment->geometry().right() + 1 + segStartOffset;
    }
    setSegBtnColor();
}

// On shows all segments in a row; off leaves just the selected one, moved to the leading edge. The
// hidden marks follow the selection at the time of the call. layoutSegBtns places segments in tag
// order, so for the reversed right-to-left order to last, this must run after it.
void QVTabBtn::setIsAutoDocType(bool on) {
    isAutoDocType_ = on;
    const bool rtl = qv::appkit::isArabicOC();
    std::vector<QVSegmentButton*> order = segBtns;
    if (rtl) std::reverse(order.begin(), order.end());
    qreal x = 0;
    for (QVSegmentButton* segment : order) {
        segment->setProperty(kHidden, !on && segment->tag != selectedSegment_);
        updateVisibility(segment);
        if (on) {
            segment->setGeometry(int(x), segment->y(), segment->width(), height());
            x = segment->geometry().right() + 1 + segStartOffset;
        } else {
            // In a header 300 wide with segments of 80, the right-to-left position is 220.
            segment->move(rtl ? int(width() - segBtnWidth_) : 0, segment->y());
        }
    }
    // With a single segment showing, arrow keys must not switch to a hidden one.
    canUserKeyChange = on;
}

// Does not call action; that happens in btnAction alone. A tag that no segment has unchecks them
// all, and curSelSegButton then returns null.
void QVTabBtn::setSelectedSegment(int tag) {
    selectedSegment_ = tag;
    for (QVSegmentButton* segment : segBtns)
        segment->setSegState(segment->tag == tag ? Qt::Checked : Qt::Unchecked);
}

// With manual focus on, the header leaves the Tab chain, and becomeFirstResponder does nothing, so
// a switch of tabs moves no focus.
void QVTabBtn::setIsManualFocus(bool on) {
    isManualFocus_ = on;
    setFocusPolicy(on ? Qt::NoFocus : Qt::TabFocus);
}

qreal QVTabBtn::maxWidth() const {
    if (segBtns.empty()) return 0;
    // The span of the segments: in a right-to-left interface the last segment lies leftmost.
    int left = segBtns.front()->x(), right = left;
    for (const QVSegmentButton* segment : segBtns) {
        left = std::min(left, segment->x());
        // x + width is the exclusive right edge, so starts of 0, 85 and 170 with widths of 80 give
        // 250. Hidden segments count as well.
        right = std::max(right, segment->x() + segment->width());
    }
    return right - left;
}

QVSegmentButton* QVTabBtn::curSelSegButton() const {
    for (QVSegmentButton* segment : segBtns)
        if (segment->segState() == Qt::Checked) return segment;
    return nullptr;
}

// True when a segment holds the focus; focus on the header itself does not count.
bool QVTabBtn::isFirstResponder() const {
    return std::any_of(segBtns.begin(), segBtns.end(), [](QVSegmentButton* s) { return s->hasFocus(); });
}

QVSegmentButton* QVTabBtn::segmentWithTag(int tag) const {
    for (QVSegmentButton* segment : segBtns)
        if (segment->tag == tag) return segment;
    return nullptr;
}

void QVTabBtn::doThemeChange() {
    setSegBtnColor();
}

// The forScanView style keeps the light colours even in dark mode. In the dark set, only the
// border colour and onStateDarkColor_ come from the setters; the other colours are fixed greys.
void QVTabBtn::setSegBtnColor() {
    const bool light =
        segBtnStyle == qv::profiles::QVGuruImageViewStyle::forScanView || !qv::appkit::isDarkModeOC();
    const QColor darkGrey(0x5D, 0x5D, 0x5C), darkTitle(0xE8, 0xE8, 0xE9);
    for (QVSegmentButton* segment : segBtns) {
        segment->setBordered(isBordered_);
        segment->setBackgroundColor(light ? backgroundColor_ : darkGrey);
        segment->setBorderColor(borderColor_);
        segment->setOnStateColor(light ? onStateColor_ : onStateDarkColor_);
        segment->setOnStateBorderColor(light ? onStateBorderColor_ : darkGrey);
        segment->textOnStateColor = light ? onStateTitleColor_ : darkTitle;
        segment->textBackgroudColor = light ? titleBackgroudColor_ : darkTitle;
        segment->hoverColor = light ? onHoverColor_ : grey(0x7F);
        segment->setCanHover(canHover_);
        segment->mouseDownColor = light ? mouseDownColor_ : QColor(0x49, 0x49, 0x48);
        segment->update();
    }
}

void QVTabBtn::setLabel(const QString& label, int index, bool bToolTip) {
    if (index < 0 || index >= int(segBtns.size())) return;
    QVSegmentButton* segment = segBtns[size_t(index)];
    segment->setTextColor(Qt::black);
    segment->setText(label);
    segment->setToolTip(bToolTip ? label : QString());
}

// Without an image name the segment is left untouched, while a missing tooltip clears the old one.
// The image for the selected state is looked up under the same name plus a suffix: "tab" and
// "tab_selected".
void QVTabBtn::setIcon(const std::optional<QString>& imageName, const std::optional<QString>& toolTip,
                       int index) {
    if (index < 0 || index >= int(segBtns.size()) || !imageName) return;
    QVSegmentButton* segment = segBtns[size_t(index)];
    segment->icon = QVColorImageButton::imageNamed()(*imageName);
    segment->onIcon = QVColorImageButton::imageNamed()(*imageName + QStringLiteral("_selected"));
    segment->setToolTip(toolTip.value_or(QString()));
    segment->isScanView = true;
    segment->update();
}

// Without an image name not even the label is set. Unlike setIcon, this keeps the existing
// tooltip.
void QVTabBtn::setLabelIcon(const QString& label, const std::optional<QString>& imageName, int index) {
    if (index < 0 || index >= int(segBtns.size()) || !imageName) return;
    QVSegmentButton* segment = segBtns[size_t(index)];
    segment->setText(label);
    segment->icon = QVColorImageButton::imageNamed()(*imageName);
    segment->onIcon = QVColorImageButton::imageNamed()(*imageName + QStringLiteral("_selected"));
    segment->isIconAndTitle = true;
    segment->isScanView = true;
    segment->update();
}

// A null sender, as segmentWithTag may return, and the segment already selected are both ignored,
// so action runs just for a real change.
void QVTabBtn::btnAction(QVSegmentButton* sender) {
    if (!sender || sender->tag == selectedSegment_) return;
    // Read before action runs, because the callback may move the focus while it swaps content.
    const bool hadFocus = isFirstResponder();
    setSelectedSegment(sender->tag);
    // The selection is already updated, so the callback can read the new state. The header must
    // outlive this call, since its members are used afterwards.
    if (action) action(this);
    if (!isManualFocus_ && hadFocus) becomeFirstResponder();
}

void QVTabBtn::nextBtn(QWidget* sender) {
    isDirectionReverse ? _preBtn(sender) : _nextBtn(sender);
}

void QVTabBtn::preBtn(QWidget* sender) {
    isDirectionReverse ? _nextBtn(sender) : _preBtn(sender);
}

// Stops at the end instead of wrapping: with three segments, tag 2 goes nowhere. A step goes
// through btnAction and so acts like a click.
void QVTabBtn::_nextBtn(QWidget* sender) {
    auto* segment = qobject_cast<QVSegmentButton*>(sender);
    if (!canUserKeyChange || !segment) return;
    if (segment->tag >= int(segBtns.size()) - 1) return;
    btnAction(segmentWithTag(segment->tag + 1));
}

void QVTabBtn::_preBtn(QWidget* sender) {
    auto* segment = qobject_cast<QVSegmentButton*>(sender);
    if (!canUserKeyChange || !segment || segment->tag <= 0) return;
    btnAction(segmentWithTag(segment->tag - 1));
}

// Without a selected segment the focus stays where it is.
void QVTabBtn::becomeFirstResponder() {
    if (isManualFocus_) return;
    if (QVSegmentButton* selected = curSelSegButton()) selected->setFocus(Qt::TabFocusReason);
}

void QVTabBtn::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    becomeFirstResponder();
}

// Qt passes Tab from a focused segment up to its parent, so the key arrives here. Unless a segment
// has the focus, the default order applies.
bool QVTabBtn::focusNextPrevChild(bool next) {
    if (!isFirstResponder()) return QWidget::focusNextPrevChild(next);
    const auto inside = [this](const QWidget* w) { return isDescendant(w, this); };
    QWidget* target = nullptr;
    // From the selected segment into the content of the selected tab.
    if (auto* tabView = qobject_cast<QVBorderTabView*>(parentWidget()); tabView && next)
        if (QWidget* page = tabView->selectedView())
            target = keyViewFrom(page, true, [page](const QWidget* w) { return !isDescendant(w, page); });
    // Used when going backwards or when the page offers no target. The header and its segments are
    // passed over, because focusInEvent would hand the focus straight back to the selected
    // segment.
    if (!target) target = keyViewFrom(this, next, inside);
    if (!target) return QWidget::focusNextPrevChild(next);
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace qv::dazu
