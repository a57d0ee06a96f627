// The summary and thumbnail collection views over 100,000 contents.
//
// 1. Scrolling the thumbnail grid (1000 × 800, 100 frames of 40 points each, painted): ours with the
//    page thumbnails decoded scaled on workers into the byte-bounded cache, against the same view
//    decoding each thumbnail in full on the GUI thread whenever a tile is bound. The thumbnails are
//    the library fixture's page thumbnails under 2,000 names (hard links), so every repetition scrolls
//    through pictures the cache has not seen.
// 2. A reload of the summary list, then of the thumbnail grid, from one list of 100,000 contents to
//    another (every tenth content retitled, a thousand new ones in place of a thousand gone; then a
//    thousand contents changed), grouped with one id-to-position map and applied as row diffs, against
//    a QStandardItemModel refilled with the same 100,000 rows in a shown QListView (in icon mode for
//    the grid: a rebuild and a model reset).
// 3. 1,000 visible-range lookups in the grid of 100,000 tiles: binary search over the section tops
//    against a linear scan of every tile's frame.
//
// contentlist_collection_bench [repetitions]   (default 5; medians and ranges printed)

#include "dazu/contentlist/QVHSummaryDataViewCtl.h"
#include "dazu/contentlist/QVHThumbnailLoader.h"
#include "dazu/contentlist/QVHThumbnailViewCtl.h"
#include "dazu/contentlist/SectionedLayout.h"
#include "qv/bench/Interleaved.h"
#include "qv/bench/PrivateHome.h"
#include "qv/bench/QuietCollection.h"
#include "qv/testing/LibraryFixture.h"

#include "QVDBManager/Entities.h"
#include "QVDBManager/ItemKeys.h"
#include "qv/defaults/Defaults.h"

#include <QApplication>
#include <QDir>
#include <QImageReader>
#include <QListView>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cstdio>
#include <random>
#include <unistd.h>

using namespace qv::dazu;
namespace K = qv::db::ItemKey::Text;

namespace {

constexpr int kContents = 100000;

QVariantMap contentOf(int i, const QString& thumbnail,
                      const QString& titlePrefix = QStringLiteral("Content")) {
    return {{QLatin1String(K::objectIdKey), QStringLiteral("x-qvstore://bench/Document/p%1").arg(i)},
            {QLatin1String(K::titleKey), QStringLiteral("%1 %2").arg(titlePrefix).arg(i)},
            {QLatin1String(K::docTypeKey), 1},
            {QLatin1String(K::processStatusKey), qv::db::QVContentProcessStatus::finished},
            {QLatin1String(K::thumbnailKey), thumbnail},
            {QLatin1String(K::modifiedDateKey),
             QDateTime(QDate(2026, 1, 1).addDays(i / 500), QTime(12, 0), QTimeZone::utc())}};
}

// The peer: each bound tile's thumbnail decoded in full on the GUI thread.
class SynchronousThumbnails : public QVHThumbnailViewCtl {
public:
    SynchronousThumbnails()
        : QVHThumbnailViewCtl(qv::bench::quietCollectionEnvironment(),
                              {[] { return QVariant(100.0); }, [](double) {}}) {}
    void fillItem(QVHCollectionItemRenderer& item, const QVHIndexPath& path) override {
        QVHThumbnailViewCtl::fillItem(item, path);
        QImageReader reader(item.thumbnail.fileInfo.value(QLatin1String(K::thumbnailKey)).toString());
        reader.setAutoTransform(true);
        item.thumbnail.image = reader.read();
        item.thumbnail.defaultTag = false;
    }
};

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir root;
    qv::bench::setPrivateHome(root.path());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qv::Defaults::setApplicationDomain(QStringLiteral("jp.co.quelt.bench.Collection"));
    const int reps = std::max(3, argc > 1 ? std::atoi(argv[1]) : 5);

    QString error;
    QDir().mkpath(root.filePath("library"));
    auto library = qv::testing::LibraryFixture::make(root.filePath("library"), &error);
    if (!library) {
        std::fprintf(stderr, "library fixture: %s\n", qPrintable(error));
        return 1;
    }
    QStringList sources;
    for (const auto& c : library->contents())
        if (!c.thumbnail.isEmpty() && QFileInfo(c.thumbnail).isFile()) sources << c.thumbnail;
    if (sources.isEmpty()) {
        std::fprintf(stderr, "the library fixture made no thumbnails\n");
        return 1;
    }
    QDir().mkpath(root.filePath("thumbs"));
    QStringList thumbnails;
    for (int i = 0; i < 2000; ++i) {
        const QString name = root.filePath(QStringLiteral("thumbs/t%1.jpg").arg(i));
        if (::link(sources[i % sources.size()].toLocal8Bit(), name.toLocal8Bit()) != 0) return 1;
        thumbnails << name;
    }
    QVariantList listA, listB, listC;
    listA.reserve(kContents);
    listB.reserve(kContents);
    listC.reserve(kContents);
    for (int i = 0; i < kContents; ++i) {
        listA << contentOf(i, thumbnails[i % thumbnails.size()]);
        const int j = i < 1000 ? kContents + i : i;
        listB << contentOf(j, thumbnails[j % thumbnails.size()],
                           i % 10 ? QStringLiteral("Content") : QStringLiteral("Retitled"));
        // A thousand contents changed, spread over the list.
        listC << contentOf(i, thumbnails[i % thumbnails.size()],
                           i % 100 ? QStringLiteral("Content") : QStringLiteral("Changed"));
    }
    std::printf(
        "collection views, %d contents (%lld page thumbnails under %lld names): %d repetitions, medians "
        "[min-max]\n",
        kContents, qlonglong(sources.size()), qlonglong(thumbnails.size()), reps);

    // 1. Scrolling.
    {
        QVHThumbnailViewCtl ours(qv::bench::quietCollectionEnvironment(),
                                 {[] { return QVariant(100.0); }, [](double) {}});
        SynchronousThumbnails peer;
        for (QVHCollectionViewCtl* ctl : std::initializer_list<QVHCollectionViewCtl*>{&ours, &peer}) {
            ctl->view()->resize(1000, 800);
            ctl->view()->show();
            ctl->setDataSource(listA);
        }
        peer.eventView()->setThumbnailLoader(nullptr);
        std::mt19937 random(3);
        constexpr int kFrames = 100;
        auto scroll = [&](QVHCollectionViewCtl& ctl, qreal from) {
            QVHSummaryAndThumbnailEventView& view = *ctl.eventView();
            for (int f = 0; f < kFrames; ++f) {
                view.scrollToY(from + f * 40);
                view.viewport()->repaint();
            }
        };
        std::vector<qreal> starts;
        for (int r = 0; r < reps; ++r)
            starts.push_back(qreal(random() % 2000000));
        int rep = 0, peerRep = 0;
        qv::bench::compareInterleaved(
            "scroll 100 frames of the grid (per 100)", reps,
            [&] {
                // A fresh cache for every pass.
                QVHThumbnailLoader loader;
                ours.eventView()->setThumbnailLoader(&loader);
                scroll(ours, starts[size_t(rep++)]);
                ours.eventView()->setThumbnailLoader(nullptr);
            },
            [&] { scroll(peer, starts[size_t(peerRep++)]); }, "async cache", "sync full decode");
    }

    // 2. A reload of the summary list and of the thumbnail grid: to a list with every tenth content
    //    retitled and a thousand replaced, and to one with a thousand contents changed. The peer's
    //    list view shows its rows as the grid's icons for the grid.
    auto reload = [&](const char* label, QVHCollectionViewCtl& ours, const QVariantList& other, bool grid) {
        ours.view()->resize(1000, 800);
        ours.view()->show();
        ours.eventView()->setThumbnailLoader(nullptr);
        ours.setDataSource(listA);
        QStandardItemModel model;
        QListView list;
        list.setUniformItemSizes(true);
        if (grid) list.setViewMode(QListView::IconMode);
        list.setModel(&model);
        list.resize(1000, 800);
        list.show();
        bool flip = false, peerFlip = false;
        qv::bench::compareInterleaved(
            label, reps,
            [&] {
                flip = !flip;
                ours.setDataSource(flip ? other : listA);
                QApplication::processEvents();
            },
            [&] {
                peerFlip = !peerFlip;
                const QVariantList& l = peerFlip ? other : listA;
                model.clear();
                QList<QStandardItem*> rows;
                rows.reserve(l.size());
                for (const QVariant& v : l) {
                    auto* item = new QStandardItem(v.toMap().value(QLatin1String(K::titleKey)).toString());
                    item->setData(v, Qt::UserRole + 1);
                    rows << item;
                }
                model.invisibleRootItem()->appendRows(rows);
                QApplication::processEvents();
            },
            "grouped model diff", "QStandardItemModel reset");
    };
    for (const auto& [label, other] :
         {std::pair{"summary reload, 100,000 contents", &listB},
          std::pair{"summary reload, 100,000 contents, 1,000 changed", &listC}}) {
        QVHSummaryDataViewCtl ours(qv::bench::quietCollectionEnvironment());
        reload(label, ours, *other, false);
    }
    for (const auto& [label, other] :
         {std::pair{"thumbnail reload, 100,000 contents", &listB},
          std::pair{"thumbnail reload, 100,000 contents, 1,000 changed", &listC}}) {
        QVHThumbnailViewCtl ours(qv::bench::quietCollectionEnvironment(),
                                 {[] { return QVariant(100.0); }, [](double) {}});
        reload(label, ours, *other, true);
    }

    // 3. Visible-range lookups.
    {
        SectionedLayout layout = SectionedLayout::thumbnail(100, true, false);
        std::vector<qint64> counts(200, kContents / 200);
        layout.prepare(1000, counts);
        std::mt19937 random(5);
        std::vector<QRectF> rects;
        for (int i = 0; i < 1000; ++i)
            rects.emplace_back(0, qreal(random() % int(layout.contentHeight() - 800)), 1000, 800);
        size_t sink = 0;
        qv::bench::compareInterleaved(
            "1,000 visible-range lookups, 100,000 tiles", reps,
            [&] {
                for (const QRectF& r : rects)
                    sink += layout.itemsInRect(r).size();
            },
            [&] {
                for (const QRectF& r : rects) {
                    size_t n = 0;
                    for (int s = 0; s < layout.numberOfSections(); ++s)
                        for (qint64 j = 0; j < layout.numberOfItems(s); ++j)
                            if (layout.itemFrame({j, s})->intersects(r)) ++n;
                    sink += n;
                }
            },
            "binary search", "linear scan", 3);
        if (sink == 0) std::printf("(nothing found)\n");
    }
    return 0;
}
