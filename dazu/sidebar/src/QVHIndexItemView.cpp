/*
 * Builds the row item of the index list, with its coloured title box, and the section header. The
 * item owns a plain widget that holds the box: mouse callbacks switch the box's colour status, and
 * layout passes fit its width to the title. The header sets its label's font and colours while
 * painting, so a theme change shows at the next repaint.
 */
#include "dazu/sidebar/QVHIndexItemView.h"

#include "dazu/common/QVHCommon.h"
#include "dazu/common/Routes/ThemeColors.h"

#include <QFontMetricsF>
#include <QPainter>

namespace qv::dazu {

QVHIndexItemView::QVHIndexItemView(QWidget* parent) {
    auto* view = new QWidget(parent);
    // Without a parent to measure, the view starts 200 wide, and the layout gives it its real size
    // later.
    view->resize(parent ? parent->width() : 200, kItemHeight);
    _textFiled = new QVHIndexItemTextField(view);
    _textFiled->setGeometry(kFieldX, 0, std::max(0, view->width() - 2 * kFieldX), kItemHeight);
    setView(view);
}

QVHIndexItemView::~QVHIndexItemView() {
    // The item owns its view (and with it the title field and the tracking area).
    QWidget* v = view();
    // Detached before the delete, so that view() does not hand out a pointer to a destroyed
    // widget.
    setView(nullptr);
    delete v;
}

void QVHIndexItemView::setSelected(bool selected) {
    QVHSummaryAndThumbnailBaseView::setSelected(selected);
    if (_textFiled) _textFiled->update();
}

// A recycled item may have been pooled while hovered or pressed, so its colour goes back to the
// usual one before it is shown.
void QVHIndexItemView::viewWillAppear() {
    if (!_textFiled) return;
    _textFiled->itemColorStatus = IndexItemColorStatus::Usual;
    _textFiled->update();
}

void QVHIndexItemView::viewWillLayout() {
    setTextFieldSize();
}

void QVHIndexItemView::viewDidLayout() {
    // The title box is sized before the base class does its own part.
    viewWillLayout();
    QVHSummaryAndThumbnailBaseView::viewDidLayout();
}

void QVHIndexItemView::mouseEntered(QEvent*) {
    if (!_textFiled) return;
    _textFiled->itemColorStatus = IndexItemColorStatus::MouseOver;
    _textFiled->update();
}

void QVHIndexItemView::mouseExited(QEvent*) {
    if (!_textFiled) return;
    _textFiled->itemColorStatus = IndexItemColorStatus::Usual;
    _textFiled->update();
}

void QVHIndexItemView::mouseDown(QMouseEvent* event) {
    QVHSummaryAndThumbnailBaseView::mouseDown(event);
    if (!_textFiled) return;
    _textFiled->itemColorStatus = IndexItemColorStatus::MouseDown;
    _textFiled->update();
}

// The title needs 24 of padding and the view leaves a margin of 16. In a view 200 wide the limit
// is 184: a title of 100 gets a box of 124, while one of 160 reaches 184 exactly and already
// counts as too long, so the box is held at 184 and both flags are set.
QVHIndexItemView::FieldGeometry QVHIndexItemView::textFieldGeometry(qreal titleWidth, qreal viewWidth,
                                                                    qreal fieldX, qreal fieldWidth,
                                                                    bool arabic) {
    const qreal t = titleWidth + 24;
    const qreal a = viewWidth - 16;
    if (t < a) return {arabic ? viewWidth - fieldWidth - 8 : fieldX, t, false, false};
    return {arabic ? viewWidth - fieldX - fieldWidth : fieldX, a, true, true};
}

void QVHIndexItemView::setTextFieldSize() {
    auto* v = view();
    if (!_textFiled || !v) return;
    // Measured with the font that the title box sets for itself, so that the width fits what is
    // drawn.
    const qreal measured = QFontMetricsF(QVHIndexItemTextField::titleFont()).horizontalAdvance(strTitle);
    const QRect field = _textFiled->geometry();
    const FieldGeometry g = textFieldGeometry(measured, v->width(), field.x(), field.width(),
                                              QVHIndexItemTextField::isArabicLanguage());
    _textFiled->setStringValue(strTitle);
    _textFiled->setGeometry(qRound(g.x), field.y(), qRound(g.width), field.height());
    _textFiled->setTruncatesInMiddle(g.truncatesInMiddle);
    // The tooltip carries the full title only when the box cuts it. An empty string removes one
    // left from an earlier title.
    _textFiled->setToolTip(g.toolTip ? strTitle : QString());
    _textFiled->update();
    _textFiled->setVisible(true);
}

// ---- header ----

QVHIndexHeaderView::QVHIndexHeaderView(QWidget* parent) : QWidget(parent) {
    sectionTitle = new QLabel(this);
    sectionTitle->setAlignment((QVHIndexItemTextField::isArabicLanguage() ? Qt::AlignRight : Qt::AlignLeft) |
                               Qt::AlignVCenter);
    sectionTitle->setAttribute(Qt::WA_TranslucentBackground);
}

QColor QVHIndexHeaderView::fillColor() {
    return QVHCommon::isDarkMode() ? DarkModeSectionBgColor() : QColor(225, 225, 225);
}

QColor QVHIndexHeaderView::titleColor() {
    return QVHCommon::isDarkMode() ? QColor(Qt::white) : QColor(106, 106, 106);
}

void QVHIndexHeaderView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The label keeps 10 free on either side, and a header narrower than 20 gives it zero width
    // instead of a negative one.
    if (sectionTitle) sectionTitle->setGeometry(10, 0, std::max(0, width() - 20), height());
}

void QVHIndexHeaderView::paintEvent(QPaintEvent*) {
    if (sectionTitle) {
        QFont font = sectionTitle->font();
        font.setPixelSize(12);
        sectionTitle->setFont(font);
        QPalette palette = sectionTitle->palette();
        palette.setColor(QPalette::WindowText, titleColor());
        sectionTitle->setPalette(palette);
    }
    QPainter painter(this);
    painter.fillRect(rect(), fillColor());
}

} // namespace qv::dazu
