/*
 * Binds the DCT while the library loads and supplies the path, file, clock and bit helpers around
 * it. Loading runs from the library folder through BindDdct to one shared function pointer, which
 * the two fixed-size DCT wrappers call. The timers share one log file and one nesting depth: a
 * root timer created with logging on opens the log, named timers indent their lines by depth, and
 * the root's destructor closes it. While no log is open, the timer methods return without doing
 * anything.
 */
#include "Platform.h"

#include <qv/Paths.h>
#include <qv/TestSwitches.h>

#include <dlfcn.h>
#include <sys/utsname.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <mutex>
#include <unistd.h>

namespace sheetjoin {

namespace {

// The null is a constant initialiser, in place before any code runs, so static initialisation
// cannot wipe out what bindAtLoad stores.
DdctFunction g_ddct = nullptr;

// The DCT is bound once, while the library loads and before any entry can be called.
__attribute__((constructor)) void bindAtLoad() {
    BindDdct(LibraryFolder());
}

} // namespace

// Converts in two passes, first to measure and then to write. An empty text succeeds with an empty
// result, so only `ok` tells it from a null or unconvertible one.
std::string toMultibyte(const wchar_t* text, bool* ok) {
    if (ok != nullptr) *ok = false;
    if (text == nullptr) return {};
    std::mbstate_t state{};
    const wchar_t* src = text;
    const size_t n = std::wcsrtombs(nullptr, &src, 0, &state);
    if (n == static_cast<size_t>(-1)) return {};
    std::string out(n, '\0');
    src = text;
    // The second pass has to start from the initial shift state again. The length n leaves out the
    // terminator, which the string supplies itself.
    state = {};
    std::wcsrtombs(out.data(), &src, n, &state);
    if (ok != nullptr) *ok = true;
    return out;
}

DdctFunction BoundDdct() {
    return g_ddct;
}

// An empty folder or a library that does not open leaves an earlier binding in place; a library
// without the symbol resets it to null.
bool BindDdct(const std::string& folder) {
    if (folder.empty()) return false;
    void* library = ::dlopen(qv::paths::joinPath(folder, "libpixelopencv.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return false;
    // The library stays open for the life of the process.
    g_ddct = reinterpret_cast<DdctFunction>(::dlsym(library, "ddct"));
    return g_ddct != nullptr;
}

std::string LibraryFolder() {
    if (std::optional<std::string> dir = qv::testswitches::libraryDir()) return *dir;
    std::string folder;
    return getModulePath(nullptr, &folder) == 0 ? folder : std::string();
}

// Without a bound DCT the rows stay as they were and no error is reported; BoundDdct tells whether
// a transform will happen.
void ddct16x16s(int direction, double** rows) {
    if (g_ddct != nullptr) g_ddct(direction, rows, 16);
}

void ddct8x8s(int direction, double** rows) {
    if (g_ddct != nullptr) g_ddct(direction, rows, 8);
}

bool IsNative() {
    // There is no translation layer on this platform: the value the test reads does not exist.
    static std::mutex mutex;
    static int cached = -1;
    std::lock_guard lock(mutex);
    if (cached < 0) cached = 1;
    return cached == 1;
}

// Asks the system once and keeps the answer under the lock; only the exact machine name "arm64"
// counts.
bool IsArm() {
    static std::mutex mutex;
    static int cached = -1;
    std::lock_guard lock(mutex);
    if (cached < 0) {
        struct utsname name {};
        cached = IsNative() && ::uname(&name) == 0 && std::strcmp(name.machine, "arm64") == 0 ? 1 : 0;
    }
    return cached == 1;
}

// Looks up its own address, which yields the module holding this code rather than the main
// program. On -1 `directory` is left untouched.
int getModulePath(const char*, std::string* directory) {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<const void*>(&getModulePath), &info) == 0 || info.dli_fname == nullptr)
        return -1;
    const std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return -1;
    *directory = path.substr(0, slash);
    return 0;
}

// Milliseconds of the wall clock: 2 s and 500000000 ns give 2500.0. Setting the system clock
// therefore shifts measured intervals.
double GetTimeCounter() {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1000000.0;
}

bool IsPlainFilePrefix(const std::string& prefix) {
    return prefix.find('/') == std::string::npos && prefix.find("..") == std::string::npos;
}

std::string DebugFilePath(const std::string& name) {
    if (name.empty() || !IsPlainFilePrefix(name)) return {};
    const std::string folder = qv::paths::logsDir();
    if (folder.empty() || !qv::paths::ensureDir(folder)) return {};
    return qv::paths::joinPath(folder, name);
}

FILE* _wfopen(const wchar_t* path, const wchar_t* mode) {
    bool pathOk = false, modeOk = false;
    const std::string p = toMultibyte(path, &pathOk);
    const std::string m = toMultibyte(mode, &modeOk);
    if (!pathOk || !modeOk) return nullptr;
    return std::fopen(p.c_str(), m.c_str());
}

int32_t _wfopen_s(FILE** stream, const wchar_t* path, const wchar_t* mode) {
    if (stream == nullptr) return -1;
    *stream = _wfopen(path, mode);
    return *stream != nullptr ? 0 : -1;
}

// Finds the highest set bit by halving the range until one byte is left for the table. For 0x50000
// the shift by 16 leaves 5 and base 16, and table[5] = 2 gives index 18. For mask 0 it returns 0
// and does not write the index.
uint8_t _BitScanReverse(uint64_t* index, uint64_t mask) {
    static constexpr auto table = [] {
        std::array<uint8_t, 256> t{};
        for (int i = 1; i < 256; ++i) {
            int b = 0;
            while ((i >> (b + 1)) != 0)
                ++b;
            t[i] = static_cast<uint8_t>(b);
        }
        return t;
    }();
    if (mask == 0) return 0;
    uint64_t base = 0;
    if ((mask >> 32) != 0) {
        mask >>= 32;
        base += 32;
    }
    if ((mask >> 16) != 0) {
        mask >>= 16;
        base += 16;
    }
    if ((mask >> 8) != 0) {
        mask >>= 8;
        base += 8;
    }
    *index = base + table[mask & 0xFF];
    return 1;
}

FILE* FYTIMER::fpTime = nullptr;
int32_t FYTIMER::countLayer = 0;

namespace {
// The library-wide root timer: logging off, so no timing log is opened.
FYTIMER theFyTimer(false);
} // namespace

FYTIMER::FYTIMER(bool logging) : isRoot(true) {
    if (!logging) return;
    char file[64];
    // The process id in the name gives processes running side by side separate logs.
    std::snprintf(file, sizeof file, "LogFyTime_%d.txt", static_cast<int>(::getpid()));
    const std::string path = DebugFilePath(file);
    fpTime = path.empty() ? nullptr : std::fopen(path.c_str(), "a+");
    if (fpTime != nullptr) {
        const auto now = std::chrono::system_clock::now();
        const std::time_t t = std::chrono::system_clock::to_time_t(now);
        std::tm local{};
        ::localtime_r(&t, &local);
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
        std::fprintf(fpTime, "Application Start: Date %04d %02d %02d Time %02d %02d %02d %03d ms\n",
                     local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                     local.tm_sec, static_cast<int>(ms));
    }
    startMs = static_cast<int64_t>(GetTimeCounter());
}

FYTIMER::FYTIMER(const wchar_t* timerName) {
    if (fpTime == nullptr) return;
    ++countLayer;
    // Only the pointer is kept, so the text must live as long as the timer.
    name = timerName != nullptr ? timerName : L"NO NAME";
    std::fprintf(fpTime, "%03d,", countLayer);
    for (int i = 0; i < countLayer; ++i)
        std::fputc(' ', fpTime);
    std::fprintf(fpTime, "-%ls\n", name);
}

// A named timer gives its level back only while the log is open, so the logging root should be
// destroyed last.
FYTIMER::~FYTIMER() {
    if (fpTime == nullptr) return;
    if (isRoot) {
        std::fprintf(fpTime, "FYTIMER class existing time(ms), %d\n\n",
                     static_cast<int>(static_cast<int64_t>(GetTimeCounter()) - startMs));
        std::fclose(fpTime);
        fpTime = nullptr;
    } else {
        --countLayer;
    }
}

void FYTIMER::Start() {
    if (fpTime == nullptr) return;
    elapsedMs = 0;
    running = true;
    startMs = static_cast<int64_t>(GetTimeCounter());
}

// Keeps the time gathered so far, unlike Start: 30 ms, Stop, Restart and another 20 ms add up to
// 50.
void FYTIMER::Restart() {
    if (fpTime == nullptr) return;
    running = true;
    startMs = static_cast<int64_t>(GetTimeCounter());
}

// Adds the time since the last Start or Restart without checking `running`; a second Stop in a row
// would add that span again.
void FYTIMER::Stop() {
    if (fpTime == nullptr) return;
    elapsedMs = static_cast<int64_t>(static_cast<double>(elapsedMs) +
                                     (GetTimeCounter() - static_cast<double>(startMs)));
    running = false;
}

// Stops a running timer first so that the line holds its full time; measuring goes on only after
// Restart or Start.
void FYTIMER::Write(const wchar_t* label) {
    if (fpTime == nullptr) return;
    if (running) Stop();
    std::fprintf(fpTime, "%03d, ", countLayer);
    for (int i = 0; i < countLayer; ++i)
        std::fputc(' ', fpTime);
    std::fprintf(fpTime, "%ls, %10d, %ls\n", name, static_cast<int>(elapsedMs),
                 label != nullptr ? label : L"");
    // Flushing each line keeps it in the file even if the process ends abruptly.
    std::fflush(fpTime);
}

} // namespace sheetjoin
