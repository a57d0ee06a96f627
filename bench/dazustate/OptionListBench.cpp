// The option-kind slices on the list sizes of a large library: a register of 1,000 changed vendors
// (900 updates, 100 new) into 50,000 listed vendors, and the naming of preset regions on a load.
//
// Peers, in the same run: for the register, the scan by code of the option merge as written (each
// change looks for its code from the start of the list) and a rebuild of the whole list from a map
// of code to entry; for the regions, reading the region resource again on every load (what the
// store's localisation does on each call) against our table read once per language.
//
// dazustate_options_bench [repetitions]   (default 7, at least 5)

#include "BenchCompare.h"

#include "dazu/state/OptionKindReducer.h"

#include "QVDBManager/Options.h"
#include "QVDBManager/RegionTable.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QHash>

using namespace qv::dazu;
using benchcompare::compare;
using qv::redux::StateDict;

namespace {

constexpr int kListed = 50000;
constexpr int kUpdated = 900;
constexpr int kInserted = 100;

QVariantMap vendor(int i, const QString& suffix = {}) {
    return {{"code", QString("V%1").arg(i)},
            {"value", QString("Vendor %1%2").arg(i).arg(suffix)},
            {"sequence", i}};
}

QString codeOf(const QVariant& e) {
    return e.toMap().value("code").toString();
}

// The merge as written: every inserted entry is checked against the list, every updated entry
// replaces the first entry with its code, found by a scan from the start.
QVariantList scanMerge(QVariantList list, const QVariantMap& changeSet) {
    const QVariantList given = list;
    for (const QVariant& e : changeSet.value("inserted").toList()) {
        bool listed = false;
        for (const QVariant& g : given)
            if (codeOf(g) == codeOf(e)) {
                listed = true;
                break;
            }
        if (!listed) list.append(e);
    }
    for (const QVariant& e : changeSet.value("updated").toList())
        for (QVariant& l : list)
            if (codeOf(l) == codeOf(e)) {
                l = e;
                break;
            }
    return list;
}

// A rebuild: every entry into a map of code to entry, the changes applied there, the list made
// again in its order.
QVariantList rebuild(const QVariantList& list, const QVariantMap& changeSet) {
    QHash<QString, QVariant> byCode;
    QStringList order;
    for (const QVariant& e : list) {
        byCode.insert(codeOf(e), e);
        order << codeOf(e);
    }
    for (const QVariant& e : changeSet.value("inserted").toList())
        if (!byCode.contains(codeOf(e))) {
            byCode.insert(codeOf(e), e);
            order << codeOf(e);
        }
    for (const QVariant& e : changeSet.value("updated").toList())
        if (byCode.contains(codeOf(e))) byCode.insert(codeOf(e), e);
    QVariantList out;
    out.reserve(order.size());
    for (const QString& c : order)
        out << byCode.value(c);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int reps = std::max(5, argc > 1 ? std::atoi(argv[1]) : 7);

    QVariantList listed;
    for (int i = 0; i < kListed; ++i)
        listed << vendor(i);
    QVariantList updated, inserted;
    for (int i = 0; i < kUpdated; ++i)
        updated << vendor((i * 53) % kListed, " (renamed)");
    for (int i = 0; i < kInserted; ++i)
        inserted << vendor(kListed + i);
    const QVariantMap changeSet{{"updated", updated}, {"inserted", inserted}};
    const StateDict state{{"Vendors", QVariant::fromValue(QVMetasModel{listed, false, 1})}};
    const qv::redux::BaseAction registerAction(toString(QVOptionKindActionType::register_), QString(),
                                               QVariantMap{{"Vendors", changeSet}});
    const QVOptionKindReducer vendors("Vendors");
    std::printf("%d listed vendors, %d updated, %d new; %d repetitions\n", kListed, kUpdated, kInserted,
                reps);

    compare(
        "register 1,000 vendors into 50,000", reps,
        [&] { benchmark::DoNotOptimize(vendors.handleAction(state, registerAction)); },
        [&] { benchmark::DoNotOptimize(scanMerge(listed, changeSet)); }, "scan by code");
    compare(
        "register 1,000 vendors into 50,000", reps,
        [&] { benchmark::DoNotOptimize(vendors.handleAction(state, registerAction)); },
        [&] { benchmark::DoNotOptimize(rebuild(listed, changeSet)); }, "rebuild of the list");

    // Every known region as a preset with an empty name, loaded ten times.
    QVariantList regions;
    for (const QString& id : qv::db::RegionTable::allRegionIDs())
        regions << QVariantMap{{"code", id}, {"optionID", id}, {"value", QString()}};
    const QString language = QStringLiteral("ja");
    QVOptionKindReducer::localizedRegions(regions, language); // the one read of the resource
    std::printf("%lld regions, 10 loads each\n", static_cast<long long>(regions.size()));
    compare(
        "name preset regions on 10 loads", reps,
        [&] {
            for (int i = 0; i < 10; ++i)
                benchmark::DoNotOptimize(QVOptionKindReducer::localizedRegions(regions, language));
        },
        [&] {
            for (int i = 0; i < 10; ++i)
                benchmark::DoNotOptimize(qv::db::QVOptionsKey::updateValues(
                    regions, qv::db::RegionTable::ResourceName_QVRegions, language));
        },
        "resource read per load");
    return 0;
}
