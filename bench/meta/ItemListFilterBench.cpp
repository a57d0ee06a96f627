// The item list's filter while the user types a vendor into a combo cell: 10,000 vendor options,
// the 13 keystrokes of " super mart 9" (each keystroke filters anew from all options, keeping the
// first 20 matches). Ours folds the values once when the list opens and compares prefixes per
// keystroke; the peer is a QSortFilterProxyModel over the values with a case-insensitive "^key"
// filter set per keystroke, reading its first 20 rows.
//
// meta_itemlist_filter_bench [repetitions]   (default 7; medians and ranges printed)

#include "dazu/meta/QVHDeleteItemComBoboxWc.h"
#include "qv/bench/Interleaved.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QStringListModel>

#include <cstdio>
#include <cstdlib>

using namespace qv::dazu;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    QVariantList items;
    QStringList values;
    for (int i = 0; i < 10000; ++i) {
        static const char* kinds[] = {"Super Mart", "Corner Cafe", "City Taxi", "Book House", "Fuel Stop"};
        const QString value = QStringLiteral("%1 %2").arg(QLatin1String(kinds[i % 5])).arg(i);
        items << QVariantMap{{"value", value}, {"id", i}};
        values << value;
    }
    const QString typed = QStringLiteral(" super mart 9");
    std::printf("item list filter: 10,000 options, %lld keystrokes, %d repetitions, medians [min-max]\n",
                static_cast<long long>(typed.size()), reps);

    size_t oursRows = 0, peerRows = 0;
    QVHItemListFilter filter;
    QStringListModel model(values);
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    qv::bench::compareInterleaved(
        "typing a vendor, per list opening", reps,
        [&] {
            filter.setItems(items); // the opening folds the values once
            oursRows = 0;
            for (int n = 1; n <= typed.size(); ++n) {
                const QString text = typed.left(n);
                oursRows += filter.matches(text, QVHItemListFilter::fold(text.trimmed()), 20).size();
            }
        },
        [&] {
            peerRows = 0;
            for (int n = 1; n <= typed.size(); ++n) {
                const QString key = typed.left(n).trimmed();
                proxy.setFilterRegularExpression(
                    QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(key),
                                       QRegularExpression::CaseInsensitiveOption));
                const int rows = std::min(20, proxy.rowCount());
                for (int r = 0; r < rows; ++r)
                    peerRows += proxy.index(r, 0).data().toString().isEmpty() ? 0 : 1;
            }
        },
        "ours", "QSortFilterProxyModel");
    if (oursRows != peerRows) std::printf("rows differ: %zu against %zu\n", oursRows, peerRows);
    return 0;
}
