// The wizard on a virtual X server against the real registration engine, driven by mouse clicks only:
// a folder of a small real library exported through every export page, the archive checked with
// unzip -t, and an archive of it imported through every import page into another folder, the store
// checked with sqlite3. Skipped without Xvfb; runs in the real-engine run only.
#include "dazu/exportimport/ViewControllers/QVHCheckDoneViewController.h"
#include "dazu/exportimport/ViewControllers/QVHDataViewController.h"
#include "dazu/exportimport/ViewControllers/QVHExportFinishedViewCtl.h"
#include "dazu/exportimport/ViewControllers/QVHImportOrExportDataWindowCtl.h"
#include "dazu/exportimport/ViewControllers/QVHImportPages.h"
#include "dazu/exportimport/ViewControllers/QVHMoveTypeViewCtl.h"

#include "dazu/QVCommunicationClient.h"
#include "dazu/common/Routes/QVHCommonMessage.h"
#include "dazu/common/UI/QVButtons.h"
#include "dazu/state/QVFolderActionCreator.h"
#include "dazu/state/QVFolderDataManager.h"
#include "dazu/state/QVFolderReducer.h"
#include "dazu/state/SmallSlices.h"

#include "QVDBManager/Entities.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/Predicate.h"
#include "QVReduxKit/SharedStore.h"
#include "qv/Paths.h"
#include "qv/appkit/AppKit.h"
#include "qv/strings/LocalizedString.h"
#include "qv/testing/DBusFixture.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/LibraryFixture.h"
#include "qv/testing/RealEngine.h"
#include "qv/testing/WaitUntil.h"
#include "qv/testing/WidgetApp.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <atomic>

#include <gtest/gtest.h>

using namespace qv::dazu;

namespace {

// Runs the event loop until `done` holds: it sleeps until an event comes (replies, store changes and
// input reach this thread as events); a slow timer wakes it for state other threads set without one.
// `ms` bounds a wait that would otherwise never end.
bool waitUntil(const std::function<bool()>& done, int ms = 60000) {
    return qv::testing::waitUntil(done, ms);
}

// Reads the Folders part of the store's current state. A store with no state, or a state with no
// such entry, yields a default-built model instead of a failure, which is why prepare() can poll
// this before the first load has arrived.
QVFoldersModel slice() {
    // The empty block has to take its turn on the store's queue, so work queued there earlier gets
    // to run before the state is read.
    qv::redux::QVStore::SharedStoreInfo::queue()->sync([] {});
    return qv::redux::QVStore::shared()
        ->currentState()
        .value_or(qv::redux::StateDict())
        .value("Folders")
        .value<QVFoldersModel>();
}

// A left click where the user would press: a button's middle, a radio button's or check box's
// indicator.
void click(QWidget* w) {
    // A failed ASSERT leaves click() but not the test that called it; the test goes on to its next
    // check. The wait matters because buttons may still be hidden or disabled while a page is
    // being swapped in.
    ASSERT_TRUE(waitUntil([w] { return w->isVisible() && w->isEnabled(); })) << w->objectName().toStdString();
    // A radio button or check box may be much wider than the part that reacts to a press, so the
    // middle could miss it. For a box 300 wide and 20 high the press lands at (8, 10), not near x
    // = 150.
    const bool indicator = qobject_cast<QRadioButton*>(w) || qobject_cast<QCheckBox*>(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, indicator ? QPoint(8, w->height() / 2) : w->rect().center());
}

void clickRow(QTreeView* view, const QModelIndex& row) {
    // Scrolling comes first because visualRect() answers in viewport coordinates: for a row out of
    // view its centre would lie outside the area that can be clicked.
    view->scrollTo(row);
    // The viewport is the widget that receives the mouse in a scrolling view, and the rectangle is
    // measured in its coordinates.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(row).center());
}

// The row named `name` below the home folder, once the tree has it. The home row is looked up again
// at every try: the tree is rebuilt as the store's folders arrive, which ends every index taken
// before.
QModelIndex rowNamed(QVHUserDataFolderTree* tree, const QString& name) {
    // Stays invalid if the wait runs out, so callers check isValid() before using the result. A
    // valid index should be used before the event loop runs again, as a rebuild of the tree would
    // end it.
    QModelIndex found;
    waitUntil([&] {
        // Home is the first child of the first top-level row. While either is absent the index is
        // invalid or has no matching rows, and the loop finds nothing until a later try.
        const QModelIndex home = tree->index(0, 0, tree->index(0, 0));
        for (int r = 0; r < tree->rowCount(home); ++r)
            if (tree->index(r, 0, home).data().toString() == name) found = tree->index(r, 0, home);
        return found.isValid();
    });
    return found;
}

// A small real library with Bills (two contents) and Target, served by the real engine, the store's
// top folders under This PC; each test program run has one.
struct LibraryRun {
    // Members are destroyed in reverse order, so the engine goes before the library it serves.
    std::unique_ptr<qv::testing::LibraryFixture> library;
    // Object ids by folder name; the tests compare them with the id a page reports after a row is
    // clicked.
    QMap<QString, QString> folders;
    QList<std::pair<QString, QString>> files; // each page file and the name the import gives it
    std::unique_ptr<qv::testing::RealEngine> engine;
    std::unique_ptr<QVHErrorRegister> errors;
    // Not owned: prepare() hands the presenter to AlertPresenter, so the tests read the recorded
    // alerts before they call setCurrent(nullptr).
    qv::appkit::RecordingAlertPresenter* alerts = nullptr;

    // The order matters: the store's rows and files are put in place first, then the engine
    // starts, then the client connects, and the folders are loaded last. A failed ASSERT returns
    // from here alone, so the tests wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
    void prepare() {
        qv::testing::testApp("qvdazuexportimport_xvfb_tests");
        std::string busError;
        ASSERT_TRUE(qv::testing::ensureSessionBus(&busError)) << busError;
        QString error;
        library =
            qv::testing::LibraryFixture::make(QString::fromStdString(qv::paths::suiteSupportDir()), &error);
        ASSERT_TRUE(library) << error.toStdString();
        folders = library->addFolders({QStringLiteral("Bills"), QStringLiteral("Target")}, &error);
        // Two names go in and three entries must come back, so the map holds one more than was
        // asked for.
        ASSERT_EQ(folders.size(), 3) << error.toStdString();
        // The call returns once the block has run, so the moves are done before the engine starts.
        // A failed ASSERT inside leaves just the block.
        library->stack().performAndWait([&](qv::db::TransactionContext& t) {
            using namespace qv::db;
            const auto bills = t.fetchObjects<QVFolderMO>(FetchRequest::forClass<QVFolderMO>(
                Predicate::equal(QStringLiteral("name"), QStringLiteral("Bills"))));
            ASSERT_EQ(bills.size(), 1u);
            // The first and third contents move to Bills and the second stays where it was. These
            // two are what the import test counts at its end.
            for (size_t i : {size_t(0), size_t(2)}) {
                const auto& c = library->contents().at(i);
                auto mo = t.fetchObjects<QVContentMO>(FetchRequest::forClass<QVContentMO>(
                                                          Predicate::equal("contentId", c.contentId)))
                              .front();
                const QString moved =
                    library->libraryFolder() + QStringLiteral("/Bills/") + QFileInfo(c.fullPath).fileName();
                // The file on disk and the row's folder must change together, or the store would
                // describe a place the file is not in. The rename creates no directory, so the
                // Bills directory must already exist, and it fails if the target name is taken.
                ASSERT_TRUE(QFile::rename(c.fullPath, moved));
                mo->setObject("contentFolder", bills.front());
                files.append({moved, c.title + QLatin1Char('.') + QFileInfo(moved).suffix()});
            }
        });
        // The import test writes its archive into this directory, which may not exist yet for a
        // fresh user; mkpath() does no harm if it does.
        QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        engine = std::make_unique<qv::testing::RealEngine>();
        ASSERT_TRUE(engine->serving());
        // -1 stands for no answer. The code is checked right after the call, so the handler has to
        // run before connectXPC() returns.
        int code = -1;
        qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
        ASSERT_EQ(code, 0);
        // The manager is shared by the whole process, so folders left by an earlier test are
        // dropped before new ones load.
        QVFolderDataManager::shared().clearTables();
        // The reducers must be in place before loadInitState() is dispatched below, since they
        // turn actions into the state slice() reads.
        qv::redux::QVStore::shared()->replaceReducers(
            {QVFolderReducer::reducer(), QVHErrorReducer::reducer()});
        auto presenter = std::make_unique<qv::appkit::RecordingAlertPresenter>(QString(), 0);
        // The plain pointer is taken before the move, which leaves the unique_ptr empty.
        alerts = presenter.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(presenter));
        errors = std::make_unique<QVHErrorRegister>(qv::redux::QVStore::shared());
        QVHImportOrExportDataWindowCtl::windowStateSender() = [](qint64) {};
        qv::redux::QVStore::shared()->dispatch(QVFolderActionCreator::loadInitState());
        ASSERT_TRUE(waitUntil([] { return !slice().foldersModel.isEmpty(); }));
        // The loaded top folders are hung below This PC by hand, after the wait has shown that
        // there are some.
        QVFolderDataManager::shared().thisPCFolder->setValue(nodeListVariant(slice().foldersModel),
                                                             QStringLiteral("subFolders"));
    }
};

// A macro because GTEST_SKIP() returns from the function it stands in; in a helper it would not
// end the test. The engine is asked about first, so other runs never touch the virtual display.
#define SKIP_WITHOUT_ENGINE_AND_DISPLAY()                                                                    \
    if (!qv::testing::realEngineRun()) GTEST_SKIP() << "with the real engine only";                          \
    if (!qv::testing::VirtualDisplay::shared().ok())                                                         \
        GTEST_SKIP() << qv::testing::VirtualDisplay::shared().error().toStdString();

} // namespace

// Walks the pages in order: type of move, folder, check, finished. Each step waits for the
// wizard's current page to change before clicking on it, and a failed wait prints the number of
// alerts recorded, which hints whether a page refused to go on.
TEST(XvfbRun, AFolderExportedByClicks) {
    SKIP_WITHOUT_ENGINE_AND_DISPLAY();
    LibraryRun run;
    ASSERT_NO_FATAL_FAILURE(run.prepare());
    auto& folders = run.folders;
    auto* alerts = run.alerts;
    // ---- the export of Bills ----
    QVHImportOrExportDataWindowCtl* wizard = QVHImportOrExportDataWindowCtl::shareWndCtl();
    wizard->openWizard();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(wizard));
    QVHMoveTypeViewCtl* start = wizard->moveTypeViewCtrl();
    click(start->exportCell());
    ASSERT_EQ(wizard->actionType, SelectedActionTag::Export);
    click(start->btnNextPage());
    QVHDataViewController* data = start->exportPage();
    ASSERT_TRUE(waitUntil([&] { return wizard->currentPage() == data; })) << alerts->alerts().size();
    const QModelIndex billsRow = rowNamed(data->tree(), QStringLiteral("Bills"));
    ASSERT_TRUE(billsRow.isValid());
    clickRow(data->slidebarView, billsRow);
    ASSERT_EQ(data->selectFolderObjID, folders.value(QStringLiteral("Bills")));
    click(data->btnNextPage);
    QVHCheckDoneViewController* check = data->checkDoneVctrl;
    ASSERT_TRUE(waitUntil([&] { return wizard->currentPage() == check; })) << alerts->alerts().size();
    // Taken from the page before the export starts, so the archive tested below is the one whose
    // path was shown to the user.
    const QString archive = check->txfTargetFolderPath->text();
    click(check->btnExportData);
    QVHExportFinishedViewCtl* exported = check->exportFinishedVctl;
    ASSERT_TRUE(waitUntil([&] { return wizard->currentPage() == exported; }, 120000))
        << alerts->alerts().size();
    EXPECT_EQ(
        exported->txfFinishedHintInfo->text(),
        qv::strings::localizedString("IDS_UserData_ImExport_ExportFnishdedView_FinishedHintInfo_Title"));
    click(exported->btnOK);
    ASSERT_TRUE(waitUntil([&] { return !wizard->isVisible(); }));
    // A missing unzip fails this too, as execute() then returns a negative number, not 0.
    EXPECT_EQ(QProcess::execute(QStringLiteral("unzip"), {QStringLiteral("-tq"), archive}), 0);
    EXPECT_TRUE(alerts->alerts().isEmpty());
    // The presenter and the reducers belong to the process, not to this run, so they are taken
    // down before the next test sets up its own.
    qv::appkit::AlertPresenter::setCurrent(nullptr);
    qv::redux::QVStore::shared()->removeAllReducers();
}

// The archive is made by calling the client directly, as the export pages have their own test;
// from there on the wizard is driven by clicks, and the result is checked both in the sidebar and
// in the database.
TEST(XvfbRun, AnArchiveImportedByClicks) {
    SKIP_WITHOUT_ENGINE_AND_DISPLAY();
    LibraryRun run;
    ASSERT_NO_FATAL_FAILURE(run.prepare());
    auto* alerts = run.alerts;
    const QString archive =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Bills.qvma");
    // Atomic because the reply may come on another thread. It starts at -1 so that the wait can
    // tell no reply from the 0 of success.
    std::atomic<int> exported{-1};
    qvCommunicateClient().exportUserData(
        run.folders.value(QStringLiteral("Bills")), archive, 1, 0,
        [&](const QVariantMap& reply) {
            exported = int(reply.value(QStringLiteral("ERROR_CODE")).toLongLong());
        },
        [](const QVariantMap&) {}, [](const QVXPCError&) {});
    ASSERT_TRUE(waitUntil([&] { return exported != -1; }, 120000));
    ASSERT_EQ(exported, 0);

    QVHImportOrExportDataWindowCtl* wizard = QVHImportOrExportDataWindowCtl::shareWndCtl();
    wizard->openWizard();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(wizard));
    QVHMoveTypeViewCtl* start = wizard->moveTypeViewCtrl();
    click(start->importCell());
    ASSERT_EQ(wizard->actionType, SelectedActionTag::Import);
    click(start->btnNextPage());
    QVHImportDataSelectViewController* first = start->importPage();
    ASSERT_TRUE(waitUntil([&] { return wizard->currentPage() == first; })) << alerts->alerts().size();
    // Stands in for the file dialog and must be set before the browse button is clicked. The path
    // is captured by value because the function stays set after this test's locals are gone.
    ImportPageSupport::archivePanel() = [archive](QWidget*) { return archive; };
    click(first->btnBroswerUserData);
    ASSERT_EQ(first->txfImportFilePath->text(), archive);
    click(first->btnNextPage);
    QVHImportTypeSelectViewCtrl* type = first->importTypeSelectViewCtrl;
    ASSERT_TRUE(waitUntil([&] { return wizard->currentPage() == type; })) << alerts->alerts().size();
    click(type->dstPlaceCell);
    ASSERT_TRUE(type->dstPlaceCell->isChecked());
    click(type->btnNextPage);
    QVHImportFolderSelectViewController* target = wizard->folderSelectViewCtrl();
    ASSERT_TRUE(waitUntil([&] { return wizard->currentPage() == target; })) << alerts->alerts().size();
    const QModelIndex targetRow = rowNamed(target->tree(), QStringLiteral("Target"));
    ASSERT_TRUE(targetRow.isValid());
    clickRow(target->slidebarView, targetRow);
    ASSERT_EQ(target->selectedFolderObjID, run.folders.value(QStringLiteral("Target")));
    click(target->btnNextPage);
    QVHImportCheckDoneViewCtrl* confirm = wizard->importCheckDoneVctrl();
    ASSERT_TRUE(waitUntil([&] { return wizard->currentPage() == confirm; })) << alerts->alerts().size();
    click(confirm->btnImportData);
    QVHImportFinishedViewCtl* finished = wizard->importFinishedVctl();
    ASSERT_TRUE(waitUntil([&] { return wizard->currentPage() == finished; }, 120000))
        << alerts->alerts().size();
    EXPECT_EQ(
        finished->txfFinishedHintInfo->text(),
        qv::strings::localizedString("IDS_UserData_ImExport_ImportFinisdedView_FinishedHintInfo_Title"));
    // The destination page's sidebar, told at the start that Target changes, shows Bills below it
    // once its disclosure is clicked.
    const QModelIndex after = rowNamed(target->tree(), QStringLiteral("Target"));
    ASSERT_TRUE(after.isValid());
    QTreeView* sidebar = target->slidebarView;
    // The disclosure is drawn in the indentation left of the row's rectangle. With a left edge of
    // 40 and an indentation of 20 the click goes to x = 30. An already expanded row is left alone,
    // since a click would close it.
    const QRect rowRect = sidebar->visualRect(after);
    if (!sidebar->isExpanded(after))
        QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {},
                          QPoint(rowRect.left() - sidebar->indentation() / 2, rowRect.center().y()));
    // Declared outside the wait so that a failure can print the names seen on the last try; each
    // try clears it and looks Target up afresh.
    QStringList shown;
    EXPECT_TRUE(waitUntil([&] {
        shown.clear();
        const QModelIndex t = rowNamed(target->tree(), QStringLiteral("Target"));
        for (int r = 0; t.isValid() && r < target->tree()->rowCount(t); ++r)
            shown.append(target->tree()->index(r, 0, t).data().toString());
        return shown.contains(QStringLiteral("Bills"));
    })) << shown.join(QLatin1Char(',')).toStdString();
    // Both joins are needed: the Bills that was exported still holds its own two contents, and the
    // condition on the parent keeps those out, so 2 means the imported copies alone.
    EXPECT_EQ(run.library->countWithSqlite(QStringLiteral(
                  "SELECT count(*) FROM Content c JOIN Folder f ON c.contentFolder = f.Z_PK JOIN Folder p ON "
                  "f.parentFolder = p.Z_PK WHERE f.name = 'Bills' AND p.name = 'Target'")),
              2);
    click(finished->btnOK);
    ASSERT_TRUE(waitUntil([&] { return !wizard->isVisible(); }));
    EXPECT_TRUE(alerts->alerts().isEmpty());
    qv::appkit::AlertPresenter::setCurrent(nullptr);
    qv::redux::QVStore::shared()->removeAllReducers();
}
