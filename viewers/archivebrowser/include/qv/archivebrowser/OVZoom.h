#pragma once

// The shown page's scale: nine fixed steps, a fit to the pane that later page changes keep, and a
// zoom chosen once carried over from page to page. At scale 1.0 an inch of the page takes 72 points.

#include <QSizeF>

#include <array>

namespace qv::archivebrowser {

class OVZoom {
public:
    static constexpr std::array<float, 9> kSteps{0.1f, 0.25f, 0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 2.0f, 4.0f};

    // The page's size in points at scale 1.0 and the pane's room; the first page is fitted.
    void showPage(QSizeF pagePoints, QSizeF room);
    void setRoom(QSizeF room);
    void zoomIn();
    void zoomOut();
    void fitToSize();

    double scale() const { return scale_; }
    bool isStayFitToSize() const { return fit_; }
    bool isZoomInEnabled() const { return shown_ && scale_ != nextScale(); }
    bool isZoomOutEnabled() const { return shown_ && scale_ != lastScale(); }
    bool isFitToSizeEnabled() const { return shown_; }

    double nextScale() const;
    double lastScale() const;
    double scaleOfFitToSize() const;

private:
    QSizeF page_;
    QSizeF room_;
    double scale_ = 1.0;
    bool fit_ = false;
    bool shown_ = false;
    bool everShown_ = false;
};

} // namespace qv::archivebrowser
