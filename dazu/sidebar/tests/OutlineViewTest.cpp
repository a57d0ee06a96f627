// The sidebar's outline view: the context menu of each kind of row as a table through the menus'
// contents, the cases that show none, the rename requests from the keyboard and the click on a
// selected index-list row.
#include "SidebarTestSupport.h"

#include "../../state/tests/FolderFixture.h"

#include "dazu/common/QVWaitingController.h"
#include "dazu/sidebar/QVHFolderListOutlineView.h"
#include "dazu/sidebar/SidebarItemDelegate.h"

#include "qv/appkit/OutlineAdapter.h"
#include "qv/defaults/Defaults.h"

#include <QAction>
#include <QPointer>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

using namespace foldertest;
using namespace sidebartest;

namespace {

using S = FolderStore::Spec;

// The fixture behind the tests of folder, tag and index-list rows. The store makes folder records,
// the tree reduces actions on them, and the sidebar's model takes a copy of the tree after each
// step. Tests then drive the view and read what it posted from the lists below.
struct Outline {
    // Stands first because members are built in declaration order: the application object has to
    // exist before the sidebar creates widgets.
    QApplication& application = app();
    FolderStore store;
    Tree tree;
    // Without a store: the view loads with its fixed rows and sends nothing.
    RecordingSidebar sidebar{{marked, {}, {}, [] { return qv::redux::StorePtr<StateDict>(); }}};
    // The user info of each menu and rename notification, in posting order. They grow for the
    // fixture's whole life, so a test that counts per case clears them first.
    QList<QVariantMap> shown, edits;
    // The outline's own "closeSearchView" posts (the selection's search posts its own, with the
    // row's kind).
    int closes = 0;
    // The observers capture this fixture, so their tokens are kept for the destructor to take them
    // out of the shared center.
    std::vector<qv::ObserverToken> tokens;

    // The order matters: the sidebar is loaded before its model is used, parent folders arrive
    // before their children, and the tag and card nodes are hung in before the rows are opened.
    // The observers come last, so nothing posted during the setup is counted.
    Outline() {
        store.add({S("Library", {}, 1, false, false, true, 0), S("Docs", {}, 2, false, false, true, 1),
                   S("A", "Library"), S("D1", "Docs")});
        // Keeps what the load prints out of the test log. The capture has to be ended by the
        // matching call before another one may start.
        testing::internal::CaptureStdout();
        sidebar.load();
        testing::internal::GetCapturedStdout();
        SidebarModel& m = *sidebar.model();
        apply(T::loadInitState, store.records({"Library", "Docs"}));
        apply(T::loadChidren, QVariantList{store.id("Library"), store.records({"A"})});
        apply(T::loadChidren, QVariantList{store.id("Docs"), store.records({"D1"})});
        // The two leaves are answered with empty child lists, so they count as loaded folders
        // without children.
        apply(T::loadChidren, QVariantList{store.id("A"), QVariantList()});
        apply(T::loadChidren, QVariantList{store.id("D1"), QVariantList()});
        // A tag, and the name-card group with its index lists under the document types.
        const SidebarNode tags = sidebar.vm.sidebarTree[5];
        // The fixed groups are reached by position, 5 for the tags and 4 for the document types,
        // so a change in the order of the fixed rows has to be followed here.
        tags->setValue(nodeListVariant({sidebar.custructLabel({{"value", "Travel"}, {"code", "L1"}})}),
                       "subFolders");
        const auto cards = sidebar.custructDocType({{"value", "bussiness card"}});
        // What goes under the group is not the constructed document type itself but the node it
        // carries under "DocTypeInfo_Item".
        sidebar.vm.sidebarTree[4]->setValue(
            nodeListVariant({asNode(cards->value("DocTypeInfo_Item")).value()}), "subFolders");
        // The nodes were changed directly, without the model taking part, so both groups are
        // reloaded before the view is asked to open them.
        m.reloadItem(tags, true);
        m.reloadItem(sidebar.vm.sidebarTree[4], true);
        // Opens the groups so that the nested rows (A, D1, Travel, the index lists) have a place
        // on screen. A row under a closed parent has no visual rectangle to click or paint.
        view().expandAll();
        auto& center = qv::NotificationCenter::defaultCenter();
        tokens.push_back(center.addObserver("ShowRightMenuNotification", nullptr,
                                            [this](const qv::Notification& n) { shown << n.userInfo; }));
        tokens.push_back(center.addObserver("SidebarItemNameWantToEditNotification", nullptr,
                                            [this](const qv::Notification& n) { edits << n.userInfo; }));
        tokens.push_back(center.addObserver("closeSearchView", nullptr, [this](const qv::Notification& n) {
            if (!n.userInfo.contains("folderType")) ++closes;
        }));
    }
    // The center outlives the fixture. An observer left behind would write into the lists of a
    // destroyed object at the next post.
    ~Outline() {
        for (auto t : tokens)
            qv::NotificationCenter::defaultCenter().removeObserver(t);
    }
    // Reduces one action as fulfilled, then gives the model a fresh copy of the whole tree. The
    // tree keeps its state between calls, so each call builds on the ones before.
    void apply(T type, const QVariant& payload) {
        tree.apply(type, ActionStatus::Fulfilled, payload);
        sidebar.model()->applyFolderCopy(copyFolderTree(tree.model()));
    }
    QVHFolderListOutlineView& view() { return *sidebar.slidebarView(); }
    // Finds a row by its exact display text and answers the first match from the top, or -1 if
    // there is none. Fixed rows are found by their "T:IDS_" text, folders and tags by their own
    // names. Row numbers change as rows open and close, so look them up again rather than keep
    // them.
    int rowNamed(const QString& name) {
        for (int r = 0; r < view().outline().numberOfRows(); ++r)
            if (view().outline().itemAtRow(r).data().toString() == name) return r;
        return -1;
    }
    // A null menu gives an empty list, so a row without a menu compares equal to a case with no
    // titles.
    QStringList titles(QMenu* menu) {
        QStringList out;
        if (menu)
            for (QAction* a : menu->actions())
                out << a->text();
        return out;
    }
};

// Each case names a row, the object name of its menu and the action texts in order. An empty menu
// name stands for no menu at all: the null string used for a null menu equals the empty one.
TEST(SidebarOutlineView, ContextMenusByKind) {
    Outline o;
    struct Case {
        const char* row;
        const char* menu;
        QStringList titles;
    };
    // Shared by A and D1: a subfolder gets the same menu below the library as below a user folder.
    const QStringList sub{"T:IDS_Menu_Folder_NewFolder", "T:IDS_RightClickMenu_Folder_Delete",
                          "T:IDS_Menu_Folder_ChangeName", "T:IDS_MainMenu_Edit_Paste"};
    for (const Case& c :
         {Case{"T:IDS_SidebarItem_Name_ThisPC", "PCAndNetworkMenu", {"T:IDS_Menu_Folder_AddUserFolder"}},
          Case{"Library", "quvIndraDazuMenu", {"T:IDS_Menu_Folder_NewFolder", "T:IDS_MainMenu_Edit_Paste"}},
          Case{"A", "subFolderMenu", sub},
          Case{"Docs",
               "userFolderMenu",
               {"T:IDS_Menu_Folder_NewFolder", "T:IDS_Menu_Folder_RemoveUserFolder",
                "T:IDS_Menu_Folder_ChangeName", "T:IDS_MainMenu_Edit_Paste"}},
          Case{"D1", "subFolderMenu", sub},
          Case{"T:IDS_SidebarItem_Name_Trash", "trashMenu", {"T:IDS_Menu_TrashFolder_ClearTrash"}},
          Case{"Travel",
               "labelMenu",
               {"T:IDS_RightClickMenu_Tag_ChangeTagName", "T:IDS_RightClickMenu_Tag_DeleteTag"}},
          Case{"T:IDS_SidebarItem_Name_DocType", "", {}}, Case{"T:IDS_SidebarItem_Name_CompanyName", "", {}},
          Case{"T:IDS_SidebarItem_Name_RecentlyScan", "", {}}}) {
        const int row = o.rowNamed(c.row);
        ASSERT_GE(row, 0) << c.row;
        // Cleared before the call so that the count below belongs to this row: one post with a
        // menu, none without.
        o.shown.clear();
        QMenu* menu = o.view().menuForRow(row);
        EXPECT_EQ(menu ? menu->objectName() : QString(), QLatin1String(c.menu)) << c.row;
        EXPECT_EQ(o.titles(menu), c.titles) << c.row;
        EXPECT_EQ(o.shown.size(), menu ? 1 : 0) << c.row;
        if (menu) {
            // The row has to agree in both places, the number sent with the notification and the
            // target the view remembers while the menu is up.
            EXPECT_EQ(o.shown.first().value("RightClickRow").toInt(), row);
            EXPECT_EQ(o.view().outline().rowForItem(o.view().contextMenuTarget()), row);
        }
    }
}

// Three refusals in turn, none of which may post: no row, a modal block, a rename just ended. The
// last request succeeds, which shows that the same row does have a menu and that the refusals came
// from those states.
TEST(SidebarOutlineView, NoMenuForEmptySpaceUnderAModalOrRightAfterARename) {
    Outline o;
    const int library = o.rowNamed("Library");
    EXPECT_FALSE(o.view().menuForRow(-1));
    bool blocked = true;
    // The hook reads the flag by reference, so setting it to false below lifts the block without
    // installing another hook.
    o.view().isBlockedByModal = [&blocked] { return blocked; };
    EXPECT_FALSE(o.view().menuForRow(library));
    blocked = false;
    // The flag works for one request: the refused call resets it, and the next call on the same
    // row gets its menu.
    o.view().isRowEdited = true;
    EXPECT_FALSE(o.view().menuForRow(library));
    EXPECT_FALSE(o.view().isRowEdited);
    EXPECT_TRUE(o.shown.isEmpty());
    EXPECT_TRUE(o.view().menuForRow(library));
    EXPECT_EQ(o.shown.size(), 1);
}

// Covers two rules together: which rows may be renamed, and which key presses ask for it. Docs, A
// and Travel post; Library and the trash do not, even for a plain Return.
TEST(SidebarOutlineView, RenameRequestsFromTheKeyboard) {
    Outline o;
    struct Case {
        const char* row;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool autoRepeat;
        bool posts;
    };
    // Auto-repeat is told apart by key: a repeated Return posts nothing, a repeated keypad Enter
    // does. The keypad modifier alone does not block the request, but Shift, Control, Alt, or Meta
    // beside the keypad modifier does.
    for (const Case& c :
         {Case{"Docs", Qt::Key_Return, Qt::NoModifier, false, true},
          Case{"Docs", Qt::Key_Return, Qt::NoModifier, true, false},
          Case{"Docs", Qt::Key_Enter, Qt::KeypadModifier, true, true},
          Case{"Docs", Qt::Key_Enter, Qt::KeypadModifier, false, true},
          Case{"Docs", Qt::Key_Return, Qt::ShiftModifier, false, false},
          Case{"Docs", Qt::Key_Return, Qt::ControlModifier, false, false},
          Case{"Docs", Qt::Key_Return, Qt::AltModifier, false, false},
          Case{"Docs", Qt::Key_Enter, Qt::KeypadModifier | Qt::MetaModifier, false, false},
          Case{"Library", Qt::Key_Return, Qt::NoModifier, false, false},
          Case{"A", Qt::Key_Return, Qt::NoModifier, false, true},
          Case{"Travel", Qt::Key_Return, Qt::NoModifier, false, true},
          Case{"T:IDS_SidebarItem_Name_Trash", Qt::Key_Return, Qt::NoModifier, false, false}}) {
        const QModelIndex index = o.view().outline().itemAtRow(o.rowNamed(c.row));
        // The key event carries no position, so the row it acts on is the current one.
        o.view().setCurrentIndex(index);
        o.edits.clear();
        // Built by hand because the auto-repeat flag has to be set. It is sent, not posted, so it
        // has been handled by the time the edits are counted.
        QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, QString(), c.autoRepeat);
        QCoreApplication::sendEvent(&o.view(), &event);
        EXPECT_EQ(o.edits.size(), c.posts ? 1 : 0)
            << c.row << " key " << c.key << " mods " << int(c.modifiers);
        // Besides the count, the post has to carry the node of the current row. The empty check
        // keeps a failed count from going on to read the first entry of an empty list.
        if (c.posts && !o.edits.isEmpty()) {
            EXPECT_EQ(o.edits.first().value("EditSidebarItem").value<SidebarNode>(),
                      o.sidebar.model()->elementAt(index));
        }
    }
}

// The mode is the value expected in the defaults after a click: 0 for the company list, 1 for the
// person list. -1 marks a row that must leave the key alone, here Library.
TEST(SidebarOutlineView, ClickOnAnIndexListRowWritesTheListModeAndClosesTheSearch) {
    Outline o;
    auto* defaults = qv::Defaults::standard();
    struct Case {
        const char* row;
        int mode;
    };
    for (const Case& c : {Case{"T:IDS_SidebarItem_Name_CompanyName", 0},
                          Case{"T:IDS_SidebarItem_Name_PersonName", 1}, Case{"Library", -1}}) {
        // The defaults are shared and keep their values between cases. Without the removal, the
        // Library case would still find the 1 written by the person list before it.
        defaults->remove("currentIndexListModeTagKey");
        o.closes = 0;
        const QModelIndex index = o.view().outline().itemAtRow(o.rowNamed(c.row));
        // Brings the row into the viewport first, since the click goes to the centre of its visual
        // rectangle, which may lie outside the visible part.
        o.view().scrollTo(index);
        QTest::mouseClick(o.view().viewport(), Qt::LeftButton, {}, o.view().visualRect(index).center());
        if (c.mode < 0) {
            EXPECT_FALSE(defaults->contains("currentIndexListModeTagKey"));
            EXPECT_EQ(o.closes, 0);
            continue;
        }
        // The fallback of -1 differs from both expected modes, so a key that was not written
        // cannot pass for company mode 0.
        EXPECT_EQ(defaults->integerValue("currentIndexListModeTagKey", -1), c.mode) << c.row;
        EXPECT_EQ(defaults->integerValue("currentSortModeKey"), 3);
        EXPECT_EQ(defaults->value("collectBtnIsEnabled"), QVariant(false));
        EXPECT_EQ(o.closes, 1);
    }
}

} // namespace

namespace {

TEST(SidebarOutlineView, HoverFollowsThePointerOverSelectableVisibleRows) {
    Outline o;
    QVHFolderListOutlineView& v = o.view();
    QPoint pointer(-100, -100);
    // Replaces the real cursor, so the result does not depend on where the mouse is. The starting
    // point lies outside the viewport; moving the variable has no effect until the view reads it
    // again.
    v.pointerSource = [&pointer] { return pointer; };
    auto rowIndex = [&](const char* name) { return v.outline().itemAtRow(o.rowNamed(name)); };
    auto centre = [&](const QModelIndex& i) { return v.visualRect(i).center(); };

    pointer = centre(rowIndex("Library"));
    v.updateMouseOver();
    EXPECT_EQ(QModelIndex(v.hoveredRow()), rowIndex("Library"));
    // The separator cannot be selected: no hover from the pointer, but while it is a menu target.
    const QModelIndex separator = v.outline().itemAtRow(7);
    // The separator is fetched by row number, so its kind is checked first. If the fixture gains
    // or loses a row above it, the test stops here and does not go on with the wrong row.
    ASSERT_EQ(separator.data(SidebarModel::KindRole).toInt(), 33);
    pointer = centre(separator);
    v.updateMouseOver();
    EXPECT_FALSE(v.hoveredRow().isValid());
    const QModelIndex trash = rowIndex("T:IDS_SidebarItem_Name_Trash");
    // Asking for the menu makes the trash row count as hovered although the pointer is still on
    // the separator. The next pointer update ends that.
    ASSERT_TRUE(v.menuForRow(v.outline().rowForItem(trash)));
    EXPECT_TRUE(v.isHovered(trash));
    EXPECT_FALSE(v.isHovered(rowIndex("Library")));
    v.updateMouseOver();
    EXPECT_FALSE(v.isHovered(trash));

    // A row half scrolled out is not hovered over its hidden part.
    v.resize(218, 100);
    v.scrollTo(rowIndex("A"), QAbstractItemView::PositionAtTop);
    // Ten points beyond the top alignment leave the row's upper edge above the viewport while its
    // lower part stays visible.
    v.verticalScrollBar()->setValue(v.verticalScrollBar()->value() + 10);
    const QModelIndex partly = v.indexAt(QPoint(20, 2));
    ASSERT_TRUE(partly.isValid());
    ASSERT_LT(v.visualRect(partly).top(), 0);
    // Inside the row's rectangle but above the viewport: with the row's top at -10 the pointer is
    // at y = -8. Testing the row's rectangle alone would wrongly report a hover.
    pointer = QPoint(20, v.visualRect(partly).top() + 2);
    v.updateMouseOver();
    EXPECT_FALSE(v.hoveredRow().isValid());
    pointer = QPoint(20, 2);
    int scrolled = 0;
    v.onScrolled = [&scrolled] { ++scrolled; };
    // The pointer now lies over the visible part, but no update is requested. The one-point scroll
    // has to call the hook once and refresh the hover by itself.
    v.verticalScrollBar()->setValue(v.verticalScrollBar()->value() + 1);
    EXPECT_EQ(scrolled, 1);
    EXPECT_TRUE(v.hoveredRow().isValid()); // the scroll refreshed the hover
}

// Puts three states on screen at once, Library hovered, Docs current and the trash as drop target,
// and reads all three fills from a single picture.
TEST(SidebarOutlineView, RowFillsAsPainted) {
    Outline o;
    QVHFolderListOutlineView& v = o.view();
    QPoint pointer(-100, -100);
    v.pointerSource = [&pointer] { return pointer; };
    const QModelIndex library = v.outline().itemAtRow(o.rowNamed("Library"));
    const QModelIndex docs = v.outline().itemAtRow(o.rowNamed("Docs"));
    const QModelIndex trash = v.outline().itemAtRow(o.rowNamed("T:IDS_SidebarItem_Name_Trash"));
    v.setCurrentIndex(docs);
    pointer = v.visualRect(library).center();
    v.updateMouseOver();
    v.setDropTarget(trash);
    const QImage shot = v.viewport()->grab().toImage();
    // Allows a difference of 3 in each channel, so an expected red of 226 accepts 223 to 229.
    auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
               std::abs(a.blue() - b.blue()) <= 3;
    };
    // The far right of each row holds only the row's fill.
    auto fill = [&](const QModelIndex& i) {
        // Three pixels in from the right edge, at mid-height of the row. View coordinates are used
        // directly as image pixels, which holds at a scale factor of 1.
        return shot.pixelColor(v.viewport()->width() - 3, v.visualRect(i).center().y());
    };
    EXPECT_TRUE(near(fill(library), QColor(226, 239, 248))) << qPrintable(fill(library).name());
    EXPECT_TRUE(near(fill(docs), QColor(177, 212, 235))) << qPrintable(fill(docs).name());
    EXPECT_TRUE(near(fill(trash), QColor(213, 213, 213))) << qPrintable(fill(trash).name());
    EXPECT_EQ(QVHFolderListOutlineView::selectionColor(true), QColor(0, 96, 128));
}

} // namespace

namespace {

// Checks the area as pure geometry first, then through real double clicks placed relative to the
// name field.
TEST(SidebarOutlineView, DoubleClickRenameHitArea) {
    // The area keeps its size and moves: 40 to the left (100 to 60), 5 to the left (100 to 95), or
    // not at all. Moved by 40, it no longer covers the last 40 points of the field.
    EXPECT_EQ(renameHitArea({100, 5, 80, 20}, false, false), QRect(60, 5, 80, 20));
    EXPECT_EQ(renameHitArea({100, 5, 80, 20}, false, true), QRect(95, 5, 80, 20));
    EXPECT_EQ(renameHitArea({100, 5, 80, 20}, true, false), QRect(100, 5, 80, 20));

    Outline o;
    QVHFolderListOutlineView& v = o.view();
    struct Case {
        const char* row;
        int dx; // from the name field's left edge; negative: left of it
        bool fromRight;
        bool posts;
    };
    // Docs shows the shift from both ends: 6 points left of the field still posts, 20 points in
    // from its right end does not. For Travel the point 6 to the left is already outside. Library
    // posts nowhere, as it cannot be renamed.
    for (const Case& c :
         {Case{"Docs", -6, false, true}, Case{"Docs", 4, false, true}, Case{"Docs", 20, true, false},
          Case{"Library", 4, false, false}, Case{"Library", -6, false, false}, Case{"A", -6, false, true},
          Case{"Travel", 4, false, true}, Case{"Travel", -6, false, false}}) {
        const QModelIndex index = v.outline().itemAtRow(o.rowNamed(c.row));
        const QRect field = v.nameFieldRect(index);
        // A width above 60 keeps the points apart: after a shift of 40 more than 20 points of the
        // field remain covered, enough for the click 4 points in.
        ASSERT_GT(field.width(), 60) << c.row;
        const QPoint at(c.fromRight ? field.right() - c.dx : field.left() + c.dx, field.center().y());
        o.edits.clear();
        QTest::mouseDClick(v.viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(o.edits.size(), c.posts ? 1 : 0)
            << c.row << " at " << c.dx << (c.fromRight ? " from the right" : "");
    }
}

} // namespace

namespace {

// Follows one rename from the opened editor to the posted name, and checks first that the row's
// flags permit it.
TEST(SidebarOutlineView, InPlaceRenameEndsWithTheRowsNotification) {
    Outline o;
    QVHFolderListOutlineView& v = o.view();
    QList<QVariantMap> updates;
    const auto token = qv::NotificationCenter::defaultCenter().addObserver(
        "UpdateFolderNameNotification", nullptr, [&](const qv::Notification& n) { updates << n.userInfo; });
    // Only the renamable rows can be edited, and only when the controller asks.
    const QModelIndex library = v.outline().itemAtRow(o.rowNamed("Library"));
    const QModelIndex tag = v.outline().itemAtRow(o.rowNamed("Travel"));
    EXPECT_FALSE(library.flags() & Qt::ItemIsEditable);
    ASSERT_TRUE(tag.flags() & Qt::ItemIsEditable);
    // With no triggers set, no click or key makes Qt open an editor by itself. The explicit edit
    // call below still works on a row whose flags allow editing.
    EXPECT_EQ(v.editTriggers(), QAbstractItemView::NoEditTriggers);
    v.edit(tag);
    auto* field = v.findChild<QVHFolderListTextField*>();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), "Travel");
    EXPECT_EQ(field->maxLength(), 32);
    // The editor stands where the moved cell draws its name, which is also the rename hit area's
    // field, 2 points right of the toolkit's frame.
    EXPECT_EQ(field->geometry().left(), v.nameFieldRect(tag).left());
    field->setText("Trips");
    // Return ends the editing, and exactly one post must follow, carrying the row as a persistent
    // index together with the typed name.
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(QModelIndex(updates.first().value("EditCellView").value<QPersistentModelIndex>()), tag);
    EXPECT_EQ(updates.first().value("EditedName").toString(), "Trips");
    // A field of no row ends its editing and posts nothing.
    QVHFolderListTextField loose;
    loose.textDidEndEditing();
    EXPECT_TRUE(loose.isReadOnly());
    EXPECT_EQ(updates.size(), 1);
    qv::NotificationCenter::defaultCenter().removeObserver(token);
}

} // namespace

namespace {

// This PC before the first folder load: its one row is "Loading".
struct LoadingOutline {
    QApplication& application = app();
    RecordingSidebar sidebar{{marked, {}, {}, [] { return qv::redux::StorePtr<StateDict>(); }}};
    LoadingOutline() {
        testing::internal::CaptureStdout();
        sidebar.load();
        testing::internal::GetCapturedStdout();
        // The folder slice as it stands before its first load (earlier tests' folders forgotten).
        Tree empty;
        sidebar.model()->applyFolderCopy(copyFolderTree(empty.model()));
    }
    QVHFolderListOutlineView& view() { return *sidebar.slidebarView(); }
    // Looks for the row by kind among the top-level rows and answers an invalid index if there is
    // none.
    QModelIndex thisPC() {
        SidebarModel& m = *sidebar.model();
        for (int r = 0; r < m.rowCount(); ++r)
            if (m.index(r, 0).data(SidebarModel::KindRole).toInt() == int(QVSidebarItemType::thisPC))
                return m.index(r, 0);
        return {};
    }
    // Looked up anew at each call as the first child of This PC. Once folders have arrived the
    // same call answers the folder that took the place of "Loading".
    QModelIndex loadingRow() { return sidebar.model()->index(0, 0, thisPC()); }
    // Lets posted events and delayed layout run, so that geometry and spinner state are current
    // before they are read.
    void settle() { QCoreApplication::processEvents(); }
    // Opens This PC (at once) and answers the spinner of its "Loading" row.
    QVGuruImageView* openThisPC(bool animates) {
        // Without the expand animation the row has its final place at once. Whether spinners may
        // turn is set before the row appears.
        view().setAnimated(false);
        view().animatesLoadingRows = animates;
        view().expand(thisPC());
        settle();
        return view().loadingSpinner(loadingRow());
    }
};

// Takes one spinner through everything that must stop or restart it: closing the parent, scrolling
// away, hiding the view, and the row's removal. A non-zero timer number means it is turning. The
// step timer is asked through the class, not through a spinner, so the checks for "inactive" also
// need every other spinner to be at rest.
TEST(SidebarOutlineView, LoadingRowSpinsOnlyWhileInView) {
    LoadingOutline o;
    QVHFolderListOutlineView& v = o.view();
    ASSERT_EQ(o.loadingRow().data(SidebarModel::KindRole).toInt(), int(QVSidebarItemType::loading));
    QVGuruImageView* spinner = o.openThisPC(true);
    ASSERT_TRUE(spinner);
    EXPECT_TRUE(spinner->isVisible());
    EXPECT_NE(spinner->timmer(), 0u);
    EXPECT_TRUE(QVGuruImageView::stepTimerActive());
    // The spinner stands at the row's leading edge and leaves the row's clicks to the row.
    const QRect row = v.visualRect(o.loadingRow());
    // The frame is computed from the row's size alone, because the spinner's position is relative
    // to the cell widget that covers the row.
    EXPECT_EQ(spinner->geometry(), QVHFolderListOutlineView::spinnerFrame(row.size(), false));
    // Set on the cell, the attribute also covers the spinner inside it, so neither takes clicks
    // from the view.
    EXPECT_TRUE(spinner->parentWidget()->testAttribute(Qt::WA_TransparentForMouseEvents));
    // The cell follows its row as the view is laid out again.
    const QRect cell = spinner->parentWidget()->geometry();
    v.resize(v.width() + 40, v.height());
    o.settle();
    EXPECT_EQ(spinner->parentWidget()->geometry(), cell.adjusted(0, 0, 40, 0));
    // A 16 point square, centred in the height: (24 - 16) / 2 = 4. It stands 2 points from the
    // left edge, or mirrored 2 points from the right: 200 - 2 - 16 = 182.
    EXPECT_EQ(QVHFolderListOutlineView::spinnerFrame({200, 24}, false), QRect(2, 4, 16, 16));
    EXPECT_EQ(QVHFolderListOutlineView::spinnerFrame({200, 24}, true), QRect(182, 4, 16, 16));

    // Closing This PC stops it; opening it again starts it.
    v.collapse(o.thisPC());
    o.settle();
    EXPECT_EQ(spinner->timmer(), 0u);
    EXPECT_FALSE(QVGuruImageView::stepTimerActive());
    v.expand(o.thisPC());
    o.settle();
    EXPECT_NE(spinner->timmer(), 0u);

    // Scrolled out of view it stops, and back in view it runs again.
    v.resize(218, row.height() * 2);
    o.settle();
    v.scrollTo(v.model()->index(v.model()->rowCount() - 1, 0), QAbstractItemView::PositionAtBottom);
    o.settle();
    ASSERT_FALSE(v.visualRect(o.loadingRow()).intersects(v.viewport()->rect()));
    EXPECT_EQ(spinner->timmer(), 0u);
    EXPECT_FALSE(QVGuruImageView::stepTimerActive());
    v.scrollToTop();
    o.settle();
    EXPECT_NE(spinner->timmer(), 0u);

    // Hiding the sidebar stops it; a row that goes takes its spinner with it.
    v.hide();
    // Asked for directly after hiding, so the check does not wait for an event to bring the
    // refresh.
    v.refreshLoadingSpinners();
    EXPECT_EQ(spinner->timmer(), 0u);
    v.show();
    o.settle();
    // The first load puts the library's folder (closed, its own "Loading" row hidden) in its place.
    QPointer<QVGuruImageView> gone = spinner;
    FolderStore store;
    store.add({S("Library", {}, 1, false, false, true, 0), S("A", "Library")});
    Tree tree;
    tree.apply(T::loadInitState, ActionStatus::Fulfilled, store.records({"Library"}));
    tree.apply(T::loadChidren, ActionStatus::Fulfilled,
               QVariantList{store.id("Library"), store.records({"A"})});
    o.sidebar.model()->applyFolderCopy(copyFolderTree(tree.model()));
    o.settle();
    // Processing events from a test outside a running event loop does not carry out deleteLater,
    // so deferred deletions are sent explicitly before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(o.loadingRow().data().toString(), "Library");
    EXPECT_FALSE(gone);
    EXPECT_FALSE(QVGuruImageView::stepTimerActive());
}

// With animation off the spinner is shown but gets no timer, and even a forced step leaves it at
// its first position, so a picture of the view comes out the same each time.
TEST(SidebarOutlineView, LoadingRowSpinnerFrozenForPictures) {
    LoadingOutline o;
    QVGuruImageView* spinner = o.openThisPC(false);
    ASSERT_TRUE(spinner);
    EXPECT_TRUE(spinner->isVisible());
    EXPECT_EQ(spinner->timmer(), 0u);
    QVGuruImageView::stepAllForTesting();
    EXPECT_EQ(spinner->rotateIndex(), 0);
    // Rows other than "Loading" show no spinner.
    EXPECT_FALSE(o.view().loadingSpinner(o.thisPC()));
}

} // namespace

namespace {

// Changes the window colours of the whole application and leaves the other roles as they are. The
// palette outlives the test that sets it, so a test that goes dark has to set light again before
// it ends.
void setWindowPalette(bool dark) {
    QPalette p = QApplication::palette();
    p.setColor(QPalette::Window, dark ? QColor(30, 32, 34) : QColor(Qt::white));
    p.setColor(QPalette::WindowText, dark ? QColor(Qt::white) : QColor(Qt::black));
    QApplication::setPalette(p);
}

// Samples one pixel near the top and one near the bottom of each view, in light and then in dark,
// to tell a shaded background from a flat one.
TEST(SidebarOutlineView, BackgroundsFollowTheAppearance) {
    app();
    setWindowPalette(false);
    QVHFolderListOutlineView outline;
    QVHInquirySidebarView inquiry;
    for (QTreeView* v : {static_cast<QTreeView*>(&outline), static_cast<QTreeView*>(&inquiry)}) {
        v->resize(120, 200);
        v->show();
    }
    auto top = [](QTreeView& v) { return v.viewport()->grab().toImage().pixelColor(60, 1); };
    auto bottom = [](QTreeView& v) {
        const QImage image = v.viewport()->grab().toImage();
        return image.pixelColor(60, image.height() - 2);
    };
    EXPECT_EQ(top(outline), QColor(Qt::white));
    // The outline runs from white at the top to about 241 at the bottom. The sample lies just
    // above the last line, hence the tolerance of 2.
    EXPECT_NEAR(bottom(outline).red(), 241, 2);
    // The help and support outline is flat.
    EXPECT_EQ(top(inquiry), QColor(241, 241, 241));
    EXPECT_EQ(bottom(inquiry), QColor(241, 241, 241));
    // A change of the application's appearance recolours both at once.
    setWindowPalette(true);
    // The views hear of the new palette through events, so these are processed before the next
    // picture is taken.
    QCoreApplication::processEvents();
    EXPECT_EQ(top(outline), QColor(50, 52, 54));
    EXPECT_EQ(bottom(inquiry), QColor(50, 52, 54));
    setWindowPalette(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(top(inquiry), QColor(241, 241, 241));
    // The disclosure triangle stands 2 points right of the toolkit's place, except in Arabic.
    EXPECT_EQ(QVHFolderListOutlineView::disclosureFrame({0, 10, 20, 24}, false), QRect(2, 10, 20, 24));
    EXPECT_EQ(QVHFolderListOutlineView::disclosureFrame({0, 10, 20, 24}, true), QRect(0, 10, 20, 24));
}

TEST(SidebarOutlineView, InquiryScrollRefreshesTheHover) {
    app();
    // Declared before the view so that it is destroyed after it; the view does not own its model.
    QStandardItemModel model;
    for (int i = 0; i < 30; ++i)
        model.appendRow(new QStandardItem(QStringLiteral("Entry %1").arg(i)));
    QVHInquirySidebarView v;
    v.setModel(&model);
    v.resize(160, 100);
    v.show();
    QCoreApplication::processEvents();
    const QPoint pointer(20, 10);
    // The pointer stays at one place for the whole test, so a change of the hovered row can come
    // only from the scrolling.
    v.pointerSource = [pointer] { return pointer; };
    v.updateMouseOver();
    EXPECT_EQ(QModelIndex(v.hoveredRow()), model.index(0, 0));
    int scrolled = 0;
    v.onScrolled = [&scrolled] { ++scrolled; };
    v.scrollTo(model.index(20, 0), QAbstractItemView::PositionAtTop);
    QCoreApplication::processEvents();
    // One scrollTo may move the bar in more than one step, so at least one call is asked for, not
    // an exact number.
    EXPECT_GE(scrolled, 1);
    // Compared with whatever row now lies under the pointer, so the test does not depend on the
    // row height. The second check makes sure the view really moved.
    EXPECT_EQ(QModelIndex(v.hoveredRow()), v.indexAt(pointer));
    EXPECT_NE(QModelIndex(v.hoveredRow()), model.index(0, 0));
}

} // namespace
