/*
 * Shows the pages of a running scan as a scrolling grid of tiles, beside a small panel of finish
 * and quit texts. A tile starts as a scanning, countdown or waiting animation, or directly as a
 * page image, and its view status decides which later calls have an effect on it. The scroller
 * view holds the tiles in page order, numbers them, drops old ones from a long scan and lays them
 * out again after changes. A click on a page tile travels as a notification to the grid that holds
 * it, which moves the selection frame, while arrow keys move the same selection through the page
 * numbers.
 */
#include "ScanPreviewTile.h"
#include "QVMonitorWndController.h"
#include "ScanModels.h"
#include "ScanWindowLogic.h"

#include "QVDispatch/NotificationCenter.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace qv::resident::scan {

namespace {
bool feedsLongPages(int hw) {
    return (hw >= 14 && hw <= 19) || (hw >= 22 && hw <= 30) || (hw >= 50 && hw <= 52);
}
// The tile's fixed layout: the page area inside the background, the animation centred in it.
constexpr QRect kBackground(0, 0, 120, 150);
// The page area leaves a margin of 6 on each side of the 120 by 150 background: 6 + 108 + 6 and 6
// + 138 + 6.
constexpr QRect kImageRect(6, 6, 108, 138);
constexpr QRect kAnimationRect(20, 35, 80, 80);
const QColor kTileGrey = QColor::fromRgbF(0.251f, 0.251f, 0.251f, 1.0f);
} // namespace

// The frames run backwards, from 11 down to 00, and the number is padded to two digits, so a short
// page gives ScanImg11, ScanImg10 and so on to ScanImg00. Long-page frames need both a model that
// feeds long pages and the long-page setting.
QStringList scanAnimationFrameNames(int hardwareType, bool longPage) {
    const QString base =
        feedsLongPages(hardwareType) && longPage ? QStringLiteral("ScanLongImg") : QStringLiteral("ScanImg");
    QStringList names;
    for (int i = 11; i >= 0; --i)
        names << base + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    return names;
}

QStringList class1FrameNames() {
    return {QStringLiteral("Blink_Wait_Class1_1"), QStringLiteral("Blink_Wait_Class1_0")};
}

// The whole seconds pick the digit and the tenths pick the step of its roll, held at 3 once
// reached. With 2.25 seconds remaining, x is 3.25 and the name ends in 3_2; with 0.5 remaining, x
// is 1.5 and it ends in 1_3. A negative remaining time gives an empty name. The last frame is 1_0,
// reached when less than about a tenth of a second is left.
QString countdownFrameName(double remaining, bool* lastFrame) {
    const double x = remaining + 1;
    if (lastFrame) *lastFrame = false;
    if (x < 1) return {};
    const int a = int(x);
    const int b = std::min(int(std::floor(10 * x)) % 10, 3);
    if (lastFrame) *lastFrame = a == 1 && b == 0;
    return QStringLiteral("Roll_Cnt2-%1_%2").arg(a).arg(b);
}

// Scales the image to the largest size of its own proportions that fits, enlarging small images
// too, and centres it. A 200 by 100 image in the page area is wider than the area, so it becomes
// 108 by 54 at y 6 + (138 - 54) / 2 = 48. An image without size gets the whole rectangle, which
// also avoids a division by zero.
QRect fitTileImage(const QSize& image, const QRect& rect) {
    if (image.width() <= 0 || image.height() <= 0 || rect.height() <= 0) return rect;
    const float ratio = float(image.width()) / float(image.height());
    const float rectRatio = float(rect.width()) / float(rect.height());
    if (ratio > rectRatio) {
        const int w = rect.width(), h = int(float(rect.width()) / ratio);
        return QRect(rect.x(), int(float(rect.y()) + float(rect.height() - h) / 2), w, h);
    }
    const int w = int(float(rect.height()) * ratio), h = rect.height();
    return QRect(int(float(rect.x()) + float(rect.width() - w) / 2), rect.y(), w, h);
}

QVScanImagePreviewGannet::QVScanImagePreviewGannet(ImageSource images, QWidget* parent)
    : QWidget(parent), m_images(std::move(images)) {
    // Without a source from the caller, names are looked up in the program's own resources, so
    // m_images can be called without a test later.
    if (!m_images)
        m_images = [](const QString& name) { return QImage(QStringLiteral(":/scan/%1.png").arg(name)); };
    setFixedSize(kBackground.size());
    setDefaultLayoutFrame();
    m_animationTimer.setTimerType(Qt::CoarseTimer);
    connect(&m_animationTimer, &QTimer::timeout, this, &QVScanImagePreviewGannet::advanceAnimation);
}

QVScanImagePreviewGannet::~QVScanImagePreviewGannet() = default;

void QVScanImagePreviewGannet::setDefaultLayoutFrame() {
    m_rectBackground = kBackground;
    m_rectAnimationRect = kAnimationRect;
    m_rectImgPreviewRect = kImageRect;
    m_rectDisplay = m_rectImgPreviewRect;
}

void QVScanImagePreviewGannet::addAnimationImages(const QString& name) {
    m_arrAnimationImages << name;
}

void QVScanImagePreviewGannet::startTimer(int ms) {
    m_animationTimer.stop();
    m_animationTimer.start(ms);
}

// Only starts the clock: the frame names must have been added before, and the first frame appears
// after one interval. Twelve frames at 200 ms make a cycle of 2.4 seconds.
void QVScanImagePreviewGannet::setAnimation() {
    m_iViewStatus = kTileScanning;
    m_bMouseEventEffect = false;
    startTimer(200);
}

void QVScanImagePreviewGannet::setClass1Animation() {
    m_iViewStatus = kTileClass1Wait;
    m_bMouseEventEffect = false;
    startTimer(500);
}

// No timer is started here; the countdown frames are drawn when the owner calls
// startCountdownAnimation with the time remaining.
void QVScanImagePreviewGannet::setAnimationWithCountdownTime(double seconds) {
    m_iViewStatus = kTileCountdown;
    m_bMouseEventEffect = false;
    m_dCountdownTime = seconds + 1;
}

void QVScanImagePreviewGannet::showFrame(const QString& name) {
    const QImage frame = name.isEmpty() ? QImage() : m_images(name);
    if (frame.isNull()) return; // the previous frame stays
    m_shown = frame;
    m_shownFrame = name;
    m_rectDisplay = m_rectAnimationRect;
    update();
}

void QVScanImagePreviewGannet::advanceAnimation() {
    if (m_arrAnimationImages.isEmpty()) return;
    // The waiting and the scanning animation count separately. A counter keeps its value when the
    // name list is cleared, so it is checked against the current list before it is used as an
    // index.
    int& count = m_iViewStatus == kTileClass1Wait ? m_iClass1AnimationCount : m_iAnimationCount;
    if (count >= m_arrAnimationImages.size()) count = 0;
    showFrame(m_arrAnimationImages.at(count));
    ++count;
}

// Draws the countdown frame for the time remaining; past the end there is no frame name and the
// picture stays as it is.
void QVScanImagePreviewGannet::startCountdownAnimation(double remaining) {
    m_rectDisplay = m_rectAnimationRect;
    m_dCountdownTime = remaining + 1;
    bool last = false;
    const QString name = countdownFrameName(remaining, &last);
    if (!name.isEmpty()) {
        showFrame(name);
        // The countdown runs over into the scanning animation. This changes the status to
        // kTileScanning, after which drawCountdownAnimation passes the tile over.
        if (last && !animating()) setAnimation();
    }
    update();
}

// The names go with the timer, so a tile that is to move again needs addAnimationImages first;
// with an empty list the timer ticks do nothing.
void QVScanImagePreviewGannet::stopViewAnimation() {
    m_animationTimer.stop();
    m_arrAnimationImages.clear();
}

// Turns an animated tile into a still picture: the timer must stop, or its next tick would replace
// the page with an animation frame. Clicks stay off until setMouseEventEffect turns them on, which
// it does only in the state kTilePage.
void QVScanImagePreviewGannet::setViewImage(const QImage& image, int state) {
    m_imgDisplayImage = image;
    m_iViewStatus = state;
    stopViewAnimation();
    m_rectDisplay = fitTileImage(image.size(), m_rectImgPreviewRect);
    m_shown = image;
    m_shownFrame.clear();
    update();
}

void QVScanImagePreviewGannet::setPageNumber(int page) {
    m_iPageNumber = page;
    // Kept for the page's accessible name; the label itself is not shown.
    const QString format = QVMonitorWndController::text(QStringLiteral("PageText"));
    // The translated text may hold a placeholder or be a plain word: both "Page %1" and "Page"
    // give "Page 3" for page 3.
    m_txtPageNumber = format.contains(QLatin1String("%1"))
                          ? format.arg(page)
                          : format + QLatin1Char(' ') + QString::number(page);
    setAccessibleName(m_txtPageNumber);
}

void QVScanImagePreviewGannet::setMouseEventEffect(bool on) {
    if (m_iViewStatus != kTilePage) return;
    m_bMouseEventEffect = on;
}

// Tiles that do not take clicks ignore this in both directions. To clear frames through it, call
// it before the mouse effect is switched off, or the frame stays.
void QVScanImagePreviewGannet::setDrawFrame(bool on) {
    if (!m_bMouseEventEffect) return;
    m_bDrawFrame = on;
    update();
}

// Unlike setDrawFrame, this works whether or not the tile takes clicks. Type 1 draws the frame, 0
// and 2 remove it, and other values leave it as it was.
void QVScanImagePreviewGannet::setViewFrameType(int type) {
    if (type == 1)
        m_bDrawFrame = true;
    else if (type == 0 || type == 2)
        m_bDrawFrame = false;
    update();
}

void QVScanImagePreviewGannet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.fillRect(m_rectImgPreviewRect, kTileGrey);
    p.fillRect(m_rectBackground, kTileGrey);
    if (!m_shown.isNull()) p.drawImage(m_rectDisplay, m_shown);
    if (m_bDrawFrame) {
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on its path, so moving the path in by 1 keeps the whole
        // line inside the tile.
        p.drawRect(QRectF(m_rectBackground).adjusted(1, 1, -1, -1));
    }
}

void QVScanImagePreviewGannet::mousePressEvent(QMouseEvent* event) {
    if (!m_bMouseEventEffect) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The tile passes itself as sender, by which a grid recognises its own tiles. Here it only
    // frames itself; taking the frame off the previously selected tile is the work of the
    // observing grid.
    NotificationCenter::defaultCenter().post(QLatin1String(kSelectScannedImageNotification), this,
                                             {{QLatin1String(kSelectedPageNumberKey), m_iPageNumber}});
    setViewFrameType(1);
}

QVScanPreviewWndControllerGannet::QVScanPreviewWndControllerGannet(
    const QString& layoutName, QVScanImagePreviewGannet::ImageSource images)
    : m_layoutName(layoutName), m_images(std::move(images)) {}

QVScanPreviewWndControllerGannet::~QVScanPreviewWndControllerGannet() {
    // A view that has been given a parent belongs to that parent. This lets newTile use a
    // short-lived controller: the tile is placed in the grid before the controller is destroyed,
    // and so survives it.
    if (m_viewMainView && !m_viewMainView->parent()) delete m_viewMainView.data();
}

bool QVScanPreviewWndControllerGannet::loadWindow() {
    if (m_viewMainView) return true;
    if (m_layoutName != QLatin1String(kScanPreviewTileLayout)) return false;
    m_viewMainView = new QVScanImagePreviewGannet(m_images);
    return true;
}

void QVContinueScanBackgroundView::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter p(this);
    p.fillRect(rect(), kTileGrey);
}

namespace {
// Lets the scroll area lay its bar over the tiles instead of beside them.
class OverlayScrollerStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == QStyle::SH_ScrollBar_Transient) return 1;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

constexpr int kMostTiles = 150;
constexpr int kTrimmedTiles = 50;
// True for types up to 29 and for 50 to 52: type 17 passes, while 32 is mobile and 40 lies outside
// both ranges. Type 0, the answer when no hardware type source was given, passes too.
bool sheetFedNotMobile(int hw) {
    return (hw < 40 || (hw >= 50 && hw <= 52)) && !isMobileGroup(hw);
}
} // namespace

QVScanWindowScrollerViewGannet::QVScanWindowScrollerViewGannet(Context context, QWidget* parent)
    : QScrollArea(parent), m_context(std::move(context)),
      m_viewContentView(new QVContinueScanBackgroundView) {
    // Missing callbacks are replaced by fixed answers, so the rest of the class calls them without
    // a test.
    if (!m_context.hardwareType) m_context.hardwareType = [] { return 0; };
    if (!m_context.longPage) m_context.longPage = [] { return false; };
    setWidget(m_viewContentView);
    // The arrow keys reach the grid through its window, which passes them on.
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Notifications reach every observer of this name, so the sender is compared with the tiles
    // held here, and a click in another grid changes nothing.
    m_selectObserver = NotificationCenter::defaultCenter().addObserver(
        QLatin1String(kSelectScannedImageNotification), nullptr, [this](const Notification& n) {
            for (auto* t : m_arrScanPreviewList)
                if (t == n.sender) {
                    drawPageFrameWithSelectIndex(
                        n.userInfo.value(QLatin1String(kSelectedPageNumberKey)).toInt());
                    return;
                }
        });
}

QVScanWindowScrollerViewGannet::~QVScanWindowScrollerViewGannet() {
    // The handler captures this object, so it must be removed before the object is gone.
    NotificationCenter::defaultCenter().removeObserver(m_selectObserver);
    for (auto* t : m_arrScanPreviewList)
        t->stopViewAnimation();
    // The overlay style goes before the widgets that use it.
    if (m_overlayStyle) {
        verticalScrollBar()->setStyle(nullptr);
        setStyle(nullptr);
    }
}

// Makes a tile owned by the content view but not yet in the list; append does the rest. It also
// records the tile size, without which resetSubviewLayout does nothing.
QVScanImagePreviewGannet* QVScanWindowScrollerViewGannet::newTile() {
    QVScanPreviewWndControllerGannet controller(QLatin1String(kScanPreviewTileLayout), m_context.images);
    if (!controller.loadWindow()) return nullptr;
    QVScanImagePreviewGannet* tile = controller.getMainView();
    tile->setParent(m_viewContentView);
    tile->setDefaultLayoutFrame();
    m_sizeSubviewSize = tile->size();
    return tile;
}

void QVScanWindowScrollerViewGannet::append(QVScanImagePreviewGannet* tile, bool trim) {
    // Numbers follow the last tile, not the count, so they run on after old tiles are dropped:
    // when 151 pages are cut to pages 51 to 151, the next is still 152. An empty list starts again
    // at 1.
    tile->setPageNumber(m_arrScanPreviewList.empty() ? 1 : m_arrScanPreviewList.back()->getPageNumber() + 1);
    m_arrScanPreviewList.push_back(tile);
    // A child added to a parent that is already visible stays hidden until it is shown.
    tile->show();
    if (trim && int(m_arrScanPreviewList.size()) > kMostTiles) {
        bool selectedGone = false;
        for (int i = 0; i < kTrimmedTiles; ++i) {
            QVScanImagePreviewGannet* old = m_arrScanPreviewList[size_t(i)];
            // The page number must be read before the tile is deleted; if the selected page was
            // among those dropped, the selection moves to the oldest page left.
            selectedGone = selectedGone || old->getPageNumber() == m_iCurrentSelectPage;
            old->stopViewAnimation();
            delete old;
        }
        m_arrScanPreviewList.erase(m_arrScanPreviewList.begin(),
                                   m_arrScanPreviewList.begin() + kTrimmedTiles);
        if (selectedGone) m_iCurrentSelectPage = m_arrScanPreviewList.front()->getPageNumber();
    }
    resetSubviewLayout();
}

void QVScanWindowScrollerViewGannet::addScanningTile(bool timed) {
    const int hw = m_context.hardwareType();
    // These models keep one scanning tile at a time: if the last one is still scanning, it serves
    // for this request as well. For other models each call adds a tile.
    if (!m_arrScanPreviewList.empty() && sheetFedNotMobile(hw) &&
        m_arrScanPreviewList.back()->getViewStatus() == kTileScanning)
        return;
    QVScanImagePreviewGannet* tile = newTile();
    if (!tile) return;
    append(tile, true);
    // A countdown tile gets the scanning frames as well, because it changes to the scanning
    // animation by itself when its countdown ends.
    for (const QString& name : scanAnimationFrameNames(hw, m_context.longPage()))
        tile->addAnimationImages(timed ? name + QStringLiteral(".png") : name);
    if (timed)
        tile->setAnimationWithCountdownTime(m_iCountdownTime);
    else
        tile->setAnimation();
}

void QVScanWindowScrollerViewGannet::createSubviewWithUIController() {
    addScanningTile(false);
}

void QVScanWindowScrollerViewGannet::createSubviewWithUIControllerForTimerScan() {
    addScanningTile(true);
}

void QVScanWindowScrollerViewGannet::createClass1SubviewWithUIController() {
    QVScanImagePreviewGannet* tile = newTile();
    if (!tile) return;
    append(tile, true);
    for (const QString& name : class1FrameNames())
        tile->addAnimationImages(name);
    tile->setClass1Animation();
}

void QVScanWindowScrollerViewGannet::setPreviewImageForCropSelectWnd(const QImage& image) {
    if (image.isNull()) return;
    QVScanImagePreviewGannet* tile = newTile();
    if (!tile) return;
    // Not trimmed: here the grid may grow beyond kMostTiles and keeps its first pages.
    append(tile, false);
    tile->setViewImage(image, kTilePage);
}

void QVScanWindowScrollerViewGannet::drawCountdownAnimation(double remaining) {
    if (m_arrScanPreviewList.empty()) return;
    QVScanImagePreviewGannet* last = m_arrScanPreviewList.back();
    if (last->getViewStatus() == kTileCountdown) last->startCountdownAnimation(remaining);
}

// Leaves the layout as it is, so a caller that keeps the grid on screen must call
// resetSubviewLayout, as removeLastViewForContinueScan does.
void QVScanWindowScrollerViewGannet::removeLastSubView() {
    if (m_arrScanPreviewList.empty()) return;
    QVScanImagePreviewGannet* last = m_arrScanPreviewList.back();
    last->stopViewAnimation();
    m_arrScanPreviewList.pop_back();
    delete last;
}

// Removes only a tile that is still waiting or animated; when the last tile already shows a page,
// nothing is taken away.
void QVScanWindowScrollerViewGannet::removeLastViewForContinueScan() {
    if (m_arrScanPreviewList.empty() || m_arrScanPreviewList.back()->getViewStatus() == kTilePage) return;
    removeLastSubView();
    resetSubviewLayout();
}

void QVScanWindowScrollerViewGannet::stopLastViewAnimation() {
    if (!m_arrScanPreviewList.empty()) m_arrScanPreviewList.back()->stopViewAnimation();
}

int QVScanWindowScrollerViewGannet::viewStateOfIndexView(int index) const {
    const QVScanImagePreviewGannet* t = tile(index);
    return t ? t->getViewStatus() : -1;
}

QVScanImagePreviewGannet* QVScanWindowScrollerViewGannet::tile(int index) const {
    return index >= 0 && index < subviewsCount() ? m_arrScanPreviewList[size_t(index)] : nullptr;
}

void QVScanWindowScrollerViewGannet::resetScrollView() {
    for (auto* t : m_arrScanPreviewList) {
        t->stopViewAnimation();
        delete t;
    }
    m_arrScanPreviewList.clear();
    resetSubviewLayout();
}

void QVScanWindowScrollerViewGannet::setMouseEffect(bool on) {
    for (auto* t : m_arrScanPreviewList)
        t->setMouseEventEffect(on);
}

void QVScanWindowScrollerViewGannet::setAllSubviewsFrame(bool on) {
    for (auto* t : m_arrScanPreviewList)
        t->setDrawFrame(on);
    m_viewContentView->update();
}

// Clears every frame first, so at most one tile is framed. An unknown page leaves -1 as the
// selection, which lies below the first page number and makes keyDownWithChar ignore keys.
void QVScanWindowScrollerViewGannet::drawPageFrameWithSelectIndex(int page) {
    m_iCurrentSelectPage = page;
    for (auto* t : m_arrScanPreviewList)
        t->setViewFrameType(0);
    for (auto* t : m_arrScanPreviewList)
        if (t->getPageNumber() == page) {
            t->setViewFrameType(1);
            return;
        }
    m_iCurrentSelectPage = -1;
}

// Leaves scrollBarShown unset, since that answer is itself worked out from this geometry and the
// number of tiles.
GridGeometry QVScanWindowScrollerViewGannet::geometry() const {
    GridGeometry g;
    g.grid = viewport()->size();
    g.tile = m_sizeSubviewSize;
    g.minWidth = m_iMinWidth;
    // The legacy bar's width, whatever the style shows.
    g.scrollerWidth = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    g.centreVertically = m_bVerticalCenter;
    g.rightToLeft = layoutDirection() == Qt::RightToLeft;
    g.overlayScroller = m_scrollerStyle == ScrollerStyle::Overlay;
    return g;
}

bool QVScanWindowScrollerViewGannet::scrollBarShouldBeDisplayed() const {
    return gridScrollBarShown(subviewsCount(), geometry());
}

void QVScanWindowScrollerViewGannet::setScrollerStyle(ScrollerStyle style) {
    m_scrollerStyle = style;
    if (style == ScrollerStyle::Overlay) {
        if (!m_overlayStyle) m_overlayStyle = std::make_unique<OverlayScrollerStyle>();
        setStyle(m_overlayStyle.get());
        // A style set on a widget does not pass to its children, so the bar needs it separately.
        // Neither widget takes ownership; the style object stays in m_overlayStyle even after a
        // change back.
        verticalScrollBar()->setStyle(m_overlayStyle.get());
    } else {
        setStyle(nullptr);
        verticalScrollBar()->setStyle(nullptr);
    }
    resetSubviewLayout();
}

void QVScanWindowScrollerViewGannet::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    resetSubviewLayout();
}

void QVScanWindowScrollerViewGannet::resetSubviewLayout() {
    if (m_sizeSubviewSize.width() <= 0) return;
    GridGeometry g = geometry();
    // Whether the bar shows must be settled before the layout, which receives it as part of its
    // input.
    g.scrollBarShown = gridScrollBarShown(subviewsCount(), g);
    const GridLayout layout = layoutPreviewGrid(subviewsCount(), g);
    m_iColumnCount = layout.columns;
    m_viewContentView->resize(std::max(m_viewContentView->width(), g.grid.width()), layout.contentHeight);
    for (size_t i = 0; i < layout.tiles.size(); ++i) {
        // For example, with a content height of 320, a tile of height 150 at y 160 from the bottom
        // is moved to 320 - 160 - 150 = 10 from the top.
        const QRect& r = layout.tiles[i];
        // The layout counts y from the bottom.
        m_arrScanPreviewList[i]->move(r.x(), layout.contentHeight - r.y() - r.height());
    }
}

QVContinueScanInfoView::QVContinueScanInfoView(QWidget* parent)
    : QWidget(parent), m_txtFinishTitle(new QLabel(this)), m_txtFinishMsg(new QLabel(this)),
      m_txtQuitTitle(new QLabel(this)), m_txtQuitMsg(new QLabel(this)) {
    m_txtFinishMsg->setWordWrap(true);
    m_txtQuitMsg->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    for (QLabel* l : {m_txtFinishTitle, m_txtFinishMsg, m_txtQuitTitle, m_txtQuitMsg})
        layout->addWidget(l);
}

// Takes the finish defaults from what the labels show at this moment, so it must run before a
// setter puts in a text for one occasion. The setters return to these defaults when given an empty
// text.
void QVContinueScanInfoView::getDefaultString() {
    m_strFinishTitle = m_txtFinishTitle->text();
    m_strFinishMsg = m_txtFinishMsg->text();
    m_strQuitTitle = QVMonitorWndController::text(QStringLiteral("ContinueWndStopTitleFinch"));
    m_strQuitMsg = QVMonitorWndController::text(QStringLiteral("CancelScanMsg"));
}

void QVContinueScanInfoView::setFinishTitle(const QString& text) {
    m_txtFinishTitle->setText(text.isEmpty() ? m_strFinishTitle : text);
}

void QVContinueScanInfoView::setFinishMessage(const QString& text) {
    m_txtFinishMsg->setText(text.isEmpty() ? m_strFinishMsg : text);
}

void QVContinueScanInfoView::setFinishHidden(bool hidden) {
    m_txtFinishTitle->setHidden(hidden);
    m_txtFinishMsg->setHidden(hidden);
}

void QVContinueScanInfoView::setQuitTitle(const QString& text) {
    m_txtQuitTitle->setText(text.isEmpty() ? m_strQuitTitle : text);
}

void QVContinueScanInfoView::setQuitMessage(const QString& text) {
    m_txtQuitMsg->setText(text.isEmpty() ? m_strQuitMsg : text);
}

bool QVContinueScanInfoView::event(QEvent* event) {
    // Taken out of its window: the tool tips of its targets go.
    if (event->type() == QEvent::ParentChange && !parentWidget())
        for (const QPointer<QWidget>& w : m_toolTipTargets)
            if (w) w->setToolTip(QString());
    return QWidget::event(event);
}

// Moves the selection by one arrow key. It stays where it is when nothing is selected, when the
// target lies outside the pages held, or when the target tile does not show a page yet.
void QVScanWindowScrollerViewGannet::keyDownWithChar(char16_t key) {
    constexpr char16_t up = 0xF700, down = 0xF701, left = 0xF702, right = 0xF703;
    if (m_arrScanPreviewList.empty()) return;
    const int first = m_arrScanPreviewList.front()->getPageNumber();
    const int last = m_arrScanPreviewList.back()->getPageNumber();
    const int selected = m_iCurrentSelectPage;
    if (selected < first) return;
    const int columns = std::max(1, m_iColumnCount);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int hw = m_context.hardwareType();
    int target = 0;
    if (hw < 150 && !(hw >= 31 && hw <= 39)) {
        // Page-number navigation; rows are counted from the first page shown.
        const int firstShown = last >= 151 ? last - 149 : 1;
        if (key == up)
            target = selected - columns;
        else if (key == right)
            target = rtl ? selected - 1 : selected + 1;
        else if (key == left)
            target = rtl ? selected + 1 : selected - 1;
        else if (key == down) {
            target = selected + columns;
            // Down from a row above the last goes to the last page when no page lies directly
            // below. With 10 pages in 4 columns, page 7 aims at 11 and lands on 10, while page 9
            // is already in the last row and stays.
            if (target > last) {
                if ((last - firstShown) / columns == (selected - firstShown) / columns) return;
                target = last;
            }
        }
    } else {
        // Index navigation over tiles that may carry no page number.
        const int count = subviewsCount();
        int index = -1;
        for (int i = 0; i < count; ++i)
            if (m_arrScanPreviewList[size_t(i)]->getPageNumber() == selected) index = i;
        if (index < 0) return;
        auto numbered = [&](int i) {
            return i >= 0 && i < count && m_arrScanPreviewList[size_t(i)]->getPageNumber() > 0;
        };
        int j = -1;
        if (key == up) {
            j = index - columns;
            if (j >= 0 && !numbered(j)) {
                // The tile above has no number, so the search starts at the right end of its row,
                // or at the last tile if that comes first, and walks back to a numbered one.
                j = std::min(count - 1, j / columns * columns + columns - 1);
                while (j >= 0 && !numbered(j))
                    --j;
            }
        } else if (key == left) {
            j = index - 1;
            while (j >= 0 && !numbered(j))
                --j;
        } else if (key == down) {
            j = index + columns;
            // With nothing usable directly below, the search starts at the beginning of that row.
            // With 9 tiles in 4 columns, index 5 aims at 9, which does not exist, and falls back
            // to 9 / 4 * 4 = 8, the last tile.
            if (!numbered(j)) j = j / columns * columns;
            while (j < count && !numbered(j))
                ++j;
            if (j >= count) j = -1;
        } else if (key == right) {
            j = index + 1;
            while (j < count && !numbered(j))
                ++j;
            if (j >= count) j = -1;
        }
        if (j < 0) return;
        target = m_arrScanPreviewList[size_t(j)]->getPageNumber();
    }
    // Also catches other keys in page-number navigation, where the target is still 0.
    if (target < first || target > last) return;
    for (auto* t : m_arrScanPreviewList)
        if (t->getPageNumber() == target) {
            if (t->getViewStatus() != kTilePage) return;
            drawPageFrameWithSelectIndex(target);
            ensureWidgetVisible(t);
            return;
        }
}

} // namespace qv::resident::scan
