#include "qv/bookmark/Bookmark.h"

#include "qv/fs/Fs.h"
#include "qv/plist/Plist.h"

#include <fstream>
#include <sstream>

namespace qv::bookmark {
namespace {

constexpr const char* kType = "QVBookmark";
constexpr int64_t kVersion = 1;

bool matches(const struct stat& st, int64_t ino, int64_t fsid, const std::string& path) {
    if (static_cast<int64_t>(st.st_ino) != ino) return false;
    auto v = fs::volumeInfo(path);
    return v && static_cast<int64_t>(v->fsid) == fsid;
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
    if (st && matches(*st, inode, fsID, path)) return path;
    const std::string folder = fs::parentOf(path);
    if (auto names = fs::listDir(folder)) {
        for (const auto& n : *names) {
            const std::string candidate = folder == "/" ? "/" + n : folder + "/" + n;
            auto cs = fs::statItem(candidate);
            if (cs && matches(*cs, inode, fsID, candidate)) return candidate;
        }
    }
    if (st) return path;
    return std::nullopt;
}

std::optional<std::string> resolveFile(const std::string& bookmarkFilePath) {
    std::ifstream in(bookmarkFilePath, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream s;
    s << in.rdbuf();
    return resolve(s.str());
}

} // namespace qv::bookmark
