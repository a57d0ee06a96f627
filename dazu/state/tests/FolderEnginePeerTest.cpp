// The folder move and removal through the home application's real bus client, against a scripted
// peer playing the registration engine on a private bus.
#include "dazu/QVCommunicationClient.h"
#include "dazu/state/QVFolderActionCreator.h"
#include "dazu/state/QVFolderDataManager.h"
#include "dazu/state/QVFolderReducer.h"
#include "dazu/state/SmallSlices.h"

#include "QVReduxKit/SharedStore.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace qv::dazu;
using qv::redux::ActionStatus;
using qv::redux::StateDict;
using qv::testing::waitUntil;

namespace {

QVariantMap folder(const QString& name, const QString& path, const QString& parent, bool top) {
    QVariantMap r{{"name", name},      {"objectId", name},    {"folderId", "F-" + name},
                  {"folderType", 1},   {"isExpanded", false}, {"isInTrash", false},
                  {"isTopLevel", top}, {"sortIndex", 0},      {"indexPath", path}};
    if (!parent.isEmpty()) r.insert("parentFolder", parent);
    return r;
}

// The statuses of the folder actions, in the order the store reduced them.
struct Statuses {
    std::mutex mutex;
    QList<std::pair<QString, ActionStatus>> seen;
    qv::redux::ReducerPtr<StateDict> reducer() {
        return qv::redux::Reducer<StateDict>::make(
            QString(), [this](const std::optional<StateDict>& s, const qv::redux::Action& a) {
                if (const auto* st = dynamic_cast<const qv::redux::StatusChangedAction*>(&a)) {
                    std::lock_guard lock(mutex);
                    seen.append({a.type(), st->status()});
                }
                return s;
            });
    }
    QList<ActionStatus> of(const QString& type) {
        std::lock_guard lock(mutex);
        QList<ActionStatus> out;
        for (const auto& [t, s] : seen)
            if (t == type) out << s;
        return out;
    }
};

QVFoldersModel slice() {
    qv::redux::QVStore::SharedStoreInfo::queue()->sync([] {});
    return qv::redux::QVStore::shared()
        ->currentState()
        .value_or(StateDict())
        .value("Folders")
        .value<QVFoldersModel>();
}

QStringList childNames(const QString& id) {
    qv::redux::QVStore::SharedStoreInfo::queue()->sync([] {});
    auto& mg = QVFolderDataManager::shared();
    std::lock_guard guard(mg.lock);
    QStringList out;
    const SidebarNodeList places = mg.dicRelativeFolderMap.value(id);
    if (places.isEmpty()) return {"(not shown)"};
    for (const SidebarNode& n : asNodeList(places.first()->value("subFolders")).value_or(SidebarNodeList()))
        out << n->value("objectId").toString();
    return out;
}

class FolderEnginePeer : public ::testing::Test {
protected:
    void SetUp() override {
        int code = -1;
        qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
        ASSERT_EQ(code, 0);
        QVFolderDataManager::shared().clearTables();
        qv::redux::QVStore::shared()->replaceReducers(
            {QVFolderReducer::reducer(), QVHErrorReducer::reducer(), statuses.reducer()});
        auto dispatch = [](T type, const QVariant& payload) {
            qv::redux::QVStore::shared()->dispatch(qv::redux::makeAction<qv::redux::StatusChangedAction>(
                toString(type), "Folders", payload, QVariant(), false, ActionStatus::Fulfilled));
        };
        dispatch(T::loadInitState, QVariantList{folder("Home", "file:///L/Home/", {}, true),
                                                folder("Work", "file:///L/Work/", {}, true)});
        dispatch(T::loadChidren,
                 QVariantList{"Home", QVariantList{folder("Mover", "file:///L/Home/Mover/", "Home", false)}});
        dispatch(T::loadChidren, QVariantList{"Work", QVariantList()});
        ASSERT_EQ(childNames("Home"), QStringList{"Mover"});
    }
    void TearDown() override { qv::redux::QVStore::shared()->removeAllReducers(); }
    using T = QVFolderActionType;
    Statuses statuses;
};

TEST_F(FolderEnginePeer, AMoveReportsItsProgressAndEndsAsTheReplySays) {
    // The engine's reply: the moved folder's change set, as a property list the peer sends back.
    const QString folders = QString::fromStdString(qv::testing::testRoot()) + "/move-folders.plist";
    const QVariantMap changes{
        {"inserted", QVariantList()},
        {"deleted", QVariantList()},
        {"updated", QVariantList{folder("Mover", "file:///L/Work/Mover/", "Work", false)}}};
    ASSERT_TRUE(qv::plist::writePlist(folders, QVariantList{QVariantMap{{"Folder", changes}}},
                                      qv::plist::Format::Xml));
    qv::testing::BusPeer engine("QvhRegister", {"--name", QLatin1String(qv::xpc::QVXPC_PROCESS_DBREGISTE),
                                                "--on", "ACTION_FOLDER_MOVE processprogress 3", "--on",
                                                "ACTION_FOLDER_MOVE set ERROR_CODE 0", "--on",
                                                "ACTION_FOLDER_MOVE setfile FOLDERS " + folders, "--on",
                                                "ACTION_FOLDER_MOVE sessionreply"});
    ASSERT_TRUE(engine.ready());
    qv::redux::QVStore::shared()->dispatch(QVFolderActionCreator::move("Mover", "Home", "Work", true, {}));
    const QString type = toString(T::move);
    ASSERT_TRUE(waitUntil([&] { return statuses.of(type).size() >= 5; }, 20000));
    EXPECT_EQ(statuses.of(type),
              (QList<ActionStatus>{ActionStatus::Initializing, ActionStatus::Pending, ActionStatus::Pending,
                                   ActionStatus::Pending, ActionStatus::Fulfilled}));
    EXPECT_EQ(childNames("Home"), QStringList());
    EXPECT_EQ(childNames("Work"), QStringList{"Mover"});
    EXPECT_FALSE(slice().isShowProgress);
}

TEST_F(FolderEnginePeer, ARemovalToAnEngineThatIsGoneIsRejectedAndLeavesTheProgressShown) {
    {
        qv::testing::BusPeer engine("QvhRegister",
                                    {"--name", QLatin1String(qv::xpc::QVXPC_PROCESS_DBREGISTE)});
        ASSERT_TRUE(engine.ready());
        engine.stop();
        engine.finish();
    }
    qv::redux::QVStore::shared()->dispatch(QVFolderActionCreator::remove("Mover", false, std::nullopt));
    const QString type = toString(T::remove);
    ASSERT_TRUE(waitUntil([&] { return statuses.of(type).size() >= 2; }, 20000));
    EXPECT_EQ(statuses.of(type), (QList<ActionStatus>{ActionStatus::Initializing, ActionStatus::Rejected}));
    EXPECT_TRUE(slice().isShowProgress);
    EXPECT_EQ(childNames("Home"), QStringList{"Mover"});
}

} // namespace
