/*
 * Draws the daemon's own buttons, labels, title and wait animation and handles their mouse input,
 * with geometry and colour choice kept in plain functions that need no widget. The setters store a
 * value and ask for a repaint; the paint events then work out layout and colours afresh, so a
 * change of font, size or appearance needs no cached data renewed. Colours come in normal and dark
 * pairs, and an invalid colour means "not set". The shaped buttons track hover and press
 * themselves and call click() only from the release.
 */
#include "DaemonControls.h"

#include "QVMonitorWndController.h"
#include "QVMultiFeedWndController.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>

namespace qv::resident::scan {

// The dark colour is used only if it is set, so a pair with just a normal colour works in both
// appearances. The result can still be invalid, which callers test before they paint.
QColor displayColor(const QColor& normal, const QColor& dark, bool darkAppearance) {
    if (dark.isValid() && darkAppearance) return dark;
    return normal;
}

bool isDarkAppearance() {
    // The appearance is judged by the palette's window colour: a lightness below 128 of 255 counts
    // as dark.
    return QApplication::palette().color(QPalette::Window).lightness() < 128;
}

// Undoes the text substitution that turns two spaces into a full stop and a space, which would
// silently change a password. With "ab " before and "ab. " after, the result is "ab" with two
// spaces. A change elsewhere in the text fails the comparison with the previous text and is kept
// as typed.
QString secureFieldText(const QString& previous, const QString& edited) {
    const QChar blank(u' ');
    if (previous.endsWith(blank) && edited.endsWith(blank) && edited.size() == previous.size() + 1 &&
        edited.size() >= 2 && edited.at(edited.size() - 2) == u'.') {
        QString corrected = edited;
        corrected[corrected.size() - 2] = blank;
        if (corrected.left(corrected.size() - 1) == previous) return corrected;
    }
    return edited;
}

// Centres image and title as one group and each of them vertically. With bounds 100 by 30, title
// 40 by 16, image 20 by 20 and paddings 5 and 4, the group takes 74, so the image sits at 18,5 and
// the title at 42,7.
ImageButtonLayout imageButtonLayout(const QSizeF& bounds, const QSizeF& title, const QSizeF& image,
                                    double textPadding, double imagePadding, bool imageLeft) {
    const float left =
        float((bounds.width() - (2 * textPadding + image.width() + imagePadding + title.width())) / 2) +
        float(textPadding);
    const double h = std::max(title.height(), image.height());
    const float top = float((bounds.height() - h) / 2);
    ImageButtonLayout out;
    if (imageLeft) {
        out.image.setX(left);
        out.title.setX(left + image.width() + imagePadding);
    } else {
        out.title.setX(left);
        out.image.setX(left + title.width() + imagePadding);
    }
    out.image.setY(top + (h - image.height()) / 2);
    out.title.setY(top + (h - title.height()) / 2);
    return out;
}

double waitBarLevel(int bar, int rotateIndex) {
    // At rotateIndex 0, bars 0 to 2 get 0.2, 3 to 5 get 0.4, 6 to 8 get 0.6 and 9 to 11 get 0.8.
    // Since 12 steps bring back the same levels, the index can wrap at 12 without a jump.
    return 0.2 * (1 + (((bar + rotateIndex) / 3) % 4));
}

int draggedWindowTop(int wantedTop, int screenTop) {
    // Keeps a dragged window at least 21 below the top of the screen area: with a screen top of
    // 25, a wanted 10 becomes 46.
    return std::max(wantedTop, screenTop + 21);
}

double titleX(double viewWidth, double textWidth, bool rightAligned) {
    return rightAligned ? viewWidth - textWidth : 0;
}

QVSecureTextField::QVSecureTextField(QWidget* parent) : QLineEdit(parent) {
    setEchoMode(QLineEdit::Password);
    connect(this, &QLineEdit::textChanged, this, [this](const QString& edited) {
        const QString kept = secureFieldText(m_previous, edited);
        // Stored before setText, because setText emits textChanged again and runs this handler a
        // second time. That inner call then finds the corrected text as the previous one, changes
        // nothing and ends the recursion.
        m_previous = kept;
        if (kept != edited) setText(kept);
    });
}

QVErrorMessageHelpTextField::QVErrorMessageHelpTextField(Opener opener, QWidget* parent)
    : QLabel(parent), m_opener(std::move(opener)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void QVErrorMessageHelpTextField::setHelpLink(const QString& key) {
    m_key = key;
}

// The key is looked up at the click, not when it is set. Without a key, an opener or a page text
// nothing opens, but the press is still accepted and does not reach the parent.
void QVErrorMessageHelpTextField::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (m_key.isEmpty() || !m_opener) return;
    const QString page = QVMonitorWndController::tableText(m_key);
    if (!page.isEmpty()) m_opener(page);
}

void QVErrorMessageWndTitleView::setString(const QString& s) {
    m_string = s;
    update();
}

void QVErrorMessageWndTitleView::setStringColor(const QColor& c) {
    m_color = c;
    update();
}

void QVErrorMessageWndTitleView::setAlignment(bool rightAligned) {
    m_right = rightAligned;
    update();
}

void QVErrorMessageWndTitleView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(m_color.isValid() ? m_color : QColor(Qt::black));
    const QFontMetricsF metrics(font());
    const QSizeF text = metrics.size(Qt::TextSingleLine, m_string);
    const double x = titleX(width(), text.width(), m_right);
    const double y = (height() - text.height()) / 2;
    // drawText at a point places the baseline there, so the ascent is added to the top edge of the
    // centred text.
    p.drawText(QPointF(x, y + metrics.ascent()), m_string);
}

void QVWindowExtension::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    if (!customDrag || event->button() != Qt::LeftButton) return;
    // A drag has to begin inside dragRect; leaving it later does not end the drag.
    m_dragging = dragRect.contains(event->position().toPoint());
    m_start = event->position().toPoint();
}

void QVWindowExtension::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
    if (!customDrag || !m_dragging || !(event->buttons() & Qt::LeftButton)) return;
    // The pointer position is relative to the window, which moves along with it. The difference
    // from the press point is therefore the step still missing, and adding it to pos() keeps the
    // same spot under the pointer.
    QPoint origin = pos() + (event->position().toPoint() - m_start);
    if (QScreen* s = screen()) origin.setY(draggedWindowTop(origin.y(), s->availableGeometry().top()));
    move(origin);
}

void QVWindowExtension::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) m_dragging = false;
}

LongClickToMenuButton::LongClickToMenuButton(QWidget* parent) : QPushButton(parent) {
    m_hold.setSingleShot(true);
    m_hold.setInterval(1000);
    connect(&m_hold, &QTimer::timeout, this, &LongClickToMenuButton::holdElapsed);
}

// A left press starts a one-second hold if there is a menu. Releasing earlier stops the timer and
// is a normal click; if the hold runs out, holdElapsed opens the menu and the release is
// swallowed. m_menuShown is cleared at each press, so the last hold cannot swallow the next click.
void LongClickToMenuButton::mousePressEvent(QMouseEvent* event) {
    m_menuShown = false;
    if (m_menu && event->button() == Qt::LeftButton) m_hold.start();
    QPushButton::mousePressEvent(event);
}

void LongClickToMenuButton::mouseReleaseEvent(QMouseEvent* event) {
    m_hold.stop();
    if (m_menuShown) {
        // The press opened the menu: it is no click.
        setDown(false);
        event->accept();
        return;
    }
    QPushButton::mouseReleaseEvent(event);
}

void LongClickToMenuButton::holdElapsed() {
    if (!m_menu) return;
    m_menuShown = true;
    setDown(false);
    // popup() returns at once, unlike exec(), so the button's event handling goes on while the
    // menu is open. The menu's left edge starts at the middle of the button's bottom edge.
    m_menu->popup(mapToGlobal(QPoint(width() / 2, height())));
}

QVGuruImageView::QVGuruImageView(QWidget* parent) : QWidget(parent) {
    m_timer.setInterval(50);
    connect(&m_timer, &QTimer::timeout, this, &QVGuruImageView::advance);
}

void QVGuruImageView::startWaitAnimation() {
    // Stopping first makes a repeated start begin a fresh interval; the rotation itself goes on
    // from where it stood.
    m_timer.stop();
    m_timer.start();
}

void QVGuruImageView::stopWaitingAnimation() {
    m_timer.stop();
}

void QVGuruImageView::advance() {
    // One step every 50 ms, so a full turn of 12 steps takes 600 ms.
    m_rotateIndex = (m_rotateIndex + 1) % 12;
    update();
}

void QVGuruImageView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    for (int i = 0; i < 12; ++i) {
        // Each bar is drawn upright below the origin and turned by 30 degrees times its number.
        // save and restore keep the turns from adding up from bar to bar.
        p.save();
        p.translate(centre);
        p.rotate(i * 30.0);
        // The level becomes a grey value, from 51 for 0.2 up to 204 for 0.8.
        const int level = int(255 * waitBarLevel(i, m_rotateIndex));
        QPainterPath bar;
        bar.addRoundedRect(QRectF(-barWidth / 2, start, barWidth, barHeight), barWidth / 2, barWidth / 2);
        p.fillPath(bar, QColor(level, level, level));
        p.restore();
    }
}

// The order is the priority: a disabled button shows no press or hover, and a pressed one does not
// look hovered.
ShapeState shapeButtonState(bool enabled, bool selected, bool hovered) {
    if (!enabled) return ShapeState::Disabled;
    if (selected) return ShapeState::Selected;
    if (hovered) return ShapeState::Hovered;
    return ShapeState::Normal;
}

// The state's number is the index into the four pairs, so the enum must stay within 0 to 3 with
// the normal state at 0. A state without a colour of its own borrows the normal one, and the
// result is invalid when that is unset too.
QColor shapeButtonColour(ShapeState state, const ColourPair (&pairs)[4], bool dark) {
    const ColourPair& own = pairs[int(state)];
    const QColor c = displayColor(own.normal, own.dark, dark);
    if (c.isValid() || state == ShapeState::Normal) return c;
    return displayColor(pairs[0].normal, pairs[0].dark, dark);
}

QVButtonExtensionShape::QVButtonExtensionShape(const QString& title, QWidget* parent)
    : QPushButton(title, parent) {
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setFlat(true);
}

void QVButtonExtensionShape::setBackgroundColours(ShapeState state, const ColourPair& pair) {
    m_back[int(state)] = pair;
    update();
}

void QVButtonExtensionShape::setTitleColours(ShapeState state, const ColourPair& pair) {
    m_title[int(state)] = pair;
    update();
}

void QVButtonExtensionShape::setRadius(double x, double y) {
    m_xRadius = x;
    m_yRadius = y;
    update();
}

ShapeState QVButtonExtensionShape::currentState() const {
    return shapeButtonState(isEnabled(), m_selected, m_hovered);
}

QColor QVButtonExtensionShape::currentBackground() const {
    return shapeButtonColour(currentState(), m_back, isDarkAppearance());
}

QColor QVButtonExtensionShape::currentTitleColour() const {
    const QColor c = shapeButtonColour(currentState(), m_title, isDarkAppearance());
    return c.isValid() ? c : QColor(Qt::black);
}

// Tests the rounded outline, not the rectangle. With radius 10, the point 1,1 lies about 12.7 from
// the corner's centre at 10,10 and is outside.
bool QVButtonExtensionShape::isTouched(const QPointF& point) const {
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_xRadius, m_yRadius);
    return path.contains(point);
}

void QVButtonExtensionShape::resetHoverdStatus() {
    m_hovered = false;
    update();
}

void QVButtonExtensionShape::resetSelectedStatus() {
    m_selected = false;
    update();
}

void QVButtonExtensionShape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_xRadius, m_yRadius);
    if (const QColor back = currentBackground(); back.isValid()) p.fillPath(path, back);
    p.setPen(currentTitleColour());
    const QSizeF text = QFontMetricsF(font()).size(Qt::TextSingleLine, this->text());
    p.drawText(QPointF(float((width() - text.width()) / 2), float((height() - text.height()) / 2)) +
                   QPointF(0, QFontMetricsF(font()).ascent()),
               this->text());
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        p.drawPath(path);
    }
}

void QVButtonExtensionShape::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QPushButton::enterEvent(event);
}

void QVButtonExtensionShape::leaveEvent(QEvent* event) {
    m_hovered = false;
    update();
    QPushButton::leaveEvent(event);
}

void QVButtonExtensionShape::mousePressEvent(QMouseEvent* event) {
    // The press is tracked here, not by the platform button: the outline decides.
    if (event->button() != Qt::LeftButton) return;
    m_selected = true;
    update();
}

void QVButtonExtensionShape::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) {
        // Dragging off the outline drops the pressed look and coming back restores it, while the
        // button is held.
        m_selected = isTouched(event->position());
        update();
    }
}

void QVButtonExtensionShape::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Cleared before click(), so a slot that runs from the click already finds the button
    // unpressed. Releasing outside the outline cancels the click.
    m_selected = false;
    update();
    if (isVisible() && isEnabled() && isTouched(event->position())) click();
}

// Right alignment wins over horizontal centring: a caption of 40 in a width of 100 starts at 60
// when right aligned and at 30 when centred. With no flag set it starts at 0,0.
QPointF labelCaptionOrigin(const QSizeF& bounds, const QSizeF& caption, bool rightAligned,
                           bool horizontalCenter, bool verticalCenter) {
    float x = 0, y = 0;
    if (rightAligned)
        x = float(bounds.width() - caption.width());
    else if (horizontalCenter)
        x = float((bounds.width() - caption.width()) / 2);
    if (verticalCenter) y = float((bounds.height() - caption.height()) / 2);
    return {x, y};
}

void QVCustomImageButton::setCustomImage(const QImage& image) {
    m_image = image;
    update();
}

void QVCustomImageButton::setPaddings(double textPadding, double imagePadding) {
    m_textPadding = textPadding;
    m_imagePadding = imagePadding;
    update();
}

void QVCustomImageButton::setBorder(double width, const QColor& colour) {
    m_borderWidth = width;
    if (colour != m_borderColour) m_borderColour = colour;
    update();
}

void QVCustomImageButton::setImageLeft(bool left) {
    m_imageLeft = left;
    update();
}

// An empty title or a missing image counts as size 0, but the padding between the two is still
// part of the group's width.
ImageButtonLayout QVCustomImageButton::currentLayout() const {
    const QSizeF title =
        text().isEmpty() ? QSizeF(0, 0) : QFontMetricsF(font()).size(Qt::TextSingleLine, text());
    return imageButtonLayout(QSizeF(size()), title, m_image.isNull() ? QSizeF(0, 0) : QSizeF(m_image.size()),
                             m_textPadding, m_imagePadding, m_imageLeft);
}

void QVCustomImageButton::paintEvent(QPaintEvent*) {
    // With neither text nor image the background and border are left out as well.
    if (text().isEmpty() && m_image.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 6, 6);
    if (const QColor back = currentBackground(); back.isValid()) p.fillPath(path, back);
    const ImageButtonLayout at = currentLayout();
    if (!m_image.isNull()) p.drawImage(at.image, m_image);
    p.setPen(currentTitleColour());
    p.drawText(at.title + QPointF(0, QFontMetricsF(font()).ascent()), text());
    if (m_borderWidth > 0 && m_borderColour.isValid())
        p.strokePath(path, QPen(m_borderColour, m_borderWidth));
}

void QVViewExtensionLabel::setBackColours(const ColourPair& pair) {
    m_back = pair;
    update();
}

void QVViewExtensionLabel::setCaption(const QString& caption) {
    m_caption = caption;
    update();
}

void QVViewExtensionLabel::setCaptionColours(const ColourPair& pair) {
    m_captionColours = pair;
    update();
}

void QVViewExtensionLabel::setPlacement(bool rightAligned, bool horizontalCenter, bool verticalCenter) {
    m_rightAligned = rightAligned;
    m_horizontalCenter = horizontalCenter;
    m_verticalCenter = verticalCenter;
    update();
}

void QVViewExtensionLabel::setCaptionFont(bool bold, double size) {
    m_bold = bold;
    m_fontSize = size;
    update();
}

QFont QVViewExtensionLabel::captionFont() const {
    QFont f = font();
    f.setBold(m_bold);
    // A size of 0 or less keeps the widget's own font size.
    if (m_fontSize > 0) f.setPointSizeF(m_fontSize);
    return f;
}

QPointF QVViewExtensionLabel::captionOrigin() const {
    // Flags of 0 let line breaks count, so a caption of several lines is measured whole.
    // paintEvent measures it the same way, which makes its text rectangle match this origin.
    const QSizeF caption = QFontMetricsF(captionFont()).size(0, m_caption);
    return labelCaptionOrigin(QSizeF(size()), caption, m_rightAligned, m_horizontalCenter, m_verticalCenter);
}

void QVViewExtensionLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool dark = isDarkAppearance();
    if (const QColor back = displayColor(m_back.normal, m_back.dark, dark); back.isValid())
        p.fillRect(rect(), back);
    if (m_caption.isEmpty()) return;
    const QColor colour = displayColor(m_captionColours.normal, m_captionColours.dark, dark);
    p.setPen(colour.isValid() ? colour : QColor(Qt::black));
    p.setFont(captionFont());
    const QSizeF caption = QFontMetricsF(captionFont()).size(0, m_caption);
    p.drawText(QRectF(captionOrigin(), caption), Qt::AlignLeft | Qt::AlignTop, m_caption);
}

bool QVClipView::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
        // The scroll view installs its own watcher after taking the page area; a watcher installed
        // later is asked first, so this one is moved ahead once that is done.
        QMetaObject::invokeMethod(
            this,
            [this] {
                removeEventFilter(this);
                installEventFilter(this);
            },
            Qt::QueuedConnection);
    }
    return QWidget::event(event);
}

bool QVClipView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == this && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(this, &QVClipView::scrollToTop, Qt::QueuedConnection);
    return false;
}

void QVClipView::scrollToTop() {
    auto* scroll = qobject_cast<QAbstractScrollArea*>(parentWidget());
    // This call was queued, and the view may have a new parent by now. The bars are touched only
    // if this is still the viewport of the scroll area.
    if (!scroll || scroll->viewport() != this) return;
    // Setting the bars clamps the point to the document.
    scroll->horizontalScrollBar()->setValue(0);
    scroll->verticalScrollBar()->setValue(1);
}

void QVErrorWndScrollView::setScrollerStyle(ScrollerStyle style) {
    // The desktop here has no overlay bars: the style is kept and the bars stay as they are.
    m_style = style;
    if (m_viewPageView) m_viewPageView->setMouseEventAndDisplayRectInScrollView(this);
}

} // namespace qv::resident::scan
