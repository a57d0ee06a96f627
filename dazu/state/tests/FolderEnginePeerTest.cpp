// The folder move and removal through the home application's real bus client, against a scripted
// peer playing the registration engine on a private bus; in the second run against the real
// engine over a library with the same folders.
#include "dazu/QVCommunicationClient.h"
#include "dazu/state/QVFolderActionCreator.h"
#include "dazu/state/QVFolderDataManager.h"
#include "dazu/state/QVFolderReducer.h"
#include "dazu/state/SmallSlices.h"

#include "QVReduxKit/SharedStore.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/LibraryFixture.h"
#include "qv/testing/RealEngine.h"
#include "qv/testing/TestEnv.h"

#include "QVDBManager/Constants.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/Predicate.h"
#include "qv/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>

#include <gtest/gtest.h>

#include <mutex>

using namespace qv::dazu;
using qv::redux::ActionStatus;
using qv::redux::StateDict;
using qv::testing::waitUntil;

namespace {

QVariantMap folder(const QString& name, const QString& path, const QString& parent, bool top) {
    const QString shown = path.section(u'/', -2, -2);
    QVariantMap r{{"name", shown},     {"objectId", name},    {"folderId", "F-" + shown},
                  {"folderType", 1},   {"isExpanded", false}, {"isInTrash", false},
                  {"isTopLevel", top}, {"sortIndex", 0},      {"indexPath", path}};
    // A top-level folder has no parent key at all, rather than an empty one.
    if (!parent.isEmpty()) r.insert("parentFolder", parent);
    return r;
}

// The statuses of the folder actions, in the order the store reduced them.
struct Statuses {
    // The store appends from its own queue while the test thread polls of(), so both take this
    // lock.
    std::mutex mutex;
    QList<std::pair<QString, ActionStatus>> seen;
    // Passes the state through unchanged, so it can stand beside the real reducers without
    // affecting the tree they build.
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
    // Actions dispatched earlier are reduced before the state is read. If there is no state or no
    // "Folders" entry, the result is a default-constructed model.
    qv::redux::QVStore::SharedStoreInfo::queue()->sync([] {});
    return qv::redux::QVStore::shared()
        ->currentState()
        .value_or(StateDict())
        .value("Folders")
        .value<QVFoldersModel>();
}

QStringList childNames(const QString& id) {
    // The queue is emptied before the lock is taken; waiting for reducers while holding a lock
    // they may need could block both sides.
    qv::redux::QVStore::SharedStoreInfo::queue()->sync([] {});
    auto& mg = QVFolderDataManager::shared();
    std::lock_guard guard(mg.lock);
    QStringList out;
    // A folder can be listed at several places, and only the first is read. The marker text tells
    // a folder the tables do not know from one that is known but has no children, which gives an
    // empty list.
    const SidebarNodeList places = mg.dicRelativeFolderMap.value(id);
    if (places.isEmpty()) return {"(not shown)"};
    // A missing subFolders value, or one that is not a node list, counts as no children.
    for (const SidebarNode& n : asNodeList(places.first()->value("subFolders")).value_or(SidebarNodeList()))
        out << n->value("objectId").toString();
    return out;
}

// Both runs share these tests. With the scripted peer, realEngine stays null and names serve as
// ids; with the real engine, ids and paths come from the library made on disk. The tests branch on
// realEngine where the two differ.
class FolderEnginePeer : public ::testing::Test {
protected:
    void SetUp() override {
        // Starts at -1, so a callback that never ran is not mistaken for success, which is 0.
        int code = -1;
        qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
        ASSERT_EQ(code, 0);
        // The folder tables belong to a process-wide singleton, so folders left by the previous
        // test have to go first.
        QVFolderDataManager::shared().clearTables();
        qv::redux::QVStore::shared()->replaceReducers(
            {QVFolderReducer::reducer(), QVHErrorReducer::reducer(), statuses.reducer()});
        // Feeds the reducers finished load reports directly, so the starting tree is built without
        // asking an engine for it.
        auto dispatch = [](T type, const QVariant& payload) {
            qv::redux::QVStore::shared()->dispatch(qv::redux::makeAction<qv::redux::StatusChangedAction>(
                toString(type), "Folders", payload, QVariant(), false, ActionStatus::Fulfilled));
        };
        // Has to come before the folders are dispatched, because id() and url() take their values
        // from the maps it fills.
        if (qv::testing::realEngineRun()) makeLibrary();
        dispatch(T::loadInitState, QVariantList{folder(id("Home"), url("Home"), {}, true),
                                                folder(id("Work"), url("Work"), {}, true)});
        dispatch(T::loadChidren, QVariantList{id("Home"), QVariantList{folder(id("Mover"), url("Mover"),
                                                                              id("Home"), false)}});
        // The empty list gives Work a loaded but childless state before the move puts Mover there.
        dispatch(T::loadChidren, QVariantList{id("Work"), QVariantList()});
        // Checks the starting point, Mover under Home, so that a later failure can be put down to
        // the action under test. The call also waits until the loads are reduced.
        ASSERT_EQ(childNames(id("Home")), QStringList{id("Mover")});
        if (qv::testing::realEngineRun()) {
            // Started only now, when its library is already on disk.
            realEngine = std::make_unique<qv::testing::RealEngine>();
            ASSERT_TRUE(realEngine->serving());
        }
    }
    // The real engine's library: its home folder "Home" holding the folders "Mover" and "Work",
    // on disk and in the store; the records' object ids stand for the names.
    void makeLibrary() {
        QString error;
        auto library =
            qv::testing::LibraryFixture::make(QString::fromStdString(qv::paths::suiteSupportDir()), &error);
        ASSERT_TRUE(library) << error.toStdString();
        const auto made = library->addFolders({"Mover", "Work"}, &error);
        ASSERT_FALSE(made.isEmpty()) << error.toStdString();
        for (const char* name : {"Home", "Mover", "Work"}) {
            // The home folder's id is stored under an empty name and the others under their own,
            // so "Home" looks up an empty string and "Mover" looks up "Mover".
            const QString below = name == QLatin1String("Home") ? QString() : QString::fromLatin1(name);
            ids[name] = made.value(below);
            paths[name] = qv::db::fileURLForPath(
                below.isEmpty() ? library->libraryFolder() : library->libraryFolder() + '/' + below, true);
        }
    }
    // A folder's object id: its name to the scripted peer, its record's id to the real engine.
    QString id(const QString& name) const { return ids.value(name, name); }
    QString url(const QString& name) const {
        return paths.value(name, name == "Mover" ? "file:///L/Home/Mover/" : "file:///L/" + name + "/");
    }
    QMap<QString, QString> ids, paths;
    std::unique_ptr<qv::testing::RealEngine> realEngine;
    // The status reducer points into this fixture, so it is removed before the members are
    // destroyed.
    void TearDown() override { qv::redux::QVStore::shared()->removeAllReducers(); }
    using T = QVFolderActionType;
    Statuses statuses;
};

TEST_F(FolderEnginePeer, AMoveReportsItsProgressAndEndsAsTheReplySays) {
    // The engine's reply: the moved folder's change set, as a property list the peer sends back.
    const QString folders = QString::fromStdString(qv::testing::testRoot()) + "/move-folders.plist";
    // A move is told as an update: the same object id with a new path and Work as its parent. From
    // this one record the reducer has to take Mover out of Home and put it under Work.
    const QVariantMap changes{
        {"inserted", QVariantList()},
        {"deleted", QVariantList()},
        {"updated", QVariantList{folder("Mover", "file:///L/Work/Mover/", "Work", false)}}};
    ASSERT_TRUE(qv::plist::writePlist(folders, QVariantList{QVariantMap{{"Folder", changes}}},
                                      qv::plist::Format::Xml));
    std::unique_ptr<qv::testing::BusPeer> engine;
    // The peer's steps run in the order listed: three progress messages, then the error code and
    // the folder list are set, then the reply is sent. The real engine works out its own reply, so
    // the file is not used there.
    if (!realEngine) {
        engine = std::make_unique<qv::testing::BusPeer>(
            "QvhRegister",
            QStringList{"--name", QLatin1String(qv::xpc::QVXPC_PROCESS_DBREGISTE), "--on",
                        "ACTION_FOLDER_MOVE processprogress 3", "--on", "ACTION_FOLDER_MOVE set ERROR_CODE 0",
                        "--on", "ACTION_FOLDER_MOVE setfile FOLDERS " + folders, "--on",
                        "ACTION_FOLDER_MOVE sessionreply"});
        ASSERT_TRUE(engine->ready());
    }
    qv::redux::QVStore::shared()->dispatch(
        QVFolderActionCreator::move(id("Mover"), id("Home"), id("Work"), true, {}));
    const QString type = toString(T::move);
    // The size is tested too because the first report, Initializing, is not Pending either and
    // would end the wait too early.
    ASSERT_TRUE(waitUntil(
        [&] {
            return !statuses.of(type).isEmpty() && statuses.of(type).last() != ActionStatus::Pending &&
                   statuses.of(type).size() >= 3;
        },
        20000));
    if (realEngine) {
        // The real engine reports the one item of an empty folder: 0 and 1 of 1.
        EXPECT_EQ(statuses.of(type), (QList<ActionStatus>{ActionStatus::Initializing, ActionStatus::Pending,
                                                          ActionStatus::Pending, ActionStatus::Fulfilled}));
        // In the library Work lies inside Home on disk, although the tree shows both at the top
        // level, so the moved folder is looked for at Home/Work/Mover.
        const QString home = QUrl(url("Home")).toLocalFile();
        EXPECT_TRUE(QFileInfo(home + "/Work/Mover").isDir());
        EXPECT_FALSE(QFileInfo::exists(home + "/Mover"));
    } else {
        // One Pending for each of the peer's three progress messages, between the start and the
        // end.
        EXPECT_EQ(statuses.of(type), (QList<ActionStatus>{ActionStatus::Initializing, ActionStatus::Pending,
                                                          ActionStatus::Pending, ActionStatus::Pending,
                                                          ActionStatus::Fulfilled}));
    }
    EXPECT_EQ(childNames(id("Home")), QStringList());
    EXPECT_EQ(childNames(id("Work")), QStringList{id("Mover")});
    EXPECT_FALSE(slice().isShowProgress);
}

TEST_F(FolderEnginePeer, ARemovalOfAnEmptyFolderByTheRealEngineTakesItFromTheTree) {
    if (!realEngine) GTEST_SKIP() << "with the real engine only";
    qv::redux::QVStore::shared()->dispatch(QVFolderActionCreator::remove(id("Mover"), false, std::nullopt));
    const QString type = toString(T::remove);
    // Waits for Fulfilled only, so a rejected removal shows up as a timeout here.
    ASSERT_TRUE(waitUntil(
        [&] { return !statuses.of(type).isEmpty() && statuses.of(type).last() == ActionStatus::Fulfilled; },
        20000));
    EXPECT_EQ(childNames(id("Home")), QStringList());
    EXPECT_FALSE(QFileInfo::exists(QUrl(url("Mover")).toLocalFile()));
}

TEST_F(FolderEnginePeer, ARemovalToAnEngineThatIsGoneIsRejectedAndLeavesTheProgressShown) {
    if (realEngine) GTEST_SKIP() << "the real engine serves here";
    {
        // The peer is ready before it is stopped, and it has finished before the removal is sent,
        // so the request meets an engine that was there and is gone.
        qv::testing::BusPeer engine("QvhRegister",
                                    {"--name", QLatin1String(qv::xpc::QVXPC_PROCESS_DBREGISTE)});
        ASSERT_TRUE(engine.ready());
        engine.stop();
        engine.finish();
    }
    qv::redux::QVStore::shared()->dispatch(QVFolderActionCreator::remove("Mover", false, std::nullopt));
    const QString type = toString(T::remove);
    ASSERT_TRUE(waitUntil([&] { return statuses.of(type).size() >= 2; }, 20000));
    // No Pending report comes between the two, as nobody was there to send progress.
    EXPECT_EQ(statuses.of(type), (QList<ActionStatus>{ActionStatus::Initializing, ActionStatus::Rejected}));
    // The rejection does not reset the progress flag in the slice, and the folder stays in the
    // tree.
    EXPECT_TRUE(slice().isShowProgress);
    EXPECT_EQ(childNames("Home"), QStringList{"Mover"});
}

} // namespace
