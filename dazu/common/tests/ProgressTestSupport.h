#pragma once
// Shared pieces of the progress sheet tests: the application object (offscreen), a main window of
// the main window's controller, the real store's slices and waits for the GUI thread.

#include "dazu/common/QVProgressWndCtl.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/UI/QVButtons.h"
#include "dazu/state/FileReducer.h"
#include "dazu/state/QVFolder.h"
#include "dazu/state/QVFolderActionTypes.h"
#include "dazu/state/QVFolderReducer.h"
#include "dazu/state/SmallSlices.h"

#include "QVDispatch/SerialQueue.h"
#include "QVReduxKit/SharedStore.h"
#include "qv/testing/BusTestEnvironment.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLocale>

#include <gtest/gtest.h>

#include <memory>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << s.toStdString();
}
QT_END_NAMESPACE

namespace progress_test {

using namespace qv::dazu;
using qv::testing::waitUntil;

// Widgets need the application object before the bus environment would make a plain one.
inline QApplication* app() {
    static QApplication* a = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "qvdazucommon_progress_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return a;
}
inline QApplication* const kApp = app();

// Runs the GUI thread's queue `rounds` times over, so that work queued by queued work is done too.
inline void drainMain(int rounds = 3) {
    for (int i = 0; i < rounds; ++i) {
        auto done = std::make_shared<bool>(false);
        qv::mainQueueAsync([done] { *done = true; });
        ASSERT_TRUE(waitUntil([&] { return *done; }, 20000));
    }
}

inline QVProgressWndCtl* sheet() {
    return QVProgressWndCtl::shareWndCtl();
}

// Ends a run still showing and waits until it is gone.
inline void endRun() {
    QVProgressWndCtl* c = sheet();
    if (!c->isShowing()) return;
    c->endProgressWindow();
    ASSERT_TRUE(waitUntil([&] { return !c->isShowing(); }, 20000));
}

// Starts a run and waits until the sheet shows.
inline void startRun(QVHProgressWndType type, qint64 total) {
    endRun();
    sheet()->runProgressWindow(int(type), total);
    ASSERT_TRUE(waitUntil([] { return sheet()->isShowing(); }, 20000));
}

inline QString countText() {
    return sheet()->txfProgressingCount->text();
}

inline QVariantMap progress(qint64 done, qint64 total, const QString& process = {}) {
    QVariantMap m{{"COMPLETE_COUNT", done}, {"TOTAL_COUNT", total}};
    if (!process.isEmpty()) m.insert("PROCESSSESSIONID", process);
    return m;
}

// A slice of the real shared store, read after what was dispatched has been reduced.
template <class Model> Model sliceOfSharedStore(const char* key) {
    qv::redux::QVStore::SharedStoreInfo::queue()->sync([] {});
    return qv::redux::QVStore::shared()
        ->currentState()
        .value_or(qv::redux::StateDict())
        .value(key)
        .value<Model>();
}
inline QVFilesModel filesSlice() {
    return sliceOfSharedStore<QVFilesModel>(SliceKey::Files);
}
inline QVFoldersModel foldersSlice() {
    return sliceOfSharedStore<QVFoldersModel>(SliceKey::Folders);
}

// The application's main window and the store's Folders and Files slices, English and light.
class SheetFixture : public ::testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        qv::redux::QVStore::shared()->replaceReducers({QVFolderReducer::reducer(), QVFileReducer::reducer()});
        mainWindow = std::make_unique<QWidget>();
        mainWindow->setProperty(kWindowControllerProperty, QLatin1String(kMainWindowController));
        mainWindow->resize(900, 600);
        mainWindow->show();
        sheet()->loadWindow();
    }
    void TearDown() override {
        endRun();
        sheet()->isCancel = nullptr;
        sheet()->confirmCancel = nullptr;
        mainWindow.reset();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    // Puts the slices' progress flags up as a running folder move and file move do.
    static void raiseProgressFlags() {
        using qv::redux::ActionStatus;
        auto store = qv::redux::QVStore::shared();
        store->dispatch(qv::redux::makeAction<qv::redux::StatusChangedAction>(
            toString(QVFolderActionType::move), SliceKey::Folders, QVariant(), QVariant(), false,
            ActionStatus::Initializing));
        store->dispatch(qv::redux::makeAction<qv::redux::StatusChangedAction>(
            toString(QVFileActionType::move), SliceKey::Files, QVariant(), QVariant(), false,
            ActionStatus::Initializing));
    }
    std::unique_ptr<QWidget> mainWindow;
};

} // namespace progress_test
