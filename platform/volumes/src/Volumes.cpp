#include "qv/volumes/Volumes.h"
#include "qv/TestSwitches.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

namespace qv::volumes {

namespace {

// mountinfo escapes space, tab, newline and backslash as octal.
std::string unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size()) {
            const std::string oct = s.substr(i + 1, 3);
            if (std::all_of(oct.begin(), oct.end(), [](char c) { return c >= '0' && c <= '7'; })) {
                out += char(std::stoi(oct, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

std::vector<std::string> components(const std::string& path) {
    std::vector<std::string> parts;
    std::stringstream in(path);
    std::string part;
    while (std::getline(in, part, '/'))
        if (!part.empty()) parts.push_back(part);
    return parts;
}

std::string join(const std::vector<std::string>& parts, size_t count) {
    std::string out;
    for (size_t i = 0; i < count && i < parts.size(); ++i)
        out += '/' + parts[i];
    return out.empty() ? "/" : out;
}

// `prefix` is `path` or a whole-component prefix of it.
bool isBelowOrAt(const std::string& path, const std::string& prefix) {
    if (prefix == "/") return true;
    if (path.compare(0, prefix.size(), prefix) != 0) return false;
    return path.size() == prefix.size() || path[prefix.size()] == '/';
}

std::mutex& recordedMutex() {
    static std::mutex m;
    return m;
}
std::vector<std::string>& recorded() {
    static std::vector<std::string> roots;
    return roots;
}

} // namespace

std::vector<Mount> parseMountInfo(const std::string& text) {
    std::vector<Mount> mounts;
    std::stringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::stringstream fields(line);
        std::vector<std::string> f;
        std::string field;
        while (fields >> field)
            f.push_back(field);
        // id parent major:minor root mount-point options [optional...] - type source super-options
        const auto dash = std::find(f.begin(), f.end(), "-");
        if (f.size() < 5 || dash == f.end() || std::distance(dash, f.end()) < 3) continue;
        mounts.push_back({unescape(f[4]), *(dash + 1), unescape(*(dash + 2))});
    }
    return mounts;
}

namespace {

// The kernel's mount table as last read, and how many reads found it changed.
struct KernelTable {
    std::mutex m;
    int fd = -1;
    bool read = false;
    std::string text;
    uint64_t generation = 0;
};

KernelTable& kernelTable() {
    static KernelTable table;
    return table;
}

// Reads the table again only when the kernel reports a change of it (poll gives POLLPRI on
// /proc/self/mountinfo then), since file checks ask for it once a path. With the table's mutex held.
void refresh(KernelTable& t) {
    if (t.fd < 0) t.fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (t.fd < 0) return;
    pollfd p{t.fd, POLLPRI, 0};
    if (t.read && ::poll(&p, 1, 0) == 0) return;
    std::string fresh;
    char buffer[8192];
    ::lseek(t.fd, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(t.fd, buffer, sizeof buffer)) > 0;)
        fresh.append(buffer, size_t(n));
    t.text = std::move(fresh);
    t.read = true;
    ++t.generation;
}

std::string readMountInfoWhenChanged() {
    KernelTable& t = kernelTable();
    std::lock_guard lock(t.m);
    refresh(t);
    return t.fd < 0 ? std::string() : t.text;
}

// The mount table a test gives a child process in place of the kernel's: the file named by
// QV_MOUNTINFO_FILE, read at each call.
std::string readMountInfoFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

std::function<std::string()>& mountInfoReader() {
    static std::function<std::string()> reader = []() -> std::function<std::string()> {
        const std::string file = testswitches::testSwitchOr(testswitches::kMountInfoFile);
        if (!file.empty()) return [path = file] { return readMountInfoFile(path); };
        return readMountInfoWhenChanged;
    }();
    return reader;
}

namespace {

// The table a mount-table pass of this thread holds, once read; see MountTablePass.
struct HeldTable {
    int depth = 0;
    std::shared_ptr<const std::vector<Mount>> mounts;
};
thread_local HeldTable t_held;

std::shared_ptr<const std::vector<Mount>> readMountSnapshot();

std::shared_ptr<const std::vector<Mount>> mountSnapshot() {
    if (t_held.depth == 0) return readMountSnapshot();
    if (!t_held.mounts) t_held.mounts = readMountSnapshot();
    return t_held.mounts;
}

// The mounts of the table the reader gives, parsed again only when its text changed; with the
// kernel's own reader, only when a read found it changed (no copy or comparison of the text).
std::shared_ptr<const std::vector<Mount>> readMountSnapshot() {
    static std::mutex m;
    static std::shared_ptr<const std::vector<Mount>> last;
    static std::string lastText;
    static uint64_t lastGeneration = 0; // 0: parsed from another reader's text
    const auto& reader = mountInfoReader();
    if (const auto* kernel = reader.target<std::string (*)()>();
        kernel && *kernel == &readMountInfoWhenChanged) {
        KernelTable& t = kernelTable();
        std::scoped_lock lock(t.m, m);
        refresh(t);
        if (t.fd < 0 || !last || t.generation != lastGeneration) {
            lastText = t.fd < 0 ? std::string() : t.text;
            last = std::make_shared<const std::vector<Mount>>(parseMountInfo(lastText));
            lastGeneration = t.fd < 0 ? 0 : t.generation;
        }
        return last;
    }
    std::string text = reader();
    std::lock_guard lock(m);
    if (!last || text != lastText || lastText.empty() || lastGeneration != 0) {
        last = std::make_shared<const std::vector<Mount>>(parseMountInfo(text));
        lastText = std::move(text);
        lastGeneration = 0;
    }
    return last;
}

} // namespace

std::vector<Mount> currentMounts() {
    return *mountSnapshot();
}

bool isNetworkFsType(const std::string& type) {
    static const char* const network[] = {"cifs",       "smb3",       "smbfs",
                                          "nfs",        "nfs4",       "davfs",
                                          "fuse.davfs", "fuse.sshfs", "fuse.gvfsd-fuse",
                                          "afs",        "9p",         "fuse.davfs2",
                                          "sshfs",      "ncpfs",      "ceph",
                                          "glusterfs"};
    return std::any_of(std::begin(network), std::end(network), [&](const char* n) { return type == n; });
}

MountTablePass::MountTablePass() {
    ++t_held.depth;
}

MountTablePass::~MountTablePass() {
    if (--t_held.depth == 0) t_held.mounts.reset();
}

namespace {

// The mount of `path` in `mounts`, or null.
const Mount* mountIn(const std::vector<Mount>& mounts, const std::string& path) {
    const Mount* best = nullptr;
    for (const Mount& m : mounts)
        if (isBelowOrAt(path, m.mountPoint) && (!best || m.mountPoint.size() >= best->mountPoint.size()))
            best = &m;
    return best;
}

// The mount point of `path` when it lies on a network volume.
std::optional<std::string> networkMountOf(const std::string& path) {
    const auto mounts = mountSnapshot();
    const Mount* mount = mountIn(*mounts, path);
    if (!mount || !isNetworkFsType(mount->fsType)) return std::nullopt;
    return mount->mountPoint;
}

} // namespace

std::optional<Mount> mountOf(const std::string& path) {
    const auto mounts = mountSnapshot();
    const Mount* best = mountIn(*mounts, path);
    return best ? std::optional(*best) : std::nullopt;
}

bool isOnNetworkVolume(const std::string& path) {
    if (path.find("/gvfs/") != std::string::npos) return true;
    const auto m = mountOf(path);
    return m && isNetworkFsType(m->fsType);
}

void recordVolumeRoot(const std::string& root) {
    std::lock_guard lock(recordedMutex());
    recorded().push_back(root);
}

void clearRecordedVolumeRoots() {
    std::lock_guard lock(recordedMutex());
    recorded().clear();
}

std::function<std::string()>& userNameProvider() {
    static std::function<std::string()> provider = [] {
        const passwd* pw = getpwuid(geteuid());
        return pw && pw->pw_name ? std::string(pw->pw_name) : std::string();
    };
    return provider;
}

std::optional<std::string> volumeRootOf(const std::string& path) {
    if (path.empty() || path[0] != '/') return std::nullopt;
    {
        std::lock_guard lock(recordedMutex());
        std::optional<std::string> best;
        for (const std::string& root : recorded())
            if (isBelowOrAt(path, root) && path != root && (!best || root.size() > best->size())) best = root;
        if (best) return best;
    }
    const std::vector<std::string> parts = components(path);
    const std::string user = userNameProvider()();
    // At least one component below the volume root.
    if (parts.size() > 4 && parts[0] == "run" && parts[1] == "media") return join(parts, 4);
    if (parts.size() >= 3 && parts[0] == "media" && !user.empty() && parts[1] == user) {
        if (parts.size() == 3) return std::nullopt;
        return join(parts, 3);
    }
    if (parts.size() > 2 && (parts[0] == "media" || parts[0] == "mnt")) return join(parts, 2);
    return std::nullopt;
}

bool isMounted(const std::string& mountPoint) {
    const auto mounts = currentMounts();
    return std::any_of(mounts.begin(), mounts.end(),
                       [&](const Mount& m) { return m.mountPoint == mountPoint; });
}

bool isVolumeCut(const std::string& path) {
    const auto root = volumeRootOf(path);
    return root && !isMounted(*root);
}

namespace {

// /run/udev/data/b<major>:<minor> of the block device at `devicePath`.
std::string readUdevRecord(const std::string& devicePath) {
    struct stat st {};
    if (::stat(devicePath.c_str(), &st) != 0 || !S_ISBLK(st.st_mode)) return {};
    std::ifstream in("/run/udev/data/b" + std::to_string(major(st.st_rdev)) + ":" +
                     std::to_string(minor(st.st_rdev)));
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool recordSaysUsb(const std::string& record) {
    std::istringstream lines(record);
    for (std::string line; std::getline(lines, line);)
        if (line == "E:ID_BUS=usb") return true;
    return false;
}

} // namespace

std::function<std::string(const std::string&)>& udevRecordReader() {
    static std::function<std::string(const std::string&)> reader = readUdevRecord;
    return reader;
}

std::vector<std::string> usbVolumeRoots() {
    std::vector<std::string> roots;
    for (const Mount& m : currentMounts()) {
        // A user volume's mount point is the root of what lies below it.
        if (volumeRootOf(m.mountPoint + "/x") != m.mountPoint) continue;
        if (m.source.rfind("/dev/", 0) != 0) continue;
        if (recordSaysUsb(udevRecordReader()(m.source))) roots.push_back(m.mountPoint);
    }
    return roots;
}

namespace {

constexpr int kDefaultProbeTimeoutMs = 3000;
std::atomic<int> g_probeTimeoutMs{kDefaultProbeTimeoutMs};

// Mount points with a probe that has not answered yet.
std::mutex& hangingMutex() {
    static std::mutex m;
    return m;
}
std::set<std::string>& hangingMounts() {
    static std::set<std::string> mounts;
    return mounts;
}

struct ProbeResult {
    std::mutex m;
    std::condition_variable answered;
    bool done = false;
    bool value = false;
};

// Runs `probe` for a path on the network volume at `mountPoint` on a worker thread, bounded by the
// probe time-out. The worker of a probe that times out is left to finish on its own.
bool boundedProbeOnNetwork(const std::string& mountPoint, std::function<bool()> probe) {
    {
        std::lock_guard lock(hangingMutex());
        if (hangingMounts().count(mountPoint)) return false;
        hangingMounts().insert(mountPoint);
    }
    auto result = std::make_shared<ProbeResult>();
    std::thread([result, probe = std::move(probe), point = mountPoint] {
        const bool value = probe();
        {
            std::lock_guard lock(hangingMutex());
            hangingMounts().erase(point);
        }
        std::lock_guard lock(result->m);
        result->value = value;
        result->done = true;
        result->answered.notify_all();
    }).detach();
    std::unique_lock lock(result->m);
    result->answered.wait_for(lock, std::chrono::milliseconds(probeTimeoutMs()),
                              [&] { return result->done; });
    return result->done && result->value;
}

// Runs `probe` directly for a local path, bounded for a path on a network volume.
template <class Probe> bool boundedProbe(const std::string& path, Probe&& probe) {
    const std::optional<std::string> network = networkMountOf(path);
    if (!network) return probe();
    return boundedProbeOnNetwork(*network, std::function<bool()>(std::forward<Probe>(probe)));
}

} // namespace

int probeTimeoutMs() {
    return g_probeTimeoutMs.load();
}

void setProbeTimeoutMs(int ms) {
    g_probeTimeoutMs = ms > 0 ? ms : kDefaultProbeTimeoutMs;
}

std::function<bool(const std::string&)>& statProbe() {
    static std::function<bool(const std::string&)> probe = [](const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0;
    };
    return probe;
}

std::function<bool(const std::string&, int)>& accessCheck() {
    static std::function<bool(const std::string&, int)> check = [](const std::string& path, int mode) {
        return boundedProbe(
            path, [path, mode] { return faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0; });
    };
    return check;
}

bool itemExists(const std::string& path) {
    if (path.empty()) return false;
    return boundedProbe(path, [path, probe = statProbe()] { return probe(path); });
}

std::optional<struct statx> itemStatus(const std::string& path, unsigned int mask) {
    if (path.empty()) return std::nullopt;
    const std::optional<std::string> network = networkMountOf(path);
    if (!network) {
        struct statx status {};
        if (::statx(AT_FDCWD, path.c_str(), 0, mask, &status) != 0) return std::nullopt;
        return status;
    }
    // Shared with a probe that may outlive a time-out; read only once it answered.
    auto status = std::make_shared<struct statx>();
    if (!boundedProbeOnNetwork(*network, [path, mask, status] {
            return ::statx(AT_FDCWD, path.c_str(), 0, mask, status.get()) == 0;
        }))
        return std::nullopt;
    return *status;
}

} // namespace qv::volumes
