#pragma once

// The page image of the panel's preview: the document widget of a scroll area, in two fit modes (the
// whole page inside the visible area with a margin, or the page as wide as the visible area,
// scrolling vertically), with an animated change between them, file-type icons in place of a page,
// and region picking: on a page that may be read again the user drags a box over the image, drawn
// as marching dashes, and on release a menu of the fields to read from it opens. The picked region
// is handed back in pixels of the full page image.
//
// QVHPageNavigatorView is the translucent box that carries the page buttons over the image; it takes
// every press on itself. QVHPreviewScrollView is the scroll area the image view lives in.

#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QRect>
#include <QScrollArea>
#include <QSizeF>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

class QTimer;

namespace qv::dazu {

// How the image view reaches the pane that owns it.
class QVHInfoImageViewDelegate {
public:
    virtual ~QVHInfoImageViewDelegate() = default;
    virtual void openFiles() = 0;
    // The shown page may be read again from a region.
    virtual bool isRecognition() = 0;
    // A region is being dragged (the navigator hides meanwhile).
    virtual void setDragRecognize(bool dragging) = 0;
    virtual void updatePageNavigatorState() = 0;
    // The menu of the fields to read from the region, made anew; null for none.
    virtual QMenu* getRecognitionMeun() = 0;
    virtual QWidget* pageNavigatorView() const = 0;
};

class QVHPageNavigatorView : public QWidget {
    Q_OBJECT
public:
    explicit QVHPageNavigatorView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

class QVHPreviewScrollView : public QScrollArea {
    Q_OBJECT
public:
    explicit QVHPreviewScrollView(QWidget* parent = nullptr);
    // The scroll bars float over the content and take no room (the style's transient bars).
    bool hasOverlayScrollers() const;
    // The width a vertical scroll bar takes beside the content when it does take room.
    int verticalScrollerWidth() const;
};

class QVHInfoImageView : public QWidget {
    Q_OBJECT
public:
    enum class FitMode { contain = 0, fitWidth = 1 };
    enum class ImageType { normalImage = 0, fileIcon = 1, noImage = 2, specifiedIcon = 3 };

    explicit QVHInfoImageView(QWidget* parent = nullptr);
    ~QVHInfoImageView() override;

    QVHInfoImageViewDelegate* delegate = nullptr;
    // Cursor areas may be set (the pane sets it to whether the pointer is inside it).
    bool canUpdateCursorRect = true;

    void initState(const QImage& image, std::optional<QSizeF> originalImageSize, FitMode fitMode,
                   qreal bottomMargin, ImageType imageType);
    void reset();
    void update();
    void updateViewFrame();
    void updateImageRect();
    void changeFitMode(FitMode fitMode);

    FitMode fitMode() const { return fitMode_; }
    ImageType imageType() const { return imageType_; }
    const QImage& image() const { return image_; }
    std::optional<QSizeF> originalImageSize() const { return originalImageSize_; }
    std::optional<QRect> currentImageRect() const { return currentImageRect_; }
    // The box in view coordinates while one is picked (kept after its menu closed).
    std::optional<QRect> finalRedBoxRect() const { return finalRedBoxRect_; }
    bool isBoxShown() const { return isHaveRedBox_ && !isReset_ && finalRedBoxRect_.has_value(); }
    bool isAnimating() const { return animation_ != nullptr; }
    // The picked region in pixels of the full page image.
    std::optional<QRect> draggingRect() const;
    // The menu popped up for the last box (null once it is gone).
    QMenu* shownMenu() const { return menu_; }
    // Where the crosshair shows: the visible image, the navigator's box left out.
    QList<QRect> cursorRects() const;
    // The area of the view on screen (the scroll area's viewport).
    QRect visibleRect() const;

    // The colour of the picked box.
    static QColor redBoxColor();

signals:
    void fitModeChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    QScrollArea* scrollView() const;
    void setFinalRedBoxRect(const QPoint& from, const QPoint& end, const QRect& in);
    void updateCursor(const QPoint& at);
    void animate(const QRect& from, const QRect& to);

    qreal bottomMargin_ = 0;
    bool isHaveRedBox_ = false;
    QPoint downPoint_;
    std::optional<QSizeF> originalImageSize_;
    std::optional<QRect> finalRedBoxRect_;
    std::optional<QRect> currentImageRect_;
    bool isOutRange_ = false;
    bool isReset_ = true;
    bool pressed_ = false;
    FitMode fitMode_ = FitMode::contain;
    ImageType imageType_ = ImageType::normalImage;
    QImage image_;
    QPointer<QMenu> menu_;
    QPointer<QVariantAnimation> animation_;
    QRectF animatedRect_;
    QTimer* dashTimer_ = nullptr;
    qreal dashPhase_ = 0;
};

} // namespace qv::dazu
