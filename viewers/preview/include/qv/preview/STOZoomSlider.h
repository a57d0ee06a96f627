#pragma once

// The zoom slider of a page view: it runs from the scale that fits the shown page to 4.0, in
// hundredths, and is off when the two are the same. At its lower end the page is fitted again.
// The window calls sync() after every change of the shown page or of the view's size.

#include "qv/preview/Representations.h"

#include <QPointer>
#include <QSlider>

namespace qv::preview {

class STOMainView;

class QV_PREVIEW_EXPORT STOZoomSlider : public QSlider {
public:
    static constexpr int kSteps = 100;

    explicit STOZoomSlider(STOMainView* view, QWidget* parent = nullptr);

    void sync();

private:
    void moved(int value);

    QPointer<STOMainView> view_;
    bool syncing_ = false;
};

} // namespace qv::preview
