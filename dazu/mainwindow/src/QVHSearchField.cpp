/*
 * Shows a search field whose tokens and typed text share one row, and a narrow grip that reports
 * drags. The model holds the content: refresh copies its tokens into cells_ and its text into the
 * editor, and layoutRow computes one frame for each cell, so cells_ and frames_ are read by the
 * same index when painting and hit testing. User input goes out through signals and callbacks, and
 * the field shows a changed model once refresh is called. The grip does not resize anything itself
 * but posts the distance moved as a notification.
 */
#include "dazu/mainwindow/QVHSearchField.h"

#include "QVDispatch/NotificationCenter.h"
#include "dazu/common/Routes/MainWindowQueries.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace qv::dazu {

namespace {
constexpr int kButtonWidth = 22;
constexpr int kTokenGap = 2;
// The editor keeps at least this much room; tokens beyond it scroll out on the leading side.
constexpr int kEditorMinWidth = 60;
} // namespace

QVHSearchField::QVHSearchField(QWidget* parent)
    : QWidget(parent), editor_(new QLineEdit(this)), searchButton_(new QToolButton(this)),
      cancelButton_(new QToolButton(this)) {
    setObjectName(QStringLiteral("QVHSearchField"));
    // Without tracking, move events would arrive only while a button is down and the tooltip could
    // not follow the pointer.
    setMouseTracking(true);
    setContextMenuPolicy(Qt::PreventContextMenu);
    setFixedHeight(24);
    setFocusProxy(editor_);
    editor_->setFrame(false);
    editor_->setContextMenuPolicy(Qt::PreventContextMenu);
    // The filter sees the editor's keys before the editor does, which lets eventFilter turn them
    // into commands.
    editor_->installEventFilter(this);
    editor_->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette palette = editor_->palette();
    palette.setColor(QPalette::PlaceholderText, QColor(192, 192, 192));
    // The editor draws no background of its own, so the rounded one from paintEvent shows through.
    palette.setColor(QPalette::Base, Qt::transparent);
    editor_->setPalette(palette);
    searchButton_->setAutoRaise(true);
    searchButton_->setText(QStringLiteral("\u2315"));
    searchButton_->setPopupMode(QToolButton::InstantPopup);
    searchButton_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    cancelButton_->setAutoRaise(true);
    cancelButton_->setText(QStringLiteral("\u2715"));
    cancelButton_->setToolTip(QString());
    cancelButton_->hide();
    // textEdited reports typing only; the setText call in refresh does not come back as a user
    // edit.
    connect(editor_, &QLineEdit::textEdited, this, &QVHSearchField::textEdited);
    connect(cancelButton_, &QToolButton::clicked, this, &QVHSearchField::cleared);
}

// Without a localizer the key itself is shown.
QString QVHSearchField::keyText(const char* key) const {
    return localize ? localize(QLatin1String(key)) : QString::fromLatin1(key);
}

void QVHSearchField::setSearchMenuTemplate(QMenu* menu) {
    menu_ = menu;
    searchButton_->setMenu(menu);
}

bool QVHSearchField::isEditing() const {
    return editor_->hasFocus();
}

// Each token counts as one position ahead of the typed text: with 2 tokens and the cursor after
// the third character the result is 5.
int QVHSearchField::caretLocation() const {
    return int(cells_.size()) + editor_->cursorPosition();
}

void QVHSearchField::setCaretToEnd() {
    editor_->deselect();
    editor_->setCursorPosition(int(editor_->text().size()));
}

// Call this after each change of the model. Without a model the tokens go, while the text in the
// editor stays as it is.
void QVHSearchField::refresh() {
    cells_.clear();
    if (model_) {
        for (const auto& token : model_->tokens()) {
            QVHSearchTokenAttachmentCell cell(token, font());
            cell.invoiceLayout = invoiceLayout;
            cells_.push_back(std::move(cell));
        }
        // setText moves the cursor to the end, so it is skipped when the text already matches and
        // the caret keeps its place during typing.
        if (editor_->text() != model_->typedText()) editor_->setText(model_->typedText());
        editor_->setPlaceholderText(model_->hasPlaceholder() ? model_->placeholderText() : QString());
        cancelButton_->setVisible(!model_->isBlank());
    }
    // The cells are new, so an index kept from an earlier press would point at the wrong one.
    pressed_ = -1;
    layoutRow();
    update();
}

// Places everything from left to right and mirrors the result for right-to-left. When the tokens
// need more than the room left by the editor's minimum, the whole row shifts towards the leading
// side and the last tokens stay in view.
void QVHSearchField::layoutRow() {
    frames_.clear();
    const int h = height();
    const bool rtl = rightToLeft;
    searchButton_->setGeometry(rtl ? width() - kButtonWidth : 0, 0, kButtonWidth, h);
    cancelButton_->setGeometry(rtl ? 0 : width() - kButtonWidth, 0, kButtonWidth, h);
    const int start = kButtonWidth + 2;
    const int end = width() - kButtonWidth - 2;
    double total = 0;
    std::vector<QSizeF> sizes;
    for (auto& cell : cells_) {
        sizes.push_back(cell.cellSize());
        total += sizes.back().width() + kTokenGap;
    }
    // At width 300 the row runs from 24 to 276, which leaves 192 for tokens. Tokens of 100 and 120
    // need 224 with their gaps, so the shift is 32: they start at -8 and 94, and the editor gets
    // 216 to 276, exactly its minimum of 60.
    const double room = std::max(0, end - start - kEditorMinWidth);
    const double shift = total > room ? total - room : 0;
    double x = start - shift;
    for (size_t i = 0; i < cells_.size(); ++i) {
        const QSizeF size = sizes[i];
        const double y = (h - size.height()) / 2.0;
        QRectF frame(x, y, size.width(), size.height());
        // Mirrors the frame about the middle: at width 300, a frame from 24 to 124 moves to 176 to
        // 276.
        if (rtl) frame.moveLeft(width() - frame.right());
        frames_.push_back(frame);
        // The hit area stands before the first drawing too.
        cells_[i].deleteImageBtnPath(frame, rtl);
        x += size.width() + kTokenGap;
    }
    const int editorX = int(std::max<double>(start, x));
    const int editorWidth = std::max(10, end - editorX);
    editor_->setGeometry(rtl ? width() - editorX - editorWidth : editorX, 1, editorWidth, h - 2);
}

void QVHSearchField::resizeEvent(QResizeEvent*) {
    layoutRow();
}

void QVHSearchField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the one-pixel outline on whole pixels and keeps it inside the
    // widget.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(frame, 4, 4);
    if (isDark()) {
        painter.fillPath(path, QColor(105, 105, 105));
        painter.setPen(QPen(QColor(66, 66, 66), 1));
    } else {
        painter.fillPath(path, palette().color(QPalette::Base));
        painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    }
    painter.drawPath(path);
    const QRectF clip(kButtonWidth, 0, width() - 2 * kButtonWidth, height());
    // Tokens shifted out of the row are cut off here instead of being painted in the button areas.
    painter.setClipRect(clip);
    for (size_t i = 0; i < cells_.size(); ++i)
        cells_[i].draw(painter, frames_[i], rightToLeft);
}

int QVHSearchField::cellAt(QPointF point) const {
    for (size_t i = 0; i < frames_.size(); ++i)
        if (frames_[i].contains(point)) return int(i);
    return -1;
}

// A press outside the tokens sets pressed_ to -1, so no earlier press lingers. The editor takes
// the focus in either case.
void QVHSearchField::pressAt(QPointF point, int clicks) {
    pressed_ = cellAt(point);
    if (pressed_ >= 0) cells_[size_t(pressed_)].press(point, clicks);
    editor_->setFocus(Qt::MouseFocusReason);
}

void QVHSearchField::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressAt(event->position(), 1);
}

void QVHSearchField::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressAt(event->position(), 2);
}

void QVHSearchField::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) {
        // During a drag the move goes to the cell that was pressed, even when the pointer is over
        // another one.
        if (pressed_ >= 0) cells_[size_t(pressed_)].drag();
        return;
    }
    // The tooltip follows the pointer: a token's text over a token, the keyword hint elsewhere.
    const int at = cellAt(event->position());
    QString tip;
    if (at >= 0)
        tip = cells_[size_t(at)].stringValue();
    else if (!(model_ && model_->dataSync()))
        tip = keyText("IDS_Search_Keyword_Tooltip");
    if (toolTip() != tip) setToolTip(tip);
}

void QVHSearchField::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || pressed_ < 0) return;
    const int at = pressed_;
    // Cleared before the callback runs, so the press is over even if deleteToken rebuilds the
    // cells.
    pressed_ = -1;
    // The bound check comes first, and the token is deleted only if the cell itself accepts the
    // release as a delete.
    if (at < int(cells_.size()) && cells_[size_t(at)].release() && deleteToken)
        deleteToken(cells_[size_t(at)].token().id);
}

bool QVHSearchField::eventFilter(QObject* watched, QEvent* event) {
    if (watched != editor_) return false;
    if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
        // Over the typed text: the keyword hint (none in the data-sync view).
        const QString tip = model_ && model_->dataSync() ? QString() : keyText("IDS_Search_Keyword_Tooltip");
        if (editor_->toolTip() != tip) editor_->setToolTip(tip);
        return false;
    }
    if (event->type() == QEvent::FocusIn) {
        NotificationCenter::defaultCenter().post(QLatin1String(kFocusToSearchFieldNotification));
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Without a handler the command counts as not handled, and the key goes on to the editor in
    // the cases below that return this answer.
    auto command = [&](SearchFieldCommand c) { return doCommandBy ? doCommandBy(c) : false; };
    switch (key->key()) {
    case Qt::Key_Up:
        command(SearchFieldCommand::moveUp);
        // Up and Down are swallowed whatever the handler answers, so they do not reach the editor.
        return true;
    case Qt::Key_Down:
        command(SearchFieldCommand::moveDown);
        return true;
    case Qt::Key_Escape:
        return command(SearchFieldCommand::cancel);
    case Qt::Key_Tab:
        return command(SearchFieldCommand::insertTab);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return command(SearchFieldCommand::insertNewline);
    case Qt::Key_Backspace:
        if (command(SearchFieldCommand::deleteBackward)) return true;
        // Backward delete with the caret right after the last token takes that token.
        if (editor_->cursorPosition() == 0 && !editor_->hasSelectedText() && !cells_.empty()) {
            if (deleteBackwardAtStart) deleteBackwardAtStart();
            return true;
        }
        return false;
    case Qt::Key_Delete:
        return command(SearchFieldCommand::deleteForward);
    default:
        return false;
    }
}

QVHSearchViewSizeControlImageView::QVHSearchViewSizeControlImageView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("QVHSearchViewSizeControlImageView"));
    setFixedWidth(6);
}

void QVHSearchViewSizeControlImageView::applyCursor() {
    switch (resizeMode) {
    // Modes 0 to 2 share the horizontal cursor; another value leaves the current cursor alone.
    case 0:
    case 1:
    case 2:
        setCursor(Qt::SizeHorCursor);
        break;
    default:
        break;
    }
}

void QVHSearchViewSizeControlImageView::enterEvent(QEnterEvent* event) {
    applyCursor();
    QWidget::enterEvent(event);
}

void QVHSearchViewSizeControlImageView::leaveEvent(QEvent*) {
    // A fast drag can leave the narrow grip, and the resize cursor must stay until the button is
    // released.
    if (!isMouseDown) setCursor(Qt::ArrowCursor);
}

void QVHSearchViewSizeControlImageView::mousePressEvent(QMouseEvent* event) {
    // A press arms the drag, and isMouseDown turns true only with the first move. Pressing a
    // button other than the left one disarms it.
    pressed_ = event->button() == Qt::LeftButton;
    lastX_ = event->globalPosition().x();
}

void QVHSearchViewSizeControlImageView::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_) return;
    isMouseDown = true;
    applyCursor();
    // Global coordinates are used because the grip itself may move as the layout changes. Each
    // post carries the step since the last event, not since the press: from 100 to 104 to 109 it
    // sends 4, then 5, so listeners must add them up.
    const double x = event->globalPosition().x();
    const double delta = x - lastX_;
    lastX_ = x;
    NotificationCenter::defaultCenter().post(QLatin1String(kChangeSizeNotification), nullptr,
                                             {{QStringLiteral("deltaX"), delta}});
}

void QVHSearchViewSizeControlImageView::mouseReleaseEvent(QMouseEvent*) {
    pressed_ = false;
    isMouseDown = false;
    setCursor(Qt::ArrowCursor);
}

void QVHSearchViewSizeControlImageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    const int x = width() / 2;
    painter.drawLine(x, height() / 4, x, height() * 3 / 4);
}

} // namespace qv::dazu
