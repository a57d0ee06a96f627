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

} // namespace qv::dazu
