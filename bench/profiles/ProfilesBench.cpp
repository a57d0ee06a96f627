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
using Clock = std::chrono::steady_clock;

namespace {

double millis(const std::function<void()>& f) {
    const auto t0 = Clock::now();
    f();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void compare(const char* name, int reps, const std::function<void()>& ours, const std::function<void()>& peer,
             const char* oursName, const char* peerName) {
    std::vector<double> a, b;
    for (int r = 0; r < reps; ++r) {
        if (r % 2) {
            b.push_back(millis(peer));
            a.push_back(millis(ours));
        } else {
            a.push_back(millis(ours));
            b.push_back(millis(peer));
        }
    }
    const auto [bmin, bmax] = std::minmax_element(b.begin(), b.end());
    std::printf("%-36s %-10s %8.3f ms   %-12s %8.3f ms [%.3f-%.3f]   ratio %.2f\n", name, oursName, median(a),
                peerName, median(b), *bmin, *bmax, median(a) / median(b));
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
