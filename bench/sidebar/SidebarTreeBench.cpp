// Expanding and scrolling 400 user folders over 50,000 folders in the sidebar.
//
// Ours: the sidebar's item model over a copy of the folder branch (400 top-level user folders with
// 124 loaded sub-folders each, 50,000 folders in all) under a tree view offscreen: the 400 folders
// expanded one by one, then the view scrolled from top to bottom a page at a time, each page
// painted. Peer, in the same run: the toolkit's file-system model over the same tree made on disk,
// under the same view, each folder's listing waited for after its expansion, then the same scroll.
// Both start from a fresh model and view with the 400 folders shown; only the expansion and the
// scroll are timed.
//
// sidebar_bench [repetitions [user folders]]   (default 3, at least 3; 400 folders)

#include "dazu/sidebar/QVHSidebarViewCtl.h"
#include "dazu/state/QVFolderDataManager.h"

#include "FreshRuns.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTreeView>

#include <cstdio>
#include <memory>

using namespace qv::dazu;
using foldertree_bench::compareFresh;
using foldertree_bench::FreshRun;

namespace {

// Not constant, because main may replace it from the second argument. That must happen before the
// disk tree or a folder copy is made, since both loops read it.
int kTop = 400;
constexpr int kPerTop = 124; // 400 + 400 × 124 = 50,000 folders

// Zero-padded to three digits, so 7 gives "User 007". The in-memory tree and the directories on
// disk both take their names from here and from subName, which keeps the two trees alike.
QString topName(int i) {
    return QStringLiteral("User %1").arg(i, 3, 10, QLatin1Char('0'));
}
QString subName(int i) {
    return QStringLiteral("Folder %1").arg(i, 3, 10, QLatin1Char('0'));
}

// Builds the tree in memory: nested items for the structure, and a flat table of records keyed by
// the same objectId for the values. With the defaults that is 400 × 125 = 50,000 items and as many
// records.
std::unique_ptr<FolderTreeCopy> branchCopy(double stamp) {
    auto copy = std::make_unique<FolderTreeCopy>();
    copy->updateDate = stamp;
    for (int t = 0; t < kTop; ++t) {
        auto top = std::make_unique<FolderTreeItem>();
        top->objectId = QStringLiteral("x-qvstore://bench/Folder/p%1").arg(t);
        top->name = topName(t);
        top->isTopLevel = true;
        // Marks the children as already present, as they are added below. The sub-folders carry
        // the same mark with no children, so they are leaves.
        top->childrenLoaded = true;
        copy->records.insert(top->objectId, {{"name", top->name},
                                             {"objectId", top->objectId},
                                             {"folderType", 2},
                                             {"indexPath", "file:///bench/" + top->name + "/"},
                                             {"SidebarItemIsSelectable", true},
                                             {"SidebarItemHasIcon", true}});
        for (int s = 0; s < kPerTop; ++s) {
            auto sub = std::make_unique<FolderTreeItem>();
            // The parent's number is part of the id because sub-folder names repeat under each
            // user folder: folder 3 of user folder 12 becomes p12-3, and no two records share a
            // key.
            sub->objectId = QStringLiteral("x-qvstore://bench/Folder/p%1-%2").arg(t).arg(s);
            sub->name = subName(s);
            sub->childrenLoaded = true;
            // A plain back pointer. It stays valid when top is moved into topLevel below, since
            // moving the unique_ptr leaves the item at its address.
            sub->parent = top.get();
            copy->records.insert(sub->objectId, {{"name", sub->name},
                                                 {"objectId", sub->objectId},
                                                 {"folderType", 2},
                                                 {"SidebarItemIsSelectable", true},
                                                 {"SidebarItemHasIcon", true}});
            top->children.push_back(std::move(sub));
        }
        copy->topLevel.push_back(std::move(top));
    }
    return copy;
}

// Scrolls from the top to the bottom a page at a time, painting each page.
void scrollThrough(QTreeView& view) {
    QScrollBar* bar = view.verticalScrollBar();
    bar->setValue(0);
    // The step is at least 1, so a page step of 0 cannot loop forever. The maximum is read again
    // on each pass, so a range that changes during painting is followed.
    for (int v = 0; v <= bar->maximum(); v += std::max(1, bar->pageStep())) {
        bar->setValue(v);
        // repaint() paints at once; update() would only queue the work, and several pages could
        // merge into one paint.
        view.viewport()->repaint();
    }
    // The paged steps can stop short of the end: with a maximum of 1000 and a page of 300 the last
    // is 900, so the end is painted separately.
    bar->setValue(bar->maximum());
    view.viewport()->repaint();
}

} // namespace

int main(int argc, char** argv) {
    // Must come before the QApplication, which picks its platform plugin while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // A missing, non-numeric or smaller argument gives 3 repetitions, as atoi returns 0 for text
    // that is not a number.
    const int reps = std::max(3, argc > 1 ? std::atoi(argv[1]) : 3);
    if (argc > 2) kTop = std::max(1, std::atoi(argv[2]));

    QTemporaryDir disk;
    // Made once, outside the timed parts, and read by every repetition of the peer. mkpath also
    // creates the missing user folder above each sub-folder.
    for (int t = 0; t < kTop; ++t)
        for (int s = 0; s < kPerTop; ++s)
            QDir().mkpath(disk.filePath(topName(t) + "/" + subName(s)));
    std::printf("%d user folders over %d folders, expanded and scrolled; %d repetitions\n", kTop,
                kTop * (kPerTop + 1), reps);

    // Declared in order of dependence, so that on exit the view goes before its model and the
    // model before the controller. The set-up below releases them in the same order.
    std::unique_ptr<QVHSidebarViewCtl> builders;
    std::unique_ptr<SidebarModel> model;
    std::unique_ptr<QTreeView> view;
    double stamp = 0;
    const FreshRun ours{[&] {
                            view.reset();
                            model.reset();
                            // This controller is never shown; it only supplies the fixed rows that
                            // become the model's root items.
                            builders = std::make_unique<QVHSidebarViewCtl>();
                            builders->initSlidebarItems();
                            model = std::make_unique<SidebarModel>(SidebarModel::Environment{});
                            model->setRootItems(builders->vm.sidebarTree);
                            // Each repetition gets a newly built copy with a higher stamp than the
                            // last, starting at 1.
                            model->applyFolderCopy(branchCopy(++stamp));
                            view = std::make_unique<QTreeView>();
                            view->setHeaderHidden(true);
                            view->setModel(model.get());
                            view->resize(218, 600);
                            view->show();
                            // Row 1 of the top level holds the user folders. Opening it here and
                            // letting pending events run keeps the showing of those rows out of
                            // the timed part.
                            view->expand(model->index(1, 0));
                            QCoreApplication::processEvents();
                        },
                        [&] {
                            // Looked up again because every set-up makes a new model, and an index
                            // is only good for the model that made it.
                            const QModelIndex thisPC = model->index(1, 0);
                            for (int r = 0; r < model->rowCount(thisPC); ++r)
                                view->expand(model->index(r, 0, thisPC));
                            scrollThrough(*view);
                            benchmark::DoNotOptimize(view->verticalScrollBar()->maximum());
                        }};

    std::unique_ptr<QFileSystemModel> files;
    std::unique_ptr<QTreeView> filesView;
    const FreshRun peer{[&] {
                            filesView.reset();
                            files = std::make_unique<QFileSystemModel>();
                            const QModelIndex root = files->setRootPath(disk.path());
                            filesView = std::make_unique<QTreeView>();
                            filesView->setHeaderHidden(true);
                            filesView->setModel(files.get());
                            // Leaves only the name column, so that this view paints one column.
                            for (int c = 1; c < files->columnCount(); ++c)
                                filesView->hideColumn(c);
                            filesView->setRootIndex(root);
                            filesView->resize(218, 600);
                            filesView->show();
                            // setRootPath only starts the listing; the rows arrive through the
                            // event loop, so the wait has to process events.
                            while (files->rowCount(root) < kTop)
                                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                        },
                        [&] {
                            const QModelIndex root = files->index(disk.path());
                            int listed = 0;
                            auto connection =
                                QObject::connect(files.get(), &QFileSystemModel::directoryLoaded,
                                                 [&listed](const QString&) { ++listed; });
                            for (int r = 0; r < files->rowCount(root); ++r)
                                filesView->expand(files->index(r, 0, root));
                            QElapsedTimer guard;
                            guard.start();
                            bool complete = false;
                            // Completion is judged by row counts, not by the number of signals:
                            // every user folder must have its 124 rows. Each check stops at the
                            // first folder still short, and the wait is limited to 120 seconds.
                            while (!complete && guard.elapsed() < 120000) {
                                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                                complete = true;
                                for (int r = 0; r < files->rowCount(root) && complete; ++r)
                                    complete = files->rowCount(files->index(r, 0, root)) == kPerTop;
                            }
                            // The slot holds a reference to the local counter, while the model
                            // lives on after this run, so the connection must end here.
                            QObject::disconnect(connection);
                            scrollThrough(*filesView);
                            benchmark::DoNotOptimize(listed);
                        }};

    compareFresh("expand 400 and scroll 50,000", reps, ours, peer, "file-system model on disk");
    // Both show the same number of rows at the end.
    const int oursRows = [&] {
        int n = 0;
        // Runs on the model and view left by the last repetition. indexBelow steps through the
        // rows as displayed, so children of a collapsed row would not count, and it turns invalid
        // after the last row.
        for (QModelIndex i = model->index(0, 0); i.isValid(); i = view->indexBelow(i))
            ++n;
        return n;
    }();
    int peerRows = 0;
    // Starts at the root's first child because a view does not show its root index as a row. Fully
    // listed, the default tree gives 400 + 49,600 = 50,000.
    for (QModelIndex i = files->index(0, 0, files->index(disk.path())); i.isValid();
         i = filesView->indexBelow(i))
        ++peerRows;
    std::printf("rows shown: ours %d (with the sidebar's fixed rows), peer %d\n", oursRows, peerRows);
    return 0;
}
