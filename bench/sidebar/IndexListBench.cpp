// The index lists' grouping of 100,000 synthetic names (10 per cent repeats; Latin names, kana names
// and kanji names with kana readings) under a Japanese first language.
//
// 1. The whole pass a reply goes through (parse, de-duplicate, key, sort, group).
// 2. The sort: ours ranks the at most 37 group keys once and sorts stably by rank; the peer, in the
//    same run, sorts stably comparing the collator's sort keys of the group keys (the localised
//    standard comparison applied to every pair).
// 3. The de-duplication: ours one pass over a hash of the names; the peer the walk over the kept
//    entries for every entry. The peer is quadratic, so this line runs on 20,000 names.
// 4. The list in a window: the longest the GUI thread does not answer while a reply of 100,000
//    names is handled (its work runs on the thread that delivers the reply).
//
// index_list_bench [repetitions]   (default 5)

#include "dazu/sidebar/CommonForIndexView.h"
#include "dazu/sidebar/QVIndexListVC.h"

#include "qv/bench/GuiStall.h"
#include "qv/bench/Interleaved.h"

#include <QApplication>
#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>
#include <QRandomGenerator>
#include <QSignalSpy>

#include <cstdio>
#include <thread>

using namespace qv::dazu;

namespace {

QVariantList syntheticOptions(int count) {
    static const QString kana = QStringLiteral(
        "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわ");
    static const QString kanji = QStringLiteral("山田川本中村小林佐藤高橋");
    QRandomGenerator random(43);
    QVariantList options;
    options.reserve(count);
    const int unique = count - count / 10;
    for (int i = 0; i < unique; ++i) {
        QVariantMap o{{"code", QString::number(i)}};
        switch (i % 3) {
        case 0:
            o.insert("value", QStringLiteral("%1orp %2").arg(QChar(u'A' + random.bounded(26))).arg(i));
            break;
        case 1:
            o.insert("value", QString(kana.at(random.bounded(int(kana.size())))) + QString::number(i));
            break;
        default:
            o.insert("value", QString(kanji.at(random.bounded(int(kanji.size())))) + QString::number(i));
            o.insert("pronunciation",
                     QString(kana.at(random.bounded(int(kana.size())))) + QStringLiteral("よみ"));
            break;
        }
        options << o;
    }
    while (options.size() < count)
        options << options.at(random.bounded(unique));
    return options;
}

QVariantMap replyOf(const QVariantList& options) {
    return {{"ERROR_CODE", 0}, {"METAINFO", QVariantMap{{"Company", options}}}};
}

// The sort with the localised comparison of every pair's keys.
IndexEntries collatedSort(const IndexEntries& data) {
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    struct Keyed {
        bool named;
        QCollatorSortKey key;
        qsizetype at;
    };
    IndexEntries keyed = data;
    std::vector<Keyed> order;
    order.reserve(size_t(keyed.size()));
    for (qsizetype i = 0; i < keyed.size(); ++i) {
        const QString k = CommonForIndexView::getFileTitle(keyed[i], true);
        keyed[i].insert("FirstLetter", k);
        order.push_back({!keyed[i].value("value").toString().isEmpty(), collator.sortKey(k), i});
    }
    std::stable_sort(order.begin(), order.end(), [](const Keyed& a, const Keyed& b) {
        if (a.named != b.named) return a.named;
        return a.key.compare(b.key) < 0;
    });
    IndexEntries out;
    out.reserve(keyed.size());
    for (const Keyed& k : order)
        out.append(keyed[k.at]);
    return out;
}

// The walk over the kept entries for every entry.
IndexEntries quadraticDataUpdate(const IndexEntries& data) {
    IndexEntries out;
    for (const IndexEntry& e : data) {
        const QVariant v = e.value("value");
        bool repeated = false;
        if (v.typeId() == QMetaType::QString) {
            for (IndexEntry& kept : out) {
                if (kept.value("value") == v) {
                    kept.insert("pronunciation", QString());
                    repeated = true;
                    break;
                }
            }
        }
        if (!repeated) out.append(e);
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int reps = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QLocale::setDefault(QLocale(QStringLiteral("ja_JP")));
    const QVariantList options = syntheticOptions(100000);
    const QVariantMap reply = replyOf(options);
    const IndexEntries entries = *QVIndexListVC::entriesFromReply(reply, "Company");
    const IndexEntries unique = CommonForIndexView::dataUpdate(entries);
    std::printf("100,000 names, 10%% repeats, %d repetitions interleaved\n", reps);

    qsizetype sink = 0;
    std::vector<double> whole;
    for (int r = 0; r < reps; ++r)
        whole.push_back(qv::bench::millisOf([&] {
            sink += CommonForIndexView::sections(*QVIndexListVC::entriesFromReply(reply, "Company")).size();
        }));
    std::printf("%-44s %8.2f ms\n", "parse, de-duplicate, key, sort, group", qv::bench::medianOf(whole));

    qv::bench::compareInterleaved(
        "sort of 90,000 entries", reps,
        [&] { sink += CommonForIndexView::sortDataSource(unique, true).size(); },
        [&] { sink += collatedSort(unique).size(); }, "ranked keys", "collator sort keys");

    const IndexEntries small = *QVIndexListVC::entriesFromReply(replyOf(syntheticOptions(20000)), "Company");
    qv::bench::compareInterleaved(
        "de-duplication of 20,000 entries", reps,
        [&] { sink += CommonForIndexView::dataUpdate(small).size(); },
        [&] { sink += quadraticDataUpdate(small).size(); }, "hash of names", "walk per entry");

    QVCompanyListVC list({{}, [] { return qv::redux::StorePtr<qv::redux::StateDict>(); }});
    list.resize(320, 600);
    list.show();
    std::vector<double> stalls;
    for (int r = 0; r < reps; ++r) {
        QSignalSpy reset(list.viewModel(), &QAbstractItemModel::modelReset);
        const auto handler = list.replyHandler();
        std::thread worker;
        stalls.push_back(qv::bench::longestStall([&] { worker = std::thread([&] { handler(reply); }); },
                                                 [&] { return reset.size() > 0; }));
        worker.join();
    }
    std::printf("%-44s %8.2f ms (longest gap of the GUI thread, median)\n",
                "a reply of 100,000 names in the list", qv::bench::medianOf(stalls));
    return sink == 42 ? 1 : 0;
}
