// Sorting and filtering the vendor options a receipt cell offers: 10,000 options (some hidden, many
// sharing a modification date and sequence, so the name decides), sorted by emptiness, newest
// modified, sequence and the localized name, hidden ones left out. Ours makes each name's collation
// key once and compares keys; the peer sorts with QCollator::compare on the names per comparison.
//
// meta_option_sort_bench [repetitions]   (default 7; medians and ranges printed)

#include "dazu/meta/QVHInformationReceiptViewCtl.h"
#include "qv/bench/Interleaved.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace qv::dazu;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    QVariantList options;
    const QDateTime day(QDate(2026, 3, 1), QTime(9, 0));
    for (int i = 0; i < 10000; ++i) {
        static const char* kinds[] = {"Super Mart", "corner cafe", "City Taxi", "Book House", "Fuel Stop"};
        options << QVariantMap{
            {"code", QString::number(i)},
            {"value", QStringLiteral("%1 %2").arg(QLatin1String(kinds[(i * 7) % 5])).arg(9999 - i)},
            {"sequence", i % 3},
            {"modifiedDate", day.addDays(i % 2)},
            {"isHidden", i % 50 == 0}};
    }
    std::printf("vendor options: 10,000 sorted and filtered, %d repetitions, medians [min-max]\n", reps);
    qsizetype oursCount = 0, peerCount = 0;
    qv::bench::compareInterleaved(
        "sort and filter the options", reps, [&] { oursCount = receiptoptions::filter(options).size(); },
        [&] {
            QCollator collator;
            collator.setNumericMode(true);
            collator.setCaseSensitivity(Qt::CaseInsensitive);
            QVariantList sorted = options;
            std::stable_sort(sorted.begin(), sorted.end(), [&](const QVariant& x, const QVariant& y) {
                const QVariantMap a = x.toMap(), b = y.toMap();
                const QString an = a.value("value").toString(), bn = b.value("value").toString();
                if (an.isEmpty() != bn.isEmpty()) return an.isEmpty();
                const QDateTime ad = a.value("modifiedDate").toDateTime(),
                                bd = b.value("modifiedDate").toDateTime();
                if (ad != bd) return ad > bd;
                const qint64 as = a.value("sequence").toLongLong(), bs = b.value("sequence").toLongLong();
                if (as != bs) return as < bs;
                return collator.compare(an, bn) < 0;
            });
            QVariantList out;
            for (const QVariant& e : sorted)
                if (!e.toMap().value("isHidden").toBool())
                    out << QVariantMap{{"objectId", e.toMap().value("code")},
                                       {"value", e.toMap().value("value")}};
            peerCount = out.size();
        },
        "ours (sort keys made once)", "QCollator::compare per comparison");
    if (oursCount != peerCount)
        std::printf("counts differ: %lld against %lld\n", (long long)oursCount, (long long)peerCount);
    return 0;
}
