// A click on a sidebar row until its search is dispatched, and clicks per second.
//
// Ours: the sidebar controller under its tree view offscreen; each click selects the other of two
// folder rows, and the selection change remembers the row, titles the window, resets the list's
// defaults and dispatches the folder's search, its defaults (four a click between folders) written in one
// change of the defaults file. Peer, in the same run: the same controller and clicks, its defaults written
// one key at a time, each write its own change of the file (a write and a synchronise per key). Both end at
// the dispatch (the store's search itself is the same on both sides and not timed); the defaults live in a
// private home. Repetitions alternate ours and the peer.
//
// sidebar_click_bench [repetitions [clicks]]   (default 7 repetitions of 200 clicks)

#include "dazu/sidebar/QVHSidebarViewCtl.h"
#include "dazu/state/QVFolderDataManager.h"
#include "qv/bench/PrivateHome.h"

#include "qv/defaults/Defaults.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QItemSelectionModel>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

using namespace qv::dazu;

namespace {

using Clock = std::chrono::steady_clock;

std::unique_ptr<FolderTreeCopy> twoFolders() {
    auto copy = std::make_unique<FolderTreeCopy>();
    copy->updateDate = 1;
    for (int t = 0; t < 2; ++t) {
        auto top = std::make_unique<FolderTreeItem>();
        top->objectId = QStringLiteral("x-qvstore://bench/Folder/p%1").arg(t + 1);
        top->name = QStringLiteral("Folder %1").arg(t + 1);
        top->index = 0;
        top->isTopLevel = true;
        top->childrenLoaded = true;
        copy->records.insert(top->objectId, {{"name", top->name},
                                             {"objectId", top->objectId},
                                             {"folderId", QStringLiteral("F%1").arg(t + 1)},
                                             {"folderType", 1},
                                             {"isExpanded", false},
                                             {"indexPath", "file:///bench/" + top->name + "/"},
                                             {"SidebarItemIsSelectable", true},
                                             {"SidebarItemHasIcon", true}});
        copy->topLevel.push_back(std::move(top));
    }
    return copy;
}

// The controller without a store; its dispatch notes the moment the search left.
class ClickedSidebar : public QVHSidebarViewCtl {
public:
    explicit ClickedSidebar(bool perKey)
        : QVHSidebarViewCtl({{}, {}, {}, [] { return qv::redux::StorePtr<qv::redux::StateDict>(); }}),
          perKey_(perKey) {}
    bool dispatchSearch(const qv::db::QVContentQueryPredicate& predicate, searchWhereType) override {
        dispatched = Clock::now();
        benchmark::DoNotOptimize(predicate.asDictionary().size());
        ++searches;
        return true;
    }
    void dispatchExpandedState(const SidebarNode&, bool) override {}
    Clock::time_point dispatched;
    int searches = 0;

protected:
    void writeDefaults(const QVariantMap& batch) override {
        if (!perKey_) return QVHSidebarViewCtl::writeDefaults(batch);
        for (auto it = batch.cbegin(); it != batch.cend(); ++it)
            qv::Defaults::standard()->setValue(it.key(), it.value());
    }

private:
    bool perKey_;
};

struct Side {
    std::unique_ptr<ClickedSidebar> sidebar;
    QModelIndex rows[2];
    std::vector<double> latencyUs; // click to dispatch, every click
    std::vector<double> totalMs;   // one repetition's clicks

    explicit Side(bool perKey) : sidebar(std::make_unique<ClickedSidebar>(perKey)) {
        sidebar->animatesExpansion = false;
        sidebar->resize(218, 600);
        sidebar->show();
        sidebar->loadViewIfNeeded();
        sidebar->model()->applyFolderCopy(twoFolders());
        const QModelIndex thisPC = sidebar->model()->index(1, 0);
        sidebar->slidebarView()->expand(thisPC);
        rows[0] = sidebar->model()->index(0, 0, thisPC);
        rows[1] = sidebar->model()->index(1, 0, thisPC);
        sidebar->isFirstOpen = false;
        QCoreApplication::processEvents();
    }
    void clicks(int n) {
        auto* selection = sidebar->slidebarView()->selectionModel();
        const auto start = Clock::now();
        for (int i = 0; i < n; ++i) {
            const int before = sidebar->searches;
            const auto t0 = Clock::now();
            selection->setCurrentIndex(rows[i % 2],
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            if (sidebar->searches != before + 1) std::abort(); // every click searches once
            latencyUs.push_back(std::chrono::duration<double, std::micro>(sidebar->dispatched - t0).count());
        }
        totalMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir root;
    qv::bench::setPrivateHome(root.path());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qv::Defaults::setApplicationDomain(QStringLiteral("jp.co.quelt.bench.SidebarClick"));
    const int reps = std::max(3, argc > 1 ? std::atoi(argv[1]) : 7);
    const int clicks = std::max(10, argc > 2 ? std::atoi(argv[2]) : 200);
    std::printf("sidebar click to search dispatch: %d repetitions of %d clicks between two folders\n", reps,
                clicks);

    Side ours(false), peer(true);
    ours.clicks(10); // warm both before timing
    peer.clicks(10);
    ours.latencyUs.clear();
    ours.totalMs.clear();
    peer.latencyUs.clear();
    peer.totalMs.clear();
    for (int r = 0; r < reps; ++r) {
        if (r % 2) {
            peer.clicks(clicks);
            ours.clicks(clicks);
        } else {
            ours.clicks(clicks);
            peer.clicks(clicks);
        }
    }
    auto report = [clicks](const char* name, const Side& s) {
        const auto [lo, hi] = std::minmax_element(s.latencyUs.begin(), s.latencyUs.end());
        const auto [tlo, thi] = std::minmax_element(s.totalMs.begin(), s.totalMs.end());
        std::printf("%-28s latency median %8.1f us [%.1f-%.1f]   %8.0f clicks/s [%.0f-%.0f]\n", name,
                    median(s.latencyUs), *lo, *hi, clicks * 1000.0 / median(s.totalMs),
                    clicks * 1000.0 / *thi, clicks * 1000.0 / *tlo);
    };
    report("ours (one batched write)", ours);
    report("peer (write per key)", peer);
    std::printf("ratio ours / peer (latency)   %.2f\n", median(ours.latencyUs) / median(peer.latencyUs));
    return 0;
}
