// The metadata panel's work when Select All posts every content of a library: the same-content test
// of the re-posted selection, the sorting by type with the processing state, and the merges of the
// basic information and of the document memo and date, over 10,000 and 100,000 documents that
// share everything but their titles (so that no merge stops early). The peer merges the same values
// with a plain map walk: each value compared with the first content's, without the panel's texts.
//
// meta_panel_update_bench [repetitions]   (default 5; medians and ranges printed)

#include "dazu/meta/QVHMetaInfoSections.h"
#include "qv/bench/Interleaved.h"

#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace qv::dazu;

namespace {

QVariantList library(int count) {
    QVariantList out;
    out.reserve(count);
    const QDateTime scanned(QDate(2025, 6, 2), QTime(9, 0));
    for (int i = 0; i < count; ++i)
        out << QVariantMap{
            {"docType", 1},
            {"objectId", QStringLiteral("x-qvstore://bench/Content/p%1").arg(i)},
            {"contentId", QStringLiteral("C%1").arg(i, 8, 10, QLatin1Char('0'))},
            {"fileType", 2},
            {"fullPath", QStringLiteral("/nonexistent/bench library/scan %1.jpg").arg(i)},
            {"fileSize", qint64(250000)},
            {"totalPages", qint64(1)},
            {"processStatus", qint64(0x80000000)},
            {"title", QStringLiteral("Scan %1").arg(i)},
            {"modifiedDate", scanned},
            {"scanInfo", QVariantMap{{"createDate", scanned}}},
            {"documentInfo", QVariantMap{{"documentMemo", "filed"}, {"documentDate", scanned}}}};
    return out;
}

// The same values merged plainly: the first content's value, or false where one differs.
QVariantMap plainMerge(const QVariantList& files) {
    static const QStringList keys{"docType",  "title",        "fileType", "fileSize",    "totalPages",
                                  "fullPath", "modifiedDate", "scanInfo", "documentInfo"};
    QVariantMap merged;
    QStringList ids;
    const QVariantMap first = files.value(0).toMap();
    for (const QString& k : keys)
        merged.insert(k, first.value(k));
    for (const QVariant& f : files) {
        const QVariantMap c = f.toMap();
        for (const QString& k : keys)
            if (merged.value(k).typeId() != QMetaType::Bool && c.value(k) != first.value(k))
                merged.insert(k, false);
        ids << c.value("objectId").toString();
    }
    merged.insert("ids", ids);
    return merged;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::printf("panel update after Select All, %d repetitions, medians [min-max]\n", reps);
    for (int count : {10000, 100000}) {
        const QVariantList files = library(count);
        const QVariantList again = files;
        qsizetype oursIds = 0, peerIds = 0;
        char name[64];
        std::snprintf(name, sizeof name, "select all, %d contents", count);
        qv::bench::compareInterleaved(
            name, reps,
            [&] {
                // The re-posted selection is told apart first, then the new one is merged.
                const bool same = isSameMetaSelection(again, files);
                const QVHMetaSelection selection = sortMetaSelection(files, false);
                const QVHBasicSectionData basic = basicSectionData(selection.documents, selection.status);
                const QVHMemoDateSectionData memo =
                    memoDateSectionData(selection.documents, MemoDateKind::document);
                oursIds = same ? std::min(basic.objectIds.size(), memo.objectIds.size()) : -1;
            },
            [&] { peerIds = plainMerge(files).value("ids").toStringList().size(); }, "ours",
            "plain map merge");
        if (oursIds != peerIds)
            std::printf("ids differ: %lld against %lld\n", (long long)oursIds, (long long)peerIds);
    }
    return 0;
}
