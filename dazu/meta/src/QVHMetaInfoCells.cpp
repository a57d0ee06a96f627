/*
 * Builds the widgets that stand in the rows of a document-information table: greyed and plain
 * labels, text, amounts, a date with a calendar overlay, a document type pop-up, and labels with
 * an action button. The editable cells do not save anything: they pass the new value with their
 * rowKey to a callback set from outside, and Escape runs a second callback through
 * cancelOperation. Cell callbacks that are not set are skipped. The text and date cells filter the
 * events of their inner field, because key presses and focus changes arrive there and not at the
 * cell.
 */
#include "dazu/meta/QVHMetaInfoCells.h"
#include "dazu/meta/QVHMetaInfoSections.h"

#include "dazu/contentlist/QVHTitleTextField.h"

#include "dazu/common/QVHCommon.h"
#include "dazu/common/Routes/DocumentPaths.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/Routes/NumberHelpers.h"
#include "dazu/common/Routes/ThemeColors.h"
#include "dazu/common/UI/QVRDataFormatter.h"

#include "QVDispatch/NotificationCenter.h"
#include "qv/appkit/Appearance.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace qv::dazu {

namespace {
// Escape in a cell's field runs the cell's cancel.
bool isEscape(QEvent* event) {
    // The type is tested first because the cast to QKeyEvent is valid only for key events.
    return event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
}
} // namespace

// ---- grey cell -------------------------------------------------------------------------------

QVHGrayCellView::QVHGrayCellView(QWidget* parent) : QWidget(parent) {
    // Created before the label so that it lies beneath it: later siblings stack on top. It takes
    // no input or focus and serves only as a coloured backing.
    backText = new QVHTextFieldForNewOS26(this);
    backText->setReadOnly(true);
    backText->setFrame(false);
    backText->setFocusPolicy(Qt::NoFocus);
    textField = new QLabel(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(textField);
}

void QVHGrayCellView::changeBackGround(const QColor& backColor) {
    for (QWidget* w : {static_cast<QWidget*>(backText), static_cast<QWidget*>(textField)}) {
        QPalette palette = w->palette();
        // Both roles are set because a line edit fills itself with Base and a label with Window.
        palette.setColor(QPalette::Base, backColor);
        palette.setColor(QPalette::Window, backColor);
        w->setPalette(palette);
        w->setAutoFillBackground(true);
    }
    // The layout manages only the label, so the backing field gets its size here, from the cell's
    // size at the time of the call.
    backText->setGeometry(rect());
}

QVHPlainTextCellView::QVHPlainTextCellView(QWidget* parent) : QWidget(parent) {
    textField = new QLabel(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(textField);
}

void QVHPlainTextCellView::changeFieldBackGround(const QColor& backColor) {
    QPalette palette = textField->palette();
    palette.setColor(QPalette::Window, backColor);
    textField->setPalette(palette);
    textField->setAutoFillBackground(true);
}

// ---- text and amount cells -------------------------------------------------------------------

QVHMetaViewtableCellView::QVHMetaViewtableCellView(QWidget* parent) : QWidget(parent) {
    textField = new NotifyOnFocusTextField(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(textField);
    textField->installEventFilter(this);
}

// Connects Return to the commit, once only: the table may call this repeatedly for the same cell,
// and a second connection would report each edit twice. The flag also opens textcommit, so a cell
// that never came through here reports nothing.
void QVHMetaViewtableCellView::settextaction() {
    if (actionSet_) return;
    actionSet_ = true;
    connect(textField, &QLineEdit::returnPressed, this, [this] { textEndEdit(textField); });
}

void QVHMetaViewtableCellView::textEndEdit(QLineEdit* sender) {
    if (sender && settext) settext(rowKey, sender->text());
}

// Commits without Return being pressed, for callers that end the editing themselves. It passes on
// the text even when it is unchanged.
void QVHMetaViewtableCellView::textcommit() {
    if (actionSet_) textEndEdit(textField);
}

// Leaves the field as it is; putting the old text back is up to resttext.
void QVHMetaViewtableCellView::cancelOperation() {
    if (resttext) resttext(rowKey);
}

bool QVHMetaViewtableCellView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == textField && isEscape(event)) {
        cancelOperation();
        // Returning true keeps Escape from the field itself and from the parents it would
        // otherwise travel to.
        return true;
    }
    return false;
}

// ---- text of several lines ---------------------------------------------------------------------

QVHMetaViewMultilinetableCellView::QVHMetaViewMultilinetableCellView(QWidget* parent) : QWidget(parent) {
    textField = new QPlainTextEdit(this);
    // Tab moves on to the next field instead of inserting a tab character into the text.
    textField->setTabChangesFocus(true);
    textField->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(textField);
    textField->installEventFilter(this);
    connect(textField, &QPlainTextEdit::textChanged, this, [this] { limitText(); });
}

QVHMetaViewMultilinetableCellView::~QVHMetaViewMultilinetableCellView() {
    // A field that loses the focus while the cell goes commits nothing.
    textField->removeEventFilter(this);
}

// Loads text from the program rather than from typing. setPlainText emits textChanged, so
// adjusting_ keeps limitText out while it runs. The text becomes the accepted state without a
// length check, and a later refused edit falls back to it.
void QVHMetaViewMultilinetableCellView::setText(const QString& text) {
    adjusting_ = true;
    textField->setPlainText(text);
    adjusting_ = false;
    accepted_ = text;
}

QString QVHMetaViewMultilinetableCellView::text() const {
    return textField->toPlainText();
}

// Runs after every change and undoes one that makes the text too long. With maxLength 5 and
// "abcde" accepted, typing "f" gives 6 characters, so the formatter is asked; if it refuses,
// "abcde" returns with the cursor at 5. A maxLength of 0 or less means no limit. Text within the
// limit is simply remembered as accepted.
void QVHMetaViewMultilinetableCellView::limitText() {
    if (adjusting_) return;
    QString now = text();
    if (maxLength > 0 && now.size() > maxLength) {
        QVRDataFormatter* limit = QVRDataFormatter::withLineBreaks(maxLength);
        limit->setAccepted(accepted_);
        int pos = textField->textCursor().position();
        // Text and position are handed over as variables and used again below, so corrections that
        // the formatter makes to them in place are kept when it accepts.
        const bool fits = limit->validate(now, pos) == QValidator::Acceptable;
        delete limit;
        // Writing the text back emits textChanged again; without the flag this method would call
        // itself.
        adjusting_ = true;
        textField->setPlainText(fits ? now : accepted_);
        QTextCursor cursor = textField->textCursor();
        // Replacing the whole text sends the cursor to the start, so it is put back by hand. The
        // clamp keeps it inside the text that is now shown, which can be shorter than the one
        // typed.
        cursor.setPosition(std::clamp(fits ? pos : int(accepted_.size()), 0, int(text().size())));
        textField->setTextCursor(cursor);
        adjusting_ = false;
        now = text();
    }
    accepted_ = now;
}

// Text equal to strinivalue is not reported unless commitsUnchanged asks for it, so merely passing
// through the field causes no save.
void QVHMetaViewMultilinetableCellView::textcommit() {
    if ((commitsUnchanged || text() != strinivalue) && settext) settext(rowKey, text());
}

void QVHMetaViewMultilinetableCellView::cancelOperation() {
    // Set before the callback runs, so that a loss of focus caused by resttext does not commit the
    // text just given up.
    cancelled_ = true;
    if (resttext) resttext(rowKey);
}

bool QVHMetaViewMultilinetableCellView::eventFilter(QObject* watched, QEvent* event) {
    if (watched != textField) return false;
    if (isEscape(event)) {
        cancelOperation();
        return true;
    }
    // Leaving the field is what saves it, since Return only starts a new line here. The event is
    // not consumed, so the editor still does its own focus handling.
    if (event->type() == QEvent::FocusOut && !cancelled_ && !textField->isReadOnly()) textcommit();
    return false;
}

QVHMetaViewNumbertableCellView::QVHMetaViewNumbertableCellView(QWidget* parent)
    : QVHMetaViewtableCellView(parent) {
    textField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The amount goes through its own end of editing.
    settext = [this](const QString&, const QString&) { numberEndEdit(textField); };
}

// Turns typed text into a number by rewriting it to the plain form "1234.50" and reading that in
// the C locale. In a locale with "." for groups and "," for decimals, "1.234,50" becomes
// "1234,50", then "1234.50", and gives 1234.5. Empty or unreadable text gives nullopt. When arabic
// is not passed, the application's setting decides.
std::optional<double> QVHMetaViewNumbertableCellView::parseAmount(const QString& text, const QLocale& locale,
                                                                  std::optional<bool> arabic) {
    QString plain;
    if (arabic.value_or(qv::appkit::isArabicOC())) {
        plain = changeNumberForArabic(text, locale);
    } else {
        plain = text;
        // Group separators must go before the decimal point is rewritten; in the other order a
        // locale that groups with "." would lose its new decimal point too.
        plain.remove(locale.groupSeparator());
        plain.replace(locale.decimalPoint(), QStringLiteral("."));
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(plain.trimmed(), &ok);
    // Words such as "nan" and "inf" can be read as numbers, so a successful conversion alone is
    // not enough for an amount.
    if (!ok || std::isnan(value) || std::isinf(value)) return std::nullopt;
    return value;
}

void QVHMetaViewNumbertableCellView::numberEndEdit(QLineEdit* sender) {
    if (!sender || !settextDoublevalue) return;
    const std::optional<double> value = parseAmount(sender->text());
    if (!value) {
        // Refused: the stored value shows again.
        sender->setText(storedText);
        if (resttext) resttext(rowKey);
        return;
    }
    settextDoublevalue(rowKey, *value);
}

// ---- date cell -------------------------------------------------------------------------------

QVHMetaDateView::QVHMetaDateView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::ClickFocus);
}

// Tells the owner that the date area lost the focus. The calendar's close callback puts the focus
// here, so that the next move elsewhere ends the editing.
void QVHMetaDateView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    if (resign) resign();
}

QVHMetaDoctableCellView::QVHMetaDoctableCellView(QWidget* parent) : QWidget(parent) {
    _docdateview = new QVHMetaDateView(this);
    _docdatevalue = new QVHMetaInfoDatePickerView(this);
    _docdatevalue->setDate(inidatevalue);
    _btndateedit = new QToolButton(this);
    _btndateedit->setText(QStringLiteral("\u25be"));
    _btndateedit->setAutoRaise(true);
    // Clicking the arrow leaves the focus where it was, so opening the calendar does not count as
    // leaving the field.
    _btndateedit->setFocusPolicy(Qt::NoFocus);
    connect(_btndateedit, &QToolButton::clicked, this, [this] { showDateSetAction(); });
    // Has no parent until showDateSetAction places it in the cell's window; from then on that
    // window is its Qt parent.
    _datePopover = new QVHInformationDatePickerViewCtl;
    _datePopover->hide();
    _docdatevalue->installEventFilter(this);
}

// Places the children by hand. A cell of 200 by 24 gives the picker 178 pixels, a gap of 2, and
// the button at x 180, y 2. The focus area covers the whole cell and is lowered so that the picker
// and the button stay clickable above it.
void QVHMetaDoctableCellView::resizeEvent(QResizeEvent*) {
    const int button = 20;
    _docdatevalue->setGeometry(0, 0, std::max(0, width() - button - 2), height());
    _btndateedit->setGeometry(width() - button, (height() - button) / 2, button, button);
    _docdateview->setGeometry(rect());
    _docdateview->lower();
}

// Shows a stored date, or a blank field when there is none. An invalid value and one at or beyond
// distantFuture both count as no date. In that case inidatevalue becomes today, which is only the
// day the calendar opens on and not a value shown in the field.
void QVHMetaDoctableCellView::showStoredDate(const QDateTime& stored) {
    const bool missing = !stored.isValid() || stored >= metavalues::distantFuture();
    inidatevalue = missing ? QDate::currentDate() : stored.toLocalTime().date();
    if (missing) {
        // The picker's special value shows only at its minimum.
        _docdatevalue->setSpecialValueText(QStringLiteral(" "));
        _docdatevalue->setDate(_docdatevalue->minimumDate());
    } else {
        _docdatevalue->setDate(inidatevalue);
    }
    setProperty("missingDate", missing);
}

// For a row without a date the picker's minimum stands for blank, so every other day is a change,
// today included. Otherwise the pick is compared with the stored day.
bool QVHMetaDoctableCellView::changesDate(const QDate& picked) const {
    return isMissingDate() ? picked != _docdatevalue->minimumDate() : picked != inidatevalue;
}

bool QVHMetaDoctableCellView::isPopoverShown() const {
    return _datePopover && _datePopover->isVisible();
}

void QVHMetaDoctableCellView::showDateSetAction() {
    // The two callbacks below live in the popover, which can outlast the cell once the window is
    // its parent. The guarded pointer turns them into no-ops after the cell is gone.
    QPointer<QVHMetaDoctableCellView> self(this);
    _datePopover->PopoverClose = [self] {
        if (!self) return;
        self->_datePopover->hide();
        qApp->removeEventFilter(self);
        if (self->window()) self->_docdateview->setFocus(Qt::OtherFocusReason);
    };
    _datePopover->SetDate = [self](const QDate& date) {
        if (!self) return;
        self->_docdatevalue->setDate(date);
        // Saving waits for the next turn of the event loop, so setdocdate runs after the popover's
        // own handling of the pick has returned. The timer is bound to the cell and is dropped if
        // the cell is destroyed first.
        QTimer::singleShot(0, self, [self] {
            if (self) self->savedate();
        });
    };
    // The shown date is set with the picking detached: it reports nothing.
    _datePopover->isDelegate = false;
    // A field shown blank (no date stored) opens the calendar on its starting day.
    const bool blank =
        _docdatevalue->date() == _docdatevalue->minimumDate() && !_docdatevalue->specialValueText().isEmpty();
    _datePopover->DateSet->setSelectedDate(blank ? inidatevalue : _docdatevalue->date());
    _datePopover->isDelegate = true;

    // An overlay in the cell's window over the button's upper edge (under it when no room).
    QWidget* window = this->window();
    // A cell that is its own window has no surrounding window to lay the overlay in, so nothing
    // opens.
    if (window == this) return;
    _datePopover->setParent(window);
    _datePopover->setPalette(QApplication::palette());
    const QSize size = _datePopover->sizeHint();
    const QPoint button = _btndateedit->mapTo(window, QPoint(0, 0));
    // Aligns the right edges of calendar and button, then keeps the calendar inside the window.
    // With the button at x 500, 20 wide, and a calendar 200 wide in a window of 600, x is 320. If
    // the window is narrower than the calendar, x is 0.
    int x = std::clamp(button.x() + _btndateedit->width() - size.width(), 0,
                       std::max(0, window->width() - size.width()));
    int y = button.y() - size.height();
    // With the button at y 150 and a calendar 180 high, y would be -30, so the calendar goes below
    // the button, at 170.
    if (y < 0) y = button.y() + _btndateedit->height();
    _datePopover->setGeometry(x, y, size.width(), size.height());
    _datePopover->show();
    _datePopover->raise();
    // The filter sits on the application because a click outside can land on a widget the cell
    // knows nothing about. Qt keeps a filter only once per object, so opening again does not
    // double it.
    qApp->installEventFilter(this);
}

// Hides the calendar without saving and takes the filter off the application again. Unlike the
// popover's own close callback, it does not move the focus, which belongs to whatever was clicked.
void QVHMetaDoctableCellView::closePopover() {
    if (!isPopoverShown()) return;
    _datePopover->hide();
    qApp->removeEventFilter(this);
    _docdatevalue->installEventFilter(this);
}

// Reports the day the picker holds without comparing it with the stored one; changesDate is there
// for that question.
void QVHMetaDoctableCellView::savedate() {
    if (setdocdate) setdocdate(rowKey, _docdatevalue->date());
}

void QVHMetaDoctableCellView::setctrcolor(bool on) {
    issetctrcolor = on;
    update();
}

void QVHMetaDoctableCellView::cancelOperation() {
    if (resttext) resttext(rowKey);
}

bool QVHMetaDoctableCellView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _docdatevalue && isEscape(event)) {
        cancelOperation();
        return true;
    }
    // The popover is transient: a click outside it closes it.
    if (event->type() == QEvent::MouseButtonPress && isPopoverShown() && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        // The arrow button counts as inside, so a press on it does not close the calendar that its
        // click is about to show.
        if (widget != _datePopover && !_datePopover->isAncestorOf(widget) && widget != _btndateedit)
            closePopover();
    }
    // The press is passed on, so the click that closes the calendar also acts on its target.
    return false;
}

void QVHMetaDoctableCellView::paintEvent(QPaintEvent*) {
    if (!issetctrcolor) return;
    QPainter painter(this);
    painter.fillRect(rect(), QColor(241, 241, 241));
}

// ---- pop-up ----------------------------------------------------------------------------------

QRectF QVHPopUpBoxGeometry::box(const QRectF& f) {
    return QRectF(f.x() + 3, f.y() + 0.5, f.width() - 6, f.height() - 1);
}

// Centres a square of arrowSize in a square as high as the box, at the right end or, for Arabic,
// near the left. A frame of 100 by 25 at the origin has a box 94 by 24, so the outer square starts
// at x 70 and is 24 wide.
QRectF QVHPopUpBoxGeometry::chevron(const QRectF& f, bool arabic) {
    const QRectF b = box(f);
    const double side = b.height();
    const double left = arabic ? arrowSize / 3 : b.width() - side;
    const QRectF square(left, b.y(), side, side);
    const double inset = (side - arrowSize) / 2;
    return square.adjusted(inset, inset, -inset, -inset);
}

// Cuts the arrow's share off the title's width. For Arabic the narrowed rectangle also moves right
// by the same amount, which leaves the free space on the left, where the arrow is.
QRectF QVHPopUpBoxGeometry::title(const QRectF& platformTitle, bool arabic) {
    QRectF r = platformTitle.adjusted(0, 0, -arrowContentSize, 0);
    if (arabic) r.translate(arrowContentSize, 0);
    return r;
}

QVHBasicInfoDoctypePopup::QVHBasicInfoDoctypePopup(QWidget* parent)
    : QPushButton(parent), menu_(new QMenu(this)) {
    setMenu(menu_);
    setFocusPolicy(Qt::StrongFocus);
    connect(menu_, &QMenu::aboutToShow, this, [this] { menuWillOpen(); });
    connect(menu_, &QMenu::aboutToHide, this, [this] { menuDidClose(); });
}

// The owner's hook comes first, so texts it changes are in place when the menu appears. The
// checked entry is then disabled, so the current type cannot be chosen again; menuDidClose enables
// it once more.
void QVHBasicInfoDoctypePopup::menuWillOpen() {
    if (willOpenMenu) willOpenMenu();
    for (QAction* item : menu_->actions())
        if (item->isChecked()) item->setEnabled(false);
}

void QVHBasicInfoDoctypePopup::menuDidClose() {
    for (QAction* item : menu_->actions())
        if (item->isChecked()) item->setEnabled(true);
}

void QVHBasicInfoDoctypePopup::focusOutEvent(QFocusEvent* event) {
    QPushButton::focusOutEvent(event);
    // The menu's own focus does not count as leaving.
    if (event->reason() != Qt::PopupFocusReason && resign) resign();
}

void QVHPopUpBoxGeometry::draw(QPainter& painter, const QRectF& frame, bool highlighted, const QString& text,
                               const QColor& textColor) {
    // Saved here and restored at the end, so the caller's pen, brush and render hints come back
    // unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = QVHCommon::isDarkMode();
    const bool arabic = qv::appkit::isArabicOC();
    const QRectF box = QVHPopUpBoxGeometry::box(frame);
    const QColor outline = dark ? DarkModeRecgBorderColor() : QColor(160, 160, 160);
    painter.setPen(QPen(outline, 0.5));
    const QColor fill = highlighted ? (dark ? DarkModeRecgBgColor() : QColor(204, 204, 204))
                                    : (dark ? DarkModeDisRecgBgColor() : QColor(Qt::white));
    painter.setBrush(fill);
    painter.drawRect(box);
    const QRectF a = QVHPopUpBoxGeometry::chevron(frame, arabic);
    const double s = QVHPopUpBoxGeometry::arrowSize;
    QPainterPath chevron;
    // Three points form an open "v". With an arrow size of 9 they are (9, 3), (4.5, 7.5) and (0,
    // 3), counted from the corner of the arrow square.
    chevron.moveTo(a.x() + s, a.y() + s / 3);
    chevron.lineTo(a.x() + s / 2, a.y() + s / 3 + s / 2);
    chevron.lineTo(a.x(), a.y() + s / 3);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(dark ? QColor(Qt::lightGray) : outline, 2));
    painter.drawPath(chevron);
    painter.setPen(highlighted ? QColor(Qt::black) : textColor);
    const QRectF title = QVHPopUpBoxGeometry::title(box.adjusted(4, 0, 0, 0), arabic);
    painter.drawText(title, Qt::AlignVCenter | (arabic ? Qt::AlignRight : Qt::AlignLeft), text);
    painter.restore();
}

void QVHBasicInfoDoctypePopup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QVHPopUpBoxGeometry::draw(painter, QRectF(rect()), isDown(), text(),
                              palette().color(QPalette::ButtonText));
}

// ---- type cells ------------------------------------------------------------------------------

std::function<bool()>& QVHBasicInfotableCellView::isCondorEZRAdd() {
    static std::function<bool()> setting = [] { return false; };
    return setting;
}

QVHBasicInfotableCellView::QVHBasicInfotableCellView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    textField = new QLabel(this);
    imageView = new QLabel(this);
    _btnDoctypePopup = new QVHBasicInfoDoctypePopup(this);
    _btnDoctypePopup->hide();
    // When the pop-up loses the focus, the icon and label come back. The pop-up withholds this
    // call while its own menu takes the focus, otherwise opening the menu would hide the button.
    _btnDoctypePopup->resign = [this] { swap(false); };
    _btnDoctypePopup->willOpenMenu = [this] {
        // The receipt item follows the current setting.
        const bool invoice = isCondorEZRAdd()();
        // The entry is found by its identifier because its text is what changes.
        for (QAction* item : _btnDoctypePopup->popupMenu()->actions())
            if (item->objectName() == QLatin1String("DoctypeChange_Receipt"))
                item->setText(
                    routesLocalizer()(invoice ? QStringLiteral("IDS_Meta_BasicInfo_Doctype_ReceiptInvoice")
                                              : QStringLiteral("IDS_Meta_BasicInfo_Doctype_Receipt")));
    };
    setFocusProxy(nullptr);
}

QList<QVHBasicInfotableCellView::Item> QVHBasicInfotableCellView::menuItems() const {
    const bool invoice = isCondorEZRAdd()();
    return {
        {0,
         QStringLiteral("IDS_Meta_BasicInfo_Doctype_Doc"),
         QStringLiteral("icn_documenttype_document"),
         {}},
        {1,
         QStringLiteral("IDS_Meta_BasicInfo_Doctype_Card"),
         QStringLiteral("icn_documenttype_bisinesscard"),
         {}},
        {2,
         invoice ? QStringLiteral("IDS_Meta_BasicInfo_Doctype_ReceiptInvoice")
                 : QStringLiteral("IDS_Meta_BasicInfo_Doctype_Receipt"),
         invoice ? QStringLiteral("icn_documenttype_receiptinvoice")
                 : QStringLiteral("icn_documenttype_receipt"),
         QStringLiteral("DoctypeChange_Receipt")},
        {3, QStringLiteral("IDS_Meta_BasicInfo_Doctype_Photo"), QStringLiteral("icn_documenttype_photo"), {}},
    };
}

// Tags count within their own list: 0 is the receipt here but the plain document in the list
// above, so a tag says nothing without knowing its list.
QList<QVHBasicInfotableCellView::Item> QVHTypetableCellView::menuItems() const {
    return {{0, QStringLiteral("IDS_Meta_BasicInfo_Doctype_Receipt"), {}, {}},
            {1, QStringLiteral("IDS_Meta_BasicInfo_Doctype_Invoice"), {}, {}}};
}

// Rebuilds the menu from menuItems. clear() deletes the old actions, so pointers to them must not
// be kept, and the check mark goes with them; selectItem has to follow to mark the current type.
void QVHBasicInfotableCellView::setpopupMenuitem(const QString&) {
    QMenu* menu = _btnDoctypePopup->popupMenu();
    menu->clear();
    for (const Item& entry : menuItems()) {
        QAction* item = menu->addAction(routesLocalizer()(entry.title));
        item->setData(entry.tag);
        item->setCheckable(true);
        item->setObjectName(entry.identifier);
        connect(item, &QAction::triggered, this, [this, item] { doctypePopupChange(item); });
    }
}

// Finds the entry by its localized text, so the title must be in the same language and wording as
// the menu. Without a match nothing stays checked and the button keeps its former text.
void QVHBasicInfotableCellView::selectItem(const QString& title) {
    for (QAction* item : _btnDoctypePopup->popupMenu()->actions()) {
        item->setChecked(item->text() == title);
        if (item->isChecked()) _btnDoctypePopup->setText(title);
    }
}

// Passes the text shown in the menu, not the tag, so the receiver has to map localized wording
// back to a type.
void QVHBasicInfotableCellView::doctypePopupChange(QAction* item) {
    if (item && setDoctype) setDoctype(rowKey, item->text());
}

void QVHBasicInfotableCellView::cancelOperation() {
    if (resetpopup) resetpopup(rowKey);
}

bool QVHBasicInfotableCellView::isPopupShown() const {
    // Asks for the hidden flag rather than visibility, so the answer also holds while the table
    // around the cell is not on screen.
    return !_btnDoctypePopup->isHidden();
}

// Shows either the icon with its label or the pop-up, never both. The pop-up takes the focus at
// once, because losing it is what later switches back.
void QVHBasicInfotableCellView::swap(bool popup) {
    textField->setVisible(!popup);
    imageView->setVisible(!popup);
    _btnDoctypePopup->setVisible(popup);
    if (popup) _btnDoctypePopup->setFocus(Qt::OtherFocusReason);
}

void QVHBasicInfotableCellView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (isShowPopupBtn) swap(true);
}

// Keys that the focused pop-up button ignores travel up to the cell, which is how Escape arrives
// here.
void QVHBasicInfotableCellView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) return cancelOperation();
    QWidget::keyPressEvent(event);
}

void QVHBasicInfotableCellView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), issetctrcolor ? QColor(241, 241, 241) : QColor(Qt::transparent));
}

void QVHBasicInfotableCellView::resizeEvent(QResizeEvent*) {
    // The icon takes a square at the left and the label the rest. A cell of 120 by 20 has the icon
    // at 0 to 20 and the label from 22, 98 wide. The pop-up covers both.
    imageView->setGeometry(0, 0, height(), height());
    textField->setGeometry(height() + 2, 0, std::max(0, width() - height() - 2), height());
    _btnDoctypePopup->setGeometry(rect());
}

// ---- label cells with an action button -------------------------------------------------------

QVHMetaExtAppBtn::QVHMetaExtAppBtn(QWidget* parent) : QPushButton(parent) {
    setFlat(true);
    // Reachable with Tab, but a click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(20, 20);
}

void QVHMetaExtAppBtn::mouseEntered() {
    if (!isEnabled()) return;
    background_ = QVHCommon::isDarkMode() ? QColor(Qt::lightGray) : QColor(115, 187, 217);
    update();
}

void QVHMetaExtAppBtn::mouseExited() {
    if (!isEnabled()) return;
    background_ = Qt::transparent;
    update();
}

void QVHMetaExtAppBtn::enterEvent(QEnterEvent* event) {
    QPushButton::enterEvent(event);
    mouseEntered();
}

void QVHMetaExtAppBtn::leaveEvent(QEvent* event) {
    QPushButton::leaveEvent(event);
    mouseExited();
}

void QVHMetaExtAppBtn::focusInEvent(QFocusEvent* event) {
    // Passes the surrounding cell and not the button as the object, so a listener can tell which
    // row gained the focus by keyboard.
    NotificationCenter::defaultCenter().post(QStringLiteral("META_ScrollDetailedView"), parentWidget());
    QPushButton::focusInEvent(event);
}

// Draws the whole button itself, without the base class, so the hover colour is the only
// background. An icon takes precedence over the text.
void QVHMetaExtAppBtn::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background_);
    painter.drawRoundedRect(QRectF(rect()), 3, 3);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    if (!icon().isNull())
        icon().paint(&painter, rect().adjusted(2, 2, -2, -2));
    else
        painter.drawText(rect(), Qt::AlignCenter, text());
}

QVHMetaExtAppActions& QVHMetaExtAppActions::shared() {
    // The entries are matched to the members by position, so their order must follow the
    // declaration. The one instance is shared and can be changed, which lets other handlers be put
    // in; the cells test an entry before calling it.
    static QVHMetaExtAppActions actions{[](const QString& a) { qv::dazu::openmail(a); },
                                        [](const QString& a) { qv::dazu::openmap(a); },
                                        [](const QString& a) { qv::dazu::openurl(a); },
                                        [](const QVariantMap& d) { revealFileInFinderAction(d); }};
    return actions;
}

namespace {
void layOutLabel(QWidget* cell, QLabel* label, QPushButton* button) {
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // The stretch gives the label all the spare width, while the button keeps its fixed size at
    // the end.
    layout->addWidget(label, 1);
    layout->addWidget(button);
}
} // namespace

QVHMetaCardTableNameCellView::QVHMetaCardTableNameCellView(QWidget* parent) : QWidget(parent) {
    textField = new QLabel(this);
    _btnextapp = new QVHMetaExtAppBtn(this);
    layOutLabel(this, textField, _btnextapp);
    connect(_btnextapp, &QPushButton::clicked, this, [this] { extAction(); });
}

// _extType picks the action: 1 mail, 2 map, 3 web address, with _extstring as its argument. Other
// values do nothing. The shared table is read at each click, so a replaced handler takes effect at
// once.
void QVHMetaCardTableNameCellView::extAction() {
    const QVHMetaExtAppActions& a = QVHMetaExtAppActions::shared();
    if (_extType == 1 && a.openmail) a.openmail(_extstring);
    if (_extType == 2 && a.openmap) a.openmap(_extstring);
    if (_extType == 3 && a.openurl) a.openurl(_extstring);
}

QVHMetaBasicTableNameCellView::QVHMetaBasicTableNameCellView(QWidget* parent) : QWidget(parent) {
    textField = new QLabel(this);
    _btnFileExplorer = new QVHMetaExtAppBtn(this);
    layOutLabel(this, textField, _btnFileExplorer);
    connect(_btnFileExplorer, &QPushButton::clicked, this, [this] { revealFileInFinder(); });
}

void QVHMetaBasicTableNameCellView::revealFileInFinder() {
    const QVHMetaExtAppActions& a = QVHMetaExtAppActions::shared();
    // Only type 4 reveals a file; for other types the click has no effect.
    if (_type == 4 && a.revealFileInFinder) a.revealFileInFinder(_dicFileInfo);
}

} // namespace qv::dazu
