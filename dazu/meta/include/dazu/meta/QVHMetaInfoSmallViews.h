#pragma once

// Small views of the metadata panel: the text field with a clear button at its trailing end, the
// label-name field of the add-tag popover, which reports a new label only when its editing ends with
// Return, the panel's outer view, the cell with the two image-fit buttons, the grey and rule cells,
// the recognised-text view and the field whose typing survives requests to abort editing.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRectF>
#include <QTimer>
#include <QWidget>

namespace qv::dazu {

// A field whose typing survives every request to abort editing: abortEditing() answers true and
// keeps the text, the selection and the focus.
class QVHMataeditTextField : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
    bool abortEditing() { return true; }
};

// The text field with a clear button at its trailing end, shown while the field is being edited (it
// has the focus, a text and may be edited); a click inside the button's oval empties the field as
// typing would. Its typing survives requests to abort editing (the panel's title).
class QVHMetaInfoEditTextField : public QVHMataeditTextField {
    Q_OBJECT
public:
    explicit QVHMetaInfoEditTextField(QWidget* parent = nullptr);
    // Where the clear button was last drawn (zero until drawn with a text).
    QRectF cancelFrame;
    // The button is shown now.
    bool showsClearButton() const { return !text().isEmpty() && !isReadOnly() && isEnabled() && hasFocus(); }
    // The clear button's square for a frame of this size.
    static QRectF clearButtonRect(const QSizeF& size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void keepTextClearOfButton();
};

class QVHTagContainerTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit QVHTagContainerTextField(QWidget* parent = nullptr);
    bool _isEnterKeyDown = false;
    void textDidEndEditing();
};

// The panel's outer view: once a resize of it has ended (the steps of a drag of the window's edge
// come close together and count as one), the panel is told to lay its information out again.
class QVHMetaInfoView : public QWidget {
    Q_OBJECT
public:
    // Quiet time after the last resize step that ends a resize.
    static constexpr int kResizeEndMs = 200;
    explicit QVHMetaInfoView(QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QTimer resizeEnd_;
};

// The grey box of the two image-fit buttons, which the preview's header carries: the whole view
// (tag 0) and the width (tag 1). The button of the chosen fit is disabled, the other enabled, and the
// image is told to fit so. The box is 46 by 20, the buttons 22 by 20 each.
class QVHMetaInfoCellView : public QWidget {
    Q_OBJECT
public:
    explicit QVHMetaInfoCellView(QWidget* parent = nullptr);
    QPushButton* _btnHVjuest = nullptr;
    QPushButton* _btnHjuest = nullptr;
    // The fill behind the buttons: (225, 225, 225), the header's own colour in the light appearance;
    // the header gives its dark colour in the dark one.
    QColor background{225, 225, 225};
    // The fit buttons' action; other senders and tags other than 0 and 1 do nothing.
    void JuestButtonAction(QObject* sender);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A plain grey cell.
class QVHMetaCellView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A white rule 2 points high at the top of its place, whatever frame it is given.
class QVHLineCellView : public QWidget {
    Q_OBJECT
public:
    explicit QVHLineCellView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void keepRuleFrame();
};

// The recognised text of a region over a faint grey.
class QVHMetaOCRView : public QWidget {
    Q_OBJECT
public:
    explicit QVHMetaOCRView(QWidget* parent = nullptr);
    QLabel* _textMetaOCR = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The borderless pop-up of the OCR-language list: the flat box with its chevron drawn in place of
// the platform's frame, the title kept clear of the chevron.
class QVHOCRLangusgeListPopUpButtonCell : public QComboBox {
    Q_OBJECT
public:
    explicit QVHOCRLangusgeListPopUpButtonCell(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The code point of a character (one grapheme): its last Unicode scalar, so a letter with a
// combining accent gives the accent and a character beyond the BMP its full code point. Keys compare
// it with the function-key characters of the key input (0xF703: right arrow).
qint64 toInt(const QString& character);

} // namespace qv::dazu
