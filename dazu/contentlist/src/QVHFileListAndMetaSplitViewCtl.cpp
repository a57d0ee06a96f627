/*
 * Keeps a file list and a metadata panel side by side in a splitter, remembers the panel's width
 * per document type, and lays out the view shown when there are no synced files. A change of the
 * shown-flag in the defaults arrives queued at observeValue, which switches the panel and animates
 * the divider; a drag by the user goes through splitViewDidResizeSubviews into the stored width.
 * Both use one measure, the position of the drawn divider line, which setDividerPosition writes
 * and dividerPosition and panelWidth read. Widths are not stored from there before the first
 * appearance or during an animation, so passing values do not replace the user's.
 */
#include "dazu/contentlist/QVHFileListAndMetaSplitViewCtl.h"

#include "dazu/common/QVHCommon.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/UI/QVButtons.h"

#include "QVDispatch/NotificationCenter.h"
#include "qv/defaults/Defaults.h"

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QSplitterHandle>

#include <algorithm>
#include <cmath>

namespace qv::dazu {

namespace {

qv::Defaults* defaults() {
    return qv::Defaults::standard();
}

// The divider's handle: its line in the middle, grabbed across the whole handle.
class MetaDividerHandle : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const bool dark = QVHCommon::isDarkMode();
        p.fillRect(rect(), palette().color(QPalette::Window));
        // The visible line is one pixel wide and sits kGrabBeyondLine into the handle;
        // dividerPosition() adds the same offset, so the two must change together.
        p.fillRect(QRect(QVHMetaSplitView::kGrabBeyondLine, 0, 1, height()),
                   dark ? QColor(70, 70, 70) : QColor(212, 212, 212));
    }
};

// The drawn tip picture of the no-file view: a card with a pointer, light or dark, mirrored for
// right-to-left.
QImage drawnTip(bool dark, bool arabic, const QSize& size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor line = dark ? QColor(190, 190, 190) : QColor(120, 120, 120);
    const QColor fill = dark ? QColor(60, 60, 60) : QColor(240, 244, 248);
    const QColor accent(115, 187, 217);
    // Placed by fractions, so the drawing fits either theme's size. At 300 by 90 the card starts
    // at (45, 13.5) and measures 165 by 63.
    const QRectF card(size.width() * 0.15, size.height() * 0.15, size.width() * 0.55, size.height() * 0.7);
    p.setPen(QPen(line, 2));
    p.setBrush(fill);
    p.drawRoundedRect(card, 6, 6);
    p.setPen(QPen(accent, 3));
    // Three text lines at 0.3, 0.5 and 0.7 of the card's height, each 12 shorter than the one
    // above.
    for (int i = 0; i < 3; ++i) {
        const double y = card.top() + card.height() * (0.3 + 0.2 * i);
        p.drawLine(QPointF(card.left() + 10, y), QPointF(card.right() - 10 - 12 * i, y));
    }
    // The tip points left at the card. At width 300 the card ends at 210, the tip lies at 234 and
    // the base at 270.
    QPainterPath arrow;
    const double ax = card.right() + size.width() * 0.08;
    arrow.moveTo(ax, size.height() * 0.5);
    arrow.lineTo(ax + size.width() * 0.12, size.height() * 0.35);
    arrow.lineTo(ax + size.width() * 0.12, size.height() * 0.65);
    arrow.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawPath(arrow);
    // The painter must let go of the image before it is mirrored or returned.
    p.end();
    return arabic ? image.mirrored(true, false) : image;
}

} // namespace

// ---- the split view ----------------------------------------------------------------------------

QVHMetaSplitView::QVHMetaSplitView(QWidget* parent) : QSplitter(Qt::Horizontal, parent) {
    setObjectName(QStringLiteral("dataDetailInfoSplitView"));
    setHandleWidth(kHandleWidth);
    // Qt mirrors a splitter in right-to-left once more; the panel stays on the right.
    setLayoutDirection(Qt::LeftToRight);
}

QSplitterHandle* QVHMetaSplitView::createHandle() {
    return new MetaDividerHandle(orientation(), this);
}

QVHFileListAndMetaSplitViewCtl::QVHFileListAndMetaSplitViewCtl(QVHFileListViewCtl* list, QVHMetaPanel* panel,
                                                               QWidget* parent)
    : QWidget(parent), list_(list), panel_(panel) {
    setObjectName(QStringLiteral("QVHFileListAndMetaSplitViewCtl"));
    // The list goes in first and the panel second: sizes()[0] and sizes()[1] are read in that
    // order wherever the divider is measured.
    dataDetailInfoSplitView = new QVHMetaSplitView(this);
    if (list) dataDetailInfoSplitView->addWidget(list);
    if (panel_ && panel_->view()) dataDetailInfoSplitView->addWidget(panel_->view());
    // Only the list stretches, so extra room does not widen the panel.
    dataDetailInfoSplitView->setStretchFactor(0, 1);
    dataDetailInfoSplitView->setStretchFactor(1, 0);
    // Lets the panel shrink to size 0, which panelWidth() reports as no panel.
    dataDetailInfoSplitView->setChildrenCollapsible(true);
    connect(dataDetailInfoSplitView, &QSplitter::splitterMoved, this,
            [this] { splitViewDidResizeSubviews(); });
    viewDidLoad();
}

QVHFileListAndMetaSplitViewCtl::~QVHFileListAndMetaSplitViewCtl() {
    // The defaults object is shared and outlives this widget; both it and a running animation must
    // stop calling in before the members go.
    QObject::disconnect(defaultsConnection_);
    if (animation_) animation_->stop();
}

void QVHFileListAndMetaSplitViewCtl::viewDidLoad() {
    if (loaded_) return;
    loaded_ = true;
    // The split view starts 2 pixels in from the left; resizeEvent uses the same geometry, and the
    // width is kept from going negative while the widget is narrower than that.
    dataDetailInfoSplitView->setGeometry(2, 0, std::max(0, width() - 2), height());
    defaultsConnection_ = connect(
        defaults(), &qv::Defaults::valueChanged, this,
        [this](const QString& key) {
            // Delivery is queued and the value is read on arrival. After two quick toggles both
            // deliveries see the final value, and the second finds the panel already in that
            // state.
            if (key == QLatin1String(MetaSplitKey::metaInfosViewIsShownKey))
                observeValue(key, defaults()->value(key));
        },
        Qt::QueuedConnection);
    // List and panel keep the handler and may call it after this widget is gone, so it holds a
    // QPointer instead of this.
    QPointer<QVHFileListAndMetaSplitViewCtl> self(this);
    auto handler = [self](QVHPanelDocType type) {
        if (self && self->panel_) self->expandMetaView(self->panel_->storedWidth(type));
    };
    if (list_) list_->setExpandMetaViewHandler(handler);
    if (panel_) panel_->setExpandMetaViewHandler(handler);
}

void QVHFileListAndMetaSplitViewCtl::viewDidAppear() {
    // The panel opens at the width stored for it, measured as the split view stores it: the
    // panel's own view is the handle's grab zone narrower, so taking the view's width would widen
    // the stored width by that zone at every appearance.
    if (!_isDidAppear && panel_ && panel_->shownByDefaults() && panel_->isMetaViewShown() && !isAnimating())
        setDividerPosition(positionForPanel(panel_->storedWidth(panel_->currentContentType())));
    // From here on splitViewDidResizeSubviews may store widths. Layout passes before the first
    // appearance must not overwrite the width the panel is about to open with.
    _isDidAppear = true;
}

// On hiding, only the width for the type none is stored here; a panel showing another type is left
// out.
void QVHFileListAndMetaSplitViewCtl::viewDidDisappear() {
    if (!panel_ || !panel_->isMetaViewShown() || panel_->currentContentType() != QVHPanelDocType::none)
        return;
    if (const int w = panelWidth(); w > 0) panel_->storeWidth(w, QVHPanelDocType::none);
}

void QVHFileListAndMetaSplitViewCtl::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    viewDidAppear();
}

void QVHFileListAndMetaSplitViewCtl::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    viewDidDisappear();
}

void QVHFileListAndMetaSplitViewCtl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Measured before the split view gets its new geometry, which would already have redistributed
    // the sizes.
    const int oldPanel = panelWidth();
    dataDetailInfoSplitView->setGeometry(2, 0, std::max(0, width() - 2), height());
    // The panel keeps its width; the list takes the change.
    if (!isAnimating() && oldPanel >= 0 && event->oldSize().isValid())
        setDividerPosition(dataDetailInfoSplitView->width() - oldPanel - 1);
    splitViewDidResizeSubviews();
}

int QVHFileListAndMetaSplitViewCtl::dividerPosition() const {
    const QList<int> sizes = dataDetailInfoSplitView->sizes();
    // The list's width ends where the handle begins; the offset leads from there to the drawn
    // line.
    return sizes.isEmpty() ? 0 : sizes[0] + QVHMetaSplitView::kGrabBeyondLine;
}

int QVHFileListAndMetaSplitViewCtl::panelWidth() const {
    const QList<int> sizes = dataDetailInfoSplitView->sizes();
    if (sizes.size() < 2 || sizes[1] == 0) return 0;
    // What lies right of the one-pixel line, hence the 1. It includes the handle's grab zone and
    // is therefore more than the panel view's own width.
    return dataDetailInfoSplitView->width() - dividerPosition() - 1;
}

void QVHFileListAndMetaSplitViewCtl::setDividerPosition(int position) {
    const int total = dataDetailInfoSplitView->width();
    // Undoes the offset that dividerPosition() adds. Both sizes are held at 0 or above, so a
    // position past either end gives the splitter no negative size.
    const int left = std::clamp(position - QVHMetaSplitView::kGrabBeyondLine, 0, total);
    const int right = std::max(0, total - left - QVHMetaSplitView::kHandleWidth);
    dataDetailInfoSplitView->setSizes({left, right});
}

QRect QVHFileListAndMetaSplitViewCtl::effectiveRect(const QRect& drawnRect) {
    // Widens the drawn line by the grab distance on both sides: x 100 and width 1 become x 100 -
    // grab and width 1 + 2 * grab.
    const int grab = QVHMetaSplitView::kGrabBeyondLine;
    return QRect(drawnRect.x() - grab, drawnRect.y(), drawnRect.width() + 2 * grab, drawnRect.height());
}

void QVHFileListAndMetaSplitViewCtl::expandMetaView(double width) {
    if (!panel_) return;
    // Compared in whole pixels, so 299.6 matches a panel of 300. A match starts no animation and
    // so sends no end notification either.
    if (panelWidth() == int(std::lround(width))) return;
    animateDivider(positionForPanel(width));
}

int QVHFileListAndMetaSplitViewCtl::positionForPanel(double width) const {
    // From the split view's own width, so that the panel gets the width asked for.
    int position = dataDetailInfoSplitView->width() - int(std::lround(width)) - 1;
    if (qv::appkit::isArabicOC()) position -= 2;
    return position;
}

void QVHFileListAndMetaSplitViewCtl::animateDivider(int position) {
    // Stopping an animation early does not emit finished, so only a run that reaches its end posts
    // the notification and clears the flag below.
    if (animation_) animation_->stop();
    auto* animation = new QVariantAnimation(this);
    animation_ = animation;
    ++animationsStarted_;
    animation->setDuration(kAnimationMs);
    // Starts from where the divider is now, so a run that replaces a half-finished one continues
    // without a jump.
    animation->setStartValue(dividerPosition());
    animation->setEndValue(position);
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setDividerPosition(value.toInt()); });
    connect(animation, &QVariantAnimation::finished, this, [this, animation] {
        // The pointer is cleared only if it still names this run; a newer animation keeps its own.
        // Deletion is deferred because the object is still emitting its signal.
        if (animation_ == animation) animation_ = nullptr;
        animation->deleteLater();
        NotificationCenter::defaultCenter().post(
            QLatin1String(MetaSplitKey::metaInfosViewchangeConstraintKey));
        defaults()->setValue(QLatin1String(MetaSplitKey::showOrHideMetaInfosViewIsAnimatedKey), false);
        emit animationFinished();
    });
    animation->start();
}

void QVHFileListAndMetaSplitViewCtl::observeValue(const QString& keyPath, const QVariant& newValue) {
    if (keyPath != QLatin1String(MetaSplitKey::metaInfosViewIsShownKey) || !panel_) return;
    // A value that is not a bool is ignored. An invalid QVariant would otherwise read as false and
    // collapse the panel.
    if (newValue.typeId() != QMetaType::Bool) return;
    // Acts only where the flag and the panel disagree, so a repeated value starts nothing.
    if (newValue.toBool() && !panel_->isMetaViewShown()) {
        panel_->expandMetaView();
        expandMetaView(panel_->storedWidth(panel_->currentContentType()));
    } else if (!newValue.toBool() && panel_->isMetaViewShown()) {
        panel_->collapseMetaView();
        // The split view's full width as the end position leaves the panel no room. A panel that
        // already has no width needs no animation.
        if (panel_->metaViewWidth()) animateDivider(dataDetailInfoSplitView->width());
    }
}

void QVHFileListAndMetaSplitViewCtl::splitViewDidResizeSubviews() {
    if (!_isDidAppear || isAnimating() || !panel_ || !panel_->shownByDefaults()) return;
    // A width of 0 means the panel is closed; storing it would make the next opening invisible.
    if (const int w = panelWidth(); w > 0) panel_->storeWidth(w, panel_->currentContentType());
}

// ---- the no-file view --------------------------------------------------------------------------

std::function<QImage(const QString&)>& QVHFileListNoFileForSyncViewCtl::imageNamed() {
    // Returned by reference so that the lookup can be replaced. The default asks the application's
    // loader at each call and gives a null image without one, which makes the callers draw their
    // own picture.
    static std::function<QImage(const QString&)> named = [](const QString& name) {
        const auto& app = QVColorImageButton::imageNamed();
        return app ? app(name) : QImage();
    };
    return named;
}

std::function<QString(const QString&)>& QVHFileListNoFileForSyncViewCtl::localize() {
    static std::function<QString(const QString&)> texts = [](const QString& key) {
        return routesLocalizer()(key);
    };
    return texts;
}

QVHFileListNoFileForSyncViewCtl::QVHFileListNoFileForSyncViewCtl(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("QVHFileListNoFileForSync"));
    setAutoFillBackground(true);
    imageData = new QLabel(this);
    imageData->setObjectName(QStringLiteral("imageData"));
    // The picture's y of 40 is the fixed top of the stack; updateUI sets the x and derives the
    // places of the other widgets from this one.
    imageData->setGeometry(0, 40, 96, 96);
    auto text = [this](const char* name, const char* key) {
        auto* label = new QLabel(localize()(QLatin1String(key)), this);
        label->setObjectName(QLatin1String(name));
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        return label;
    };
    txtNofileTitle = text("txtNofileTitle", "IDS_DATASYNCED_NODATA_MSG_ONE");
    QFont bold = txtNofileTitle->font();
    bold.setBold(true);
    txtNofileTitle->setFont(bold);
    txtTitle = text("txtTitle", "IDS_DATASYNCED_NODATA_MSG");
    txtProfileTitle = text("txtProfileTitle", "IDS_DATASYNCED_NODATA_PROFILE_MSG");
    txtProfileScanTitle = text("txtProfileScanTitle", "IDS_DATASYNCED_NODATA_PROFILESCAN_MSG");
    imageNoDataTip = new QLabel(this);
    imageNoDataTip->setObjectName(QStringLiteral("imageNoDataTip"));
    imageNoDataTip->setScaledContents(true);
    imageNoDataTip->setGeometry(0, 0, 300, 90);
    // Taken before setImage() resizes the label. The dark tip is 20 narrower than this base, so
    // reading the width again later would shrink it at each change to dark.
    _imageViewWidth = imageNoDataTip->width();
    QImage picture = imageNamed()(QStringLiteral("icn_dataSync_noFile"));
    if (picture.isNull()) {
        picture = QImage(96, 96, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(115, 187, 217), 4));
        p.drawRoundedRect(QRectF(18, 10, 60, 76), 8, 8);
        p.drawLine(QPointF(30, 48), QPointF(66, 48));
    }
    imageData->setPixmap(QPixmap::fromImage(picture));
    // Ends in updateUI(), which touches the labels, so it must come after they have been created.
    setImage();
    qv::appkit::addObserverForThemeChange(this);
}

QVHFileListNoFileForSyncViewCtl::~QVHFileListNoFileForSyncViewCtl() {
    qv::appkit::removeObserverForThemeChange(this);
}

void QVHFileListNoFileForSyncViewCtl::setImage() {
    const bool dark = QVHCommon::isDarkMode();
    const bool arabic = qv::appkit::isArabicOC();
    // Dark and Arabic together give icn_dataSync_noFile_tip_d_arb; light and left-to-right give
    // the plain name.
    tipImageName_ = QStringLiteral("icn_dataSync_noFile_tip") + (dark ? QStringLiteral("_d") : QString()) +
                    (arabic ? QStringLiteral("_arb") : QString());
    // With the base width of 300 this is 280 by 70 in dark and 300 by 90 in light; updateUI
    // repeats the same sizes.
    const QSize size = dark ? QSize(_imageViewWidth - 20, 70) : QSize(_imageViewWidth, 90);
    imageNoDataTip->resize(size);
    QImage tip = imageNamed()(tipImageName_);
    if (tip.isNull()) tip = drawnTip(dark, arabic, size);
    imageNoDataTip->setPixmap(QPixmap::fromImage(tip));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, dark ? QColor(30, 30, 30) : QColor(Qt::white));
    palette.setColor(QPalette::WindowText, dark ? QColor(225, 225, 225) : QColor(60, 60, 60));
    setPalette(palette);
    // The tip's height depends on the theme, so the texts below it have to be placed again.
    updateUI(width());
}

void QVHFileListNoFileForSyncViewCtl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Several layout passes before the queued step runs make one update with the latest width.
    _dictViewBoundsWidth.insert(QStringLiteral("ViewBoundsWidth"), width());
    QPointer<QVHFileListNoFileForSyncViewCtl> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            // The first queued step takes the latest width and empties the dictionary; steps
            // queued by earlier passes find it empty and leave.
            if (!self || self->_dictViewBoundsWidth.isEmpty()) return;
            const int w = self->_dictViewBoundsWidth.value(QStringLiteral("ViewBoundsWidth")).toInt();
            self->_dictViewBoundsWidth.clear();
            self->updateUI(w);
        },
        Qt::QueuedConnection);
}

void QVHFileListNoFileForSyncViewCtl::fit(QLabel* field, int width) {
    // Wrapping is switched off first, as an earlier narrow pass may have left it on and sizeHint
    // would not give the one-line width.
    field->setWordWrap(false);
    QSize size = field->sizeHint();
    // Keeps 10 pixels free on each side. In a view of 300 a text of 320 wraps to 280 at x 10 and
    // takes its height from that width.
    if (size.width() > width - 20) {
        field->setWordWrap(true);
        const int wrapped = std::max(0, width - 20);
        field->setGeometry(10, field->y(), wrapped, field->heightForWidth(wrapped));
        return;
    }
    // Centred, with an odd pixel going to the left: a text of 151 in a view of 300 gets x 75.
    field->setGeometry(int(std::ceil((width - size.width()) / 2.0)), field->y(), size.width(), size.height());
}

void QVHFileListNoFileForSyncViewCtl::updateUI(int viewWidth) {
    ++layoutCount_;
    const bool dark = QVHCommon::isDarkMode();
    imageData->move((viewWidth - imageData->width()) / 2, imageData->y());
    auto below = [](QWidget* w, const QWidget* above, int gap) {
        // QRect::bottom() is the last row inside the rectangle, hence the 1. The picture at y 40
        // with height 96 has bottom 135, so a gap of 10 puts the title at 146.
        w->move(w->x(), above->geometry().bottom() + 1 + gap);
    };
    // Works from top to bottom, fitting each text before the next widget is placed, because
    // wrapping changes the height the next one hangs from.
    fit(txtNofileTitle, viewWidth);
    below(txtNofileTitle, imageData, 10);
    fit(txtTitle, viewWidth);
    below(txtTitle, txtNofileTitle, 10);
    imageNoDataTip->resize(dark ? QSize(_imageViewWidth - 20, 70) : QSize(_imageViewWidth, 90));
    imageNoDataTip->move(int((viewWidth - imageNoDataTip->width()) / 2.0), imageNoDataTip->y());
    below(imageNoDataTip, txtTitle, dark ? 15 : 10);
    fit(txtProfileTitle, viewWidth);
    below(txtProfileTitle, imageNoDataTip, dark ? 20 : 0);
    fit(txtProfileScanTitle, viewWidth);
    below(txtProfileScanTitle, txtProfileTitle, 10);
    if (qv::appkit::isArabicOC()) {
        // Mirrors the texts within the view's width: x 75 with width 151 in a view of 300 becomes
        // 74, which moves the odd pixel to the other side.
        for (QLabel* field : {txtNofileTitle, txtTitle, txtProfileTitle, txtProfileScanTitle})
            field->move(viewWidth - field->x() - field->width(), field->y());
    }
}

} // namespace qv::dazu
