#pragma once

// The wizard's view helpers: the mirrored mark and move of absolutely placed views (an Arabic
// interface turns a page round once: whoever mirrors a view marks it), the animated focus ring, the
// anchor point of an animated view's drawing, and the keyboard's key codes.

#include "dazu/common/UI/QVCustomUI.h"
#include "dazu/common/UI/QVFocusRingLayer.h"
#include "qv/profiles/Identifiers.h"
#include "qv/profiles/PopupFillers.h"

#include <QPointF>
#include <QSizeF>
#include <QTransform>

namespace qv::wizard {

using qv::dazu::isMirrored;
using qv::dazu::mirror;
using qv::dazu::QVFocusRingLayer;
using qv::dazu::setIsMirrored;
using qv::profiles::EventKeyCode;
using qv::profiles::focusAnimated;

// Mirrors `view` inside `container` unless it is marked, and marks it.
void mirrorOnce(QWidget* view, const QWidget* container);

// The drawing of a view that turns or scales: its bounds, where its anchor point sits in its
// parent, the anchor point in unit coordinates ((0.5, 0.5) is the centre) and its transform.
struct ViewLayer {
    QSizeF bounds;
    QPointF position;
    QPointF anchorPoint{0.5, 0.5};
    QTransform transform;
};
// Moves the anchor point without moving the drawing on screen.
void setAnchorPoint(ViewLayer& layer, QPointF anchorPoint);

} // namespace qv::wizard
