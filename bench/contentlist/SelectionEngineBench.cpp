// The selection rules of the summary and thumbnail views.
//
// 1. Completing a selection box drawn over 10,000 tiles all in sight (a grid 16 tiles wide): ours finds
//    the tiles holding a point of the 3 × 4 sampling grid from the frames the layout gives for the box,
//    by arithmetic per tile; the peer asks the layout's hit test (a binary search over the section
//    tops and arithmetic in the section) for each of the grid's 17 million points.
// 2. Type-select over 100,000 titles, twenty key presses that end on the last title: ours upper-cases
//    the titles once for the list (as after its reload) and scans them per key; the peer upper-cases
//    every title it passes at every key press, as the rule reads.
//
// contentlist_selection_engine_bench [repetitions]   (default 5; medians and ranges printed)

#include "dazu/contentlist/QVHCollectionSelectionEngine.h"
#include "dazu/contentlist/QVHGroupedDataSource.h"
#include "dazu/contentlist/SectionedLayout.h"
#include "qv/bench/Interleaved.h"
#include "qv/bench/PrivateHome.h"

#include "QVDBManager/ItemKeys.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace qv::dazu;
namespace K = qv::db::ItemKey::Text;

namespace {

QVHGroupedList contents(int count, int perSection) {
    QVHGroupedList data;
    for (int i = 0; i < count; ++i) {
        if (i % perSection == 0) data << QVariantList();
        data.last() << QVariantMap{
            {QLatin1String(K::objectIdKey), QStringLiteral("c%1").arg(i)},
            {QLatin1String(K::titleKey), QStringLiteral("Scan %1 of the year").arg(i)}};
    }
    return data;
}

struct Rules {
    QVHGroupedList data;
    QList<QVHIndexPath> selected;
    SectionedLayout layout;
    QRectF visible;
    QVHSelectionDefaults defaults{[](const QVariantMap&) {}, [](const QString&) { return QVariant(); }};
    QVHSelectionRecords records{&defaults};
    QVHSectionedLayoutGeometry geometry{layout, [this] { return visible; }};
    QVHCollectionSelectionEngine engine{records, geometry};
    explicit Rules(QVHGroupedList d) : data(std::move(d)) {
        records.subCollectionViewFlag = 2;
        records.getCollectionViewDataSource = [this] { return data; };
        records.selectionIndexPaths = [this] { return selected; };
    }
};

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir root;
    qv::bench::setPrivateHome(root.path());
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int reps = std::max(3, argc > 1 ? std::atoi(argv[1]) : 5);
    std::printf("selection rules: %d repetitions, medians [min-max]\n", reps);

    // 10,000 tiles in 20 day sections, 16 to a row, all in sight.
    Rules grid(contents(10000, 500));
    grid.layout = SectionedLayout::thumbnail(100, true, false);
    std::vector<qint64> counts;
    for (const QVariantList& s : grid.data)
        counts.push_back(s.size());
    grid.layout.prepare(16 * 124 + 4, counts);
    grid.visible = QRectF(0, 0, grid.layout.width(), grid.layout.contentHeight());
    const QRectF box(1, 1, grid.layout.width() - 2, grid.layout.contentHeight() - 2);
    std::size_t a = 0, b = 0;
    qv::bench::compareInterleaved(
        "selection box over 10,000 tiles", reps, [&] { a = grid.engine.itemsOnSamplingGrid(box).size(); },
        [&] { b = grid.engine.itemsOnSamplingGridByHitTest(box).size(); }, "frames by arithmetic",
        "hit test per sample");
    if (a != b || a != 10000) std::printf("tiles differ: %zu against %zu\n", a, b);

    // 100,000 titles; the twenty presses end on "Scan 99999".
    Rules list(contents(100000, 1000));
    const QString wanted = QStringLiteral("scan 99999 of the year");
    const QString key = QLatin1String(K::titleKey);
    std::optional<QVHIndexPath> ours, peer;
    qv::bench::compareInterleaved(
        "type-select, 20 keys over 100,000 titles", reps,
        [&] {
            list.engine.dataReloaded();
            for (int n = 1; n <= 20; ++n)
                ours = list.engine.typeSelectMatch(wanted.left(n));
        },
        [&] {
            for (int n = 1; n <= 20; ++n) {
                const QString typed = wanted.left(n).toUpper();
                peer.reset();
                const QVHGroupedList data = list.data;
                for (qint64 s = 0; s < data.size() && !peer; ++s)
                    for (qint64 i = 0; i < data[s].size(); ++i) {
                        const QVariant title = data[s][i].toMap().value(key);
                        if (title.typeId() == QMetaType::QString &&
                            title.toString().toUpper().startsWith(typed)) {
                            peer = QVHIndexPath{i, s};
                            break;
                        }
                    }
            }
        },
        "upper-cased per reload", "upper-cased per key");
    if (!ours || ours != peer) std::printf("matches differ\n");
    return 0;
}
