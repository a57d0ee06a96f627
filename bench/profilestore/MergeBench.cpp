// One scanner's cloud-merge result over 100 profiles (half of them cloud profiles, every one
// replaced) reduced by the profile store, against the same number of dispatches to a bare
// Store<StateDict> whose reducer returns its state: both dispatch and wait for their queue, so the
// ratio is the cost of the merge row over the store's own dispatch.
//
// profilestore_merge_bench [repetitions]   (default 7; medians and the peer's range printed)

#include "qv/profiles/store/ProfileCommonReducer.h"
#include "qv/profiles/store/ProfileStore.h"

#include "QVReduxKit/Action.h"
#include "qv/bench/Interleaved.h"
#include "qv/bench/PrivateHome.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>

using namespace qv::profiles;
using qv::redux::BaseAction;
using qv::redux::StateDict;

int main(int argc, char** argv) {
    QTemporaryDir root;
    qv::bench::setPrivateHome(root.path());
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int reps = std::max(3, argc > 1 ? std::atoi(argv[1]) : 7);
    constexpr int kProfiles = 100, kDispatches = 50;

    QList<QVProfile> profiles;
    QVDevice device;
    device.DeviceSerialNo = "BENCH";
    device.DeviceType = 17;
    for (int i = 0; i < kProfiles; ++i) {
        QVProfile p;
        p.ProfileID = QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0'));
        p.Destination = i % 2 ? 3 : 0;
        profiles << p;
        QVProfileSimple e;
        e.ID = p.ProfileID;
        device.Profiles << e;
    }
    WndActionParam scan;
    scan.openID = QVProfileWndID::Scan;
    scan.action = QVProfileWndAction::open;
    const StateDict start{
        {"ProfileCommon", QVariantMap{{"WindowStatus", QVariant::fromValue(scan)},
                                      {"SelectDevice", QVariant::fromValue(device)},
                                      {"Devices", QVariant::fromValue(QList<QVDevice>{device})},
                                      {"Profiles", QVariant::fromValue(profiles)}}}};
    const auto merge = qv::redux::makeAction<BaseAction>(
        QString(ProfileActionType::SyncForMerge), QString("ProfileCommon"),
        QVariantList{QVariant::fromValue(device), QVariant::fromValue(profiles)});

    // The profile store with the common reducer, its slice seeded with the scanner and profiles.
    const auto store = ProfileStore::shared();
    const ProfileCommonReducer reducer;
    const auto seeded = qv::redux::Reducer<StateDict>::make(
        "BenchSeed", [](const std::optional<StateDict>& s, const qv::redux::Action&) { return s; }, {},
        [start](const std::optional<StateDict>& s, const qv::redux::Action&) {
            StateDict d = s.value_or(StateDict{});
            d.insert(start);
            return std::optional<StateDict>(d);
        });
    if (!store || !ProfileStore::appendProfileReducers(store.get(), {seeded, reducer.reducer({})})) {
        std::printf("no profile store\n");
        return 1;
    }
    ProfileStore::registry().queue()->sync([] {});

    const auto bare = qv::redux::Store<StateDict>::createStore(
        qv::redux::Reducer<StateDict>::make(
            QString(), [](const std::optional<StateDict>& s, const qv::redux::Action&) { return s; }),
        start);
    const auto plain = qv::redux::makeAction<BaseAction>(QString("bench"), QString());

    std::printf("%d merge rows of %d profiles: %d repetitions, medians [min-max]\n", kDispatches, kProfiles,
                reps);
    qv::bench::compareInterleaved(
        "merge row, 100 profiles", reps,
        [&] {
            for (int i = 0; i < kDispatches; ++i)
                store->dispatch(merge);
            ProfileStore::registry().queue()->sync([] {});
        },
        [&] {
            for (int i = 0; i < kDispatches; ++i)
                bare->dispatch(plain);
            bare->dispatchQueue()->sync([] {});
        },
        "profile store", "bare Store<StateDict>");
    return 0;
}
