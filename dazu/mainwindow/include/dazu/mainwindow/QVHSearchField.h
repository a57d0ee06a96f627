#pragma once

// The search field: the magnifier with the kind menu, the painted row of token pills, a line editor
// after the last token for the typed text (its placeholder names the kind typed text will get) and
// the clear button. It shows a token model; its owner edits the model and refreshes the field.
// Focus posts "focusToSearchField" once per focus gained; a right click is swallowed.
//
// Also the narrow handle beside the search view: each drag step posts "changeSize" with its signed
// "deltaX".

#include "dazu/mainwindow/QVHSearchTokenAttachmentCell.h"
#include "dazu/mainwindow/QVHSearchTokens.h"

#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <vector>

class QMenu;

namespace qv::dazu {

inline constexpr char kFocusToSearchFieldNotification[] = "focusToSearchField";
inline constexpr char kChangeSizeNotification[] = "changeSize";

// The key commands the field hands to its owner before the editor sees them.
enum class SearchFieldCommand {
    moveUp,
    moveDown,
    cancel,
    insertTab,
    deleteBackward,
    deleteForward,
    insertNewline
};

class QVHSearchField : public QWidget {
    Q_OBJECT
public:
    explicit QVHSearchField(QWidget* parent = nullptr);

    void setModel(const QVHSearchTokenModel* model) { model_ = model; }
    // Shows the model anew: the pills, the typed text and the placeholder.
    void refresh();
    QLineEdit* editor() const { return editor_; }
    QToolButton* searchButton() const { return searchButton_; }
    QToolButton* cancelButton() const { return cancelButton_; }
    // The kind menu behind the magnifier; none in the data-sync view.
    void setSearchMenuTemplate(QMenu* menu);
    QMenu* searchMenuTemplate() const { return menu_; }
    // The field is edited: its editor has the focus.
    bool isEditing() const;
    // The cells as last laid out, in token order, and the frame of each.
    std::vector<QVHSearchTokenAttachmentCell>& cells() { return cells_; }
    const std::vector<QRectF>& cellFrames() const { return frames_; }
    // The caret as a position of the field's text (a token counts one).
    int caretLocation() const;
    void setCaretToEnd();

    std::function<bool(SearchFieldCommand)> doCommandBy;
    std::function<void(int tokenId)> deleteToken;
    std::function<void()> deleteBackwardAtStart;
    std::function<QString(const QString&)> localize;
    bool rightToLeft = false;
    bool invoiceLayout = false;

signals:
    void textEdited(const QString& text);
    void cleared();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutRow();
    int cellAt(QPointF point) const;
    void pressAt(QPointF point, int clicks);
    QString keyText(const char* key) const;

    const QVHSearchTokenModel* model_ = nullptr;
    QLineEdit* editor_;
    QToolButton* searchButton_;
    QToolButton* cancelButton_;
    QMenu* menu_ = nullptr;
    std::vector<QVHSearchTokenAttachmentCell> cells_;
    std::vector<QRectF> frames_;
    int pressed_ = -1;
};

class QVHSearchViewSizeControlImageView : public QWidget {
    Q_OBJECT
public:
    explicit QVHSearchViewSizeControlImageView(QWidget* parent = nullptr);
    bool isMouseDown = false;
    qint64 resizeMode = 2;
    void applyCursor();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    double lastX_ = 0;
    bool pressed_ = false;
};

} // namespace qv::dazu
