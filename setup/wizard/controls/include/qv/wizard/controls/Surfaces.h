#pragma once

// The pages' plain surfaces: the page background, the blue-framed and the grey-framed panel, the
// separator line; and, from the home application, the dashed placeholder frame, the cover that
// swallows input while the wizard is busy, the window that drops keys while a cover is up and the
// profile icon on its coloured disc (the Harrier's image alone).

#include "dazu/common/QVCoverView.h"
#include "dazu/common/UI/QVProfileIconImageView.h"

#include <QColor>
#include <QWidget>

namespace qv::wizard {

using qv::dazu::QVCoverView;
using qv::dazu::QVMaskWindow;

class QVBaseView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    static QColor fillColor(bool dark) { return dark ? QColor(50, 52, 54) : QColor(Qt::white); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

class QVBuleBorderView : public QVBaseView {
    Q_OBJECT
public:
    using QVBaseView::QVBaseView;
    static QColor borderColor() { return QColor(45, 130, 220); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

class QVCustomView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    static QColor fillColor(bool dark) { return dark ? QColor(30, 32, 34) : QColor(242, 242, 242); }
    static QColor borderColor(bool dark) { return dark ? QColor(102, 102, 102) : QColor(184, 184, 184); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

class QVSplitLine : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    static QColor lineColor(bool dark) { return dark ? QColor(72, 73, 75) : QColor(210, 210, 210); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The placeholder frame: dashed, 20 points inside the bounds.
class DashedRectangleView : public qv::dazu::DashedRectangleView {
    Q_OBJECT
public:
    explicit DashedRectangleView(QWidget* parent = nullptr);
};

class QVProfileIconImageView : public qv::dazu::QVProfileIconImageView {
    Q_OBJECT
public:
    explicit QVProfileIconImageView(QWidget* parent = nullptr);
};

} // namespace qv::wizard
