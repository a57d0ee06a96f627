// The sidebar's first folder load: 400 user folders with four levels below each (2,000 folders,
// each remembered open), from the sidebar's start until the whole tree is shown.
//
// Ours: the sidebar controller on the shared store, its folder loads answered by an in-process
// engine that reads the same document store as the registration engine does: the first load
// gives the top level with the trees of its opened folders, and a child request a folder's
// children (here those of the last opened level, which the trees do not carry). Peer, in the
// same run and on the same store: the whole opened tree read straight from the store in process
// (StackSearches::searchAllTopLevelItems with the opened folders' trees). Ours and the peer run
// alternately, each from a fresh start.
//
// sidebar_first_load_bench [repetitions [user folders]]   (default 3, at least 3; 400 folders; the
// note's figures are of nine repetitions on one processor: taskset -c N)

#include "dazu/sidebar/QVHSidebarViewCtl.h"
#include "dazu/state/QVFolderActionCreator.h"
#include "dazu/state/QVFolderDataManager.h"
#include "qv/bench/MachineLoad.h"
#include "qv/bench/PrivateHome.h"

#include "FolderBusStub.h"
#include "FreshRuns.h"

#include <benchmark/benchmark.h>

#include "QVDBManager/Constants.h"
#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/DictionaryForm.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/ManagedObject.h"
#include "QVDBManager/StackSearches.h"
#include "QVDispatch/SerialQueue.h"
#include "QVReduxKit/SharedStore.h"
#include "qv/defaults/Defaults.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <memory>

using namespace qv::dazu;
using foldertree_bench::compareFreshRunByRun;
using foldertree_bench::FreshRun;

namespace {

int kTop = 400;
constexpr int kLevels = 4;

// The folder loads of the registration engine, read from the store on the engine's own thread.
class StoreEngine final : public sidebartest::FolderBusStub {
public:
    explicit StoreEngine(qv::db::DataStackManager& stack) : stack_(stack) {}
    void drain() {
        queue_.sync([] {});
    }

    QString initFolder(MessageHandler reply, CommunicateError) override {
        queue_.async([this, reply] {
            const QVariantMap found = qv::db::StackSearches::searchAllTopLevelItems(stack_, true);
            reply({{"ERROR_CODE", 0}, {"FOLDERS", found.value("FetchedResultsKey")}});
        });
        return QStringLiteral("init");
    }
    QString searchFloder(const QString& with, MessageHandler reply, CommunicateError) override {
        queue_.async([this, with, reply] {
            const auto id = qv::db::ObjectID::fromURIRepresentation(with);
            const QVariantMap found =
                id ? qv::db::StackSearches::searchSubFolders(stack_, *id) : QVariantMap();
            reply({{"ERROR_CODE", 0}, {"FOLDERS", found.value("FetchedResultsKey", QVariantList())}});
        });
        return QStringLiteral("search");
    }

private:
    qv::db::DataStackManager& stack_;
    qv::SerialQueue queue_{"qv.bench.engine"};
};

// 400 top-level user folders, each the top of a chain of four opened folders.
void makeLibrary(qv::db::DataStackManager& stack) {
    stack.performAndWait([](qv::db::TransactionContext& t) {
        for (int i = 0; i < kTop; ++i) {
            std::shared_ptr<qv::db::QVFolderMO> parent;
            QString path = QStringLiteral("/bench/User %1").arg(i, 3, 10, QLatin1Char('0'));
            for (int level = 0; level <= kLevels; ++level) {
                auto f = t.create<qv::db::QVFolderMO>();
                const QString name = level == 0 ? QStringLiteral("User %1").arg(i, 3, 10, QLatin1Char('0'))
                                                : QStringLiteral("Level %1").arg(level);
                if (level > 0) path += "/" + name;
                f->setValue("folderType", qint64(2));
                f->setValue("name", name);
                f->setValue("indexPath", qv::db::fileURLForPath(path, true));
                f->setValue("isExpanded", true);
                f->setValue("isInTrash", false);
                f->setValue("isTopLevel", level == 0);
                f->setValue("sortIndex", qint64(level == 0 ? i : 0));
                if (parent) parent->addObject("subFolders", f);
                parent = f;
            }
        }
    });
}

// Every folder row is shown with its folders: no "Loading" row is left below This PC.
int shownFolders(const SidebarModel& model, const QModelIndex& parent) {
    int n = 0;
    for (int r = 0; r < model.rowCount(parent); ++r) {
        const QModelIndex i = model.index(r, 0, parent);
        if (i.data(SidebarModel::KindRole).toInt() == int(QVSidebarItemType::loading)) return -1;
        const int below = shownFolders(model, i);
        if (below < 0) return -1;
        n += 1 + below;
    }
    return n;
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir root;
    qv::bench::setPrivateHome(root.path());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qv::Defaults::setApplicationDomain(QStringLiteral("jp.co.quelt.bench.SidebarFirstLoad"));
    const int reps = std::max(3, argc > 1 ? std::atoi(argv[1]) : 3);
    if (argc > 2) kTop = std::max(1, std::atoi(argv[2]));

    auto stack = qv::db::DataStackManager::setUp(root.path() + "/data/Managed/QuvindraDazu.sqlite");
    makeLibrary(*stack);
    auto engine = std::make_shared<StoreEngine>(*stack);
    setFolderBus(engine);
    QVFolderActionCreator::setHooks({[] {}, [](FolderAlertWindow) {}, {}});
    const int total = kTop * (kLevels + 1);
    std::printf(
        "first folder load of %d user folders with %d levels below each (%d folders); %d repetitions\n", kTop,
        kLevels, total, reps);

    std::unique_ptr<QVHSidebarViewCtl> sidebar;
    bool complete = true;
    const FreshRun ours{[&] {
                            sidebar.reset();
                            qv::redux::QVStore::shared()->removeAllReducers();
                            qv::redux::QVStore::SharedStoreInfo::queue()->sync([] {});
                            engine->drain();
                            QCoreApplication::processEvents();
                            auto& m = QVFolderDataManager::shared();
                            std::lock_guard guard(m.lock);
                            m.clearTables();
                            m.loadingFolderCount = 0;
                            m.thisPCFolder->removeValue("subFolders");
                        },
                        [&] {
                            sidebar = std::make_unique<QVHSidebarViewCtl>();
                            sidebar->animatesExpansion = false;
                            sidebar->resize(218, 600);
                            sidebar->show();
                            sidebar->loadViewIfNeeded();
                            QDeadlineTimer deadline(600000);
                            while (shownFolders(*sidebar->model(), sidebar->model()->index(1, 0)) != total &&
                                   !deadline.hasExpired()) {
                                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                                QThread::usleep(200);
                            }
                            complete = complete && !deadline.hasExpired();
                        }};
    const FreshRun peer{{}, [&] {
                            const QVariantMap found =
                                qv::db::StackSearches::searchAllTopLevelItems(*stack, true);
                            benchmark::DoNotOptimize(found.size());
                        }};
    compareFreshRunByRun("first load, tree complete", reps, ours, peer, "the store's folder trees");
    std::printf("load %s\n", qv::bench::machineLoad().c_str());
    if (!complete) std::printf("the sidebar's tree did not complete\n");
    sidebar.reset();
    engine->drain();
    setFolderBus(nullptr);
    return complete ? 0 : 1;
}
