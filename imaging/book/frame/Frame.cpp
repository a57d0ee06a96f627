// Library start-up and shut-down, the log, the timing profile, guarded buffers and image dumps.
#include "Frame.h"

#include "qv/Paths.h"

#include <dlfcn.h>
#include <sys/time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>

// Holds the services the rest of the library leans on: settings, log, timing, checked buffers,
// image dumps and the packed view of a caller's image. A load-time constructor fills the shared
// state and opens the log if a trace key asks for it; an unload-time destructor closes both.
// Settings readers and trace checks go through that state, and log writers share one file under
// one lock. Errors are thrown as pointers to heap-allocated BookException objects, which the
// catcher must delete.
char libdewarp_is_loaded = 1;

namespace dewarp {

namespace {

std::mutex g_logLock;
std::FILE* g_log = nullptr;

// Asks the loader which file contains this function's own address. The trailing slash is kept so
// that file names can be appended; an empty result makes the settings path relative.
std::string ownFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ownFolder), &info) == 0 || info.dli_fname == nullptr) return {};
    std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return path.substr(0, slash + 1);
}

bool workDirReady() {
    std::string dir = state().workDir;
    if (!dir.empty() && dir.back() == '/') dir.pop_back();
    return qv::paths::ensureDir(dir, 0700);
}

// On failure g_log stays null and writeLog does nothing. Append mode lets two loads within the
// same second share a file instead of one erasing the other.
void openLog() {
    if (!workDirReady()) return;
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &tm);
    const std::string path = state().workDir + "libdewarp_" + stamp + ".log";
    g_log = std::fopen(path.c_str(), "a");
}

__attribute__((constructor)) void Libdewarp_Init() {
    LibraryState& s = state();
    s.libraryDir = ownFolder();
    s.settingsPath = s.libraryDir + "libdewarp.plist";
    // Must be set before openLog, which builds its path from it.
    s.workDir = qv::paths::logsDir() + "/libdewarp/";
    try {
        s.ini = new IniFile(s.settingsPath);
    } catch (const std::exception&) {
        // Without settings the library still loads: traceOn then answers false, while iniInt and
        // iniDouble raise a parameter error.
        s.ini = nullptr;
        return;
    }
    if (s.ini->getIntValue("LOG_MSG", IniFile::SECTION_TRACE) == 1 ||
        s.ini->getIntValue("LOG_PRF", IniFile::SECTION_TRACE) == 1 ||
        s.ini->getIntValue("LOG_API_FNC_PRM", IniFile::SECTION_TRACE) == 1)
        openLog();
}

__attribute__((destructor)) void Libdewarp_End() {
    LibraryState& s = state();
    delete s.ini;
    // Cleared so that a later traceOn sees no settings rather than a deleted object.
    s.ini = nullptr;
    std::lock_guard lock(g_logLock);
    if (g_log != nullptr) std::fclose(g_log);
    g_log = nullptr;
}

} // namespace

LibraryState& state() {
    // Built on first use, so it exists when the load-time constructor asks for it, whatever the
    // order of static initialisation.
    static LibraryState s;
    return s;
}

void throwBook(int code, const std::string& message, int line, const char* function, const char* file) {
    const char* base = std::strrchr(file, '/');
    throw new BookException(code, message, line, function, base != nullptr ? base + 1 : file);
}

int iniInt(const char* key, const char* section) {
    const IniFile* ini = state().ini;
    if (ini == nullptr) DEWARP_PARAM_ERROR();
    return ini->getIntValue(key, section);
}

double iniDouble(const char* key, const char* section) {
    const IniFile* ini = state().ini;
    if (ini == nullptr) DEWARP_PARAM_ERROR();
    return ini->getDoubleValue(key, section);
}

bool traceOn(const char* key) {
    const IniFile* ini = state().ini;
    return ini != nullptr && ini->getIntValue(key, IniFile::SECTION_TRACE) == 1;
}

void writeLog(const std::string& text) {
    std::lock_guard lock(g_logLock);
    if (g_log == nullptr) return;
    timeval tv{};
    gettimeofday(&tv, nullptr);
    std::tm tm{};
    localtime_r(&tv.tv_sec, &tm);
    std::fprintf(g_log, "%04d/%02d/%02d %02d:%02d:%02d:%03d %s\n", tm.tm_year + 1900, tm.tm_mon + 1,
                 tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, int(tv.tv_usec / 1000), text.c_str());
    // Flushed per entry, so lines already written survive a crash.
    std::fflush(g_log);
}

void logException(const char* kind, const BookException& e) {
    try {
        if (!traceOn("LOG_MSG")) return;
        writeLog(std::string(kind) + e.message + " :CODE=" + std::to_string(e.code) + " :FILE=" + e.file +
                 " :LINE=" + std::to_string(e.line) + " :FUNC=" + e.function + "\n");
    } catch (...) {
        // The log never fails a call.
    }
}

int32_t mapException(int code) {
    if (code == kMemoryExhausted) return LIBDEWARP_NO_MEMORY;
    if (code == kParameterError) return LIBDEWARP_BAD_PARAMETER;
    return LIBDEWARP_FAILED;
}

// The switch is read once here, so the destructor reports only when a start time was taken.
LibdewarpProfile::LibdewarpProfile(const char* name) : m_name(name), m_active(traceOn("LOG_PRF")) {
    if (m_active) m_start = std::chrono::steady_clock::now();
}

LibdewarpProfile::~LibdewarpProfile() {
    if (!m_active) return;
    try {
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_start).count();
        char number[64];
        std::snprintf(number, sizeof number, "%f", ms);
        writeLog(std::string(m_name) + "() time=" + number);
    } catch (...) {
    }
}

LibDewarpHeapMemory::LibDewarpHeapMemory(int64_t size, int line, const char* function, const char* file) {
    // The upper limit is 4 * 2147483647 = 8589934588 bytes.
    if (size < 0 || size > int64_t(INT32_MAX) * 4)
        throwBook(kParameterError, "illegal allocate SIZE=" + std::to_string(size) + "bytes.", line, function,
                  file);
    // malloc(0) may return null, which would look like exhausted memory, so an empty buffer gets
    // one byte while m_size still records 0.
    m_data = static_cast<unsigned char*>(std::malloc(size_t(size == 0 ? 1 : size)));
    if (m_data == nullptr)
        throwBook(kMemoryExhausted,
                  "illegal allocate SIZE=" + std::to_string(size) + " bytes." + std::strerror(errno), line,
                  function, file);
    m_size = size;
}

LibDewarpHeapMemory::~LibDewarpHeapMemory() {
    release();
}

// Can be called repeatedly, since freeing null does nothing; the destructor relies on this after
// an early release.
void LibDewarpHeapMemory::release() {
    std::free(m_data);
    m_data = nullptr;
    m_size = 0;
}

// The file is three 32-bit integers (width, height, widthstep) followed by the rows with their
// padding. A later dump with the same function and kind replaces the earlier one.
void writeImageTrace(const char* function, const char* kind, int width, int height, int widthstep,
                     const unsigned char* data) {
    static const std::map<std::string, const char*> kSwitch = {
        {"original", "LOG_ORG_IMG"},      {"gradient", "LOG_GRD_IMG"},      {"dewarped", "LOG_DWP_IMG"},
        {"both_page", "LOG_BTH_PAG_IMG"}, {"left_page", "LOG_SPR_PAG_IMG"}, {"right_page", "LOG_SPR_PAG_IMG"},
        {"mask", "LOG_MSK_IMG"}};
    const auto it = kSwitch.find(kind);
    if (it == kSwitch.end() || !traceOn(it->second) || data == nullptr) return;
    if (!workDirReady()) return;
    const std::string path = state().workDir + "libdewarp_" + function + "_" + kind + ".raw";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return;
    const int32_t header[3] = {width, height, widthstep};
    std::fwrite(header, sizeof header, 1, f);
    std::fwrite(data, size_t(widthstep), size_t(height), f);
    std::fclose(f);
}

void writeApiParameter(const char* function, const std::string& fields) {
    if (!traceOn("LOG_API_FNC_PRM")) return;
    writeLog(std::string("API parameter: ") + function + fields);
}

int64_t minWidthstep(int width, int depth) {
    if (depth == 24) return int64_t(width) * 3;
    if (depth == 8) return width;
    // Rounds down: 10 pixels need only 1 byte, and InImage2ColorFormat reads the 2 uncovered
    // pixels as white.
    return width / 8;
}

bool validImage(const unsigned char* data, int width, int height, int widthstep, int depth) {
    if (data == nullptr || width <= 0 || height <= 0) return false;
    // Checked before minWidthstep, which would treat an unknown depth as 1 bit.
    if (depth != 1 && depth != 8 && depth != 24) return false;
    return widthstep >= minWidthstep(width, depth);
}

// Both buffers are allocated before the image is touched, so a failed allocation leaves it as it
// was. A 24-bit image 100 wide and 50 high with widthstep 304 needs 50 * 4 = 200 bytes of padding
// store.
PackedInput::PackedInput(unsigned char* image, int width, int height, int widthstep, int depth)
    : m_image(image), m_width(width), m_height(height), m_widthstep(widthstep), m_depth(depth),
      m_padding(DEWARP_HEAP(depth == 24 && widthstep > 3 * width
                                ? int64_t(height) * (widthstep - 3 * int64_t(width))
                                : int64_t(height))),
      m_work(DEWARP_HEAP(depth == 24 ? 0 : 3 * int64_t(width) * height)) {
    if (depth == 24) {
        m_work.release();
        if (widthstep > 3 * width) {
            GetUnalignedColorData(image, width, height, widthstep, depth, m_padding.data());
            m_compacted = true;
        }
        // For 24 bits the packed view is the caller's own memory, so writes through it change the
        // image; other depths work on a copy.
        m_packed = image;
    } else {
        InImage2ColorFormat(image, width, height, widthstep, depth, m_work.data());
        m_packed = m_work.data();
    }
}

// Gives the caller's rows their spacing back even when an exception unwinds the scope.
PackedInput::~PackedInput() {
    restore();
}

void PackedInput::restore() {
    // The flag lets restore run early and again from the destructor; spreading the rows twice
    // would scramble them.
    if (!m_compacted) return;
    GetAlignedColorData(m_image, m_width, m_height, m_widthstep, m_depth, m_padding.data());
    m_compacted = false;
}

} // namespace dewarp
