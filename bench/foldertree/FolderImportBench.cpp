// An import that brings 5,000 folders into one loaded folder of the sidebar's tree.
//
// Ours: the import verb, each new folder put in its name place with upper_bound over collation
// keys cached per folder. Peers, in the same run and on the same records: the sibling list sorted
// again with collator compares after every insertion (each compare looking both names up), and a
// rebuild of the folder's children from the records (the child-load verb: every node built, then
// one sort).
//
// Each comparison runs ours and the peer alternately (order swapped each repetition), the folder
// tables set up afresh before each timed run, and prints one line: name, our median, the peer's
// median (with the range), and the ratio ours / peer.
//
// foldertree_bench [repetitions]   (default 3, at least 3; the re-sorting peer takes minutes)

#include "dazu/state/QVFolderActionTypes.h"
#include "dazu/state/QVFolderDataManager.h"
#include "dazu/state/QVFolderReducer.h"

#include "FreshRuns.h"

#include <benchmark/benchmark.h>

#include <QCollator>
#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

using namespace qv::dazu;
using foldertree_bench::compareFresh;
using foldertree_bench::FreshRun;
using qv::redux::ActionStatus;
using qv::redux::StateDict;

namespace {

constexpr int kFolders = 5000;

QVariantMap record(const QString& name, const QString& id, const QString& parent, bool top) {
    QVariantMap r{{"name", name},      {"objectId", id},      {"folderId", "F-" + id},
                  {"folderType", 1},   {"isExpanded", false}, {"isInTrash", false},
                  {"isTopLevel", top}, {"sortIndex", 0},      {"indexPath", "file:///L/" + id + "/"}};
    if (!parent.isEmpty()) r.insert("parentFolder", parent);
    return r;
}

QVariantList importRecords() {
    std::mt19937 rng(7);
    static const QStringList words{"Invoices", "receipts",  "Ägypten", "Meeting",
                                   "zeta",     "Contracts", "échéance"};
    QVariantList out;
    for (int i = 0; i < kFolders; ++i)
        out << record(words[rng() % words.size()] + " " + QString::number(rng() % 100000),
                      QString("c%1").arg(i), "parent", false);
    return out;
}

qv::redux::ActionPtr status(QVFolderActionType type, ActionStatus st, const QVariant& payload) {
    return qv::redux::makeAction<qv::redux::StatusChangedAction>(toString(type), "Folders", payload,
                                                                 QVariant(), false, st);
}

// Fresh tables with the parent shown at the top level, its children loaded and empty.
StateDict freshTree() {
    QVFolderDataManager::shared().clearTables();
    auto root = *QVFolderReducer::initialState(
        StateDict(), *status(QVFolderActionType::loadInitState, ActionStatus::Initializing, {}));
    root = *QVFolderReducer::handleAction(root,
                                          *status(QVFolderActionType::loadInitState, ActionStatus::Fulfilled,
                                                  QVariantList{record("Parent", "parent", {}, true)}));
    root =
        *QVFolderReducer::handleAction(root, *status(QVFolderActionType::loadChidren, ActionStatus::Fulfilled,
                                                     QVariantList{"parent", QVariantList()}));
    return root;
}

QStringList childNames() {
    auto& mg = QVFolderDataManager::shared();
    std::lock_guard guard(mg.lock);
    QStringList out;
    const SidebarNode parent = mg.dicRelativeFolderMap.value("parent").first();
    for (const SidebarNode& n : asNodeList(parent->value("subFolders")).value_or(SidebarNodeList()))
        out << mg._getSidebarInfoItem(n)->value("name").toString();
    return out;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int reps = std::max(3, argc > 1 ? std::atoi(argv[1]) : 3);
    const QVariantList records = importRecords();
    const QVariantList triple{QVariantMap{{"inserted", records}}, QVariantMap{{"deleted", QVariantList()}},
                              QVariantMap{{"updated", QVariantList()}}};
    const auto importAction = status(QVFolderActionType::importUserData, ActionStatus::Fulfilled,
                                     QVariantList{QVariantList{triple}, true, QString(), false});
    const auto loadAction =
        status(QVFolderActionType::loadChidren, ActionStatus::Fulfilled, QVariantList{"parent", records});
    std::printf("%d folders imported into one loaded folder; %d repetitions\n", kFolders, reps);

    StateDict root;
    QStringList oursOrder, peerOrder;
    const FreshRun ours{[&] { root = freshTree(); },
                        [&] {
                            root = *QVFolderReducer::handleAction(root, *importAction);
                            benchmark::DoNotOptimize(root);
                        }};
    // Each insertion followed by a stable sort of the siblings, names compared pairwise.
    const FreshRun resort{[&] { root = freshTree(); },
                          [&] {
                              auto& mg = QVFolderDataManager::shared();
                              std::lock_guard guard(mg.lock);
                              QCollator collator(QLocale(QLocale::English));
                              collator.setNumericMode(true);
                              collator.setCaseSensitivity(Qt::CaseInsensitive);
                              auto nameOf = [&](const SidebarNode& n) {
                                  return mg._getSidebarInfoItem(n)->value("name").toString();
                              };
                              const SidebarNode parent = mg.dicRelativeFolderMap.value("parent").first();
                              SidebarNodeList children;
                              for (const QVariant& r : records) {
                                  const SidebarNode node = QVFolderReducer::custructFolder(r.toMap(), true);
                                  node->setValue(nodeListVariant({}), "subFolders");
                                  node->setValue(true, "SidebarItemIsNew");
                                  children.append(node);
                                  std::stable_sort(children.begin(), children.end(),
                                                   [&](const SidebarNode& a, const SidebarNode& b) {
                                                       return collator.compare(nameOf(a), nameOf(b)) < 0;
                                                   });
                                  parent->setValue(nodeListVariant(children), "subFolders");
                              }
                          }};
    const FreshRun rebuild{[&] { root = freshTree(); },
                           [&] {
                               root = *QVFolderReducer::handleAction(root, *loadAction);
                               benchmark::DoNotOptimize(root);
                           }};

    // Ours and the rebuild give the same children in the same order; the re-sorting peer is
    // checked against them after its last timed run.
    ours.setUp();
    ours.run();
    oursOrder = childNames();
    rebuild.setUp();
    rebuild.run();
    if (oursOrder != childNames() || oursOrder.size() != kFolders) {
        std::printf("the orders differ\n");
        return 1;
    }

    compareFresh("import 5,000 into one folder", reps, ours, rebuild, "rebuild from the records");
    compareFresh("import 5,000 into one folder", reps, ours, resort, "re-sort on every insert");
    resort.setUp();
    resort.run();
    peerOrder = childNames();
    if (peerOrder != oursOrder) {
        std::printf("the orders differ\n");
        return 1;
    }
    return 0;
}
