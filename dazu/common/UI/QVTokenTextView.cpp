#include "dazu/common/UI/QVTokenTextView.h"

#include "dazu/common/UI/QVTokenCompletionWindowController.h"
#include "dazu/common/UI/QVTokenField.h"
#include "qv/appkit/Appearance.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBlock>
#include <QTextObjectInterface>

Q_DECLARE_METATYPE(qv::dazu::QVTokenAttachmentPtr)

namespace qv::dazu {

namespace {

constexpr int kTokenObjectType = QTextFormat::UserObject + 41;
constexpr int kAttachmentProperty = QTextFormat::UserProperty + 41;

QVTokenAttachmentPtr attachmentOf(const QTextFormat& format) {
    if (format.objectType() != kTokenObjectType) return nullptr;
    return format.property(kAttachmentProperty).value<QVTokenAttachmentPtr>();
}

QTextCharFormat tokenFormat(const QVTokenAttachmentPtr& attachment) {
    QTextCharFormat format;
    format.setObjectType(kTokenObjectType);
    format.setProperty(kAttachmentProperty, QVariant::fromValue(attachment));
    return format;
}

} // namespace

// Sizes and draws the tokens of one text view: each U+FFFC of the token object type is its cell's image.
class QVTokenObjectHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    explicit QVTokenObjectHandler(QVTokenTextView* view) : QObject(view), view_(view) {}
    QSizeF intrinsicSize(QTextDocument*, int, const QTextFormat& format) override {
        const QVTokenAttachmentPtr attachment = attachmentOf(format);
        return attachment ? attachment->attachmentCell()->cellSize() : QSizeF();
    }
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int position,
                    const QTextFormat& format) override {
        const QVTokenAttachmentPtr attachment = attachmentOf(format);
        if (!attachment) return;
        QVTokenFieldAttachmentCell* cell = attachment->attachmentCell();
        cell->updateForDrawing(view_, position);
        painter->drawImage(rect.topLeft(), cell->image());
    }

private:
    QVTokenTextView* view_;
};

QVTokenTextView::QVTokenTextView(QWidget* parent) : QTextEdit(parent) {
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAcceptRichText(false);
    setUndoRedoEnabled(false);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::transparent);
    setPalette(p);
    viewport()->setAutoFillBackground(false);
    viewport()->setMouseTracking(true);
    document()->setDocumentMargin(3);
    handler_ = new QVTokenObjectHandler(this);
    document()->documentLayout()->registerHandler(kTokenObjectType, handler_);
    commitTimer_.setSingleShot(true);
    commitTimer_.setInterval(0);
    connect(&commitTimer_, &QTimer::timeout, this, &QVTokenTextView::delayCommitTokens);
}

QVTokenTextView::~QVTokenTextView() = default;

QVTokenField* QVTokenTextView::tokenField() const {
    return qobject_cast<QVTokenField*>(controlView.data());
}

// ---- content ---------------------------------------------------------------------------------

QVTokenString QVTokenTextView::tokenContent() const {
    QVTokenString out;
    const QTextDocument* doc = document();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (b != doc->begin()) out.append(QVTokenString(QStringLiteral("\n")));
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QVTokenAttachmentPtr attachment = attachmentOf(fragment.charFormat());
            const QString text = fragment.text();
            if (!attachment) {
                out.append(QVTokenString(text));
                continue;
            }
            for (QChar c : text)
                out.append(c.unicode() == QVAttachmentCharacter ? QVTokenString::ofToken(attachment)
                                                                : QVTokenString(QString(c)));
        }
    }
    return out;
}

void QVTokenTextView::setTokenContent(const QVTokenString& content) {
    const QTextCursor old = textCursor();
    const bool reversed = old.position() < old.anchor();
    const QVRange selection = selectedRange();

    QTextOption option = document()->defaultTextOption();
    const bool rtl = qv::appkit::isArabicOC();
    option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    document()->setDefaultTextOption(option);
    setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);

    QTextCursor c(document());
    c.beginEditBlock();
    c.select(QTextCursor::Document);
    c.removeSelectedText();
    QString run;
    for (const QVTokenString::Unit& u : content.units()) {
        if (!u.attachment) {
            run.append(QChar(u.ch));
            continue;
        }
        if (!run.isEmpty()) c.insertText(run, QTextCharFormat());
        run.clear();
        c.insertText(QString(QChar(QVAttachmentCharacter)), tokenFormat(u.attachment));
    }
    if (!run.isEmpty()) c.insertText(run, QTextCharFormat());
    c.endEditBlock();
    applySelection(selection, reversed);
}

QVRange QVTokenTextView::rangeForCompletion() const {
    const QVTokenString content = tokenContent();
    return rangeForCompletionFromAttrString(&content);
}

QString QVTokenTextView::completionStem() const {
    const QVTokenString content = tokenContent();
    return completionFromAttrString(&content);
}

QStringList QVTokenTextView::tokenArray() const {
    const QVTokenString content = tokenContent();
    return tokenArrayFromAttrString(&content);
}

qsizetype QVTokenTextView::countOfTokensInRange(QVRange range) const {
    const QVTokenString content = tokenContent();
    return countOfTokensInRangeFromAttrString(range, &content);
}

QVRange QVTokenTextView::rangeOfAttachment(const QVTokenAttachment* attachment) const {
    const QVTokenString content = tokenContent();
    return qv::dazu::rangeOfAttachment(attachment, &content);
}

void QVTokenTextView::selectAttchmentByRange(QVRange range) {
    const QVTokenString content = tokenContent();
    for (qsizetype i = 0; i < content.length(); ++i)
        if (const QVTokenAttachmentPtr& a = content.attachmentAt(i))
            a->attachmentCell()->isSelected = range == QVRange{i, 1};
    viewport()->update();
}

// ---- selection -------------------------------------------------------------------------------

QVRange QVTokenTextView::selectedRange() const {
    const QTextCursor c = textCursor();
    return {c.selectionStart(), c.selectionEnd() - c.selectionStart()};
}

void QVTokenTextView::applySelection(QVRange range, bool reversed) {
    const qsizetype length = document()->characterCount() - 1;
    const qsizetype from = range.found() ? std::clamp<qsizetype>(range.location, 0, length) : length;
    const qsizetype to = std::clamp<qsizetype>(from + std::min(range.length, length), from, length);
    QTextCursor c(document());
    c.setPosition(int(reversed ? to : from));
    c.setPosition(int(reversed ? from : to), QTextCursor::KeepAnchor);
    setTextCursor(c);
    ensureCursorVisible();
}

void QVTokenTextView::setSelectedRange(QVRange range, bool) {
    const QVRange r = rangeForCompletion();
    if (!r.found() || r.length == 0 || (r.location <= range.location && range.location <= r.end())) {
        applySelection(range);
        return;
    }
    QVTokenCompletionWindowController::shared().tearDownWindow();
    commitTokens();
    if (range.location < r.location || range.length >= 2) {
        applySelection(range);
        return;
    }
    // Where the caret is once the typed text has become one token.
    const QVRange later{range.location - r.length + 1, range.length};
    QTimer::singleShot(0, this, [this, later] { delaySelect(later); });
}

// ---- tokens ----------------------------------------------------------------------------------

QVTokenString QVTokenTextView::tokenString(const QString& text) {
    QVTokenField* field = tokenField();
    return field ? field->tokenString(text) : QVTokenString();
}

QVTokenFlagCallback QVTokenTextView::laterDecision(QVTokenField* field, const QString& text, QVRange range) {
    const QVTokenString value = field->attributedStringValue();
    const QString expected = value.textIn(range);
    QPointer<QVTokenTextView> self(this);
    QPointer<QVTokenField> guard(field);
    return [self, guard, text, range, expected](bool allowed) {
        if (!self || !guard) return;
        // The answer holds only for the text it was asked about.
        const QVTokenString now = guard->attributedStringValue();
        if (range.end() > now.length() || now.textIn(range) != expected) return;
        for (qsizetype i = range.location; i < range.end(); ++i)
            if (now.isToken(i)) return;
        self->doCommintTokenField(guard, text, range, allowed);
    };
}

void QVTokenTextView::commitTokens() {
    QVTokenField* field = tokenField();
    if (!field) return;
    const QVTokenString value = field->attributedStringValue();
    const QVRange r = rangeForCompletionFromAttrString(&value);
    const QString stem = value.textIn(r);
    if (stem.isEmpty()) return;
    const qsizetype index = countOfTokensInRangeFromAttrString(r, &value);
    const std::optional<bool> answer = field->shouldAddToken(stem, index, laterDecision(field, stem, r));
    if (answer) doCommintTokenField(field, stem, r, *answer);
}

void QVTokenTextView::doCommintTokenField(QVTokenField* field, const QString& text, QVRange range,
                                          bool allowed) {
    if (!field) return;
    QVTokenString copy = field->attributedStringValue();
    if (allowed) {
        copy.replace(range, tokenString(text));
        QTimer::singleShot(0, this, [this, at = range.location] { moveToSelection(at); });
        field->didChangeTokens(this, tokenArrayFromAttrString(&copy));
    } else {
        copy.replace(range, QVTokenString());
    }
    field->setAttributedStringValue(copy);
}

void QVTokenTextView::insertToken(const QString& text, QVRange range) {
    QVTokenField* field = tokenField();
    if (!field) return;
    const std::optional<bool> answer =
        field->shouldAddToken(text, range.location, laterDecision(field, text, range));
    if (answer) doCommintTokenField(field, text, range, *answer);
}

void QVTokenTextView::moveToSelection(qsizetype index) {
    setSelectedRange({index, 0});
    const qsizetype length = document()->characterCount() - 1;
    setSelectedRange({std::min(selectedRange().location + 1, length), 0});
}

void QVTokenTextView::delaySelect(QVRange range) {
    setSelectedRange(range);
}

void QVTokenTextView::delayCommitTokens() {
    commitTokens();
    selectAttchmentByRange({});
}

void QVTokenTextView::abandonInput() {
    QVTokenField* field = tokenField();
    if (!field) return;
    QVTokenString value = field->attributedStringValue();
    const QVRange r = rangeForCompletionFromAttrString(&value);
    if (!r.found() || r.length < 1) return;
    value.replace(r, QVTokenString());
    field->setAttributedStringValue(value);
}

std::optional<QStringList>
QVTokenTextView::getCompletionsForString(const QString& stem, std::function<void(QStringList)> callback) {
    QVTokenField* field = tokenField();
    if (!field) return std::nullopt;
    return field->completionsForSubstring(stem, std::move(callback));
}

// ---- typing ----------------------------------------------------------------------------------

void QVTokenTextView::insertText(const QString& input, QVRange replacementRange) {
    if (!canEdit) return;
    QString typed = input;
    typed.remove(QChar(QVAttachmentCharacter));
    QVTokenField* field = tokenField();
    if (field) {
        const QVTokenString content = tokenContent();
        QString current = content.string();
        const QVRange selection = selectedRange();
        if (selection.length > 0 && selection.end() <= current.size())
            current.remove(selection.location, selection.length);
        const QVariant rewritten = field->validateInput(typed, current);
        typed = rewritten.toString();
        typed.remove(QChar(QVAttachmentCharacter));
    }
    const qsizetype length = document()->characterCount() - 1;
    const qsizetype from =
        replacementRange.found() ? std::clamp<qsizetype>(replacementRange.location, 0, length) : length;
    const qsizetype to =
        std::clamp<qsizetype>(from + std::min(replacementRange.length, length), from, length);
    QTextCursor c(document());
    c.setPosition(int(from));
    c.setPosition(int(to), QTextCursor::KeepAnchor);
    c.insertText(typed, QTextCharFormat());
    setTextCursor(c);
    ensureCursorVisible();
    if (!typed.isEmpty() && field)
        QVTokenCompletionWindowController::shared().displayCompletions(completionStem(), this);
}

void QVTokenTextView::doCommand(Command command) {
    QVTokenField* field = tokenField();
    switch (command) {
    case Command::deleteBackward:
    case Command::deleteForward: {
        const QStringList before = tokenArray();
        QTextCursor c = textCursor();
        if (c.hasSelection())
            c.removeSelectedText();
        else if (command == Command::deleteBackward)
            c.deletePreviousChar();
        else
            c.deleteChar();
        setTextCursor(c);
        ensureCursorVisible();
        const QStringList after = tokenArray();
        if (before != after && field) field->didChangeTokens(this, after);
        break;
    }
    case Command::insertTab:
    case Command::insertBacktab: {
        if (!field || !field->window()) break;
        QWidget* w = field;
        for (;;) {
            w = command == Command::insertTab ? w->nextInFocusChain() : w->previousInFocusChain();
            if (!w || w == field) break;
            if (field->isAncestorOf(w) || w->focusProxy()) continue;
            if (w->window() == field->window() && w->isVisible() && w->isEnabled() &&
                (w->focusPolicy() & Qt::TabFocus)) {
                w->setFocus(command == Command::insertTab ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                break;
            }
        }
        break;
    }
    case Command::insertNewline:
        commitTokens();
        break;
    case Command::insertLineBreak:
        break;
    }
}

bool QVTokenTextView::validateMenuItem(const QString& action) const {
    return action != QLatin1String("cut:") && action != QLatin1String("copy:") &&
           action != QLatin1String("paste:");
}

void QVTokenTextView::keyPressEvent(QKeyEvent* event) {
    event->accept();
    // The editing menu's cut, copy and paste are disabled in a token field.
    if (event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Copy) ||
        event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Undo) ||
        event->matches(QKeySequence::Redo))
        return;
    if (event->matches(QKeySequence::SelectAll)) {
        setSelectedRange({0, document()->characterCount() - 1});
        return;
    }
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_Backspace:
        doCommand(Command::deleteBackward);
        return;
    case Qt::Key_Delete:
        doCommand(Command::deleteForward);
        return;
    case Qt::Key_Tab:
        doCommand(shift ? Command::insertBacktab : Command::insertTab);
        return;
    case Qt::Key_Backtab:
        doCommand(Command::insertBacktab);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        doCommand(shift || (event->modifiers() & Qt::AltModifier) ? Command::insertLineBreak
                                                                  : Command::insertNewline);
        return;
    default:
        break;
    }
    static const std::pair<int, QTextCursor::MoveOperation> kMoves[] = {
        {Qt::Key_Left, QTextCursor::Left},
        {Qt::Key_Right, QTextCursor::Right},
        {Qt::Key_Up, QTextCursor::Up},
        {Qt::Key_Down, QTextCursor::Down},
        {Qt::Key_Home, QTextCursor::StartOfLine},
        {Qt::Key_End, QTextCursor::EndOfLine},
    };
    for (const auto& [key, move] : kMoves) {
        if (event->key() != key) continue;
        QTextCursor c = textCursor();
        c.movePosition(move, shift ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
        setSelectedRange({c.selectionStart(), c.selectionEnd() - c.selectionStart()});
        return;
    }
    const QString text = event->text();
    if (!text.isEmpty() && text.front().isPrint() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        insertText(text, selectedRange());
}

void QVTokenTextView::inputMethodEvent(QInputMethodEvent* event) {
    if (event->commitString().isEmpty() && event->replacementLength() == 0) {
        // Composing: the editor shows the marked text; the selection is kept, not replaced.
        if (textCursor().hasSelection()) applySelection({selectedRange().end(), 0});
        QTextEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent clear;
    QTextEdit::inputMethodEvent(&clear);
    const QVRange selection = selectedRange();
    QVRange replacement = selection;
    if (event->replacementLength() > 0)
        replacement = {std::max<qsizetype>(0, selection.location + event->replacementStart()),
                       event->replacementLength()};
    insertText(event->commitString(), replacement);
    event->accept();
}

// ---- mouse -----------------------------------------------------------------------------------

QPointF QVTokenTextView::toWindow(QPointF viewportPoint) const {
    return viewport()->mapTo(window(), viewportPoint);
}

QRectF QVTokenTextView::documentToWindow(const QRectF& rect) const {
    const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    return QRectF(toWindow(rect.topLeft() - scroll), rect.size());
}

void QVTokenTextView::recordTokenFrames() {
    QTextDocument* doc = document();
    doc->documentLayout(); // lays the document out when needed
    const bool rtl = qv::appkit::isArabicOC();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        QTextLayout* layout = b.layout();
        if (!layout) continue;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QVTokenAttachmentPtr attachment = attachmentOf(fragment.charFormat());
            if (!attachment) continue;
            for (int k = 0; k < fragment.length(); ++k) {
                const int at = fragment.position() + k - b.position();
                const QTextLine line = layout->lineForTextPosition(at);
                if (!line.isValid()) continue;
                const qreal x1 = line.cursorToX(at);
                const qreal x2 = line.cursorToX(at + 1);
                QVTokenFieldAttachmentCell* cell = attachment->attachmentCell();
                const QSizeF size = cell->cellSize();
                const QPointF glyph(layout->position().x() + (rtl ? std::max(x1, x2) : std::min(x1, x2)),
                                    layout->position().y() + line.y() + line.ascent() - size.height());
                cell->recordCellFrame(glyph, size);
            }
        }
    }
}

QVTokenAttachmentPtr QVTokenTextView::tokenAt(QPointF viewportPoint) {
    recordTokenFrames();
    const QPointF doc = viewportPoint + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const int hit = document()->documentLayout()->hitTest(doc, Qt::FuzzyHit);
    const QVTokenString content = tokenContent();
    for (qsizetype i : {qsizetype(hit), qsizetype(hit) - 1}) {
        const QVTokenAttachmentPtr& a = content.attachmentAt(i);
        if (a && a->attachmentCell()->cellFrame.contains(doc)) return a;
    }
    return nullptr;
}

void QVTokenTextView::pressAt(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton || tracked_) return;
    const quint64 now = event->timestamp();
    const bool near = (event->position() - lastPressPoint_).manhattanLength() <= 4;
    if (event->type() == QEvent::MouseButtonDblClick)
        clickCount_ = std::max(2, clickCount_ + 1);
    else if (lastPressTime_ && near &&
             now - lastPressTime_ <= quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval()))
        ++clickCount_;
    else
        clickCount_ = 1;
    lastPressTime_ = now;
    lastPressPoint_ = event->position();
    if (!hasFocus()) setFocus(Qt::MouseFocusReason);

    if (QVTokenAttachmentPtr token = tokenAt(event->position())) {
        QVTokenFieldAttachmentCell* cell = token->attachmentCell();
        if (cell->wantsToTrackMouse(event->button()) &&
            cell->beginTracking(this, token.get(), documentToWindow(cell->cellFrame),
                                toWindow(event->position()), clickCount_)) {
            tracked_ = std::move(token);
            return;
        }
    }
    const QPointF doc =
        event->position() + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const int hit = document()->documentLayout()->hitTest(doc, Qt::FuzzyHit);
    dragAnchor_ = std::max(0, hit);
    setSelectedRange({dragAnchor_, 0});
}

void QVTokenTextView::mousePressEvent(QMouseEvent* event) {
    pressAt(event);
}

void QVTokenTextView::mouseDoubleClickEvent(QMouseEvent* event) {
    pressAt(event);
}

void QVTokenTextView::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (tracked_) {
        tracked_->attachmentCell()->trackDrag(toWindow(event->position()));
        return;
    }
    if ((event->buttons() & Qt::LeftButton) && dragAnchor_ >= 0) {
        const QPointF doc =
            event->position() + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
        const qsizetype hit = std::max(0, document()->documentLayout()->hitTest(doc, Qt::FuzzyHit));
        setSelectedRange({std::min(hit, dragAnchor_), std::abs(hit - dragAnchor_)}, true);
        return;
    }
    if (QVTokenField* field = tokenField()) field->mouseMoved(toWindow(event->position()));
}

void QVTokenTextView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    dragAnchor_ = -1;
    if (!tracked_ || event->button() != Qt::LeftButton) return;
    // Held until the click's message has run: the message may rebuild the content.
    const QVTokenAttachmentPtr token = std::move(tracked_);
    tracked_ = nullptr;
    token->attachmentCell()->endTracking(toWindow(event->position()));
}

void QVTokenTextView::contextMenuEvent(QContextMenuEvent* event) {
    event->accept(); // no context menu
}

bool QVTokenTextView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Leave)
        if (QVTokenField* field = tokenField()) field->mouseExited();
    return QTextEdit::viewportEvent(event);
}

void QVTokenTextView::focusInEvent(QFocusEvent* event) {
    QTextEdit::focusInEvent(event);
    // Editing that starts from the keyboard or from code puts the caret at the end; a click puts it
    // where it lands.
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::MouseFocusReason && reason != Qt::ActiveWindowFocusReason &&
        reason != Qt::PopupFocusReason)
        applySelection({document()->characterCount() - 1, 0});
}

void QVTokenTextView::focusOutEvent(QFocusEvent* event) {
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) {
        commitTimer_.stop();
        commitTimer_.start();
        QVTokenCompletionWindowController::shared().tearDownWindow();
    }
    QTextEdit::focusOutEvent(event);
}

// ---- token clicks ----------------------------------------------------------------------------

bool QVTokenTextView::respondsTo(Method) const {
    return true;
}

void QVTokenTextView::attachmentSelectAttachment(QVTokenTextView*, QVTokenAttachment* attachment) {
    commitTokens();
    const QVRange range = rangeOfAttachment(attachment);
    if (range.found()) setSelectedRange(range);
    viewport()->update();
}

void QVTokenTextView::attachmentDeleteAttachment(QVTokenTextView*, QVTokenAttachment* attachment) {
    const QVRange range = rangeOfAttachment(attachment);
    if (!range.found()) return;
    setSelectedRange(range);
    doCommand(Command::deleteBackward);
}

void QVTokenTextView::attachmentDoubleClickedAttachment(QVTokenTextView*, QVTokenAttachment* attachment) {
    QVTokenField* field = tokenField();
    QVTokenFieldDelegate* delegate = field ? field->delegate() : nullptr;
    if (!delegate) return;
    if (delegate->respondsTo(QVTokenFieldDelegate::Method::shouldEditToken) &&
        !delegate->shouldEditToken(field, attachment->title))
        return;
    const QVRange range = rangeOfAttachment(attachment);
    if (!range.found()) return;
    if (!canEdit) {
        // Typing is off, so the title could not come back as text: the token is only selected.
        setSelectedRange(range);
        selectAttchmentByRange(range);
        return;
    }
    const QString title = attachment->title;
    insertText(title, range);
    setSelectedRange({range.location, title.size()});
}

// ---- clipboard -------------------------------------------------------------------------------

QString QVTokenTextView::stringForPboard() const {
    return stringForSelection(tokenContent(), selectedRange());
}

bool QVTokenTextView::writeSelection(QClipboard* clipboard) const {
    if (clipboard) clipboard->setMimeData(createMimeDataFromSelection());
    return true;
}

bool QVTokenTextView::readSelection(const QClipboard* clipboard) {
    if (clipboard) insertFromMimeData(clipboard->mimeData());
    return true;
}

bool QVTokenTextView::canInsertFromMimeData(const QMimeData* source) const {
    return source && source->hasText();
}

QMimeData* QVTokenTextView::createMimeDataFromSelection() const {
    auto* data = new QMimeData;
    data->setText(stringForPboard());
    return data;
}

void QVTokenTextView::insertFromMimeData(const QMimeData* source) {
    if (source && source->hasText()) insertText(source->text(), selectedRange());
}

} // namespace qv::dazu

#include "QVTokenTextView.moc"
