#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace qv::bench {

// The console report, plus the real time of every benchmark function kept by name, so a program can
// print ratios of ours against a peer after the run. With --benchmark_repetitions the median of the
// repetitions is kept, else the single run. Every repetition's time is kept too, by the full name
// with the arguments ("Ours_Deskew/1"), for medians with their spread.
class RunTimeReporter : public benchmark::ConsoleReporter {
public:
    // The median and the range of the repetitions of one benchmark, in its time unit.
    struct Spread {
        double median = 0, low = 0, high = 0;
        size_t count = 0;
    };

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
        Spread s;
        const auto it = samples_.find(name);
        if (it == samples_.end() || it->second.empty()) return s;
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        s.count = v.size();
        s.low = v.front();
        s.high = v.back();
        s.median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
        return s;
    }

    // One line per comparison: name, ours and the peer (median of the repetitions, their range in
    // brackets), the ratio ours / peer of the medians, and what the ratio means. Nothing when either
    // side did not run.
    void printComparison(const std::string& name, const std::string& ours, const char* peerName,
                         const std::string& peer, const std::string& meaning, const char* unit = "ms") const {
        const Spread o = spread(ours), p = spread(peer);
        if (o.count == 0 || p.count == 0 || p.median <= 0) return;
        std::printf("%-22s ours %8.3f %s [%.3f-%.3f]  %-13s %8.3f %s [%.3f-%.3f]  ratio %.3f  n=%zu  %s\n",
                    name.c_str(), o.median, unit, o.low, o.high, peerName, p.median, unit, p.low, p.high,
                    o.median / p.median, std::min(o.count, p.count), meaning.c_str());
    }

private:
    static std::string fullName(const Run& r) {
        return r.run_name.args.empty() ? r.run_name.function_name
                                       : r.run_name.function_name + "/" + r.run_name.args;
    }

    std::map<std::string, double> times_;
    std::map<std::string, std::vector<double>> samples_;
};

// The program's arguments with the defaults of a fair comparison added where the caller gave none:
// `repetitions` repetitions, interleaved in random order across the benchmarks so that a change in
// the machine's load falls on both sides, and every repetition reported (the spread needs them).
inline std::vector<char*> interleavedArguments(int argc, char** argv, int repetitions = 7) {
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

// Every core of the machine, the thread count of the "all cores" comparisons.
inline int allCores() {
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

// "1 thread", "16 threads".
inline std::string threadLabel(int threads) {
    return std::to_string(threads) + (threads == 1 ? " thread" : " threads");
}

// The body of a comparison program, after its benchmarks are registered: the arguments with the
// defaults above, `check()` once before any timing (whether the two sides' outputs agree), the timed
// runs, then `print(reporter, check's result)`.
template <class Check, class Print> int runComparisons(int argc, char** argv, Check check, Print print) {
    std::vector<char*> args = interleavedArguments(argc, argv);
    int count = int(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
    const auto checked = check();
    RunTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print(reporter, checked);
    benchmark::Shutdown();
    return 0;
}

} // namespace qv::bench
