// Pages per minute of the image-processing server with 1 and 4 workers on the fixed-cost pipeline,
// against the ideal N x cost / workers: the ratio shows what polling, messaging and the pool's
// start cost. Whole jobs on a private bus, timed from the requester's start to the last page's
// report; interleaved repetitions, median with the spread beside it.
//
//   ImgServer_bench [--gtest_filter=...]   (environment QV_BENCH_PAGES, QV_BENCH_COST_MS, QV_BENCH_REPS)

#include "../../imaging/server/monitor/tests/ScanJob.h"
#include "qv/bench/MachineLoad.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace qvh;
using namespace qvh::testjob;

namespace {
int envInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v != nullptr && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}
} // namespace

TEST(ImgServerBench, PagesPerMinuteAgainstTheIdeal) {
    const int pages = envInt("QV_BENCH_PAGES", 24);
    const int cost = envInt("QV_BENCH_COST_MS", 250);
    const int reps = envInt("QV_BENCH_REPS", 3);
    struct Setup {
        const char* mode;
        int workers;
        const char* process;
        const char* name;
    };
    const Setup setups[] = {{"1", 1, "QuvindraDazuMain", "QVXPC_PROCESS_DAZU"},
                            {"0", 4, "QvhResident", "QVXPC_PROCESS_DEVICE"}};
    std::vector<double> seconds[2];
    for (int r = 0; r < reps; ++r) {
        for (int s = 0; s < 2; ++s) {
            ScanJob job(2, pages);
            ASSERT_TRUE(job.startMonitor(setups[s].mode, cost));
            QStringList sends{job.start()};
            for (int i = 1; i <= pages; ++i)
                sends << job.page(i);
            sends << job.end(1);
            const auto t0 = std::chrono::steady_clock::now();
            job.startRequester(sends, setups[s].process, setups[s].name);
            ASSERT_TRUE(waitUntil([&] { return job.lastPageReported(); }, 600000));
            seconds[s].push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
            ASSERT_TRUE(job.monitorEnds());
        }
    }
    std::printf("pages %d, fixed cost %d ms per page, %d repetitions, machine load %s\n", pages, cost, reps,
                qv::bench::machineLoad().c_str());
    double rate[2] = {0, 0};
    for (int s = 0; s < 2; ++s) {
        std::vector<double>& v = seconds[s];
        std::sort(v.begin(), v.end());
        const double median = v[v.size() / 2];
        const double ideal = pages * cost / 1000.0 / setups[s].workers;
        std::printf("%d worker(s): %.1f pages/min (median %.2f s, spread %.2f-%.2f s), ideal %.1f pages/min "
                    "(%.2f s), ratio %.2f\n",
                    setups[s].workers, pages * 60.0 / median, median, v.front(), v.back(),
                    pages * 60.0 / ideal, ideal, median / ideal);
        rate[s] = pages * 60.0 / median;
    }
    std::printf(
        "4 workers' rate against 4 times one worker's: %.1f %% (1 worker %.1f pages/min, 4 workers %.1f)\n",
        rate[0] > 0 ? 100.0 * rate[1] / (4 * rate[0]) : 0.0, rate[0], rate[1]);
}
