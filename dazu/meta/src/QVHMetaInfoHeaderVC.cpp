/*
 * Draws the title bars of the metadata panels, with a button that opens and closes the section
 * below. A press does not change the bar itself: it goes out through the disclose_ callback, and
 * update() later sets the arrow and may store the state under the section's key. The preview bar
 * builds on this one by adding two zoom buttons and extending the theme and layout steps. The
 * remaining views are plain painted strips, one of them with a text that is centred unless a left
 * edge is given.
 */
#include "dazu/meta/QVHMetaInfoHeaderVC.h"

#include "dazu/common/QVHCommon.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/Routes/ThemeColors.h"
#include "dazu/meta/QVHMetaInfoSmallViews.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVLog/QVLog.h"
#include "qv/defaults/Defaults.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace qv::dazu {

// ---- show/hide button ------------------------------------------------------------------------

QVHMetaHeaderdiscloseBtn::QVHMetaHeaderdiscloseBtn(QWidget* parent) : QPushButton(parent) {
    setCheckable(true);
    setChecked(true);
    setFlat(true);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(20, 20);
}

void QVHMetaHeaderdiscloseBtn::focusInEvent(QFocusEvent* event) {
    // The header that holds the button is sent along as the notification's object, so an observer
    // can tell which panel the focus went to.
    NotificationCenter::defaultCenter().post(QStringLiteral("META_ScrollDetailedView"), parentWidget());
    QPushButton::focusInEvent(event);
}

void QVHMetaHeaderdiscloseBtn::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = QVHCommon::isDarkMode();
    QPen pen(dark ? DarkModeMetaTitleTxtColor() : NormalModeMetaTitleTxtColor(), 1.6);
    painter.setPen(pen);
    // The arrow is built around the centre. In the 20 by 20 button that is (10, 10): open runs (6,
    // 8), (10, 12), (14, 8); closed runs (8, 6), (12, 10), (8, 14), and right to left it is
    // mirrored to (12, 6), (8, 10), (12, 14).
    const QPointF c = QRectF(rect()).center();
    QPainterPath path;
    if (isChecked()) { // open: pointing down
        path.moveTo(c.x() - 4, c.y() - 2);
        path.lineTo(c.x(), c.y() + 2);
        path.lineTo(c.x() + 4, c.y() - 2);
    } else { // closed: pointing along the reading direction
        const double dir = layoutDirection() == Qt::RightToLeft ? -1 : 1;
        path.moveTo(c.x() - 2 * dir, c.y() - 4);
        path.lineTo(c.x() + 2 * dir, c.y());
        path.lineTo(c.x() - 2 * dir, c.y() + 4);
    }
    painter.drawPath(path);
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
        // The inset of half a pixel keeps the one pixel wide ring inside the button instead of
        // cutting it at the edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }
}

// ---- header ------------------------------------------------------------------------------------

QVHMetaInfoHeaderVC::QVHMetaInfoHeaderVC(const QString& title, const QString& section, QWidget* parent)
    : QWidget(parent), section(section) {
    // A header without its text (a string table that lacks it) is logged and drawn without a title;
    // the window goes on.
    if (title.isEmpty()) QVLOG_ERROR("the panel header of section %s has no title", qPrintable(section));
    setWindowTitle(title);
    setFixedHeight(kHeight);
    setFocusPolicy(Qt::TabFocus);
    headerTextField = new QLabel(title, this);
    QFont font = headerTextField->font();
    font.setBold(true);
    headerTextField->setFont(font);
    showHideButton = new QVHMetaHeaderdiscloseBtn(this);
    // Qt has already toggled a checkable button when it emits clicked, so the handler toggles it
    // back before it passes the press on.
    connect(showHideButton, &QPushButton::clicked, this, [this] {
        // The state follows update(), not the click.
        showHideButton->setChecked(!showHideButton->isChecked());
        showHidePressed();
    });
    // In a constructor this virtual call reaches this class's version, which is why a subclass
    // that adds to the theme step has to run its own once it is built.
    doThemeChange();
    qv::appkit::addObserverForThemeChange(this);
}

QVHMetaInfoHeaderVC::~QVHMetaInfoHeaderVC() {
    // The registration holds a plain pointer to this header, so it has to end with the header.
    qv::appkit::removeObserverForThemeChange(this);
}

QAbstractButton* QVHMetaInfoHeaderVC::discloseButton() const {
    return showHideButton;
}

void QVHMetaInfoHeaderVC::showHidePressed() {
    if (disclose_) disclose_();
}

void QVHMetaInfoHeaderVC::update(DisclosureState state, qint64 doctype) {
    showHideButton->setChecked(state == DisclosureState::open);
    // The arrow follows the state for any document type, but the state is remembered only for the
    // types that isPanelDocType() accepts.
    if (isPanelDocType(doctype)) ::qv::Defaults::standard()->setValue(section, int(state));
}

void QVHMetaInfoHeaderVC::doThemeChange() {
    const bool dark = QVHCommon::isDarkMode();
    background_ = dark ? DarkModeSectionBgColor() : QColor(225, 225, 225);
    QPalette palette = headerTextField->palette();
    palette.setColor(QPalette::WindowText,
                     dark ? DarkModeMetaTitleTxtColor() : NormalModeMetaTitleTxtColor());
    headerTextField->setPalette(palette);
    // Qualified because the two-argument update() of this class hides the repaint of QWidget.
    QWidget::update();
    showHideButton->update();
}

void QVHMetaInfoHeaderVC::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), background_);
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

void QVHMetaInfoHeaderVC::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutControls();
}

// Places the button 6 pixels from the trailing edge and the title 12 pixels from the leading one.
// At a width of 300 with the 20 pixel button, the button starts at 274 and the title spans 12 to
// 268; right to left, the button starts at 6 and the title spans 32 to 288.
void QVHMetaInfoHeaderVC::layoutControls() {
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int button = showHideButton->width();
    const int y = (height() - showHideButton->height()) / 2;
    showHideButton->move(rtl ? 6 : width() - button - 6, y);
    // Below a width of 44 the difference turns negative, and the title then gets no width at all.
    const int textWidth = std::max(0, width() - button - 24);
    headerTextField->setGeometry(rtl ? button + 12 : 12, 0, textWidth, height());
    headerTextField->setAlignment((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
}

// ---- preview header ----------------------------------------------------------------------------

QVHMetaInfoHeaderPreviewVC::QVHMetaInfoHeaderPreviewVC(const QString& title, const QString& section,
                                                       QWidget* parent)
    : QVHMetaInfoHeaderVC(title, section, parent) {
    zoomButtons = new QVHMetaInfoCellView(this);
    // Both pointers lead to buttons inside the box, so the enabled states and positions set
    // through them are those of the box's own buttons.
    zoomToFit = zoomButtons->_btnHVjuest;
    zoomToFitWidth = zoomButtons->_btnHjuest;
    zoomToFit->setToolTip(routesLocalizer()(QStringLiteral("IDS_Meta_ImgButton_FullDisPlay")));
    zoomToFitWidth->setToolTip(routesLocalizer()(QStringLiteral("IDS_Meta_ImgButton_MatchWidth")));
    // The box has set its buttons for the chosen fit; the preview then fits and tells the states it
    // really has.
    connect(zoomToFit, &QPushButton::clicked, this, [this] { zoomToFitAction(); });
    connect(zoomToFitWidth, &QPushButton::clicked, this, [this] { zoomToFitWidthAction(); });
    // The base constructor ran only its own theme step; this call gives the new box its
    // background.
    QVHMetaInfoHeaderPreviewVC::doThemeChange();
}

void QVHMetaInfoHeaderPreviewVC::doThemeChange() {
    QVHMetaInfoHeaderVC::doThemeChange();
    if (!zoomButtons) return;
    zoomButtons->background = backgroundColor();
    zoomButtons->update();
}

void QVHMetaInfoHeaderPreviewVC::zoomToFitAction() {
    if (handleZoomToFit) handleZoomToFit();
}

void QVHMetaInfoHeaderPreviewVC::zoomToFitWidthAction() {
    if (handleZoomToFitWidth) handleZoomToFitWidth();
}

// An empty optional leaves its button as it is, so a caller can change one button without knowing
// the state of the other.
void QVHMetaInfoHeaderPreviewVC::updateZoomButtonState(std::optional<bool> zoomToFitState,
                                                       std::optional<bool> zoomToFitWidthState) {
    if (zoomToFitState && *zoomToFitState != zoomToFit->isEnabled()) zoomToFit->setEnabled(*zoomToFitState);
    if (zoomToFitWidthState && *zoomToFitWidthState != zoomToFitWidth->isEnabled())
        zoomToFitWidth->setEnabled(*zoomToFitWidthState);
}

void QVHMetaInfoHeaderPreviewVC::layoutControls() {
    QVHMetaInfoHeaderVC::layoutControls();
    if (!zoomButtons) return;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int y = (height() - zoomButtons->height()) / 2;
    // Leaves a gap of 4 pixels to the show/hide button, which takes 20 pixels plus its margin of
    // 6. At a width of 300 the box ends at 270 and the button starts at 274.
    const int edge = showHideButton->width() + 10;
    // The box keeps its order, whole page first, in both reading directions.
    zoomButtons->setLayoutDirection(Qt::LeftToRight);
    if (rtl) {
        zoomButtons->move(edge, y);
        // Mirrored: the width button lies next to the show/hide button.
        zoomToFitWidth->move(0, 0);
        zoomToFit->move(24, 0);
    } else {
        zoomButtons->move(width() - edge - zoomButtons->width(), y);
        zoomToFit->move(0, 0);
        zoomToFitWidth->move(24, 0);
    }
}

// ---- plain header views ------------------------------------------------------------------------

void QVHMetaInfoHeaderView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(128, 128, 128));
}

QVHFloatingHeaderView::QVHFloatingHeaderView(QWidget* parent)
    : QWidget(parent), textColor(QApplication::palette().color(QPalette::WindowText)) {
    textFont = QApplication::font();
    textFont.setPointSizeF(17);
    setFocusPolicy(Qt::NoFocus);
}

// Measures the text wrapped to the view's width and centres it, rounding down to whole pixels. In
// a view 400 by 40, a text of 101 by 21 lands at x = 149 and y = 9; a given leftX replaces only
// the x. Without a text there is no rectangle, and paintEvent() fills just the background.
std::optional<QRectF> QVHFloatingHeaderView::textRect() const {
    if (!text) return std::nullopt;
    const QFontMetricsF metrics(textFont);
    const QRectF bound(0, 0, width(), height());
    const QSizeF size = metrics.boundingRect(bound, Qt::TextWordWrap, *text).size();
    const double x = leftX ? *leftX : std::floor(width() / 2.0 - size.width() / 2.0);
    const double y = std::floor(height() / 2.0 - size.height() / 2.0);
    return QRectF(x, y, size.width(), size.height());
}

void QVHFloatingHeaderView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.save();
    painter.fillRect(rect(), bgColor);
    if (const auto r = textRect()) {
        painter.setFont(textFont);
        painter.setPen(textColor);
        painter.drawText(*r, Qt::TextWordWrap, *text);
    }
    painter.restore();
}

// The empty handlers leave the event accepted, so presses and keys stop here and do not travel on
// to the parent widget.
void QVHFloatingHeaderView::mousePressEvent(QMouseEvent*) {}
void QVHFloatingHeaderView::keyPressEvent(QKeyEvent*) {}

} // namespace qv::dazu
