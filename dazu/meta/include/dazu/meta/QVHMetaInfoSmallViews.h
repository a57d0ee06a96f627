#pragma once

// Small input views of the metadata panel: the text field with a clear button at its trailing end,
// and the label-name field of the add-tag popover, which reports a new label only when its editing
// ends with Return.

#include <QLineEdit>
#include <QRectF>

namespace qv::dazu {

class QVHMetaInfoEditTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit QVHMetaInfoEditTextField(QWidget* parent = nullptr);
    // Where the clear button was last drawn (zero until drawn with a text).
    QRectF cancelFrame;
    // The clear button's square for a frame of this size.
    static QRectF clearButtonRect(const QSizeF& size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

class QVHTagContainerTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit QVHTagContainerTextField(QWidget* parent = nullptr);
    bool _isEnterKeyDown = false;
    void textDidEndEditing();
};

// The code point of a character (one grapheme): its last Unicode scalar, so a letter with a
// combining accent gives the accent and a character beyond the BMP its full code point. Keys compare
// it with the function-key characters of the key input (0xF703: right arrow).
qint64 toInt(const QString& character);

} // namespace qv::dazu
