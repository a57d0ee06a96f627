// Two lookups of the profile windows, each against a peer doing the same work in the same run:
// - the OCR language menu over 30 installed packages, built afresh from the handler library at each
//   call, against the copy kept once per library load;
// - a code table's fromRaw() over the 100 cases of the profile windows' error codes, against a plain
//   switch over the same codes.
//
// Each comparison runs ours and the peer alternately (order swapped each repetition) and prints one
// line: name, our median, the peer's median (with the range), and the ratio ours / peer.
//
// profiles_bench [repetitions]   (default 7, at least 5)

#include "qv/bench/Interleaved.h"
#include "qv/plist/QtPlist.h"
#include "qv/profiles/OCRLanguages.h"
#include "qv/profiles/Vocabulary.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

using namespace qv::profiles;

namespace {

void compare(const char* name, int reps, const std::function<void()>& ours, const std::function<void()>& peer,
             const char* oursName, const char* peerName) {
    qv::bench::compareInterleaved(name, reps, ours, peer, oursName, peerName, 3);
}

// The same codes as QVUIErrorCode's table, written as a switch.
std::optional<QVUIErrorCode> bySwitch(qint64 raw) {
    if ((raw >= 0 && raw <= 95) || raw == 99 || raw == 100) return QVUIErrorCode(raw);
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int reps = std::max(5, argc > 1 ? std::atoi(argv[1]) : 7);

    QTemporaryDir dir;
    QVariantList languages;
    for (int i = 1; i <= 30; ++i)
        languages << QVariantMap{{"ID", 1000 + i},
                                 {"Name", QString("Language %1").arg(i)},
                                 {"Icon", QString("/icons/%1.png").arg(i)},
                                 {"bMarkerOCR", i % 2},
                                 {"SDKLanguageID", i},
                                 {"LIBOCR_ID", i}};
    const QString packages = dir.path() + "/packages.plist";
    qv::plist::writePlist(packages, QVariantMap{{"Languages", languages}}, qv::plist::Format::Binary);
    ::setenv("QV_LIBRARY_DIR", QV_FAKE_OCR_DIR, 1);
    ::setenv("QV_FAKE_OCR_PACKAGES", packages.toLocal8Bit().constData(), 1);
    std::printf("30 language packages, 20 menus per run; 100,000 code lookups per run; %d repetitions\n",
                reps);

    compare(
        "OCR language menu", reps,
        [] {
            for (int i = 0; i < 20; ++i)
                benchmark::DoNotOptimize(createOCRLanguagesInfoByMarker(false));
        },
        [] {
            for (int i = 0; i < 20; ++i)
                benchmark::DoNotOptimize(cachedOCRLanguagesInfoByMarker(false));
        },
        "uncached", "cached");

    std::mt19937 rng(7);
    std::vector<qint64> raws(100000);
    for (qint64& r : raws)
        r = qint64(rng() % 110);
    compare(
        "error code from its raw value", reps,
        [&] {
            int found = 0;
            for (qint64 r : raws)
                found += fromRaw<QVUIErrorCode>(r).has_value();
            benchmark::DoNotOptimize(found);
        },
        [&] {
            int found = 0;
            for (qint64 r : raws)
                found += bySwitch(r).has_value();
            benchmark::DoNotOptimize(found);
        },
        "fromRaw", "switch");
    return 0;
}
