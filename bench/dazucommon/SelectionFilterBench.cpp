// The selected-contents filter on 100,000 listed contents with 1, 1,000 and 100,000 selected: ours
// looks each content up in a hash set of the selected ids; the peer, in the same run, scans the
// selected list for every listed content (a contains() per content). Ours builds its id index once
// per list, on the first call after the list changed; that cost is printed on its own line. Both give the
// same contents in the same order, checked before timing.
//
// dazucommon_bench [repetitions]   (default 5; the peer's 100,000 × 100,000 scan runs once)

#include "BenchCompare.h"

#include "dazu/common/Routes/MainWindowQueries.h"

#include "QVDBManager/AttributeKey.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kListed = 100000;

QString objectId(int i) {
    return QStringLiteral("x-qvstore://4F1C2D3E/Content/p%1").arg(i);
}

QVariantList listedContents() {
    QVariantList list;
    list.reserve(kListed);
    for (int i = 1; i <= kListed; ++i)
        list.append(QVariantMap{{qv::db::QVItemAttributeKey::objectIdKey.key(), objectId(i)},
                                {QStringLiteral("isFavorite"), i % 2 == 0},
                                {QStringLiteral("title"), QStringLiteral("Scan %1").arg(i)}});
    return list;
}

QVariantList scanFilter(const QVariantList& files, const QStringList& ids) {
    const QString key = qv::db::QVItemAttributeKey::objectIdKey.key();
    QVariantList out;
    for (const QVariant& item : files) {
        const QVariant id = item.toMap().value(key);
        if (id.typeId() == QMetaType::QString && ids.contains(id.toString())) out.append(item);
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QVariantList files = listedContents();
    {
        // What the first validation after a change of the Files slice pays once: the id index.
        QVariantList changed = files;
        changed.append(QVariant());
        changed.removeLast();
        const double ms =
            qv::bench::millisOf([&] { qv::dazu::selectedContents(changed, {objectId(1)}, false); });
        std::printf("%-44s ours %8.2f ms (once per change of the list)\n", "index of 100,000 listed", ms);
    }
    for (int selected : {1, 1000, kListed}) {
        QStringList ids;
        // Spread over the list, newest first, as a selection in the sorted list would be.
        for (int n = 0; n < selected; ++n)
            ids.append(objectId(kListed - int((qint64(n) * kListed) / selected)));
        if (qv::dazu::selectedContents(files, ids, false) != scanFilter(files, ids)) {
            std::fprintf(stderr, "the two filters differ for %d selected\n", selected);
            return 1;
        }
        QVariantList sink;
        const QString name = QStringLiteral("filter 100,000 listed, %1 selected").arg(selected);
        benchcompare::compare(
            name.toUtf8().constData(), selected == kListed ? 1 : reps,
            [&] { sink = qv::dazu::selectedContents(files, ids, false); },
            [&] { sink = scanFilter(files, ids); }, "list scan");
    }
    return 0;
}
