// The Tamarack area's combined values with the switch off, against copying the display object alone:
// 1,000 profiles whose four document types differ in colour, format, split, resolution and side and
// in which of them are fixed, each worked out once per repetition.
//
// profiles_tamarack_bench [repetitions]   (default 7, at least 5)

#include "qv/bench/Interleaved.h"
#include "qv/profiles/scanwindow/TamarackRules.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

using namespace qv::profiles;
using namespace qv::profiles::scanwindow;

namespace {

ControlPtr control(qint64 value, bool canSave = true) {
    auto c = ControlPtr::create();
    c->value = value;
    c->canSave = canSave;
    c->isEnable = canSave;
    return c;
}

// Combination i: digits of i pick each document type's values and one fixed setting.
QSharedPointer<QVDisplayObject> combination(int i) {
    static const qint64 colours[] = {1, 2, 3, 4}, formats[] = {1, 1, 2}, qualities[] = {1, 2, 3, 4, 5};
    auto o = QSharedPointer<QVDisplayObject>::create();
    o->DocType = control(0);
    o->Destination = control(i % 5);
    o->ContinueScan = control(i % 3);
    o->DocumentUnite = control(i % 2);
    o->UseAISettings = control((i / 7) % 2);
    auto app = QSharedPointer<QVDisplayAppObject>::create();
    app->ApplicationCommand = 7;
    app->SupportFormat = (i / 11) % 3;
    o->ApplicationID = control(7);
    o->ApplicationID->content = DisplayAppList{app};
    for (int t = 0; t < 4; ++t) {
        const int k = i / (t + 1) + t * 13;
        auto d = QSharedPointer<QVDisplayModeDetail>::create();
        const int fixedOne = (i + t) % 6; // 0 none, 1 colour, 2 format, 3 split, 4 resolution, 5 side
        d->DocType = control(t + 1);
        d->EScanMode = control(i % 97 == t ? 1 : 0);
        d->ColorMode = control(colours[k % 4], fixedOne != 1);
        const qint64 f = formats[(k / 4) % 3];
        d->FileFormat = control(f, fixedOne != 2);
        d->FileSplit = control((k / 12) % 2, fixedOne != 3);
        d->Resolutions = control(qualities[(k / 24) % 5], fixedOne != 4);
        d->ButtonDefination = control(1 + (k / 120) % 2, fixedOne != 5);
        o->DocDetails.append(d);
    }
    return o;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int reps = std::max(5, argc > 1 ? std::atoi(argv[1]) : 7);
    QList<QSharedPointer<QVDisplayObject>> profiles;
    for (int i = 0; i < 1000; ++i)
        profiles.append(combination(i));
    std::printf("1000 switch-off combinations of 4 document types; %d repetitions\n", reps);
    qint64 sink = 0;
    qv::bench::compareInterleaved(
        "switch-off values vs copy of the profile", reps,
        [&] {
            for (const auto& p : profiles) {
                QVDetailTamarackScan a;
                const TamarackPopups out = switchOffValues(p.get(), a, false);
                sink += a.FileFormat->value + (out.colour ? out.colour->selected : 0);
            }
        },
        [&] {
            for (const auto& p : profiles)
                sink += p->copy()->DocDetails.size();
        },
        "values", "copy");
    return sink == -1;
}
