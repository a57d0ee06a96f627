#include "qv/bookmark/Bookmark.h"

#include "qv/fs/Fs.h"
#include "qv/plist/Plist.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <sstream>
#include <unordered_map>
#include <vector>

namespace qv::bookmark {
namespace {

constexpr const char* kType = "QVBookmark";
constexpr int64_t kVersion = 1;

bool matches(const struct stat& st, int64_t ino, int64_t fsid, const std::string& path) {
    if (static_cast<int64_t>(st.st_ino) != ino) return false;
    auto v = fs::volumeInfo(path);
    return v && static_cast<int64_t>(v->fsid) == fsid;
}

// What a bookmark file resolved to, kept while neither the file nor the item it names has changed:
// the file by a watch on it (any write, change of its links or attributes, move or removal drops
// the answer) or, where no watch could be set, by its device, inode, size and change times; the
// item by its device and inode, the recorded ones found on the recorded file system when the
// entry was made.
struct Resolved {
    struct stat file {};
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    int watch = -1;
    uint64_t generation = 0; // the watch's count of events when it was set
};

bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           sameTime(a.st_mtim, b.st_mtim) && sameTime(a.st_ctim, b.st_ctim);
}

constexpr uint32_t kWatched = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVE_SELF | IN_DELETE_SELF;

// The main window resolves the bookmarks of a selection on every change of it: a kept answer
// costs one look at the item, the file's own changes come as events.
class ResolvedFiles {
public:
    ~ResolvedFiles() {
        if (notify_ >= 0) ::close(notify_);
    }
    // A watch on the file, set before the file is read so that a change during the read drops
    // what it gave, with its count of events; -1 where none could be set (the file is then
    // compared by its status).
    std::pair<int, uint64_t> watch(const std::string& bookmarkFilePath) {
        std::lock_guard lock(mutex_);
        if (notify_ < 0) notify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (notify_ < 0) return {-1, 0};
        struct stat link {};
        // A symbolic link could be pointed elsewhere without an event on its target.
        if (::lstat(bookmarkFilePath.c_str(), &link) != 0 || !S_ISREG(link.st_mode)) return {-1, 0};
        const int wd = ::inotify_add_watch(notify_, bookmarkFilePath.c_str(), kWatched | IN_DONT_FOLLOW);
        if (wd < 0) return {-1, 0};
        ++uses_[wd];
        return {wd, generation_[wd]};
    }
    std::optional<std::string> find(const std::string& bookmarkFilePath) {
        std::lock_guard lock(mutex_);
        drain();
        const auto it = entries_.find(bookmarkFilePath);
        if (it == entries_.end()) return std::nullopt;
        if (it->second.watch < 0) {
            struct stat file {};
            if (::stat(bookmarkFilePath.c_str(), &file) != 0 || !sameFile(it->second.file, file))
                return std::nullopt;
        }
        const auto item = fs::statItem(it->second.path);
        if (!item || item->st_dev != it->second.device || item->st_ino != it->second.inode)
            return std::nullopt;
        return it->second.path;
    }
    void keep(const std::string& bookmarkFilePath, Resolved resolved) {
        std::lock_guard lock(mutex_);
        drain();
        // A change since the watch was set: the answer may be of the old data.
        if (resolved.watch >= 0) {
            const auto g = generation_.find(resolved.watch);
            if (g == generation_.end() || g->second != resolved.generation) {
                release(resolved.watch);
                eraseLocked(bookmarkFilePath);
                return;
            }
        }
        if (entries_.size() >= kMaxEntries) clearLocked();
        eraseLocked(bookmarkFilePath);
        if (resolved.watch >= 0) watched_[resolved.watch].push_back(bookmarkFilePath);
        entries_[bookmarkFilePath] = std::move(resolved);
    }
    // Drops the answer and, when given, a watch set for a resolution that is not kept.
    void forget(const std::string& bookmarkFilePath, int watch) {
        std::lock_guard lock(mutex_);
        if (watch >= 0) release(watch);
        eraseLocked(bookmarkFilePath);
    }

private:
    static constexpr size_t kMaxEntries = 8192;

    // Reads the events in hand: each drops the answers of its file.
    void drain() {
        if (notify_ < 0) return;
        alignas(struct inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(notify_, buffer, sizeof buffer);
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const struct inotify_event*>(buffer + at);
                at += ssize_t(sizeof(struct inotify_event) + e->len);
                if (e->mask & IN_Q_OVERFLOW) {
                    // Events were lost: nothing kept can be trusted.
                    clearLocked();
                    continue;
                }
                if (const auto g = generation_.find(e->wd); g != generation_.end()) ++g->second;
                const auto found = watched_.find(e->wd);
                if (found == watched_.end()) continue;
                const std::vector<std::string> paths = found->second;
                for (const std::string& path : paths)
                    eraseLocked(path);
            }
        }
    }
    void eraseLocked(const std::string& bookmarkFilePath) {
        const auto it = entries_.find(bookmarkFilePath);
        if (it == entries_.end()) return;
        const int wd = it->second.watch;
        entries_.erase(it);
        if (wd < 0) return;
        auto& paths = watched_[wd];
        paths.erase(std::remove(paths.begin(), paths.end(), bookmarkFilePath), paths.end());
        if (paths.empty()) watched_.erase(wd);
        release(wd);
    }
    // One use of a watch ends; the last removes it (the same file shares one watch).
    void release(int wd) {
        const auto it = uses_.find(wd);
        if (it == uses_.end()) return;
        if (--it->second > 0) return;
        uses_.erase(it);
        generation_.erase(wd);
        ::inotify_rm_watch(notify_, wd);
    }
    // Forgets every answer and watch (a resolution in flight then keeps nothing). The instance
    // stays: a new one could hand out the numbers of watches still in flight.
    void clearLocked() {
        for (const auto& [wd, count] : uses_)
            ::inotify_rm_watch(notify_, wd);
        entries_.clear();
        watched_.clear();
        uses_.clear();
        generation_.clear();
    }

    std::mutex mutex_;
    int notify_ = -1;
    std::unordered_map<std::string, Resolved> entries_;
    // Kept answers by watch, the uses of each watch (answers and resolutions in flight) and its
    // count of events.
    std::unordered_map<int, std::vector<std::string>> watched_;
    std::unordered_map<int, int> uses_;
    std::unordered_map<int, uint64_t> generation_;
};

ResolvedFiles& resolvedFiles() {
    static ResolvedFiles files;
    return files;
}

// Resolves bookmark data; `exact` tells whether the item was found by its recorded inode and file
// system (not the fallback of whatever now holds the recorded path).
std::optional<std::string> resolveData(const std::string& data, bool* exact) {
    *exact = false;
    auto v = plist::parse(data.data(), data.size());
    if (!v || !v->isDict() || v->stringFor("Type") != kType || v->integerFor("Version") != kVersion)
        return std::nullopt;
    const std::string path = v->stringFor("Path");
    const plist::Value* ino = v->find("Inode");
    const plist::Value* fsid = v->find("FileSystemID");
    if (path.empty() || path[0] != '/' || !ino || !ino->isInteger() || !fsid || !fsid->isInteger())
        return std::nullopt;
    const int64_t inode = *ino->asInteger(), fsID = *fsid->asInteger();
    auto st = fs::statItem(path);
    if (st && matches(*st, inode, fsID, path)) {
        *exact = true;
        return path;
    }
    const std::string folder = fs::parentOf(path);
    if (auto names = fs::listDir(folder)) {
        for (const auto& n : *names) {
            const std::string candidate = folder == "/" ? "/" + n : folder + "/" + n;
            auto cs = fs::statItem(candidate);
            if (cs && matches(*cs, inode, fsID, candidate)) {
                *exact = true;
                return candidate;
            }
        }
    }
    if (st) return path;
    return std::nullopt;
}

} // namespace

std::optional<std::string> create(const std::string& path) {
    auto st = fs::statItem(path);
    auto vol = fs::volumeInfo(fs::parentOf(path).empty() ? "." : fs::parentOf(path));
    if (!st || !vol || path.empty() || path[0] != '/') return std::nullopt;
    plist::Value v{plist::Dict{}};
    v.set("Type", kType);
    v.set("Version", kVersion);
    v.set("Path", path);
    v.set("Device", static_cast<int64_t>(st->st_dev));
    v.set("Inode", static_cast<int64_t>(st->st_ino));
    v.set("FileSystemID", static_cast<int64_t>(vol->fsid));
    std::string data = plist::serialize(v, plist::Format::Binary);
    if (data.empty()) return std::nullopt;
    return data;
}

std::optional<std::string> resolve(const std::string& data) {
    bool exact = false;
    return resolveData(data, &exact);
}

std::optional<std::string> resolveFile(const std::string& bookmarkFilePath) {
    if (auto kept = resolvedFiles().find(bookmarkFilePath)) return kept;
    const auto [watch, generation] = resolvedFiles().watch(bookmarkFilePath);
    struct stat file {};
    const bool known = ::stat(bookmarkFilePath.c_str(), &file) == 0;
    std::ifstream in(bookmarkFilePath, std::ios::binary);
    if (!in) {
        resolvedFiles().forget(bookmarkFilePath, watch);
        return std::nullopt;
    }
    std::stringstream s;
    s << in.rdbuf();
    bool exact = false;
    auto path = resolveData(s.str(), &exact);
    // Only an item found by its inode is kept: the fallback is looked for again each time.
    const auto item = path && exact && known ? fs::statItem(*path) : std::nullopt;
    if (item)
        resolvedFiles().keep(bookmarkFilePath,
                             Resolved{file, *path, item->st_dev, item->st_ino, watch, generation});
    else
        resolvedFiles().forget(bookmarkFilePath, watch);
    return path;
}

} // namespace qv::bookmark
