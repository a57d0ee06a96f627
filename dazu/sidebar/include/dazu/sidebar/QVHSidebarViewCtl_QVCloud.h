#pragma once
// The sidebar of the cloud-service view: the sending states (sent, waiting, failed) below the cloud
// row and the four document types. It uses neither the store nor the bus: the selected kind goes
// to "SelectedCloudItemType", which the cloud document view follows, and the opened groups to
// "ExpandedCloudViewItems", which restores them at the next start.
//
// The sidebar pane shows the widget itself. GUI thread only.

#include "dazu/sidebar/FixedSidebarViewCtl.h"

namespace qv::dazu {

namespace CloudSidebarKey {
inline constexpr char SelectedCloudItemType[] = "SelectedCloudItemType";
inline constexpr char ExpandedCloudViewItems[] = "ExpandedCloudViewItems";
// Asks the sidebar to select the cloud row.
inline constexpr char ShouldSelectQCloudNotification[] = "ShouldSelectQCloudNotification";
} // namespace CloudSidebarKey

class QVHSidebarViewCtl_QVCloud : public FixedSidebarViewCtl {
    Q_OBJECT
public:
    explicit QVHSidebarViewCtl_QVCloud(Environment environment = {}, QWidget* parent = nullptr);
    ~QVHSidebarViewCtl_QVCloud() override;

    static constexpr char nibName[] = "QVHFolderListView(QVCloud)";

    void initSlidebarItems();
    void expandCloudItems();
    void selectCloudItem();
    // "ShouldSelectQCloudNotification": the cloud row selected and scrolled into view.
    void shouldSelectQCloudItem(const Notification& notification);
    std::optional<QString> iconForSidebarItem(const SidebarNode& item) const override;

    // True from the start-up until the first selection change.
    bool isFirstOpen = false;

protected:
    void viewDidLoad() override;
    void shouldExpandItem(const Notification& notification) override;
    void shouldCollapseItem(const Notification& notification) override;
    void outlineViewSelectionDidChange() override;

private:
    SidebarNode topItem(int row) const;
};

} // namespace qv::dazu
