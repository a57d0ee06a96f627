#pragma once
// Answers read from a file or a folder, kept while it stays as it was when they were read: the same
// device, inode, size, modification and change times. An answer is kept only when both times were
// at least two seconds old as it was read, since a file system's clock ticks coarsely (two seconds on
// some volumes) and an item changed twice within one tick keeps its times. The caller takes the
// item's status before reading it, so a change during the read is seen the next time.

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace qv::fs {

inline bool sameItemState(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec &&
           a.st_mode == b.st_mode;
}

// Whether an item's times are older than the coarsest clock tick of the file systems.
inline bool isSettledItemState(const struct stat& st) {
    constexpr time_t kTick = 2;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const time_t newest = std::max(st.st_mtim.tv_sec, st.st_ctim.tv_sec);
    return newest + kTick < now.tv_sec;
}

// At most `kMaxEntries` answers, all dropped when a new one would pass that; safe between threads.
template <class Answer> class KeptAnswers {
public:
    static constexpr size_t kMaxEntries = 8192;

    std::optional<Answer> find(const std::string& path, const struct stat& now) const {
        std::lock_guard lock(mutex_);
        const auto it = answers_.find(path);
        if (it == answers_.end() || !sameItemState(it->second.state, now)) return std::nullopt;
        return it->second.answer;
    }
    // `before`: the item's status taken before the answer was read.
    void keep(const std::string& path, const struct stat& before, Answer answer) {
        std::lock_guard lock(mutex_);
        if (!isSettledItemState(before)) {
            answers_.erase(path);
            return;
        }
        if (answers_.size() >= kMaxEntries && !answers_.count(path)) answers_.clear();
        answers_.insert_or_assign(path, Entry{before, std::move(answer)});
    }

private:
    struct Entry {
        struct stat state;
        Answer answer;
    };
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Entry> answers_;
};

} // namespace qv::fs
