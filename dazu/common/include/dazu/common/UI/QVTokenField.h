#pragma once

// The token field: a one-line field that shows a list of strings as tokens and edits them in its own
// editor, a token text view that fills the field. Its user sets and reads the whole list, appends one
// token after the delegate's consent, commits or discards what was typed, and hears every change of
// the list. The delegate decides whether tokens may be added (at once or later through a callback that
// may run on any thread), may rewrite typed input, offers completions and chooses each token's colours
// and style. The field greys its tokens while its window is not active and colours the close box under
// the pointer. Its cell draws the placeholder and the thin grey border.
//
// Titles are trimmed of spaces and tabs; U+FFFC and control characters are removed from them and a
// title left blank is refused.

#include "dazu/common/UI/QVTokenString.h"

#include <QColor>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QMenu;

namespace qv::dazu {

class QVTokenField;
class QVTokenTextView;

// Every method is optional: it is asked only when respondsTo() says so. Where both forms of a
// question are implemented, only the callback form is asked; its callback may be called from any
// thread, and only its first call counts.
class QVTokenFieldDelegate {
public:
    enum class Method {
        completionsForSubstring,
        shouldAddToken,
        shouldAddTokens,
        completionsForSubstringCallback,
        shouldAddTokenCallback,
        shouldAddTokensCallback,
        shouldEditToken,
        didChangeTokens,
        willChangeTokens,
        colorForToken,
        colorForTokenSelect,
        styleForToken,
        currentString,
        menuForToken,
    };
    virtual ~QVTokenFieldDelegate() = default;
    virtual bool respondsTo(Method method) const = 0;

    virtual QStringList completionsForSubstring(QVTokenField*, const QString& /*stem*/) { return {}; }
    virtual bool shouldAddToken(QVTokenField*, const QString& /*token*/, qsizetype /*index*/,
                                const QStringList& /*current*/) {
        return true;
    }
    virtual QStringList shouldAddTokens(QVTokenField*, const QStringList& tokens) { return tokens; }
    virtual void completionsForSubstringCallback(QVTokenField*, const QString& /*stem*/,
                                                 QVTokenListCallback) {}
    virtual void shouldAddTokenCallback(QVTokenField*, const QString& /*token*/, qsizetype /*index*/,
                                        const QStringList& /*current*/, QVTokenFlagCallback) {}
    virtual void shouldAddTokensCallback(QVTokenField*, const QStringList& /*tokens*/, QVTokenListCallback) {}
    virtual bool shouldEditToken(QVTokenField*, const QString& /*title*/) { return true; }
    virtual void didChangeTokens(QVTokenField*, const QStringList& /*titles*/) {}
    virtual void willChangeTokens(QVTokenField*, const QStringList& /*titles*/) {}
    virtual QColor colorForToken(QVTokenField*, const QString& /*title*/) { return {}; }
    virtual QColor colorForTokenSelect(QVTokenField*, const QString& /*title*/) { return {}; }
    virtual qint64 styleForToken(QVTokenField*, const QString& /*title*/) { return 1; }
    // The typed input and the current string; none keeps the input.
    virtual std::optional<QString> currentString(QVTokenField*, const QString& input,
                                                 const QString& /*current*/) {
        return input;
    }
    // Declared for a token's menu; the field never asks it.
    virtual QMenu* menuForToken(QVTokenField*, const QString& /*title*/, qsizetype /*index*/) {
        return nullptr;
    }
};

// The field's cell: makes the editor and draws the placeholder and the border.
class QVTokenFieldCell {
public:
    QVTokenFieldCell() = default;
    QVTokenTextView* tokenTextView() const { return tokenTextView_; }
    // The editor, made on the first call for `view` (later calls keep its control view).
    QVTokenTextView* fieldEditor(QWidget* view);

    QString placeholderString;
    // The editor's rectangle in the field: the bounds inset by the border, in right-to-left layout
    // moved 4 points to the left and widened by 4.
    QRect drawingRect(const QRect& bounds) const;
    // The background (the text background of `palette`), the placeholder when the value is empty, and
    // the border; the editor draws the tokens over it.
    void draw(QPainter& painter, const QRect& frame, bool valueEmpty, const QPalette& palette) const;
    void drawPlaceHolderString(QPainter& painter, const QRect& rect) const;

private:
    QPointer<QVTokenTextView> tokenTextView_;
};

class QVTokenField : public QWidget {
    Q_OBJECT
public:
    explicit QVTokenField(QWidget* parent = nullptr);
    ~QVTokenField() override;

    void setDelegate(std::shared_ptr<QVTokenFieldDelegate> delegate) { delegate_ = std::move(delegate); }
    QVTokenFieldDelegate* delegate() const { return delegate_.get(); }
    QVTokenFieldCell* cell() { return &cell_; }
    // The editor that shows and edits the value.
    QVTokenTextView* textView() const { return cell_.tokenTextView(); }

    // One line of chips.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    QStringList arrToken() const;
    void setArrToken(const QStringList& tokens) { setTokenArray(tokens); }
    QString placeholderString() const { return cell_.placeholderString; }
    void setPlaceholderString(const QString& placeholder);

    // The value: tokens and typed text.
    QVTokenString attributedStringValue() const;
    void setAttributedStringValue(const QVTokenString& value);

    // Replaces the whole list after the list consent; no change messages.
    void setTokenArray(const QStringList& tokens);
    // Appends one token after consent; the decision, or none when it comes later. The callback gets the
    // decision in both cases.
    std::optional<bool> insertToken(const QString& text, QVTokenFlagCallback callback);
    std::optional<bool> shouldAddToken(const QString& text, qsizetype index, QVTokenFlagCallback callback);
    std::optional<QStringList> shouldAddTokens(const QStringList& tokens, QVTokenListCallback callback);
    // One token of `text` (trimmed and cleaned), coloured and styled by the delegate.
    QVTokenString tokenString(const QString& text);
    std::optional<QStringList> completionsForSubstring(const QString& stem, QVTokenListCallback callback);
    // The editor's change report: will-change, the list set anew, did-change.
    void didChangeTokens(QVTokenTextView* textView, const QStringList& titles);
    QVariant validateInput(const QVariant& input, const std::optional<QString>& currentString);

    // Act only while the field is edited; commitEditing() always answers true.
    bool commitEditing();
    void commit();
    void discardEditing();
    // The field is edited: its editor is its window's focus widget.
    bool isEditing() const;

    void setAttchmentEnable(bool enabled);
    // Hover over the tokens' close boxes, from the pointer in window coordinates.
    void mouseMoved(QPointF windowPoint);
    void mouseExited();

    // The title a token gets from `text`: trimmed of spaces and tabs, without U+FFFC or control
    // characters; empty when nothing is left.
    static QString cleanTitle(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void watchWindow();
    void putTokens(const QStringList& accepted);
    void appendAllowed(const QString& text);

    QVTokenFieldCell cell_;
    std::shared_ptr<QVTokenFieldDelegate> delegate_;
    QPointer<QWidget> watchedWindow_;
};

} // namespace qv::dazu
