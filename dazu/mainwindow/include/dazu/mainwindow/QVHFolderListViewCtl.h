#pragma once

// The main window's content below the toolbar: the split view of the sidebar pane and the data area
// over the status bar, and the sidebar pane, which shows the document, cloud or data-sync sidebar as
// "isQcloud" and "isDataSync" say, with the inquiry strip at its foot, expanded (103 high) or
// collapsed (28).
//
// The pane holds its sidebars through SidebarSlot: each is made once, by its factory, the first time
// it is needed. The factories are the seam the sidebars plug into (sidebarFactories()).

#include "qv/appkit/Appearance.h"

#include "QVDispatch/NotificationCenter.h"

#include <QPointer>
#include <QSplitter>
#include <QWidget>

#include <functional>
#include <memory>

#include <QVariantAnimation>

namespace qv::dazu {

class QVHMainWndBottomViewCtl;

// User defaults the pane reads and writes.
// (The view modes and the selected contents are MainWindowDefaultsKey's.)
namespace FolderListDefaultsKey {
inline constexpr char IsInquirySidebarExpanded[] = "IsInquirySidebarExpanded";
inline constexpr char sidebarViewWidth[] = "sidebarViewWidth";
} // namespace FolderListDefaultsKey

// The notifications of the inquiry strip's outline.
namespace InquiryOutlineNotification {
inline constexpr char ItemDidExpand[] = "NSOutlineViewItemDidExpandNotification";
inline constexpr char ItemDidCollapse[] = "NSOutlineViewItemDidCollapseNotification";
} // namespace InquiryOutlineNotification

// One sidebar of the pane as the pane uses it.
class SidebarSlot {
public:
    virtual ~SidebarSlot() = default;
    // The sidebar's view; null when it cannot give one (nothing is placed then).
    virtual QWidget* view() = 0;
    // Searches the contents of the selected item again and shows them (document and data-sync
    // sidebars): nothing when no row is selected or its item has no record.
    virtual void searchSelectedItem() {}
    // The inquiry strip's scroll view (its height follows the strip) and the sender of its
    // outline's expand and collapse notifications.
    virtual QWidget* scrollSidebarView() { return nullptr; }
    virtual const void* outlineSender() { return nullptr; }
};

enum class SidebarKind { document, cloud, dataSync, inquiry };

struct SidebarFactories {
    std::function<std::unique_ptr<SidebarSlot>()> document, cloud, dataSync, inquiry;
    std::function<std::unique_ptr<SidebarSlot>()>& operator[](SidebarKind kind);
};
// The factories new panes use: the real document, cloud, data-sync and inquiry sidebars.
SidebarFactories& sidebarFactories();

// A stand-in sidebar: a plain view with the kind's name that counts the searches asked of it. The
// inquiry kind has a scroll view and posts its outline's notifications from expand()/collapse().
class StandInSidebar : public SidebarSlot {
public:
    explicit StandInSidebar(SidebarKind kind);
    ~StandInSidebar() override;
    QWidget* view() override;
    void searchSelectedItem() override { ++searches; }
    QWidget* scrollSidebarView() override { return scroll_; }
    const void* outlineSender() override { return this; }
    void expand();
    void collapse();
    SidebarKind kind;
    int searches = 0;

private:
    QPointer<QWidget> view_;
    QWidget* scroll_ = nullptr;
};

class QVHFolderListViewCtl : public QWidget {
    Q_OBJECT
public:
    explicit QVHFolderListViewCtl(SidebarFactories factories = sidebarFactories(), QWidget* parent = nullptr);
    ~QVHFolderListViewCtl() override;

    static constexpr int kExpandedHeight = 103, kExpandedScrollHeight = 101;
    static constexpr int kCollapsedHeight = 28, kCollapsedScrollHeight = 26;
    static constexpr int kAnimationMs = 200;

    // Chooses the sidebar, places the strip and observes the two view modes.
    void viewDidLoad();
    void viewWillDisappear() { saveSideBarViewSize(); }
    // A change of an observed key with its new value.
    void observeValue(const QString& keyPath, const QVariant& newValue);
    void shouldExpandItem();
    void shouldCollapseItem();
    void addSideBarView(QWidget* view);
    void addInquirySideBarView(QWidget* view);
    void setUpSideBarViewSize();
    void saveSideBarViewSize();

    bool isHelpManualExpaned() const;
    bool isQcloudNow() const { return _isQcloudNow; }
    // The sidebar made for a kind; null while it has not been needed.
    SidebarSlot* sidebar(SidebarKind kind) const;
    // How many sidebars of a kind were made.
    int made(SidebarKind kind) const { return made_[int(kind)]; }
    // The sidebar whose view is in the pane; null before load.
    SidebarSlot* shown() const { return shown_; }
    // The running strip animation; null when none runs.
    QVariantAnimation* animation() const { return animation_; }

signals:
    void animationFinished();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    SidebarSlot* ensure(SidebarKind kind);
    void removeView(SidebarKind kind);
    void showSidebar(SidebarKind kind, bool search);
    void putStripBack();
    QRect sidebarFrame(int stripHeight) const;
    void setStripHeight(int height);
    SidebarSlot* shownForStrip() const;
    void clearSelectedContents();

    SidebarFactories factories_;
    std::unique_ptr<SidebarSlot> slots_[4];
    int made_[4] = {0, 0, 0, 0};
    SidebarSlot* shown_ = nullptr;
    bool _isQcloudNow = false;
    bool loaded_ = false;
    int stripHeight_ = kExpandedHeight;
    int sidebarStripHeight_ = kExpandedHeight;
    QPointer<QVariantAnimation> animation_;
    std::vector<ObserverToken> observers_;
};

// The split view of the pane and the data area; its handle draws a line and can be grabbed 5 points
// to either side of it.
class QVHSideBarDataSplitView : public QSplitter {
    Q_OBJECT
public:
    explicit QVHSideBarDataSplitView(QWidget* parent = nullptr);
    static constexpr int kGrabBeyondLine = 5;

protected:
    QSplitterHandle* createHandle() override;
};

class QVHFolderListAndDataSplitViewCtl : public QWidget, public qv::appkit::ThemeObserver {
    Q_OBJECT
public:
    explicit QVHFolderListAndDataSplitViewCtl(SidebarFactories factories = sidebarFactories(),
                                              QWidget* parent = nullptr);
    ~QVHFolderListAndDataSplitViewCtl() override;

    static constexpr int kStatusBarHeight = 22;

    QVHSideBarDataSplitView* SideBarDataSplitView = nullptr;
    QVHMainWndBottomViewCtl* bottomViewCtl() const { return _bottomViewCtl; }
    QVHFolderListViewCtl* folderListViewCtl() const { return folderList_; }
    // The data area (the content list's place).
    QWidget* dataArea() const { return dataArea_; }
    // The divider's drag area for its drawn line.
    static QRect effectiveRect(const QRect& drawnRect);

    void doThemeChange() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutStrips();

    QVHMainWndBottomViewCtl* _bottomViewCtl = nullptr;
    QVHFolderListViewCtl* folderList_ = nullptr;
    QWidget* dataArea_ = nullptr;
};

// A one-colour separator line.
class QVHSeparatorView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    static QColor fillColor(bool dark);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The tinted, bordered section header of the collection views.
class QVHFileListGroupHeaderContainerView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    static QColor borderColor(bool dark);
    static QColor fillColor(bool dark);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace qv::dazu
