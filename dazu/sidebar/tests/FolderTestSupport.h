#pragma once
// The folder branch's tests: a sidebar whose progress window is recorded, over the shared store
// whose dispatched action types are recorded, with the folder loads answered from a generated
// document store.

#include "SidebarTestSupport.h"
#include "StoreEngine.h"

#include "dazu/sidebar/SidebarItemDelegate.h"

#include "dazu/state/QVFolderActionCreator.h"
#include "dazu/state/QVFolderDataManager.h"
#include "dazu/state/SmallSlices.h"

#include "QVReduxKit/SharedStore.h"
#include "qv/defaults/Defaults.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

namespace sidebartest {

using namespace qv::dazu;

class FolderSidebar : public RecordingSidebar {
public:
    ~FolderSidebar() override { unsubscribeFromStore(); }
    using RecordingSidebar::RecordingSidebar;
    void setProgressInfo(const QVariantMap& info, const QString& sessionID) override {
        progress << std::pair{info, sessionID};
    }
    void endProgressWindow() override { ++progressEnded; }
    int progressWndType() const override { return wndType; }
    QList<std::pair<QVariantMap, QString>> progress;
    int progressEnded = 0;
    int wndType = -1;
};

// Runs the event loop until `done` holds (generously bounded).
inline bool waitUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(20000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return done();
}

class FolderBranch : public ::testing::Test {
protected:
    using S = foldertest::FolderStore::Spec;

    void SetUp() override {
        app();
        auto& m = QVFolderDataManager::shared();
        {
            std::lock_guard guard(m.lock);
            m.clearTables();
            m.delItemsForUpdate.clear();
            m.loadingFolderCount = 0;
            m.thisPCFolder->removeValue("subFolders");
        }
        for (const char* k : {"SidebarSelectedItem", "ExpandedSmartViewItems", "CollapseFolderItems"})
            qv::Defaults::standard()->remove(k);
        setFolderBus(engine);
        QVFolderActionCreator::setHooks({[] {}, [](FolderAlertWindow) {}, {}});
        auto shared = qv::redux::QVStore::shared();
        original_ = shared->dispatchFunction();
        shared->replaceDispatchFunction([this, next = original_](const qv::redux::ActionPtr& a) {
            {
                std::lock_guard lock(mutex_);
                dispatched_ << a->type();
                if (a->type() == QLatin1String(kSetErrorType) && a->payload().canConvert<QVHErrorInfo>())
                    errors_ << a->payload().value<QVHErrorInfo>();
            }
            return next(a);
        });
    }
    void TearDown() override {
        // A request's progress phase (a refused one keeps it) ends with the test.
        engine->drain();
        qv::redux::QVStore::SharedStoreInfo::queue()->sync([] {});
        dispatch(qv::redux::makeAction<qv::redux::BaseAction>(
            toString(QVFolderActionType::updateProShowStatus), QStringLiteral("Folders")));
        qv::redux::QVStore::SharedStoreInfo::queue()->sync([] {});
        tester.reset();
        sidebar.reset();
        engine->release();
        engine->drain();
        qv::redux::QVStore::shared()->replaceDispatchFunction(original_);
        setFolderBus(nullptr);
        QVFolderActionCreator::setHooks({});
        qv::redux::QVStore::shared()->removeAllReducers();
        qv::redux::QVStore::SharedStoreInfo::queue()->sync([] {});
        QCoreApplication::processEvents();
    }

    // The library root two deep with a second child, a user folder with a child, a network folder
    // and a top-level folder in the trash.
    void makeLibrary() {
        store.add({S("Library", {}, 1, false, false, true, 0), S("User 1", {}, 2, false, false, true, 1),
                   S("Network", {}, 3, false, false, true, 2), S("Thrown", {}, 1, false, true, true, 3),
                   S("Level 1", "Library"), S("Level 2", "Level 1"), S("Side", "Library"),
                   S("U1 sub", "User 1")});
        engine->topLevel = {"Library", "User 1", "Network", "Thrown"};
        engine->children = {
            {"Library", {"Level 1", "Side"}}, {"Level 1", {"Level 2"}}, {"Level 2", {}}, {"Side", {}},
            {"User 1", {"U1 sub"}},           {"U1 sub", {}},           {"Network", {}}, {"Thrown", {}}};
    }
    // Opens the sidebar and waits for the first folder load. The model tester walks the whole
    // tree, asking for every folder it meets; tests of who asks go without it.
    FolderSidebar& open(bool withTester = true) {
        sidebar = std::make_unique<FolderSidebar>(env);
        if (withTester)
            tester = std::make_unique<QAbstractItemModelTester>(
                sidebar->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        sidebar->animatesExpansion = false;
        sidebar->slidebarView()->setAnimated(false);
        sidebar->load();
        EXPECT_TRUE(waitUntil([&] { return sidebar->model()->folderUpdateDate() > 0; }));
        return *sidebar;
    }
    // Makes the sidebar of type T under the model tester, without animations, and loads it.
    template <typename T> T& makeSidebar(QVHSidebarViewCtl::Environment environment) {
        sidebar = std::make_unique<T>(std::move(environment));
        tester = std::make_unique<QAbstractItemModelTester>(
            sidebar->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        sidebar->animatesExpansion = false;
        sidebar->slidebarView()->setAnimated(false);
        sidebar->load();
        return static_cast<T&>(*sidebar);
    }
    // Closes the sidebar as the window's end does, leaving the folder tables as before a first load,
    // so that the next open() is a new start.
    void closeSidebar() {
        tester.reset();
        sidebar.reset();
        auto& m = QVFolderDataManager::shared();
        std::lock_guard guard(m.lock);
        m.clearTables();
        m.thisPCFolder->removeValue("subFolders");
    }
    SidebarModel& model() { return *sidebar->model(); }
    QModelIndex thisPC() { return model().index(1, 0); }
    QStringList names(const QModelIndex& parent) {
        QStringList out;
        for (int r = 0; r < model().rowCount(parent); ++r)
            out << model().index(r, 0, parent).data().toString();
        return out;
    }
    // The row of a shown name below `parent`, at any depth (invalid when none).
    QModelIndex find(const QString& name, const QModelIndex& parent = QModelIndex()) {
        for (int r = 0; r < model().rowCount(parent); ++r) {
            const QModelIndex i = model().index(r, 0, parent);
            if (i.data().toString() == name) return i;
            if (const QModelIndex below = find(name, i); below.isValid()) return below;
        }
        return {};
    }
    SidebarNode element(const QModelIndex& i) { return model().elementAt(i); }
    // A row's name is open in its field.
    // The field open on a row; a closed field can linger hidden until its deferred deletion.
    QVHFolderListTextField* openField() {
        for (auto* field : sidebar->slidebarView()->findChildren<QVHFolderListTextField*>())
            if (field->isVisible()) return field;
        return nullptr;
    }
    bool editing() { return openField() != nullptr; }
    QString selectedName() {
        const QModelIndexList rows = sidebar->slidebarView()->selectionModel()->selectedRows();
        return rows.isEmpty() ? QString() : rows.first().data().toString();
    }
    // Opens a row and waits until it shows its folders.
    void expand(const QModelIndex& i) {
        sidebar->slidebarView()->doItemsLayout();
        sidebar->slidebarView()->expand(i);
        ASSERT_TRUE(waitUntil([&] {
            return model().rowCount(i) == 0 ||
                   model().index(0, 0, i).data(SidebarModel::KindRole).toInt() != 31;
        }));
    }
    qv::redux::StateDict state() {
        return qv::redux::QVStore::shared()->currentState().value_or(qv::redux::StateDict());
    }
    // The state once the main queue's work so far has run and the store has reduced what it
    // dispatched: a request's follow-ups (a move re-runs the selected row's search from the main
    // queue) show in it, where they could otherwise start right after a wait read the slices.
    qv::redux::StateDict reducedState() {
        QCoreApplication::processEvents();
        qv::redux::QVStore::SharedStoreInfo::queue()->sync([] {});
        return state();
    }
    QVFoldersModel slice() { return sliceAs<QVFoldersModel>(state(), "Folders").value_or(QVFoldersModel()); }
    void dispatch(const qv::redux::ActionPtr& action) { qv::redux::QVStore::shared()->dispatch(action); }
    QStringList dispatched() {
        std::lock_guard lock(mutex_);
        return dispatched_;
    }
    // The latest error put into the Error slice with this message (a later one of another request
    // may have replaced it there since).
    std::optional<QVHErrorInfo> errorSet(const QString& message) {
        std::lock_guard lock(mutex_);
        for (auto e = errors_.crbegin(); e != errors_.crend(); ++e)
            if (e->error && e->error->localizedDescription() == message) return *e;
        return std::nullopt;
    }
    qint64 loadingCount() {
        auto& m = QVFolderDataManager::shared();
        std::lock_guard guard(m.lock);
        return m.loadingFolderCount;
    }

    QVHSidebarViewCtl::Environment env{marked, {}, {}, {}};
    foldertest::FolderStore store;
    std::shared_ptr<StoreEngine> engine = std::make_shared<StoreEngine>(store);
    std::unique_ptr<FolderSidebar> sidebar;
    std::unique_ptr<QAbstractItemModelTester> tester;

private:
    std::mutex mutex_;
    QStringList dispatched_;
    QList<QVHErrorInfo> errors_;
    qv::redux::DispatchFunction original_;
};

} // namespace sidebartest
