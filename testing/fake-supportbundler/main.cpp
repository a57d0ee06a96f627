// A stand-in for the suite's support-log collector, for the collection tests:
//
//   SupportBundler <folder> <mode>        mode "1" with administrator rights, "0" as the user
//
// It follows the script named by QV_FAKE_SUPPORTBUNDLER_SCRIPT, one "key=value" a line; a key
// "<mode>.key" holds for that mode only and wins over the plain key:
//
//   output=<text>     what it prints as its result (no line end); "output=" prints nothing
//   exit=<n>          its exit status (default 0)
//   crash=1           it ends by SIGABRT after printing
//   hang=<path>       after writing its files it waits until <path> exists ("hang=" forever)
//   started=<path>    a file it makes once it runs
//   dir=<name>        a folder it makes in <folder> (may repeat)
//   file=<name>:<text> a file it writes in <folder> (may repeat)
//   record=<path>     a line "mode=<m> uid=<u> folder=<folder>" appended per run
//
// Without a script it prints "0", writes "system.txt" in mode 1 and, in mode 0, makes the folder
// "Quvindra Config Files" and writes "user.txt".
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Script {
    std::string output = "0";
    int exitStatus = 0;
    bool crash = false;
    bool hang = false;
    std::string hangUntil;
    std::string started;
    std::string record;
    std::vector<std::string> dirs;
    std::vector<std::pair<std::string, std::string>> files;
};

void apply(Script& s, const std::string& key, const std::string& value) {
    if (key == "output")
        s.output = value;
    else if (key == "exit")
        s.exitStatus = std::atoi(value.c_str());
    else if (key == "crash")
        s.crash = value == "1";
    else if (key == "hang")
        s.hang = true, s.hangUntil = value;
    else if (key == "started")
        s.started = value;
    else if (key == "record")
        s.record = value;
    else if (key == "dir")
        s.dirs.push_back(value);
    else if (key == "file") {
        const auto colon = value.find(':');
        s.files.emplace_back(value.substr(0, colon),
                             colon == std::string::npos ? "" : value.substr(colon + 1));
    }
}

Script load(const std::string& mode) {
    Script s;
    const char* path = std::getenv("QV_FAKE_SUPPORTBUNDLER_SCRIPT");
    if (!path || !*path) {
        if (mode == "1") {
            s.files.emplace_back("system.txt", "system-wide files");
        } else {
            s.dirs.emplace_back("Quvindra Config Files");
            s.files.emplace_back("user.txt", "the user's files");
        }
        return s;
    }
    std::ifstream in(path);
    std::string line;
    std::vector<std::pair<std::string, std::string>> own;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        if (key.size() > 2 && key[1] == '.') {
            if (key.substr(0, 1) == mode) own.emplace_back(key.substr(2), value);
            continue;
        }
        apply(s, key, value);
    }
    // Repeated keys add up; single ones of the mode replace the plain ones.
    for (const auto& [key, value] : own)
        apply(s, key, value);
    return s;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 64;
    const std::string folder = argv[1];
    const std::string mode = argv[2];
    const Script s = load(mode);
    if (!s.record.empty()) {
        std::ofstream(s.record, std::ios::app)
            << "mode=" << mode << " uid=" << ::getuid() << " folder=" << folder << '\n';
    }
    if (!s.started.empty()) std::ofstream(s.started) << "started\n";
    for (const std::string& dir : s.dirs)
        ::mkdir((folder + '/' + dir).c_str(), 0755);
    for (const auto& [name, text] : s.files)
        std::ofstream(folder + '/' + name) << text;
    if (s.hang) {
        for (;;) {
            if (!s.hangUntil.empty() && ::access(s.hangUntil.c_str(), F_OK) == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    std::fputs(s.output.c_str(), stdout);
    std::fflush(stdout);
    if (s.crash) std::abort();
    return s.exitStatus;
}
