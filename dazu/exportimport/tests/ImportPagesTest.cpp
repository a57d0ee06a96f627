// The import pages offscreen: archives made with zip, folder records in the folder table, the
// engine's merge answers and the import's start given by the test, messages through the Error slice
// and the error presenter, alerts recorded.

#include "dazu/exportimport/ViewControllers/QVHImportOrExportDataWindowCtl.h"
#include "dazu/exportimport/ViewControllers/QVHImportPages.h"
#include "dazu/exportimport/ViewControllers/QVHMoveTypeViewCtl.h"
#include "dazu/exportimport/ViewControllers/QVProgressForImExportWndCtl.h"

#include "dazu/common/Routes/QVHCommonMessage.h"
#include "dazu/common/UI/QVButtons.h"
#include "dazu/state/QVFolderDataManager.h"
#include "dazu/state/SmallSlices.h"

#include "QVReduxKit/Reducer.h"
#include "QVReduxKit/SharedStore.h"
#include "qv/appkit/AppKit.h"
#include "qv/plist/QtPlist.h"
#include "qv/strings/LocalizedString.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

using namespace qv::dazu;

namespace {

// The application object is created on the first call and deliberately never deleted, so it lives
// for the whole test process. argc, name and argv are static because QApplication keeps referring
// to them after its constructor returns.
QApplication& app() {
    static int argc = 1;
    static char name[] = "import-pages-tests";
    static char* argv[] = {name, nullptr};
    // The platform plugin is chosen in the QApplication constructor, so the variable has to be set
    // before the static below is initialised for the first time.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// Replies and messages come through the store's thread and the main queue: waits for them.
template <class F> bool waitFor(F done) {
    // The limit is 20 seconds. The condition is tested before the first event is processed, so a
    // condition that already holds returns true at once without running the event loop.
    QDeadlineTimer deadline(20000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns early when nothing is pending, so the short sleep gives the
        // store's thread time and keeps the loop from spinning.
        QThread::msleep(1);
    }
    return true;
}

// Expected texts are looked up by key, so the checks compare against the localized string and not
// against a wording copied into the test.
QString text(const char* key) {
    return qv::strings::localizedString(key);
}

SidebarNode folder(const QString& id, int type, const QString& name, const QString& path) {
    QVariantMap r{{QStringLiteral("objectId"), id},
                  {QStringLiteral("folderType"), type},
                  {QStringLiteral("name"), name},
                  {QStringLiteral("indexPath"), QUrl::fromLocalFile(path + QLatin1Char('/')).toString()},
                  {QStringLiteral("isInTrash"), false}};
    auto node = std::make_shared<ThreadSafeNSMutableDictionary>(r);
    // The child list starts as an empty list, not as a missing value. The last test removes the
    // value to bring about a request for the children.
    node->setValue(nodeListVariant({}), QStringLiteral("subFolders"));
    QVFolderDataManager& table = QVFolderDataManager::shared();
    // The lock is held until the function returns and covers both inserts, so a caller must not
    // already hold it.
    std::lock_guard guard(table.lock);
    table.dicFolderMap.insert(id, node);
    table.dicRelativeFolderMap.insert(id, {node});
    return node;
}

// The export information record of an archive of the folder `absolute` (relative path `relative`).
QByteArray record(const QString& absolute, const QString& relative, int maxLength,
                  bool withImportSummary = true, const char* meta = "true", int folderType = 1) {
    // The single-value arg calls fill the lowest placeholder left, so their order matters: %3 the
    // length, %4 the optional key, %5 the type. "4%4" is the count 4 followed by the placeholder:
    // with meta "true" it becomes 4,"IsExportMetaInfo":true, and with an empty meta the count
    // stands alone and the key is left out.
    QString json =
        QStringLiteral(R"({"ExportSummary":{"ExportAbsoluteFolderPath":"%1","ExportRelativeFolderPath":"%2",
        "ExportFolderType":%5,"MaxRelativeFolderPathLength":%3,"ExportContentNum":4%4})")
            .arg(absolute, relative)
            .arg(maxLength)
            .arg(*meta ? QStringLiteral(",\"IsExportMetaInfo\":%1").arg(QLatin1String(meta)) : QString())
            .arg(folderType);
    // The two sizes add up to 1999 bytes. The tests set the free space around that sum, and the
    // closing brace is added last so that this part can still go into the root object.
    if (withImportSummary)
        json += QStringLiteral(
            R"(,"ImportSummary":{"ImageFileRemainingSize":1500,"ManagedFileRemainingSize":499})");
    return (json + QLatin1Char('}')).toUtf8();
}

// An archive made with zip holding `entry` with `content`.
QString makeArchive(const QString& folder, const QString& name, const QString& entry,
                    const QByteArray& content) {
    // Each archive name has its own work folder, emptied first, so files from an earlier call with
    // the same name cannot get into the new archive.
    const QString work = folder + QStringLiteral("/work-") + name;
    QDir(work).removeRecursively();
    QDir().mkpath(work + QLatin1Char('/') + QFileInfo(entry).path());
    QFile f(work + QLatin1Char('/') + entry);
    // These are EXPECT checks because the function returns a value, and the ASSERT macros of
    // GoogleTest can be used only in functions returning void. A failure is reported and the
    // function carries on.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    // Closing writes out the buffered content before the zip process reads the file.
    f.close();
    const QString archive = folder + QLatin1Char('/') + name;
    // zip adds to an archive that already exists, so an old one is removed to leave just the new
    // entry.
    QFile::remove(archive);
    QProcess zip;
    zip.setWorkingDirectory(work);
    // zip runs inside the work folder and gets the first part of the entry path, so names are
    // stored relative to it: for "Other/file.txt" it packs "Other" recursively and the entry keeps
    // exactly that name.
    zip.start(QStringLiteral("zip"), {QStringLiteral("-qr"), archive, entry.section(QLatin1Char('/'), 0, 0)});
    EXPECT_TRUE(zip.waitForFinished(30000));
    EXPECT_EQ(zip.exitCode(), 0);
    return archive;
}

// The place in an archive at which the tests put the export record. An archive without this entry
// is used below to bring about the decompression error.
const QString kEntry = QStringLiteral("QuvindraDazuExportContent/Mac/ExportInfo.json");

// The panels as the program has them, before any test replaces them.
const auto kArchivePanel = ImportPageSupport::archivePanel();
// auto without a reference makes a copy, so assigning through folderPanel() in a test leaves this
// one unchanged. It is initialised before main runs the tests.
const auto kFolderPanel = ImportPageSupport::folderPanel();

// What an open file dialog offers, read as it opens; the dialog is then cancelled.
struct PanelSeen {
    QStringList filters;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    // Tells a dialog that was found and read from the default values above.
    bool seen = false;
};
// The panel call blocks in the dialog's own event loop, so the code that reads and closes the
// dialog is queued beforehand and runs inside that loop. The locals captured by reference stay
// alive because the function does not return before the panel does.
PanelSeen openAndCancel(const std::function<QString(QWidget*)>& panel, QWidget* parent) {
    PanelSeen seen;
    std::function<void()> look = [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // The dialog may not be up at the first look, so the function queues itself again every 10
        // ms until the active modal widget is a file dialog.
        if (!dialog) return QTimer::singleShot(10, look);
        // The filters and the mode are read before reject, since the dialog may be gone once the
        // panel call returns.
        seen = {dialog->nameFilters(), dialog->fileMode(), true};
        dialog->reject();
    };
    QTimer::singleShot(0, look);
    EXPECT_TRUE(panel(parent).isEmpty());
    return seen;
}

// Each test gets a new fixture, so the recorded lists start empty, but the wizard, the store, the
// folder tables and the hooks are shared by the process. SetUp therefore puts them into a known
// state before it opens the wizard. The hooks record what the pages ask for and let the test
// choose the answers.
class ImportPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Widgets need the application object, so it is created before anything else in SetUp.
        app();
        ASSERT_TRUE(dir.isValid());
        auto presenter = std::make_unique<qv::appkit::RecordingAlertPresenter>(QString(), 1);
        // The raw pointer is taken before ownership moves to the presenter slot. It is valid until
        // another presenter is set, which TearDown does.
        alerts = presenter.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(presenter));
        qv::redux::QVStore::shared()->replaceReducers({QVHErrorReducer::reducer()});
        errors = std::make_unique<QVHErrorRegister>(qv::redux::QVStore::shared());
        QVHImportOrExportDataWindowCtl::windowStateSender() = [](qint64) {};
        // Requests of the progress window are swallowed, so no test reaches the engine through
        // them.
        QVProgressForImExportWndCtl::requests() = {[](const QString&, const QString&) {},
                                                   [](const QString&, const QString&) {},
                                                   [](std::function<void()>) {}};
        QVHUserDataFolderTree::childLoadDispatch() = [](const QString&) {};
        // Answers at once with 0, which lets the start page go on to the chosen action. The page
        // change can still come later, so the tests wait for it.
        QVHMoveTypeViewCtl::continueCheck() = [](SelectedActionTag, auto reply, auto) {
            reply({{QStringLiteral("CONTINUE_RESULT"), 0}});
        };
        // Records what the progress window would be opened with and opens nothing. The first test
        // compares the three values: type, archive path and display path of the destination.
        QVHMoveTypeViewCtl::progressOpener() = [this](int type, QWidget*, const QString& a,
                                                      const QString& b) {
            opened.append(QStringList{QString::number(type), a, b});
        };
        // The question is recorded and the reply kept, not called. A test calls answer(...) when
        // it wants the engine's result to arrive, and can look at the page before that.
        ImportPageSupport::mergeCheck() = [this](const QString& id, const QString& path, const QString& info,
                                                 std::function<void(const QVariantMap&)> reply) {
            checks.append(QStringList{id, path, info});
            answer = reply;
        };
        ImportPageSupport::importDispatch() = [this](const ImportPageSupport::ImportRequest& r) {
            requests.append(r);
            return true;
        };
        VolumeProbe probe = VolumeProbe::system();
        // The lambda reads freeBytes through this at each call, so a test changes the room on the
        // disk by assigning the member. Pages notice it only when they check again.
        probe.facts = [this](const QString&) { return VolumeFacts{1, freeBytes}; };
        probe.isNetwork = [](const QString&) { return false; };
        probe.volumeName = [](const QString&) { return QStringLiteral("Disk"); };
        QVHImportOrExportDataWindowCtl::volumeProbe() = probe;
        QVFolderDataManager& table = QVFolderDataManager::shared();
        {
            // The inner block releases the lock before folder() below takes it again. Clearing
            // first keeps folders of an earlier test out of the tables.
            std::lock_guard guard(table.lock);
            table.clearTables();
            table.loadingFolderCount = 0;
        }
        homePath = dir.path() + QStringLiteral("/QZ");
        // Creates the home directory and Tax below it. The "Scans" and "Bills" paths used in the
        // tests exist only as strings.
        QDir().mkpath(homePath + QStringLiteral("/Tax"));
        home = folder(QStringLiteral("home"), 1, QStringLiteral("Quvindra Zove"), homePath);
        tax = folder(QStringLiteral("tax"), 1, QStringLiteral("Tax"), homePath + QStringLiteral("/Tax"));
        user =
            folder(QStringLiteral("user"), 2, QStringLiteral("Scans"), dir.path() + QStringLiteral("/Scans"));
        // The tree becomes root, then home and Scans, with Tax below home. The row indexes in the
        // tests, such as index(0, 0) below the home row for Tax, depend on this order.
        home->setValue(nodeListVariant({tax}), QStringLiteral("subFolders"));
        table.thisPCFolder->setValue(nodeListVariant({home, user}), QStringLiteral("subFolders"));
        // The wizard is one shared object whose pages outlive a test, so each test begins by
        // opening it anew.
        wizard = QVHImportOrExportDataWindowCtl::shareWndCtl();
        wizard->openWizard();
    }
    void TearDown() override {
        // The first test already closes the wizard with the finished page's button, hence the
        // question.
        if (wizard->isVisible()) wizard->close();
        // The error register was created on the store, so it goes before the reducers are removed.
        errors.reset();
        qv::redux::QVStore::shared()->removeAllReducers();
        // Drops the recording presenter, after which the alerts pointer must not be used.
        qv::appkit::AlertPresenter::setCurrent(nullptr);
        // The test's probe reads a member of this fixture, so the system's probe is put back
        // before the fixture is destroyed.
        QVHImportOrExportDataWindowCtl::volumeProbe() = VolumeProbe::system();
    }

    QVHImportDataSelectViewController* archivePage() const {
        return wizard->moveTypeViewCtrl()->importPage();
    }
    QVHImportTypeSelectViewCtrl* typePage() const { return archivePage()->importTypeSelectViewCtrl; }

    // From the start page to the type page with the archive.
    void toTypePage(const QString& archive) {
        // A test may already stand on the archive page. Only from elsewhere is the start page's
        // Next needed.
        if (wizard->currentPage() != archivePage()) wizard->moveTypeViewCtrl()->btnNextPage()->click();
        ASSERT_TRUE(waitFor([&] { return wizard->currentPage() == archivePage(); }));
        // The archive path is captured by value because the hook stays set after this function has
        // returned.
        ImportPageSupport::archivePanel() = [archive](QWidget*) { return archive; };
        archivePage()->btnBroswerUserData->click();
        archivePage()->btnNextPage->click();
        // No waiting here: the record is read and the page changed within the click. A failed
        // ASSERT leaves only this helper, so the calling test goes on.
        ASSERT_EQ(wizard->currentPage(), typePage());
    }
    // The folder tree of the destination page as the slice's first load shows it.
    void loadTree() {
        QVHImportFolderSelectViewController* page = wizard->folderSelectViewCtrl();
        QVFoldersModel m;
        m.foldersModel = {home, user};
        // One past the tree's last date makes the model count as newer than what the tree has
        // shown.
        m.updateDate = page->tree()->_lastUpdateDate + 1;
        // The model is handed straight to the tree, without the store. Events are then processed
        // so that work the tree has queued is done before the test looks at it.
        page->tree()->refresh(QVFoldersModel{}, m);
        QCoreApplication::processEvents();
    }
    QStringList alertKeys() const {
        QStringList keys;
        for (const auto& a : alerts->alerts())
            keys.append(a.key);
        return keys;
    }

    QTemporaryDir dir;
    // Not owned here, see SetUp.
    qv::appkit::RecordingAlertPresenter* alerts = nullptr;
    std::unique_ptr<QVHErrorRegister> errors;
    QVHImportOrExportDataWindowCtl* wizard = nullptr;
    // A check is {folder id, folder path, record file}; an opened entry is {type, archive,
    // destination}.
    QList<QStringList> checks, opened;
    QList<ImportPageSupport::ImportRequest> requests;
    // The reply of the latest merge check. It is empty until a page has asked, so tests make sure
    // of a recorded check or have just clicked Next before calling it.
    std::function<void(const QVariantMap&)> answer;
    // 1 TiB, far above the 1999 bytes of the records, so room is no obstacle unless a test lowers
    // it.
    int64_t freeBytes = int64_t(1) << 40;
    QString homePath;
    SidebarNode home, tax, user;
};

} // namespace

// Goes through the wizard as a user would, with the destination place chosen: archive, type,
// destination folder, same-name folder, confirmation and finished page. The end of the import is
// played by handing the tree two models, first with an unreadable result file and then with a good
// one.
TEST_F(ImportPagesTest, IntoAStoreFolderThroughEveryPage) {
    const QString archive =
        makeArchive(dir.path(), QStringLiteral("Bills.qvma"), kEntry,
                    record(homePath + QStringLiteral("/Bills"), QStringLiteral("Quvindra Zove/Bills"), 20));
    wizard->moveTypeViewCtrl()->btnNextPage()->click();
    QVHImportDataSelectViewController* first = archivePage();
    ASSERT_TRUE(waitFor([&] { return wizard->currentPage() == first; }));
    EXPECT_EQ(wizard->windowTitle(), text("IDS_UserData_ImExport_ImportWindow_Title"));
    // Next waits for a file; a cancelled panel changes nothing.
    EXPECT_FALSE(first->btnNextPage->isEnabled());
    ImportPageSupport::archivePanel() = [](QWidget*) { return QString(); };
    first->btnBroswerUserData->click();
    EXPECT_FALSE(first->btnNextPage->isEnabled());
    toTypePage(archive);

    // 1500 + 499 bytes are 1 KB; the record's count.
    QVHImportTypeSelectViewCtrl* type = typePage();
    EXPECT_EQ(type->exportFileSize, 1);
    EXPECT_EQ(type->importContentsCount, 4);
    EXPECT_EQ(type->importDstFolderPath, QStringLiteral("Quvindra Zove/Bills"));
    EXPECT_EQ(type->importFolderName, QStringLiteral("Bills"));
    EXPECT_TRUE(type->srcPlaceCell->isChecked());
    // The source place is the default, so the destination place has to be chosen to reach the
    // folder tree.
    type->dstPlaceCell->click();
    type->btnNextPage->click();

    QVHImportFolderSelectViewController* target = wizard->folderSelectViewCtrl();
    ASSERT_EQ(wizard->currentPage(), target);
    loadTree();
    // The home folder is chosen by itself; the import lands in a folder of the archive's name.
    EXPECT_EQ(target->selectedFolderObjID, QStringLiteral("home"));
    EXPECT_EQ(target->selectedFolderPath, QStringLiteral("Quvindra Zove/Bills"));
    // Two kinds of path are kept: selectedFolderPath is the display path including the new folder,
    // selectDstFolderPath the parent's path on disk.
    EXPECT_EQ(target->selectDstFolderPath, homePath);
    EXPECT_TRUE(target->btnNextPage->isEnabled());
    EXPECT_EQ(target->txfImportInfo->text(), text("IDS_UserData_ImExport_ImportDataView_ImportInfo_Title")
                                                 .arg(QStringLiteral("4"), QStringLiteral("1.00KB")));
    // Too little room: the warning, Next off; clearing the selection keeps Next off.
    freeBytes = 1998;
    // index(0, 0) is the root row and its first child the home folder. The next line selects Tax
    // below it, because home is already selected and selecting it again would signal no change, so
    // the room would not be checked again.
    const QModelIndex homeRow = target->tree()->index(0, 0, target->tree()->index(0, 0));
    target->slidebarView->selectionModel()->select(target->tree()->index(0, 0, homeRow),
                                                   QItemSelectionModel::ClearAndSelect);
    EXPECT_FALSE(target->btnNextPage->isEnabled());
    EXPECT_FALSE(target->txfDiskSpaceNotEnoughHintInfo->isHidden());
    target->slidebarView->selectionModel()->clearSelection();
    EXPECT_FALSE(target->btnNextPage->isEnabled());
    EXPECT_TRUE(target->txfDiskSpaceNotEnoughHintInfo->isHidden());
    freeBytes = 1999; // exactly the size fits
    // After the cleared selection, home is a change again and the room is checked with the new
    // value.
    target->slidebarView->selectionModel()->select(homeRow, QItemSelectionModel::ClearAndSelect);
    EXPECT_TRUE(target->btnNextPage->isEnabled());

    // The merge check asks about the store folder by id; no integer answer leaves the page.
    target->btnNextPage->click();
    ASSERT_EQ(checks.size(), 1);
    EXPECT_EQ(checks.last().mid(0, 2), (QStringList{QStringLiteral("home"), QString()}));
    EXPECT_EQ(checks.last().at(2), wizard->exportInfoFilePath);
    // The result is the string "1", not the integer 1, and counts as no answer.
    answer({{QStringLiteral("MERGE_RESULT"), QStringLiteral("1")}});
    // Pending events are processed first, so a page change that was merely late would be caught by
    // the next check.
    QCoreApplication::processEvents();
    EXPECT_EQ(wizard->currentPage(), target);
    // A folder of that name is there: the same-name page, merging by default.
    target->btnNextPage->click();
    // FOLDER_NAME is the name offered for the new folder; it shows up when the second choice is
    // clicked.
    answer({{QStringLiteral("MERGE_RESULT"), 1}, {QStringLiteral("FOLDER_NAME"), QStringLiteral("Bills 2")}});
    QVHSameNameFolderCheckViewCtrl* same = wizard->sameNameFolderCheckVctrl();
    ASSERT_TRUE(waitFor([&] { return wizard->currentPage() == same; }));
    EXPECT_EQ(same->oldFolderName, QStringLiteral("Bills"));
    // Tag 1 is merging, tag 2 the new folder.
    EXPECT_EQ(same->selectedTag(), 1);
    // The new folder's name, then the old one again; the parent never changes.
    same->newFolderCell->click();
    // Only the last part of the path is exchanged: "Quvindra Zove/Bills" becomes "Quvindra
    // Zove/Bills 2", and merging brings "Bills" back.
    EXPECT_EQ(same->selectedFolderPath, QStringLiteral("Quvindra Zove/Bills 2"));
    same->mergeCell->click();
    EXPECT_EQ(same->selectedFolderPath, QStringLiteral("Quvindra Zove/Bills"));
    same->newFolderCell->click();
    same->btnNextPage->click();
    QVHImportCheckDoneViewCtrl* confirm = wizard->importCheckDoneVctrl();
    ASSERT_EQ(wizard->currentPage(), confirm);
    EXPECT_EQ(confirm->txfImportDstFolderPath->text(), QStringLiteral("Quvindra Zove/Bills 2"));
    // The confirmation page has the new path at once, while the destination page gets it later, so
    // this one is waited for.
    ASSERT_TRUE(
        waitFor([&] { return target->selectedFolderPath == QStringLiteral("Quvindra Zove/Bills 2"); }));
    // Back keeps the choice.
    confirm->btnPreviousPage->click();
    EXPECT_EQ(wizard->currentPage(), same);
    EXPECT_EQ(same->selectedTag(), 2);
    same->btnNextPage->click();
    // The information box cleared: the request goes without it, into the folder by id, as a new folder.
    EXPECT_FALSE(confirm->btnCheckContentsInfo->isHidden());
    confirm->btnCheckContentsInfo->setChecked(false);
    confirm->btnImportData->click();
    ASSERT_EQ(requests.size(), 1);
    const auto& r = requests.first();
    EXPECT_EQ(r.folderID, QStringLiteral("home"));
    EXPECT_TRUE(r.folderPath.isEmpty());
    EXPECT_FALSE(r.isSrcPlaceImport);
    // False because the new folder was chosen over merging.
    EXPECT_FALSE(r.isMegerFiles);
    EXPECT_FALSE(r.isContainContentsInfo);
    EXPECT_EQ(r.zipFilePath, archive);
    EXPECT_EQ(r.exportFilePath, wizard->exportInfoFilePath);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(),
              (QStringList{QStringLiteral("0"), archive, QStringLiteral("Quvindra Zove/Bills 2")}));

    // The slice's end of the import with a result file that cannot be read: the progress goes, the
    // page, the tree and its date stay, and so does the file.
    const QString result = dir.path() + QStringLiteral("/result.plist");
    {
        // The block makes the QFile close, and so write its content, before the refresh below
        // reads the file.
        QFile bad(result);
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("not a property list");
    }
    wizard->actionType = SelectedActionTag::Import;
    // The tree recognises the end of an import by comparing two models: progress shown in the old
    // one, no longer shown in the new one, with isFullImport set.
    QVFoldersModel running;
    running.foldersModel = {home, user};
    running.isShowProgressForImExport = true;
    QVFoldersModel done = running;
    done.isShowProgressForImExport = false;
    done.isFullImport = true;
    done.importResultFilePath = result;
    done.updateDate = target->tree()->_lastUpdateDate + 1;
    const double before = target->tree()->_lastUpdateDate;
    target->tree()->refresh(running, done);
    EXPECT_EQ(wizard->currentPage(), confirm);
    // The unchanged date matters for the next step too: the same "done" model still counts as
    // newer and can be handed over a second time.
    EXPECT_EQ(target->tree()->_lastUpdateDate, before);
    EXPECT_TRUE(QFileInfo::exists(result));

    // Then one with both lists: the finished page; the result file goes.
    ASSERT_TRUE(qv::plist::writePlist(
        result,
        QVariantMap{{QStringLiteral("Contents"), QStringList{QStringLiteral("/Bills/A")}},
                    {QStringLiteral("Tags"), QStringList{QStringLiteral("Work")}}},
        qv::plist::Format::Xml));
    // The same two models as before. Only the content of the result file differs, and now the
    // wizard moves on.
    target->tree()->refresh(running, done);
    QVHImportFinishedViewCtl* finished = wizard->importFinishedVctl();
    ASSERT_EQ(wizard->currentPage(), finished);
    EXPECT_FALSE(QFileInfo::exists(result));
    EXPECT_EQ(finished->txfImportFilePath->text(), archive);
    EXPECT_EQ(finished->txfImportIntoFolderPath->text(), QStringLiteral("Quvindra Zove/Bills 2"));
    EXPECT_EQ(finished->contentsDataSource, QStringList{QStringLiteral("/Bills/A")});
    // The height of the page with lists; without them it is 233, as the finished page's own test
    // shows.
    EXPECT_EQ(finished->height(), 460);
    finished->btnOK->click();
    ASSERT_TRUE(waitFor([&] { return !wizard->isVisible(); }));
    // The next opening starts clean.
    EXPECT_FALSE(archivePage()->btnNextPage->isEnabled());
    EXPECT_EQ(same->selectedTag(), 1);
    EXPECT_TRUE(typePage()->srcPlaceCell->isChecked());
}

// First an archive that cannot be used, then one whose record lacks optional parts. The first must
// stop at the archive page with an alert, the second must pass with default values.
TEST_F(ImportPagesTest, UnreadableRecordsAndMissingSizes) {
    // An archive without the record: the decompression error, the page as it was.
    const QString other =
        makeArchive(dir.path(), QStringLiteral("Other.qvma"), QStringLiteral("Other/file.txt"), "x");
    wizard->moveTypeViewCtrl()->btnNextPage()->click();
    ASSERT_TRUE(waitFor([&] { return wizard->currentPage() == archivePage(); }));
    ImportPageSupport::archivePanel() = [other](QWidget*) { return other; };
    archivePage()->btnBroswerUserData->click();
    archivePage()->btnNextPage->click();
    // The error goes through the store before it becomes an alert, so it does not exist yet when
    // the click returns.
    ASSERT_TRUE(waitFor([&] { return !alerts->alerts().isEmpty(); }));
    EXPECT_EQ(alertKeys(), QStringList{QStringLiteral("IDS_UserData_ImExport_Decompression_Error_Message")});
    EXPECT_EQ(wizard->currentPage(), archivePage());
    // The chosen path stays and so does Next, so the user can try again or pick another file.
    EXPECT_TRUE(archivePage()->btnNextPage->isEnabled());

    // No "ImportSummary": 0 contents and 0 KB, and on to the type page; a record without
    // "IsExportMetaInfo" counts as one with the contents information.
    const QString bare = makeArchive(dir.path(), QStringLiteral("Bare.qvma"), kEntry,
                                     record(homePath + QStringLiteral("/Bills"), QString(), 20, false, ""));
    ImportPageSupport::archivePanel() = [bare](QWidget*) { return bare; };
    archivePage()->btnBroswerUserData->click();
    archivePage()->btnNextPage->click();
    ASSERT_EQ(wizard->currentPage(), typePage());
    EXPECT_EQ(typePage()->importContentsCount, 0);
    EXPECT_EQ(typePage()->exportFileSize, 0);
    EXPECT_TRUE(typePage()->isContainContentsInfo());
    // Previous brings back the archive page and the main title, the path kept.
    typePage()->btnPreviousPage->click();
    archivePage()->btnPreviousPage->click();
    EXPECT_EQ(wizard->windowTitle(), text("IDS_UserData_ImExport_MainWindow_Title"));
    EXPECT_EQ(archivePage()->txfImportFilePath->text(), bare);
}

// Imports back to the place the archive came from, which still exists. One pass is made for each
// merge answer, always starting from the type page, and the pass with answer 0 is followed through
// to the finished page. The record says "IsExportMetaInfo": 0, a number, which has to count as
// false.
TEST_F(ImportPagesTest, BackToTheSourcePlaceByTheMergeAnswer) {
    const QString archive = makeArchive(
        dir.path(), QStringLiteral("Tax.qvma"), kEntry,
        record(homePath + QStringLiteral("/Tax"), QStringLiteral("Quvindra Zove/Tax"), 20, true, "0"));
    toTypePage(archive);
    QVHImportTypeSelectViewCtrl* type = typePage();
    // Choice 1 with too little room at the source place: the hint, Next off; choice 2 clears it.
    freeBytes = 100;
    // Changing freeBytes notifies no one, so the check is called by hand.
    type->invalidateSrcPlaceImport();
    EXPECT_FALSE(type->btnNextPage->isEnabled());
    EXPECT_FALSE(type->hintDiskNotEnoughInfo->isHidden());
    type->dstPlaceCell->click();
    EXPECT_TRUE(type->btnNextPage->isEnabled());
    EXPECT_TRUE(type->hintDiskNotEnoughInfo->isHidden());
    // Choosing the source place again repeats the check, and there are still just 100 bytes free.
    type->srcPlaceCell->click();
    EXPECT_FALSE(type->btnNextPage->isEnabled());
    freeBytes = int64_t(1) << 40;
    type->invalidateSrcPlaceImport();
    ASSERT_TRUE(type->btnNextPage->isEnabled());

    // The exported folder lies below the home folder: the place is asked about by path; 0 and 2
    // lead to the confirmation with merging, 1 to the same-name page.
    struct Case {
        int result;
        bool sameName;
    } cases[] = {{0, false}, {2, false}, {1, true}};
    for (const Case& c : cases) {
        // The pass before ended on another page, so the wizard is put back on the type page.
        wizard->loadContainerView(type);
        type->btnNextPage->click();
        ASSERT_FALSE(checks.isEmpty());
        // The id is empty and the path is the parent of the exported folder: for .../QZ/Tax the
        // question is about .../QZ.
        EXPECT_EQ(checks.last().mid(0, 2), (QStringList{QString(), homePath}));
        answer({{QStringLiteral("MERGE_RESULT"), c.result}});
        QCoreApplication::processEvents();
        if (c.sameName) {
            QVHSameNameFolderCheckViewCtrl* same = wizard->sameNameFolderCheckVctrl();
            ASSERT_EQ(wizard->currentPage(), same) << c.result;
            EXPECT_TRUE(same->isSrcFolderImport);
            EXPECT_EQ(same->oldFolderName, QStringLiteral("Tax"));
            EXPECT_EQ(same->srcPlaceImportPath, homePath);
            // Merging (the first choice) into the place on disk.
            same->btnNextPage->click();
            QVHImportCheckDoneViewCtrl* confirm = wizard->importCheckDoneVctrl();
            ASSERT_EQ(wizard->currentPage(), confirm);
            EXPECT_TRUE(confirm->isMegerFiles);
            EXPECT_TRUE(confirm->isSrcPlaceImport);
            // Back must lead to the page the user came from, which in this case is the same-name
            // page.
            EXPECT_EQ(confirm->previousVctrl, same);
            // No import is started in this case, so the checks of the request below do not apply
            // to it.
            continue;
        }
        QVHImportCheckDoneViewCtrl* confirm = wizard->importCheckDoneVctrl();
        ASSERT_EQ(wizard->currentPage(), confirm) << c.result;
        EXPECT_TRUE(confirm->isSrcPlaceImport);
        EXPECT_TRUE(confirm->isMegerFiles);
        EXPECT_EQ(confirm->srcPlaceImportPath, homePath);
        // The record says there is no contents information: no box, and none asked for.
        EXPECT_TRUE(confirm->btnCheckContentsInfo->isHidden());
        // An id left over from an earlier choice is planted here. An import to the source place
        // must send an empty id and the path instead.
        confirm->selectedFolderObjID = QStringLiteral("stale");
        confirm->btnImportData->click();
        ASSERT_FALSE(requests.isEmpty());
        EXPECT_TRUE(requests.last().folderID.isEmpty());
        EXPECT_EQ(requests.last().folderPath, homePath);
        EXPECT_FALSE(requests.last().isContainContentsInfo);
        // One pass through the end of the import is enough, so the other answer stops here.
        EXPECT_TRUE(requests.last().isSrcPlaceImport);
        // The end of the import names the place by its display path.
        if (c.result != 0) continue;
        QVHImportFolderSelectViewController* watcher = wizard->folderSelectViewCtrl();
        // This route never shows the destination page, yet its tree is what reacts to the end of
        // the import. Its view must therefore have been loaded already.
        ASSERT_TRUE(watcher->isViewLoaded());
        QVFoldersModel running;
        running.foldersModel = {home, user};
        running.isShowProgressForImExport = true;
        QVFoldersModel done = running;
        done.isShowProgressForImExport = false;
        done.isFullImport = true;
        done.updateDate = watcher->tree()->_lastUpdateDate + 1;
        watcher->tree()->refresh(running, done);
        QVHImportFinishedViewCtl* finished = wizard->importFinishedVctl();
        ASSERT_EQ(wizard->currentPage(), finished);
        EXPECT_EQ(finished->txfImportIntoFolderPath->text(), QStringLiteral("Quvindra Zove/Tax"));
        EXPECT_EQ(finished->txfImportFilePath->text(), archive);
        // The model names no result file, so there are no lists to show.
        EXPECT_TRUE(finished->btnContentsBrowser->isHidden());
    }
    // One question for each of the three cases and none besides.
    EXPECT_EQ(checks.size(), 3);
}

// The record names a volume that does not exist, so the source place cannot be used and the wizard
// asks for a folder on disk instead. The test tries refused and allowed folders and then follows
// an allowed one to the confirmation.
TEST_F(ImportPagesTest, AGoneSourcePlaceLeadsToTheSourceFolderPage) {
    const QString archive = makeArchive(dir.path(), QStringLiteral("Gone.qvma"), kEntry,
                                        record(QStringLiteral("/Volumes/QvNoSuchVolume/Gone/Bills"),
                                               QStringLiteral("Gone/Bills"), 20, true, "true", 3));
    toTypePage(archive);
    QVHImportTypeSelectViewCtrl* type = typePage();
    // Outside every top folder there is no display path: the folder's name stands for it.
    EXPECT_EQ(type->importDstFolderPath, QStringLiteral("Bills"));
    // No root on disk: no hint, Next on.
    EXPECT_TRUE(type->btnNextPage->isEnabled());
    EXPECT_TRUE(type->hintDiskNotEnoughInfo->isHidden());
    type->btnNextPage->click();
    QVHSrcFolderImportSelectViewCtrl* source = type->srcFolderSelectVctrl;
    ASSERT_EQ(wizard->currentPage(), source);
    // The engine is not asked before a folder has been chosen.
    EXPECT_TRUE(checks.isEmpty());
    EXPECT_EQ(source->txfImportFolderPath->text(), QVHSrcFolderImportSelectViewCtrl::documentsPath());

    // The home folder and below are refused, a sibling with a like name is not; the space
    // message comes first.
    struct Case {
        QString path;
        int64_t free;
        bool allowed;
        // Null for a refused folder means the space message, which the wizard composes itself and
        // which is therefore compared with invalidNoEnoughDiskSizeMsg() below.
        const char* why;
    } cases[] = {
        {homePath, int64_t(1) << 40, false,
         "IDS_UserData_ImExport_ImportTypeView_DstSrcPlace_RelativeDazuFolder_Title"},
        {homePath + QStringLiteral("/Tax"), int64_t(1) << 40, false,
         "IDS_UserData_ImExport_ImportTypeView_DstSrcPlace_RelativeDazuFolder_Title"},
        {homePath + QStringLiteral("Z"), int64_t(1) << 40, true, nullptr},
        {homePath, 10, false, nullptr},
    };
    for (const Case& c : cases) {
        freeBytes = c.free;
        // Holding c by reference is enough, as the button is clicked within the same pass and the
        // hook is replaced afterwards.
        ImportPageSupport::folderPanel() = [&c](QWidget*) { return c.path; };
        source->btnBrowserFolder->click();
        EXPECT_EQ(source->btnNextPage->isEnabled(), c.allowed) << c.path.toStdString();
        // The message is shown exactly when the folder is refused.
        EXPECT_EQ(source->txfInvaidInfo->isHidden(), c.allowed) << c.path.toStdString();
        if (c.why) EXPECT_EQ(source->txfInvaidInfo->text(), text(c.why));
        if (!c.allowed && !c.why)
            EXPECT_EQ(source->txfInvaidInfo->text(), wizard->invalidNoEnoughDiskSizeMsg());
    }
    // A cancelled panel changes nothing.
    ImportPageSupport::folderPanel() = [](QWidget*) { return QString(); };
    source->btnBrowserFolder->click();
    // The last case had too little room and left Next off; cancelling must not turn it on.
    EXPECT_FALSE(source->btnNextPage->isEnabled());

    freeBytes = int64_t(1) << 40;
    const QString chosen = dir.path() + QStringLiteral("/Elsewhere");
    ImportPageSupport::folderPanel() = [chosen](QWidget*) { return chosen; };
    source->btnBrowserFolder->click();
    source->btnNextPage->click();
    ASSERT_EQ(checks.size(), 1);
    // Here the question is about the chosen folder itself, not its parent.
    EXPECT_EQ(checks.last().mid(0, 2), (QStringList{QString(), chosen}));
    answer({{QStringLiteral("MERGE_RESULT"), 0}});
    QCoreApplication::processEvents();
    QVHImportCheckDoneViewCtrl* confirm = wizard->importCheckDoneVctrl();
    ASSERT_EQ(wizard->currentPage(), confirm);
    EXPECT_EQ(confirm->srcPlaceImportPath, chosen);
    EXPECT_TRUE(confirm->isSrcPlaceImport);
    // No folder of the tree was selected, so the root node stands as the target.
    EXPECT_EQ(confirm->importIntoFolder, QVFolderDataManager::shared().thisPCFolder);
    EXPECT_EQ(confirm->txfImportDstFolderPath->text(), QStringLiteral("Bills"));
    confirm->btnPreviousPage->click();
    EXPECT_EQ(wizard->currentPage(), source);
}

TEST_F(ImportPagesTest, LongestPathsOnTheDestinationPage) {
    // The destination's file path plus the export's longest path plus one: 180 passes at once;
    // beyond it only a home-folder destination whose relative path is not longer than the
    // export's parent path goes on, when the export itself was over the limit.
    const QString exported = QLatin1Char('/') + QString(100, QLatin1Char('o')) + QStringLiteral("/Bills");
    struct Case {
        int over; // characters beyond 180
        bool tax; // the Tax folder (a longer relative path) rather than the home folder
        bool userFolder;
        bool asked;
    } cases[] = {
        {0, false, false, true}, {1, false, false, true}, {1, true, false, false}, {1, false, true, false}};
    QVHImportFolderSelectViewController* target = wizard->folderSelectViewCtrl();
    // The test does not go through the wizard's pages, so the view has to be loaded before the
    // tree and the list can be used.
    target->loadViewIfNeeded();
    loadTree();
    const QModelIndex pc = target->tree()->index(0, 0);
    for (const Case& c : cases) {
        const QModelIndex row = c.userFolder ? target->tree()->index(1, 0, pc)
                                : c.tax      ? target->tree()->index(0, 0, target->tree()->index(0, 0, pc))
                                             : target->tree()->index(0, 0, pc);
        target->slidebarView->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect);
        // Solved for the record's longest path so that the sum comes out at 180 + over. With a
        // destination of 30 characters, over = 0 gives 149 and 30 + 149 + 1 = 180; over = 1 gives
        // 150 and 181.
        const int max = 180 + c.over - int(target->selectDstFolderPath.size()) - 1;
        const QString info = dir.path() + QStringLiteral("/info.json");
        QFile f(info);
        // The same file is written in each pass, so the old record is truncated. It is closed
        // before nextPage reads it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(record(exported, QStringLiteral("Quvindra Zove/Bills"), max));
        f.close();
        wizard->exportInfoFilePath = info;
        // Cleared for each pass, so an entry can only come from this case.
        checks.clear();
        // Alerts are not cleared but add up, so a new one is recognised by the greater count.
        const qsizetype before = alerts->alerts().size();
        target->nextPage();
        EXPECT_EQ(!checks.isEmpty(), c.asked) << c.over << c.tax << c.userFolder;
        if (!c.asked) {
            ASSERT_TRUE(waitFor([&] { return alerts->alerts().size() > before; }));
            EXPECT_EQ(alerts->alerts().last().key,
                      QStringLiteral("IDS_UserData_ImExport_OverMaxLength_Error_Message"));
        }
    }
}

// Fills the finished page directly, without an import: every combination of the two lists,
// switching tabs, unusable result files, a full disk and the layout under other languages.
TEST_F(ImportPagesTest, FinishedPageCases) {
    QVHImportFinishedViewCtl* page = wizard->importFinishedVctl();
    const QString result = dir.path() + QStringLiteral("/r.plist");
    // Writes a result file with the two lists and fills the page from it. The arguments of fill
    // are the result file, whether the disk was full, the archive and the destination; it returns
    // false when the file cannot be used.
    auto fillWith = [&](const QStringList& contents, const QStringList& tags) {
        qv::plist::writePlist(
            result, QVariantMap{{QStringLiteral("Contents"), contents}, {QStringLiteral("Tags"), tags}},
            qv::plist::Format::Xml);
        return page->fill(result, false, QStringLiteral("/a.qvma"), QStringLiteral("Quvindra Zove/Bills"));
    };
    const QStringList some{QStringLiteral("/Bills/A"), QStringLiteral("/Bills/B")};
    const QStringList tags{QStringLiteral("Work")};
    struct Case {
        QStringList contents, tags;
        // Null means that no summary is shown. With tags alone, the first tab takes over the tags
        // and the second is hidden, which is why contentsTab is true in that case.
        const char* summary;
        bool contentsTab, tagsTab, contentsList, tagsList;
        const char* firstTab;
        int height;
    } cases[] = {
        {some, tags, "IDS_UserData_ImExport_ImportFinisdedView_FinishedErrorHintInfo_Title", true, true, true,
         false, "IDS_UserData_ImExport_ImportFailed_Contents_Title", 460},
        {some,
         {},
         "IDS_UserData_ImExport_ImportFinisdedView_FinishedErrorContentsOnlyHintInfo_Title",
         true,
         false,
         true,
         false,
         "IDS_UserData_ImExport_ImportFailed_Contents_Title",
         460},
        {{},
         tags,
         "IDS_UserData_ImExport_ImportFinisdedView_FinishedErrorTagsOnlyHintInfo_Title",
         true,
         false,
         false,
         true,
         "IDS_UserData_ImExport_Skip_Tags_Title",
         460},
        {{}, {}, nullptr, false, false, false, false, nullptr, 233},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(fillWith(c.contents, c.tags));
        // fill removes the result file once it has read it, so fillWith has to write it again for
        // each case.
        EXPECT_FALSE(QFileInfo::exists(result));
        EXPECT_EQ(page->txfFinishedWithErrorHintInfo->isHidden(), !c.summary);
        if (c.summary) EXPECT_EQ(page->txfFinishedWithErrorHintInfo->text(), text(c.summary));
        // isHidden is asked because a widget on a page that is not on screen is never visible,
        // even if nobody has hidden it.
        EXPECT_EQ(!page->btnContentsBrowser->isHidden(), c.contentsTab);
        EXPECT_EQ(!page->btnTagBrowser->isHidden(), c.tagsTab);
        EXPECT_EQ(!page->contentsBroswerView->isHidden(), c.contentsList);
        EXPECT_EQ(!page->tagsBrowserView->isHidden(), c.tagsList);
        if (c.firstTab) EXPECT_EQ(page->btnContentsBrowser->toolTip(), text(c.firstTab));
        EXPECT_EQ(page->pageHeight, c.height);
        EXPECT_EQ(page->contentsBroswerView->rowCount(), c.contents.size());
        EXPECT_EQ(page->tagsBrowserView->rowCount(), c.tags.size());
    }
    // Only tags: the one tab changes nothing.
    ASSERT_TRUE(fillWith({}, tags));
    page->contentsBrowser();
    EXPECT_FALSE(page->tagsBrowserView->isHidden());
    // Both: contents first, the tabs switch; the tags tab keeps its look over the next import.
    ASSERT_TRUE(fillWith(some, tags));
    EXPECT_TRUE(QVHImportFinishedViewCtl::tabSelected(page->btnContentsBrowser));
    page->tagsBrowser();
    EXPECT_TRUE(page->contentsBroswerView->isHidden());
    EXPECT_TRUE(QVHImportFinishedViewCtl::tabSelected(page->btnTagBrowser));
    ASSERT_TRUE(fillWith(some, tags));
    EXPECT_TRUE(QVHImportFinishedViewCtl::tabSelected(page->btnTagBrowser));
    // The list and the tab's look part here: the second fill returns to the contents list although
    // the tags tab still looks selected.
    EXPECT_FALSE(page->contentsBroswerView->isHidden());
    page->contentsBrowser();
    EXPECT_TRUE(QVHImportFinishedViewCtl::tabSelected(page->btnContentsBrowser));
    // Row 1 is the second entry, "/Bills/B"; column 1 holds the reason, which is the same fixed
    // text and not part of the result file.
    EXPECT_EQ(page->contentsBroswerView->item(1, 1)->text(),
              text("IDS_UserData_ImExport_Import_ContentFailed_Title"));

    // A file that is not a dictionary, or lacks a list: nothing changes and the file stays.
    QFile bad(result);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a list");
    bad.close();
    EXPECT_FALSE(page->fill(result, false, QStringLiteral("/b.qvma"), QStringLiteral("X")));
    EXPECT_TRUE(QFileInfo::exists(result));
    // Still the archive of the last successful fill, which shows that a refused file leaves the
    // page's texts alone.
    EXPECT_EQ(page->txfImportFilePath->text(), QStringLiteral("/a.qvma"));
    // "Contents" is present but "Tags" is missing, and that is enough for a refusal.
    qv::plist::writePlist(result, QVariantMap{{QStringLiteral("Contents"), QStringList{}}},
                          qv::plist::Format::Xml);
    EXPECT_FALSE(page->fill(result, false, QStringLiteral("/b.qvma"), QStringLiteral("X")));
    // No result file: the lists hidden, 233 high; a full disk shows its text on the left.
    ASSERT_TRUE(page->fill(QString(), true, QStringLiteral("/b.qvma"), QStringLiteral("X")));
    EXPECT_TRUE(page->btnContentsBrowser->isHidden());
    EXPECT_EQ(page->pageHeight, 233);
    EXPECT_EQ(page->txfFinishedHintInfo->text(), text("IDS_UserData_ImExport_ImportDiskFull_Error_Message"));
    // alignment() can also carry vertical flags, so the horizontal one is tested as a bit and not
    // by comparison.
    EXPECT_TRUE(page->txfFinishedHintInfo->alignment() & Qt::AlignLeft);
    ASSERT_TRUE(page->fill(QString(), false, QStringLiteral("/b.qvma"), QStringLiteral("X")));
    EXPECT_TRUE(page->txfFinishedHintInfo->alignment() & Qt::AlignHCenter);
    // Polish texts need a taller page; under Arabic the disk-full text stands on the right.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    ASSERT_TRUE(page->fill(QString(), false, QStringLiteral("/b.qvma"), QStringLiteral("X")));
    EXPECT_EQ(page->pageHeight, 280);
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    ASSERT_TRUE(page->fill(QString(), true, QStringLiteral("/b.qvma"), QStringLiteral("X")));
    EXPECT_EQ(page->pageHeight, 233);
    EXPECT_TRUE(page->txfFinishedHintInfo->alignment() & Qt::AlignRight);
    QLocale::setDefault(before);
}

// Uses the copies taken before any test ran, since the hooks themselves may have been replaced by
// then. Each dialog really opens and is cancelled by openAndCancel.
TEST_F(ImportPagesTest, ThePanelsOfferArchivesAndFolders) {
    const PanelSeen archive = openAndCancel(kArchivePanel, wizard);
    ASSERT_TRUE(archive.seen);
    EXPECT_EQ(archive.filters, QStringList{QStringLiteral("*.qvma")});
    EXPECT_EQ(archive.mode, QFileDialog::ExistingFile);
    const PanelSeen folder = openAndCancel(kFolderPanel, wizard);
    ASSERT_TRUE(folder.seen);
    EXPECT_EQ(folder.mode, QFileDialog::Directory);
}

// Creates its own destination page, connected to a store with a folder slice, and lets the
// children arrive from within the page's request for them. The tree must end up showing Tax below
// home although it was still loading when the state changed.
TEST_F(ImportPagesTest, ChildFoldersTheEngineSendsWhileThePageOpensStillShow) {
    // The page asks for the home folder's children as it first loads; on a busy machine the
    // engine's answer can reach the store before the page has finished loading. Here it reaches
    // the store inside the request itself.
    using qv::redux::StateDict;
    const QString arrive = QStringLiteral("TestFoldersArrive");
    // The second reducer stands in for the folder slice: the test's own action replaces the
    // "Folders" entry with its payload, and any other action returns the state as it came.
    qv::redux::QVStore::shared()->replaceReducers(
        {QVHErrorReducer::reducer(), qv::redux::Reducer<StateDict>::make(
                                         QString(),
                                         [arrive](const std::optional<StateDict>& s,
                                                  const qv::redux::Action& a) -> std::optional<StateDict> {
                                             if (!s || a.type() != arrive) return s;
                                             StateDict next = *s;
                                             next.insert(QStringLiteral("Folders"), a.payload());
                                             return next;
                                         })});
    auto folders = [](const SidebarNodeList& tops, double date) {
        QVFoldersModel m;
        m.foldersModel = tops;
        m.updateDate = date;
        return QVariant::fromValue(m);
    };
    // Runs an empty block on the store's queue and waits for it, so that actions queued earlier
    // have been handled when it returns.
    auto settle = [] { qv::redux::QVStore::SharedStoreInfo::queue()->sync([] {}); };
    // An empty model dated 0 gives the page a slice to find when it connects, and any later date
    // is newer.
    qv::redux::QVStore::shared()->dispatch(
        qv::redux::makeAction<qv::redux::BaseAction>(arrive, QString(), folders({}, 0)));
    settle();
    // SetUp gave home its children. Without the value, home counts as not loaded, and the page has
    // to ask.
    home->removeValue(QStringLiteral("subFolders"));
    QStringList asked;
    // The lambda holds locals by reference, so it must be replaced before the test ends.
    QVHUserDataFolderTree::childLoadDispatch() = [&](const QString& id) {
        asked << id;
        if (id != QStringLiteral("home")) return;
        // The children are set on the shared node before the dispatch, so the model that arrives
        // already leads to them.
        home->setValue(nodeListVariant({tax}), QStringLiteral("subFolders"));
        // A date ahead of the present uptime makes this model newer than what the page can have
        // noted while loading.
        qv::redux::QVStore::shared()->dispatch(qv::redux::makeAction<qv::redux::BaseAction>(
            arrive, QString(), folders({home, user}, systemUptime() + 1)));
        // Waiting here puts the change into the store before the request returns, which means in
        // the middle of loadViewIfNeeded.
        settle();
    };
    // A page of its own is needed because the wizard's page may have loaded in an earlier test and
    // would not go through its first load again.
    auto page = std::make_unique<QVHImportFolderSelectViewController>();
    page->loadViewIfNeeded();
    // The children were asked for once, for home alone, and during the loading itself.
    EXPECT_EQ(asked, QStringList{QStringLiteral("home")});
    QVHUserDataFolderTree* tree = page->tree();
    ASSERT_TRUE(waitFor([&] {
        // The indexes are fetched anew on each pass, since a refresh of the model in between can
        // make older ones invalid.
        const QModelIndex homeRow = tree->index(0, 0, tree->index(0, 0));
        return homeRow.data().toString() == QStringLiteral("Quvindra Zove") &&
               tree->index(0, 0, homeRow).data().toString() == QStringLiteral("Tax");
    })) << tree->index(0, 0, tree->index(0, 0)).data().toString().toStdString();
    // The page goes first, while the hook it may call and the locals behind it still exist; then
    // the hook is replaced by one that does nothing.
    page.reset();
    QVHUserDataFolderTree::childLoadDispatch() = [](const QString&) {};
}
