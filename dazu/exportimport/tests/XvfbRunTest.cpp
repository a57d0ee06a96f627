// The wizard on a virtual X server against the real registration engine, driven by mouse clicks only:
// a folder of a small real library exported through every export page, the archive checked with
// unzip -t. Skipped without Xvfb; runs in the real-engine run only.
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
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <atomic>

#include <gtest/gtest.h>

using namespace qv::dazu;

namespace {

bool waitUntil(const std::function<bool()>& done, int ms = 60000) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

QVFoldersModel slice() {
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
    ASSERT_TRUE(waitUntil([w] { return w->isVisible() && w->isEnabled(); })) << w->objectName().toStdString();
    const bool indicator = qobject_cast<QRadioButton*>(w) || qobject_cast<QCheckBox*>(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, indicator ? QPoint(8, w->height() / 2) : w->rect().center());
}

void clickRow(QTreeView* view, const QModelIndex& row) {
    view->scrollTo(row);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(row).center());
}

// The row named `name` below `parent`, once the tree has it.
QModelIndex rowNamed(QVHUserDataFolderTree* tree, const QModelIndex& parent, const QString& name) {
    QModelIndex found;
    waitUntil([&] {
        for (int r = 0; r < tree->rowCount(parent); ++r)
            if (tree->index(r, 0, parent).data().toString() == name) found = tree->index(r, 0, parent);
        return found.isValid();
    });
    return found;
}

// A small real library with Bills (two contents) and Target, served by the real engine, the store's
// top folders under This PC; each test program run has one.
struct LibraryRun {
    std::unique_ptr<qv::testing::LibraryFixture> library;
    QMap<QString, QString> folders;
    QList<std::pair<QString, QString>> files; // each page file and the name the import gives it
    std::unique_ptr<qv::testing::RealEngine> engine;
    std::unique_ptr<QVHErrorRegister> errors;
    qv::appkit::RecordingAlertPresenter* alerts = nullptr;

    void prepare() {
        qv::testing::testApp("qvdazuexportimport_xvfb_tests");
        std::string busError;
        ASSERT_TRUE(qv::testing::ensureSessionBus(&busError)) << busError;
        QString error;
        library =
            qv::testing::LibraryFixture::make(QString::fromStdString(qv::paths::suiteSupportDir()), &error);
        ASSERT_TRUE(library) << error.toStdString();
        folders = library->addFolders({QStringLiteral("Bills"), QStringLiteral("Target")}, &error);
        ASSERT_EQ(folders.size(), 3) << error.toStdString();
        library->stack().performAndWait([&](qv::db::TransactionContext& t) {
            using namespace qv::db;
            const auto bills = t.fetchObjects<QVFolderMO>(FetchRequest::forClass<QVFolderMO>(
                Predicate::equal(QStringLiteral("name"), QStringLiteral("Bills"))));
            ASSERT_EQ(bills.size(), 1u);
            for (size_t i : {size_t(0), size_t(2)}) {
                const auto& c = library->contents().at(i);
                auto mo = t.fetchObjects<QVContentMO>(FetchRequest::forClass<QVContentMO>(
                                                          Predicate::equal("contentId", c.contentId)))
                              .front();
                const QString moved =
                    library->libraryFolder() + QStringLiteral("/Bills/") + QFileInfo(c.fullPath).fileName();
                ASSERT_TRUE(QFile::rename(c.fullPath, moved));
                mo->setObject("contentFolder", bills.front());
                files.append({moved, c.title + QLatin1Char('.') + QFileInfo(moved).suffix()});
            }
        });
        QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        engine = std::make_unique<qv::testing::RealEngine>();
        ASSERT_TRUE(engine->serving());
        int code = -1;
        qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
        ASSERT_EQ(code, 0);
        QVFolderDataManager::shared().clearTables();
        qv::redux::QVStore::shared()->replaceReducers(
            {QVFolderReducer::reducer(), QVHErrorReducer::reducer()});
        auto presenter = std::make_unique<qv::appkit::RecordingAlertPresenter>(QString(), 0);
        alerts = presenter.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(presenter));
        errors = std::make_unique<QVHErrorRegister>(qv::redux::QVStore::shared());
        QVHImportOrExportDataWindowCtl::windowStateSender() = [](qint64) {};
        qv::redux::QVStore::shared()->dispatch(QVFolderActionCreator::loadInitState());
        ASSERT_TRUE(waitUntil([] { return !slice().foldersModel.isEmpty(); }));
        QVFolderDataManager::shared().thisPCFolder->setValue(nodeListVariant(slice().foldersModel),
                                                             QStringLiteral("subFolders"));
    }
};

#define SKIP_WITHOUT_ENGINE_AND_DISPLAY()                                                                    \
    if (!qv::testing::realEngineRun()) GTEST_SKIP() << "with the real engine only";                          \
    if (!qv::testing::VirtualDisplay::shared().ok())                                                         \
        GTEST_SKIP() << qv::testing::VirtualDisplay::shared().error().toStdString();

} // namespace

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
    const QModelIndex dataHome = data->tree()->index(0, 0, data->tree()->index(0, 0));
    const QModelIndex billsRow = rowNamed(data->tree(), dataHome, QStringLiteral("Bills"));
    ASSERT_TRUE(billsRow.isValid());
    clickRow(data->slidebarView, billsRow);
    ASSERT_EQ(data->selectFolderObjID, folders.value(QStringLiteral("Bills")));
    click(data->btnNextPage);
    QVHCheckDoneViewController* check = data->checkDoneVctrl;
    ASSERT_TRUE(waitUntil([&] { return wizard->currentPage() == check; })) << alerts->alerts().size();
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
    EXPECT_EQ(QProcess::execute(QStringLiteral("unzip"), {QStringLiteral("-tq"), archive}), 0);
    EXPECT_TRUE(alerts->alerts().isEmpty());
    qv::appkit::AlertPresenter::setCurrent(nullptr);
    qv::redux::QVStore::shared()->removeAllReducers();
}
