// The real summary view joined to the content list: a right click prepares the content list's menu
// for the selection (and its data-sync variant) with the open-with submenu, a chosen item reaches the
// view's commands, Control-click shows the same menu once, Space sends the preview its payload,
// Return starts renaming and a double click opens. The content list's checks read a scripted
// command context; the operations the commands hand work to are recorded.
#include "CollectionTestSupport.h"
#include "FileListTableSupport.h"
#include "OpenWithTestSupport.h"

#include "dazu/contentlist/ContentListChildren.h"
#include "dazu/contentlist/QVHCollectionCommands.h"
#include "dazu/contentlist/QVHCollectionContextMenu.h"
#include "dazu/contentlist/QVHContentCommands.h"
#include "dazu/contentlist/QVHContentViewWiring.h"
#include "dazu/contentlist/QVHDataSyncCommands.h"
#include "dazu/contentlist/QVHDetailList.h"
#include "dazu/contentlist/QVHRightClickMenu.h"
#include "dazu/contentlist/QVHSummaryDataViewCtl.h"

#include "qv/appkit/AppKit.h"
#include "qv/testing/WidgetApp.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>

namespace qv::dazu {
namespace {

using namespace collectiontest;
using openwithtest::app;
namespace Tag = RightClickMenuTag;
namespace N = ContentCommandNotification;

// A finished PDF in a local folder, with its file.
QVariantMap pdf(const QString& id, const QString& title) {
    QVariantMap m = content(id, title, 5);
    m.insert(QLatin1String(K::fullPathKey), QStringLiteral("/library/") + id + QStringLiteral(".pdf"));
    m.insert(QLatin1String(K::contentIdKey), QStringLiteral("content-") + id);
    m.insert(QLatin1String(K::fileTypeKey), 1);
    m.insert(QStringLiteral("contentFolder"), QStringLiteral("LOCAL"));
    return m;
}

struct Posted {
    QString name;
    QVariantMap userInfo;
};

class WiredViews : public ::testing::Test {
protected:
    void SetUp() override {
        qv::testing::testApp("qvdazucontentlist_wiring_tests");
        window = std::make_unique<QWidget>();
        CommandContext c;
        c.sidebarSelectedItem = [this] { return QVariant(QVariantMap{{"SelectedItemType", sidebarType}}); };
        c.isDataSync = [this] { return dataSync; };
        c.isCondorEZR = [] { return false; };
        c.mainWindow = [this] { return static_cast<QObject*>(window.get()); };
        c.windowShowsSheet = [](QObject*) { return false; };
        c.hasModalWindow = [] { return false; };
        c.externalEditorBusy = [] { return false; };
        c.isSearching = [] { return false; };
        c.contentFileExisted = [](const QVariantMap&) { return true; };
        c.fileExists = [](const QString&) { return true; };
        c.isScanning = [] { return false; };
        setCommandContext(std::move(c));
        RightClickMenuContext m;
        m.hasPasswordPdf = [](const QVariantList&) { return false; };
        m.applicationCount = [](const QVariantList& s) { return s.isEmpty() ? 0 : 1; };
        m.fillApplicationMenu = [](QMenu* menu, const QVariantList&) {
            menu->clear();
            menu->addAction(QStringLiteral("send to"));
        };
        m.refreshApplications = [] {};
        setRightClickMenuContext(std::move(m));
        DataSyncCommandServices d;
        d.selectedFiles = [this] { return view().records.getSelectedFiles(); };
        setDataSyncCommandServices(std::move(d));
        QVHContentCommandServices s;
        s.post = [this](const QString& name, const void*, const QVariantMap& info) {
            posted.push_back({name, info});
        };
        s.mainQueueAsync = [](std::function<void()> block) { block(); };
        s.tutorialBlocks = [](const QString&) { return false; };
        s.isDataSync = [this] { return dataSync; };
        s.isHasAIOcrContent = [](const QVariantList&) { return false; };
        s.scanToHold = [](const QVariantList&) { return CheckAnswer::Granted; };
        s.checkOS1015ContentAccess = [](const QVariantList&) { return true; };
        s.isShowMsgForPreviewOpenPswPdf = [](const QVariantList&, std::function<void()>) { return false; };
        s.writeDataToPasteBoard = [this](const QVariantList& files) { copied = ids(files); };
        s.folderType = [] { return QVHFileListCommonCtl::checkFolderType(); };
        s.backFiles = [this](const QStringList& objectIds) { trashCalls << "back " + objectIds.join(','); };
        s.deleteFiles = [this](const QStringList& objectIds) {
            trashCalls << "delete " + objectIds.join(',');
        };
        s.docTypeChange = [this](QWidget*, const QVariantList& files, qint64 toType) {
            typeChanges.emplace_back(ids(files), toType);
        };
        setContentCommandServices(std::move(s));

        // The controller's view inside a shown window, so the commands find their window.
        ctl = std::make_unique<QVHSummaryDataViewCtl>(env.environment());
        ctl->eventView()->pointerSource = [] { return QPoint(-100, -100); };
        ctl->view()->setParent(window.get());
        window->resize(500, 600);
        ctl->view()->resize(500, 600);
        window->show();
        ctl->setDataSource({pdf("a", "Alpha"), pdf("b", "Beta"), pdf("c", "Gamma")});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        while (env.runNext()) {
        }
        view().placeNow();
        view().scheduleAfter = [](int, std::function<void()>) {};

        // The wired controller again, popping up into the test and gathering on the test's word.
        QVHCollectionContextMenu& wired = view().contextMenuController();
        template_ = wired.menu();
        QVHCollectionContextMenu::Hooks hooks = wired.hooks();
        hooks.popUp = [this](QMenu* menu, const QPoint&) { popped << menu; };
        auto* replacement = new QVHCollectionContextMenu(&view(), hooks, builderServices());
        replacement->setMenu(template_);
        view().setContextMenuController(replacement);
    }
    void TearDown() override {
        ctl.reset();
        window.reset();
        setContentCommandServices({});
        setDataSyncCommandServices({});
        setRightClickMenuContext({});
        setCommandContext({});
    }
    QVHOpenWithMenuBuilder::Services builderServices() {
        return openwithtest::scriptedServices(
            jobs, {app(QStringLiteral("Viewer"), QStringLiteral("viewer.desktop")),
                   app(QStringLiteral("Editor"), QStringLiteral("editor.desktop"))});
    }

    QVHSummaryAndThumbnailEventView& view() { return *ctl->eventView(); }
    QPoint centreOf(const QVHIndexPath& path) { return view().visibleItem(path)->frame.center().toPoint(); }
    static QStringList ids(const QVariantList& files) {
        QStringList out;
        for (const QVariant& f : files)
            out << f.toMap().value(QLatin1String(K::objectIdKey)).toString();
        return out;
    }
    QStringList selectedIds() { return ids(view().records.getSortedSelectedFiles()); }
    // A right press as the toolkit delivers it: the press, then its context-menu event.
    void rightClick(const QVHIndexPath& path) {
        const QPoint at = centreOf(path);
        QTest::mousePress(view().viewport(), Qt::RightButton, {}, at);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view().viewport()->mapToGlobal(at));
        QApplication::sendEvent(view().viewport(), &event);
        QTest::mouseRelease(view().viewport(), Qt::RightButton, {}, at);
    }
    void runGathers() {
        while (!jobs.empty()) {
            auto job = std::move(jobs.front());
            jobs.pop_front();
            job();
        }
        QCoreApplication::processEvents();
    }
    QAction* item(int tag) { return qv::appkit::actionWithTag(template_, tag); }
    QAction* subItem(int tag, int sub) {
        QAction* parent = item(tag);
        return parent && parent->menu() ? qv::appkit::actionWithTag(parent->menu(), sub) : nullptr;
    }
    std::vector<Posted> named(const char* name) const {
        std::vector<Posted> out;
        for (const Posted& p : posted)
            if (p.name == QLatin1String(name)) out.push_back(p);
        return out;
    }

    ManualEnvironment env;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<QVHSummaryDataViewCtl> ctl;
    QMenu* template_ = nullptr;
    QList<QMenu*> popped;
    std::deque<std::function<void()>> jobs;
    std::vector<Posted> posted;
    bool dataSync = false;
    int sidebarType = 1; // a folder; 12 is the trash
    QStringList trashCalls;
    QStringList copied;
    std::vector<std::pair<QStringList, qint64>> typeChanges;
};

TEST_F(WiredViews, ARightClickShowsTheContentListsMenuForTheSelection) {
    ASSERT_TRUE(template_);
    view().setSelectionIndexPaths({{0, 0}, {1, 0}});
    // On an unselected item: it alone, and the menu prepared for one PDF.
    rightClick({2, 0});
    ASSERT_EQ(popped, QList<QMenu*>{template_});
    EXPECT_EQ(selectedIds(), QStringList{"c"});
    for (int tag : {Tag::kOpen, Tag::kOpenFromProgram, Tag::kAddTag, Tag::kRename, Tag::kCopy})
        EXPECT_TRUE(item(tag)->isVisible() && item(tag)->isEnabled()) << tag;
    for (int tag : {Tag::kDataSync, Tag::kDataSyncRemove, Tag::kDataSyncShowInPC, Tag::kDataSyncSave})
        EXPECT_FALSE(item(tag)->isVisible()) << tag;
    EXPECT_EQ(item(Tag::kOpen)->text(), QStringLiteral("IDS_RightClickMenu_File_Open"));
    // The document kind is checked and cannot be chosen again; the others can.
    EXPECT_TRUE(subItem(Tag::kTypeChange, 0)->isChecked());
    EXPECT_FALSE(subItem(Tag::kTypeChange, 0)->isEnabled());
    EXPECT_TRUE(subItem(Tag::kTypeChange, 2)->isEnabled());
    EXPECT_FALSE(subItem(Tag::kTypeChange, 2)->isChecked());
    // The main menu asks the view in front, which answers as the menu's items were prepared.
    for (const auto& [tag, action] : {std::pair{Tag::kOpen, "openFiles:"}, std::pair{Tag::kAddTag, "AddTag:"},
                                      std::pair{Tag::kRename, "rename:"}, std::pair{Tag::kCopy, "copy:"},
                                      std::pair{Tag::kDelete, "delete:"}}) {
        QAction probe;
        probe.setObjectName(QLatin1String(action));
        EXPECT_EQ(qv::appkit::CommandRouter::shared().validate(probe.objectName(), &probe, &view()),
                  item(tag)->isEnabled())
            << action;
    }
    // The applications submenu holds what the content list filled in.
    ASSERT_TRUE(item(Tag::kApplication)->menu());
    EXPECT_EQ(item(Tag::kApplication)->menu()->actions().size(), 1);
    EXPECT_TRUE(item(Tag::kApplication)->isEnabled());

    // The open-with submenu: the placeholder until the gather ends, then the applications.
    QMenu* openWith = item(Tag::kOpenFromProgram)->menu();
    ASSERT_TRUE(openWith);
    ASSERT_FALSE(openWith->actions().isEmpty());
    EXPECT_EQ(openWith->actions().first()->text(), QLatin1String(OpenWithMenu::kGettingAppList));
    runGathers();
    QStringList desktopIds;
    bool other = false;
    for (QAction* a : openWith->actions()) {
        if (const QString id = a->property(OpenWithMenu::kDesktopIdProperty).toString(); !id.isEmpty())
            desktopIds << id;
        other |= a->data().toInt() == OpenWithMenu::kOtherAppTag;
    }
    EXPECT_EQ(desktopIds, (QStringList{"viewer.desktop", "editor.desktop"}));
    EXPECT_TRUE(other);

    // A chosen item reaches the view's commands with its selection; the checked kind does nothing.
    item(Tag::kCopy)->trigger();
    EXPECT_EQ(copied, QStringList{"c"});
    item(Tag::kRename)->trigger();
    ASSERT_TRUE(view().titleEditor());
    EXPECT_EQ(view().titleEditor()->text(), QStringLiteral("Gamma"));
    view().endTitleEditing();
    subItem(Tag::kTypeChange, 0)->trigger();
    EXPECT_TRUE(typeChanges.empty());
    subItem(Tag::kTypeChange, 2)->trigger();
    ASSERT_EQ(typeChanges.size(), 1u);
    EXPECT_EQ(typeChanges.front().first, QStringList{"c"});
    EXPECT_FALSE(subItem(Tag::kTypeChange, 2)->isChecked());

    // On one of two selected items: the selection stays; no open-with, no rename, no tag.
    view().setSelectionIndexPaths({{0, 0}, {1, 0}});
    popped.clear();
    rightClick({1, 0});
    ASSERT_EQ(popped, QList<QMenu*>{template_});
    EXPECT_EQ(selectedIds(), (QStringList{"a", "b"}));
    EXPECT_FALSE(item(Tag::kOpenFromProgram)->isEnabled());
    EXPECT_FALSE(item(Tag::kOpenFromProgram)->menu());
    EXPECT_FALSE(item(Tag::kRename)->isEnabled());
    EXPECT_FALSE(item(Tag::kAddTag)->isEnabled());

    // Control-click shows the same menu once, through the selection rules.
    popped.clear();
    QTest::mouseClick(view().viewport(), Qt::LeftButton, Qt::MetaModifier, centreOf({0, 0}));
    EXPECT_EQ(popped, QList<QMenu*>{template_});

    // The data-sync view: its own items for two contents.
    dataSync = true;
    popped.clear();
    rightClick({0, 0});
    ASSERT_EQ(popped, QList<QMenu*>{template_});
    EXPECT_TRUE(item(Tag::kDataSyncRemove)->isVisible() && item(Tag::kDataSyncRemove)->isEnabled());
    EXPECT_TRUE(item(Tag::kDataSyncSave)->isVisible() && item(Tag::kDataSyncSave)->isEnabled());
    EXPECT_FALSE(item(Tag::kDataSyncShowInPC)->isEnabled());
    EXPECT_FALSE(item(Tag::kOpenFromProgram)->isVisible());
    for (int tag = Tag::kAddTag; tag <= Tag::kDataSync; ++tag)
        EXPECT_FALSE(item(tag)->isVisible()) << tag;
    // Back in a folder the content list's items show again.
    dataSync = false;
    rightClick({0, 0});
    EXPECT_TRUE(item(Tag::kCopy)->isVisible());
    EXPECT_FALSE(item(Tag::kDataSyncRemove)->isVisible());
}

TEST_F(WiredViews, KeysAndDoubleClicksReachTheViewsCommands) {
    view().setFocus();
    view().setSelectionIndexPaths({{2, 0}, {0, 0}});
    posted.clear();
    // Space: the preview gets the selection in list order, then opens.
    QTest::keyClick(&view(), Qt::Key_Space);
    const auto updates = named(N::UpdateTogglePreviewPanel);
    ASSERT_FALSE(updates.empty());
    const QVariantMap payload = updates.back().userInfo.value(QLatin1String(N::object)).toMap();
    EXPECT_EQ(ids(payload.value(QLatin1String(N::previewData)).toList()), (QStringList{"a", "c"}));
    EXPECT_EQ(payload.value(QLatin1String(N::rect)).toRectF().size(),
              view().visibleItem({0, 0})->frame.size());
    EXPECT_EQ(named(N::OpenTogglePreviewPanel).size(), 1u);
    // Space with Ctrl does not toggle.
    posted.clear();
    QTest::keyClick(&view(), Qt::Key_Space, Qt::ControlModifier);
    EXPECT_TRUE(named(N::OpenTogglePreviewPanel).empty());

    // Return with two selected edits nothing; with one it starts renaming that one.
    QTest::keyClick(&view(), Qt::Key_Return);
    EXPECT_FALSE(view().titleEditor());
    view().setSelectionIndexPaths({{1, 0}});
    QTest::keyClick(&view(), Qt::Key_Return);
    ASSERT_TRUE(view().titleEditor());
    EXPECT_EQ(view().titleEditor()->text(), QStringLiteral("Beta"));
    view().endTitleEditing();

    // A double click opens the item under the pointer.
    posted.clear();
    // The toolkit's double click: a click, then the second press.
    QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, centreOf({0, 0}));
    QTest::mouseDClick(view().viewport(), Qt::LeftButton, {}, centreOf({0, 0}));
    const auto opens = named(N::PreviewOpenFiles);
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(ids(opens.front().userInfo.value(QLatin1String(N::object)).toList()), QStringList{"a"});
}

TEST_F(WiredViews, ReturnInTheTitleFieldEndsTheEditAndStartsNoOther) {
    view().setFocus();
    view().setSelectionIndexPaths({{1, 0}});
    QTest::keyClick(&view(), Qt::Key_Return);
    QLineEdit* editor = view().titleEditor();
    ASSERT_TRUE(editor);
    editor->setText(QStringLiteral("Beta minutes"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FALSE(view().titleEditor());
}

TEST_F(WiredViews, TheTrashMenusDeleteAndPutBackReachTheSelectedContents) {
    sidebarType = 12;
    view().setSelectionIndexPaths({{0, 0}, {2, 0}});
    rightClick({0, 0});
    ASSERT_FALSE(popped.isEmpty());
    QMenu* trash = popped.back();
    ASSERT_NE(trash, template_);
    ASSERT_EQ(trash->actions().size(), 2);
    trash->actions()[1]->trigger(); // Put Back
    trash->actions()[0]->trigger(); // Delete Immediately
    EXPECT_EQ(trashCalls, (QStringList{"back a,c", "delete a,c"}));
}

TEST_F(WiredViews, ATableGetsTheSameMenuPreparedForADetailList) {
    tabletest::TableHost host({pdf("t", "Table"), pdf("u", "Other")});
    QVHFileListTableView& t = host.table;
    t.resize(400, 200);
    t.show();
    QVHOpenWithMenuBuilder::Services b = builderServices();
    b.themeIcon = [](const QString&) { return QIcon(); };
    t.setOpenWithBuilder(new QVHOpenWithMenuBuilder(b, &t));
    ContentViewWiring::wireTableView(t);
    ASSERT_TRUE(t.tableMenu());
    template_ = t.tableMenu();
    const QPoint row0(20, t.rowViewportPosition(0) + t.rowHeight(0) / 2);
    QContextMenuEvent click(QContextMenuEvent::Mouse, row0, t.viewport()->mapToGlobal(row0));
    QCoreApplication::sendEvent(t.viewport(), &click);
    ASSERT_EQ(t.lastMenu, template_);
    template_->close();
    EXPECT_TRUE(item(Tag::kOpen)->isEnabled());
    EXPECT_TRUE(item(Tag::kOpenFromProgram)->isEnabled());
    ASSERT_TRUE(item(Tag::kOpenFromProgram)->menu());
    // A detail list renames nothing from its menu.
    EXPECT_FALSE(item(Tag::kRename)->isEnabled());
    EXPECT_FALSE(item(Tag::kDataSyncRemove)->isVisible());
}

TEST_F(WiredViews, TheDetailListOfTheContentAreaIsTheStackedTablesEachWired) {
    std::unique_ptr<QVHDetailListChild> list = contentListFactories().detail();
    auto* host = dynamic_cast<ListViewController*>(list.get());
    ASSERT_TRUE(host);
    for (QVHDetailTableKind kind : kDetailSectionOrder) {
        host->view();
        EXPECT_TRUE(host->section(kind)->tableView()->tableMenu());
    }
}

} // namespace
} // namespace qv::dazu
