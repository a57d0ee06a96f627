/*
 * Builds the cells, headers and rows of the wizard's lists and keeps their highlight and
 * right-to-left placement. The Wi-Fi header sizes its button from the text, then places title and
 * button again on every resize; a row sends selection and pointer changes through one redraw path
 * and chooses its fills when it paints. The header and the rows read the appearance at paint time,
 * so a repaint is enough to follow a change. Return and Enter in the list go to a handler instead
 * of Qt's own handling.
 */
#include "qv/wizard/controls/ListViews.h"

#include "qv/appkit/Appearance.h"
#include "qv/profiles/UserColors.h"
#include "qv/strings/LocalizedString.h"
#include "qv/wizard/WizardConstants.h"
#include "qv/wizard/controls/ButtonStyling.h"
#include "qv/wizard/controls/ScannerList.h"
#include "qv/wizard/controls/Surfaces.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>

#include <cmath>

namespace qv::wizard {

QVWifiStatusListCellView::QVWifiStatusListCellView(QWidget* parent)
    : QWidget(parent), txtName(new QLabel(this)), imgSignal(new QLabel(this)), txtSignal(new QLabel(this)) {}

QVDeviceListCellView::QVDeviceListCellView(QWidget* parent)
    : QWidget(parent), imgClose(new QLabel(this)), imgOPen(new QLabel(this)), txtName(new QLabel(this)) {
    // The name on the leading side, the closed and the opened scanner after it, each picture scaled
    // into the row's height; a model without a picture keeps its place empty.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 3, 12, 3);
    row->setSpacing(12);
    txtName->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    row->addWidget(txtName, 1);
    for (QLabel* picture : {imgClose, imgOPen}) {
        picture->setFixedSize(kPictureSize);
        // Fills the fixed size without keeping the picture's proportions.
        picture->setScaledContents(true);
        row->addWidget(picture, 0, Qt::AlignVCenter);
    }
}

QVAccessListCellView::QVAccessListCellView(QWidget* parent)
    : QWidget(parent), txtMachineName(new QLabel(this)), txtMachineValue(new QLabel(this)) {}

QVProfileListCellView::QVProfileListCellView(QWidget* parent)
    : QWidget(parent), imgProfile(new QVProfileIconImageView(this)), txtProfileName(new QLabel(this)) {}

QVWifiStatusHeaderView::QVWifiStatusHeaderView(QWidget* parent) : QWidget(parent) {
    btnUpdate = new QVColorButton(this);
    title = new QLabel(this);
    resize(502, 26);
    title->setText(qv::strings::localizedString(IDS_TITLE_QUVINDRA_WIFI_STATUS));
    title->setFont(QApplication::font());
    title->setTextInteractionFlags(Qt::NoTextInteraction);
    title->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    title->adjustSize();
    // The title's y is settled here; updateLayout changes only its x.
    title->move(2, (height() - title->height()) / 2 + 2);
    setHeaderButtonProperty(btnUpdate);
    btnUpdate->setText(qv::strings::localizedString(IDS_BTN_UPDATE));
    // Needs the text set above, since the width is measured from it; the x it leaves is replaced
    // by updateLayout.
    setQVColorButtonsMargin({btnUpdate}, 55, 21, 20, ButtonAlignment::right);
    updateLayout();
}

QPointF QVWifiStatusHeaderView::buttonOrigin(QSizeF header, QSizeF button) {
    // A button of 55 by 21 in the 502 by 26 header gives (442, 2.5), which updateLayout rounds to
    // y 3.
    return QPointF(header.width() - button.width() - 5, (header.height() - button.height()) / 2);
}

void QVWifiStatusHeaderView::updateLayout() {
    const QPointF origin = buttonOrigin(QSizeF(size()), QSizeF(btnUpdate->size()));
    btnUpdate->move(int(std::lround(origin.x())), int(std::lround(origin.y())));
    // In an Arabic interface the title and the button change sides.
    if (qv::appkit::isArabicOC()) {
        // Works from the x just set: 442 becomes 502 - 442 - 55 = 5, the same gap on the other
        // side.
        btnUpdate->move(width() - btnUpdate->x() - btnUpdate->width(), btnUpdate->y());
        title->move(width() - 2 - title->width(), title->y());
    } else {
        title->move(2, title->y());
    }
}

void QVWifiStatusHeaderView::paintEvent(QPaintEvent*) {
    const bool dark = qv::appkit::isDarkModeOC();
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, headerTextColor(dark));
    title->setPalette(palette);
    QPainter p(this);
    drawHeaderBand(p, QRectF(rect()), dark);
}

void QVWifiStatusHeaderView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateLayout();
}

QVDeviceHeaderView::QVDeviceHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setFixedHeight(1);
    hide();
}

QVDeviceListView::QVDeviceListView(QWidget* parent) : QTableView(parent) {
    setHorizontalHeader(new QVDeviceHeaderView(this));
    horizontalHeader()->hide();
    verticalHeader()->hide();
}

QVHoverOutlineRowView::QVHoverOutlineRowView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_Hover);
}

// The callers here come only after a real change of state. Qt may merge several update() requests
// into one paint, so the count can exceed the number of paints.
void QVHoverOutlineRowView::redraw() {
    ++redraws_;
    update();
}

void QVHoverOutlineRowView::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    redraw();
}

// Asks for the pointer's real position, which also gives the right answer when the row moved under
// a still pointer and no enter or leave event told of it.
void QVHoverOutlineRowView::updateMouseOver() {
    const bool inside = window() && rect().contains(mapFromGlobal(QCursor::pos()));
    const bool over = inside && canBeSelected;
    if (over == mouseOver) return;
    mouseOver = over;
    redraw();
}

void QVHoverOutlineRowView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    // Entering a row that cannot be selected clears a highlight left from before instead of
    // setting one.
    const bool over = canBeSelected;
    if (over == mouseOver) return;
    mouseOver = over;
    redraw();
}

void QVHoverOutlineRowView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (!mouseOver) return;
    mouseOver = false;
    redraw();
}

// Listed in painting order: the selection comes last and so lies over the hover colour. With
// drawsSelection off, a selected row gets the hover fill at most.
QList<QColor> QVHoverOutlineRowView::fills(bool dark) const {
    QList<QColor> out;
    if (mouseOver) out << (dark ? darkBgColorMouseOver() : bgColorMouseOver());
    if (selected_ && drawsSelection) out << (dark ? darkSelectionColor() : selectionColor());
    return out;
}

void QVHoverOutlineRowView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    for (const QColor& fill : fills(qv::appkit::isDarkModeOC()))
        p.fillRect(rect(), fill);
}

void QuvindraListView::keyPressEvent(QKeyEvent* event) {
    const auto code = qv::profiles::eventKeyCode(event->key(), event->modifiers());
    // The key is tested both as Qt's key and as the translated key code. The event is accepted
    // even with no handler set, so QListView does not see it.
    if (event->key() == Qt::Key_Enter || event->key() == Qt::Key_Return ||
        code == qv::profiles::EventKeyCode::return_ || code == qv::profiles::EventKeyCode::enter) {
        if (keyDownAction) keyDownAction(event);
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

} // namespace qv::wizard
