#pragma once

// The small views of the notice popover: the row background with its hover and selection
// highlights, the Empty button whose title lights up under the pointer, the show-more strip, the
// underlined action buttons of a row and the popover's background. Each asks for the dark
// appearance afresh whenever it paints or the pointer moves over it.

#include "dazu/mainwindow/QVHNoticeText.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

namespace qv::dazu {

class QVHNoticeTableRowView : public QWidget {
    Q_OBJECT
public:
    explicit QVHNoticeTableRowView(QWidget* parent = nullptr);

    static const QColor& bgColor();
    static const QColor& bgColorMouseOver();
    static const QColor& selectionColor();

    bool mouseOver() const { return mouseOver_; }
    void setMouseOver(bool on) { mouseOver_ = on; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    // The "none" highlight style never shows a selection.
    bool highlightsSelection() const { return highlightsSelection_; }
    void setHighlightsSelection(bool on);
    // Takes the pointer's place from the hover state; redraws when the answer changed.
    void updateMouseOver();
    // How often the row asked to be redrawn (for the hover and resize rules).
    int redrawRequests() const { return redrawRequests_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void redraw();
    bool pointerInside() const;
    bool mouseOver_ = false;
    bool selected_ = false;
    bool highlightsSelection_ = true;
    int redrawRequests_ = 0;
};

// The Empty button.
class QVHNoticeViewBtn : public QAbstractButton {
    Q_OBJECT
public:
    explicit QVHNoticeViewBtn(QWidget* parent = nullptr);
    // The title in its normal colour (light or dark).
    void showNormalTitle();
    void showHoverTitle();
    const QColor& titleColor() const { return title_.textColor; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setTitleColor(const QColor& color);
    // A layout that moved the button from under the pointer ends its hover look.
    void checkPointer();
    QVHNoticeText title_;
};

// The show-more strip: its title centred on x 250 whatever its width.
class QVHExpandMoreNoticeBtn : public QAbstractButton {
    Q_OBJECT
public:
    explicit QVHExpandMoreNoticeBtn(QWidget* parent = nullptr);
    void setNoticeTitle(const QVHNoticeText& title);
    const QVHNoticeText& noticeTitle() const { return title_; }
    // Where the title is drawn.
    QRectF titleRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVHNoticeText title_;
};

// An underlined action of a notice row; the pointing hand while the pointer is over it.
class QVHNoticeActionButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit QVHNoticeActionButton(QWidget* parent = nullptr);
    void setNoticeTitle(const QVHNoticeText& title);
    const QVHNoticeText& noticeTitle() const { return title_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QVHNoticeText title_;
};

// Fills the popover behind its content: light grey, or the window's own colour in the dark.
class QVHNoticeBackgroundView : public QWidget {
    Q_OBJECT
public:
    explicit QVHNoticeBackgroundView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A label that paints a notice text with the layout it was measured with.
class QVHNoticeTextField : public QWidget {
    Q_OBJECT
public:
    explicit QVHNoticeTextField(QWidget* parent = nullptr);
    void setNoticeText(const QVHNoticeText& text);
    const QVHNoticeText& noticeText() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVHNoticeText text_;
};

// The application font of the notice views at `points`, bold or not.
QFont noticeFont(qreal points, bool bold = false);

} // namespace qv::dazu
