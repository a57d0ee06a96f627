/*
 * Holds the zoom of the page view, either fitted to the pane or at a chosen scale. The first page
 * shown starts fitted; later pages keep the mode, and a chosen scale is carried over. Zooming in
 * or out leaves the fitted mode, and fitToSize() returns to it.
 */
#include "qv/archivebrowser/OVZoom.h"

#include <algorithm>

namespace qv::archivebrowser {

void OVZoom::showPage(QSizeF pagePoints, QSizeF room) {
    page_ = pagePoints;
    room_ = room;
    shown_ = true;
    if (!everShown_) {
        everShown_ = true;
        fit_ = true;
    }
    if (fit_) scale_ = scaleOfFitToSize();
}

void OVZoom::setRoom(QSizeF room) {
    room_ = room;
    if (fit_ && shown_) scale_ = scaleOfFitToSize();
}

double OVZoom::nextScale() const {
    for (const float step : kSteps)
        if (double(step) > scale_) return step;
    // Past the last step the scale stays there, so more zooming in has no effect.
    return kSteps.back();
}

double OVZoom::lastScale() const {
    for (auto it = kSteps.rbegin(); it != kSteps.rend(); ++it)
        if (double(*it) < scale_) return *it;
    return kSteps.front();
}

double OVZoom::scaleOfFitToSize() const {
    if (page_.width() <= 0 || page_.height() <= 0) return 1.0;
    // The smaller ratio makes both sides fit: 1000 × 500 in 600 × 600 gives min(0.6, 1.2) = 0.6.
    const float fit = std::min(float(room_.width() / page_.width()), float(room_.height() / page_.height()));
    return std::clamp(double(fit), double(kSteps.front()), double(kSteps.back()));
}

void OVZoom::zoomIn() {
    if (!shown_) return;
    fit_ = false;
    scale_ = nextScale();
}

void OVZoom::zoomOut() {
    if (!shown_) return;
    fit_ = false;
    scale_ = lastScale();
}

void OVZoom::fitToSize() {
    if (!shown_) return;
    fit_ = true;
    scale_ = scaleOfFitToSize();
}

} // namespace qv::archivebrowser
