#pragma once

// The animated focus ring of self-drawn controls: a rounded outline in the focus colour, placed
// around its view in the view's parent (focusAnimated) and taken out again by its owner. It lets
// the pointer through.

#include <QWidget>

namespace qv::dazu {

class QVFocusRingLayer : public QWidget {
    Q_OBJECT
public:
    QVFocusRingLayer();
    // The ring is placed around a view (it has a parent).
    bool isAttached() const { return parentWidget() != nullptr; }
    // Takes the ring out of its parent.
    void detach();
    // The focus colour highlighted at level 0.4.
    QColor ringColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace qv::dazu
