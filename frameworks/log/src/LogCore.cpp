// The flat family, the settings file, the destinations and the value descriptions shared by both
// families.

#include "LogInternal.h"
#include "QVLog/QVLog.h"
#include "qv/LogSink.h"
#include "qv/Paths.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>
#include <vector>

// Turns a log call into one finished text line and hands it to an optional sink callback and the
// system log. A flat call first passes the level filter, which reads the settings file on first
// use and then works from a cached number. When that file is missing, it is created from an
// installed template, and any failure along the way leaves the default level in force. Both
// families share the sink, the system log switch, the settings loader and the value formatting,
// but each has its own cached level. Diagnostics take a separate path that never consults a level,
// because finding the level is what produces them.
int32_t g_LogLevel = qv::log::detail::kFlatUnread;

namespace qv::log {

namespace {

// Both are constant-initialised, so a line written while other static objects are still being
// constructed finds them in a valid state.
std::atomic<LogSink> g_sink{nullptr};
std::atomic<bool> g_systemLog{true};

constexpr const char kSettingsFileName[] = "QVLog.plist";
constexpr const char kResourceComponent[] = "QVLog";
// A settings template is a few hundred bytes; anything far larger is not one.
constexpr size_t kMaxTemplateSize = 1 << 20;

// The exported variable is a plain int32_t, so the library's reads and writes of it go through
// this atomic view to stay free of data races between threads.
std::atomic_ref<int32_t> flatLevel() {
    return std::atomic_ref<int32_t>(g_LogLevel);
}

// DEBUG shares the default branch, so an unexpected level gets the lowest priority.
int syslogPriority(int level) {
    switch (level) {
    case QVLOG_LEVEL_ERROR:
        return LOG_ERR;
    case QVLOG_LEVEL_WARN:
        return LOG_WARNING;
    case QVLOG_LEVEL_NOTICE:
        return LOG_NOTICE;
    case QVLOG_LEVEL_INFO:
        return LOG_INFO;
    default:
        return LOG_DEBUG;
    }
}

enum class Kind { Missing, File, Folder, Other };

// Follows symbolic links. Every stat failure counts as Missing, not just an absent file, so a
// dangling link or an unsearchable parent folder looks the same as no file.
Kind kindOf(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return Kind::Missing;
    if (S_ISREG(st.st_mode)) return Kind::File;
    if (S_ISDIR(st.st_mode)) return Kind::Folder;
    return Kind::Other;
}

// A file that parses but holds something other than a dictionary at its root is treated like an
// unreadable one, so callers can look up keys straight away.
std::optional<plist::Value> readDictionary(const std::string& path) {
    auto value = plist::readFile(path);
    if (!value || !value->isDict()) return std::nullopt;
    return value;
}

// Replaces the contents of data with the file's bytes. On failure it returns false with a message
// in error, and data may then hold a partial read.
bool readWhole(const std::string& path, std::string* data, std::string* error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = std::strerror(errno);
        return false;
    }
    data->clear();
    char buf[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal can interrupt the read before any byte arrives; that is not a failure, so the
        // read is repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *error = std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        data->append(buf, static_cast<size_t>(n));
        // Tested after each block, so at most one 8192-byte block beyond the limit is held in
        // memory. A file of exactly 1048576 bytes still passes.
        if (data->size() > kMaxTemplateSize) {
            *error = "template too large";
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    return true;
}

// write may accept fewer bytes than asked, so the loop continues from the first unwritten byte.
// Empty data succeeds without a call.
bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Copies the template into place without ever replacing a file that appeared meanwhile (another
// program may have created it, or the user edited it): a temporary file in the settings folder,
// renamed with RENAME_NOREPLACE.
bool copyTemplate(const std::string& from, const std::string& to, std::string* error) {
    // The temporary file must be in the same folder as the destination, because a rename cannot
    // cross file systems.
    const std::string folder = paths::suiteSupportDir();
    if (!paths::ensureDir(folder, 0700)) {
        *error = "cannot create the folder " + folder + ": " + std::strerror(errno);
        return false;
    }
    std::string data;
    // The template is read in full before the temporary file exists, so a read failure leaves
    // nothing to clean up.
    if (!readWhole(from, &data, error)) return false;
    std::string temp;
    const int fd = paths::makeTempFile(folder, ".QVLog.plist.", &temp);
    if (fd < 0) {
        *error = std::strerror(errno);
        return false;
    }
    // The mode is set explicitly, so it depends neither on the umask nor on how the temporary file
    // was created. Syncing before the rename keeps a crash from leaving the final name on a file
    // whose data never reached the disk.
    const bool written = writeAll(fd, data) && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
    // Saved here because close and unlink may overwrite errno before the message is built.
    const int writeErrno = errno;
    ::close(fd);
    if (!written) {
        ::unlink(temp.c_str());
        *error = std::strerror(writeErrno);
        return false;
    }
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        const int renameErrno = errno;
        ::unlink(temp.c_str());
        // Someone else put the settings file there first: use theirs.
        if (renameErrno == EEXIST && kindOf(to) == Kind::File) return true;
        *error = std::strerror(renameErrno);
        return false;
    }
    return true;
}

// Starts from the shortest scientific text that reads back to the same value, then moves the
// decimal point by hand. The template keeps float apart from double: 0.1f gives 0.1, whereas
// widened to double it would give 0.10000000149011612.
template <class F> std::string describeFloating(F value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // Zero is handled apart so that it keeps its sign and its trailing .0.
    if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const std::string sci(buf, res.ptr);
    const auto ePos = sci.find('e');
    const int exponent = std::atoi(sci.c_str() + ePos + 1);
    // Plain digits between 1e-4 and 1e16, scientific outside, as the suite's other logs print them.
    if (exponent < -4 || exponent >= 16) return sci;
    // The sign goes straight to the output and the point is dropped, which leaves bare digits:
    // -1.25e+01 gives "-" and "125".
    std::string out;
    std::string digits;
    for (size_t i = 0; i < ePos; ++i) {
        if (sci[i] == '-')
            out += '-';
        else if (sci[i] != '.')
            digits += sci[i];
    }
    // With exponent e the integer part has e + 1 digits. 100 arrives as 1e+02, so digit 1 is
    // padded with two zeros to 100.0; 1234.5 arrives as 1.2345e+03 and is split after four digits.
    if (exponent >= 0) {
        const size_t intLen = static_cast<size_t>(exponent) + 1;
        if (digits.size() <= intLen) {
            out += digits + std::string(intLen - digits.size(), '0') + ".0";
        } else {
            out += digits.substr(0, intLen) + "." + digits.substr(intLen);
        }
    } else {
        // A negative exponent needs -e - 1 zeros after the point: 1.2e-04 gives three zeros and
        // then 12, so 0.00012.
        out += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    }
    return out;
}

// Lenient reading: a missing or non-numeric entry gives the default, a fraction is cut toward zero
// (3.9 counts as 3), and numbers too large for 32 bits are clamped.
int32_t flatLevelFrom(const std::optional<plist::Value>& settings) {
    constexpr int32_t kDefault = QVLOG_LEVEL_NOTICE;
    if (!settings) return kDefault;
    const plist::Value* entry = settings->find("LogLevel");
    if (!entry) return kDefault;
    int64_t level;
    if (entry->isReal()) {
        const double real = *entry->asReal();
        if (!std::isfinite(real)) return kDefault;
        const double cut = std::trunc(real);
        // Converting a double outside the int64_t range is undefined behaviour, so values near or
        // past either end are replaced by the limit before the cast.
        level = cut >= 9.2e18 ? INT64_MAX : cut <= -9.2e18 ? INT64_MIN : static_cast<int64_t>(cut);
    } else if (entry->isInteger() || entry->isBool()) {
        level = *entry->asInteger();
    } else {
        return kDefault;
    }
    // Clamping keeps the meaning of huge values: 5000000000 becomes INT32_MAX and still lets every
    // level through, where a plain narrowing would yield an unrelated number.
    if (level > INT32_MAX) level = INT32_MAX;
    if (level < INT32_MIN) level = INT32_MIN;
    // -99 is the "not read" mark; a stored -99 silences everything like any level below 1.
    if (level == detail::kFlatUnread) level = detail::kFlatUnread - 1;
    return static_cast<int32_t>(level);
}

} // namespace

namespace detail {

std::atomic<int64_t> g_leveledLevel{kLeveledUnread};

// A null file is treated as an empty path, so the line number is still printed.
std::string place(const char* file, int line) {
    return paths::lastPathComponent(file ? file : "") + "[" + std::to_string(line) + "]";
}

void emitLine(int level, const std::string& line) {
    // The sink runs on the calling thread, and the text pointer belongs to the caller's string, so
    // a sink that keeps the text must copy it.
    if (LogSink sink = g_sink.load(std::memory_order_acquire)) sink(level, line.c_str());
    // The line is passed as an argument to "%s", so percent signs inside a message are not
    // interpreted.
    if (g_systemLog.load(std::memory_order_relaxed)) ::syslog(syslogPriority(level), "%s", line.c_str());
}

// Must not go through printLog: that would ask for the level, which is still unread at this point,
// and so enter loadSettings again.
void emitDiagnostic(Family family, const std::string& text) {
    if (LogSink sink = g_sink.load(std::memory_order_acquire)) sink(kDiagnosticLevel, text.c_str());
    if (!g_systemLog.load(std::memory_order_relaxed)) return;
    if (family == Family::Flat) {
        ::syslog(LOG_ERR, "%s", text.c_str());
    } else {
        std::fputs(text.c_str(), stdout);
        std::fputc('\n', stdout);
        // Flushed at once so the diagnostic appears promptly even when standard output is a pipe
        // or a file and therefore buffered.
        std::fflush(stdout);
    }
}

// Tries the existing file first and falls back to copying the template, checking each folder on
// the way so that the diagnostic tells which step failed. Nothing is cached here; every call goes
// to the disk again.
std::optional<plist::Value> loadSettings(Family family) {
    const bool flat = family == Family::Flat;
    const std::string support = paths::applicationSupportDir();
    if (support.empty()) {
        if (!flat) emitDiagnostic(family, "failed to find appSupportPath.");
        return std::nullopt;
    }
    const std::string settings = paths::joinPath(paths::suiteSupportDir(), kSettingsFileName);
    const Kind existing = kindOf(settings);
    // The flat family wants a file; for the leveled family anything at that path will do (a folder
    // then simply reads as nothing).
    if (existing == Kind::File || (!flat && existing != Kind::Missing)) return readDictionary(settings);

    // Create it from the template installed with the suite.
    const std::string share = paths::shareDir();
    const Kind shareKind = kindOf(share);
    // Being a folder is not enough: it must also be listable and searchable by this process.
    if (shareKind != Kind::Folder || ::access(share.c_str(), R_OK | X_OK) != 0) {
        if (flat)
            emitDiagnostic(family, "dazuPath is nil");
        else
            emitDiagnostic(family,
                           shareKind == Kind::Missing ? "dazuPath not exist,%@" : "bundlePath not exist,%@");
        return std::nullopt;
    }
    const std::string resources = paths::resourceDir(kResourceComponent);
    if (kindOf(resources) != Kind::Folder) {
        emitDiagnostic(family, flat ? "strQVLogFrmwkPath is nil" : "templePlistFileRscPath not exist,%@");
        return std::nullopt;
    }
    const std::string templatePath = paths::joinPath(resources, kSettingsFileName);
    if (kindOf(templatePath) != Kind::File) {
        emitDiagnostic(family, flat ? std::string("temple Plist File Path not exist")
                                    : "temple Plist File Path not exist,%@ " + templatePath);
        return std::nullopt;
    }
    std::string error;
    if (!copyTemplate(templatePath, settings, &error)) {
        emitDiagnostic(family, "copy failed:" + error);
        return std::nullopt;
    }
    // Reads the destination rather than the template, since another program may have put its own
    // file there during the copy.
    return readDictionary(settings);
}

std::string describeReal(double value) {
    return describeFloating(value);
}
std::string describeFloat(float value) {
    return describeFloating(value);
}

// Escapes quotes, backslashes and control characters so that the result stays on one line. Bytes
// from 0x80 up pass unchanged, which keeps UTF-8 text intact.
void appendQuoted(std::string& out, std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    out += '"';
    for (const char ch : text) {
        // Made unsigned first, because a plain char may be negative and would then pass the c <
        // 0x20 test for every non-ASCII byte.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\'':
            out += "\\'";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\0':
            out += "\\0";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                out += "\\u{";
                if (c >= 0x10) out += kHex[c >> 4];
                out += kHex[c & 0xF];
                out += '}';
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

// Calls itself for array items and dictionary values, so nested containers are rendered in full.
// Binary data is shown only as its size.
std::string describePlist(const plist::Value& value) {
    switch (value.type()) {
    case plist::Type::Bool:
        return *value.asBool() ? "true" : "false";
    case plist::Type::Integer:
        return std::to_string(*value.asInteger());
    case plist::Type::Real:
        return describeReal(*value.asReal());
    case plist::Type::String: {
        std::string out;
        appendQuoted(out, *value.asString());
        return out;
    }
    case plist::Type::Data:
        return std::to_string(value.asData()->size()) + " bytes";
    case plist::Type::Date: {
        const auto micros = value.asDate()->unixMicros;
        // Division truncates toward zero, so negative times are shifted to round down: -1
        // microsecond gives second -1, which is 1969-12-31 23:59:59, not the epoch itself.
        time_t seconds = static_cast<time_t>(micros >= 0 ? micros / 1000000 : (micros - 999999) / 1000000);
        std::tm tm{};
        ::gmtime_r(&seconds, &tm);
        char buf[64];
        std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S +0000", &tm);
        return buf;
    }
    case plist::Type::Array: {
        std::string out = "[";
        bool first = true;
        for (const auto& item : *value.asArray()) {
            if (!first) out += ", ";
            first = false;
            out += describePlist(item);
        }
        return out + "]";
    }
    case plist::Type::Dict: {
        const auto& dict = *value.asDict();
        // Written apart so that an empty dictionary can be told from an empty array, which prints
        // as [].
        if (dict.empty()) return "[:]";
        std::string out = "[";
        bool first = true;
        for (const auto& [key, item] : dict) {
            if (!first) out += ", ";
            first = false;
            appendQuoted(out, key);
            out += ": " + describePlist(item);
        }
        return out + "]";
    }
    }
    return {};
}

} // namespace detail

const char* levelName(int level) {
    switch (level) {
    case QVLOG_LEVEL_ERROR:
        return "ERROR";
    case QVLOG_LEVEL_WARN:
        return "WARN";
    case QVLOG_LEVEL_NOTICE:
        return "NOTICE";
    case QVLOG_LEVEL_INFO:
        return "INFO";
    case QVLOG_LEVEL_DEBUG:
        return "DEBUG";
    default:
        return nullptr;
    }
}

// The flag is stored before the sink, and the sink with release order, so a thread that picks up
// the new sink also sees the matching flag.
void setLogSink(LogSink sink, bool systemLogToo) {
    g_systemLog.store(systemLogToo, std::memory_order_relaxed);
    g_sink.store(sink, std::memory_order_release);
}

void writeTraceLine(const std::string& text) {
    detail::emitLine(QVLOG_LEVEL_NOTICE, text);
}

// Clears only the levels; the installed sink and the system log switch stay as they are.
void resetLogLevelCache() {
    flatLevel().store(detail::kFlatUnread, std::memory_order_relaxed);
    detail::g_leveledLevel.store(detail::kLeveledUnread, std::memory_order_relaxed);
}

} // namespace qv::log

namespace {

// The level must already have passed wanted(): levelName returns nullptr outside 1 to 5, and
// appending that to a string is undefined.
void writeFlat(int level, const char* file, const char* function, int line, const std::string& message) {
    using namespace qv::log;
    std::string text = "[";
    text += levelName(level);
    text += "] ";
    text += detail::place(file, line);
    text += ' ';
    text += function ? function : "(null)";
    text += ": ";
    text += message;
    detail::emitLine(level, text);
}

// The range is tested first, so an invalid level never causes the settings to be read. With level
// 3 in force, NOTICE (3) passes and INFO (4) does not.
bool wanted(int level) {
    return level >= QVLOG_LEVEL_ERROR && level <= QVLOG_LEVEL_DEBUG && getLogLevel() >= level;
}

} // namespace

// The first call may read the disk and even create the settings file; later calls cost one atomic
// load. A failed read is cached as the default too, so it is not retried on every line.
extern "C" int32_t getLogLevel(void) {
    auto cached = qv::log::flatLevel();
    const int32_t level = cached.load(std::memory_order_relaxed);
    if (level != qv::log::detail::kFlatUnread) return level;
    // Several threads may read the settings at once; they all store the same value.
    const int32_t read = qv::log::flatLevelFrom(getQVLogPlistInfo());
    cached.store(read, std::memory_order_relaxed);
    return read;
}

std::optional<qv::plist::Value> getQVLogPlistInfo() {
    return qv::log::detail::loadSettings(qv::log::detail::Family::Flat);
}

extern "C" void vprintLog(int level, const char* file, const char* function, int line, const char* format,
                          va_list args) {
    if (!wanted(level)) return;
    std::string message;
    if (!format) {
        message = "(null)";
    } else {
        va_list copy;
        // Measuring the length consumes the argument list, so that pass works on a copy and the
        // original is left for the real formatting.
        va_copy(copy, args);
        const int size = std::vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        // An empty result or a formatting error leaves the message empty; the line is still
        // written with its level and place.
        if (size > 0) {
            std::vector<char> buf(static_cast<size_t>(size) + 1);
            std::vsnprintf(buf.data(), buf.size(), format, args);
            message.assign(buf.data(), static_cast<size_t>(size));
        }
    }
    writeFlat(level, file, function, line, message);
}

extern "C" void printLog(int level, const char* file, const char* function, int line, const char* format,
                         ...) {
    // Checked here as well as in vprintLog, so a suppressed line returns before its arguments are
    // touched.
    if (!wanted(level)) return;
    va_list args;
    va_start(args, format);
    vprintLog(level, file, function, line, format, args);
    va_end(args);
}

void printLog(int level, const char* file, const char* function, int line, const std::string& description) {
    if (!wanted(level)) return;
    writeFlat(level, file, function, line, description);
}

namespace {
// The platform layers below this library write their lines through its flat entry from the moment
// the library is loaded.
[[maybe_unused]] const bool g_platformLinesBound = (qv::logsink::bind(vprintLog), true);
} // namespace
