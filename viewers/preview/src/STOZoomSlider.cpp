/*
 * Keeps a horizontal slider and the view's zoom in step: sync() copies the view's scale into the
 * slider, moved() sends the user's value back, and syncing_ stops the first from triggering the
 * second.
 */
#include "qv/preview/STOZoomSlider.h"

#include "qv/preview/STOMainView.h"

#include <algorithm>
#include <cmath>

namespace qv::preview {

STOZoomSlider::STOZoomSlider(STOMainView* view, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), view_(view) {
    connect(this, &QSlider::valueChanged, this, [this](int value) { moved(value); });
    sync();
}

void STOZoomSlider::sync() {
    if (!view_) return;
    syncing_ = true;
    // Capping low at 4 * kSteps keeps the range from inverting; when both ends meet, the slider is
    // disabled.
    const int low = std::min(int(std::floor(view_->getMinScale() * kSteps)), 4 * kSteps);
    setRange(low, 4 * kSteps);
    setValue(int(std::lround(view_->getScale() * kSteps)));
    setEnabled(view_->getPageCount() > 0 && low < 4 * kSteps);
    syncing_ = false;
}

void STOZoomSlider::moved(int value) {
    if (syncing_ || !view_ || view_->getPageCount() == 0) return;
    if (value <= minimum())
        view_->setCurrentPage(view_->getCurrentPage()); // fitted again
    else
        view_->scaleView(float(value) / kSteps);
}

} // namespace qv::preview
