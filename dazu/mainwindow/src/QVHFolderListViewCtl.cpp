/*
 * Builds the main window's split area: a pane with one of three sidebars above an inquiry strip, a
 * data area beside it and a status bar below. The stored settings isQcloud and isDataSync choose
 * the sidebar, first in viewDidLoad() and then in observeValue() whenever one of them is written.
 * Sidebars are made on first use and afterwards hidden rather than destroyed. The strip's expand
 * and collapse notices start height animations, which share stripHeight_ and sidebarStripHeight_
 * with the resize code. The pane must be inside the splitter, and the splitter laid out, before
 * viewDidLoad() sets the widths.
 */
#include "dazu/mainwindow/QVHFolderListViewCtl.h"
#include "dazu/mainwindow/DataAreaFactory.h"

#include "dazu/mainwindow/QVHMainWndBottomViewCtl.h"

#include "dazu/common/QVHCommon.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/Routes/ThemeColors.h"
#include "dazu/sidebar/QVHInquirySidebarViewCtrl.h"
#include "dazu/sidebar/QVHSidebarViewCtl.h"
#include "dazu/sidebar/QVHSidebarViewCtl_DataSync.h"
#include "dazu/sidebar/QVHSidebarViewCtl_QVCloud.h"
#include "qv/appkit/OutlineAdapter.h"

#include "QVDispatch/Assert.h"
#include "qv/defaults/Defaults.h"
#include "qv/plist/QtPlist.h"

#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace qv::dazu {

namespace K = FolderListDefaultsKey;
namespace M = MainWindowDefaultsKey;

namespace {

Defaults* defaults() {
    return Defaults::standard();
}

QString key(const char* name) {
    return QString::fromLatin1(name);
}

// Gives nothing unless the stored value really is a boolean, so callers can tell a missing setting
// from false. The strip counts as expanded when its setting is missing, while viewDidLoad() takes
// a missing isQcloud as false.
std::optional<bool> storedBool(const char* name) {
    const QVariant value = defaults()->value(key(name));
    if (value.typeId() != QMetaType::Bool) return std::nullopt;
    return value.toBool();
}

// The sidebars show the application's texts.
template <class Sidebar> typename Sidebar::Environment sidebarEnvironment() {
    typename Sidebar::Environment environment;
    // routesLocalizer() is asked at each lookup, not once when the sidebar is built.
    environment.localize = [](const QString& k) { return routesLocalizer()(k); };
    return environment;
}

// The document sidebar in the pane, with the search of its selected row.
class DocumentSidebar final : public SidebarSlot {
public:
    DocumentSidebar() : ctl_(new QVHSidebarViewCtl(sidebarEnvironment<QVHSidebarViewCtl>())) {}
    ~DocumentSidebar() override { delete ctl_; }
    QWidget* view() override { return ctl_; }
    void searchSelectedItem() override {
        // Each step can come up empty: the widget may be gone, its outline or model not there, or
        // no row selected, which gives a negative row. In these cases no search starts.
        if (!ctl_ || !ctl_->outline() || !ctl_->model()) return;
        const int row = ctl_->outline()->selectedRow();
        if (row < 0) return;
        const SidebarNode element = ctl_->model()->elementAt(ctl_->outline()->itemAtRow(row));
        if (!element) return;
        // The record comes from the folder table under its lock; the search runs after it.
        const SidebarNode record = ctl_->model()->recordOf(element);
        if (record) ctl_->dispatchSidebarItemActionForSearch(record);
    }

private:
    // Guarded because Qt deletes a child widget together with its parent. The pointer then reads
    // null, and the delete in the destructor does nothing.
    QPointer<QVHSidebarViewCtl> ctl_;
};

// The data-sync sidebar: its widget builds its tree when first shown; the search of its selected
// row goes through the sidebar, which starts searching once the pane has asked it to.
class DataSyncSidebar final : public SidebarSlot {
public:
    DataSyncSidebar()
        : ctl_(new QVHSidebarViewCtl_DataSync(sidebarEnvironment<QVHSidebarViewCtl_DataSync>())) {}
    ~DataSyncSidebar() override { delete ctl_; }
    QWidget* view() override { return ctl_; }
    void searchSelectedItem() override {
        if (!ctl_) return;
        // The tree must exist before a selection can be asked for, as this may run before the
        // widget has first been shown.
        ctl_->loadViewIfNeeded();
        if (const SidebarNode item = ctl_->selectedItem()) ctl_->dispatchSidebarItemActionForSearch(item);
    }

private:
    QPointer<QVHSidebarViewCtl_DataSync> ctl_;
};

// Overrides view() alone, so a search request would go to the base class. The pane shows this
// sidebar with the search argument false.
class CloudSidebar final : public SidebarSlot {
public:
    CloudSidebar() : ctl_(new QVHSidebarViewCtl_QVCloud(sidebarEnvironment<QVHSidebarViewCtl_QVCloud>())) {}
    ~CloudSidebar() override { delete ctl_; }
    QWidget* view() override { return ctl_; }

private:
    QPointer<QVHSidebarViewCtl_QVCloud> ctl_;
};

// The inquiry strip: its outline is its scroll view and sends the expand and collapse notices.
class InquirySidebar final : public SidebarSlot {
public:
    InquirySidebar() : ctl_(new QVHInquirySidebarViewCtrl(sidebarEnvironment<QVHInquirySidebarViewCtrl>())) {}
    ~InquirySidebar() override { delete ctl_; }
    QWidget* view() override { return ctl_; }
    QWidget* scrollSidebarView() override { return ctl_ ? ctl_->scrollSidebarView() : nullptr; }
    // The address serves as an identity: the pane registers its observers for this sender, so
    // notices from other outlines do not move the strip.
    const void* outlineSender() override {
        return ctl_ ? static_cast<const void*>(ctl_->sidebarView()) : nullptr;
    }

private:
    QPointer<QVHInquirySidebarViewCtrl> ctl_;
};

const char* kindName(SidebarKind kind) {
    switch (kind) {
    case SidebarKind::document:
        return "QVHSidebarViewCtl";
    case SidebarKind::cloud:
        return "QVHSidebarViewCtl_QVCloud";
    case SidebarKind::dataSync:
        return "QVHSidebarViewCtl_DataSync";
    case SidebarKind::inquiry:
        return "QVHInquirySidebarViewCtrl";
    }
    return "";
}

} // namespace

// Returns a reference, so a caller can replace a factory in place. The inquiry case leaves the
// switch and shares the final return, which gives the function a result on every path.
std::function<std::unique_ptr<SidebarSlot>()>& SidebarFactories::operator[](SidebarKind kind) {
    switch (kind) {
    case SidebarKind::document:
        return document;
    case SidebarKind::cloud:
        return cloud;
    case SidebarKind::dataSync:
        return dataSync;
    case SidebarKind::inquiry:
        break;
    }
    return inquiry;
}

SidebarFactories& sidebarFactories() {
    // The initialisers are positional and must follow the order in which the struct declares its
    // fields. A pane takes its factories by value, so a later change here does not reach a pane
    // already built.
    static SidebarFactories factories{
        [] { return std::unique_ptr<SidebarSlot>(new DocumentSidebar); },
        [] { return std::unique_ptr<SidebarSlot>(new CloudSidebar); },
        [] { return std::unique_ptr<SidebarSlot>(new DataSyncSidebar); },
        [] { return std::unique_ptr<SidebarSlot>(new InquirySidebar); },
    };
    return factories;
}

// ---- stand-in sidebars ----

StandInSidebar::StandInSidebar(SidebarKind k) : kind(k) {}

StandInSidebar::~StandInSidebar() {
    delete view_;
}

QWidget* StandInSidebar::view() {
    if (!view_) {
        view_ = new QWidget;
        view_->setObjectName(QString::fromLatin1(kindName(kind)));
        if (kind == SidebarKind::inquiry) {
            // The strip: a scroll view at its top, as the inquiry outline has, under a line.
            scroll_ = new QWidget(view_);
            scroll_->setObjectName(QStringLiteral("scrollSidebarView"));
            // Placed by hand and kept out of the layout below, so the layout does not undo the
            // heights that the pane gives it during an animation.
            scroll_->setGeometry(0, 0, 200, QVHFolderListViewCtl::kExpandedScrollHeight);
            auto* layout = new QVBoxLayout(view_);
            layout->setContentsMargins(0, 0, 0, 0);
            auto* line = new QVHSeparatorView(view_);
            line->setFixedHeight(1);
            layout->addWidget(line);
            auto* name = new QLabel(QString::fromLatin1(kindName(kind)), view_);
            name->setContentsMargins(8, 4, 8, 4);
            layout->addWidget(name, 0, Qt::AlignTop);
            layout->addStretch(1);
        } else {
            auto* layout = new QVBoxLayout(view_);
            layout->addWidget(new QLabel(QString::fromLatin1(kindName(kind)), view_), 0, Qt::AlignTop);
        }
    }
    return view_;
}

// Posted with this object as the sender, so an observer registered for another sender does not
// receive it.
void StandInSidebar::expand() {
    NotificationCenter::defaultCenter().post(QString::fromLatin1(InquiryOutlineNotification::ItemDidExpand),
                                             this);
}

void StandInSidebar::collapse() {
    NotificationCenter::defaultCenter().post(QString::fromLatin1(InquiryOutlineNotification::ItemDidCollapse),
                                             this);
}

// ---- the pane ----

QVHFolderListViewCtl::QVHFolderListViewCtl(SidebarFactories factories, QWidget* parent)
    : QWidget(parent), factories_(std::move(factories)) {
    setObjectName(QStringLiteral("QVHFolderListViewCtl"));
}

QVHFolderListViewCtl::~QVHFolderListViewCtl() {
    // The observers go first, so that no expand or collapse notice reaches a pane that is being
    // taken apart.
    for (ObserverToken token : observers_)
        NotificationCenter::defaultCenter().removeObserver(token);
    if (animation_) animation_->stop();
    // The sidebars' views go with their sidebars, not with the pane.
    for (auto& slot : slots_)
        if (slot && slot->view() && slot->view()->parent() == this) slot->view()->setParent(nullptr);
}

bool QVHFolderListViewCtl::isHelpManualExpaned() const {
    return storedBool(K::IsInquirySidebarExpanded).value_or(true);
}

SidebarSlot* QVHFolderListViewCtl::sidebar(SidebarKind kind) const {
    return slots_[int(kind)].get();
}

// Makes the sidebar on the first request and returns the same one afterwards; made_ counts the
// factory calls for each kind. An empty factory gives null, which showSidebar() and putStripBack()
// accept.
SidebarSlot* QVHFolderListViewCtl::ensure(SidebarKind kind) {
    auto& slot = slots_[int(kind)];
    if (!slot) {
        auto& factory = factories_[kind];
        if (!factory) return nullptr;
        slot = factory();
        ++made_[int(kind)];
    }
    return slot.get();
}

// Only hides the view; the slot stays alive, so switching back shows the same widget in the state
// it had. shown_ is cleared so that resizing no longer lays out the hidden sidebar.
void QVHFolderListViewCtl::removeView(SidebarKind kind) {
    SidebarSlot* slot = sidebar(kind);
    if (!slot) return;
    if (QWidget* view = slot->view(); view && view->parent() == this) view->hide();
    if (shown_ == slot) shown_ = nullptr;
}

// Does not hide the sidebar shown before, so callers run removeView() for the others first. The
// search comes last, when the view is already in place.
void QVHFolderListViewCtl::showSidebar(SidebarKind kind, bool search) {
    SidebarSlot* slot = ensure(kind);
    if (!slot) return;
    if (QWidget* view = slot->view()) {
        addSideBarView(view);
        shown_ = slot;
    }
    if (search) slot->searchSelectedItem();
}

QRect QVHFolderListViewCtl::sidebarFrame(int stripHeight) const {
    // The sidebar gets what the strip leaves: a pane 600 high with a strip of 200 gives 400. A
    // strip taller than the pane gives 0 rather than a negative height.
    return QRect(0, 0, width(), std::max(0, height() - stripHeight));
}

void QVHFolderListViewCtl::addSideBarView(QWidget* view) {
    if (!view) return;
    if (view->parent() != this) view->setParent(this);
    view->setGeometry(sidebarFrame(sidebarStripHeight_));
    view->show();
    // The sidebar must lie under the strip because the two overlap while the strip is animated.
    // stackUnder() works between siblings only, hence the test of the parent.
    if (SidebarSlot* strip = sidebar(SidebarKind::inquiry);
        strip && strip->view() && strip->view()->parent() == this)
        view->stackUnder(strip->view());
}

void QVHFolderListViewCtl::addInquirySideBarView(QWidget* view) {
    if (!view) return;
    const bool expanded = isHelpManualExpaned();
    const int h = expanded ? kExpandedHeight : kCollapsedHeight;
    if (SidebarSlot* strip = sidebar(SidebarKind::inquiry))
        if (QWidget* scroll = strip->scrollSidebarView()) {
            QRect r = scroll->geometry();
            r.setHeight(expanded ? kExpandedScrollHeight : kCollapsedScrollHeight);
            scroll->setGeometry(r);
        }
    // stripHeight_ is the height the strip has now, sidebarStripHeight_ the room the sidebar
    // leaves for it. Setting both here puts the strip straight into its stored state without an
    // animation; they differ while one runs.
    stripHeight_ = h;
    sidebarStripHeight_ = h;
    if (view->parent() != this) view->setParent(this);
    view->setGeometry(0, height() - h, width(), h);
    view->show();
    view->raise();
    if (shown_ && shown_->view()) shown_->view()->setGeometry(sidebarFrame(h));
}

// Called after a sidebar change to lay the strip out again and raise it above the new view. The
// first call makes the strip, and later calls hide it and show it again.
void QVHFolderListViewCtl::putStripBack() {
    if (SidebarSlot* strip = sidebar(SidebarKind::inquiry)) {
        if (QWidget* view = strip->view()) view->hide();
    } else {
        ensure(SidebarKind::inquiry);
    }
    if (SidebarSlot* strip = sidebar(SidebarKind::inquiry)) addInquirySideBarView(strip->view());
}

void QVHFolderListViewCtl::viewDidLoad() {
    QV_ASSERT_GUI_THREAD();
    // A second call must do nothing, or the setting and outline observers would be registered
    // twice and each change handled twice.
    if (loaded_) return;
    loaded_ = true;
    // isQcloud is asked first, so with both settings true the pane opens with the cloud sidebar.
    if (storedBool(M::isQcloud).value_or(false)) {
        removeView(SidebarKind::document);
        removeView(SidebarKind::dataSync);
        showSidebar(SidebarKind::cloud, false);
        _isQcloudNow = true;
    } else if (defaults()->boolValue(key(M::isDataSync))) {
        removeView(SidebarKind::document);
        removeView(SidebarKind::cloud);
        showSidebar(SidebarKind::dataSync, true);
        _isQcloudNow = false;
    } else {
        removeView(SidebarKind::cloud);
        removeView(SidebarKind::dataSync);
        showSidebar(SidebarKind::document, false);
        _isQcloudNow = false;
    }
    putStripBack();
    setUpSideBarViewSize();
    // Every write of the defaults is reported, an equal value too; the pane takes them in turn.
    connect(
        defaults(), &Defaults::valueChanged, this,
        [this](const QString& name) {
            // The connection is queued and the value is read on delivery, not at the time of the
            // write. If isQcloud is set to true and then to false before the event loop runs, both
            // calls see false.
            if (name == QLatin1String(M::isQcloud) || name == QLatin1String(M::isDataSync))
                observeValue(name, defaults()->value(name));
        },
        Qt::QueuedConnection);
    // This must follow putStripBack(), which makes the strip whose outline is the sender. The
    // tokens are kept so that the destructor can remove the observers.
    if (SidebarSlot* strip = sidebar(SidebarKind::inquiry); strip && strip->outlineSender()) {
        auto& centre = NotificationCenter::defaultCenter();
        QPointer<QVHFolderListViewCtl> self(this);
        observers_.push_back(centre.addObserver(key(InquiryOutlineNotification::ItemDidExpand),
                                                strip->outlineSender(), [self](const Notification&) {
                                                    if (self) self->shouldExpandItem();
                                                }));
        observers_.push_back(centre.addObserver(key(InquiryOutlineNotification::ItemDidCollapse),
                                                strip->outlineSender(), [self](const Notification&) {
                                                    if (self) self->shouldCollapseItem();
                                                }));
    }
}

void QVHFolderListViewCtl::clearSelectedContents() {
    defaults()->setValue(key(M::SelectedContens), QVariantList());
}

void QVHFolderListViewCtl::observeValue(const QString& keyPath, const QVariant& newValue) {
    QV_ASSERT_GUI_THREAD();
    const bool qcloud = keyPath == QLatin1String(M::isQcloud);
    if (!qcloud && keyPath != QLatin1String(M::isDataSync)) return;
    // A setting that was removed or holds another type arrives as a non-boolean and leaves the
    // pane as it is.
    if (newValue.typeId() != QMetaType::Bool) return;
    const bool on = newValue.toBool();
    if (qcloud) {
        // _isQcloudNow records which sidebar is on view, so writing an equal value again does not
        // switch or clear anything. The strip is still put back at the end.
        if (on && !_isQcloudNow) {
            removeView(SidebarKind::document);
            removeView(SidebarKind::dataSync);
            showSidebar(SidebarKind::cloud, false);
            if (defaults()->boolValue(key(M::isDataSync))) clearSelectedContents();
            _isQcloudNow = true;
        } else if (!on && _isQcloudNow) {
            const bool dataSync = defaults()->boolValue(key(M::isDataSync));
            removeView(SidebarKind::cloud);
            // Leaving the cloud goes to whatever isDataSync selects. With isDataSync true, the
            // cloud view is hidden, the data-sync sidebar appears and its selected row is
            // searched.
            showSidebar(dataSync ? SidebarKind::dataSync : SidebarKind::document, true);
            _isQcloudNow = false;
        }
    } else if (on) {
        removeView(SidebarKind::cloud);
        removeView(SidebarKind::document);
        showSidebar(SidebarKind::dataSync, true);
        _isQcloudNow = false;
    } else {
        // Switching data sync off falls back to the sidebar that isQcloud selects. The old
        // selection is cleared because it belonged to the data-sync view; on the document path
        // this happens after the search has been requested.
        const bool cloudView = defaults()->boolValue(key(M::isQcloud));
        removeView(SidebarKind::dataSync);
        if (cloudView) {
            if (!_isQcloudNow) {
                showSidebar(SidebarKind::cloud, false);
                clearSelectedContents();
                _isQcloudNow = true;
            }
        } else {
            showSidebar(SidebarKind::document, true);
            clearSelectedContents();
            _isQcloudNow = false;
        }
    }
    putStripBack();
}

// Chooses by the stored settings and not by shown_. The result is null when isQcloud holds no
// boolean or the chosen sidebar was not made yet, and callers then leave the sidebar frame alone.
SidebarSlot* QVHFolderListViewCtl::shownForStrip() const {
    const auto qcloud = storedBool(M::isQcloud);
    if (!qcloud) return nullptr;
    if (*qcloud) return sidebar(SidebarKind::cloud);
    if (defaults()->boolValue(key(M::isDataSync))) return sidebar(SidebarKind::dataSync);
    return sidebar(SidebarKind::document);
}

void QVHFolderListViewCtl::setStripHeight(int height) {
    // Recorded even when there is no strip yet, since resizeEvent() can come first. It is also the
    // start value of the next animation, so a reversed one continues from the height reached.
    stripHeight_ = height;
    SidebarSlot* strip = sidebar(SidebarKind::inquiry);
    if (!strip || !strip->view()) return;
    // The strip stays fixed to the foot: in a pane 600 high, a height of 200 puts its top at 400.
    // Its scroll view is 2 shorter, here 198, and never negative.
    strip->view()->setGeometry(0, this->height() - height, width(), height);
    if (QWidget* scroll = strip->scrollSidebarView())
        scroll->setGeometry(0, 0, width(), std::max(0, height - 2));
}

void QVHFolderListViewCtl::shouldExpandItem() {
    // Stopping an animation before its end does not emit finished, so the final step of the
    // interrupted one cannot set its own end height over the new movement.
    if (animation_) animation_->stop();
    auto* animation = new QVariantAnimation(this);
    animation_ = animation;
    animation->setDuration(kAnimationMs);
    animation->setStartValue(stripHeight_);
    animation->setEndValue(kExpandedHeight);
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setStripHeight(v.toInt()); });
    connect(animation, &QVariantAnimation::finished, this, [this] {
        setStripHeight(kExpandedHeight);
        // The sidebar gives the room back only once the strip has grown.
        sidebarStripHeight_ = kExpandedHeight;
        if (SidebarSlot* slot = shownForStrip(); slot && slot->view())
            slot->view()->setGeometry(sidebarFrame(kExpandedHeight));
        emit animationFinished();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    // Stored for addInquirySideBarView(), which reads it whenever the strip is put back. The
    // pane's own settings observer ignores this name.
    defaults()->setValue(key(K::IsInquirySidebarExpanded), true);
}

// Works in the reverse order of shouldExpandItem(): the sidebar grows first and lies under the
// strip, so the sinking strip uncovers the sidebar and not an empty background.
void QVHFolderListViewCtl::shouldCollapseItem() {
    if (animation_) animation_->stop();
    auto* animation = new QVariantAnimation(this);
    animation_ = animation;
    animation->setDuration(kAnimationMs);
    animation->setStartValue(stripHeight_);
    animation->setEndValue(kCollapsedHeight);
    // The sidebar takes the freed room at once.
    sidebarStripHeight_ = kCollapsedHeight;
    if (SidebarSlot* slot = shownForStrip(); slot && slot->view())
        slot->view()->setGeometry(sidebarFrame(kCollapsedHeight));
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setStripHeight(v.toInt()); });
    connect(animation, &QVariantAnimation::finished, this, [this] {
        setStripHeight(kCollapsedHeight);
        // The sidebar is looked up and framed again because the settings or the pane's size may
        // have changed while the animation ran.
        if (SidebarSlot* slot = shownForStrip(); slot && slot->view())
            slot->view()->setGeometry(sidebarFrame(kCollapsedHeight));
        emit animationFinished();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    defaults()->setValue(key(K::IsInquirySidebarExpanded), false);
}

void QVHFolderListViewCtl::setUpSideBarViewSize() {
    const QVariant stored = defaults()->value(key(K::sidebarViewWidth));
    const auto number = plist::variantIsPlainNumber(stored) ? plist::variantAsReal(stored) : std::nullopt;
    // A missing, non-numeric, zero or negative width falls back to 218.
    const int width = number && *number > 0 ? qRound(*number) : 218;
    if (auto* split = qobject_cast<QSplitter*>(parentWidget())) {
        // With a width of 250, a splitter 1000 wide and a handle of 9, the sizes are 250 and 741.
        // If the splitter is narrower than the wanted width, the total is raised so that the pane
        // still gets it.
        const int total = std::max(split->width(), width + 1);
        split->setSizes({width, std::max(0, total - width - split->handleWidth())});
    }
    resize(width, height());
}

void QVHFolderListViewCtl::saveSideBarViewSize() {
    // Stored as a floating-point number, which setUpSideBarViewSize() rounds back to whole pixels.
    defaults()->setValue(key(K::sidebarViewWidth), double(width()));
}

void QVHFolderListViewCtl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The sidebar and the strip are laid out from their separate heights, so a resize during an
    // animation keeps the overlap that the animation relies on.
    if (shown_ && shown_->view()) shown_->view()->setGeometry(sidebarFrame(sidebarStripHeight_));
    setStripHeight(stripHeight_);
}

// ---- the split view ----

namespace {

class DividerHandle final : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(QRect(QVHSideBarDataSplitView::kGrabBeyondLine, 0, 1, height()),
                   QVHSeparatorView::fillColor(QVHCommon::isDarkMode()));
    }
};

} // namespace

QVHSideBarDataSplitView::QVHSideBarDataSplitView(QWidget* parent) : QSplitter(Qt::Horizontal, parent) {
    setObjectName(QStringLiteral("SideBarDataSplitView"));
    // If kGrabBeyondLine were 4, the handle would be 9 wide, with the line at x = 4 and 4 pixels
    // to grab on either side.
    setHandleWidth(1 + 2 * kGrabBeyondLine);
    setChildrenCollapsible(false);
}

QSplitterHandle* QVHSideBarDataSplitView::createHandle() {
    return new DividerHandle(orientation(), this);
}

QRect QVHFolderListAndDataSplitViewCtl::effectiveRect(const QRect& drawnRect) {
    // Widens a drawn divider by the same margin that the handle uses. With a margin of 4, a line
    // at x = 100 and 1 wide becomes a rectangle at 96 and 9 wide.
    const int grab = QVHSideBarDataSplitView::kGrabBeyondLine;
    return QRect(drawnRect.x() - grab, drawnRect.y(), drawnRect.width() + 2 * grab, drawnRect.height());
}

QVHFolderListAndDataSplitViewCtl::QVHFolderListAndDataSplitViewCtl(SidebarFactories factories,
                                                                   QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("QVHFolderListAndDataSplitViewCtl"));
    _bottomViewCtl = new QVHMainWndBottomViewCtl(this);
    _bottomViewCtl->setFixedHeight(kStatusBarHeight);
    SideBarDataSplitView = new QVHSideBarDataSplitView(this);
    folderList_ = new QVHFolderListViewCtl(std::move(factories), SideBarDataSplitView);
    const auto& makeDataArea = dataAreaFactory();
    // Without a registered factory a plain widget takes the place, so the splitter has its second
    // part either way.
    dataArea_ = makeDataArea ? makeDataArea(SideBarDataSplitView) : new QWidget(SideBarDataSplitView);
    dataArea_->setObjectName(QStringLiteral("dataArea"));
    SideBarDataSplitView->addWidget(folderList_);
    SideBarDataSplitView->addWidget(dataArea_);
    // Extra width goes to the data area when the window grows, and the sidebar pane keeps its own.
    SideBarDataSplitView->setStretchFactor(0, 0);
    SideBarDataSplitView->setStretchFactor(1, 1);
    setAutoFillBackground(true);
    // Called by hand because the observer registered at the end hears of later changes only.
    // layoutStrips() must precede viewDidLoad(), which divides the splitter's current width.
    doThemeChange();
    layoutStrips();
    folderList_->viewDidLoad();
    qv::appkit::addObserverForThemeChange(this);
}

QVHFolderListAndDataSplitViewCtl::~QVHFolderListAndDataSplitViewCtl() {
    qv::appkit::removeObserverForThemeChange(this);
}

void QVHFolderListAndDataSplitViewCtl::doThemeChange() {
    QPalette palette = this->palette();
    // The window colour becomes visible because the constructor turned on automatic background
    // filling.
    palette.setColor(QPalette::Window, QVHCommon::isDarkMode() ? DarkModeSubBgColor() : QColor(Qt::white));
    setPalette(palette);
    update();
}

void QVHFolderListAndDataSplitViewCtl::layoutStrips() {
    const int bar = kStatusBarHeight;
    // The status bar across the whole foot; the split view above it.
    for (QObject* child : children())
        if (auto* w = qobject_cast<QWidget*>(child); w && w != SideBarDataSplitView && w->isWidgetType())
            w->setGeometry(0, height() - bar, width(), bar);
    SideBarDataSplitView->setGeometry(0, 0, width(), std::max(0, height() - bar));
}

void QVHFolderListAndDataSplitViewCtl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutStrips();
}

// ---- small views ----

QColor QVHSeparatorView::fillColor(bool dark) {
    // DividerHandle uses this function too, so separators and the splitter line keep the same
    // colour in both modes.
    return dark ? DarkModeLineColor() : QColor(212, 212, 212);
}

void QVHSeparatorView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), fillColor(QVHCommon::isDarkMode()));
}

QColor QVHFileListGroupHeaderContainerView::borderColor(bool dark) {
    return dark ? QColor(Qt::darkGray) : QColor(177, 212, 235);
}

QColor QVHFileListGroupHeaderContainerView::fillColor(bool dark) {
    if (dark) return DarkModeSectionBgColor();
    QColor c(226, 239, 248);
    // Half transparent in light mode, so whatever lies behind the header shows through the fill.
    c.setAlphaF(0.5f);
    return c;
}

void QVHFileListGroupHeaderContainerView::paintEvent(QPaintEvent*) {
    const bool dark = QVHCommon::isDarkMode();
    QPainter p(this);
    p.fillRect(rect(), fillColor(dark));
    // A border 2 wide inside the bounds.
    QPen pen(borderColor(dark), 2);
    // Mitred joins keep the corners of the thick border square.
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // A pen 2 wide is centred on its path, so the path runs 1 inside the edge. In a view of 100 by
    // 30 the rectangle is 98 by 28, and the stroke reaches the edge without being cut off.
    p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

} // namespace qv::dazu
