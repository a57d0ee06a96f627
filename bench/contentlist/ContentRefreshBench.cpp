// The content area following the Files slice.
//
// 1. A Files change of 1,000 updated contents into 10,000 and 100,000 listed ones, until the shown
//    list is current, the area showing the old list before. Ours: the area's reaction (the slice's
//    revision says the list was touched, the arrays are compared once, the list is pushed) into a
//    list model that applies the change as row changes by id. Peer A, the plain reading: both arrays
//    compared element by element as copies that share nothing, then the list model reset. Peer B: a
//    QStandardItemModel filled anew. Every side's model is shown by the same list view, whose rows
//    are of one size and which follows changed rows without laying the whole list out again.
// 2. 100 progress ticks over 100,000 listed contents (the list itself unchanged): ours against the
//    plain reading's deep comparison on every tick.
// 3. Ten search keys typed 50 ms apart, each answered at once with a shorter list: reloads of the
//    shown list and the time from the last key to the final list, ours (a burst of search results
//    gives one reload per delay with the newest list) against one delayed reload per result.
//
// contentlist_refresh_bench [repetitions]   (default 5; medians and ranges printed)

#include "dazu/contentlist/QVHFileListViewCtl.h"
#include "qv/bench/Interleaved.h"
#include "qv/bench/PrivateHome.h"

#include "qv/defaults/Defaults.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace qv::dazu;

namespace {

// A list model over content records.
class ContentsModel : public QAbstractListModel {
public:
    int rowCount(const QModelIndex& = {}) const override { return int(rows_.size()); }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || index.row() >= rows_.size()) return {};
        return rows_[index.row()].toMap().value(QStringLiteral("title"));
    }
    // Same ids in the same order: row changes for the records that differ; else a reset.
    void applyByRows(const QVariantList& next) {
        if (next.size() != rows_.size()) return reset(next);
        const QString id = QStringLiteral("objectId");
        QList<int> changed;
        // Read through a const view: the rows share their array with the pushed list.
        const QVariantList& rows = rows_;
        for (qsizetype i = 0; i < next.size(); ++i) {
            if (QVHContentRecords::sameRecord(next[i], rows[i])) continue;
            if (next[i].toMap().value(id) != rows[i].toMap().value(id)) return reset(next);
            changed << int(i);
        }
        rows_ = next;
        // One signal over the span of the changed rows.
        if (!changed.isEmpty()) emit dataChanged(index(changed.first()), index(changed.last()));
    }
    void reset(const QVariantList& next) {
        beginResetModel();
        rows_ = next;
        endResetModel();
    }

private:
    QVariantList rows_;
};

// A list view of rows of one size that follows changed rows as the home window's collection views
// do: it repaints what it shows and lays the list out again only when the row that gives every row
// its size (Qt measures the last one) changed. A plain QListView in list mode lays out all its rows
// again on any change of data, as on a reset (and without that, Qt would look up the place of every
// row of the span to repaint it).
class OneRowSizeListView : public QListView {
public:
    OneRowSizeListView() {
        setUniformItemSizes(true);
        resize(400, 600);
    }

protected:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles) override {
        const bool measuredRowChanged = !model() || topLeft.parent() != rootIndex() ||
                                        bottomRight.row() >= model()->rowCount(rootIndex()) - 1;
        if (viewMode() != ListMode || !uniformItemSizes() || measuredRowChanged)
            return QListView::dataChanged(topLeft, bottomRight, roles);
        if (topLeft == bottomRight) return QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
        viewport()->update();
    }
};

// The summary list in the bench: its pushes go into the model.
class ModelList : public QVHStandInList {
public:
    ModelList() : QVHStandInList(QStringLiteral("summary")) {}
    void setDataSource(const QVariantList& contents) override {
        ++reloads;
        model.applyByRows(contents);
        last = contents.size();
    }
    ContentsModel model;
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
    ModelList* shown = nullptr;
    factories.summary = [&shown] {
        auto list = std::make_unique<ModelList>();
        shown = list.get();
        return list;
    };
    QVHFileListViewCtl area(quietServices(), factories);
    area.loadViewIfNeeded();
    OneRowSizeListView shownView;
    shownView.setModel(&shown->model);
    shownView.show();
    QCoreApplication::processEvents();

    std::printf("content area refresh: %d repetitions, medians [min-max]\n", reps);
    for (int n : {10000, 100000}) {
        std::vector<double> ours, plain, standard;
        for (int r = 0; r < reps; ++r) {
            QVFilesModel old;
            old.filesModel = listOf(n);
            markFilesChanged(old);
            QVFilesModel next = old;
            for (int i = 0; i < 1000; ++i) {
                const int at = int((qint64(i) * 7919) % n);
                next.filesModel[at] = record(at, r + 1);
            }
            markFilesChanged(next);
            next.strUpdateWithActionType = QStringLiteral("##ActionType-File-editMata##");
            // The previous repetition's lists are freed before the timing, on every side.
            shown->model.reset(old.filesModel);
            ContentsModel plainModel;
            plainModel.reset(old.filesModel);
            QStandardItemModel items;
            // Every side's model is shown by a list view, so that a reset costs what it costs shown.
            OneRowSizeListView plainView, itemsView;
            for (QListView* v : {&plainView, &itemsView})
                v->show();
            plainView.setModel(&plainModel);
            itemsView.setModel(&items);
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
                if (shown->last != n) std::abort();
            };
            auto runPlain = [&] {
                settle();
                plain.push_back(qv::bench::millisOf([&] {
                    if (!(a == b)) plainModel.reset(b);
                    settle();
                }));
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
            };
            if (r % 2) {
                runPlain();
                runStandard();
                runOurs();
            } else {
                runOurs();
                runPlain();
                runStandard();
            }
        }
        const Range o = rangeOf(ours), p = rangeOf(plain), s = rangeOf(standard);
        std::printf("1,000 updates into %6d  ours %8.2f ms [%.2f-%.2f]  deep compare + reset %8.2f ms "
                    "[%.2f-%.2f]  QStandardItemModel reset %8.2f ms [%.2f-%.2f]  ratio ours/deep %.2f\n",
                    n, o.median, o.lo, o.hi, p.median, p.lo, p.hi, s.median, s.lo, s.hi, o.median / p.median);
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
        std::printf("100 progress ticks over %6d  ours %8.2f ms [%.2f-%.2f]  deep compare per tick %8.2f ms "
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
