// A folder with 2,000 loaded descendants, shown in two places (in its parent and as a top-level
// alias), moved into another folder.
//
// Ours: the move verb on the engine's reply (the moved folder and every descendant, whose index
// paths changed): the folder's old places dropped, its subtree copied under the destination and
// the old nodes pruned from the appearance lists. Peer, in the same run and on the same records:
// rebuilding the tree from the records after the move (the top level, then every loaded folder's
// children, as the sidebar's loads would).
//
// The repetitions alternate ours and the peer (order swapped each time), the tree set up afresh
// before each timed run; one line: name, our median, the peer's median (with the range), the ratio.
//
// foldertree_move_bench [repetitions]   (default 7, at least 3)

#include "dazu/state/QVFolderActionTypes.h"
#include "dazu/state/QVFolderDataManager.h"
#include "dazu/state/QVFolderReducer.h"

#include "FreshRuns.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace qv::dazu;
using qv::redux::ActionStatus;
using qv::redux::StateDict;
using T = QVFolderActionType;

namespace {

struct Folder {
    QString id, parent, name;
};

// Home/Mover/c<i>/g<i>_<j>, Dest, and the top-level alias of Mover.
struct World {
    std::vector<Folder> folders;
    QString pathOf(const QString& id, bool moved) const {
        for (const Folder& f : folders)
            if (f.id == id) {
                if (f.parent.isEmpty()) return "file:///L/" + id + "/";
                const QString parent = (id == "Mover" && moved) ? QString("Dest") : f.parent;
                return pathOf(parent, moved) + id + "/";
            }
        return {};
    }
    QVariantMap record(const Folder& f, bool moved) const {
        const QString parent = (f.id == "Mover" && moved) ? QString("Dest") : f.parent;
        QVariantMap r{{"name", f.name},
                      {"objectId", f.id},
                      {"folderId", "F-" + f.id},
                      {"folderType", 1},
                      {"isExpanded", false},
                      {"isInTrash", false},
                      {"isTopLevel", parent.isEmpty()},
                      {"sortIndex", 0},
                      {"indexPath", pathOf(f.id, moved)}};
        if (!parent.isEmpty()) r.insert("parentFolder", parent);
        return r;
    }
    QVariantList childrenOf(const QString& id, bool moved) const {
        QVariantList out;
        for (const Folder& f : folders) {
            const QString parent = (f.id == "Mover" && moved) ? QString("Dest") : f.parent;
            if (parent == id) out << record(f, moved);
        }
        return out;
    }
    QVariantMap alias(bool moved) const {
        QVariantMap original = record(folders[2], moved);
        return {{"name", "Shortcut"},
                {"objectId", "alias"},
                {"isTopLevel", true},
                {"isInTrash", false},
                {"originalFolder", original}};
    }
};

World makeWorld() {
    World w;
    w.folders = {{"Home", "", "Home"}, {"Dest", "", "Dest"}, {"Mover", "Home", "Mover"}};
    for (int i = 0; i < 40; ++i) {
        const QString c = QString("c%1").arg(i);
        w.folders.push_back({c, "Mover", "Child " + QString::number(i)});
        for (int j = 0; j < 49; ++j)
            w.folders.push_back({QString("g%1_%2").arg(i).arg(j), c, "Grandchild " + QString::number(j)});
    }
    return w;
}

qv::redux::ActionPtr fulfilled(T type, const QVariant& payload) {
    return qv::redux::makeAction<qv::redux::StatusChangedAction>(toString(type), "Folders", payload,
                                                                 QVariant(), false, ActionStatus::Fulfilled);
}

// The actions that load the tree as the sidebar does: the top level, then every folder's children.
std::vector<qv::redux::ActionPtr> loads(const World& w, bool moved) {
    std::vector<qv::redux::ActionPtr> out;
    out.push_back(fulfilled(T::loadInitState, QVariantList{w.record(w.folders[0], moved),
                                                           w.record(w.folders[1], moved), w.alias(moved)}));
    for (const Folder& f : w.folders)
        out.push_back(fulfilled(T::loadChidren, QVariantList{f.id, w.childrenOf(f.id, moved)}));
    return out;
}

StateDict run(const std::vector<qv::redux::ActionPtr>& actions) {
    QVFolderDataManager::shared().clearTables();
    StateDict root = *QVFolderReducer::initialState(StateDict(), *fulfilled(T::loadInitState, {}));
    for (const auto& a : actions)
        root = *QVFolderReducer::handleAction(root, *a);
    return root;
}

size_t shownNodes() {
    auto& mg = QVFolderDataManager::shared();
    std::lock_guard guard(mg.lock);
    size_t n = 0;
    for (const auto& list : mg.dicRelativeFolderMap)
        n += size_t(list.size());
    return n;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int reps = std::max(3, argc > 1 ? std::atoi(argv[1]) : 7);
    const World w = makeWorld();
    QVariantList updated;
    for (size_t i = 2; i < w.folders.size(); ++i)
        updated << w.record(w.folders[i], true);
    const QVariantList triple{QVariantMap{{"inserted", QVariantList()}},
                              QVariantMap{{"deleted", QVariantList()}}, QVariantMap{{"updated", updated}}};
    const auto moveAction = fulfilled(T::move, QVariantList{"Dest", triple});
    std::printf("a folder with %d loaded descendants shown in two places, moved; %d repetitions\n",
                int(w.folders.size()) - 3, reps);

    const auto before = loads(w, false), after = loads(w, true);
    StateDict root;
    const foldertree_bench::FreshRun ours{[&] { root = run(before); },
                                          [&] {
                                              root = *QVFolderReducer::handleAction(root, *moveAction);
                                              benchmark::DoNotOptimize(root);
                                          }};
    const foldertree_bench::FreshRun rebuild{{}, [&] {
                                                 root = run(after);
                                                 benchmark::DoNotOptimize(root);
                                             }};
    // Both end with the same nodes shown.
    ours.setUp();
    ours.run();
    const size_t oursNodes = shownNodes();
    rebuild.run();
    std::printf("nodes shown after the move: ours %zu, rebuilt %zu\n", oursNodes, shownNodes());
    foldertree_bench::compareFresh("move 2,000 loaded descendants", reps, ours, rebuild,
                                   "rebuild from the records");
    return 0;
}
