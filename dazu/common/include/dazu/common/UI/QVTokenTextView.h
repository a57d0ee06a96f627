#pragma once

// The editor of a token field: a text edit whose document holds each token as one U+FFFC character
// drawn by the token's cell, and any other characters as text typed by the user. The typed text (the
// last run of it) becomes a token on Return, when the caret leaves it, or when the focus leaves the
// field, after the field's consent; typed text accepted only while canEdit is set opens the shared
// completion list. Token clicks select, delete (close box) and, on a double click, turn a token back
// into text. Every change of the token list is reported to the field. Cut, copy and paste are disabled
// and there is no context menu; the plain-text clipboard form of a selection gives token titles.

#include "dazu/common/UI/QVTokenAttachment.h"
#include "dazu/common/UI/QVTokenString.h"

#include <QTextEdit>
#include <QTimer>

#include <memory>

class QClipboard;
class QMimeData;

namespace qv::dazu {

class QVTokenField;
class QVTokenObjectHandler;

class QVTokenTextView : public QTextEdit, public QVTokenAttachmentDelegate {
    Q_OBJECT
public:
    explicit QVTokenTextView(QWidget* parent = nullptr);
    ~QVTokenTextView() override;

    // The token field this editor serves (the field is also its delegate).
    QPointer<QWidget> controlView;
    bool canEdit = false;
    bool isFieldEditor = false;
    QVTokenField* tokenField() const;

    // The content, and replacing it (the caret and selection clamped to the new text).
    QVTokenString tokenContent() const;
    void setTokenContent(const QVTokenString& content);

    QVRange rangeForCompletion() const;
    QString completionStem() const;
    QStringList tokenArray() const;
    qsizetype countOfTokensInRange(QVRange range) const;
    QVRange rangeOfAttachment(const QVTokenAttachment* attachment) const;
    void selectAttchmentByRange(QVRange range);

    QVRange selectedRange() const;
    // The selection setter every caret move goes through: leaving the typed text commits it.
    void setSelectedRange(QVRange range, bool stillSelecting = false);

    QVTokenString tokenString(const QString& text);
    void commitTokens();
    void doCommintTokenField(QVTokenField* field, const QString& text, QVRange range, bool allowed);
    void insertToken(const QString& text, QVRange range);
    void moveToSelection(qsizetype index);
    void delaySelect(QVRange range);
    void delayCommitTokens();
    void abandonInput();
    std::optional<QStringList> getCompletionsForString(const QString& stem,
                                                       std::function<void(QStringList)> callback);
    QString stringForPboard() const;
    // The selection on the clipboard as plain text, whatever was asked for; always true.
    bool writeSelection(QClipboard* clipboard) const;
    // The clipboard's plain text typed in place of the selection; always true.
    bool readSelection(const QClipboard* clipboard);
    // Typing: the input (rewritten by the field) replaces `replacementRange`.
    void insertText(const QString& input, QVRange replacementRange);
    // Editing-menu validation: cut:, copy: and paste: are disabled.
    bool validateMenuItem(const QString& action) const;

    // Document rectangle (y down) of this view in its window's coordinates.
    QRectF documentToWindow(const QRectF& rect) const;
    // Records every token's layout frame from the document layout.
    void recordTokenFrames();

    // QVTokenAttachmentDelegate
    bool respondsTo(Method method) const override;
    void attachmentSelectAttachment(QVTokenTextView*, QVTokenAttachment* attachment) override;
    void attachmentDoubleClickedAttachment(QVTokenTextView*, QVTokenAttachment* attachment) override;
    void attachmentDeleteAttachment(QVTokenTextView*, QVTokenAttachment* attachment) override;

    // A late consent for `text` in `range`: applied only when the range still holds the same typed
    // stem, on the GUI thread, at most once and not after the view is gone.
    QVTokenFlagCallback laterDecision(QVTokenField* field, const QString& text, QVRange range);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    enum class Command {
        deleteBackward,
        deleteForward,
        insertTab,
        insertBacktab,
        insertNewline,
        insertLineBreak
    };
    void doCommand(Command command);
    void applySelection(QVRange range, bool reversed = false);
    void pressAt(QMouseEvent* event);
    // The token whose recorded frame holds the viewport point, found through the layout's hit test.
    QVTokenAttachmentPtr tokenAt(QPointF viewportPoint);
    QPointF toWindow(QPointF viewportPoint) const;

    QVTokenObjectHandler* handler_ = nullptr;
    QTimer commitTimer_;
    QVTokenAttachmentPtr tracked_;
    qsizetype dragAnchor_ = -1;
    int clickCount_ = 0;
    quint64 lastPressTime_ = 0;
    QPointF lastPressPoint_;
};

} // namespace qv::dazu
