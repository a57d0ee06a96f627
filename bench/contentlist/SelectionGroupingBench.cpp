// Selections and day keys of the summary and thumbnail views.
//
// 1. A select-all of 100,000 contents followed by nine more changes of the same size (ten clicks),
//    published as "SelectedContens": ours through the in-process mirror whose file write is coalesced
//    (one write at the end), against a direct write of the user defaults per change.
// 2. Day keys of 100,000 dates: an integer local day from localtime_r against formatting each date
//    to "yyyy-MM-dd" through QDateTime (what the grouping does today).
//
// contentlist_selection_bench [repetitions]   (default 5; medians and ranges printed)

#include "dazu/contentlist/QVHContentRecords.h"
#include "dazu/contentlist/QVHGroupedDataSource.h"
#include "qv/bench/Interleaved.h"
#include "qv/bench/PrivateHome.h"

#include "qv/defaults/Defaults.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

using namespace qv::dazu;

int main(int argc, char** argv) {
    QTemporaryDir root;
    qv::bench::setPrivateHome(root.path());
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qv::Defaults::setApplicationDomain(QStringLiteral("jp.co.quelt.bench.Selection"));
    const int reps = std::max(3, argc > 1 ? std::atoi(argv[1]) : 5);
    constexpr int kContents = 100000, kClicks = 10;

    QStringList ids;
    for (int i = 0; i < kContents; ++i)
        ids << QStringLiteral("x-qvstore://bench/Content/p%1").arg(i);
    std::printf("selection and day keys: %d repetitions, medians [min-max]\n", reps);

    QVHSelectionDefaults mirror;
    qv::bench::compareInterleaved(
        "select-all x10, 100,000 ids", reps,
        [&] {
            for (int c = 0; c < kClicks; ++c)
                mirror.setIds(QLatin1String(GroupingDefaultsKey::SelectedContens), ids.mid(c));
            mirror.flush();
        },
        [&] {
            for (int c = 0; c < kClicks; ++c) {
                const QStringList part = ids.mid(c);
                qv::Defaults::standard()->setValue(QLatin1String(GroupingDefaultsKey::SelectedContens),
                                                   QVariantList(part.begin(), part.end()));
            }
        },
        "coalesced", "write per change");

    std::vector<QDateTime> dates;
    std::vector<time_t> seconds;
    const qint64 start = QDateTime(QDate(2024, 1, 1), QTime(0, 0)).toSecsSinceEpoch();
    for (int i = 0; i < kContents; ++i) {
        seconds.push_back(time_t(start + qint64(i) * 613));
        dates.push_back(QDateTime::fromSecsSinceEpoch(seconds.back()));
    }
    std::size_t daysA = 0, daysB = 0;
    qv::bench::compareInterleaved(
        "day keys of 100,000 dates", reps,
        [&] {
            QSet<int> days;
            for (time_t t : seconds) {
                std::tm local{};
                localtime_r(&t, &local);
                days.insert((local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday);
            }
            daysA = days.size();
        },
        [&] {
            QSet<QString> days;
            for (const QDateTime& d : dates)
                days.insert(QVHContentRecords::dayKey(d));
            daysB = days.size();
        },
        "localtime_r", "QDateTime yyyy-MM-dd");
    if (daysA != daysB) std::printf("day counts differ: %zu against %zu\n", daysA, daysB);
    return 0;
}
