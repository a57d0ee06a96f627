/*
 * A plain text editor with a length limit, and a scroll view that shows a focus ring while the
 * focus is inside it. Typed, composed and pasted text passes through cappedInsertion before it
 * reaches the document. When the editor gains or loses focus it asks the enclosing scroll view to
 * repaint, and that paint queues the check that attaches or removes the ring.
 */
#include "dazu/common/UI/QVEditTextView.h"

#include "qv/profiles/PopupFillers.h"
#include "qv/profiles/TextFormatters.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>

namespace qv::dazu {

namespace {
constexpr int kRingDelayMs = 100;
// Enough text beyond a cut to tell whether it splits a composed sequence.
constexpr int kBoundaryContext = 64;

// A widget counts as its own descendant here, so focus on the scroll view itself also shows the
// ring.
bool isDescendant(const QWidget* w, const QWidget* ancestor) {
    for (; w; w = w->parentWidget())
        if (w == ancestor) return true;
    return false;
}
} // namespace

// ---- QVEditTextView -----------------------------------------------------------------------

QVEditTextView::QVEditTextView(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
}

void QVEditTextView::setEditable(bool on) {
    setReadOnly(!on);
    setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
    // Changing the focus policy does not take away focus that the editor already has.
    if (!on && hasFocus()) clearFocus();
}

QString QVEditTextView::cappedInsertion(const QString& incoming) const {
    // The composing text is not part of the document; the selection is replaced, so it is not counted.
    const QTextCursor cursor = textCursor();
    // characterCount includes the final paragraph separator, hence the minus one. If kMaxLength
    // were 100, with 95 characters and 3 of them selected, e would be 92 and the room 8. A paste
    // of 200 characters would then be shortened to 72 and passed on with index 8.
    const qsizetype e =
        (document()->characterCount() - 1) - (cursor.selectionEnd() - cursor.selectionStart());
    const qsizetype f = incoming.size();
    if (e + f <= kMaxLength) return incoming;
    const qsizetype room = kMaxLength - e;
    if (room <= 0) return QString();
    return qv::profiles::substringToIndexEnsureCharacterIntegrity(incoming.left(room + kBoundaryContext),
                                                                  int(room));
}

void QVEditTextView::insertText(const QString& text) {
    const QString capped = cappedInsertion(text);
    // When there is no room the document is left untouched.
    if (!capped.isEmpty()) insertPlainText(capped);
}

QVFocusScrollView* QVEditTextView::enclosingScrollView() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* scroll = qobject_cast<QVFocusScrollView*>(w)) return scroll;
    return nullptr;
}

void QVEditTextView::keyPressEvent(QKeyEvent* event) {
    if (isReadOnly()) return QPlainTextEdit::keyPressEvent(event);
    // Handled here so that a line break counts towards the limit like any other character.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return insertText(QStringLiteral("\n"));
    }
    const QString text = event->text();
    // Characters outside the basic plane arrive as two surrogates, which isPrint rejects one by
    // one, so they are let through separately. Key presses with Control or Meta go to the base
    // class as possible shortcuts.
    const bool typed =
        !text.isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) &&
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint() || c.isSurrogate(); });
    if (!typed) return QPlainTextEdit::keyPressEvent(event);
    event->accept();
    const QString capped = cappedInsertion(text);
    // Text that fits goes on as the original key event, so the base class keeps its own typing
    // behaviour.
    if (capped == text) return QPlainTextEdit::keyPressEvent(event);
    insertText(capped);
}

void QVEditTextView::inputMethodEvent(QInputMethodEvent* event) {
    // Without a commit string nothing enters the document yet, so there is nothing to cap.
    if (event->commitString().isEmpty()) return QPlainTextEdit::inputMethodEvent(event);
    QInputMethodEvent capped(event->preeditString(), event->attributes());
    capped.setCommitString(cappedInsertion(event->commitString()), event->replacementStart(),
                           event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&capped);
    // The base class saw only the rebuilt event, so its answer is copied back to the one Qt is
    // holding.
    event->setAccepted(capped.isAccepted());
}

void QVEditTextView::insertFromMimeData(const QMimeData* source) {
    // Plain text only, through the cap.
    if (source && source->hasText()) insertText(source->text());
}

void QVEditTextView::focusInEvent(QFocusEvent* event) {
    if (isReadOnly()) {
        clearFocus();
        return;
    }
    if (QVFocusScrollView* scroll = enclosingScrollView()) {
        scroll->setNeedsDisplay();
        // The content widget of a scroll area is a child of its viewport, so the area is the
        // grandparent. This matches only when the scroll view is itself that content widget.
        if (auto* outer = qobject_cast<QScrollArea*>(
                scroll->parentWidget() ? scroll->parentWidget()->parentWidget() : nullptr))
            outer->ensureWidgetVisible(scroll);
    }
    QPlainTextEdit::focusInEvent(event);
}

void QVEditTextView::focusOutEvent(QFocusEvent* event) {
    if (QVFocusScrollView* scroll = enclosingScrollView()) scroll->setNeedsDisplay();
    QPlainTextEdit::focusOutEvent(event);
}

// ---- QVFocusScrollView --------------------------------------------------------------------

QVFocusScrollView::QVFocusScrollView(QWidget* parent) : QScrollArea(parent) {
    ringTimer_ = buttonTimerFactory()(this);
}

QVFocusScrollView::~QVFocusScrollView() {
    // A detached ring has no parent that would delete it.
    delete focusLayer_.data();
}

QVFocusRingLayer* QVFocusScrollView::layer() {
    if (!focusLayer_) focusLayer_ = new QVFocusRingLayer;
    return focusLayer_;
}

bool QVFocusScrollView::focusInside() const {
    const QWidget* focus = QApplication::focusWidget();
    return focus && focus->window() == window() && isDescendant(focus, this);
}

void QVFocusScrollView::schedule(int ms) {
    pending_ = true;
    ringTimer_->start(ms, [this] {
        pending_ = false;
        qv::profiles::focusAnimated(this, layer());
    });
}

void QVFocusScrollView::drawRing() {
    if (focusInside()) {
        // Paints that come while the timer is running do not start it again, so the ring is not
        // put off by repeated drawing.
        if (!layer()->isAttached() && !pending_) schedule(kRingDelayMs);
        return;
    }
    // The timer is stopped as well, or a ring still waiting would appear after the focus had left.
    ringTimer_->stop();
    pending_ = false;
    if (focusLayer_) focusLayer_->detach();
}

// Acts only on a ring that is already attached. One still to come is left to drawRing.
void QVFocusScrollView::redraw() {
    if (focusInside() && focusLayer_ && focusLayer_->isAttached()) schedule(0);
}

void QVFocusScrollView::drawRingAfterPaint() {
    // The ring is a widget: it is placed or taken out right after the drawing, not during it.
    if (ringCheckQueued_) return;
    ringCheckQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before drawRing, so a paint that follows from it can queue a new check.
            ringCheckQueued_ = false;
            drawRing();
        },
        Qt::QueuedConnection);
}

bool QVFocusScrollView::event(QEvent* event) {
    if (event->type() == QEvent::Paint) drawRingAfterPaint();
    return QScrollArea::event(event);
}

// A scroll area receives its viewport's paints here and those of its own frame in event, so both
// places queue the check.
bool QVFocusScrollView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Paint) drawRingAfterPaint();
    return QScrollArea::viewportEvent(event);
}

void QVFocusScrollView::setNeedsDisplay() {
    update();
    viewport()->update();
}

} // namespace qv::dazu
