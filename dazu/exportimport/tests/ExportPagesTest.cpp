// The folder tree and the export pages offscreen: folder records in the folder table, Folders values
// handed to the tree, the engine's size answers given by the test, alerts recorded.

#include "dazu/exportimport/ViewControllers/QVHCheckDoneViewController.h"
#include "dazu/exportimport/ViewControllers/QVHDataViewController.h"
#include "dazu/exportimport/ViewControllers/QVHExportFinishedViewCtl.h"
#include "dazu/exportimport/ViewControllers/QVHImportOrExportDataWindowCtl.h"
#include "dazu/exportimport/ViewControllers/QVHMoveTypeViewCtl.h"
#include "dazu/exportimport/ViewControllers/QVHUserDataFolderTree.h"
#include "dazu/exportimport/ViewControllers/QVProgressForImExportWndCtl.h"

#include "dazu/common/Routes/HelpPages.h"
#include "dazu/common/UI/QVButtons.h"
#include "dazu/state/QVFolderDataManager.h"

#include "qv/appkit/AppKit.h"
#include "qv/strings/LocalizedString.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QLabel>
#include <QRadioButton>
#include <QResizeEvent>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

using namespace qv::dazu;

namespace {

// The first call creates the one QApplication of the process and later calls return it, so each
// test can ask for it without regard to the order they run in. The arguments are static because
// QApplication goes on using them.
QApplication& app() {
    static int argc = 1;
    static char name[] = "export-pages-tests";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// The limit is a number of rounds and not a time: processEvents returns early when nothing is
// pending, so 2000 rounds can take far less than 2000 times 5 ms. The condition is asked once more
// on return, after the last round of events.
template <class F> bool waitFor(F done) {
    for (int i = 0; i < 2000 && !done(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// A folder record in the folder table, shown in one place.
SidebarNode folder(const QString& id, int type, const QString& name, const QString& path,
                   bool trashed = false) {
    QVariantMap r{{QStringLiteral("objectId"), id},
                  {QStringLiteral("folderType"), type},
                  {QStringLiteral("name"), name},
                  {QStringLiteral("indexPath"), QUrl::fromLocalFile(path + QLatin1Char('/')).toString()},
                  {QStringLiteral("isInTrash"), trashed}};
    auto node = std::make_shared<ThreadSafeNSMutableDictionary>(r);
    QVFolderDataManager& table = QVFolderDataManager::shared();
    // Both maps are filled under one lock, so a reader that takes the lock finds the folder in
    // both or in neither. They share one node, and a child list set on it later is seen through
    // either map.
    std::lock_guard guard(table.lock);
    table.dicFolderMap.insert(id, node);
    table.dicRelativeFolderMap.insert(id, {node});
    return node;
}

// An empty list is not the same as no list. A node without "subFolders" counts as not loaded and
// shows the loading row, while one with an empty list is known to have no children.
void setChildren(const SidebarNode& node, const SidebarNodeList& children) {
    node->setValue(nodeListVariant(children), QStringLiteral("subFolders"));
}

// Gives each test fresh folder records and recorders in place of the alerts, the engine requests
// and the child loads. The wizard and progress windows are shared by the whole process, so a test
// that changes them has to put them back itself.
class ExportPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        auto presenter = std::make_unique<qv::appkit::RecordingAlertPresenter>(QString(), 0);
        alerts = presenter.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(presenter));
        QVHImportOrExportDataWindowCtl::windowStateSender() = [](qint64) {};
        // The progress window's requests do nothing here; the third one doesn't run the function
        // it is handed.
        QVProgressForImExportWndCtl::requests() = {[](const QString&, const QString&) {},
                                                   [](const QString&, const QString&) {},
                                                   [](std::function<void()>) {}};
        loads.clear();
        // The id of each child load is written down where a request would go out, which lets a
        // test count the loads. The lambda holds this fixture's address, and the next SetUp
        // replaces it.
        QVHUserDataFolderTree::childLoadDispatch() = [this](const QString& id) { loads.append(id); };
        QVFolderDataManager& table = QVFolderDataManager::shared();
        {
            // The block ends before the folders are made, because folder() takes the same lock
            // itself.
            std::lock_guard guard(table.lock);
            table.clearTables();
            table.loadingFolderCount = 0;
            // The key is removed rather than set to an empty list, so that This PC starts as not
            // loaded.
            table.thisPCFolder->removeValue(QStringLiteral("subFolders"));
        }
        home = folder(QStringLiteral("home"), 1, QStringLiteral("Quvindra Zove"), QStringLiteral("/lib/QZ"));
        user = folder(QStringLiteral("user"), 2, QStringLiteral("Scans"), QStringLiteral("/data/Scans"));
        trashed =
            folder(QStringLiteral("gone"), 1, QStringLiteral("Gone"), QStringLiteral("/lib/Gone"), true);
        // This node is built without folder(), so its id is in neither table map. The tree has to
        // leave it out although the slice lists it.
        unknown = std::make_shared<ThreadSafeNSMutableDictionary>(QVariantMap{
            {QStringLiteral("objectId"), QStringLiteral("nobody")}, {QStringLiteral("folderType"), 1}});
        // Bills and Tax are in the table but belong to no parent yet; a test hangs them below the
        // home folder when it wants the children to arrive.
        bills = folder(QStringLiteral("bills"), 1, QStringLiteral("Bills"), QStringLiteral("/lib/QZ/Bills"));
        tax = folder(QStringLiteral("tax"), 1, QStringLiteral("Tax"), QStringLiteral("/lib/QZ/Tax"));
        // Scans starts with a known, empty child list, which leaves the home folder as the one
        // shown top folder still to be loaded.
        setChildren(user, {});
    }
    void TearDown() override { qv::appkit::AlertPresenter::setCurrent(nullptr); }

    // The Folders value of the store's first load: the four top folders.
    QVFoldersModel loaded(double date) const {
        // The date decides whether the tree takes the value, so tests pass the tree's
        // _lastUpdateDate plus one for a value that must count as new.
        QVFoldersModel m;
        m.foldersModel = {home, user, trashed, unknown};
        m.updateDate = date;
        return m;
    }

    qv::appkit::RecordingAlertPresenter* alerts = nullptr;
    QStringList loads;
    SidebarNode home, user, trashed, unknown, bills, tax;
};

QStringList names(QVHUserDataFolderTree& tree, const QModelIndex& parent) {
    QStringList out;
    for (int r = 0; r < tree.rowCount(parent); ++r)
        out.append(tree.index(r, 0, parent).data().toString());
    return out;
}

} // namespace

TEST_F(ExportPagesTest, TreeLoadsChildrenOnceAndHidesTrashedAndUnknownTops) {
    QVHUserDataFolderTree tree(SelectedActionTag::Export);
    // The tester checks the model's rules whenever it changes, such as matching parents and row
    // counts. In Warning mode it logs a breach and does not stop the run.
    QAbstractItemModelTester tester(&tree, QAbstractItemModelTester::FailureReportingMode::Warning);
    tree.sidebarTree = {QVFolderDataManager::shared().thisPCFolder};
    tree.reloadData();
    // This PC alone at the root, loading until the slice brings the top folders.
    ASSERT_EQ(tree.rowCount(), 1);
    const QModelIndex thisPC = tree.index(0, 0);
    EXPECT_EQ(thisPC.data(QVHUserDataFolderTree::TypeRole).toInt(), 6);
    // This PC groups the folders and can't itself be chosen for the export.
    EXPECT_FALSE(tree.flags(thisPC) & Qt::ItemIsSelectable);
    EXPECT_EQ(names(tree, thisPC), QStringList{qv::strings::localizedString("IDS_SidebarItem_Name_Loading")});

    tree.refresh(QVFoldersModel{}, loaded(tree._lastUpdateDate + 1));
    // This PC shows its folders once every one has its child list: the home folder's is asked for,
    // once however often the tree asks.
    const QModelIndex pc = tree.index(0, 0);
    // The slice has brought the folders, but the home folder has no child list yet, so This PC
    // keeps its loading row. Scans doesn't hold it up, as its empty list counts as known.
    EXPECT_EQ(names(tree, pc), QStringList{qv::strings::localizedString("IDS_SidebarItem_Name_Loading")});
    tree.childrenForItem(QVFolderDataManager::shared().thisPCFolder, {});
    tree.childrenForItem(QVFolderDataManager::shared().thisPCFolder, {});
    // However many times the children were asked for, a single load went out, and the shared
    // counter shows one folder still loading.
    EXPECT_EQ(loads, QStringList{QStringLiteral("home")});
    EXPECT_EQ(QVFolderDataManager::shared().loadingFolderCount, 1);
    const QModelIndex placeholder = tree.index(0, 0, pc);
    EXPECT_FALSE(tree.hasChildren(placeholder));
    EXPECT_FALSE(tree.flags(placeholder) & Qt::ItemIsSelectable);

    // The home folder's children arrive without their own lists: This PC shows its two folders,
    // and the home folder asks once for each missing grandchild list.
    setChildren(home, {bills, tax});
    // The record is emptied so that the next comparison sees the grandchild loads alone.
    loads.clear();
    QVFoldersModel second = loaded(tree._lastUpdateDate + 1);
    tree.refresh(loaded(1), second);
    // The slice names four top folders and two rows are left: the trashed one and the one missing
    // from the table are dropped.
    EXPECT_EQ(names(tree, tree.index(0, 0)),
              (QStringList{QStringLiteral("Quvindra Zove"), QStringLiteral("Scans")}));
    EXPECT_FALSE(tree.hasChildren(tree.index(1, 0, tree.index(0, 0)))); // an empty child list
    const QModelIndex homeRow = tree.index(0, 0, tree.index(0, 0));
    EXPECT_EQ(names(tree, homeRow),
              QStringList{qv::strings::localizedString("IDS_SidebarItem_Name_Loading")});
    tree.childrenForItem(home, QVFolderDataManager::shared().thisPCFolder);
    // The home folder's two children have no lists of their own yet, so one load is asked for
    // each, in child order.
    EXPECT_EQ(loads, (QStringList{QStringLiteral("bills"), QStringLiteral("tax")}));
    // Once they are known the queued row is reloaded with the folders.
    setChildren(bills, {});
    setChildren(tax, {});
    QVFoldersModel later = loaded(tree._lastUpdateDate + 1);
    tree.refresh(second, later);
    EXPECT_EQ(names(tree, tree.index(0, 0, tree.index(0, 0))),
              (QStringList{QStringLiteral("Bills"), QStringLiteral("Tax")}));

    // A value that is not later, or has no folders, changes nothing.
    QVFoldersModel stale = later;
    // This value has the same date as the one already taken, so an equal date isn't enough. It
    // names Scans alone, and if the tree took it, one row would be left where the check expects
    // two.
    stale.foldersModel = {user};
    tree.refresh(later, stale);
    EXPECT_EQ(tree.rowCount(tree.index(0, 0)), 2);
    QVFoldersModel empty;
    // The date is later this time, but the folder list is empty, and the tree keeps the rows it
    // has.
    empty.updateDate = later.updateDate + 5;
    tree.refresh(later, empty);
    EXPECT_EQ(tree.rowCount(tree.index(0, 0)), 2);
    EXPECT_EQ(tree.iconName(user), QStringLiteral("icn_folder"));
    // The same node gets another icon once it is marked as top level, so the icon is worked out
    // from the record when it is asked for.
    user->setValue(true, QStringLiteral("isTopLevel"));
    EXPECT_EQ(tree.iconName(user), QStringLiteral("icn_user_folder"));
}

TEST_F(ExportPagesTest, ProgressIsRelayedOnlyForThePagesOwnKind) {
    QVHUserDataFolderTree tree(SelectedActionTag::Export);
    QList<QVariantMap> relayed;
    // The session comes as a separate argument and is put into the copied map, so that one list
    // records both parts of the call.
    tree.relayProgress = [&](const QVariantMap& info, const QString& session) {
        QVariantMap withSession = info;
        withSession.insert(QStringLiteral("session"), session);
        relayed.append(withSession);
    };
    int ended = 0;
    tree.jobEnded = [&](const QVFoldersModel&) {
        ++ended;
        return true;
    };
    QVFoldersModel running;
    running.isShowProgressForImExport = true;
    running.progressInfo = {{QStringLiteral("SESSIONID"), QStringLiteral("S")},
                            {QStringLiteral("COMPLETE_COUNT"), 1},
                            {QStringLiteral("TOTAL_COUNT"), 2},
                            {QStringLiteral("PROCESSSESSIONID"), QStringLiteral("P")}};
    // The tree was made for an export while the wizard is set to import, so the progress belongs
    // to the other kind of job and must not reach this page.
    QVHImportOrExportDataWindowCtl::shareWndCtl()->actionType = SelectedActionTag::Import;
    tree.refresh(QVFoldersModel{}, running);
    EXPECT_TRUE(relayed.isEmpty());
    QVHImportOrExportDataWindowCtl::shareWndCtl()->actionType = SelectedActionTag::Export;
    QVFoldersModel noProcess = running;
    // A progress record without its process session is dropped whole, even though the counts are
    // there.
    noProcess.progressInfo.remove(QStringLiteral("PROCESSSESSIONID"));
    tree.refresh(QVFoldersModel{}, noProcess);
    EXPECT_TRUE(relayed.isEmpty());
    // A remaining time that is not an integer loses just its own entry; the counts and the session
    // are still passed on.
    running.progressInfo.insert(QStringLiteral("REST_TIME"), QStringLiteral("soon")); // not an integer
    tree.refresh(QVFoldersModel{}, running);
    ASSERT_EQ(relayed.size(), 1);
    EXPECT_FALSE(relayed.first().contains(QStringLiteral("REST_TIME")));
    EXPECT_EQ(relayed.first().value(QStringLiteral("session")), QStringLiteral("S"));
    // The change that ends the run hands the end over once.
    QVFoldersModel done = loaded(tree._lastUpdateDate + 1);
    // The end of a job is read from the change between two values: the earlier one shows progress
    // and the later one doesn't. Neither value would tell it alone, which is why refresh gets
    // both.
    tree.refresh(running, done);
    EXPECT_EQ(ended, 1);
    // The wizard is shared with the other tests, so its action is set back to Import, the value it
    // also has after closing.
    QVHImportOrExportDataWindowCtl::shareWndCtl()->actionType = SelectedActionTag::Import;
}

TEST_F(ExportPagesTest, ExportThroughEveryPage) {
    QVHImportOrExportDataWindowCtl* wizard = QVHImportOrExportDataWindowCtl::shareWndCtl();
    QVHMoveTypeViewCtl* start = wizard->moveTypeViewCtrl();
    // The resume check is answered at once, inside the call, with result 0, and the wizard goes on
    // to the data page without offering to continue an earlier job.
    QVHMoveTypeViewCtl::continueCheck() = [](SelectedActionTag, auto reply, auto) {
        reply({{QStringLiteral("CONTINUE_RESULT"), 0}});
    };
    QStringList sessions;
    std::function<void(const QVariantMap&)> answer;
    std::function<void()> fail;
    // The callbacks are stored and not run, so the test decides when the size arrives or the
    // request fails. The number is taken before the append, which gives the sessions "home#0",
    // "home#1" and "home#2".
    QVHDataViewController::sizeRequest() = [&](const QString& folderID, auto reply, auto, auto failed) {
        fail = failed;
        sessions.append(folderID + QLatin1Char('#') + QString::number(sessions.size()));
        answer = reply;
        return sessions.last();
    };
    int64_t freeBytes = 0;
    VolumeProbe probe = VolumeProbe::system();
    // freeBytes is captured by reference, so assigning to it later changes the free space the
    // pages see. The path asked about makes no difference.
    probe.facts = [&](const QString&) { return VolumeFacts{1, freeBytes}; };
    QVHImportOrExportDataWindowCtl::volumeProbe() = probe;

    wizard->openWizard();
    QVHDataViewController* data = start->exportPage();
    // The slice's first load: This PC with the home folder, whose children are known.
    setChildren(home, {});
    start->exportCell()->click();
    start->btnNextPage()->click();
    ASSERT_TRUE(waitFor([&] { return wizard->currentPage() == data; }));
    data->tree()->refresh(QVFoldersModel{}, loaded(data->tree()->_lastUpdateDate + 1));
    // Events left in the queue are handled before the automatic selection is looked at.
    QCoreApplication::processEvents();
    // The home folder is chosen by itself; a user folder is refused with the warning.
    EXPECT_TRUE(data->btnNextPage->isEnabled());
    EXPECT_EQ(data->selectFolderObjID, QStringLiteral("home"));
    EXPECT_EQ(data->selectFolderPath, QStringLiteral("Quvindra Zove"));
    const QModelIndex pc = data->tree()->index(0, 0);
    data->slidebarView->selectionModel()->select(data->tree()->index(1, 0, pc),
                                                 QItemSelectionModel::ClearAndSelect);
    EXPECT_FALSE(data->btnNextPage->isEnabled());
    EXPECT_FALSE(data->txfUserFolderInvalid->isHidden());
    // No selection and a refused one both disable Next, but the warning is for the refused one
    // alone.
    data->slidebarView->selectionModel()->clearSelection();
    EXPECT_FALSE(data->btnNextPage->isEnabled());
    EXPECT_TRUE(data->txfUserFolderInvalid->isHidden());
    data->slidebarView->selectionModel()->select(data->tree()->index(0, 0, pc),
                                                 QItemSelectionModel::ClearAndSelect);
    EXPECT_TRUE(data->btnNextPage->isEnabled());

    // Next asks for the size with the progress window up; a reply without a count changes nothing.
    data->btnNextPage->click();
    ASSERT_EQ(sessions.size(), 1);
    EXPECT_TRUE(qv::appkit::SheetRegistry::shared().sheets(wizard).contains(
        QVProgressForImExportWndCtl::shareWndCtl()));
    // The reply has no COUNT, so the page neither moves on nor takes the progress window down; the
    // request counts as still open.
    answer({{QStringLiteral("ERROR_CODE"), 7}});
    QCoreApplication::processEvents();
    EXPECT_EQ(wizard->currentPage(), data);
    EXPECT_TRUE(qv::appkit::SheetRegistry::shared().sheets(wizard).contains(
        QVProgressForImExportWndCtl::shareWndCtl()));
    // No answer in time: the progress window goes, the page stays as it was.
    fail();
    // The sheet may close a few events after the failure, so its absence is polled for. Next is
    // enabled afterwards and the request can be made again.
    ASSERT_TRUE(waitFor([&] {
        return !qv::appkit::SheetRegistry::shared().sheets(wizard).contains(
            QVProgressForImExportWndCtl::shareWndCtl());
    }));
    EXPECT_TRUE(data->btnNextPage->isEnabled());
    data->btnNextPage->click();
    ASSERT_EQ(sessions.size(), 2);
    // Under 1000 bytes: the count-only text.
    answer({{QStringLiteral("COUNT"), 3},
            {QStringLiteral("FILESIZES"), 400},
            {QStringLiteral("MANAGERSIZES"), 599}});
    QVHCheckDoneViewController* check = data->checkDoneVctrl;
    ASSERT_TRUE(waitFor([&] { return wizard->currentPage() == check; }));
    // 400 and 599 make 999 bytes, one short of a kilobyte of 1000, so the text gives the count of
    // 3 and no size.
    EXPECT_EQ(check->txfExportContentsInfo->text(),
              qv::strings::localizedString("IDS_UserData_ImExport_ExportDataView_ExportContentsCount_Title")
                  .arg(QStringLiteral("3")));
    EXPECT_FALSE(qv::appkit::SheetRegistry::shared().sheets(wizard).contains(
        QVProgressForImExportWndCtl::shareWndCtl()));

    // Back and Next again: a new request.
    check->btnPreviousPage->click();
    EXPECT_EQ(wizard->currentPage(), data);
    data->btnNextPage->click();
    ASSERT_EQ(sessions.size(), 3);
    // The page now holds the session of the third request, "home#2", and no longer "home#1", so
    // going back and forth doesn't reuse an earlier question.
    EXPECT_NE(data->strSessionID, sessions.at(1));
    // 5000 bytes are 5 KB: exactly that much free space allows Export, one kilobyte less does not.
    freeBytes = 5999;
    answer({{QStringLiteral("COUNT"), 4}, {QStringLiteral("FILESIZES"), 5000}});
    ASSERT_TRUE(waitFor([&] { return wizard->currentPage() == check; }));
    // This reply leaves out MANAGERSIZES, which adds nothing to the total: 5000 divided by 1000 is
    // 5. The 5999 free bytes also come to 5 whole kilobytes, and 5 is enough for 5.
    EXPECT_EQ(check->exportTotalSize, 5);
    EXPECT_TRUE(check->btnExportData->isEnabled());
    EXPECT_TRUE(check->txfNoSpaceHintInfo->isHidden());
    freeBytes = 4999;
    // Free space is read again on each call. 4999 bytes round down to 4 kilobytes, less than the 5
    // needed, so Export goes off and the hint appears.
    check->diskFreeSize(QStringLiteral("/tmp"));
    EXPECT_FALSE(check->btnExportData->isEnabled());
    EXPECT_FALSE(check->txfNoSpaceHintInfo->isHidden());
    freeBytes = 5000;
    check->diskFreeSize(QStringLiteral("/tmp"));
    EXPECT_TRUE(check->btnExportData->isEnabled());
    EXPECT_TRUE(check->exportFilePath.endsWith(QStringLiteral(".qvma")));
    EXPECT_TRUE(check->exportFilePath.contains(QStringLiteral("/Exported-")));

    // Export opens the export progress; the end of the run shows the finished page.
    check->btnExportData->click();
    QVProgressForImExportWndCtl* progress = QVProgressForImExportWndCtl::shareWndCtl();
    EXPECT_EQ(progress->wndType, QVHProgressForImExportWndType::folderExport);
    EXPECT_EQ(progress->txfFirstFilePath->text(), QStringLiteral("Quvindra Zove"));
    // The first value carries the date already taken and serves as the state before. The second is
    // later and shows no progress, which ends the run; its error code 2 selects the text about
    // missing space.
    QVFoldersModel running = loaded(data->tree()->_lastUpdateDate);
    running.isShowProgressForImExport = true;
    QVFoldersModel finished = loaded(data->tree()->_lastUpdateDate + 1);
    finished.exportErrCode = 2;
    data->tree()->refresh(running, finished);
    QVHExportFinishedViewCtl* end = check->exportFinishedVctl;
    // The finished page has to be there when refresh returns, with no events handled in between.
    EXPECT_EQ(wizard->currentPage(), end);
    EXPECT_FALSE(qv::appkit::SheetRegistry::shared().sheets(wizard).contains(progress));
    EXPECT_EQ(end->txfExportFolderPath->text(), QStringLiteral("Quvindra Zove"));
    EXPECT_EQ(end->txfExportDataPath->text(), check->txfTargetFolderPath->text());
    EXPECT_EQ(
        end->txfFinishedHintInfo->text(),
        qv::strings::localizedString("IDS_UserData_ImExport_ExportFnishdedView_FinishedNoSpaceInfo_Title"));
    EXPECT_TRUE(end->txfFinishedHintInfo->alignment() & Qt::AlignLeft);
    // A code other than 0 and 2, here 5, gives the general failure text, and the alignment goes
    // back from left to centred. The page can show one result after another without keeping the
    // earlier layout.
    end->showResult(5);
    EXPECT_EQ(end->txfFinishedHintInfo->text(),
              qv::strings::localizedString(
                  "IDS_UserData_ImExport_ExportFnishdedView_FinishedFailedHintInfo_Title"));
    EXPECT_TRUE(end->txfFinishedHintInfo->alignment() & Qt::AlignHCenter);
    end->btnOK->click();
    ASSERT_TRUE(waitFor([&] { return !wizard->isVisible(); }));
    // The next opening starts clean.
    EXPECT_TRUE(data->chkContainContentsInfo->isChecked());
    // An export was just made, yet closing the window sets the action back to Import.
    EXPECT_EQ(wizard->actionType, SelectedActionTag::Import);
    // The probe refers to this test's freeBytes and has to be replaced before that variable is
    // gone.
    QVHImportOrExportDataWindowCtl::volumeProbe() = VolumeProbe::system();
}

TEST_F(ExportPagesTest, ArchiveNamesGetTheirExtension) {
    struct Case {
        const char* typed;
        const char* kept;
    } cases[] = {{"Backup", "Backup.qvma"},
                 {"Backup.QVMA", "Backup.QVMA"},
                 {"Backup.zip", "Backup.zip.qvma"},
                 {"a.b.qvma", "a.b.qvma"}};
    // The extension is looked for at the end of the name without regard to case, so "Backup.QVMA"
    // stays as typed. Another extension is kept as part of the name, and "Backup.zip" becomes
    // "Backup.zip.qvma".
    for (const Case& c : cases)
        EXPECT_EQ(QVHCheckDoneViewController::withArchiveExtension(QString::fromUtf8(c.typed)),
                  QString::fromUtf8(c.kept));
}

TEST_F(ExportPagesTest, HelpOpensTheTopicOfEachPage) {
    QList<QUrl> opened;
    // The address is recorded and no browser is started; returning true tells the caller that it
    // was opened.
    helpEnvironment().openUrl = [&](const QUrl& url) {
        opened.append(url);
        return true;
    };
    QVHMoveTypeViewCtl* start = QVHImportOrExportDataWindowCtl::shareWndCtl()->moveTypeViewCtrl();
    QVHDataViewController* data = start->exportPage();
    const std::pair<std::function<void()>, const char*> pages[] = {
        {[&] { start->helpAction(); }, "ope_mgr_import_export"},
        {[&] { data->helpAction(); }, "ope_mgr_export"},
        {[&] { data->checkDoneVctrl->helpAction(); }, "ope_mgr_export"},
        {[&] { data->checkDoneVctrl->exportFinishedVctl->helpAction(); }, "ope_mgr_export"},
    };
    for (const auto& [help, topic] : pages) {
        opened.clear();
        help();
        ASSERT_EQ(opened.size(), 1) << topic;
        EXPECT_TRUE(opened.first().toString().contains(QLatin1String(topic)))
            << opened.first().toString().toStdString();
        // The import and export topic belongs to the start page alone. This check also turns down
        // an address that names both topics, which the check above would let through.
        EXPECT_FALSE(opened.first().toString().contains(QLatin1String("ope_mgr_import_export")) &&
                     QLatin1String(topic) != QLatin1String("ope_mgr_import_export"));
    }
    // The hook refers to the local list of addresses, so it has to be reset before the test
    // returns.
    resetHelpEnvironment();
}

namespace {

// Counts a widget's resizes and the sizes it took.
struct ResizeLog : QObject {
    QList<QSize> sizes;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) sizes.append(static_cast<QResizeEvent*>(event)->size());
        // Returning false lets the event go on to the view, so the log watches the resize without
        // changing it.
        return false;
    }
};

} // namespace

TEST(RedrawNudge, OnlyAnArabicInterfaceGrowsTheOutlineByOneAndBackAfterTheDelay) {
    app();
    QStandardItemModel model;
    auto* parent = new QStandardItem(QStringLiteral("Quvindra Zove"));
    parent->appendRow(new QStandardItem(QStringLiteral("Bills")));
    model.appendRow(parent);
    QTreeView view;
    view.setModel(&model);
    view.resize(200, 120);
    view.show();
    // The nudge is installed once, before the language changes, so the interface language has to
    // be looked up when a row opens or closes and not at installation.
    installArabicRedrawNudge(view, 30);
    for (bool arabic : {false, true}) {
        QLocale::setDefault(arabic ? QLocale(QLocale::Arabic, QLocale::Egypt) : QLocale(QLocale::English));
        ResizeLog log;
        // The filter is added after the view was sized and shown, which keeps those first resizes
        // out of the log.
        view.installEventFilter(&log);
        // The English round expands the row and the Arabic round collapses it again, so both
        // rounds cause a change for the nudge to react to.
        view.isExpanded(model.index(0, 0)) ? view.collapse(model.index(0, 0))
                                           : view.expand(model.index(0, 0));
        // A timer of the same delay started after the nudge's fires after it.
        QEventLoop loop;
        QTimer::singleShot(30, &loop, &QEventLoop::quit);
        loop.exec();
        QCoreApplication::processEvents();
        view.removeEventFilter(&log);
        // In the Arabic round 200 by 120 grows to 201 by 121 and returns, which makes two resizes
        // in that order; the English round must log none.
        if (arabic)
            EXPECT_EQ(log.sizes, (QList<QSize>{QSize(201, 121), QSize(200, 120)}));
        else
            EXPECT_TRUE(log.sizes.isEmpty());
    }
    // The default locale holds for the whole process, so it is set back for the tests that follow.
    QLocale::setDefault(QLocale(QLocale::English));
}

TEST(FolderOutline, EveryRowButThisPCIsLitUnderTheMouseAndTheSelectionHasItsFill) {
    app();
    QStandardItemModel model;
    auto* thisPC = new QStandardItem(QStringLiteral("This PC"));
    // The view tells the rows apart by this role: 6 is This PC, as in the real tree, and 1 an
    // ordinary folder. A plain item model is therefore enough to test it.
    thisPC->setData(6, QVHUserDataFolderTree::TypeRole);
    auto* home = new QStandardItem(QStringLiteral("Quvindra Zove"));
    home->setData(1, QVHUserDataFolderTree::TypeRole);
    auto* loading = new QStandardItem(QString()); // the loading row: no type, lit as well
    thisPC->appendRow(home);
    thisPC->appendRow(loading);
    model.appendRow(thisPC);
    QVHUserDataOutlineView view;
    view.setModel(&model);
    view.resize(240, 120);
    // Rows below a collapsed parent have an empty visual rectangle, and both the mouse positions
    // and the pixel checks need real ones.
    view.expandAll();
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const auto fillAt = [&](const QModelIndex& row) {
        const QImage shot = view.viewport()->grab().toImage();
        // The pixel lies three from the right edge at half the row's height, away from the icon
        // and the text at the left, so it shows the fill of the row.
        return shot.pixelColor(view.viewport()->width() - 3, view.visualRect(row).center().y());
    };
    struct Case {
        QModelIndex row;
        bool lit;
    } cases[] = {{model.index(0, 0), false}, {home->index(), true}, {loading->index(), true}};
    for (const Case& c : cases) {
        QTest::mouseMove(view.viewport(), view.visualRect(c.row).center());
        // The mouse move is handled by the event loop, so the hovered row is polled. For This PC
        // the view must report no row at all, which is an invalid index.
        ASSERT_TRUE(waitFor([&] { return view.hoveredRow() == (c.lit ? c.row : QModelIndex()); }))
            << c.row.row();
        if (c.lit) EXPECT_EQ(fillAt(c.row), QVHUserDataOutlineView::hoverColor(false)) << c.row.row();
    }
    // The loop left the mouse on the loading row, so the home row is no longer lit and the pixel
    // shows the selection colour by itself.
    view.selectionModel()->select(home->index(), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(fillAt(home->index()), QVHUserDataOutlineView::selectionColor(false));
}
