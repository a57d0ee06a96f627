// Whole-process runs for the peer comparisons: the wall time and the peak resident memory of a
// program, taken by /usr/bin/time -v around it (spreadOf in RunTimes.h gives their median and range).
#pragma once

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace qv::bench {

struct ProcRun {
    double seconds = 0;
    long peakKiB = 0;
    bool ok = false;
};

// The peak is read by /usr/bin/time around the program ("Maximum resident set size"): a child
// forked from the benchmark would count the benchmark's own pages as its peak. Its report goes to
// a file in scratchDir; the program's output is dropped.
inline ProcRun runProcess(const std::vector<std::string>& argv, const std::string& scratchDir) {
    ProcRun r;
    const std::string report = scratchDir + "/time.txt";
    std::vector<std::string> full{"/usr/bin/time", "-v", "-o", report};
    full.insert(full.end(), argv.begin(), argv.end());
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> args;
        for (const auto& a : full)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::ifstream in(report);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string t = text.str();
    const std::string key = "Maximum resident set size (kbytes):";
    const size_t at = t.find(key);
    if (at != std::string::npos) r.peakKiB = std::atol(t.c_str() + at + key.size());
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

} // namespace qv::bench
