#pragma once

// The rules of the main window's toolbars as pure functions: the image vocabulary and its name
// parts, the tooltip keys, every button's enabling, selection, visibility, image and tooltip worked
// out from the user defaults and the notices (toolbarState), the sort-menu tags, the Scan button's
// width and the search area's width for both toolbars. The controllers only apply what these give.

#include <QString>
#include <QVariantMap>

#include <array>
#include <optional>

namespace qv::dazu {

// User defaults and notification names of the toolbars (standard domain, default centre).
namespace ToolbarKey {
inline constexpr char isQcloud[] = "isQcloud";
inline constexpr char isDataSync[] = "isDataSync";
inline constexpr char currentViewModeTag[] = "currentViewModeTag";
inline constexpr char dataSyncCurrentViewModeTag[] = "dataSyncCurrentViewModeTag";
inline constexpr char currentIndexListModeTagKey[] = "currentIndexListModeTagKey";
inline constexpr char currentSortModeKey[] = "currentSortModeKey";
inline constexpr char SortKey[] = "SortKey";
inline constexpr char dataSyncSortKey[] = "dataSyncSortKey";
inline constexpr char ascendingTag[] = "ascendingTag";
inline constexpr char dataSyncAscendingTag[] = "dataSyncAscendingTag";
inline constexpr char collectBtnIsEnabled[] = "collectBtnIsEnabled";
inline constexpr char isDisplayFavoriteFiles[] = "isDisplayFavoriteFiles";
inline constexpr char refreshBtnIsEnabled[] = "refreshBtnIsEnabled";
inline constexpr char metaInfosViewIsShownKey[] = "metaInfosViewIsShownKey";
inline constexpr char showOrHideMetaInfosViewIsAnimatedKey[] = "showOrHideMetaInfosViewIsAnimatedKey";
inline constexpr char isFirstStartUpSyncKey[] = "isFirstStartUpSyncKey";
inline constexpr char isShowDataSyncTutorialKey[] = "isShowDataSyncTutorialKey";
inline constexpr char SearchViewSizeControlBtnConstraint[] = "SearchViewSizeControlBtnConstraint";
inline constexpr char SidebarSelectedItem[] = "SidebarSelectedItem";
inline constexpr char SelectedItemObjID[] = "SelectedItemObjID";
inline constexpr char IsFirstOpenFeaturesOfAIOCR[] = "IsFirstOpenFeaturesOfAIOCR";
// The local library's sort attributes.
inline constexpr char scanDateKeyPath[] = "scanInfo.createDate";
inline constexpr char modifiedDateKey[] = "modifiedDate";
inline constexpr char draftDateKey[] = "draftDate";
inline constexpr char titleKey[] = "title";
// Notifications.
inline constexpr char changeSize[] = "changeSize";
inline constexpr char sortFile[] = "sortFile";
inline constexpr char sortModeChange[] = "sortModeChange";
inline constexpr char fileSortKey[] = "fileSortKey";
inline constexpr char noticeFavouriteStateChangeKey[] = "noticeFavouriteStateChangeKey";
inline constexpr char ToolBarFavouriteChange[] = "ToolBarFavouriteChange";
inline constexpr char dazuOrCloudSwitchViewChange[] = "dazuOrCloudSwitchViewChange";
inline constexpr char isShowDazu[] = "isShowDazu";
inline constexpr char ToolbarBtnForbidden[] = "ToolbarBtnForbidden";
inline constexpr char isScanButtonEnabled[] = "isScanButtonEnabled";
inline constexpr char scanStatus[] = "scanStatus";
inline constexpr char BackToShowNoticeView[] = "BackToShowNoticeView";
inline constexpr char CloseNoticeView[] = "CloseNoticeView";
inline constexpr char showDataSyncTutorial[] = "showDataSyncTutorial";
inline constexpr char closeDataSyncPopover[] = "closeDataSyncPopover";
inline constexpr char UpdateToolBarViewLastControl[] = "UpdateToolBarViewLastControl";
inline constexpr char deltaX[] = "deltaX";
inline constexpr char object[] = "object";
} // namespace ToolbarKey

// Tooltip and title keys of the toolbars.
inline constexpr char SCANBTN_TOOLTIP_ENABLED[] = "IDS_ToolBar_Scan_Button_ToolTip";
inline constexpr char SCANBTN_TOOLTIP_NEWENABLED[] = "IDS_ToolBar_Scan_Button_NewToolTip";
inline constexpr char SCANBTN_TOOLTIP_DISABLED[] = "IDS_ToolBar_Scan_Button_ToolTip_Scanning";
inline constexpr char HOMEBTN_TOOLTIP[] = "IDS_ToolBar_SwitchView_Dazu_Button_ToolTip";
inline constexpr char CLOUDBTN_TOOLTIP[] = "IDS_ToolBar_SwitchView_QCloud_Button_ToolTip";
inline constexpr char SEARCHVIEW_TOOLTIP[] = "IDS_Search_Button_Tooltip";
inline constexpr char SEARCHVIEW_DRAGBTN_TOOLTIP[] = "IDS_SearchView_Expand_Button_Tooltip";
inline constexpr char COLLECTBTN_TOOLTIP[] = "IDS_ToolBar_Favorite_Button_ToolTip";
inline constexpr char SORTBTN_TOOLTIP[] = "IDS_ToolBar_Sort_Button_ToolTip";
inline constexpr char SORTMENUBTN_TOOLTIP[] = "IDS_ToolBar_Sort_Menu_Button_ToolTip";
inline constexpr char SUMMARYBTN_TOOLTIP[] = "IDS_ToolBar_SwitchMode_Summary_Button_ToolTip";
inline constexpr char DATABTN_TOOLTIP[] = "IDS_ToolBar_SwitchMode_Data_Button_ToolTip";
inline constexpr char THUMBNAIL_TOOLTIP[] = "IDS_ToolBar_SwitchMode_Thumbnail_Button_ToolTip";
inline constexpr char CONTENTVIEW_TOOLTIP[] = "IDS_ToolBar_SwitchView_Expand_Collapse_Button_ToolTip";
inline constexpr char NOTICEBTN_TOOLTIP_ENABLED[] = "IDS_ToolBar_Notice_Button_Enable_ToolTip";
inline constexpr char NOTICEBTN_TOOLTIP_DISABLED[] = "IDS_ToolBar_Notice_Button_Disable_ToolTip";
inline constexpr char REFRESHBTN_TOOLTIP[] = "IDS_ToolBar_Refresh_Button_ToolTip";
inline constexpr char DATASYNC_REFRESHBTN_TOOLTIP[] = "IDS_DATASYNCED_REFRESH_BUTTON_TOOLTIP";
inline constexpr char DATASYNCBTN_TOOLTIP[] = "IDS_TOOLBAR_DATASYNC_TOOLTIP";
inline constexpr char ACCOUNTBTN_TOOLTIP[] = "IDS_OMBRA_Toolbar_Account_Tooltip";
inline constexpr char SCANBTN_TITLE[] = "IDS_Open_Scan_Window_Title";
inline constexpr char SCANBTN_NEWTITLE[] = "IDS_Open_Scan_Setting_Window_Title";

// The toolbar's images. Raw values are the resource names.
enum class QVHToolbarImageName {
    btn_scan,
    btn_toolbar_ThisPC,
    btn_toolbar_QuvindraCloud,
    btn_drag_searchView,
    btn_toolbar_star_on,
    btn_toolbar_star_off,
    btn_sort_ascending,
    btn_sort_descending,
    btn_sort_disable,
    btn_sort_arrow,
    btn_view_summary,
    btn_view_data,
    btn_view_thumbnail,
    btn_contentsview,
    btn_notice,
    btn_contentsview_d,
    btn_notice_d,
    btn_search_d,
    btn_sort_ascending_d,
    btn_sort_descending_d,
    btn_toolbar_star_off_d,
    btn_toolbar_star_on_d,
    btn_view_data_d_selected,
    btn_view_data_d,
    btn_view_summary_d_selected,
    btn_view_summary_d,
    btn_view_thumbnail_d_selected,
    btn_view_thumbnail_d,
    toolbar_btn_QuvindraCloud_d_selected,
    toolbar_btn_QuvindraCloud_d,
    toolbar_btn_ThisPC_d_selected,
    toolbar_btn_ThisPC_d,
    btn_view_summary_arabic,
    btn_view_summary_d_arabic,
    btn_view_summary_d_selected_arabic,
    btn_contentsview_arabic,
    btn_contentsview_d_arabic,
    btn_refresh,
    btn_refresh_d,
    btn_refresh_disable,
    btn_toolbar_cloudSync,
    btn_toolbar_cloudSync_d,
    btn_toolbar_cloudSync_d_Click,
};
inline constexpr int kToolbarImageNameCount = 43;
QString rawValue(QVHToolbarImageName name);
std::optional<QVHToolbarImageName> toolbarImageNameFromRaw(const QString& raw);

// The pictures the toolbar names, and how one is chosen: a base and its name parts.
enum class ToolbarGlyph {
    scan,
    thisPC,
    cloud,
    cloudSync,
    dragSearch,
    starOn,
    starOff,
    sortAscending,
    sortDescending,
    sortArrow,
    viewSummary,
    viewData,
    viewThumbnail,
    contentsView,
    notice,
    refresh,
    search
};
struct ToolbarLook {
    bool dark = false;
    bool selected = false;
    bool arabic = false;
    bool disabled = false;
};
// The one table of name parts: "_d" dark, "_selected" ("_Click" for the cloud-sync button) the
// selected mode, "_arabic" the mirrored picture, "_disable" the disabled one; the dark home and cloud
// images begin "toolbar_btn_". A part the vocabulary lacks for the base is dropped (the disabled
// sort image has no dark form, thumbnails and data no Arabic one, nothing but the view modes and the
// switch a selected one).
QVHToolbarImageName toolbarImage(ToolbarGlyph glyph, ToolbarLook look);

enum class ToolbarButton {
    scan,
    home,
    cloud,
    cloudSync,
    search,
    collect,
    sort,
    sortMenu,
    summary,
    thumbnail,
    data,
    panel,
    refresh,
    notice
};
inline constexpr int kToolbarButtonCount = 14;

struct ToolbarButtonState {
    bool enabled = true;
    bool selected = false;
    bool hidden = false;
    double alpha = 1;
    std::optional<QVHToolbarImageName> image;
    QString tooltip; // a text key
    bool operator==(const ToolbarButtonState&) const = default;
};

struct ToolbarState {
    std::array<ToolbarButtonState, kToolbarButtonCount> buttons{};
    // The sort-menu item that carries the check mark (0 scan date, 1 modified, 2 draft, 3 title).
    std::optional<int> sortMenuItemTag;
    // The view mode the view buttons show: 0 summary, 1 data, 2 thumbnails, 3 an index list.
    std::optional<int> viewModeShown;
    // The new notices the badge counts (hidden below 1) and all of them.
    int newNotices = 0;
    int allNotices = 0;

    ToolbarButtonState& operator[](ToolbarButton b) { return buttons[std::size_t(b)]; }
    const ToolbarButtonState& operator[](ToolbarButton b) const { return buttons[std::size_t(b)]; }
    bool operator==(const ToolbarState&) const = default;
};

struct ToolbarInputs {
    // The standard defaults the toolbar reads, by key (a key not in the map is absent).
    QVariantMap defaults;
    bool dark = false;
    bool arabic = false;
    // The Notices slice: all notices and the unread ones.
    int notices = 0;
    int unreadNotices = 0;
    // A scan runs; the older manager product is in use.
    bool scanning = false;
    bool managerInstalled = false;
    // The last "ToolbarBtnForbidden" said true.
    bool forbidden = false;
};

// The window mode of the two flags.
enum class ToolbarMode { home, cloud, dataSync };
ToolbarMode toolbarMode(const QVariantMap& defaults);

// Every button of the toolbar for these inputs. Rules that leave a state unchanged for an absent or
// mistyped value keep it from `previous` (the initial state of a new toolbar to begin with).
ToolbarState toolbarState(const ToolbarInputs& inputs, const ToolbarState& previous = ToolbarState());

// The sort-menu tag of a local `SortKey` value: modified 1, title 3, the scan date's key path 0,
// any other string 2; none for an absent or non-string value.
std::optional<int> sortMenuTagForSortKey(const QVariant& sortKey);
// The `SortKey` value of a sort-menu tag 0 to 3; none for any other.
std::optional<QString> sortKeyForSortMenuTag(int tag);

// The Scan button's width for a title of `titleWidth` points: 140 to 280.
double scanButtonWidth(double titleWidth);

// The search area. K is the constant of the drag handle's position (the search area's trailing edge
// measured from the toolbar's leading edge); the mode is the handle's resizeMode: 0 it may only
// narrow the area, 1 only widen it, 2 both.
namespace SearchWidth {
inline constexpr double searchViewMinWidth = 260;
inline constexpr double searchViewDefaultWidth = 450;
struct Result {
    double constant = 0;
    int mode = 2;
    bool operator==(const Result&) const = default;
};
// Restoring when the view appears: `stored` the saved constant (none at first launch), x the search
// container's leading x, n the notice container's (both from the leading edge).
Result restore(std::optional<double> stored, double x, double n, bool arabic);
// A layout: a constant that leaves less than 361 points to the toolbar's width is pulled back.
double clamp(double constant, double toolbarWidth);
enum class Toolbar { main, cloud };
// One "changeSize" step of d points. `x` the search container's leading x; `arabicMin` the main
// toolbar's narrowest constant in Arabic (scan button + switch + 45 + 260). None when nothing changes.
std::optional<Result> resize(Toolbar toolbar, double constant, double toolbarWidth, double x, double d,
                             bool arabic = false, double arabicMin = 0);
} // namespace SearchWidth

} // namespace qv::dazu
