// An export and an import through every page of the wizard against the real registration engine on a
// private bus. The export:
// the start page's resume check, the folder tree loaded from the engine, the size question, the
// export itself and the finished page; the archive checked with unzip -t. Runs in the real-engine
// run only (the scripted peers of the other tests cover the pages alone).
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
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/LibraryFixture.h"
#include "qv/testing/RealEngine.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QThread>
#include <QTreeView>

#include <atomic>

#include <gtest/gtest.h>

using namespace qv::dazu;

namespace {

// QApplication keeps a reference to argc and the pointer to argv for its whole life, so both are
// static and the object is never deleted. The platform variable has to be set before the
// constructor runs, because Qt picks its platform plugin there; with "offscreen" the pages need no
// display.
QApplication& app() {
    static int argc = 1;
    static char name[] = "qvdazuexportimport_engine_tests";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// Engine work gets a minute by default; the waits for an export or an import to finish pass 120000
// instead.
bool waitUntil(const std::function<bool()>& done, int ms = 60000) {
    return qv::testing::waitUntil(done, ms);
}

// The archive's entry names in their order, as zipinfo lists them.
QStringList entryNames(const QString& archive) {
    QProcess zipinfo;
    zipinfo.start(QStringLiteral("zipinfo"), {QStringLiteral("-1"), archive});
    // EXPECT is used here since gtest's ASSERT macros return without a value and so don't compile
    // in a function that returns one. If zipinfo can't start, the wait gives false and the
    // returned list is empty.
    EXPECT_TRUE(zipinfo.waitForFinished(60000));
    EXPECT_EQ(zipinfo.exitCode(), 0);
    return QString::fromUtf8(zipinfo.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// One entry's bytes, as unzip gives them.
QByteArray entry(const QString& archive, const QString& name) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, name});
    // With -p unzip writes the bare bytes of the entry to standard output, with no names or
    // headers around them, so the result can be compared directly with a file on disk.
    EXPECT_TRUE(unzip.waitForFinished(60000));
    EXPECT_EQ(unzip.exitCode(), 0) << name.toStdString();
    return unzip.readAllStandardOutput();
}

QVFoldersModel slice() {
    // An empty block is put through the store's queue and waited for before the state is read, so
    // the read comes after that block has had its turn. If there is no state yet, or no Folders
    // value in it, the result is a default QVFoldersModel, which the callers' polling takes as
    // "not loaded yet".
    qv::redux::QVStore::SharedStoreInfo::queue()->sync([] {});
    return qv::redux::QVStore::shared()
        ->currentState()
        .value_or(qv::redux::StateDict())
        .value("Folders")
        .value<QVFoldersModel>();
}

} // namespace

TEST(EngineExport, AFolderExportedThroughEveryPageGivesAWholeArchive) {
    // The skip stands before the application, the library and the engine are made, so a run
    // without the real engine sets up none of them.
    if (!qv::testing::realEngineRun()) GTEST_SKIP() << "with the real engine only";
    app();
    QString error;
    auto library =
        qv::testing::LibraryFixture::make(QString::fromStdString(qv::paths::suiteSupportDir()), &error);
    ASSERT_TRUE(library) << error.toStdString();
    // The library and its folder are made before the engine object, so the records are already
    // there when the engine comes up. An empty result is taken as failure, with the reason in
    // error.
    ASSERT_FALSE(library->addFolders({QStringLiteral("Bills")}, &error).isEmpty()) << error.toStdString();
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));

    qv::testing::RealEngine engine;
    ASSERT_TRUE(engine.serving());
    // -1 stands for "the callback has not run", so the ASSERT below fails for a missing callback
    // as well as for an error code. There is no wait between them: connectXPC has to report before
    // it returns.
    int code = -1;
    qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
    ASSERT_EQ(code, 0);
    // The folder tables, the store, the alert presenter and the window's state sender belong to
    // the process and not to the test, so they are put into a known state before the wizard opens.
    QVFolderDataManager::shared().clearTables();
    qv::redux::QVStore::shared()->replaceReducers({QVFolderReducer::reducer(), QVHErrorReducer::reducer()});
    auto presenter = std::make_unique<qv::appkit::RecordingAlertPresenter>(QString(), 0);
    // The plain pointer is taken before the move, as ownership goes to AlertPresenter. It may be
    // used until setCurrent(nullptr) at the end of the test and not after that.
    auto* alerts = presenter.get();
    qv::appkit::AlertPresenter::setCurrent(std::move(presenter));
    QVHImportOrExportDataWindowCtl::windowStateSender() = [](qint64) {};

    // The top folders, as the main window's sidebar has them under This PC.
    qv::redux::QVStore::shared()->dispatch(QVFolderActionCreator::loadInitState());
    // The load is answered by the engine later on, so the slice is polled; its folder list is
    // copied into This PC next and has to be filled by then.
    ASSERT_TRUE(waitUntil([] { return !slice().foldersModel.isEmpty(); }));
    QVFolderDataManager::shared().thisPCFolder->setValue(nodeListVariant(slice().foldersModel),
                                                         QStringLiteral("subFolders"));

    QVHImportOrExportDataWindowCtl* wizard = QVHImportOrExportDataWindowCtl::shareWndCtl();
    wizard->openWizard();
    QVHMoveTypeViewCtl* start = wizard->moveTypeViewCtrl();
    start->exportCell()->click();
    start->btnNextPage()->click();
    QVHDataViewController* data = start->exportPage();
    // The page changes after the engine has answered the resume check. If the wait runs out, the
    // number of recorded alerts is printed, which tells whether an alert took the place of the
    // next page.
    ASSERT_TRUE(waitUntil([&] { return wizard->currentPage() == data; })) << alerts->alerts().size();
    // The tree asks the engine for the home folder's children; the home folder is chosen.
    ASSERT_TRUE(waitUntil([&] { return data->btnNextPage->isEnabled(); }));
    // The test selects no row itself. Next becoming enabled shows that the tree got the home
    // folder's children and made the choice on its own, and the object id must have been filled in
    // with it.
    EXPECT_FALSE(data->selectFolderObjID.isEmpty());
    data->btnNextPage->click();
    QVHCheckDoneViewController* check = data->checkDoneVctrl;
    ASSERT_TRUE(waitUntil([&] { return wizard->currentPage() == check; }));
    ASSERT_TRUE(check->btnExportData->isEnabled());
    // The suggested path is kept before the export starts; unzip reads the archive from it, and
    // the finished page has to show the same text.
    const QString archive = check->txfTargetFolderPath->text();
    check->btnExportData->click();
    QVHExportFinishedViewCtl* end = check->exportFinishedVctl;
    ASSERT_TRUE(waitUntil([&] { return wizard->currentPage() == end; }, 120000));
    EXPECT_EQ(
        end->txfFinishedHintInfo->text(),
        qv::strings::localizedString("IDS_UserData_ImExport_ExportFnishdedView_FinishedHintInfo_Title"));
    EXPECT_EQ(end->txfExportDataPath->text(), archive);

    QProcess unzip;
    // The error output is merged in, so that unzip's complaints appear in the listing printed when
    // a check fails.
    unzip.setProcessChannelMode(QProcess::MergedChannels);
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-t"), archive});
    ASSERT_TRUE(unzip.waitForFinished(60000));
    const QString listing = QString::fromLocal8Bit(unzip.readAll());
    EXPECT_EQ(unzip.exitCode(), 0) << listing.toStdString();
    EXPECT_TRUE(listing.contains(QStringLiteral("QuvindraDazuExportContent/Mac/ExportInfo.json")))
        << listing.toStdString();

    // The archive's entries: the information record last, one run of entries per content, each
    // content a record of the store whose page file arrived byte for byte.
    const QStringList names = entryNames(archive);
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(names.last(), QStringLiteral("QuvindraDazuExportContent/Mac/ExportInfo.json"));
    QStringList ids;
    // For "QuvindraDazuExportContent/Mac/Contents/abc/ContentFile/p.pdf" section 2 is "Contents"
    // and section 3 the content id "abc". An entry for the Contents folder itself has an empty
    // section 3 and is passed over, as is the information record.
    for (const QString& n : names) {
        const QString id = n.section(u'/', 3, 3);
        if (n.section(u'/', 2, 2) != QStringLiteral("Contents") || id.isEmpty()) continue;
        // An id is added when it differs from the one before it. Entries in the order a, a, b give
        // the list a, b; a further entry of a would be found in the list already and reported as
        // lying apart from its run.
        if (ids.isEmpty() || ids.last() != id) {
            EXPECT_FALSE(ids.contains(id)) << "entries of " << id.toStdString() << " apart";
            ids << id;
        }
    }
    ASSERT_FALSE(ids.isEmpty());
    // Joining with a quote, comma and quote inside the outer quotes turns a and b into 'a','b'.
    // The count equals the number of ids when each of them has its record in the store.
    EXPECT_EQ(
        library->countWithSqlite(QStringLiteral("SELECT count(*) FROM Content WHERE contentId IN ('%1')")
                                     .arg(ids.join(QStringLiteral("','")))),
        ids.size());
    const QJsonObject info =
        QJsonDocument::fromJson(
            entry(archive, QStringLiteral("QuvindraDazuExportContent/Mac/ExportInfo.json")))
            .object();
    // A missing key would read as 0 here, which can't pass, since the id list was checked not to
    // be empty.
    EXPECT_EQ(info.value(QStringLiteral("ExportSummary"))
                  .toObject()
                  .value(QStringLiteral("ExportContentNum"))
                  .toInt(),
              ids.size());
    // The loop passes over library contents that are not in the archive, so it could end without
    // comparing a single file. The count makes sure that each exported id was met among the
    // library's contents and had its page file compared.
    int compared = 0;
    for (const auto& c : library->contents()) {
        if (!ids.contains(c.contentId)) continue;
        const QString page = QStringLiteral("QuvindraDazuExportContent/Mac/Contents/") + c.contentId +
                             QStringLiteral("/ContentFile/") + QFileInfo(c.fullPath).fileName();
        ASSERT_TRUE(names.contains(page)) << page.toStdString();
        QFile original(c.fullPath);
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        EXPECT_EQ(entry(archive, page), original.readAll()) << page.toStdString();
        ++compared;
    }
    EXPECT_EQ(compared, ids.size());
    // A finished export leaves no continue record behind.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(qv::paths::suiteSupportDir()) +
                                   QStringLiteral("/ExportInfo/ExportInfo.json")));

    end->btnOK->click();
    // The window is given time to close before the presenter and the reducers it may still use are
    // taken away.
    ASSERT_TRUE(waitUntil([&] { return !wizard->isVisible(); }));
    qv::appkit::AlertPresenter::setCurrent(nullptr);
    qv::redux::QVStore::shared()->removeAllReducers();
}

// An archive of a folder with two contents, exported by the engine, imported through every import
// page into another folder of the same library: the store has the folder and its contents there,
// and the page files arrived byte for byte.
TEST(EngineImport, AnArchiveImportedThroughEveryPageLandsInTheChosenFolder) {
    if (!qv::testing::realEngineRun()) GTEST_SKIP() << "with the real engine only";
    app();
    QString error;
    auto library =
        qv::testing::LibraryFixture::make(QString::fromStdString(qv::paths::suiteSupportDir()), &error);
    ASSERT_TRUE(library) << error.toStdString();
    const auto folders = library->addFolders({QStringLiteral("Bills"), QStringLiteral("Target")}, &error);
    // The returned map has one entry more than the names passed in; the object ids of Bills and
    // Target are looked up in it by name further down.
    ASSERT_EQ(folders.size(), 3) << error.toStdString();
    // Two contents moved into Bills, their page files with them.
    // Each page file, and the name the import gives it (the content's title).
    QList<std::pair<QString, QString>> files;
    // performAndWait returns after the block has run, so files is filled before the engine starts
    // and the references captured here stay valid.
    library->stack().performAndWait([&](qv::db::TransactionContext& t) {
        using namespace qv::db;
        const auto bills = t.fetchObjects<QVFolderMO>(FetchRequest::forClass<QVFolderMO>(
            Predicate::equal(QStringLiteral("name"), QStringLiteral("Bills"))));
        ASSERT_EQ(bills.size(), 1u);
        // The contents at positions 0 and 2 are moved. They are the two that the import page
        // counts and that the store must show below Target at the end.
        for (size_t i : {size_t(0), size_t(2)}) {
            const auto& c = library->contents().at(i);
            auto mo = t.fetchObjects<QVContentMO>(
                           FetchRequest::forClass<QVContentMO>(Predicate::equal("contentId", c.contentId)))
                          .front();
            const QString moved =
                library->libraryFolder() + QStringLiteral("/Bills/") + QFileInfo(c.fullPath).fileName();
            // The page file and the record's folder are changed together, so that disk and store
            // agree about the place of the content when the engine reads them.
            ASSERT_TRUE(QFile::rename(c.fullPath, moved));
            mo->setObject("contentFolder", bills.front());
            // The pair holds the moved file and the name its copy will have. A file "scan1.pdf"
            // whose content is titled "Invoice" is expected back as "Invoice.pdf": the suffix
            // stays and the base name comes from the title.
            files.append({moved, c.title + QLatin1Char('.') + QFileInfo(moved).suffix()});
        }
    });
    // The archive is written into this folder further down. mkpath also succeeds when the folder
    // is there already.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));

    qv::testing::RealEngine engine;
    ASSERT_TRUE(engine.serving());
    int code = -1;
    qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
    ASSERT_EQ(code, 0);
    QVFolderDataManager::shared().clearTables();
    qv::redux::QVStore::shared()->replaceReducers({QVFolderReducer::reducer(), QVHErrorReducer::reducer()});
    auto presenter = std::make_unique<qv::appkit::RecordingAlertPresenter>(QString(), 0);
    auto* alerts = presenter.get();
    qv::appkit::AlertPresenter::setCurrent(std::move(presenter));
    QVHErrorRegister errors(qv::redux::QVStore::shared());
    QVHImportOrExportDataWindowCtl::windowStateSender() = [](qint64) {};

    // The archive, written by the engine.
    const QString archive =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Bills.qvma");
    // The value is atomic because the reply may come on another thread than the one polling it; -1
    // means that no reply has come.
    std::atomic<int> exported{-1};
    qvCommunicateClient().exportUserData(
        folders.value(QStringLiteral("Bills")), archive, 1, 0,
        [&](const QVariantMap& reply) {
            exported = int(reply.value(QStringLiteral("ERROR_CODE")).toLongLong());
        },
        [](const QVariantMap&) {}, [](const QVXPCError&) {});
    // The reply writes to a local variable by reference, so the test has to wait for it here. The
    // error callback does nothing, which means that a failed call shows as this wait running out.
    ASSERT_TRUE(waitUntil([&] { return exported != -1; }, 120000));
    ASSERT_EQ(exported, 0);

    qv::redux::QVStore::shared()->dispatch(QVFolderActionCreator::loadInitState());
    ASSERT_TRUE(waitUntil([] { return !slice().foldersModel.isEmpty(); }));
    QVFolderDataManager::shared().thisPCFolder->setValue(nodeListVariant(slice().foldersModel),
                                                         QStringLiteral("subFolders"));

    QVHImportOrExportDataWindowCtl* wizard = QVHImportOrExportDataWindowCtl::shareWndCtl();
    wizard->openWizard();
    QVHMoveTypeViewCtl* start = wizard->moveTypeViewCtrl();
    start->importCell()->click();
    start->btnNextPage()->click();
    QVHImportDataSelectViewController* first = start->importPage();
    ASSERT_TRUE(waitUntil([&] { return wizard->currentPage() == first; })) << alerts->alerts().size();
    // The file panel is replaced by a function that gives the path at once, so the browse button
    // opens no dialog. The path is captured by value because the hook stays set after the test's
    // local variables are gone.
    ImportPageSupport::archivePanel() = [archive](QWidget*) { return archive; };
    first->btnBroswerUserData->click();
    first->btnNextPage->click();
    QVHImportTypeSelectViewCtrl* type = first->importTypeSelectViewCtrl;
    // There is no wait here: the page has to be changed by the time the click returns, with the
    // archive's content count already read.
    ASSERT_EQ(wizard->currentPage(), type) << alerts->alerts().size();
    EXPECT_EQ(type->importContentsCount, 2);
    type->dstPlaceCell->click();
    type->btnNextPage->click();
    QVHImportFolderSelectViewController* target = wizard->folderSelectViewCtrl();
    ASSERT_EQ(wizard->currentPage(), target);
    // The home folder's children come from the engine; Target is chosen.
    QModelIndex targetRow;
    // The first root row is This PC and its first child the home folder. While the children are
    // still loading no row carries the name Target, so the search is repeated on each poll. The
    // index found is used straight away, because a plain QModelIndex doesn't survive a reload of
    // the tree.
    ASSERT_TRUE(waitUntil([&] {
        const QModelIndex home = target->tree()->index(0, 0, target->tree()->index(0, 0));
        for (int r = 0; r < target->tree()->rowCount(home); ++r)
            if (target->tree()->index(r, 0, home).data().toString() == QStringLiteral("Target"))
                targetRow = target->tree()->index(r, 0, home);
        return targetRow.isValid();
    }));
    target->slidebarView->selectionModel()->select(targetRow, QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(target->selectedFolderObjID, folders.value(QStringLiteral("Target")));
    // Target is the selected folder, but the path shown goes one level deeper, to the folder that
    // the import will create there under the archive's folder name.
    EXPECT_TRUE(target->selectedFolderPath.endsWith(QStringLiteral("/Target/Bills")))
        << target->selectedFolderPath.toStdString();
    ASSERT_TRUE(target->btnNextPage->isEnabled());
    target->btnNextPage->click();
    // No Bills in Target: straight to the confirmation.
    QVHImportCheckDoneViewCtrl* confirm = wizard->importCheckDoneVctrl();
    ASSERT_TRUE(waitUntil([&] { return wizard->currentPage() == confirm; })) << alerts->alerts().size();
    EXPECT_TRUE(confirm->btnCheckContentsInfo->isChecked());
    confirm->btnImportData->click();
    QVHImportFinishedViewCtl* finished = wizard->importFinishedVctl();
    ASSERT_TRUE(waitUntil([&] { return wizard->currentPage() == finished; }, 120000))
        << alerts->alerts().size();
    EXPECT_EQ(
        finished->txfFinishedHintInfo->text(),
        qv::strings::localizedString("IDS_UserData_ImExport_ImportFinisdedView_FinishedHintInfo_Title"));
    EXPECT_EQ(finished->txfImportFilePath->text(), archive);
    // isHidden asks for the widget's own hidden flag, so the check doesn't depend on whether the
    // window around it is on screen.
    EXPECT_TRUE(finished->txfFinishedWithErrorHintInfo->isHidden());

    // The store: Bills below Target with both contents; the files byte for byte.
    EXPECT_EQ(library->countWithSqlite(QStringLiteral(
                  "SELECT count(*) FROM Content c JOIN Folder f ON c.contentFolder = f.Z_PK JOIN Folder p ON "
                  "f.parentFolder = p.Z_PK WHERE f.name = 'Bills' AND p.name = 'Target'")),
              2);
    // The first Bills still holds the source files, so each copy is compared with the file it was
    // exported from. cmp exits with 0 for equal files alone; a difference or a missing file gives
    // another code, so a wrong name fails here too.
    for (const auto& [original, name] : files) {
        const QString copy = library->libraryFolder() + QStringLiteral("/Target/Bills/") + name;
        EXPECT_EQ(QProcess::execute(QStringLiteral("cmp"), {original, copy}), 0) << copy.toStdString();
    }

    finished->btnOK->click();
    ASSERT_TRUE(waitUntil([&] { return !wizard->isVisible(); }));
    qv::appkit::AlertPresenter::setCurrent(nullptr);
    qv::redux::QVStore::shared()->removeAllReducers();
}
