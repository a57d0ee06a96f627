// An export through every page of the wizard against the real registration engine on a private bus:
// the start page's resume check, the folder tree loaded from the engine, the size question, the
// export itself and the finished page; the archive checked with unzip -t. Runs in the real-engine
// run only (the scripted peers of the other tests cover the pages alone).
#include "dazu/exportimport/ViewControllers/QVHCheckDoneViewController.h"
#include "dazu/exportimport/ViewControllers/QVHDataViewController.h"
#include "dazu/exportimport/ViewControllers/QVHExportFinishedViewCtl.h"
#include "dazu/exportimport/ViewControllers/QVHImportOrExportDataWindowCtl.h"
#include "dazu/exportimport/ViewControllers/QVHMoveTypeViewCtl.h"

#include "dazu/QVCommunicationClient.h"
#include "dazu/common/UI/QVButtons.h"
#include "dazu/state/QVFolderActionCreator.h"
#include "dazu/state/QVFolderDataManager.h"
#include "dazu/state/QVFolderReducer.h"
#include "dazu/state/SmallSlices.h"

#include "QVReduxKit/SharedStore.h"
#include "qv/Paths.h"
#include "qv/appkit/AppKit.h"
#include "qv/strings/LocalizedString.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/LibraryFixture.h"
#include "qv/testing/RealEngine.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

using namespace qv::dazu;

namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "qvdazuexportimport_engine_tests";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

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

} // namespace

TEST(EngineExport, AFolderExportedThroughEveryPageGivesAWholeArchive) {
    if (!qv::testing::realEngineRun()) GTEST_SKIP() << "with the real engine only";
    app();
    QString error;
    auto library =
        qv::testing::LibraryFixture::make(QString::fromStdString(qv::paths::suiteSupportDir()), &error);
    ASSERT_TRUE(library) << error.toStdString();
    ASSERT_FALSE(library->addFolders({QStringLiteral("Bills")}, &error).isEmpty()) << error.toStdString();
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
    QVHImportOrExportDataWindowCtl::windowStateSender() = [](qint64) {};

    // The top folders, as the main window's sidebar has them under This PC.
    qv::redux::QVStore::shared()->dispatch(QVFolderActionCreator::loadInitState());
    ASSERT_TRUE(waitUntil([] { return !slice().foldersModel.isEmpty(); }));
    QVFolderDataManager::shared().thisPCFolder->setValue(nodeListVariant(slice().foldersModel),
                                                         QStringLiteral("subFolders"));

    QVHImportOrExportDataWindowCtl* wizard = QVHImportOrExportDataWindowCtl::shareWndCtl();
    wizard->openWizard();
    QVHMoveTypeViewCtl* start = wizard->moveTypeViewCtrl();
    start->exportCell()->click();
    start->btnNextPage()->click();
    QVHDataViewController* data = start->exportPage();
    ASSERT_TRUE(waitUntil([&] { return wizard->currentPage() == data; })) << alerts->alerts().size();
    // The tree asks the engine for the home folder's children; the home folder is chosen.
    ASSERT_TRUE(waitUntil([&] { return data->btnNextPage->isEnabled(); }));
    EXPECT_FALSE(data->selectFolderObjID.isEmpty());
    data->btnNextPage->click();
    QVHCheckDoneViewController* check = data->checkDoneVctrl;
    ASSERT_TRUE(waitUntil([&] { return wizard->currentPage() == check; }));
    ASSERT_TRUE(check->btnExportData->isEnabled());
    const QString archive = check->txfTargetFolderPath->text();
    check->btnExportData->click();
    QVHExportFinishedViewCtl* end = check->exportFinishedVctl;
    ASSERT_TRUE(waitUntil([&] { return wizard->currentPage() == end; }, 120000));
    EXPECT_EQ(
        end->txfFinishedHintInfo->text(),
        qv::strings::localizedString("IDS_UserData_ImExport_ExportFnishdedView_FinishedHintInfo_Title"));
    EXPECT_EQ(end->txfExportDataPath->text(), archive);

    QProcess unzip;
    unzip.setProcessChannelMode(QProcess::MergedChannels);
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-t"), archive});
    ASSERT_TRUE(unzip.waitForFinished(60000));
    const QString listing = QString::fromLocal8Bit(unzip.readAll());
    EXPECT_EQ(unzip.exitCode(), 0) << listing.toStdString();
    EXPECT_TRUE(listing.contains(QStringLiteral("QuvindraDazuExportContent/Mac/ExportInfo.json")))
        << listing.toStdString();

    end->btnOK->click();
    ASSERT_TRUE(waitUntil([&] { return !wizard->isVisible(); }));
    qv::appkit::AlertPresenter::setCurrent(nullptr);
    qv::redux::QVStore::shared()->removeAllReducers();
}
