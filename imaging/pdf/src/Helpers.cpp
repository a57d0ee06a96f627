/*
 * Wraps zlib, POSIX file access and edits of byte strings for the PDF code. The functions keep no
 * state between calls, and failures come back in the result: nullopt, false, 0 or an error code.
 * Functions that take a path open and close their own descriptor, while ReadFileAt borrows the
 * caller's. Interrupted or partial reads and writes are carried on until the wanted bytes are
 * done. Log lines go through the PDFLOG macro to ConsoleLogPrint.
 */
#include "Helpers.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <QVLog/QVLog.h>
#include <QvSvcPDFMaker/QvSvcPDFMaker.h>
#include <qv/Paths.h>

namespace qv::pdf {

std::optional<std::string> UnCompressDataWithFlateDecode(std::string_view data, uint64_t maxOut,
                                                         bool prefix) {
    if (data.empty()) return std::nullopt;
    // The zeroed structure selects zlib's own allocators and is needed before inflateInit.
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return std::nullopt;
    std::string out;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    unsigned char window[16384];
    int rc = Z_OK;
    do {
        zs.next_out = window;
        zs.avail_out = sizeof window;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        out.append(reinterpret_cast<char*>(window), sizeof window - zs.avail_out);
        // The cap is tested after each 16 KiB window, so out exceeds maxOut by less than one
        // window before it is given up. Z_MEM_ERROR marks this case so that prefix does not hand
        // back the oversized output.
        if (out.size() > maxOut) {
            rc = Z_MEM_ERROR;
            break;
        }
    } while (rc == Z_OK && (zs.avail_in > 0 || zs.avail_out == 0));
    inflateEnd(&zs);
    // Truncated input leaves the loop without Z_STREAM_END, which is how it is told from a
    // complete stream.
    if (rc != Z_STREAM_END && (!prefix || rc == Z_MEM_ERROR || out.empty())) return std::nullopt;
    return out;
}

std::optional<std::string> CompressDataByFlateDecode(std::string_view data, int level) {
    if (data.empty()) return std::nullopt;
    // compressBound gives the worst-case size, so one call is enough. compress2 then puts the real
    // length in bound, and out is cut to it.
    uLongf bound = compressBound(static_cast<uLong>(data.size()));
    std::string out(bound, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &bound, reinterpret_cast<const Bytef*>(data.data()),
                  static_cast<uLong>(data.size()), level) != Z_OK)
        return std::nullopt;
    out.resize(bound);
    return out;
}

// Reads a big-endian number: the bytes 01 02 give 258. Only the first eight bytes count, and a
// count of 0 gives 0, which readXrefStream relies on for fields of width 0.
uint64_t IntInData(const unsigned char* bytes, size_t count) {
    if (!bytes || count == 0) return 0;
    if (count > 8) count = 8;
    uint64_t v = 0;
    for (size_t i = 0; i < count; ++i)
        v = (v << 8) | bytes[i];
    return v;
}

bool AppendDataToFile(const std::string& path, std::string_view data) {
    if (path.empty() || data.empty()) return false;
    // Without O_CREAT the file must exist already; a wrong path fails instead of starting a new
    // file.
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) {
        PDFLOG(0, "cannt create fileHandleToWrite");
        return false;
    }
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // Bytes written before the failure stay in the file, so a false result may leave part of
        // data appended.
        if (n <= 0) {
            ::close(fd);
            PDFLOG(0, "fail to write data");
            return false;
        }
        done += static_cast<size_t>(n);
    }
    bool ok = ::close(fd) == 0;
    return ok;
}

// Checks only that the path names a regular file the process may read; the content is not looked
// at. The order of the tests decides which message is logged.
bool VailatePDFPath(const std::string& path) {
    if (path.empty()) {
        PDFLOG(0, "fail to check length");
        return false;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        PDFLOG(0, "fail to check path exist");
        return false;
    }
    if (::access(path.c_str(), R_OK) != 0) {
        PDFLOG(0, "fail to check path right");
        return false;
    }
    return true;
}

// 0 stands for an empty file as well as for a failure, so callers cannot tell the two apart.
uint64_t GetFileSizeFromPath(const std::string& path) {
    if (path.empty()) {
        PDFLOG(0, "fail to check path length");
        return 0;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    return static_cast<uint64_t>(st.st_size);
}

bool ReadWholeFile(const std::string& path, std::string& out, uint64_t limit) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // The size is taken from the open descriptor, so it belongs to the same file the bytes are
    // read from, and the limit is applied before memory is reserved.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > limit) {
        ::close(fd);
        return false;
    }
    out.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < out.size()) {
        ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    // If the file got shorter meanwhile, out is cut to the bytes really read.
    out.resize(done);
    return true;
}

bool ReadFileAt(int fd, char* out, size_t length, uint64_t offset) {
    size_t done = 0;
    while (done < length) {
        // pread leaves the descriptor's own position alone, so other users of fd are not
        // disturbed.
        ssize_t n = ::pread(fd, out + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Works forward, pairing each begin with the first end after it: with < and >, "a<b>c<d>e" becomes
// "ace". A begin without an end keeps the rest of the text.
std::string stringByRemoveComponent(const std::string& s, const std::string& begin, const std::string& end) {
    if (begin.empty() || end.empty() || s.size() < begin.size() + end.size()) return s;
    std::string kept;
    size_t pos = 0;
    while (pos < s.size()) {
        size_t b = s.find(begin, pos);
        if (b == std::string::npos) {
            kept.append(s, pos, std::string::npos);
            break;
        }
        size_t e = s.find(end, b + begin.size());
        if (e == std::string::npos) {
            kept.append(s, pos, std::string::npos);
            break;
        }
        kept.append(s, pos, b - pos);
        pos = e + end.size();
    }
    // When nothing would be left, the input comes back unchanged: "<b>" stays "<b>".
    return kept.empty() ? s : kept;
}

// Removes the innermost pair first by taking the first end and the nearest begin before it, so
// nesting is handled: "a<b<c>d>e" becomes "a<bd>e" and then "ae". Unlike stringByRemoveComponent,
// it may return an empty string.
std::string stringByExRemoveComponent(const std::string& s, const std::string& begin,
                                      const std::string& end) {
    if (begin.empty() || end.empty() || s.size() < begin.size() + end.size()) return s;
    std::string copy = s;
    for (;;) {
        size_t e = copy.find(end);
        // An end at position 0 has no begin before it, and e - 1 would wrap.
        if (e == std::string::npos || e == 0) break;
        size_t b = copy.rfind(begin, e - 1);
        if (b == std::string::npos || b + begin.size() > e) break;
        copy.erase(b, e + end.size() - b);
    }
    return copy;
}

// One pass from left to right over the input; inserted text is not searched again, so to may
// contain from. Replacing "aa" by "b" in "aaa" gives "ba".
std::string exStringByReplacingOccurrences(const std::string& s, const std::string& from,
                                           const std::string& to) {
    if (from.empty()) return s;
    std::string out;
    size_t pos = 0;
    for (;;) {
        size_t f = s.find(from, pos);
        if (f == std::string::npos) break;
        out.append(s, pos, f - pos);
        out += to;
        pos = f + from.size();
    }
    out.append(s, pos, std::string::npos);
    return out;
}

std::string trim(std::string_view s) {
    size_t b = 0, e = s.size();
    auto ws = [](char c) {
        return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
    };
    while (b < e && ws(s[b]))
        ++b;
    while (e > b && ws(s[e - 1]))
        --e;
    return std::string(s.substr(b, e - b));
}

void ConsoleLogPrint(uint16_t line, const char* file, const char* function, long code,
                     const std::string& msg) {
    // A code other than 0 raises the line to error level. The mask keeps the low 32 bits, so -1
    // prints as 0xffffffff, and msg is passed as an argument so that percent signs in it are not
    // read as formats.
    printLog(code != 0 ? QVLOG_LEVEL_ERROR : QVLOG_LEVEL_WARN, file, function, line, "0x%08lx  %s",
             static_cast<unsigned long>(code) & 0xffffffffUL, msg.c_str());
}

uint32_t GetMacOSVersion() {
    // The value only chooses between an older and a newer way of doing the same work (the
    // attribute writer does it in process either way): report the newer generation.
    return 0x10F0;
}

int GetTempFolder(std::string& out, const char* subfolder) {
    std::string base = qv::paths::runtimeDir();
    if (base.empty()) return QVPDF_ERR_NO_TEMP_FOLDER;
    if (subfolder && *subfolder) {
        base += "/";
        base += subfolder;
        // Makes one level only, open to the owner alone; a folder that exists already is fine. On
        // failure out keeps its old value.
        if (::mkdir(base.c_str(), 0700) != 0 && errno != EEXIST) return -errno;
    }
    out = base;
    return 0;
}

} // namespace qv::pdf
