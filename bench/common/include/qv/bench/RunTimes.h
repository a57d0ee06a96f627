#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace qv::bench {

// The median and the range of a set of times.
struct Spread {
    double median = 0, low = 0, high = 0;
    size_t count = 0;
};

inline Spread spreadOf(std::vector<double> v) {
    Spread s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.count = v.size();
    s.low = v.front();
    s.high = v.back();
    s.median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    return s;
}

// The console report, plus the real time of every benchmark function kept by name, so a program can
// print ratios of ours against a peer after the run. With --benchmark_repetitions the median of the
// repetitions is kept, else the single run. Every repetition's time is kept too, by the full name
// with the arguments ("Ours_Deskew/1"), for medians with their spread.
class RunTimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Iteration && r.iterations > 0 &&
                !times_.count(r.run_name.function_name))
                times_[r.run_name.function_name] = r.GetAdjustedRealTime();
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                times_[r.run_name.function_name] = r.GetAdjustedRealTime();
            if (r.run_type == Run::RT_Iteration && r.iterations > 0 && !r.error_occurred)
                samples_[fullName(r)].push_back(r.GetAdjustedRealTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The time of one benchmark function, 0 when it did not run.
    double time(const std::string& name) const {
        const auto it = times_.find(name);
        return it == times_.end() ? 0 : it->second;
    }

    // Median and range of the repetitions of one benchmark ("Name/args"); count 0 when it did not run.
    Spread spread(const std::string& name) const {
        const auto it = samples_.find(name);
        return it == samples_.end() ? Spread{} : spreadOf(it->second);
    }

private:
    static std::string fullName(const Run& r) {
        return r.run_name.args.empty() ? r.run_name.function_name
                                       : r.run_name.function_name + "/" + r.run_name.args;
    }

    std::map<std::string, double> times_;
    std::map<std::string, std::vector<double>> samples_;
};

// The program's arguments with the defaults of a fair table added where the caller gave none:
// `repetitions` repetitions, interleaved in random order across the benchmarks, every repetition
// reported.
inline std::vector<char*> interleavedArguments(int argc, char** argv, int repetitions = 5) {
    static std::vector<std::string> added;
    auto given = [&](const char* flag) {
        for (int i = 1; i < argc; ++i)
            if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0) return true;
        return false;
    };
    if (!given("--benchmark_repetitions"))
        added.push_back("--benchmark_repetitions=" + std::to_string(repetitions));
    if (!given("--benchmark_enable_random_interleaving"))
        added.push_back("--benchmark_enable_random_interleaving=true");
    std::vector<char*> out(argv, argv + argc);
    for (std::string& a : added)
        out.push_back(a.data());
    out.push_back(nullptr);
    return out;
}

// One comparison of ours against a peer doing the same work, timed call by call for a machine whose
// load changes faster than whole benchmark runs last: the two run alternately (ours first in one pair,
// the peer first in the next), each call timed alone, `pairs` pairs after one untimed call of each.
// The ratio is the median of the pairs' ratios, so that a change of load between pairs cancels out.
// Prints one line: the name, both medians with their ranges, the ratio with the range of its middle
// half, the count of pairs and what the ratio means.
template <class Ours, class Peer>
void comparePaired(const std::string& name, Ours&& ours, const char* peerName, Peer&& peer,
                   const std::string& meaning, int pairs = 15) {
    using Clock = std::chrono::steady_clock;
    auto timed = [](auto& fn) {
        const auto t0 = Clock::now();
        fn();
        return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    };
    ours();
    peer();
    std::vector<double> o, p, ratio;
    for (int i = 0; i < pairs; ++i) {
        double a, b;
        if (i % 2 == 0) {
            a = timed(ours);
            b = timed(peer);
        } else {
            b = timed(peer);
            a = timed(ours);
        }
        o.push_back(a);
        p.push_back(b);
        ratio.push_back(b > 0 ? a / b : 0);
    }
    const Spread so = spreadOf(o), sp = spreadOf(p), sr = spreadOf(ratio);
    std::sort(ratio.begin(), ratio.end());
    const double q1 = ratio[ratio.size() / 4], q3 = ratio[ratio.size() * 3 / 4];
    std::printf(
        "%-22s ours %8.3f ms [%.3f-%.3f]  %-13s %8.3f ms [%.3f-%.3f]  ratio %.3f [%.3f-%.3f]  n=%zu  %s\n",
        name.c_str(), so.median, so.low, so.high, peerName, sp.median, sp.low, sp.high, sr.median, q1, q3,
        sr.count, meaning.c_str());
    std::fflush(stdout);
}

// Every core of the machine, the thread count of the "all cores" comparisons.
inline int allCores() {
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

// "1 thread", "16 threads".
inline std::string threadLabel(int threads) {
    return std::to_string(threads) + (threads == 1 ? " thread" : " threads");
}

// The body of a comparison program, after its benchmarks are registered: the arguments with the
// defaults above, `check()` once before any timing (whether the two sides' outputs agree), the
// table of every benchmark function (skipped with --benchmark_filter=NONE), then `compare(check's
// result)`, which prints one paired comparison a line.
template <class Check, class Compare>
int runComparisons(int argc, char** argv, Check check, Compare compare) {
    std::vector<char*> args = interleavedArguments(argc, argv);
    int count = int(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
    const auto checked = check();
    RunTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf(
        "\nours against the peer, call by call (medians [range]); ratio ours / peer, the median of the "
        "pairs' ratios [middle half]; below 1.00: ours is faster\n");
    compare(checked);
    benchmark::Shutdown();
    return 0;
}

} // namespace qv::bench
