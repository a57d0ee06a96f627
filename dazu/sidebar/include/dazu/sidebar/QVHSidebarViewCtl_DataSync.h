#pragma once
// The sidebar of the data-sync view: the data-sync root and the four document types of the synced
// contents. Selecting a row searches the synced contents of its kind through the shared store
// (once the view has been entered); the selected kind and the opened group are remembered in the
// user defaults. Entering the view first makes sure no scan is running and reloads the preferences
// state.
//
// The sidebar pane shows the widget itself, reads the selection from sidebarView()'s
// currentSelectedItem and, once the widget is in place, calls dispatchSidebarItemActionForSearch()
// with that item. Everything but the cloud calls runs on the GUI thread.

#include "dazu/sidebar/FixedSidebarViewCtl.h"

#include "dazu/state/StateBus.h"

#include "QVReduxKit/Store.h"

namespace qv::dazu {

namespace DataSyncSidebarKey {
inline constexpr char SelectedCloudSyncItemType[] = "SelectedCloudSyncItemType";
inline constexpr char ExpandedCloudSyncViewItems[] = "ExpandedCloudSyncViewItems";
inline constexpr char DataSyncTitle[] = "Data Sync";
// Posted when the user confirms the message that a scan is running.
inline constexpr char dazuOrCloudSwitchViewChange[] = "dazuOrCloudSwitchViewChange";
} // namespace DataSyncSidebarKey

// What the data-sync sidebar asks of the application; each has a default.
struct DataSyncSidebarServices {
    // The store the searches go to; the shared store by default.
    std::function<redux::StorePtr<redux::StateDict>()> store;
    // The main content window; the application's by default.
    std::function<QWidget*()> mainWindow;
    // A scan is running; the scan daemon's status by default.
    std::function<bool()> isScanning;
    // Refreshes the storage-service flag of the cloud information; the shared helper by default.
    std::function<void(bool bUpdateAccountInfo)> updateSyncToISVValue;
    // Runs a block on the serial queue of the cloud calls; its own queue by default.
    std::function<void(std::function<void()>)> cloudThread;
    // Reloads the preferences state from the resident's settings (preference item 6, not from
    // the menu) and forgets the outside drive account of the preferences window; unset while the
    // preferences window's store is not installed.
    std::function<void()> reloadPreferences;
    std::function<void()> clearGoogleDriveAccount;
    // How long the busy sheet stays after the preparation.
    int spinEndDelayMs = 500;
};

class QVHSidebarViewCtl_DataSync : public FixedSidebarViewCtl {
    Q_OBJECT
public:
    using Services = DataSyncSidebarServices;

    explicit QVHSidebarViewCtl_DataSync(Environment environment = {}, Services services = {},
                                        QWidget* parent = nullptr);
    ~QVHSidebarViewCtl_DataSync() override;

    static constexpr char nibName[] = "QVHFolderListView(DataSync)";

    void initSlidebarItems();
    void expandCloudItems();
    void selectCloudItem();
    // The pane has shown this sidebar: from now on every selection searches; the view is prepared
    // (no scan running, the preferences state reloaded, the list emptied).
    void dispatchSidebarItemActionForSearch(const SidebarNode& selectedItem);
    // Searches the synced contents of the item's kind.
    void changeSelectionItem(const SidebarNode& selectedItem);
    void doThemeChange() override;

    // The query of a kind's search; none for a kind without one.
    static std::optional<QVariantMap> queryForKind(int kind);
    std::optional<QString> iconForSidebarItem(const SidebarNode& item) const override;
    std::optional<QString> textForSidebarItem(const SidebarNode& item) const override;

    bool isItemSelChange = false;

protected:
    void viewDidLoad() override;
    void shouldExpandItem(const Notification& notification) override;
    void shouldCollapseItem(const Notification& notification) override;
    void outlineViewSelectionDidChange() override;
    // The search and the emptying as sent to the store (nothing without one).
    virtual void dispatchSyncSearch(const QVariantMap& query);
    virtual void dispatchEmptyFiles();

private:
    redux::StorePtr<redux::StateDict> store() const;
    QWidget* mainWindow() const;
    void prepareView();
    void showScanningMessage(QWidget* window);
    SidebarNode group() const;

    Services services_;
};

} // namespace qv::dazu
