/*
 * Keeps a list's check marks in step with its selection, chooses the fill of a selected row and
 * draws the header above the list. The header has two states, searching and finished, and
 * updateLayout() switches between them: it sets what is visible, measures the fields, asks
 * placement() for their rectangles and moves them there. A resize runs the same path again. The
 * waiting picture is turned one step for each timerAction(), which queues the drawing step, and
 * waitLayer_ carries its geometry between the layout and the rotation.
 */
#include "qv/wizard/controls/ScannerList.h"

#include "qv/appkit/Appearance.h"
#include "qv/strings/LocalizedString.h"
#include "qv/wizard/WizardConstants.h"
#include "qv/wizard/WizardTypes.h"
#include "qv/wizard/controls/ButtonStyling.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <cmath>
#include <numbers>

namespace qv::wizard {

namespace {

void plainField(QLabel* field, int pointSize = 0) {
    field->setAutoFillBackground(false);
    field->setFrameShape(QFrame::NoFrame);
    field->setTextInteractionFlags(Qt::NoTextInteraction);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont font = QApplication::font();
    // A size of 0 keeps the application font's own size, which is what the title and descName get.
    if (pointSize > 0) font.setPointSize(pointSize);
    field->setFont(font);
}

QPoint rounded(QPointF p) {
    // Halves round away from zero, so a button 21 high in a band of 26 goes from y 2.5 to 3.
    return QPoint(int(std::lround(p.x())), int(std::lround(p.y())));
}

} // namespace

// The base class changes the selection first, then each row's check value is rewritten, so marks
// of an earlier selection are cleared. One row at most ends up checked, the lowest selected one:
// rows {4, 2} check row 2 and uncheck row 4. An empty list gives -1, which matches no row and
// unchecks them all.
void QVScanerListView::selectRowIndexes(const QList<int>& rows, bool byExtendingSelection) {
    qv::dazu::QVScanerListView::selectRowIndexes(rows, byExtendingSelection);
    QAbstractItemModel* m = model();
    if (!m) return;
    const int lowest = rows.isEmpty() ? -1 : *std::min_element(rows.begin(), rows.end());
    for (int row = 0; row < m->rowCount(); ++row)
        m->setData(m->index(row, 0), row == lowest, QVScannerListCellView::CheckRole);
}

// An empty result means that no fill is to be drawn, which is different from a fill in a
// transparent colour.
std::optional<QColor>
QVScannerlistRowView::selectionFill(qv::dazu::QVScannerListRowView::HighlightStyle style, bool dark) {
    if (style == qv::dazu::QVScannerListRowView::HighlightStyle::none) return std::nullopt;
    return dark ? darkSelectionColor() : selectionColor();
}

void setHeaderButtonProperty(QVColorButton* button) {
    if (!button) return;
    button->resize(55, 21);
    button->setBackgroundColor(QColor(136, 136, 136));
    button->mouseDownColor = QColor(174, 174, 174);
    button->disabledColor = QColor(179, 179, 179);
    button->setTextColor(Qt::white);
    button->setDisabledTextColor(QColor(242, 242, 242));
    button->hoverColor = QColor(153, 153, 153);
    button->setCanHover(true);
}

QColor headerTextColor(bool dark) {
    return dark ? QColor(241, 241, 241) : QColor(Qt::black);
}

void drawHeaderBand(QPainter& p, const QRectF& bounds, bool dark) {
    // One pixel is added at the left and the right so that the vertical sides of the outline fall
    // outside the widget and do not show.
    const QRectF band(bounds.x() - 1, bounds.y(), bounds.width() + 2, bounds.height());
    p.fillRect(band, dark ? QColor(45, 45, 45) : QColor(187, 211, 222));
    p.setPen(QPen(QColor(Qt::gray), 1));
    p.drawRect(band);
}

QVScannerHeaderView::QVScannerHeaderView(QWidget* parent) : QWidget(parent) {
    waittingImg = new QLabel;
    descValue = new QLabel;
    descName = new QLabel;
    btnSearchAgain = new QVColorButton;
    title_ = new QLabel;
    // The height has to be set before the title is placed, because its vertical centring reads
    // height().
    resize(width(), 26);

    plainField(title_);
    title_->setText(qv::strings::localizedString(IDS_LISTTITLE_SCANNER_NAME));
    title_->adjustSize();
    title_->move(16, (height() - title_->height()) / 2);
    plainField(descValue, 10);
    plainField(descName);
    waittingImg->setPixmap(QPixmap::fromImage(wizardImage(QStringLiteral("anm_load"))));
    waittingImg->setAlignment(Qt::AlignCenter);
    waittingImg->resize(14, 14);
    waitLayer_.bounds = QSizeF(14, 14);
    waitLayer_.anchorPoint = QPointF(0, 0);
    btnSearchAgain->setText(qv::strings::localizedString(IDS_BTN_SEARCH_AGAIN));
    setHeaderButtonProperty(btnSearchAgain);
    // The button is sized from its title, so the text must already be set here.
    setQVColorButtonsMargin({btnSearchAgain}, 55, 21, 20, ButtonAlignment::right);
    // The children were made without a parent and belong to the header from here on. The order is
    // also the stacking order, with descValue on top.
    for (QWidget* child :
         {static_cast<QWidget*>(btnSearchAgain), static_cast<QWidget*>(waittingImg),
          static_cast<QWidget*>(title_), static_cast<QWidget*>(descName), static_cast<QWidget*>(descValue)})
        child->setParent(this);
    // This has to follow the setParent() calls: it shows some of the children, and a widget shown
    // without a parent opens as a window of its own.
    updateLayout(ShowStatus::searching);
}

QVScannerHeaderView::~QVScannerHeaderView() {
    delete timer;
}

// Works from sizes alone and touches no widget. With W 400, a value 30 wide, a name 80, a picture
// 14 and a button 55, left to right gives value x 365, name 292, picture 273 and button 317. Right
// to left the value stays at 365, while name and button start at 4 and the picture at 89. Name and
// button may overlap because updateLayout() shows one or the other.
QVScannerHeaderView::Placement QVScannerHeaderView::placement(qreal W, qreal H, QSizeF value, QSizeF name,
                                                              QSizeF picture, QSizeF button,
                                                              bool rightToLeft) {
    Placement p;
    p.value = QRectF(QPointF(W - value.width() - 5, (H - value.height()) / 2), value);
    if (!rightToLeft) {
        p.name = QRectF(QPointF(p.value.x() - name.width() + 7, (H - name.height()) / 2), name);
        p.picture = QRectF(QPointF(p.name.x() - picture.width() - 5, 6), picture);
        p.button = QRectF(QPointF(p.value.x() - button.width() + 7, (H - button.height()) / 2), button);
    } else {
        p.name = QRectF(QPointF(4, (H - name.height()) / 2), name);
        p.picture = QRectF(QPointF(p.name.x() + name.width() + 5, 6), picture);
        p.button = QRectF(QPointF(4, (H - button.height()) / 2), button);
    }
    return p;
}

void QVScannerHeaderView::updateLayout(ShowStatus status) {
    status_ = status;
    // The title keeps its place from the leading edge, the right one in an Arabic interface.
    title_->move(qv::appkit::isArabicOC() ? width() - 16 - title_->width() : 16,
                 (height() - title_->height()) / 2);
    descValue->adjustSize();
    const bool searching = status == ShowStatus::searching;
    descName->setVisible(searching);
    waittingImg->setVisible(searching);
    btnSearchAgain->setVisible(!searching);
    if (searching) {
        descName->setFont(QApplication::font());
        descName->setText(qv::strings::localizedString(IDS_LISTTITLE_SEARCHING_STATUS));
    }
    // Measured after the font and text are set, since placement() works from the resulting size.
    descName->adjustSize();
    const Placement p = placement(width(), height(), descValue->size(), descName->size(), waittingImg->size(),
                                  btnSearchAgain->size(), qv::appkit::isArabicOC());
    descValue->move(rounded(p.value.topLeft()));
    descName->move(rounded(p.name.topLeft()));
    waittingImg->move(rounded(p.picture.topLeft()));
    btnSearchAgain->move(rounded(p.button.topLeft()));
    // The layer's position is where its anchor point lies in the header: the picture's corner for
    // anchor (0, 0), 7 further right and down for (0.5, 0.5).
    waitLayer_.position =
        p.picture.topLeft() + QPointF(waitLayer_.bounds.width() * waitLayer_.anchorPoint.x(),
                                      waitLayer_.bounds.height() * waitLayer_.anchorPoint.y());
}

void QVScannerHeaderView::timerAction() {
    // The queued call returns at once and runs later in the header's own thread, where widgets may
    // be touched. Qt drops it if the header is destroyed first.
    QMetaObject::invokeMethod(this, &QVScannerHeaderView::repeatRotateWaitImage, Qt::QueuedConnection);
}

void QVScannerHeaderView::repeatRotateWaitImage() {
    // Thirty steps make a full turn, 12 degrees each: index 5 gives 60 degrees, and 29 is followed
    // by 0.
    const qreal angle = rotateIndex * 2 * std::numbers::pi / 30;
    // Moves the anchor to the centre on the first step and changes nothing on later ones, as the
    // old and new anchors are then equal.
    setAnchorPoint(waitLayer_, QPointF(0.5, 0.5));
    waitLayer_.transform = QTransform().rotateRadians(angle);
    rotateIndex = (rotateIndex + 1) % 30;
    // Each step starts from the unturned picture, so smoothing losses do not add up. Turning
    // enlarges the bounding box, hence the scaling back to 14 by 14.
    const QImage picture = wizardImage(QStringLiteral("anm_load"));
    if (!picture.isNull())
        waittingImg->setPixmap(
            QPixmap::fromImage(picture.transformed(waitLayer_.transform, Qt::SmoothTransformation)
                                   .scaled(14, 14, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void QVScannerHeaderView::paintEvent(QPaintEvent*) {
    const bool dark = qv::appkit::isDarkModeOC();
    // The text colours are chosen at each paint, so a change of appearance is picked up with the
    // next one.
    for (QLabel* field : {title_, descName, descValue}) {
        QPalette palette = field->palette();
        palette.setColor(QPalette::WindowText, headerTextColor(dark));
        field->setPalette(palette);
    }
    QPainter p(this);
    drawHeaderBand(p, QRectF(rect()), dark);
}

void QVScannerHeaderView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The state is read back from the picture's own hidden flag. isVisible() would not do, because
    // it is also false while the parent has not been shown yet.
    updateLayout(waittingImg->isHidden() ? ShowStatus::searchFinished : ShowStatus::searching);
}

} // namespace qv::wizard
