/*
 * Holds the small widgets of the meta-info pane: a text field with its own clear button, a tag
 * entry field, the outer view, plainly painted cells and a combo box that draws itself. Several of
 * them report through NotificationCenter posts instead of direct calls: the tag field posts an
 * accepted label, the outer view the end of a resize, the two-button cell the chosen tag. The
 * clear button is no child widget; painting records its place in cancelFrame, and mouse presses
 * are tested against that same frame.
 */
#include "dazu/meta/QVHMetaInfoSmallViews.h"

#include "dazu/meta/QVHMetaInfoCells.h"

#include "QVDispatch/NotificationCenter.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionComboBox>

namespace qv::dazu {

// textChanged fires for typed and for programmatic changes alike, so the margin follows the text
// however it was set.
QVHMetaInfoEditTextField::QVHMetaInfoEditTextField(QWidget* parent) : QVHMataeditTextField(parent) {
    connect(this, &QLineEdit::textChanged, this, [this] { keepTextClearOfButton(); });
}

void QVHMetaInfoEditTextField::keepTextClearOfButton() {
    // While the button shows, the text keeps clear of it at the trailing end; otherwise the field
    // shows its text as any other.
    QMargins margins;
    if (showsClearButton()) {
        if (layoutDirection() == Qt::RightToLeft)
            margins.setLeft(22);
        else
            margins.setRight(22);
    }
    if (margins != textMargins()) setTextMargins(margins);
    update();
}

// A new layout direction moves the 22-pixel margin to the other side, so the margin has to be
// worked out again after the base class has taken in the change.
void QVHMetaInfoEditTextField::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::ReadOnlyChange ||
        event->type() == QEvent::EnabledChange)
        keepTextClearOfButton();
}

void QVHMetaInfoEditTextField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    keepTextClearOfButton();
}

void QVHMetaInfoEditTextField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    keepTextClearOfButton();
}

// Takes a 22 by 22 square at the trailing end, centred vertically, and shrinks it by 4 on each
// side. A field of 200 by 30 gives a square at (178, 4) and so a button at (182, 8), 14 by 14.
QRectF QVHMetaInfoEditTextField::clearButtonRect(const QSizeF& size) {
    return QRectF(size.width() - 22, (size.height() - 22) / 2, 22, 22).adjusted(4, 4, -4, -4);
}

void QVHMetaInfoEditTextField::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (!showsClearButton()) return;
    cancelFrame = clearButtonRect(size());
    // Mirrors the frame for right-to-left text: in a field 200 wide the right edge at 196 becomes
    // a left edge at 4.
    if (layoutDirection() == Qt::RightToLeft) cancelFrame.moveLeft(width() - cancelFrame.right());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(180, 180, 180));
    painter.drawEllipse(cancelFrame);
    painter.setPen(QPen(Qt::white, 1.5));
    const QRectF cross = cancelFrame.adjusted(4, 4, -4, -4);
    painter.drawLine(cross.topLeft(), cross.bottomRight());
    painter.drawLine(cross.topRight(), cross.bottomLeft());
}

// The frame comes from the last paint that showed the button, so it is empty before the first one
// and a press then goes to the text. Only the oval counts; the corners of its square belong to the
// field.
void QVHMetaInfoEditTextField::mousePressEvent(QMouseEvent* event) {
    QPainterPath oval;
    oval.addEllipse(cancelFrame);
    if (showsClearButton() && !cancelFrame.isEmpty() && oval.contains(event->position())) {
        clear();
        // QLineEdit::clear() emits textChanged but not textEdited, so listeners for user edits
        // have to be told by hand.
        emit textEdited(QString());
        return;
    }
    QLineEdit::mousePressEvent(event);
}

// On Return, QLineEdit emits returnPressed before editingFinished. The first call therefore posts
// the label and resets the flag, and the second finds the flag down and only clears. Leaving the
// field without Return drops the text unposted.
QVHTagContainerTextField::QVHTagContainerTextField(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::returnPressed, this, [this] {
        _isEnterKeyDown = true;
        textDidEndEditing();
    });
    connect(this, &QLineEdit::editingFinished, this, [this] { textDidEndEditing(); });
}

void QVHTagContainerTextField::textDidEndEditing() {
    if (_isEnterKeyDown) {
        // The text has to be read into the post before clear() below empties the field.
        NotificationCenter::defaultCenter().post(
            QStringLiteral("CloseAddLabelPopoverForMetaNotification"), this,
            {{QStringLiteral("LabelName"), text()}, {QStringLiteral("IsNewLabel"), true}});
        _isEnterKeyDown = false;
    }
    clear();
}

// ---- outer view ------------------------------------------------------------------------------

QVHMetaInfoView::QVHMetaInfoView(QWidget* parent) : QWidget(parent) {
    resizeEnd_.setSingleShot(true);
    resizeEnd_.setInterval(kResizeEndMs);
    connect(&resizeEnd_, &QTimer::timeout, this,
            [] { NotificationCenter::defaultCenter().post(QStringLiteral("UpdateInformationDisplay")); });
}

void QVHMetaInfoView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Each resize restarts the single-shot timer, so one post goes out only after kResizeEndMs
    // without a further resize.
    resizeEnd_.start();
}

// ---- cells -------------------------------------------------------------------------------------

namespace {

void fillGrey(QWidget* view) {
    QPainter painter(view);
    painter.fillRect(view->rect(), QColor(225, 225, 225));
}

} // namespace

QVHMetaInfoCellView::QVHMetaInfoCellView(QWidget* parent) : QWidget(parent) {
    _btnHVjuest = new QPushButton(QStringLiteral("\u2922"), this);
    _btnHjuest = new QPushButton(QStringLiteral("\u2194"), this);
    int tag = 0;
    // The tag follows the order of this list, 0 for the first button and 1 for the second.
    // JuestButtonAction relies on these two values.
    for (QPushButton* button : {_btnHVjuest, _btnHjuest}) {
        button->setProperty("tag", tag++);
        button->setFlat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setIconSize(QSize(16, 16));
        button->setFixedSize(22, 20);
        connect(button, &QPushButton::clicked, this, [this, button] { JuestButtonAction(button); });
    }
    _btnHVjuest->move(0, 0);
    _btnHjuest->move(24, 0);
    resize(46, 20);
}

// Posts the tag of the pressed button, then disables that button and enables the other, so the two
// act as a switch. Tag 0 leaves _btnHVjuest disabled and _btnHjuest enabled. A sender without a
// tag of 0 or 1 changes nothing.
void QVHMetaInfoCellView::JuestButtonAction(QObject* sender) {
    auto* button = qobject_cast<QAbstractButton*>(sender);
    if (!button) return;
    bool ok = false;
    const int tag = button->property("tag").toInt(&ok);
    if (!ok || (tag != 0 && tag != 1)) return;
    for (QPushButton* b : {_btnHVjuest, _btnHjuest})
        b->setIconSize(QSize(16, 16));
    NotificationCenter::defaultCenter().post(QStringLiteral("UpdateImageDisplay"), this,
                                             {{QStringLiteral("object"), tag}});
    _btnHVjuest->setEnabled(tag == 1);
    _btnHjuest->setEnabled(tag == 0);
}

void QVHMetaInfoCellView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), background);
}

void QVHMetaCellView::paintEvent(QPaintEvent*) {
    fillGrey(this);
}

QVHLineCellView::QVHLineCellView(QWidget* parent) : QWidget(parent) {
    keepRuleFrame();
}

// setGeometry() sends resize and move events that lead back here. The comparison ends that
// recursion, since the second pass finds the frame already in place.
void QVHLineCellView::keepRuleFrame() {
    // The rule lies at its place's origin, 2 high, whatever the layout gives it.
    if (geometry() != QRect(0, 0, width(), 2)) setGeometry(0, 0, width(), 2);
}

void QVHLineCellView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    keepRuleFrame();
}

void QVHLineCellView::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    keepRuleFrame();
}

void QVHLineCellView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
}

QVHMetaOCRView::QVHMetaOCRView(QWidget* parent) : QWidget(parent) {
    _textMetaOCR = new QLabel(this);
    _textMetaOCR->setWordWrap(true);
}

void QVHMetaOCRView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The alpha is a tenth of 255 rounded to the nearest integer: 25.5 plus 0.5 gives 26.
    painter.fillRect(rect(), QColor(174, 174, 174, int(0.1 * 255 + 0.5)));
}

// ---- OCR-language pop-up -----------------------------------------------------------------------

QVHOCRLangusgeListPopUpButtonCell::QVHOCRLangusgeListPopUpButtonCell(QWidget* parent) : QComboBox(parent) {
    setFrame(false);
}

void QVHOCRLangusgeListPopUpButtonCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const bool highlighted = option.state & QStyle::State_Sunken;
    QVHPopUpBoxGeometry::draw(painter, QRectF(rect()), highlighted, currentText(),
                              palette().color(QPalette::ButtonText));
}

// Returns the code point of the last character and does not parse digits: "AB" gives 66 and "7"
// gives 55. Going through UCS-4 makes a surrogate pair count as one character; an empty string
// gives 0.
qint64 toInt(const QString& character) {
    const QList<uint> scalars = character.toUcs4();
    return scalars.isEmpty() ? 0 : qint64(scalars.last());
}

} // namespace qv::dazu
