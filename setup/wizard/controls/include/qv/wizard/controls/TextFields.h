#pragma once

// The wizard's texts: the home application's linked field in one link colour for every state,
// underlined and sized to its text; a label that follows the appearance whatever colour it was
// given; and the home application's vertically centred text cell.

#include "dazu/common/UI/QVLinkedTextField.h"
#include "dazu/common/UI/QVVCenterTextfieldCell.h"

#include <QLabel>

namespace qv::wizard {

using qv::dazu::QVVCenterTextfieldCell;

class LinkedTextField : public qv::dazu::QVLinkedTextField {
    Q_OBJECT
public:
    explicit LinkedTextField(QWidget* parent = nullptr);
    static QColor linkColor() { return QColor(0, 153, 204); }
    // The set-up after loading: the link, then the one colour for normal, hover and disabled.
    void awakeFromNib() override;
    // Sets the text underlined and sizes the field to it.
    void setStringValue(const QString& text);
};

class QVTextField : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    static QColor textColor(bool dark) { return dark ? QColor(241, 241, 241) : QColor(Qt::black); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace qv::wizard
