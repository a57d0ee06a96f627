// The sidebar's folder, tag and trash commands: the questions asked, what each confirmed command
// sends to the engine, the progress window of each request and the row selected afterwards.
#include "../../state/tests/EngineLibrary.h"
#include "FolderTestSupport.h"

#include "dazu/state/SmallSlices.h"

#include "QVDBManager/FolderOperations.h"

#include "dazu/common/TutorialWindow/QVTutorialConfig.h"

#include "qv/appkit/AppKit.h"
#include "qv/appkit/OutlineAdapter.h"

#include <QDir>
#include <QFileInfo>

#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>

using namespace sidebartest;

namespace {

// The widget application first: the private bus's set-up makes a plain one otherwise.
QApplication& kApp = app();

// The questions asked and the trash requests sent, recorded.
class CommandSidebar : public FolderSidebar {
public:
    ~CommandSidebar() override { unsubscribeFromStore(); }
    using FolderSidebar::FolderSidebar;
    struct Question {
        QString message;
        std::function<void()> confirmed;
        bool critical;
    };
    void raiseConfirmation(const QString& message, std::function<void()> confirmed, bool critical) override {
        if (asked.isEmpty() && passQuestionsOn)
            QVHSidebarViewCtl::raiseConfirmation(message, confirmed, critical);
        asked << Question{message, std::move(confirmed), critical};
    }
    void runProgressWindow(int wndType, const QString& sessionID) override {
        runs << std::pair{wndType, sessionID};
    }
    void emptyTrash(bool isTrashSelected) override {
        trashSelected << isTrashSelected;
        QVHSidebarViewCtl::emptyTrash(isTrashSelected);
    }
    void showMsgForContainAIOCRData() override { ++aiMessages; }
    void showNameRefused() override { ++namesRefused; }
    bool hasModalWindow() const override { return modal; }
    bool modal = false;
    int namesRefused = 0;
    QList<Question> asked;
    QList<std::pair<int, QString>> runs;
    QList<bool> trashSelected;
    int aiMessages = 0;
    bool passQuestionsOn = false;
};

// "<key> <1>|<2>|<3>" for the questions' formats, so that the arguments can be read.
QString formats(const QString& key) {
    if (key.startsWith(QLatin1String("IDS_Confirm_"))) return key + QStringLiteral(" %1|%2|%3");
    return marked(key);
}

class FolderCommands : public FolderBranch {
protected:
    void SetUp() override {
        // The commands against the stand-in, or (in the run with the real engine) against it.
        if (qv::testing::realEngineRun() != servedByRealEngine())
            GTEST_SKIP() << (servedByRealEngine() ? "with the real engine only"
                                                  : "with the stand-in engine only");
        FolderBranch::SetUp();
    }
    void TearDown() override {
        if (!IsSkipped()) FolderBranch::TearDown();
    }
    virtual bool servedByRealEngine() const { return false; }
    CommandSidebar& commands() { return static_cast<CommandSidebar&>(*sidebar); }
    // Opens the row's name in its field, types `typed` and ends the edit.
    void renameRow(const QModelIndex& row, const QString& typed) {
        if (!editing()) commands().editSidebarItem(element(row), sidebar->outline()->rowForItem(row));
        EXPECT_TRUE(waitUntil([&] { return editing(); }));
        auto* field = openField();
        if (!field) return;
        field->setText(typed);
        // The delegate's own end of an edit, as when the field loses focus (which an inactive test
        // window may never deliver); the next edit can start only once the field has closed.
        QAbstractItemDelegate* delegate = sidebar->slidebarView()->itemDelegate();
        emit delegate->commitData(field);
        emit delegate->closeEditor(field, QAbstractItemDelegate::SubmitModelCache);
        EXPECT_TRUE(waitUntil([&] { return !editing(); }));
    }
    CommandSidebar& openCommands() {
        makeSidebar<CommandSidebar>({formats, {}, {}, {}});
        EXPECT_TRUE(waitUntil([&] { return names(thisPC()).contains("Library"); }));
        expand(find("Library"));
        expand(find("Level 1"));
        return static_cast<CommandSidebar&>(*sidebar);
    }
    // A tag "Red" in the tags group, shown.
    SidebarNode addTag(const QString& id = QStringLiteral("L-1")) {
        const SidebarNode group = sidebar->vm.sidebarTree.value(5);
        const SidebarNode tag = sidebar->custructLabel({{"value", "Red"}, {"code", id}});
        group->setValue(nodeListVariant({tag}), "subFolders");
        sidebar->model()->reloadItem(group, true);
        sidebar->slidebarView()->expand(sidebar->model()->indexesOf(group).first());
        return tag;
    }
    // The context menu opened on a row.
    void rightClick(const QModelIndex& i) {
        sidebar->selectedRowForAction = sidebar->outline()->rowForItem(i);
        sidebar->selectedItemForAction = element(i);
    }
    QStringList sent(const QString& prefix) {
        QStringList out;
        for (const QString& t : dispatched())
            if (t.startsWith(prefix)) out << t;
        return out;
    }
};

TEST_F(FolderCommands, FolderQuestionsNameTheFolderAndTheUserFoldersInside) {
    makeLibrary();
    // A user folder whose folder lies in Level 1.
    store.add({S("Net sub", "Network", 3)});
    store.add({S("A", {}, 2, false, false, true, 5, "Level 2")});
    engine->topLevel << "A";
    engine->children["Network"] = {"Net sub"};
    engine->children["Net sub"] = {};
    CommandSidebar& s = openCommands();
    ASSERT_TRUE(waitUntil([&] { return names(thisPC()).contains("A"); }));
    expand(find("Network"));
    struct Case {
        const char* row;
        QString message;
    };
    for (const Case& c : {Case{"Side", "IDS_Confirm_RemoveFolder Side|%2|%3"},
                          Case{"Net sub", "IDS_Confirm_RemoveNetworkFolder Net sub|%2|%3"},
                          Case{"Level 1", "IDS_Confirm_RemoveUserFolder Level 1|Level 1|\"A\""}}) {
        s.asked.clear();
        rightClick(find(c.row));
        s.removeFolder();
        ASSERT_EQ(s.asked.size(), 1) << c.row;
        EXPECT_EQ(s.asked.first().message.toStdString(), c.message.toStdString());
        EXPECT_FALSE(s.asked.first().critical);
    }
    // Cancel: nothing is sent.
    EXPECT_TRUE(sent("##ActionType-Folder-Remove").isEmpty());
    EXPECT_TRUE(s.runs.isEmpty());
}

TEST_F(FolderCommands, AConfirmedRemovalSendsTheFolderAskedAboutAndShowsItsProgress) {
    makeLibrary();
    CommandSidebar& s = openCommands();
    s.passQuestionsOn = true;

    // A folder gone by the time of the answer: nothing is sent.
    const qsizetype questions = dispatched().count(kSetErrorType);
    rightClick(find("Side"));
    s.removeFolder();
    ASSERT_EQ(s.asked.size(), 1);
    EXPECT_EQ(dispatched().count(kSetErrorType), questions + 1);
    const auto save = store.edit([](qv::db::TransactionContext& t, const foldertest::FolderStore::Lookup& f) {
        qv::db::FolderOperations::deleteFolder(*f("Side"), t);
    });
    dispatch(QVFolderActionCreator::register_(QVariantList{save}));
    ASSERT_TRUE(waitUntil([&] { return !find("Side").isValid(); }));
    s.asked.first().confirmed();
    EXPECT_TRUE(engine->trashed().isEmpty());
    EXPECT_TRUE(s.runs.isEmpty());
    s.asked.clear();

    // The selected top folder: its parent (This PC) is to be selected after. The question is
    // about Network even when the right-clicked row changes meanwhile.
    s.slidebarView()->setCurrentIndex(find("Network"));
    rightClick(find("Network"));
    s.removeFolder();
    ASSERT_EQ(s.asked.size(), 1);
    rightClick(find("Level 1"));
    s.asked.first().confirmed();
    EXPECT_EQ(engine->trashed(), QList<QStringList>{{store.id("Network")}});
    EXPECT_EQ(sent("##ActionType-Folder-Remove##").size(), 1);
    ASSERT_EQ(s.runs.size(), 1);
    EXPECT_EQ(s.runs.first().first, 3);
    EXPECT_EQ(s.runs.first().second, QVFolderActionCreator::strSessionID());
    EXPECT_EQ(asNode(s._changeToSelectItemInfo.value("WantToSelectItem")), element(thisPC()));
}

TEST_F(FolderCommands, TheSelectionFollowsOnlyARemovalThatTakesIt) {
    makeLibrary();
    CommandSidebar& s = openCommands();
    struct Case {
        const char* selected;
        const char* rightClicked;
        bool affected;
    };
    for (const Case& c : {Case{"Level 2", "Level 1", true}, Case{"Side", "Level 1", false},
                          Case{"Level 1", "Level 1", true}, Case{"Library", "Side", false}}) {
        s.slidebarView()->setCurrentIndex(find(c.selected));
        rightClick(find(c.rightClicked));
        EXPECT_EQ(s.isSelectionAffected(element(find(c.rightClicked))), c.affected)
            << c.selected << " " << c.rightClicked;
    }
    // A nested selected folder hands the choice to the selection's repair: its next sibling.
    s.slidebarView()->setCurrentIndex(find("Level 1"));
    rightClick(find("Level 1"));
    s.removeFolder();
    ASSERT_EQ(s.asked.size(), 1);
    s.asked.first().confirmed();
    EXPECT_EQ(asNode(s._changeToSelectItemInfo.value("WantToSelectItem")), element(find("Side")));
}

TEST_F(FolderCommands, CloudRecognitionDataInTheFolderKeepsIt) {
    makeLibrary();
    CommandSidebar& s = openCommands();
    // Hidden controls: no check, the question is asked.
    rightClick(find("Side"));
    s.removeFolder();
    EXPECT_EQ(s.asked.size(), 1);
    EXPECT_EQ(s.aiMessages, 0);
}

TEST_F(FolderCommands, EmptyingTheTrashAsksCriticallyAndSaysWhetherTheTrashIsSelected) {
    makeLibrary();
    CommandSidebar& s = openCommands();
    for (const auto& [selectTrash, expected] : {std::pair{false, false}, std::pair{true, true}}) {
        s.asked.clear();
        s.trashSelected.clear();
        s.slidebarView()->setCurrentIndex(selectTrash ? model().index(2, 0) : find("Library"));
        s.removeAllFromTrash();
        ASSERT_EQ(s.asked.size(), 1);
        EXPECT_TRUE(s.asked.first().critical);
        EXPECT_EQ(s.asked.first().message.toStdString(), "IDS_Confirm_RemoveAllFromTrash %1|%2|%3");
        s.asked.first().confirmed();
        EXPECT_EQ(s.trashSelected, QList<bool>{expected});
    }
    EXPECT_EQ(engine->emptied(), (QList<bool>{true, true}));
    EXPECT_EQ(sent("##ActionType-Folder-RemoveFromTrash##").size(), 2);
    ASSERT_EQ(s.runs.size(), 2);
    EXPECT_EQ(s.runs.first().first, 4);
}

TEST_F(FolderCommands, ATagIsAskedAboutAndRemovedByItsId) {
    makeLibrary();
    CommandSidebar& s = openCommands();
    const SidebarNode group = s.vm.sidebarTree.value(5);
    const SidebarNode tag = addTag();
    const QModelIndex tagRow = s.model()->indexesOf(tag).first();
    s.slidebarView()->setCurrentIndex(tagRow);
    rightClick(tagRow);
    s.deleteLabel();
    ASSERT_EQ(s.asked.size(), 1);
    EXPECT_EQ(s.asked.first().message.toStdString(), "IDS_Confirm_RemoveLabel Red|%2|%3");
    s.asked.first().confirmed();
    EXPECT_EQ(sent("##ActionType-OptionKind-removelable##").size(), 1);
    EXPECT_EQ(s._reloadLabels, SidebarNodeList{group});
    // The selected tag hands the selection to the tags group.
    EXPECT_EQ(asNode(s._changeToSelectItemInfo.value("WantToSelectItem")), group);
}

// The context menus' items reach the commands: the tag's Delete asks about the right-clicked tag,
// the trash's item about emptying it; the paste entries follow the clipboard.
TEST_F(FolderCommands, TheContextMenusItemsRunTheirCommands) {
    makeLibrary();
    CommandSidebar& s = openCommands();
    const SidebarNode tag = addTag();
    ASSERT_TRUE(waitUntil([&] { return loadingCount() == 0; })); // no item works while folders load
    QVTutorialConfig::shareInstance()->writeTutorial_tutorialSwitch(false);
    const QModelIndex tagRow = s.model()->indexesOf(tag).first();
    rightClick(tagRow);
    QMenu* labelMenu = s.slidebarView()->labelMenu;
    ASSERT_TRUE(labelMenu);
    ASSERT_EQ(labelMenu->actions().size(), 2);
    EXPECT_TRUE(qv::appkit::validateAndTrigger(labelMenu->actions().at(1)));
    ASSERT_EQ(s.asked.size(), 1);
    EXPECT_EQ(s.asked.first().message.toStdString(), "IDS_Confirm_RemoveLabel Red|%2|%3");
    EXPECT_TRUE(qv::appkit::validateAndTrigger(s.slidebarView()->trashMenu->actions().at(0)));
    ASSERT_EQ(s.asked.size(), 2);
    EXPECT_EQ(s.asked.last().message.toStdString(), "IDS_Confirm_RemoveAllFromTrash %1|%2|%3");
    // The folder menus' paste entries are offered while the clipboard holds something to paste.
    const std::vector<std::pair<QMenu*, int>> pastes{{s.slidebarView()->subFolderMenu.data(), 3},
                                                     {s.slidebarView()->userFolderMenu.data(), 3},
                                                     {s.slidebarView()->quvIndraDazuMenu.data(), 1}};
    for (bool pasteable : {false, true}) {
        auto* data = new QMimeData;
        if (pasteable)
            data->setUrls({QUrl::fromLocalFile("/tmp/a.pdf")});
        else
            data->setText("plain");
        QGuiApplication::clipboard()->setMimeData(data);
        for (const auto& [m, tag] : pastes) {
            qv::appkit::validateMenu(m);
            EXPECT_EQ(m->actions().at(tag)->isEnabled(), pasteable) << m->objectName().toStdString();
        }
    }
}

TEST_F(FolderCommands, TheDeleteCommandActsOnNestedFoldersAndTagsOnly) {
    makeLibrary();
    CommandSidebar& s = openCommands();
    const SidebarNode group = s.vm.sidebarTree.value(5);
    const SidebarNode tag = addTag();
    struct Case {
        const char* what;
        QModelIndex row;
        QString message; // empty: nothing is asked
    };
    for (const Case& c :
         {Case{"a nested folder", find("Level 1"), "IDS_Confirm_RemoveFolder Level 1|%2|%3"},
          Case{"a tag", s.model()->indexesOf(tag).first(), "IDS_Confirm_RemoveLabel Red|%2|%3"},
          Case{"the library's top folder", find("Library"), {}},
          Case{"a user folder under This PC", find("User 1"), {}}, Case{"This PC", thisPC(), {}},
          Case{"the trash", model().index(2, 0), {}}, Case{"the document types", model().index(4, 0), {}},
          Case{"the recently viewed", model().index(6, 0), {}}}) {
        s.asked.clear();
        s.slidebarView()->setCurrentIndex(c.row);
        s.delete_();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(s.asked.isEmpty()) << c.what;
            continue;
        }
        ASSERT_EQ(s.asked.size(), 1) << c.what;
        EXPECT_EQ(s.asked.first().message.toStdString(), c.message.toStdString()) << c.what;
    }
    // Confirmed, the folder asked about goes, though the selection moved meanwhile; its next
    // sibling is to be selected.
    s.asked.clear();
    s.slidebarView()->setCurrentIndex(find("Level 1"));
    s.delete_();
    ASSERT_EQ(s.asked.size(), 1);
    s.slidebarView()->setCurrentIndex(find("Side"));
    s.asked.first().confirmed();
    EXPECT_EQ(engine->trashed(), QList<QStringList>{{store.id("Level 1")}});
    EXPECT_EQ(s.runs.size(), 1);
    EXPECT_EQ(asNode(s._changeToSelectItemInfo.value("WantToSelectItem")), element(find("Side")));
}

TEST_F(FolderCommands, RenamesSendTheTypedFolderNameAndTheTrimmedTagName) {
    makeLibrary();
    store.add({S("A", {}, 2, false, false, true, 5, "Level 2")});
    engine->topLevel << "A";
    CommandSidebar& s = openCommands();
    ASSERT_TRUE(waitUntil([&] { return names(thisPC()).contains("A"); }));
    int refused = 0;
    auto rename = [&](const QModelIndex& row, const QString& typed) { renameRow(row, typed); };
    // Unchanged, and names the file system cannot hold: nothing is sent.
    const QString tooLong(256, QLatin1Char('x'));
    for (const QString& typed : {QString("Level 2"), QString("a/b"), QString(), tooLong}) {
        const bool valid = typed == "Level 2";
        const int before = int(engine->renamed().size());
        rename(find("Level 2"), typed);
        EXPECT_EQ(int(engine->renamed().size()), before) << typed.toStdString();
        if (!valid) ++refused;
        EXPECT_EQ(find("Level 2").data().toString(), "Level 2");
    }
    EXPECT_EQ(s.namesRefused, refused);
    EXPECT_TRUE(QVHSidebarViewCtl::isValidFolderName(QString(85, QChar(0x3042)))); // 255 bytes
    EXPECT_FALSE(QVHSidebarViewCtl::isValidFolderName(QString(86, QChar(0x3042))));
    // A folder keeps its blanks; an alias renames the folder it stands for.
    rename(find("Side"), " Side 2 ");
    ASSERT_TRUE(waitUntil([&] { return !engine->renamed().isEmpty(); }));
    EXPECT_EQ(engine->renamed().last(), (QStringList{store.id("Side"), " Side 2 "}));
    // (A top-level row of a library folder takes no editor: its rename comes as the field's end.)
    s.originFolderName = "A";
    qv::NotificationCenter::defaultCenter().post(
        "UpdateFolderNameNotification", nullptr,
        {{"EditCellView", QVariant::fromValue(QPersistentModelIndex(find("A")))}, {"EditedName", "A2"}});
    ASSERT_TRUE(waitUntil([&] { return engine->renamed().size() == 2; }));
    EXPECT_EQ(engine->renamed().last(), (QStringList{store.id("A"), "A2"}));

    // A failed rename shows the old name again and keeps the selection.
    engine->failWith = 5;
    s.slidebarView()->setCurrentIndex(find("Library"));
    s.slidebarView()->isRowEdited = false;
    rename(find("Level 1"), "Other");
    ASSERT_TRUE(waitUntil([&] { return s.slidebarView()->isRowEdited; }));
    EXPECT_EQ(find("Level 1").data().toString(), "Level 1");
    EXPECT_EQ(selectedName(), "Library");
    engine->failWith = 0;

    // Tags: trimmed, and a name of blanks reverts without a request.
    const SidebarNode group = s.vm.sidebarTree.value(5);
    const SidebarNode tag = addTag();
    rename(s.model()->indexesOf(tag).first(), "   ");
    EXPECT_TRUE(sent("##ActionType-OptionKind-renamelable##").isEmpty());
    rename(s.model()->indexesOf(tag).first(), "  Blue\t");
    EXPECT_EQ(sent("##ActionType-OptionKind-renamelable##").size(), 1);
    EXPECT_EQ(s._reloadLabels, SidebarNodeList{group});
}

TEST_F(FolderCommands, MenuEntriesFollowTheSelectedRowAndTheApplication) {
    makeLibrary();
    CommandSidebar& s = openCommands();
    const SidebarNode group = s.vm.sidebarTree.value(5);
    const SidebarNode tag = addTag();
    // The main menu's Delete entry (tag 7 below tag 2) and the sidebar's entries, in this order.
    QMenuBar bar;
    QMenu* file = bar.addMenu("File");
    file->menuAction()->setData(2);
    QAction* deleteEntry = file->addAction("Delete");
    deleteEntry->setData(7);
    s.mainMenuBar = [&bar] { return &bar; };
    ASSERT_TRUE(waitUntil([&] { return loadingCount() == 0; }));
    QVTutorialConfig::shareInstance()->writeTutorial_tutorialSwitch(false);
    const QStringList selectors{"newFolderShowAction:",
                                "addUserFolder_MainMenuAction:",
                                "removeUserFolder_MainMenu:",
                                "renameFolder_MainMenu:",
                                "delete:",
                                "paste:",
                                "pasteForRightClickMenu:",
                                "unknownAction:"};
    QMenu menu;
    QList<QAction*> entries;
    for (const QString& sel : selectors) {
        QAction* a = menu.addAction(sel);
        s.bindMenuAction(a, sel, [] {});
        entries << a;
    }
    auto states = [&] {
        qv::appkit::validateMenu(&menu);
        QString out;
        for (QAction* a : entries)
            out += a->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return out.toStdString();
    };
    auto select = [&](const QModelIndex& row) {
        s.slidebarView()->setCurrentIndex(row);
        qv::Defaults::standard()->setValue(
            "SidebarSelectedItem", QVariantMap{{"SelectedItemType", row.data(SidebarModel::KindRole).toInt()},
                                               {"SelectedItemName", row.data().toString()},
                                               {"SelectedItemObjID", ""}});
    };
    struct Case {
        const char* what;
        QModelIndex row;
        const char* plain;     // entries with plain text on the clipboard
        const char* pasteable; // with content ids on it
    };
    for (const Case& c : {Case{"This PC", thisPC(), "01000001", "01000011"},
                          Case{"the library's top folder", find("Library"), "10000001", "10000111"},
                          Case{"a top-level user folder", find("User 1"), "10110001", "10110111"},
                          Case{"a nested folder", find("Level 1"), "10011001", "10011111"},
                          Case{"a tag", s.model()->indexesOf(tag).first(), "00001001", "00001011"},
                          Case{"the trash", model().index(2, 0), "00000001", "00000011"}}) {
        select(c.row);
        QGuiApplication::clipboard()->setText("plain");
        EXPECT_EQ(states(), c.plain) << c.what;
        auto* ids = new QMimeData;
        ids->setData("quvIndraDazuObjectIdsPBoardType", "x");
        QGuiApplication::clipboard()->setMimeData(ids);
        EXPECT_EQ(states(), c.pasteable) << c.what;
    }
    EXPECT_EQ(deleteEntry->text(), "T:IDS_Menu_TrashFile_Back");
    select(find("Level 1"));
    EXPECT_EQ(states(), "10011111");
    // The main menu reaches the same commands through the responder chain from the outline.
    auto& router = qv::appkit::CommandRouter::shared();
    for (int i = 0; i < 5; ++i) {
        const QString command = selectors[i];
        EXPECT_EQ(router.target(command, s.slidebarView()), static_cast<qv::appkit::Responder*>(&s))
            << command.toStdString();
        QAction item;
        item.setObjectName(command);
        EXPECT_EQ(router.validate(command, &item, s.slidebarView()), states()[i] == '1')
            << command.toStdString();
    }
    EXPECT_EQ(router.target("unknownAction:", s.slidebarView()), nullptr);
    EXPECT_EQ(deleteEntry->text(), "T:IDS_MainMenu_File_Delete");
    // Under a modal window, and while folders load, nothing the sidebar validates is enabled.
    s.modal = true;
    EXPECT_EQ(states(), "00000000");
    s.modal = false;
    {
        std::lock_guard guard(QVFolderDataManager::shared().lock);
        ++QVFolderDataManager::shared().loadingFolderCount;
    }
    EXPECT_EQ(states(), "00000000");
    {
        std::lock_guard guard(QVFolderDataManager::shared().lock);
        --QVFolderDataManager::shared().loadingFolderCount;
    }
    EXPECT_EQ(states(), "10011111");
    // A load the engine never answers (it is gone) ends all the same: the entries come back.
    engine->failWith = 7;
    ASSERT_TRUE(s.loadChildren(store.id("Level 2")));
    ASSERT_TRUE(waitUntil([&] { return loadingCount() == 0; }));
    engine->failWith = 0;
    EXPECT_EQ(states(), "10011111");
    // A running tutorial allows only its own step's entries.
    QVTutorialConfig::shareInstance()->writeTutorial_tutorialSwitch(true);
    EXPECT_EQ(states(), "00000000");
    QVTutorialConfig::shareInstance()->writeTutorial_tutorialSwitch(false);
}

TEST_F(FolderCommands, NewFolderFromTheMenus) {
    makeLibrary();
    store.add({S("A", {}, 2, false, false, true, 5, "Level 2")});
    engine->topLevel << "A";
    CommandSidebar& s = openCommands();
    ASSERT_TRUE(waitUntil([&] { return names(thisPC()).contains("A"); }));
    // A row without an item: nothing sent, the context item cleared.
    s.selectedItemForAction = element(find("Side"));
    s.createFolder(-1);
    EXPECT_EQ(s.selectedItemForAction, nullptr);
    EXPECT_TRUE(engine->added().isEmpty());
    // A folder shown in two places: both rows are queued for the answer, and only they (once the
    // folders the opening loaded have been refreshed, which leaves nothing else queued).
    ASSERT_TRUE(waitUntil([&] { return loadingCount() == 0 && s._reloadFolders.isEmpty(); }));
    const int row = s.outline()->rowForItem(find("Level 2"));
    s.createFolder(row);
    EXPECT_EQ(s._reloadFolders.size(), 2);
    EXPECT_TRUE(s._reloadFolders.contains(element(find("Level 2"))));
    EXPECT_TRUE(s._reloadFolders.contains(element(find("A"))));
    EXPECT_TRUE(s.isHasEditItem);
    ASSERT_TRUE(
        waitUntil([&] { return engine->added() == QStringList{"T:IDS_SidebarItem_Name_DefaultFolder"}; }));
}

// The commands sent to the real engine over a library whose folder holds "Level 1" (with
// "Level 2") and "Side", and the tags "Red" and "Green": each change is read back from the store
// with sqlite3 and from the disk.
class FolderCommandsRealEngine : public FolderCommands {
protected:
    bool servedByRealEngine() const override { return true; }
    void SetUp() override {
        FolderCommands::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        setFolderBus(nullptr); // the bus client's
        real.start({"Level 1", "Level 1/Level 2", "Side"}, {"Red", "Green"});
        home = real.home;
    }
    void TearDown() override {
        FolderCommands::TearDown();
        real.engine.reset();
    }
    // The sidebar over the engine's tree, "Level 1" open. New folders get a short name: the engine
    // refuses a folder path over its length, and the library lies deep in the test's home.
    CommandSidebar& openOverTheEngine() {
        const auto texts = [](const QString& key) {
            return key == "IDS_SidebarItem_Name_DefaultFolder" ? QStringLiteral("Untitled") : formats(key);
        };
        makeSidebar<CommandSidebar>({texts, {}, {}, {}});
        EXPECT_TRUE(until([&] { return names(thisPC()).contains("Fixture"); }));
        expand(find("Fixture"));
        expand(find("Level 1"));
        EXPECT_TRUE(find("Level 2").isValid());
        return commands();
    }
    qint64 count(const QString& sql) const { return real.count(sql); }
    qint64 foldersNamed(const QString& name) const {
        return count("select count(*) from Folder where name = '" + name + "';");
    }
    static bool until(const std::function<bool()>& done) { return enginetest::until(done); }

    enginetest::EngineLibrary real;
    QString home;
};

TEST_F(FolderCommandsRealEngine, NewFolderRenameAndRemovalChangeTheStoreAndTheDisk) {
    CommandSidebar& s = openOverTheEngine();
    ASSERT_FALSE(HasFatalFailure());

    // A new folder in "Level 2", named in its field as it opens: made, then renamed, on both sides.
    const QString made = "Untitled";
    s.createFolder(s.outline()->rowForItem(find("Level 2")));
    ASSERT_TRUE(until([&] { return foldersNamed(made) == 1; }));
    EXPECT_TRUE(QFileInfo(home + "/Level 1/Level 2/" + made).isDir());
    ASSERT_TRUE(until([&] { return find(made).isValid(); }));
    // The field opens on the new row once the tree has it; where the tree took the engine's
    // answer before its reload of "Level 2", the row is opened and named by hand.
    ASSERT_TRUE(until([&] { return editing() || (loadingCount() == 0 && s._reloadFolders.isEmpty()); }));
    if (!editing()) expand(find("Level 2"));
    renameRow(find(made), "Minutes");
    ASSERT_TRUE(until([&] { return foldersNamed("Minutes") == 1; }));
    EXPECT_EQ(foldersNamed(made), 0);
    EXPECT_TRUE(QFileInfo(home + "/Level 1/Level 2/Minutes").isDir());
    EXPECT_FALSE(QFileInfo::exists(home + "/Level 1/Level 2/" + made));
    EXPECT_EQ(count("select count(*) from Folder where name = 'Minutes' and instr(indexPath, "
                    "'/Level%202/Minutes/') > 0;"),
              1);
    EXPECT_TRUE(until([&] { return find("Minutes").isValid(); }));

    // A rename of a folder with a sub-folder rewrites the paths below it.
    renameRow(find("Level 1"), "Stage 1");
    ASSERT_TRUE(until([&] { return foldersNamed("Stage 1") == 1; }));
    EXPECT_TRUE(QFileInfo(home + "/Stage 1/Level 2/Minutes").isDir());
    EXPECT_FALSE(QFileInfo::exists(home + "/Level 1"));
    EXPECT_EQ(count("select count(*) from Folder where instr(indexPath, '/Level%201/') > 0;"), 0);
    EXPECT_EQ(
        count("select count(*) from Folder where instr(indexPath, '/Stage%201/Level%202/Minutes/') > 0;"), 1);
    ASSERT_TRUE(until([&] { return find("Stage 1").isValid(); }));

    // A name the engine refuses (taken on disk) leaves both sides and the shown name as they were.
    ASSERT_TRUE(QDir().mkpath(home + "/Taken"));
    renameRow(find("Side"), "Taken");
    ASSERT_TRUE(until([&] { return find("Side").isValid() && !editing(); }));
    EXPECT_EQ(foldersNamed("Side"), 1);
    EXPECT_TRUE(QFileInfo(home + "/Side").isDir());

    // A confirmed removal takes the folder and what it holds from the store and the disk.
    rightClick(find("Stage 1"));
    s.removeFolder();
    ASSERT_EQ(s.asked.size(), 1);
    s.asked.first().confirmed();
    ASSERT_TRUE(until([&] { return foldersNamed("Stage 1") == 0; }));
    EXPECT_EQ(foldersNamed("Level 2") + foldersNamed("Minutes"), 0);
    EXPECT_TRUE(until([&] { return !QFileInfo::exists(home + "/Stage 1"); }));
    EXPECT_TRUE(until([&] { return !find("Stage 1").isValid(); }));
    EXPECT_EQ(foldersNamed("Side"), 1);
    ASSERT_EQ(s.runs.size(), 1);
    EXPECT_EQ(s.runs.first().first, 3);
}

TEST_F(FolderCommandsRealEngine, TagRemovalAndRenameAndEmptyingTheTrashChangeTheStore) {
    CommandSidebar& s = openOverTheEngine();
    ASSERT_FALSE(HasFatalFailure());
    // Renamed trimmed, then removed: the tag's row follows, the other tag closes up in the order.
    const SidebarNode tag = addTag(real.labels.value("Red"));
    renameRow(s.model()->indexesOf(tag).first(), "  Blue\t");
    ASSERT_TRUE(until([&] { return count("select count(*) from Label where name = 'Blue';") == 1; }));
    EXPECT_EQ(count("select count(*) from Label where name = 'Red';"), 0);
    const QModelIndex tagRow = s.model()->indexesOf(addTag(real.labels.value("Red"))).first();
    rightClick(tagRow);
    s.deleteLabel();
    ASSERT_EQ(s.asked.size(), 1);
    s.asked.first().confirmed();
    ASSERT_TRUE(until([&] { return count("select count(*) from Label;") == 1; }));
    // The engine closes the order up in a step of its own after the removal.
    EXPECT_TRUE(until([&] { return count("select sortIndex from Label where name = 'Green';") == 0; }));

    // Emptying the trash deletes the trashed contents for good and no other, nor another's file.
    ASSERT_GT(count("select count(*) from Content where isInTrash = 1;"), 0);
    const qint64 kept = count("select count(*) from Content where isInTrash = 0;");
    s.removeAllFromTrash();
    ASSERT_EQ(s.asked.size(), 2);
    EXPECT_TRUE(s.asked.last().critical);
    s.asked.last().confirmed();
    ASSERT_TRUE(until([&] { return count("select count(*) from Content where isInTrash = 1;") == 0; }));
    EXPECT_EQ(count("select count(*) from Content;"), kept);
    for (const auto& c : real.library->listed())
        EXPECT_TRUE(QFileInfo::exists(c.fullPath)) << c.fullPath.toStdString();
}

} // namespace
