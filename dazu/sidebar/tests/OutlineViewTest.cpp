// The sidebar's outline view: the context menu of each kind of row as a table through the menus'
// contents, the cases that show none, the rename requests from the keyboard and the click on a
// selected index-list row.
#include "SidebarTestSupport.h"

#include "../../state/tests/FolderFixture.h"

#include "dazu/sidebar/QVHFolderListOutlineView.h"

#include "qv/appkit/OutlineAdapter.h"
#include "qv/defaults/Defaults.h"

#include <QAction>
#include <QTest>

#include <gtest/gtest.h>

using namespace foldertest;
using namespace sidebartest;

namespace {

using S = FolderStore::Spec;

struct Outline {
    QApplication& application = app();
    FolderStore store;
    Tree tree;
    // Without a store: the view loads with its fixed rows and sends nothing.
    RecordingSidebar sidebar{{marked, {}, {}, [] { return qv::redux::StorePtr<StateDict>(); }}};
    QList<QVariantMap> shown, edits;
    int closes = 0;
    std::vector<qv::ObserverToken> tokens;

    Outline() {
        store.add({S("Library", {}, 1, false, false, true, 0), S("Docs", {}, 2, false, false, true, 1),
                   S("A", "Library"), S("D1", "Docs")});
        testing::internal::CaptureStdout();
        sidebar.load();
        testing::internal::GetCapturedStdout();
        SidebarModel& m = *sidebar.model();
        apply(T::loadInitState, store.records({"Library", "Docs"}));
        apply(T::loadChidren, QVariantList{store.id("Library"), store.records({"A"})});
        apply(T::loadChidren, QVariantList{store.id("Docs"), store.records({"D1"})});
        apply(T::loadChidren, QVariantList{store.id("A"), QVariantList()});
        apply(T::loadChidren, QVariantList{store.id("D1"), QVariantList()});
        // A tag, and the name-card group with its index lists under the document types.
        const SidebarNode tags = sidebar.vm.sidebarTree[5];
        tags->setValue(nodeListVariant({sidebar.custructLabel({{"value", "Travel"}, {"code", "L1"}})}),
                       "subFolders");
        const auto cards = sidebar.custructDocType({{"value", "bussiness card"}});
        sidebar.vm.sidebarTree[4]->setValue(
            nodeListVariant({asNode(cards->value("DocTypeInfo_Item")).value()}), "subFolders");
        m.reloadItem(tags, true);
        m.reloadItem(sidebar.vm.sidebarTree[4], true);
        view().expandAll();
        auto& center = qv::NotificationCenter::defaultCenter();
        tokens.push_back(center.addObserver("ShowRightMenuNotification", nullptr,
                                            [this](const qv::Notification& n) { shown << n.userInfo; }));
        tokens.push_back(center.addObserver("SidebarItemNameWantToEditNotification", nullptr,
                                            [this](const qv::Notification& n) { edits << n.userInfo; }));
        tokens.push_back(
            center.addObserver("closeSearchView", nullptr, [this](const qv::Notification&) { ++closes; }));
    }
    ~Outline() {
        for (auto t : tokens)
            qv::NotificationCenter::defaultCenter().removeObserver(t);
    }
    void apply(T type, const QVariant& payload) {
        tree.apply(type, ActionStatus::Fulfilled, payload);
        sidebar.model()->applyFolderCopy(copyFolderTree(tree.model()));
    }
    QVHFolderListOutlineView& view() { return *sidebar.slidebarView(); }
    int rowNamed(const QString& name) {
        for (int r = 0; r < view().outline().numberOfRows(); ++r)
            if (view().outline().itemAtRow(r).data().toString() == name) return r;
        return -1;
    }
    QStringList titles(QMenu* menu) {
        QStringList out;
        if (menu)
            for (QAction* a : menu->actions())
                out << a->text();
        return out;
    }
};

TEST(SidebarOutlineView, ContextMenusByKind) {
    Outline o;
    struct Case {
        const char* row;
        const char* menu;
        QStringList titles;
    };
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
        o.shown.clear();
        QMenu* menu = o.view().menuForRow(row);
        EXPECT_EQ(menu ? menu->objectName() : QString(), QLatin1String(c.menu)) << c.row;
        EXPECT_EQ(o.titles(menu), c.titles) << c.row;
        EXPECT_EQ(o.shown.size(), menu ? 1 : 0) << c.row;
        if (menu) {
            EXPECT_EQ(o.shown.first().value("RightClickRow").toInt(), row);
            EXPECT_EQ(o.view().outline().rowForItem(o.view().contextMenuTarget()), row);
        }
    }
}

TEST(SidebarOutlineView, NoMenuForEmptySpaceUnderAModalOrRightAfterARename) {
    Outline o;
    const int library = o.rowNamed("Library");
    EXPECT_FALSE(o.view().menuForRow(-1));
    bool blocked = true;
    o.view().isBlockedByModal = [&blocked] { return blocked; };
    EXPECT_FALSE(o.view().menuForRow(library));
    blocked = false;
    o.view().isRowEdited = true;
    EXPECT_FALSE(o.view().menuForRow(library));
    EXPECT_FALSE(o.view().isRowEdited);
    EXPECT_TRUE(o.shown.isEmpty());
    EXPECT_TRUE(o.view().menuForRow(library));
    EXPECT_EQ(o.shown.size(), 1);
}

TEST(SidebarOutlineView, RenameRequestsFromTheKeyboard) {
    Outline o;
    struct Case {
        const char* row;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool autoRepeat;
        bool posts;
    };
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
        o.view().setCurrentIndex(index);
        o.edits.clear();
        QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, QString(), c.autoRepeat);
        QCoreApplication::sendEvent(&o.view(), &event);
        EXPECT_EQ(o.edits.size(), c.posts ? 1 : 0)
            << c.row << " key " << c.key << " mods " << int(c.modifiers);
        if (c.posts && !o.edits.isEmpty()) {
            EXPECT_EQ(o.edits.first().value("EditSidebarItem").value<SidebarNode>(),
                      o.sidebar.model()->elementAt(index));
        }
    }
}

TEST(SidebarOutlineView, ClickOnAnIndexListRowWritesTheListModeAndClosesTheSearch) {
    Outline o;
    auto* defaults = qv::Defaults::standard();
    struct Case {
        const char* row;
        int mode;
    };
    for (const Case& c : {Case{"T:IDS_SidebarItem_Name_CompanyName", 0},
                          Case{"T:IDS_SidebarItem_Name_PersonName", 1}, Case{"Library", -1}}) {
        defaults->remove("currentIndexListModeTagKey");
        o.closes = 0;
        const QModelIndex index = o.view().outline().itemAtRow(o.rowNamed(c.row));
        o.view().scrollTo(index);
        QTest::mouseClick(o.view().viewport(), Qt::LeftButton, {}, o.view().visualRect(index).center());
        if (c.mode < 0) {
            EXPECT_FALSE(defaults->contains("currentIndexListModeTagKey"));
            EXPECT_EQ(o.closes, 0);
            continue;
        }
        EXPECT_EQ(defaults->integerValue("currentIndexListModeTagKey", -1), c.mode) << c.row;
        EXPECT_EQ(defaults->integerValue("currentSortModeKey"), 3);
        EXPECT_EQ(defaults->value("collectBtnIsEnabled"), QVariant(false));
        EXPECT_EQ(o.closes, 1);
    }
}

} // namespace
