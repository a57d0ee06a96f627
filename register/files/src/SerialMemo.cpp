/*
 * Remembers the highest number that a scan of a folder found for a title, so a repeated question
 * needs no new scan while the folder is unchanged. keep stores the number with a stamp of the
 * folder, find answers while stamp and title still match, and one mutex guards the shared table.
 */
#include "register/files/SerialMemo.h"

#include <QHash>

#include <sys/stat.h>

#include <mutex>

namespace qv::reg {
namespace {

struct Stamp {
    dev_t dev = 0;
    ino_t ino = 0;
    struct timespec mtime {};
    struct timespec ctime {};
    off_t size = 0;
    nlink_t links = 0;

    bool operator==(const Stamp& o) const {
        return dev == o.dev && ino == o.ino && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
               ctime.tv_nsec == o.ctime.tv_nsec && size == o.size && links == o.links;
    }
};

std::optional<Stamp> stampOf(const QString& folder) {
    struct stat st;
    if (::stat(folder.toLocal8Bit().constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    return Stamp{st.st_dev, st.st_ino, st.st_mtim, st.st_ctim, st.st_size, st.st_nlink};
}

struct Entry {
    QString title;
    int64_t highest = -1;
    Stamp stamp;
};

// Scans into a handful of folders at a time at most; older folders make room.
constexpr qsizetype kFolders = 16;

std::mutex gMutex;
QHash<QString, Entry> gKept;

} // namespace

std::optional<int64_t> SerialMemo::find(const QString& folder, const QString& title) {
    const auto now = stampOf(folder);
    std::lock_guard lock(gMutex);
    const auto it = gKept.constFind(folder);
    if (it == gKept.constEnd()) return std::nullopt;
    // Adding or removing an entry alters the folder's times, so a differing stamp, or a folder
    // that is gone, drops the number.
    if (!now || !(*now == it->stamp)) {
        gKept.erase(it);
        return std::nullopt;
    }
    if (it->title != title) return std::nullopt;
    return it->highest;
}

void SerialMemo::keep(const QString& folder, const QString& title, int64_t highest) {
    const auto now = stampOf(folder);
    std::lock_guard lock(gMutex);
    if (!now) {
        gKept.remove(folder);
        return;
    }
    // A seventeenth folder empties the whole table; a folder already kept just has its entry
    // replaced.
    if (gKept.size() >= kFolders && !gKept.contains(folder)) gKept.clear();
    gKept.insert(folder, Entry{title, highest, *now});
}

void SerialMemo::forget(const QString& folder) {
    std::lock_guard lock(gMutex);
    gKept.remove(folder);
}

} // namespace qv::reg
