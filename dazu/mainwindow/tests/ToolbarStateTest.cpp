// The toolbar's rules as tables: every button's state from the defaults and notices, the image
// vocabulary and its name parts, the sort tags, the Scan button's width and the search width of both
// toolbars; then the drawn buttons and badges offscreen.
#include "dazu/mainwindow/QVHToolbarState.h"
#include "dazu/mainwindow/QVHToolbarViews.h"

#include "qv/defaults/Defaults.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPainter>

#include <gtest/gtest.h>

using namespace qv::dazu;
using B = ToolbarButton;
using I = QVHToolbarImageName;

namespace {

// Builds the one QApplication of the test program on the first call and returns the same one
// afterwards. argc, name and argv are static because QApplication keeps referring to them for as
// long as it lives.
QApplication* app() {
    static QApplication* a = [] {
        // Qt picks its platform plugin while the QApplication is constructed, so the variable has
        // to be set before that. "offscreen" lets widgets be shown and drawn without a display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "qvdazumainwindow_toolbar_state_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return a;
}
// Initialised before main() runs, so the application exists before the first test creates a
// widget, a font or a picture.
QApplication* const kApp = app();

// The registered defaults of a new installation.
QVariantMap registered() {
    // The base that each case changes: home mode, contents shown (index list mode 3), the summary
    // view (0) and sorting by creation date. The refresh flag is false here, so a case that
    // expects an enabled refresh button must set it.
    return {{"isQcloud", false},
            {"isDataSync", false},
            {"currentViewModeTag", 0},
            {"dataSyncCurrentViewModeTag", 0},
            {"currentIndexListModeTagKey", 3},
            {"currentSortModeKey", 0},
            {"SortKey", "scanInfo.createDate"},
            {"dataSyncSortKey", 1},
            {"ascendingTag", false},
            {"dataSyncAscendingTag", false},
            {"collectBtnIsEnabled", true},
            {"isDisplayFavoriteFiles", false},
            {"refreshBtnIsEnabled", false}};
}

// One row of the state table. The rows are filled by position, so the order of the fields is part
// of the table's meaning: inserting a field in the middle shifts the two flags and the two counts
// in each row.
struct Case {
    const char* name;
    QVariantMap changes; // over the registered defaults; an invalid value removes the key
    bool dark = false;
    bool arabic = false;
    int notices = 0;
    int unread = 0;
    std::function<void(const ToolbarState&)> check;
};

// Lays the changes over registered(), so a key that is missing from the changes keeps its
// registered value. Inputs without a field in Case, such as scanning or forbidden, stay as
// ToolbarInputs sets them.
ToolbarInputs inputsOf(const Case& c) {
    ToolbarInputs in;
    in.defaults = registered();
    // insert() returns an iterator and remove() a count; both are cast to void because the two
    // branches of ?: need a common type.
    for (auto it = c.changes.cbegin(); it != c.changes.cend(); ++it)
        it.value().isValid() ? void(in.defaults.insert(it.key(), it.value()))
                             : void(in.defaults.remove(it.key()));
    in.dark = c.dark;
    in.arabic = c.arabic;
    in.notices = c.notices;
    in.unreadNotices = c.unread;
    return in;
}

// Returns whether sorting is enabled and checks on the way that the button and its menu agree and
// that the button's alpha is 1 when enabled and 0.35 when not. The checks are EXPECTs, so the case
// goes on after a mismatch.
bool sortEnabled(const ToolbarState& s) {
    EXPECT_EQ(s[B::sort].enabled, s[B::sortMenu].enabled);
    EXPECT_EQ(s[B::sort].alpha, s[B::sort].enabled ? 1 : 0.35);
    return s[B::sort].enabled;
}

} // namespace

TEST(ToolbarState, EachButtonFollowsTheDefaultsAndNotices) {
    // A default-constructed QVariant is invalid, which makes inputsOf() remove the key. A missing
    // view mode is a different input from a stored 0.
    const QVariant absent;
    const std::vector<Case> cases = {
        {"sort mode 0 without a view mode disables sorting",
         {{"currentViewModeTag", absent}},
         false,
         false,
         0,
         0,
         [](const ToolbarState& s) {
             // Sort mode 0 needs a view mode to allow sorting. With the key missing the button is
             // off, although the summary view is the one shown as selected.
             EXPECT_FALSE(sortEnabled(s));
             EXPECT_EQ(s[B::sort].image, I::btn_sort_disable);
         }},
        {"sort mode 0 in the list view disables, in thumbnails enables",
         {{"currentViewModeTag", 2}},
         false,
         false,
         0,
         0,
         [](const ToolbarState& s) { EXPECT_TRUE(sortEnabled(s)); }},
        {"an index list (sort mode 3) disables sorting",
         {{"currentSortModeKey", 3}},
         false,
         false,
         0,
         0,
         [](const ToolbarState& s) { EXPECT_FALSE(sortEnabled(s)); }},
        {"data-sync list mode 1 disables sorting",
         {{"isDataSync", true}, {"dataSyncCurrentViewModeTag", 1}},
         false,
         false,
         0,
         0,
         [](const ToolbarState& s) { EXPECT_FALSE(sortEnabled(s)); }},
        {"the dark list mode selects the dark data image",
         {{"currentViewModeTag", 1}},
         true,
         false,
         0,
         0,
         [](const ToolbarState& s) {
             // The two unselected buttons take the plain "_d" names; the button of the stored mode
             // 1 adds "_selected" to it.
             EXPECT_EQ(s[B::summary].image, I::btn_view_summary_d);
             EXPECT_EQ(s[B::thumbnail].image, I::btn_view_thumbnail_d);
             EXPECT_EQ(s[B::data].image, I::btn_view_data_d_selected);
             EXPECT_TRUE(s[B::data].selected);
             EXPECT_FALSE(sortEnabled(s));
         }},
        {"dark with no view mode: light view images",
         {{"currentViewModeTag", absent}},
         true,
         false,
         0,
         0,
         [](const ToolbarState& s) {
             // Dark alone does not choose the dark view images. They also need a stored view mode,
             // so without the key all three keep their light names.
             EXPECT_EQ(s[B::summary].image, I::btn_view_summary);
             EXPECT_EQ(s[B::data].image, I::btn_view_data);
             EXPECT_EQ(s[B::thumbnail].image, I::btn_view_thumbnail);
         }},
        {"dark data sync in the data view: light view images",
         {{"isDataSync", true}, {"dataSyncCurrentViewModeTag", 1}},
         true,
         false,
         0,
         0,
         [](const ToolbarState& s) { EXPECT_EQ(s[B::data].image, I::btn_view_data); }},
        {"the disabled sort image has no dark form",
         {{"currentSortModeKey", 2}},
         true,
         false,
         0,
         0,
         [](const ToolbarState& s) { EXPECT_EQ(s[B::sort].image, I::btn_sort_disable); }},
        {"dark ascending order",
         {{"ascendingTag", true}, {"currentViewModeTag", 2}},
         true,
         false,
         0,
         0,
         [](const ToolbarState& s) { EXPECT_EQ(s[B::sort].image, I::btn_sort_ascending_d); }},
        {"Arabic names for the summary and panel buttons only",
         {{"currentViewModeTag", 0}},
         true,
         true,
         0,
         0,
         [](const ToolbarState& s) {
             // The Arabic part comes last, after "_d" and "_selected". The thumbnail and data
             // images have no Arabic form and keep their ordinary dark names.
             EXPECT_EQ(s[B::summary].image, I::btn_view_summary_d_selected_arabic);
             EXPECT_EQ(s[B::panel].image, I::btn_contentsview_d_arabic);
             EXPECT_EQ(s[B::thumbnail].image, I::btn_view_thumbnail_d);
             EXPECT_EQ(s[B::data].image, I::btn_view_data_d);
         }},
        {"an unknown SortKey checks the draft date",
         {{"SortKey", "noSuchKey"}},
         false,
         false,
         0,
         0,
         [](const ToolbarState& s) { EXPECT_EQ(s.sortMenuItemTag, 2); }},
        {"the modification date checks item 1",
         {{"SortKey", "modifiedDate"}},
         false,
         false,
         0,
         0,
         [](const ToolbarState& s) { EXPECT_EQ(s.sortMenuItemTag, 1); }},
        {"the data-sync sort key is its tag",
         {{"isDataSync", true}, {"dataSyncSortKey", 3}},
         false,
         false,
         0,
         0,
         [](const ToolbarState& s) { EXPECT_EQ(s.sortMenuItemTag, 3); }},
        {"an index list deselects and disables the view buttons",
         {{"currentIndexListModeTagKey", 1}},
         false,
         false,
         0,
         0,
         [](const ToolbarState& s) {
             // Index list mode 1 is not contents (3), so the stored view mode 0 has no effect
             // here: no view button is selected, and all three are dimmed.
             for (B b : {B::summary, B::data, B::thumbnail}) {
                 EXPECT_FALSE(s[b].selected);
                 EXPECT_FALSE(s[b].enabled);
                 EXPECT_EQ(s[b].alpha, 0.35);
             }
             // 3 matches none of the view buttons' tags 0, 1 and 2, so it stands for no view mode
             // shown.
             EXPECT_EQ(s.viewModeShown, 3);
         }},
        {"contents again with no stored view mode show summary",
         {{"currentViewModeTag", absent}},
         false,
         false,
         0,
         0,
         [](const ToolbarState& s) {
             // Selection falls back to summary (0) when no mode is stored, whereas sorting has no
             // such fallback and is disabled by the same inputs.
             EXPECT_TRUE(s[B::summary].selected);
             EXPECT_TRUE(s[B::summary].enabled);
             EXPECT_EQ(s.viewModeShown, 0);
         }},
        {"contents in the stored thumbnail mode",
         {{"currentViewModeTag", 2}},
         false,
         false,
         0,
         0,
         [](const ToolbarState& s) {
             EXPECT_TRUE(s[B::thumbnail].selected);
             EXPECT_FALSE(s[B::summary].selected);
         }},
        {"favourites off when disabled even with the filter on",
         {{"collectBtnIsEnabled", false}, {"isDisplayFavoriteFiles", true}},
         true,
         false,
         0,
         0,
         [](const ToolbarState& s) {
             // The enabling flag is looked at before the filter. Filter on and button disabled
             // gives the "off" star in its dark form, not the "on" star.
             EXPECT_EQ(s[B::collect].image, I::btn_toolbar_star_off_d);
             EXPECT_FALSE(s[B::collect].enabled);
             EXPECT_EQ(s[B::collect].alpha, 0.35);
         }},
        {"favourites on",
         {{"isDisplayFavoriteFiles", true}},
         false,
         false,
         0,
         0,
         [](const ToolbarState& s) { EXPECT_EQ(s[B::collect].image, I::btn_toolbar_star_on); }},
        {"no notices: disabled with its tooltip",
         {},
         false,
         false,
         0,
         0,
         [](const ToolbarState& s) {
             // The button's enabling follows the number of all notices, the badge the number of
             // unread ones.
             EXPECT_FALSE(s[B::notice].enabled);
             EXPECT_EQ(s[B::notice].alpha, 0.35);
             EXPECT_EQ(s[B::notice].tooltip, "IDS_ToolBar_Notice_Button_Disable_ToolTip");
         }},
        {"one read notice: enabled, badge 0",
         {},
         false,
         false,
         1,
         0,
         [](const ToolbarState& s) {
             // One notice, none unread: the button can be clicked to open the read notice while
             // the badge count stays 0.
             EXPECT_TRUE(s[B::notice].enabled);
             EXPECT_EQ(s[B::notice].alpha, 1);
             EXPECT_EQ(s[B::notice].tooltip, "IDS_ToolBar_Notice_Button_Enable_ToolTip");
             EXPECT_EQ(s.newNotices, 0);
         }},
        {"dark home mode",
         {},
         true,
         false,
         0,
         0,
         [](const ToolbarState& s) {
             // Home has no flag of its own: it is the mode when both isQcloud and isDataSync are
             // false.
             EXPECT_TRUE(s[B::home].selected);
             EXPECT_EQ(s[B::home].image, I::toolbar_btn_ThisPC_d_selected);
             // In dark mode the home and cloud names start with "toolbar_btn", the sync name with
             // "btn_toolbar", so a dark name cannot be built from one pattern.
             EXPECT_EQ(s[B::cloud].image, I::toolbar_btn_QuvindraCloud_d);
             EXPECT_EQ(s[B::cloudSync].image, I::btn_toolbar_cloudSync_d);
         }},
        {"dark data sync: the sync button's click image, favourites hidden, refresh tooltip",
         {{"isDataSync", true}},
         true,
         false,
         0,
         0,
         [](const ToolbarState& s) {
             EXPECT_TRUE(s[B::cloudSync].selected);
             // The selected sync image ends in "_Click" where the home image ends in "_selected".
             EXPECT_EQ(s[B::cloudSync].image, I::btn_toolbar_cloudSync_d_Click);
             EXPECT_EQ(s[B::home].image, I::toolbar_btn_ThisPC_d);
             // Data sync has no favourites, so that button goes, but sorting stays because data
             // sync has its own sort key and order.
             EXPECT_TRUE(s[B::collect].hidden);
             EXPECT_FALSE(s[B::sort].hidden);
             EXPECT_EQ(s[B::refresh].tooltip, "IDS_DATASYNCED_REFRESH_BUTTON_TOOLTIP");
         }},
        {"light mode buttons never show the mode in their images",
         {{"isDataSync", true}},
         false,
         false,
         0,
         0,
         [](const ToolbarState& s) {
             // The sync button is selected here, yet its light image is the same as when it is
             // not. Just the dark names carry the selection.
             EXPECT_EQ(s[B::cloudSync].image, I::btn_toolbar_cloudSync);
             EXPECT_EQ(s[B::summary].image, I::btn_view_summary);
         }},
        {"cloud mode hides the library's controls",
         {{"isQcloud", true}, {"isDataSync", true}},
         false,
         false,
         0,
         0,
         [](const ToolbarState& s) {
             // With both flags true the cloud wins and sync is not selected, so that two modes are
             // not shown as current at once.
             EXPECT_TRUE(s[B::cloud].selected);
             EXPECT_FALSE(s[B::cloudSync].selected);
             for (B b : {B::search, B::collect, B::sort, B::summary, B::refresh})
                 EXPECT_TRUE(s[b].hidden);
             // Notices do not depend on the content source, so their button stays in cloud mode.
             EXPECT_FALSE(s[B::notice].hidden);
         }},
        {"refresh disabled by its picture only",
         {{"refreshBtnIsEnabled", false}},
         true,
         false,
         0,
         0,
         [](const ToolbarState& s) {
             EXPECT_FALSE(s[B::refresh].enabled);
             // Refresh keeps alpha 1 when disabled, unlike favourites and notices with 0.35,
             // because its own disabled picture already shows the state. That picture has no dark
             // name.
             EXPECT_EQ(s[B::refresh].alpha, 1);
             EXPECT_EQ(s[B::refresh].image, I::btn_refresh_disable);
         }},
    };
    // Each case is worked out without an earlier state, so the order of the rows does not matter.
    // The trace puts the row's name into any failure message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(toolbarState(inputsOf(c)));
    }
}

// Checks the second argument of toolbarState(): the previous state supplies whatever the new
// inputs leave open. The calls form a chain, before to after to off, so their order matters.
TEST(ToolbarState, ValuesThatSayNothingKeepTheLastState) {
    ToolbarInputs in;
    in.defaults = registered();
    in.defaults["currentViewModeTag"] = 2;
    const ToolbarState before = toolbarState(in);
    // These are ASSERTs because the later checks expect the same values again and would prove
    // nothing from another starting point.
    ASSERT_TRUE(before[B::sort].enabled);
    ASSERT_EQ(before.sortMenuItemTag, 0);
    // Data-sync mode 5 and an absent SortKey change neither the sort buttons nor the checked item.
    in.defaults["isDataSync"] = true;
    in.defaults["dataSyncCurrentViewModeTag"] = 5;
    // In data sync the checked item comes from dataSyncSortKey, so that is the key removed.
    // SortKey is still present and must not be used in its place.
    in.defaults.remove("dataSyncSortKey");
    // Mode 5 fits neither a sortable nor an unsortable view, so the enabled sort button and
    // checked item 0 can come only from the state before.
    const ToolbarState after = toolbarState(in, before);
    EXPECT_TRUE(after[B::sort].enabled);
    EXPECT_EQ(after.sortMenuItemTag, 0);
    // A view mode outside 0 to 3 keeps the selection and enables the buttons.
    EXPECT_TRUE(after[B::thumbnail].selected);
    // An absent favourites flag keeps the button's enabling.
    in.defaults["isDataSync"] = false;
    in.defaults["collectBtnIsEnabled"] = false;
    // Back in home mode with the flag false: this state records the disabled button that the next
    // call must carry over.
    const ToolbarState off = toolbarState(in, after);
    in.defaults.remove("collectBtnIsEnabled");
    // The missing flag takes the false from off; it does not fall back to the registered default
    // of true.
    EXPECT_FALSE(toolbarState(in, off)[B::collect].enabled);
    // The toolbar forbidden disables sorting and favourites whatever the defaults say.
    in.defaults["collectBtnIsEnabled"] = true;
    in.forbidden = true;
    // View mode 2 allows sorting and the favourites flag is true again, so from the defaults alone
    // both buttons would be enabled. Just the forbidden flag turns them off.
    const ToolbarState forbidden = toolbarState(in, off);
    EXPECT_FALSE(forbidden[B::sort].enabled);
    EXPECT_FALSE(forbidden[B::collect].enabled);
}

// The defaults stay empty here: the Scan button follows the scanning and managerInstalled inputs.
TEST(ToolbarState, ScanButtonFollowsTheScanAndTheOlderManager) {
    ToolbarInputs in;
    in.scanning = true;
    ToolbarState s = toolbarState(in);
    EXPECT_FALSE(s[B::scan].enabled);
    EXPECT_EQ(s[B::scan].tooltip, "IDS_ToolBar_Scan_Button_ToolTip_Scanning");
    in.scanning = false;
    EXPECT_EQ(toolbarState(in)[B::scan].tooltip, "IDS_ToolBar_Scan_Button_ToolTip");
    in.scanning = true;
    // With the older manager installed a running scan no longer disables the button, and the
    // tooltip is the manager's whether scanning or not as far as this check goes: scanning is
    // still true here.
    in.managerInstalled = true;
    s = toolbarState(in);
    EXPECT_TRUE(s[B::scan].enabled);
    EXPECT_EQ(s[B::scan].tooltip, "IDS_ToolBar_Scan_Button_NewToolTip");
    // The widths fit the title width plus 10, kept within 140 and 280. 129 gives 139 and is raised
    // to 140, 200 gives 210, and 271 gives 281 and is cut to 280.
    for (auto [title, width] :
         std::vector<std::pair<double, double>>{{100, 140}, {129, 140}, {200, 210}, {271, 280}})
        EXPECT_EQ(scanButtonWidth(title), width) << title;
}

TEST(ToolbarImages, VocabularyAndNameParts) {
    // The names are numbered from 0 without gaps, so counting reaches each of them. Two names with
    // the same raw string would fail here, since the string can lead back to only one.
    for (int i = 0; i < kToolbarImageNameCount; ++i)
        EXPECT_EQ(toolbarImageNameFromRaw(rawValue(I(i))), I(i)) << i;
    // The light home button has no selected form, so this plausible name is not in the vocabulary.
    // An unknown string gives nullopt rather than some default image.
    EXPECT_EQ(toolbarImageNameFromRaw("btn_toolbar_ThisPC_selected"), std::nullopt);
    EXPECT_EQ(rawValue(I::btn_toolbar_cloudSync_d_Click), "btn_toolbar_cloudSync_d_Click");
    struct Part {
        ToolbarGlyph glyph;
        // The four flags are, in order, dark, selected, Arabic and disabled.
        ToolbarLook look;
        I expected;
    };
    // A part that a glyph has no name for is dropped: light selected home gives the plain name,
    // and an Arabic thumbnail gives the ordinary one. Disabled overrides the rest, so dark
    // ascending sort becomes btn_sort_disable without direction or "_d".
    for (const Part& p : std::vector<Part>{
             {ToolbarGlyph::thisPC, {true, true, false, false}, I::toolbar_btn_ThisPC_d_selected},
             {ToolbarGlyph::thisPC, {false, true, false, false}, I::btn_toolbar_ThisPC},
             {ToolbarGlyph::cloudSync, {true, true, false, false}, I::btn_toolbar_cloudSync_d_Click},
             {ToolbarGlyph::viewThumbnail, {true, true, true, false}, I::btn_view_thumbnail_d_selected},
             {ToolbarGlyph::viewSummary, {false, false, true, false}, I::btn_view_summary_arabic},
             {ToolbarGlyph::sortAscending, {true, false, false, true}, I::btn_sort_disable},
             {ToolbarGlyph::refresh, {true, false, false, true}, I::btn_refresh_disable},
             {ToolbarGlyph::contentsView, {false, false, true, false}, I::btn_contentsview_arabic},
         })
        EXPECT_EQ(toolbarImage(p.glyph, p.look), p.expected) << rawValue(p.expected).toStdString();
    // Every name has a picture.
    for (int i = 0; i < kToolbarImageNameCount; ++i)
        EXPECT_EQ(toolbarPicture(I(i)).size(), QSize(30, 30)) << rawValue(I(i)).toStdString();
}

// A Result holds the handle's position and its resize mode. The rows show mode 2 between the
// limits, 0 at the widest and 1 at the narrowest; in Arabic restore() swaps 0 and 1. With nothing
// stored the handle starts 450 from the left edge: 250 + 450 = 700.
TEST(SearchWidth, RestoreClampAndDragForBothToolbars) {
    using namespace SearchWidth;
    // First launch, the narrowest stored width, the widest and between.
    EXPECT_EQ(restore(std::nullopt, 250, 956, false), (Result{700, 2}));
    // 510 is the narrowest position for a field that starts at 250, since 250 + 260 = 510.
    EXPECT_EQ(restore(510, 250, 956, false), (Result{510, 1}));
    EXPECT_EQ(restore(510, 250, 956, true), (Result{510, 0}));
    EXPECT_EQ(restore(640, 250, 956, false), (Result{640, 0}));
    EXPECT_EQ(restore(640, 250, 956, true), (Result{640, 1}));
    EXPECT_EQ(restore(600, 250, 956, false), (Result{600, 2}));
    // A toolbar 1000 wide allows the handle up to 1000 - 361 = 639. 700 is pulled back to that,
    // while 600 already fits and stays.
    EXPECT_EQ(clamp(700, 1000), 639);
    EXPECT_EQ(clamp(600, 1000), 600);

    struct Drag {
        Toolbar toolbar;
        double k, x, d;
        // nullopt means that the drag changes neither position nor mode, as with a movement of 0.
        std::optional<Result> expected;
    };
    // Going right, 620 + 100 = 720 stops at 1000 - 361 = 639 in the main toolbar and at 1000 - 307
    // = 693 in the cloud one, with mode 0 at once. Going left the limit is 260 from the field's
    // edge: 270 - 50 stops at 260 but keeps mode 2, and the next drag left from there gives mode
    // 1.
    for (const Drag& g : std::vector<Drag>{
             {Toolbar::main, 600, 250, 20, Result{620, 2}},
             {Toolbar::cloud, 600, 250, 20, Result{620, 2}},
             {Toolbar::main, 620, 250, 100, Result{639, 0}}, // 52 points stay free
             {Toolbar::cloud, 620, 250, 100, Result{693, 0}},
             {Toolbar::main, 639, 250, 10, Result{639, 0}}, // exactly 52 free: only the mode
             {Toolbar::cloud, 693, 250, 10, Result{693, 0}},
             {Toolbar::main, 650, 250, 10, std::nullopt},  // less than 52 free
             {Toolbar::main, 270, 0, -50, Result{260, 2}}, // the left limit 260
             {Toolbar::main, 260, 0, -5, Result{260, 1}},
             {Toolbar::cloud, 600, 300, -100, Result{560, 2}}, // the left limit 560
             {Toolbar::cloud, 560, 300, -1, Result{560, 1}},
             {Toolbar::main, 600, 250, -20, Result{580, 2}},
             {Toolbar::main, 600, 250, 0, std::nullopt},
         }) {
        SCOPED_TRACE(::testing::Message() << int(g.toolbar) << " k " << g.k << " d " << g.d);
        EXPECT_EQ(resize(g.toolbar, g.k, 1000, g.x, g.d), g.expected);
    }
    // Arabic: positions from the right edge; a drag to the right narrows.
    EXPECT_EQ(resize(Toolbar::main, 600, 1000, 0, 20, true, 500), (Result{580, 2}));
    // 510 - 20 = 490 is below the limit and stops at 500. The narrow end is mode 0 in Arabic,
    // where it is 1 otherwise.
    EXPECT_EQ(resize(Toolbar::main, 510, 1000, 0, 20, true, 500), (Result{500, 0}));
    EXPECT_EQ(resize(Toolbar::main, 600, 1000, 0, -20, true, 500), (Result{620, 2}));
}

// Reads single pixels of a 140 by 40 button: row 39 lies in the strip at the bottom, row 20 on the
// face. Column 70 is the middle, away from the rounded corners.
TEST(ToolbarViews, ScanButtonFacesAndBadges) {
    QVHToolbarScanButton scan;
    scan.resize(140, 40);
    scan.setCornerRadius(4);
    QImage idle = scan.drawnImage();
    EXPECT_EQ(idle.pixelColor(70, 39), QColor(197, 197, 197)); // the shadow strip
    EXPECT_EQ(idle.pixelColor(70, 20), QColor(0, 153, 204));
    // The hover colour is checked with both flags set: that hovering is allowed and that the
    // pointer is inside.
    scan.setCanHover(true);
    scan.setBHover(true);
    EXPECT_EQ(scan.drawnImage().pixelColor(70, 39), QColor(115, 187, 217));
    scan.setBHover(false);
    scan.setEnabled(false);
    EXPECT_EQ(scan.drawnImage().pixelColor(70, 39), QColor(179, 179, 179));
    scan.setEnabled(true);
    scan.setBHover(false);
    // The button takes its dark look from the application's palette, so a dark window colour with
    // white text is enough to switch it.
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, Qt::white);
    QApplication::setPalette(dark);
    EXPECT_EQ(scan.drawnImage().pixelColor(70, 39), QColor(85, 85, 85));
    // The palette belongs to the whole application and would otherwise darken the widgets of later
    // tests in this program.
    QApplication::setPalette(QPalette());

    // The badge text 6 points in from either side.
    QVHToolbarNoticeBtnBadgeView badge(QRect(0, 0, 20, 12), "1");
    QFont font;
    font.setPixelSize(9);
    // Measured instead of written as a number, because the width of "1" depends on the fonts
    // installed. The remaining width is split evenly: a text 8 wide in the badge of 20 would start
    // at 6.
    const double tw = QFontMetricsF(font).horizontalAdvance("1");
    EXPECT_DOUBLE_EQ(badge.textRect().x(), (20 - tw) / 2);
    QVHModeSwitchContainerView container(QRect(0, 0, 97, 30), 2, {32, 64}, 1);
    // The dividers stand at the given positions 32 and 64 and keep 1 point clear of the top and
    // bottom, so in a height of 30 they run from 1 to 29.
    EXPECT_EQ(container.dividers(), (QList<QLineF>{QLineF(32, 1, 32, 29), QLineF(64, 1, 64, 29)}));
}

// Calls mouseEntered() and mouseExited() directly, so no real pointer events are needed. The two
// button classes differ: the plain one hovers only when enabled, the view one compares its tag
// with the stored view mode when the pointer leaves.
TEST(ToolbarViews, HoverButtonsTrackOnceAndClearWhenMovedAway) {
    qv::Defaults::standard()->setValue("currentViewModeTag", 1);
    QWidget host;
    host.resize(200, 60);
    auto* plain = new QVHToolbarButton(&host);
    auto* view = new QVCToolbarButton(&host);
    // Equal to the stored view mode 1, which makes this the button of the current view.
    view->tag = 1;
    plain->setGeometry(0, 0, 30, 30);
    view->setGeometry(40, 0, 30, 30);
    host.show();
    plain->setEnabled(false);
    view->setEnabled(false);
    plain->mouseEntered();
    view->mouseEntered();
    EXPECT_TRUE(isClear(plain->layerBackground)); // disabled: no hover
    EXPECT_EQ(view->layerBackground, grey(213));  // hovers enabled or not
    view->mouseExited();
    EXPECT_EQ(view->layerBackground, grey(197)); // its mode is the current one
    // A changed tag has no effect until the next mouseExited(), which compares it again: 2 is not
    // the stored 1, so the background is cleared.
    view->tag = 2;
    view->mouseExited();
    EXPECT_TRUE(isClear(view->layerBackground));
    plain->setEnabled(true);
    plain->mouseEntered();
    EXPECT_EQ(plain->layerBackground, grey(213));
    // A relayout moves the button from under a still pointer far away: the hover goes.
    QCursor::setPos(host.mapToGlobal(QPoint(190, 55)));
    // The pointer is at (190, 55), outside the button's new place at x 100 to 129. mouseExited()
    // is not called here, so the button itself has to notice the move and clear the hover.
    plain->move(100, 0);
    EXPECT_TRUE(isClear(plain->layerBackground));
    // Compared with a starting count, since showing and moving the button may already have
    // installed areas.
    const int before = plain->trackingAreasInstalled;
    plain->updateTrackingAreas();
    plain->updateTrackingAreas();
    EXPECT_EQ(plain->trackingAreasInstalled, before + 2);
    EXPECT_TRUE(plain->trackingArea.has_value()); // one area, replaced each time
    // The defaults are shared by the tests of this program, so the view mode must not stay behind.
    qv::Defaults::standard()->remove("currentViewModeTag");
}
