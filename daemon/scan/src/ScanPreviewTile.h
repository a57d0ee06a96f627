#pragma once

// One tile of the scan windows' preview grid: the scanning animation, the countdown of a timed
// scan, the overhead scanner's wait blink, or a scanned page. Frames come from an image source by
// name; a frame that cannot be found is skipped and the previous one stays. Main thread only.

#include "DaemonControls.h"
#include "ScanWindowLogic.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QRect>
#include <QScrollArea>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QProxyStyle;

namespace qv::resident::scan {

// What a tile shows.
enum TileState { kTileScanning = 0, kTileCountdown = 1, kTileClass1Wait = 2, kTilePage = 3 };

// The notice a clicked page tile posts, and the key of its page number.
inline constexpr char kSelectScannedImageNotification[] = "Select Scanned Image";
inline constexpr char kSelectedPageNumberKey[] = "Page number of the image";

// The twelve frames of the scanning animation, last first: long pages on the scanners that feed
// them have their own frames.
QStringList scanAnimationFrameNames(int hardwareType, bool longPage);
// The two frames of the overhead scanner's wait blink.
QStringList class1FrameNames();
// The countdown picture for a remaining time: "Roll_Cnt2-A_B" with A the whole seconds of
// remaining + 1 and B its first decimal (at most 3); empty below 1. *lastFrame is set when the
// picture is the last one (A 1, B 0).
QString countdownFrameName(double remaining, bool* lastFrame = nullptr);
// A picture fitted into a rectangle, keeping its proportions, centred on the free axis.
QRect fitTileImage(const QSize& image, const QRect& rect);

class QVScanImagePreviewGannet : public QWidget {
    Q_OBJECT
public:
    using ImageSource = std::function<QImage(const QString& name)>;
    // No source: frames are looked up among the application's resources.
    explicit QVScanImagePreviewGannet(ImageSource images = {}, QWidget* parent = nullptr);
    ~QVScanImagePreviewGannet() override;

    // Keeps the animation and page rectangles of the tile's layout.
    void setDefaultLayoutFrame();
    void addAnimationImages(const QString& name);
    // Scanning frames every 0.2 s.
    void setAnimation();
    void startViewAnimation() { setAnimation(); }
    // A timed-scan tile counting down from n seconds; the countdown itself is driven from outside.
    void setAnimationWithCountdownTime(double seconds);
    void startCountdownAnimation(double remaining);
    // The wait blink every 0.5 s.
    void setClass1Animation();
    void startClass1Animation() { setClass1Animation(); }
    void stopViewAnimation();
    void setViewImage(const QImage& image, int state);
    void setPageNumber(int page);
    int getPageNumber() const { return m_iPageNumber; }
    int getViewStatus() const { return m_iViewStatus; }
    // Only page tiles react to clicks; other tiles ignore the request.
    void setMouseEventEffect(bool on);
    bool mouseEventEffect() const { return m_bMouseEventEffect; }
    // Honoured for clickable tiles only.
    void setDrawFrame(bool on);
    // 1 frame on, 0 and 2 off, others nothing.
    void setViewFrameType(int type);
    bool drawFrame() const { return m_bDrawFrame; }

    // One tick of the running animation.
    void advanceAnimation();
    bool animating() const { return m_animationTimer.isActive(); }
    int animationInterval() const { return m_animationTimer.interval(); }
    QString shownFrame() const { return m_shownFrame; }
    QRect displayRect() const { return m_rectDisplay; }
    double countdownTime() const { return m_dCountdownTime; }
    QString pageLabel() const { return m_txtPageNumber; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void startTimer(int ms);
    void showFrame(const QString& name);
    ImageSource m_images;
    QRect m_rectImgPreviewRect, m_rectAnimationRect, m_rectBackground, m_rectDisplay;
    QImage m_imgDisplayImage, m_shown;
    QString m_shownFrame, m_txtPageNumber;
    QStringList m_arrAnimationImages;
    int m_iAnimationCount = 0;
    int m_iClass1AnimationCount = 0;
    int m_iViewStatus = kTileScanning;
    int m_iPageNumber = 0;
    double m_dCountdownTime = 0;
    bool m_bDrawFrame = false;
    bool m_bMouseEventEffect = false;
    QTimer m_animationTimer;
};

// Makes one tile from its layout description ("ScanPreviewGannet"); the grid takes the tile and lets
// the controller go. A tile nobody took goes with its controller.
inline constexpr char kScanPreviewTileLayout[] = "ScanPreviewGannet";
class QVScanPreviewWndControllerGannet {
public:
    QVScanPreviewWndControllerGannet(const QString& layoutName,
                                     QVScanImagePreviewGannet::ImageSource images = {});
    ~QVScanPreviewWndControllerGannet();
    QVScanPreviewWndControllerGannet(const QVScanPreviewWndControllerGannet&) = delete;
    QVScanPreviewWndControllerGannet& operator=(const QVScanPreviewWndControllerGannet&) = delete;
    // Builds the tile once: false when the description is unknown.
    bool loadWindow();
    // The tile, or null before loadWindow or when it failed.
    QVScanImagePreviewGannet* getMainView() const { return m_viewMainView.data(); }

private:
    QString m_layoutName;
    QVScanImagePreviewGannet::ImageSource m_images;
    QPointer<QVScanImagePreviewGannet> m_viewMainView;
};

// The grid's document view: the tiles' grey behind them.
class QVContinueScanBackgroundView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The scrollable grid of tiles. It asks its window for the connected scanner's type and whether
// the scan uses long pages.
class QVScanWindowScrollerViewGannet : public QScrollArea {
    Q_OBJECT
public:
    struct Context {
        std::function<int()> hardwareType;
        std::function<bool()> longPage;
        QVScanImagePreviewGannet::ImageSource images;
    };
    explicit QVScanWindowScrollerViewGannet(Context context, QWidget* parent = nullptr);
    ~QVScanWindowScrollerViewGannet() override;

    void setScrollViewMinWidth(int width) { m_iMinWidth = width; }
    void setScrollViewVerticalCenter(bool on) { m_bVerticalCenter = on; }
    void createSubviewWithUIController();
    void setCountdownTime(int seconds) { m_iCountdownTime = seconds; }
    void createSubviewWithUIControllerForTimerScan();
    void createClass1SubviewWithUIController();
    void setPreviewImageForCropSelectWnd(const QImage& image);
    void drawCountdownAnimation(double remaining);
    void removeLastSubView();
    void removeLastViewForContinueScan();
    void stopLastViewAnimation();
    int subviewsCount() const { return int(m_arrScanPreviewList.size()); }
    int viewStateOfIndexView(int index) const;
    QVScanImagePreviewGannet* tile(int index) const;
    void resetScrollView();
    void setMouseEffect(bool on);
    void setAllSubviewsFrame(bool on);
    // Selects the tile with this page number; none carries it: no selection (-1).
    void drawPageFrameWithSelectIndex(int page);
    void setCurrentSelectedPage(int page) { m_iCurrentSelectPage = page; }
    int currentSelectedPage() const { return m_iCurrentSelectPage; }
    void resetSubviewLayout();
    int columnCount() const { return m_iColumnCount; }
    // Arrow keys (0xF700 up, 0xF701 down, 0xF702 left, 0xF703 right) move the selection to another
    // page tile and scroll it into view.
    void keyDownWithChar(char16_t key);
    // Shows the scroll bar in this style, beside the tiles taking room (legacy) or floating over
    // them while it is used (overlay), and lays the tiles out again.
    void setScrollerStyle(ScrollerStyle style);
    ScrollerStyle scrollerStyle() const { return m_scrollerStyle; }
    // Whether the tiles need more height than the grid has and the bar takes room beside them.
    bool scrollBarShouldBeDisplayed() const;
    QVContinueScanBackgroundView* contentView() const { return m_viewContentView; }

protected:
    // A grid laid out before its window gave it its size follows the new size.
    void resizeEvent(QResizeEvent* event) override;

private:
    GridGeometry geometry() const;
    QVScanImagePreviewGannet* newTile();
    void append(QVScanImagePreviewGannet* tile, bool trim);
    void addScanningTile(bool timed);
    Context m_context;
    std::vector<QVScanImagePreviewGannet*> m_arrScanPreviewList;
    QVContinueScanBackgroundView* m_viewContentView;
    std::unique_ptr<QProxyStyle> m_overlayStyle;
    ScrollerStyle m_scrollerStyle = ScrollerStyle::Legacy;
    QSize m_sizeSubviewSize;
    int m_iCountdownTime = 0;
    int m_iColumnCount = 1;
    int m_iCurrentSelectPage = -1;
    int m_iMinWidth = 0;
    bool m_bVerticalCenter = false;
    uint64_t m_selectObserver = 0;
};

// The information panel of the continue window: the finish and quit titles and messages with their
// default texts, and the controls whose tool tips it clears when it leaves its window.
class QVContinueScanInfoView : public QWidget {
    Q_OBJECT
public:
    explicit QVContinueScanInfoView(QWidget* parent = nullptr);
    // Remembers the finish texts as laid out and loads the default quit texts.
    void getDefaultString();
    // An empty text shows the remembered default.
    void setFinishTitle(const QString& text);
    void setFinishMessage(const QString& text);
    void setFinishHidden(bool hidden);
    void setQuitTitle(const QString& text);
    void setQuitMessage(const QString& text);
    void setFinishIcon(const QImage&) {}
    // The device title, edit tips, save tips, timed-scan pause and stop tips.
    void setToolTipTargets(const std::vector<QWidget*>& targets) {
        m_toolTipTargets.assign(targets.begin(), targets.end());
    }
    QLabel* m_txtFinishTitle;
    QLabel* m_txtFinishMsg;
    QLabel* m_txtQuitTitle;
    QLabel* m_txtQuitMsg;

protected:
    bool event(QEvent* event) override;

private:
    QString m_strFinishTitle, m_strFinishMsg, m_strQuitTitle, m_strQuitMsg;
    std::vector<QPointer<QWidget>> m_toolTipTargets;
};

} // namespace qv::resident::scan
