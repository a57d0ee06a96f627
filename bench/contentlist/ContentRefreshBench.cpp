// The content area following the Files slice.
//
// 1. A Files change of 1,000 updated contents into 10,000 and 100,000 listed ones (merged into the
//    slice as its reducer merges a change set), until the shown list is current, the area showing the
//    old list before. Ours: the area's reaction (the slice's revision says the list was touched, the
//    places the merge tells it replaced are compared, the list is pushed) into the home window's
//    summary list, which groups it and applies the change as row changes by id. Peer A, the plain
//    reading: both arrays compared element by element as copies that share nothing, up to the first
//    difference, then the list model reset. Peer B: a QStandardItemModel filled anew. Peer C, the plain
//    reading told as ours tells it: every record of the copies compared and each changed row told as a
//    change of that row, where a reset tells every view and observer that all rows changed (Qt's item
//    views drop their selection and persistent indexes on it). Every side's model is shown by the
//    home window's summary collection view: ours in the summary list itself, each peer's model through the
//    same view class, reloaded on its reset and its changed rows drawn again. Beside them, the least
//    any change in place has to read: each replaced record's id and the value its group is told by
//    (the scan information's date), from the old list and the new, read ahead as ours reads them;
//    nothing is changed or drawn.
// 2. 100 progress ticks over 100,000 listed contents (the list itself unchanged): ours against the
//    plain reading's deep comparison on every tick.
// 3. Ten search keys typed 50 ms apart, each answered at once with a shorter list: reloads of the
//    shown list and the time from the last key to the final list, ours (a burst of search results
//    gives one reload per delay with the newest list) against one delayed reload per result.
//
// contentlist_refresh_bench [repetitions]   (default 5; medians and ranges printed)

#include "dazu/contentlist/QVHContentItemChoice.h"
#include "dazu/contentlist/QVHFileListViewCtl.h"
#include "dazu/contentlist/QVHGroupedContentModel.h"
#include "dazu/contentlist/QVHSummaryDataViewCtl.h"
#include "dazu/state/FileMerge.h"
#include "qv/bench/Interleaved.h"
#include "qv/bench/PrivateHome.h"
#include "qv/bench/QuietCollection.h"

#include "QVDBManager/ItemKeys.h"
#include "qv/defaults/Defaults.h"
#include "qv/plist/ReadAhead.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace qv::dazu;

namespace {

// A plain list model over content records; a row's record is its ContentRole.
class ContentsModel : public QAbstractListModel {
public:
    int rowCount(const QModelIndex& = {}) const override { return int(rows_.size()); }
    QVariant data(const QModelIndex& index, int role) const override {
        if (index.row() >= rows_.size()) return {};
        if (role == QVHGroupedContentModel::ContentRole) return rows_[index.row()];
        if (role != Qt::DisplayRole) return {};
        return rows_[index.row()].toMap().value(QStringLiteral("title"));
    }
    void reset(const QVariantList& next) {
        beginResetModel();
        rows_ = next;
        endResetModel();
    }
    // One row's record replaced in place, told to the views as a change of that row.
    void setRow(int row, const QVariant& record) {
        rows_[row] = record;
        emit dataChanged(index(row), index(row));
    }

private:
    QVariantList rows_;
};

// A peer's list model shown in the summary list's own collection view: its rows are one section,
// each filled as the summary list fills its rows, and a reset of the model reloads the view.
class ShownModel : public QVHCollectionViewDataSource {
public:
    explicit ShownModel(QAbstractItemModel* model) : model_(model), view_(QVHCollectionStyle::summary) {
        view_.setDataSource(this);
        view_.setThumbnailLoader(nullptr);
        // As the view follows its own model: a change of the rows reloads it once, on the next turn.
        QObject::connect(model, &QAbstractItemModel::modelReset, &view_, [this] { reloadSoon(); });
        QObject::connect(model, &QAbstractItemModel::layoutChanged, &view_, [this] { reloadSoon(); });
        QObject::connect(model, &QAbstractItemModel::rowsInserted, &view_, [this] { reloadSoon(); });
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, &view_, [this] { reloadSoon(); });
        // A changed row is drawn again where it is in sight, on the next turn.
        QObject::connect(model, &QAbstractItemModel::dataChanged, &view_,
                         [this](const QModelIndex& from, const QModelIndex& to) {
                             for (int row = from.row(); row <= to.row(); ++row)
                                 changed_.push_back(QVHIndexPath{row, 0});
                             refillSoon();
                         });
        view_.resize(400, 600);
        view_.show();
    }
    int numberOfSections() override { return model_->rowCount() ? 1 : 0; }
    qint64 numberOfItemsInSection(int section) override { return section == 0 ? model_->rowCount() : 0; }
    void fillItem(QVHCollectionItemRenderer& item, const QVHIndexPath& path) override {
        const QModelIndex index = model_->index(int(path.item), 0);
        QVariant record = index.data(QVHGroupedContentModel::ContentRole);
        if (!record.isValid()) record = QVariantMap{{QStringLiteral("title"), index.data()}};
        const QVHGroupedList one{QVariantList{record}};
        item.summary = QVHContentItemChoice::summaryItem(one, {0, 0}, {}, false, true);
        item.summary.fileInfo = record.toMap();
        item.identifier = item.summary.identifier;
    }
    std::optional<QString> headerTitle(int) override { return std::nullopt; }
    void didChangeSelection(const QList<QVHIndexPath>&, const QList<QVHIndexPath>&) override {}

    const QVHSummaryAndThumbnailEventView& view() const { return view_; }

private:
    void reloadSoon() {
        if (pending_) return;
        pending_ = true;
        QMetaObject::invokeMethod(
            &view_,
            [this] {
                pending_ = false;
                view_.reloadData();
            },
            Qt::QueuedConnection);
    }
    void refillSoon() {
        if (refillPending_) return;
        refillPending_ = true;
        QMetaObject::invokeMethod(
            &view_,
            [this] {
                refillPending_ = false;
                view_.reloadItems(std::exchange(changed_, {}));
            },
            Qt::QueuedConnection);
    }
    QAbstractItemModel* model_;
    QVHSummaryAndThumbnailEventView view_;
    bool pending_ = false;
    bool refillPending_ = false;
    QList<QVHIndexPath> changed_;
};

// The home window's summary list, counting the lists the area pushes into it.
class CountedSummary : public QVHSummaryDataViewCtl {
public:
    CountedSummary() : QVHSummaryDataViewCtl(qv::bench::quietCollectionEnvironment()) {
        eventView()->setThumbnailLoader(nullptr);
    }
    void setDataSource(const QVariantList& contents) override {
        ++reloads;
        last = contents.size();
        QVHSummaryDataViewCtl::setDataSource(contents);
    }
    int reloads = 0;
    qsizetype last = -1;
};

QVariantMap record(int i, int generation) {
    return {{"objectId", QStringLiteral("x-qvstore://bench/Content/p%1").arg(i)},
            {"title", QStringLiteral("Content %1 v%2").arg(i).arg(generation)},
            {"docType", 1 + i % 4},
            {"fileType", 1},
            {"isFavorite", i % 7 == 0},
            {"fullPath", QStringLiteral("/bench/%1.pdf").arg(i)}};
}

QVariantList listOf(int n) {
    QVariantList list;
    list.reserve(n);
    for (int i = 0; i < n; ++i)
        list << record(i, 0);
    return list;
}

// A deep copy that shares nothing with the original, as two arrays built apart.
QVariantList deepCopy(const QVariantList& list) {
    QVariantList out;
    out.reserve(list.size());
    for (const QVariant& v : list) {
        QVariantMap m;
        const QVariantMap src = v.toMap();
        for (auto it = src.begin(); it != src.end(); ++it)
            m.insert(QString(it.key().constData(), it.key().size()), it.value());
        out << m;
    }
    return out;
}

QVHFileListViewCtl::Services quietServices() {
    QVHFileListViewCtl::Services s = QVHFileListViewCtl::defaultServices();
    s.store = [] { return qv::redux::StorePtr<qv::redux::StateDict>(); };
    s.initMetaData = [](const QStringList&, std::function<void(const QVariantMap&)>) {};
    s.cancelSearch = [] {};
    s.storedSearch = [] { return std::optional<QVHSearchDataModel>(); };
    s.makeFirstResponderIfNeeds = [](std::function<QWidget*()>) {};
    s.scanSpecLog = [](const QStringList&) {};
    s.makeProgressView = nullptr;
    return s;
}

struct Range {
    double median, lo, hi;
};
Range rangeOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

// Every event the work before posted, delivered: a view's deferred layout posts its repaint, which
// comes in a later pass. Each side's timing ends with its own and begins after the other's.
void settle() {
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

void waitMs(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir root;
    qv::bench::setPrivateHome(root.path());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qv::Defaults::setApplicationDomain(QStringLiteral("jp.co.quelt.bench.ContentRefresh"));
    const int reps = std::max(3, argc > 1 ? std::atoi(argv[1]) : 5);
    auto* defaults = qv::Defaults::standard();
    defaults->setValue(QStringLiteral("isQcloud"), false);
    defaults->setValue(QStringLiteral("currentIndexListModeTagKey"), 3);
    defaults->setValue(QStringLiteral("currentViewModeTag"), 0);

    ContentListFactories factories = standInListFactories();
    CountedSummary* shown = nullptr;
    factories.summary = [&shown] {
        auto list = std::make_unique<CountedSummary>();
        shown = list.get();
        return list;
    };
    QVHFileListViewCtl area(quietServices(), factories);
    area.loadViewIfNeeded();
    area.resize(400, 600);
    area.show();
    QCoreApplication::processEvents();

    std::printf("content area refresh: %d repetitions, medians [min-max]\n", reps);
    for (int n : {10000, 100000}) {
        std::vector<double> ours, plain, standard, compared, checks;
        for (int r = 0; r < reps; ++r) {
            QVFilesModel old;
            old.filesModel = listOf(n);
            markFilesChanged(old);
            // The edit reaches the slice as the store's change set, merged as its reducer merges it.
            QVariantList updated;
            for (int i = 0; i < 1000; ++i) {
                const int at = int((qint64(i) * 7919) % n);
                updated << record(at, r + 1);
            }
            QVFilesModel next =
                *mergeDatatoFilesModel(old, QVariantMap{{QLatin1String(ChangeKey::Updated), updated}}, true);
            markFilesChanged(next);
            next.strUpdateWithActionType = QStringLiteral("##ActionType-File-editMata##");
            // The previous repetition's lists are freed before the timing, on every side.
            ContentsModel plainModel, comparedModel;
            QStandardItemModel items;
            // Every side's model is shown by the summary list's collection view, so that a change
            // costs what it costs shown.
            ShownModel plainView(&plainModel), itemsView(&items), comparedView(&comparedModel);
            plainModel.reset(old.filesModel);
            comparedModel.reset(old.filesModel);
            // The views' first layout is set-up, not timed.
            settle();
            const QVariant oldValue = QVariant::fromValue(old), nextValue = QVariant::fromValue(next);
            // The area shows the old list, as it did before the change.
            area.reactToFiles(QVariant(), oldValue);
            QCoreApplication::processEvents();
            const QVariantList a = deepCopy(old.filesModel), b = deepCopy(next.filesModel);
            auto runOurs = [&] {
                settle();
                ours.push_back(qv::bench::millisOf([&] {
                    area.reactToFiles(oldValue, nextValue);
                    settle();
                }));
                if (shown->last != n || !shown->eventView()->isVisible() ||
                    shown->eventView()->rendererCount() == 0)
                    std::abort();
            };
            auto runPlain = [&] {
                settle();
                plain.push_back(qv::bench::millisOf([&] {
                    if (!(a == b)) plainModel.reset(b);
                    settle();
                }));
            };
            // Told as ours tells it: every changed row found and told as a change of that row.
            auto runCompared = [&] {
                settle();
                compared.push_back(qv::bench::millisOf([&] {
                    for (qsizetype i = 0; i < a.size(); ++i)
                        if (!(a[i] == b[i])) comparedModel.setRow(int(i), b[i]);
                    settle();
                }));
            };
            // The ids and group values of the replaced places alone, the places as the merge tells them.
            if (!next.replaced) std::abort();
            const std::vector<qsizetype>& places = next.replaced->places;
            auto runChecks = [&] {
                settle();
                const QString idKey = QLatin1String(qv::db::ItemKey::Text::objectIdKey),
                              infoKey = QLatin1String(qv::db::ItemKey::Text::scanInfoKey),
                              dateKey = QLatin1String(qv::db::ItemKey::Text::scanInfoCreateDateKey);
                const auto groupOf = [&](const QVariantMap& m) {
                    const auto info = m.constFind(infoKey);
                    return info == m.cend() ? QVariant() : info->toMap().value(dateKey);
                };
                int kept = 0;
                checks.push_back(qv::bench::millisOf([&] {
                    const QVariantList &was = old.filesModel, &now = next.filesModel;
                    for (size_t k = 0; k < places.size(); ++k) {
                        if (const size_t far = k + size_t(qv::plist::kReadAheadFar); far < places.size()) {
                            qv::plist::askForRecord(was[places[far]]);
                            qv::plist::askForRecord(now[places[far]]);
                        }
                        if (const size_t near = k + size_t(qv::plist::kReadAheadNear); near < places.size()) {
                            qv::plist::askForEntries(was[places[near]]);
                            qv::plist::askForEntries(now[places[near]]);
                        }
                        const QVariantMap& a = *static_cast<const QVariantMap*>(was[places[k]].constData());
                        const QVariantMap& b = *static_cast<const QVariantMap*>(now[places[k]].constData());
                        const auto ia = a.constFind(idKey), ib = b.constFind(idKey);
                        kept += ia != a.cend() && ib != b.cend() && *ia == *ib && groupOf(a) == groupOf(b);
                    }
                }));
                if (kept != int(places.size())) std::abort();
            };
            auto runStandard = [&] {
                settle();
                standard.push_back(qv::bench::millisOf([&] {
                    items.clear();
                    for (const QVariant& v : next.filesModel)
                        items.appendRow(
                            new QStandardItem(v.toMap().value(QStringLiteral("title")).toString()));
                    settle();
                }));
                for (const ShownModel* v : {&plainView, &itemsView, &comparedView})
                    if (v->view().visibleItems().empty()) std::abort();
            };
            if (r % 2) {
                runPlain();
                runChecks();
                runCompared();
                runStandard();
                runOurs();
            } else {
                runOurs();
                runStandard();
                runCompared();
                runChecks();
                runPlain();
            }
        }
        const Range o = rangeOf(ours), p = rangeOf(plain), s = rangeOf(standard);
        std::printf("1,000 updates into %6d  ours %8.2f ms [%.2f-%.2f]  deep compare + reset %8.2f ms "
                    "[%.2f-%.2f]  QStandardItemModel reset %8.2f ms [%.2f-%.2f]  ratio ours/deep %.2f\n",
                    n, o.median, o.lo, o.hi, p.median, p.lo, p.hi, s.median, s.lo, s.hi, o.median / p.median);
        const Range c = rangeOf(compared);
        std::printf("1,000 updates into %6d  ours %8.2f ms  every record compared + changed rows %8.2f ms "
                    "[%.2f-%.2f]  ratio ours/compared %.2f\n",
                    n, o.median, c.median, c.lo, c.hi, o.median / c.median);
        const Range k = rangeOf(checks);
        std::printf("1,000 updates into %6d  the replaced records' ids and group values read alone %8.2f ms "
                    "[%.2f-%.2f]  ratio to the deep compare %.2f\n",
                    n, k.median, k.lo, k.hi, k.median / p.median);
    }

    {
        const int n = 100000;
        QVFilesModel running;
        running.filesModel = listOf(n);
        markFilesChanged(running);
        running.isShowProgress = true;
        const QVariantList copyA = deepCopy(running.filesModel), copyB = deepCopy(running.filesModel);
        std::vector<double> ours, plain;
        for (int r = 0; r < reps; ++r) {
            auto tick = [&](int i) {
                QVFilesModel a = running, b = running;
                a.progressInfo = {{"COMPLETE_COUNT", i}};
                b.progressInfo = {{"COMPLETE_COUNT", i + 1}};
                return std::pair{QVariant::fromValue(a), QVariant::fromValue(b)};
            };
            std::vector<std::pair<QVariant, QVariant>> ticks;
            for (int i = 0; i < 100; ++i)
                ticks.push_back(tick(i));
            auto runOurs = [&] {
                ours.push_back(qv::bench::millisOf([&] {
                    for (const auto& [o, nv] : ticks)
                        area.reactToFiles(o, nv);
                }));
            };
            auto runPlain = [&] {
                plain.push_back(qv::bench::millisOf([&] {
                    int equal = 0;
                    for (int i = 0; i < 100; ++i)
                        equal += copyA == copyB;
                    if (equal != 100) std::abort();
                }));
            };
            if (r % 2) {
                runPlain();
                runOurs();
            } else {
                runOurs();
                runPlain();
            }
        }
        const Range o = rangeOf(ours), p = rangeOf(plain);
        std::printf(
            "100 progress ticks over %6d  ours %8.2f ms [%.2f-%.2f]  deep compare on every tick %8.2f ms "
            "[%.2f-%.2f]  ratio %.3f\n",
            n, o.median, o.lo, o.hi, p.median, p.lo, p.hi, o.median / p.median);
    }

    {
        // Ten keys 50 ms apart; each key's search answers at once with a list 1,000 shorter.
        std::vector<double> finalMs;
        std::vector<int> reloads;
        for (int r = 0; r < reps; ++r) {
            QVFilesModel value;
            value.filesModel = listOf(20000);
            markFilesChanged(value);
            area.reactToFiles(QVariant(), QVariant::fromValue(value));
            waitMs(150);
            const int before = shown->reloads;
            QElapsedTimer sinceLast;
            for (int key = 0; key < 10; ++key) {
                QVFilesModel next = value;
                next.filesModel = next.filesModel.mid(0, 20000 - 1000 * (key + 1));
                next.strUpdateWithActionType = QStringLiteral("##ActionType-File-search##");
                markFilesChanged(next);
                area.reactToFiles(QVariant::fromValue(value), QVariant::fromValue(next));
                value = next;
                sinceLast.start();
                if (key < 9) waitMs(50);
            }
            while (shown->last != 10000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            finalMs.push_back(double(sinceLast.nsecsElapsed()) / 1e6);
            reloads.push_back(shown->reloads - before);
        }
        const Range f = rangeOf(finalMs);
        std::sort(reloads.begin(), reloads.end());
        std::printf(
            "ten search keys 50 ms apart  ours: %d reloads [%d-%d], final list %.1f ms after the last key "
            "[%.1f-%.1f]  one delayed reload per result: 10 reloads, final list 100 ms after the last key\n",
            reloads[reloads.size() / 2], reloads.front(), reloads.back(), f.median, f.lo, f.hi);
    }
    return 0;
}
