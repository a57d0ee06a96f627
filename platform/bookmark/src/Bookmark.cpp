#include "qv/bookmark/Bookmark.h"

#include "qv/fs/Fs.h"
#include "qv/plist/Plist.h"

#include <fstream>
#include <mutex>
#include <sstream>
#include <unordered_map>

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
// the file by its device, inode, size and change times; the item by its device and inode, the
// recorded ones found on the recorded file system when the entry was made.
struct Resolved {
    struct stat file {};
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
};

bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           sameTime(a.st_mtim, b.st_mtim) && sameTime(a.st_ctim, b.st_ctim);
}

// The main window resolves the bookmarks of a selection on every change of it.
class ResolvedFiles {
public:
    std::optional<std::string> find(const std::string& bookmarkFilePath, const struct stat& file) {
        std::lock_guard lock(mutex_);
        const auto it = entries_.find(bookmarkFilePath);
        if (it == entries_.end() || !sameFile(it->second.file, file)) return std::nullopt;
        const auto item = fs::statItem(it->second.path);
        if (!item || item->st_dev != it->second.device || item->st_ino != it->second.inode)
            return std::nullopt;
        return it->second.path;
    }
    void keep(const std::string& bookmarkFilePath, Resolved resolved) {
        std::lock_guard lock(mutex_);
        if (entries_.size() >= kMaxEntries) entries_.clear();
        entries_[bookmarkFilePath] = std::move(resolved);
    }
    void forget(const std::string& bookmarkFilePath) {
        std::lock_guard lock(mutex_);
        entries_.erase(bookmarkFilePath);
    }

private:
    static constexpr size_t kMaxEntries = 8192;
    std::mutex mutex_;
    std::unordered_map<std::string, Resolved> entries_;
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
    struct stat file {};
    const bool known = ::stat(bookmarkFilePath.c_str(), &file) == 0;
    if (known)
        if (auto kept = resolvedFiles().find(bookmarkFilePath, file)) return kept;
    std::ifstream in(bookmarkFilePath, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream s;
    s << in.rdbuf();
    bool exact = false;
    auto path = resolveData(s.str(), &exact);
    // Only an item found by its inode is kept: the fallback is looked for again each time.
    const auto item = path && exact && known ? fs::statItem(*path) : std::nullopt;
    if (item)
        resolvedFiles().keep(bookmarkFilePath, Resolved{file, *path, item->st_dev, item->st_ino});
    else
        resolvedFiles().forget(bookmarkFilePath);
    return path;
}

} // namespace qv::bookmark
