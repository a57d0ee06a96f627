// The scan window's strip is handed its profile list on every change of the window's slice; most
// changes (document type, scanner state, wait flag) leave the list as it was. This compares the
// strip's update, which compares the list with the one shown and keeps the tiles, against remaking
// the 100 tiles each time (a model reset), on the same strip, offscreen.
//
// scanwindow_strip_bench [repetitions]   (default 7; medians and the peer's range printed)

#include "qv/profiles/scanwindow/ProfileStrip.h"

#include "qv/bench/Interleaved.h"
#include "qv/bench/PrivateHome.h"

#include <QApplication>
#include <QEvent>
#include <QTemporaryDir>

#include <cstdio>

using namespace qv::profiles;
using namespace qv::profiles::scanwindow;

int main(int argc, char** argv) {
    QTemporaryDir root;
    qv::bench::setPrivateHome(root.path());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int reps = std::max(3, argc > 1 ? std::atoi(argv[1]) : 7);
    constexpr int kProfiles = 100, kUpdates = 20;

    QList<QVProfile> profiles;
    for (int i = 0; i < kProfiles; ++i) {
        QVProfile p;
        p.ProfileID = QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0'));
        p.SettingName = QStringLiteral("Profile %1").arg(i);
        p.UserColor = i % 12 + 1;
        profiles << p;
    }
    QVDevice device;
    device.DeviceSerialNo = "BENCH";
    device.DeviceType = 17;

    QWidget container;
    container.resize(630, 150);
    QVProfileCollectionViewController strip(&container);
    strip.setSelectDevice(device);
    strip.setArrProfiles(profiles);

    std::printf("%d updates of a %d-profile strip: %d repetitions, medians [min-max]\n", kUpdates, kProfiles,
                reps);
    qv::bench::compareInterleaved(
        "strip update, 100 profiles, list unchanged", reps,
        [&] {
            for (int i = 0; i < kUpdates; ++i)
                strip.setArrProfiles(profiles);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        },
        [&] {
            for (int i = 0; i < kUpdates; ++i)
                strip.reloadData(profiles);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        },
        "model diff", "model reset");
    return 0;
}
