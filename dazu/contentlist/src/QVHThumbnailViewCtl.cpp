/*
 * Runs a grid of thumbnails whose tile size the user sets with a slider or two step buttons in a
 * bar along the bottom of the view. The size is one number in per cent, sliderBarValue; loadView()
 * takes it from the store, builds the bar and hands the grid its layout. Later changes from the
 * slider or a button go the same way: update the number, write it to the store, then let
 * changeThumbnailSize() alter the layout in place. The bar lies outside any layout manager, so it
 * is placed again whenever the view is resized.
 */
#include "dazu/contentlist/QVHThumbnailViewCtl.h"

#include "dazu/common/QVHCommon.h"
#include "dazu/common/Routes/ThemeColors.h"

#include "qv/defaults/Defaults.h"
#include "qv/plist/QtPlist.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLocale>
#include <QToolButton>

#include <cmath>

namespace qv::dazu {

namespace {
constexpr int kSliderBarHeight = 30;
// Per cent of the base tile width. The buttons move by kStep and stop at either end.
constexpr double kMinValue = 70, kMaxValue = 150, kStep = 10;

} // namespace

QVHThumbnailViewCtl::SizeStore QVHThumbnailViewCtl::defaultSizeStore() {
    // Both closures hold their own copy of the key, because they go on being called after this
    // function has returned.
    const QString key = QLatin1String(ThumbnailDefaultsKey::thumbnailViewSliderBarValue);
    return {[key] { return qv::Defaults::standard()->value(key); },
            [key](double value) { qv::Defaults::standard()->setValue(key, value); }};
}

QVHThumbnailViewCtl::QVHThumbnailViewCtl(Environment environment, SizeStore store)
    : QVHCollectionViewCtl(QVHCollectionStyle::thumbnail, std::move(environment)), store_(std::move(store)) {}

QVHThumbnailViewCtl::~QVHThumbnailViewCtl() = default;

QString QVHThumbnailViewCtl::sliderToolTip(double value, bool arabic) {
    // The fraction is cut off, not rounded, so 93.5 shows as 93. In Arabic the number is written
    // by the Arabic locale.
    const qint64 whole = qint64(std::trunc(value));
    return arabic ? QLocale(QLocale::Arabic).toString(whole) : QString::number(whole);
}

void QVHThumbnailViewCtl::loadView() {
    QVHCollectionViewCtl::loadView();
    // Without a read function the variant stays invalid, fails the number test below and the size
    // becomes 100.
    const QVariant stored = store_.read ? store_.read() : QVariant();
    // A stored flag, text or a value that is not finite is no size.
    sliderBarValue =
        qv::plist::variantIsPlainNumber(stored) && std::isfinite(stored.toDouble()) ? stored.toDouble() : 100;

    sliderView_ = new QWidget(view_);
    sliderView_->setObjectName(QStringLiteral("sliderView"));
    sliderView_->setAutoFillBackground(true);
    auto* bar = new QHBoxLayout(sliderView_);
    bar->setContentsMargins(8, 2, 8, 2);
    bar->addStretch(1);
    // This button carries the minus sign and makes the tiles smaller; zoomOutButton_ below carries
    // the plus and makes them larger.
    zoomInButton_ = new QToolButton(sliderView_);
    zoomInButton_->setObjectName(QStringLiteral("zoomIn"));
    zoomInButton_->setText(QStringLiteral("\u2212"));
    zoomInButton_->setAutoRaise(true);
    slider_ = new QSlider(Qt::Horizontal, sliderView_);
    slider_->setObjectName(QStringLiteral("slider"));
    // Tenths of a per cent, so that a value such as 93.5 survives.
    slider_->setRange(int(kMinValue * 10), int(kMaxValue * 10));
    slider_->setFixedWidth(120);
    zoomOutButton_ = new QToolButton(sliderView_);
    zoomOutButton_->setObjectName(QStringLiteral("zoomOut"));
    zoomOutButton_->setText(QStringLiteral("+"));
    zoomOutButton_->setAutoRaise(true);
    bar->addWidget(zoomInButton_);
    bar->addWidget(slider_);
    bar->addWidget(zoomOutButton_);
    QObject::connect(zoomInButton_, &QToolButton::clicked, this, [this] { zoomIn(); });
    QObject::connect(zoomOutButton_, &QToolButton::clicked, this, [this] { zoomOut(); });
    // valueChanged also fires when code sets the slider. The flag lets only the user's own moves
    // reach sliderBarChange(), which would otherwise store the value again and resize the grid.
    QObject::connect(slider_, &QSlider::valueChanged, this, [this](int tenths) {
        if (!settingSlider_) sliderBarChange(tenths);
    });
    // Runs after the connection is made, so it relies on settingSlider_ to keep the value just
    // read from being written straight back.
    setSliderValue(sliderBarValue);

    const bool arabic = QVHSummaryAndThumbnailEventView::isArabicLanguage();
    // The grid starts grouped, with section headers, and runs from right to left for Arabic.
    eventView_->setCollectionViewLayout(SectionedLayout::thumbnail(sliderBarValue, true, arabic));
    slider_->setToolTip(sliderToolTip(sliderBarValue, arabic));
    placeSliderView();
}

// Does nothing until loadView() has made the slider. Rounding matters because a product such as
// 93.5 * 10 must land on 935 even if floating point leaves it a hair below.
void QVHThumbnailViewCtl::setSliderValue(double value) {
    if (!slider_) return;
    settingSlider_ = true;
    slider_->setValue(int(std::lround(value * 10)));
    settingSlider_ = false;
}

void QVHThumbnailViewCtl::sliderBarChange(int tenths) {
    // Dividing by 10.0 keeps the tenth: 935 becomes 93.5. The slider already stands at this value,
    // so it is not set again.
    sliderBarValue = tenths / 10.0;
    if (store_.write) store_.write(sliderBarValue);
    changeThumbnailSize();
}

// Steps up to the next larger size. The last step may be a short one: 145 goes to 150, not 155. At
// 150 it returns early, so nothing is stored and no layout work is done.
void QVHThumbnailViewCtl::zoomOut() {
    if (sliderBarValue >= kMaxValue) return;
    sliderBarValue = std::min(sliderBarValue + kStep, kMaxValue);
    setSliderValue(sliderBarValue);
    if (store_.write) store_.write(sliderBarValue);
    changeThumbnailSize();
}

// Steps down in the same way: 75 goes to 70, and at 70 nothing happens.
void QVHThumbnailViewCtl::zoomIn() {
    if (sliderBarValue <= kMinValue) return;
    sliderBarValue = std::max(sliderBarValue - kStep, kMinValue);
    setSliderValue(sliderBarValue);
    if (store_.write) store_.write(sliderBarValue);
    changeThumbnailSize();
}

void QVHThumbnailViewCtl::changeThumbnailSize() {
    QVHSummaryAndThumbnailEventView* view = eventView();
    const QSizeF size = SectionedLayout::thumbnailItemSize(sliderBarValue);
    // This is a reference to the layout the view is using, so the rest of its settings stay as
    // they are. The view cannot notice a write to these fields, hence the explicit invalidation.
    SectionedLayout& layout = view->collectionViewLayout();
    layout.itemWidth = size.width();
    layout.itemHeight = size.height();
    view->invalidateLayout();
    if (slider_)
        slider_->setToolTip(
            sliderToolTip(sliderBarValue, QVHSummaryAndThumbnailEventView::isArabicLanguage()));
}

void QVHThumbnailViewCtl::setSliderHidden(bool hidden) {
    sliderHiddenByArea_ = hidden;
    updateSliderVisibility();
}

void QVHThumbnailViewCtl::updateSliderVisibility() {
    view();
    // Any one of the three flags hides the bar, so clearing one does not bring it back while
    // another is still set.
    if (sliderView_) sliderView_->setVisible(!(nofileShown_ || syncViewShown_ || sliderHiddenByArea_));
}

void QVHThumbnailViewCtl::placeSliderView() {
    if (!sliderView_ || !view_) return;
    // A strip over the full width at the bottom: in a view 400 high it starts at 370. Raising it
    // keeps it above its sibling widgets, which it overlaps.
    sliderView_->setGeometry(0, view_->height() - kSliderBarHeight, view_->width(), kSliderBarHeight);
    sliderView_->raise();
}

bool QVHThumbnailViewCtl::eventFilter(QObject* watched, QEvent* event) {
    // The base class handles the event first and its answer is returned unchanged; placing the bar
    // does not consume the resize.
    const bool handled = QVHCollectionViewCtl::eventFilter(watched, event);
    if (watched == view_.data() && event->type() == QEvent::Resize) placeSliderView();
    return handled;
}

void QVHThumbnailViewCtl::viewDidLayout() {
    QVHCollectionViewCtl::viewDidLayout();
    if (!eventView_) return;
    // Unselected tiles take the appearance's background at once.
    for (QVHCollectionItemRenderer* item : eventView_->visibleItems())
        if (!item->isSelected()) item->setItemColor();
    if (sliderView_) {
        // The bar fills its background from the Window colour, so changing that one palette entry
        // is enough to follow dark mode.
        QPalette palette = sliderView_->palette();
        palette.setColor(QPalette::Window,
                         QVHCommon::isDarkMode() ? DarkModeSubBgColor() : QColor(236, 236, 236));
        sliderView_->setPalette(palette);
    }
    eventView_->viewport()->update();
}

void QVHThumbnailViewCtl::didChangeSelection(const QList<QVHIndexPath>& selected,
                                             const QList<QVHIndexPath>& deselected) {
    QVHCollectionViewCtl::didChangeSelection(selected, deselected);
    // Keeps the last path of the newest selection. A change that only deselects leaves the earlier
    // record standing.
    if (!selected.isEmpty()) eventView()->records._lastThumbnailSelIndexPath = selected.last();
}

void QVHThumbnailViewCtl::fillItem(QVHCollectionItemRenderer& item, const QVHIndexPath& path) {
    QVHCollectionViewCtl::fillItem(item, path);
    // The tile keeps these callbacks and may outlive the controller. The guarded pointer turns
    // null then, so they return null or do nothing.
    QPointer<QVHThumbnailViewCtl> self(this);
    item.tile.getSliderBarView = [self]() -> QWidget* { return self ? self->sliderView_.data() : nullptr; };
    item.tile.isContentDataSync = [self](const QVariantMap& content) {
        if (self) self->setbDataSync(content);
    };
    item.tile.isfavorite = [self](const collectionItemFavoriteKey& key) {
        if (self) self->requestFavourite(key);
    };
}

} // namespace qv::dazu
