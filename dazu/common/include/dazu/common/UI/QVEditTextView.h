#pragma once

// Multi-line text entry for the profile windows: the text is capped at 1,000 UTF-16 units however
// it arrives (typed, pasted or composed), pasted text loses its formatting, Tab and Shift-Tab move
// the keyboard focus, and Return breaks the line. The scroll view around it shows an animated focus
// ring 0.1 s after the focus entered it, while any view inside it has the focus.

#include "dazu/common/UI/QVButtons.h"
#include "dazu/common/UI/QVFocusRingLayer.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>

#include <memory>
#include <optional>

namespace qv::dazu {

class QVFocusScrollView;

class QVEditTextView : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 1000;

    explicit QVEditTextView(QWidget* parent = nullptr);

    std::optional<QString> placeholderString;
    // A view that is not editable never takes the focus.
    bool isEditable() const { return !isReadOnly(); }
    void setEditable(bool on);

    // What of `incoming` the cap lets in at the current selection.
    QString cappedInsertion(const QString& incoming) const;
    // Inserts plain text at the selection through the cap.
    void insertText(const QString& text);
    // The scroll view the view sits in, if any.
    QVFocusScrollView* enclosingScrollView() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

class QVFocusScrollView : public QScrollArea {
    Q_OBJECT
public:
    explicit QVFocusScrollView(QWidget* parent = nullptr);
    ~QVFocusScrollView() override;

    // The focus is on this view or a view inside it.
    bool focusInside() const;
    // The ring step of every drawing: schedule the ring when the focus is inside and it is not
    // shown, take it away when the focus is outside.
    void drawRing();
    // Re-plays the ring after the view moved.
    void redraw();
    // The ring, made on first use; null before.
    QVFocusRingLayer* focusLayer() const { return focusLayer_; }
    bool isRingPending() const { return pending_; }
    // Marks the view and its content area for drawing.
    void setNeedsDisplay();

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    QVFocusRingLayer* layer();
    void schedule(int ms);
    void drawRingAfterPaint();
    QPointer<QVFocusRingLayer> focusLayer_;
    bool ringCheckQueued_ = false;
    std::unique_ptr<ButtonTimer> ringTimer_;
    bool pending_ = false;
};

} // namespace qv::dazu
