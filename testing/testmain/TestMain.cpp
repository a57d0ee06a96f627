// Test entry point: every test program runs with its own home, XDG folders, time zone and locale,
// so no test ever touches the real user's files.
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <pwd.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_THREAD__)
#include <cstdarg>
#include <dlfcn.h>
#include <sched.h>
#endif

namespace fs = std::filesystem;

#if defined(__SANITIZE_THREAD__)
// QProcess starts its children with a clone that shares the parent's memory and suspends the parent
// until the child runs its program. The thread checker wraps every clone as a fork: the child's
// after-fork step then runs in the parent's own memory, marks the parent as a forked child and
// leaves the checker's locks released twice, and a later report in the parent fails inside the
// checker. In checked builds the test programs therefore start children as plain forks: the child
// gets a copy of the memory and the checker its usual fork handling. Qt's child only runs its
// program or reports through a pipe, so nothing it does needs the shared memory.
extern "C" int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...) noexcept {
    using Clone = int (*)(int (*)(void*), void*, int, void*, ...);
    static const auto next = reinterpret_cast<Clone>(::dlsym(RTLD_NEXT, "clone"));
    va_list rest;
    va_start(rest, arg);
    pid_t* parentTid = va_arg(rest, pid_t*);
    void* tls = va_arg(rest, void*);
    pid_t* childTid = va_arg(rest, pid_t*);
    va_end(rest);
    if ((flags & CLONE_VM) && !(flags & CLONE_THREAD)) flags &= ~(CLONE_VM | CLONE_VFORK);
    return next(fn, stack, flags, arg, parentTid, tls, childTid);
}
#endif

namespace {

std::string g_root;

void setEnv(const char* name, const std::string& value) {
    ::setenv(name, value.c_str(), 1);
}

void makeDir(const std::string& path, mode_t mode = 0700) {
    fs::create_directories(path);
    ::chmod(path.c_str(), mode);
}

bool isUnder(const std::string& path, const std::string& folder) {
    if (folder.empty() || folder == "/") return false;
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              path[folder.size()] == '/');
}

// PATH without the folders inside the user's home (~/bin, ~/.local/bin, ...), so that the tools the
// tests run by name are the system's, never a program of the user's.
void dropUserProgramsFromPath() {
    std::vector<std::string> homes;
    if (const char* home = std::getenv("HOME")) homes.emplace_back(home);
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) homes.emplace_back(pw->pw_dir);
    const char* path = std::getenv("PATH");
    const std::string entries = path ? path : "";
    std::string kept;
    for (size_t start = 0; start <= entries.size();) {
        size_t colon = entries.find(':', start);
        if (colon == std::string::npos) colon = entries.size();
        const std::string entry = entries.substr(start, colon - start);
        start = colon + 1;
        bool user = entry.empty() || entry[0] != '/'; // relative entries follow the working folder
        for (const std::string& home : homes)
            user = user || isUnder(entry, home);
        if (!user) kept += (kept.empty() ? "" : ":") + entry;
    }
    setEnv("PATH", kept.empty() ? "/usr/local/bin:/usr/bin:/bin" : kept);
}

void prepareEnvironment() {
    dropUserProgramsFromPath();
    if (const char* again = std::getenv("QV_TEST_ROOT_AGAIN")) {
        // The same test program run again under another name (runAsHomeApplication): same folders.
        g_root = again;
    } else {
        std::string base = fs::temp_directory_path().string() + "/qvtest-XXXXXX";
        if (!::mkdtemp(base.data())) throw std::runtime_error("cannot create the test folder");
        g_root = base;
    }
    const std::string home = g_root + "/home";
    makeDir(home);
    makeDir(home + "/.local/share");
    makeDir(home + "/.local/state");
    makeDir(home + "/.config");
    makeDir(home + "/.cache");
    makeDir(g_root + "/run");
    makeDir(g_root + "/xdg-config");
    makeDir(g_root + "/xdg-data");
    setEnv("HOME", home);
    setEnv("XDG_DATA_HOME", home + "/.local/share");
    setEnv("XDG_STATE_HOME", home + "/.local/state");
    setEnv("XDG_CONFIG_HOME", home + "/.config");
    setEnv("XDG_CACHE_HOME", home + "/.cache");
    setEnv("XDG_RUNTIME_DIR", g_root + "/run");
    setEnv("XDG_CONFIG_DIRS", g_root + "/xdg-config");
    setEnv("XDG_DATA_DIRS", g_root + "/xdg-data:/usr/local/share:/usr/share");
    setEnv("TMPDIR", g_root);
    setEnv("TZ", "UTC");
    setEnv("LANG", "C.UTF-8");
    setEnv("LC_ALL", "C.UTF-8");
    setEnv("QT_QPA_PLATFORM", "offscreen");
    // The suite's programs trust registrations of programs from the build's program folder and from
    // the test's own (the scripted peers run there under the names of the programs they play).
    makeDir(g_root + "/bin");
    setEnv("QV_PROGRAM_DIRS", g_root + "/bin:" QV_BUILD_PROGRAM_DIR);
    // A scan daemon a test starts starts no web service: the service listens on ports of the whole
    // machine, which tests running at once would fight over. The tests of the service name it.
    setEnv("QVH_WEBSDK_PATH", "off");
    // Nothing of the user's session: no bus (a test that needs one starts its own, testing/dbus),
    // no display.
    for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "DBUS_STARTER_ADDRESS", "DBUS_STARTER_BUS_TYPE",
                             "DISPLAY", "WAYLAND_DISPLAY"})
        ::unsetenv(name);
    ::tzset();
}

} // namespace

namespace qv::testing {

// Defined by the private-bus fixture, in the programs that link it.
void stopPrivateBuses() __attribute__((weak));

const std::string& testRoot() {
    return g_root;
}

std::string makeTempDir(const std::string& prefix) {
    std::string path = g_root + "/" + prefix + "-XXXXXX";
    if (!::mkdtemp(path.data())) throw std::runtime_error("cannot create a temporary folder");
    return path;
}

} // namespace qv::testing

// With the real engine (QV_TEST_ENGINE, qv/testing/RealEngine.h) a home application's test must run
// as the home application's program, in the test's program folder: the engine talks to nobody else.
void runAsHomeApplication(char** argv) {
    if (!std::getenv("QV_TEST_ENGINE") || std::getenv("QV_TEST_ROOT_AGAIN")) return;
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string as = g_root + "/bin/QuvindraDazuMain";
    if (::link(self.c_str(), as.c_str()) != 0) fs::copy_file(self, as);
    setEnv("QV_TEST_ROOT_AGAIN", g_root);
    ::execv(as.c_str(), argv);
    throw std::runtime_error("cannot run the test as the home application");
}

// The parent of a process, 0 when it is not known.
pid_t parentOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = stat.rfind(')'); // the command name may hold spaces and parentheses
    if (close == std::string::npos) return 0;
    char state = 0;
    int parent = 0;
    return std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) == 2 ? pid_t(parent) : 0;
}

// Ends every program this test started, directly or not, that is still running: a companion the
// home application launched just before its test ended, say. They are told by the program folder
// they were given, which names this test's own folder; this process and those that started it
// (a test that runs itself again shares the folder) are left alone.
void endLeftPrograms() {
    std::vector<pid_t> spared{::getpid()};
    for (pid_t p = parentOf(::getpid()); p > 1; p = parentOf(p))
        spared.push_back(p);
    const std::string mark = std::string("QV_PROGRAM_DIRS=") + g_root + "/bin:";
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = pid_t(std::stol(name));
        if (std::find(spared.begin(), spared.end(), pid) != spared.end()) continue;
        std::ifstream in(entry.path() / "environ", std::ios::binary);
        const std::string vars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (size_t at = 0; at < vars.size();) {
            const size_t end = std::min(vars.find('\0', at), vars.size());
            if (end - at >= mark.size() && vars.compare(at, mark.size(), mark) == 0) {
                ::kill(pid, SIGKILL);
                break;
            }
            at = end + 1;
        }
    }
}

int main(int argc, char** argv) {
    prepareEnvironment();
    runAsHomeApplication(argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    // The private buses go first (their daemons carry this test's mark too), when the program has any.
    if (qv::testing::stopPrivateBuses) qv::testing::stopPrivateBuses();
    endLeftPrograms();
    if (!std::getenv("QV_KEEP_TEST_HOME")) {
        std::error_code ec;
        fs::remove_all(g_root, ec);
    }
    return rc;
}
