// The privileged half of the support-log collection, started by pkexec under its polkit action. It
// runs the suite's collector for the system-wide files in a 0700 staging folder it makes itself
// (never in a folder the user named), reads the collector's result code (at most 64 bytes, within
// the time-out), streams the code and what the collector wrote back on its standard output, and
// removes the staging folder. It takes no path from its caller.
//
//   QVCollectLogHelper --check                 does nothing (lets polkit ask for the right now)
//   QVCollectLogHelper --collect <seconds>     one collection, the collector bounded to <seconds>

#include "dazu/common/Modules/collectLog/CollectStream.h"

#include "qv/authorization/Authorization.h"
#include "qv/fs/Fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace cs = qv::dazu::collectstream;

namespace {

// The collector lies beside this program; a build for tests may name it in the environment.
std::string collectorPath() {
#ifdef QV_COLLECTOR_FROM_ENVIRONMENT
    if (const char* path = std::getenv("QV_SUPPORTBUNDLER")) return path;
#endif
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {};
    self[n] = '\0';
    std::string dir(self);
    dir.erase(dir.rfind('/'));
    return dir + "/SupportBundler";
}

bool writeAll(const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(1, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool writeText(const std::string& text) {
    return writeAll(text.data(), text.size());
}

bool writeHeader(char kind, const std::string& name, unsigned long long size) {
    return writeText(std::string(1, kind) + ' ' + std::to_string(name.size()) + ' ' + std::to_string(size) +
                     '\n' + name);
}

// A file's bytes as its size was announced: a file that shrank is padded, one that grew is cut.
bool streamFile(int fd, unsigned long long size) {
    char buffer[1 << 16];
    while (size > 0) {
        const size_t want = size < sizeof buffer ? size_t(size) : sizeof buffer;
        ssize_t n = ::read(fd, buffer, want);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            std::memset(buffer, 0, want);
            n = ssize_t(want);
        }
        if (!writeAll(buffer, size_t(n))) return false;
        size -= size_t(n);
    }
    return true;
}

// Folders and plain files below `dirfd`; links and anything else are left out.
bool streamTree(int dirfd, const std::string& prefix, int depth, size_t& entries) {
    if (depth > cs::kMaxDepth) return true;
    const int listFd = ::dup(dirfd);
    if (listFd < 0) return true;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return true;
    }
    bool ok = true;
    while (ok) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) break;
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = prefix.empty() ? name : prefix + '/' + name;
        if (path.size() > cs::kMaxNameBytes || ++entries > cs::kMaxEntries) continue;
        struct stat st {};
        if (::fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            const int sub = ::openat(dirfd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0) continue;
            ok = writeHeader(cs::kFolder, path, 0) && streamTree(sub, path, depth + 1, entries);
            ::close(sub);
        } else if (S_ISREG(st.st_mode)) {
            const int fd = ::openat(dirfd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) continue;
            struct stat opened {};
            if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
                std::uint64_t(opened.st_size) <= cs::kMaxFileBytes)
                ok = writeHeader(cs::kFile, path, (unsigned long long)opened.st_size) &&
                     streamFile(fd, (unsigned long long)opened.st_size);
            ::close(fd);
        }
    }
    ::closedir(dir);
    return ok;
}

// The code the caller gets: the collector's own answer when it is one of its codes and it ended
// as that answer says, -3 for anything else (no answer, an unknown one, a crash, a time-out).
std::string codeOf(const std::string& answer, bool answered, qv::authorization::Child& collector) {
    if (!answered || collector.running() || !collector.exitedNormally()) return "-3";
    if (answer == "0") return collector.exitStatus() == 0 ? "0" : "-3";
    if (answer == "-124" || answer == "-34") return answer;
    return "-3";
}

int collect(int timeoutSeconds) {
    ::umask(077);
    char staging[] = "/tmp/qvcollectlog.XXXXXX";
    if (!::mkdtemp(staging)) return writeText("-3\nE\n") ? 0 : 1;
    const std::string collector = collectorPath();
    std::string code;
    if (collector.empty() || ::access(collector.c_str(), X_OK) != 0) {
        code = "-43";
    } else {
        qv::authorization::Child child;
        if (!child.start({collector, staging, "1"})) {
            code = "-43";
        } else {
            char answer[cs::kMaxCodeBytes];
            bool more = false;
            const long n = child.readAnswer(answer, sizeof answer, timeoutSeconds * 1000, &more);
            const bool answered = n >= 0 && !more;
            if (!answered || !child.wait(timeoutSeconds * 1000)) child.kill();
            code = codeOf(answered ? std::string(answer, size_t(n)) : std::string(), answered, child);
        }
    }
    bool ok = writeText(code + '\n');
    if (ok) {
        const int dirfd = ::open(staging, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        size_t entries = 0;
        if (dirfd >= 0) {
            ok = streamTree(dirfd, {}, 0, entries);
            ::close(dirfd);
        }
        ok = ok && writeText(std::string(1, cs::kEnd) + '\n');
    }
    qv::fs::removeTree(staging);
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    ::signal(SIGPIPE, SIG_IGN);
    if (argc == 2 && std::strcmp(argv[1], cs::kCheckArgument) == 0) return 0;
    if (argc != 3 || std::strcmp(argv[1], cs::kCollectArgument) != 0) return 2;
    char* end = nullptr;
    const long seconds = std::strtol(argv[2], &end, 10);
    if (!end || *end || seconds < 1 || seconds > cs::kMaxTimeoutSeconds) return 2;
    return collect(int(seconds));
}
